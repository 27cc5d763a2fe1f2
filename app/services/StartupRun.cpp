/*
 * Runs start-up steps strictly one after another and gathers their outcome. A single cached run,
 * identified by its key, lets repeated calls to of() share one start-up instead of repeating it.
 * runNext takes one step, and that step's completion calls it again until the list is used up; a
 * failed step is noted but does not stop the rest.
 */
#include "services/StartupRun.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include "l10n/AppLocalizations.h"
#include "util/ErrorLog.h"

namespace {
std::shared_ptr<StartupRun>& lastRun() {
    static std::shared_ptr<StartupRun> run;
    return run;
}
}  // namespace

std::shared_ptr<StartupRun> StartupRun::of(quint64 key, const std::function<std::vector<Step>()>& makeSteps) {
    std::shared_ptr<StartupRun>& cached = lastRun();
    // The same key returns the run even after it has finished, without calling makeSteps. Another
    // key replaces the cached run but does not cancel it, unlike forget.
    if (cached && cached->_key == key) return cached;
    cached = std::shared_ptr<StartupRun>(new StartupRun(key, makeSteps()));
    // Started only after it is cached, so a step that asks for last() finds this run.
    cached->runNext();
    return cached;
}

std::shared_ptr<StartupRun> StartupRun::last() { return lastRun(); }

void StartupRun::forgetCachedForTest() { lastRun().reset(); }

void StartupRun::forget(quint64 key) {
    std::shared_ptr<StartupRun>& cached = lastRun();
    if (!cached || cached->_key != key) return;
    cached->_cancelled = true;  // holders that keep it see no further steps and no end
    cached.reset();
}

StartupRun::StartupRun(quint64 key, std::vector<Step> steps) : _key(key), _steps(std::move(steps)) {}

bool StartupRun::takeReport() {
    // Asking too early does not use up the report: the answer is true once, on the first call
    // after the end.
    if (!_done || _reported) return false;
    _reported = true;
    return true;
}

void StartupRun::runNext() {
    if (_cancelled) return;
    if (_next >= _steps.size()) {
        _done = true;
        emit finished();
        return;
    }
    // The index moves on before the step runs, so whatever continues the run gets the next step.
    Step& step = _steps[_next++];
    // A step may answer after the run is gone; the guarded pointer then turns null and the answer
    // is ignored.
    QPointer<StartupRun> self(this);
    // An answer takes precedence over an action in the same step, and a later answer overwrites an
    // earlier one.
    if (step.answer) {
        step.answer().then(this, [self](bool show) {
            if (!self) return;
            self->_result.showStorageNote = show;
            self->runNext();
        });
        return;
    }
    // A step with neither is skipped within the same turn.
    if (!step.action) {
        runNext();
        return;
    }
    // Shared, because copies of the callback must agree on whether the step has reported.
    auto reported = std::make_shared<bool>(false);
    const QString name = step.name;
    // Each step ends on a later turn of the event loop, so a step that reports
    // at once cannot nest the whole run inside itself.
    step.action([self, reported, name](const std::optional<QString>& error) {
        if (*reported) return;  // a step reports once
        *reported = true;
        if (!self) return;
        // An error from a step without a name is not recorded, but the run still goes on.
        if (error && !name.isEmpty()) {
            self->_result.failed << name;
            qDebug().noquote() << QStringLiteral("startup step \"%1\" failed: %2").arg(name, *error);
            ErrorLog::instance().add(*error, std::nullopt, QStringLiteral("startup: ") + name);
        }
        QTimer::singleShot(0, self, [self] {
            if (self) self->runNext();
        });
    });
}

QStringList startupMessages(const QStringList& failed, const AppLocalizations& l10n) {
    QStringList out;
    if (failed.contains(QStringLiteral("album"))) out << l10n.startupAlbumFailed();
    // Both names lead to one message, so it appears once even if both failed; other names add
    // none.
    if (failed.contains(QStringLiteral("queues")) || failed.contains(QStringLiteral("generators")))
        out << l10n.startupPuzzlesFailed();
    return out;
}

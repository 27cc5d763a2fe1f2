// The one-shot run of named start-up steps that follows the home screen's first
// frame: album, queues, duplicate repair, generators, album seed, visit count,
// storage note. A failing step is named, logged and skipped; the run never stops.
#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppLocalizations;

class StartupRun : public QObject {
    Q_OBJECT
public:
    // A step reports its end through `done`, with an error text when it failed.
    using Done = std::function<void(const std::optional<QString>& error)>;
    using Action = std::function<void(Done done)>;

    struct Step {
        QString name;  // empty: the step logs its own failures and never fails the run
        Action action;
        // The storage-note step answers whether to show the note.
        std::function<QFuture<bool>()> answer;
    };

    struct Result {
        QStringList failed;  // step names in the order they failed
        bool showStorageNote = false;
        bool operator==(const Result&) const = default;
    };

    // The run for `key`: the cached one when the last run was made for the same
    // key, else a new run of makeSteps() that starts at once. Keys must never be
    // reused for different stores (AppContext::serial() is such a key).
    static std::shared_ptr<StartupRun> of(quint64 key, const std::function<std::vector<Step>()>& makeSteps);
    // The last run made, if any.
    static std::shared_ptr<StartupRun> last();
    static void forgetCachedForTest();
    // Drops the cached run of `key` (its stores are going away); its remaining
    // steps do not run.
    static void forget(quint64 key);

    quint64 key() const { return _key; }
    bool isDone() const { return _done; }
    const Result& result() const { return _result; }
    // Whether a home screen has shown this run's messages; the first to ask gets true.
    bool takeReport();

signals:
    void finished();

private:
    StartupRun(quint64 key, std::vector<Step> steps);
    void runNext();

    quint64 _key;
    std::vector<Step> _steps;
    size_t _next = 0;
    bool _done = false;
    bool _reported = false;
    bool _cancelled = false;
    Result _result;
};

// The texts for the failed steps: the album line, then one line for queues or
// generators; other steps give none.
QStringList startupMessages(const QStringList& failed, const AppLocalizations& l10n);

/*
 * Creates the app-wide objects on first use, hands them out by reference and destroys them in
 * reverse order of creation. Each accessor goes through made(), which fills the slot once and
 * records how to empty it. Objects that need others get them by calling the accessors, so
 * dependencies come into being by themselves. startupSteps() lists the work to run over these
 * objects at start-up, each step reporting through a done callback.
 */
#include "services/AppContext.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

#include "game/PuzzleEngine.h"
#include "l10n/LocalizationHolder.h"
#include "platform/SessionEnd.h"
#include "storage/AlbumSession.h"
#include "storage/PuzzleQueueStore.h"
#include "storage/ThumbnailCache.h"
#include "theme/AppTheme.h"
#include "storage/AppSettings.h"
#include "storage/SavedGameStore.h"

namespace {
std::atomic<quint64> nextSerial{1};
}

AppContext::AppContext(QObject* parent) : QObject(parent), _serial(nextSerial.fetch_add(1)) {}

AppContext::~AppContext() {
    // The start-up run works on these objects: it ends with them.
    StartupRun::forget(_serial);
    // Done by hand because the members would otherwise go in reverse order of declaration, which
    // differs from the order in which they were first used.
    for (auto it = _disposers.rbegin(); it != _disposers.rend(); ++it) (*it)();
}

// The disposer is added after make() returns, so whatever make() itself creates is registered
// earlier and disposed later. If album() is the first call on a new context, the engine, game
// store and thumbnails register before the album session, which is then the first to go. The
// captured slot is a member of this context, so it is still valid when the destructor runs the
// disposers.
template <typename T>
T& AppContext::made(std::unique_ptr<T>& slot, const std::function<std::unique_ptr<T>()>& make) {
    if (!slot) {
        slot = make();
        _disposers.push_back([&slot] { slot.reset(); });
    }
    return *slot;
}

LocalizationHolder& AppContext::localization() {
    return made<LocalizationHolder>(_localization, [] { return std::make_unique<LocalizationHolder>(); });
}

const AppLocalizations& AppContext::texts() { return localization().texts(); }

// The load is queued, so the caller gets the object with its defaults and can connect to its
// signals before the file is read. As the settings object is the receiver, the queued call is
// dropped if it is destroyed first.
AppSettings& AppContext::settings() {
    return made<AppSettings>(_settings, [] {
        auto settings = std::make_unique<AppSettings>();
        // Started at once, not awaited: until it ends the frame shows only the
        // background in the default scheme.
        QMetaObject::invokeMethod(
            settings.get(), [s = settings.get()] { s->load(); }, Qt::QueuedConnection);
        return settings;
    });
}

SavedGameStore& AppContext::savedGameStore() {
    return made<SavedGameStore>(_savedGameStore, [] {
        auto store = std::make_unique<SavedGameStore>();
        // What the store still holds (a save that failed, one on its writer
        // thread) is written before a signal or the end of the run ends it.
        SavedGameStore* s = store.get();
        // The store is the context object of both connections, so they end with it and cannot
        // flush a deleted store.
        QObject::connect(&SessionEnd::instance(), &SessionEnd::saveNow, s, [s] { s->flush(); });
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s, [s] { s->flush(); });
        return store;
    });
}

PuzzleEngine& AppContext::engine() {
    return made<PuzzleEngine>(_engine, [] { return std::make_unique<PuzzleEngine>(); });
}

PuzzleQueueStore& AppContext::queueStore() {
    return made<PuzzleQueueStore>(_queueStore, [] { return std::make_unique<PuzzleQueueStore>(); });
}

ThumbnailCache& AppContext::thumbnails() {
    return made<ThumbnailCache>(_thumbnails, [] {
        // Read at the start of every render, so a new scheme draws in its colours.
        return std::make_unique<ThumbnailCache>([] {
            ThumbnailColours c;
            c.bg = AppTheme::bg().rgba();
            c.gridLine = AppTheme::gridLine().rgba();
            c.groupBorder = AppTheme::groupBorder().rgba();
            const auto groups = AppTheme::groupColors();
            // The loop runs over the size of the target array, so the theme must supply at least
            // that many group colours.
            for (size_t i = 0; i < c.groupColors.size(); ++i) c.groupColors[i] = groups[i].rgba();
            c.checkerLight = AppTheme::checkerLight().rgba();
            c.checkerDark = AppTheme::checkerDark().rgba();
            c.pencilText = AppTheme::pencilText().rgba();
            c.clueText = AppTheme::clueText().rgba();
            c.userText = AppTheme::userText().rgba();
            c.errorText = AppTheme::errorText().rgba();
            c.goldGlow = AppTheme::goldGlow().rgba();
            return c;
        });
    });
}

// Calling the three accessors here creates whichever of these objects do not exist yet, and they
// outlive the session that uses them.
AlbumSession& AppContext::album() {
    return made<AlbumSession>(_album, [this] { return AlbumSession::app(engine(), savedGameStore(), thumbnails()); });
}

AlbumHandle& AppContext::albumHandle() {
    return made<AlbumHandle>(_albumHandle, [] { return std::make_unique<AlbumHandle>(); });
}

std::vector<StartupRun::Step> AppContext::startupSteps() {
    std::vector<StartupRun::Step> steps;
    // The store is created while the list is being built, but the step may run later, so it holds
    // a QPointer and reports an error if the store has gone. In these steps, nullopt passed to
    // done means success and a text means failure.
    steps.push_back({QStringLiteral("album"),
                     [store = QPointer<SavedGameStore>(&savedGameStore())](StartupRun::Done done) {
                         if (!store) return done(QStringLiteral("the album is gone"));
                         store->load().then(store.data(), [done](const StoreResult& r) {
                             done(r.ok() ? std::nullopt : std::optional<QString>(r.error));
                         });
                     },
                     {}});
    // This and the next three actions are taken from _parts as they stand now, so the parts must
    // be installed before this method is called.
    steps.push_back({QStringLiteral("queues"), _parts.loadQueues, {}});
    steps.push_back({QString(), _parts.repairDuplicates, {}});
    steps.push_back({QStringLiteral("generators"), _parts.startGenerators, {}});
    steps.push_back({QStringLiteral("album seed"), _parts.seedAlbum, {}});
    steps.push_back({QStringLiteral("visit count"),
                     [this](StartupRun::Done done) { StorageNote::recordVisit().then(this, [done] { done(std::nullopt); }); },
                     {}});
    // Has a condition in place of an action, and comes after the step that records the visit.
    steps.push_back({QStringLiteral("storage note"), {}, [] { return StorageNote::shouldShow(); }});
    return steps;
}

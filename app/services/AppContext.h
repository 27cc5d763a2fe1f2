// The app-wide objects, made lazily and once, in a fixed order, and owned here.
// Screens receive the context by constructor and read what they need from it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "services/AlbumHandle.h"
#include "services/StartupRun.h"

class AlbumSession;
class AppLocalizations;
class AppSettings;
class PuzzleEngine;
class PuzzleQueueStore;
class ThumbnailCache;
class SavedGameStore;
class LocalizationHolder;
class QWidget;
struct SavedGame;

// How the frame reaches screens and stores that other parts of the app provide.
// Each stays empty until its part exists; the frame then leaves that feature out
// (the button stays disabled, the page is not pushed, the start-up step is
// skipped) instead of standing in for it.
struct AppParts {
    // Screens pushed on the root page stack.
    std::function<QWidget*(bool fromHelp)> settingsScreen;
    std::function<QWidget*(const QString& initialText)> importScreen;
    // Whether an incoming link's text is something the importer reads.
    std::function<bool(const QString& text)> acceptsImportText;
    // The bug-report overlay around the root page stack.
    std::function<QWidget*(QWidget* rootStack)> bugReportOverlay;

    // Album pages above home, built for the album's current position; the game
    // page and the split view's game pane for the open game.
    std::function<QWidget*(const AlbumPath& path)> difficultyScreen;
    std::function<QWidget*(const AlbumPath& path, const std::optional<QString>& scrollTo)> gameListScreen;
    std::function<QWidget*(const AlbumPath& path)> slideshowScreen;
    std::function<QWidget*(const QString& heroTag, bool inSplitView)> gameScreen;
    // The QR share screen for a game, pushed on the root page stack.
    std::function<QWidget*(const SavedGame& game)> qrShareScreen;

    // Start-up steps of the queue store and its helpers.
    StartupRun::Action loadQueues;
    StartupRun::Action repairDuplicates;
    StartupRun::Action startGenerators;
    StartupRun::Action seedAlbum;
    // Drops every thumbnail (a new colour scheme draws them again).
    std::function<void()> clearThumbnails;
    // A view of the game's board picture that follows the game while it is played.
    std::function<QWidget*(const SavedGame& game)> liveThumbnail;
};

class AppContext : public QObject {
    Q_OBJECT
public:
    explicit AppContext(QObject* parent = nullptr);
    ~AppContext() override;

    // A number no other context of this process has; work that must run once per
    // set of app-wide objects (the start-up run) is keyed by it.
    quint64 serial() const { return _serial; }

    // A notice of how this run started (a games folder it cannot write), told
    // with the start-up messages, first; in the player's language.
    using StartupNotice = std::function<QString(const AppLocalizations&)>;
    void setStartupNotice(StartupNotice notice) { _startupNotice = std::move(notice); }
    const StartupNotice& startupNotice() const { return _startupNotice; }

    LocalizationHolder& localization();
    const AppLocalizations& texts();

    // The app-wide objects in their order. The live game (1), the queue store (4),
    // the thumbnail cache (5) and the album session (6) come with their parts.
    PuzzleEngine& engine();            // 1: the live game
    SavedGameStore& savedGameStore();  // 2
    AppSettings& settings();           // 3: made with defaults, its file load queued at once
    PuzzleQueueStore& queueStore();    // 4: the ready puzzles and their workers
    ThumbnailCache& thumbnails();      // 5: drawn in the scheme in force
    // 6: the album session itself; installing the album parts also hands the
    // frame its navigation (setAlbumSession).
    AlbumSession& album();
    // 6: the album's position and open game; null until the album session exists.
    AlbumNavigation* albumSession() const { return _albumSession; }
    void setAlbumSession(AlbumNavigation* session) { _albumSession = session; }
    AlbumHandle& albumHandle();  // 7

    AppParts& parts() { return _parts; }

    // The root page stack, once the root view exists.
    QWidget* rootStack() const { return _rootStack; }
    void setRootStack(QWidget* stack) { _rootStack = stack; }

    // The start-up steps over this context's stores.
    std::vector<StartupRun::Step> startupSteps();

private:
    template <typename T>
    T& made(std::unique_ptr<T>& slot, const std::function<std::unique_ptr<T>()>& make);

    quint64 _serial;
    std::unique_ptr<LocalizationHolder> _localization;
    std::unique_ptr<PuzzleEngine> _engine;
    std::unique_ptr<PuzzleQueueStore> _queueStore;
    std::unique_ptr<ThumbnailCache> _thumbnails;
    std::unique_ptr<AlbumSession> _album;
    std::unique_ptr<SavedGameStore> _savedGameStore;
    std::unique_ptr<AppSettings> _settings;
    std::unique_ptr<AlbumHandle> _albumHandle;
    QPointer<AlbumNavigation> _albumSession;
    QPointer<QWidget> _rootStack;
    AppParts _parts;
    // Disposal runs in the reverse order of creation.
    std::vector<std::function<void()>> _disposers;
    StartupNotice _startupNotice;
};

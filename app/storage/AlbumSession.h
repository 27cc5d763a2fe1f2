// Where the user is in the album and which saved game is loaded into the live
// game. Moving through the album (the path) is synchronous. Opening, leaving
// and forgetting a game run strictly one after another on one chain of steps:
// each waits for the one before, successful or not, so that the live game,
// the store and the thumbnails never see two switches interleaved. A failed
// step fails only its own caller's result; the chain goes on.
//
// UI thread only. The session shares the engine, the store and the thumbnail
// cache with the rest of the app and owns none of them.
#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "storage/AlbumPath.h"
#include "storage/SavedGame.h"
#include "storage/SavedGameStore.h"

class PuzzleEngine;
class ThumbnailCache;
template <typename T>
class QPromise;

// The identity of the play screen for one generation: a new value at every
// game switch, never repeated in the process; the label is for diagnostics.
struct AlbumGameKey {
    quint64 serial = 0;
    QString label;  // "game <generation>"

    bool operator==(const AlbumGameKey&) const = default;
};

// The three things a switch does, as functions so that tests can stand in
// for the engine and the store.
struct AlbumSteps {
    // Writes the live game back as this game's record.
    std::function<QFuture<StoreResult>(const SavedGame& game)> writeBack;
    // Loads a game into the live game; the record loaded, or none with *error.
    std::function<std::optional<SavedGame>(const SavedGame& game, QString* error)> loadGame;
    // Ends a running generation; completes when it has ended.
    std::function<QFuture<StoreResult>()> stopGenerating;
    // Reads a game's history before it is loaded, off the UI thread; none:
    // loadGame reads what it needs itself.
    std::function<QFuture<void>(const SavedGame& game)> readHistory = {};
};

class AlbumSession : public QObject {
    Q_OBJECT
public:
    AlbumSession(AlbumSteps steps, QObject* parent = nullptr);
    ~AlbumSession() override;

    // The session over the app's live game, store and thumbnails.
    static std::unique_ptr<AlbumSession> app(PuzzleEngine& engine, SavedGameStore& store, ThumbnailCache& thumbnails);

    // The step functions of the app, each on its own.
    static std::function<std::optional<SavedGame>(const SavedGame&, QString*)> loadFrom(PuzzleEngine& engine,
                                                                                       SavedGameStore& store);
    static std::function<QFuture<StoreResult>(const SavedGame&)> writeBackTo(PuzzleEngine& engine,
                                                                            SavedGameStore& store,
                                                                            ThumbnailCache& thumbnails);
    static std::function<QFuture<StoreResult>()> stopGeneratingIn(PuzzleEngine& engine);

    const AlbumPath& path() const { return _path; }
    const std::optional<SavedGame>& openGame() const { return _openGame; }
    int generation() const { return _generation; }
    const AlbumGameKey& gameKey() const { return _gameKey; }
    const std::optional<QString>& scrollTo() const { return _scrollTo; }

    // Called before the open game is written back; installed by the play screen.
    std::function<void()> settle;

    // Queued. Each result completes when its own step has run, with the
    // step's failure (a failed write-back, a game that does not load) as its
    // error text for the caller to log and show.
    QFuture<StoreResult> open(const SavedGame& game);
    // The open game is closed (and the listeners told) even when its
    // write-back fails; the failure is in the result.
    QFuture<StoreResult> leave();
    // Drops every reference to a game that is being deleted; no write-back.
    QFuture<StoreResult> forget(const QString& uuid);

    // Immediate.
    void goTo(const AlbumPath& path, const std::optional<QString>& scrollTo = std::nullopt);
    void adopt(const SavedGame& game);  // no notification
    void setSlide(const QString& uuid);  // no notification
    void dropSlide();                    // no notification
    void alignToGame();                  // no notification
    void removed(AlbumLevel level);
    void dispose();

signals:
    void changed();
    // Writing the open game back failed: when opening another game, the
    // open one stays; when leaving, the game closed unsaved. Either way the
    // player is to be told.
    void writeBackFailed(const QString& error);
    // A game did not open (its file is damaged or gone): the player is told.
    void openFailed(const QString& error);

private:
    struct Pending {
        std::function<QFuture<StoreResult>()> step;
        std::shared_ptr<QPromise<StoreResult>> promise;
    };

    QFuture<StoreResult> _enqueue(std::function<QFuture<StoreResult>()> step);
    void runQueued();
    QFuture<StoreResult> openStep(const SavedGame& game);
    StoreResult loadInto(const SavedGame& game);
    QFuture<StoreResult> leaveStep();
    StoreResult forgetStep(const QString& uuid);
    void nextGeneration();
    void notify();

    AlbumSteps _steps;
    AlbumPath _path;
    std::optional<SavedGame> _openGame;
    int _generation = 0;
    AlbumGameKey _gameKey;
    std::optional<QString> _scrollTo;
    bool _disposed = false;

    std::deque<Pending> _queue;
    bool _running = false;
};

/*
 * Runs the switches between saved games as a queue of asynchronous steps and keeps the album
 * position beside it. open(), leave() and forget() only wrap a step and hand it to _enqueue();
 * runQueued() starts the next one when the one before has delivered its result. Opening stops
 * generation, reads the history, writes the open game back and only then loads the new one. The
 * path methods bypass the queue and act at once. Both sides share the open game and the path, so a
 * step must look at them when it runs, not when it is queued.
 */
#include "storage/AlbumSession.h"

#include <QPointer>

#include <QPromise>

#include <atomic>

#include "game/PuzzleEngine.h"
#include "storage/GameSnapshot.h"
#include "storage/ThumbnailCache.h"

namespace {

QFuture<StoreResult> ready(const StoreResult& result) {
    return QtFuture::makeReadyFuture(result);
}

// Runs `next` with the result of `first` once it is there (at once when it
// already is); the returned future completes with `next`'s result.
QFuture<StoreResult> andThen(QObject* context, QFuture<StoreResult> first,
                             std::function<QFuture<StoreResult>(const StoreResult&)> next) {
    // A finished future is handled inside this call, so a chain of ready steps completes before
    // the caller gets its future back. The future must carry a result.
    if (first.isFinished()) return next(first.result());
    auto promise = std::make_shared<QPromise<StoreResult>>();
    promise->start();
    QFuture<StoreResult> out = promise->future();
    first.then(context, [context, promise, next = std::move(next)](const StoreResult& result) {
        QFuture<StoreResult> second = next(result);
        const auto deliver = [promise](const StoreResult& r) {
            promise->addResult(r);
            promise->finish();
        };
        if (second.isFinished())
            deliver(second.result());
        else
            second.then(context, deliver);
    });
    return out;
}

// The counter is shared by the whole process, so two sessions that are both at generation 0 still
// get different keys. The first value is 1, which leaves 0 to a default-made key.
quint64 nextKeySerial() {
    static std::atomic<quint64> serial{0};
    return ++serial;
}

AlbumGameKey keyFor(int generation) {
    return {nextKeySerial(), QStringLiteral("game %1").arg(generation)};
}

}  // namespace

AlbumSession::AlbumSession(AlbumSteps steps, QObject* parent)
    : QObject(parent), _steps(std::move(steps)), _gameKey(keyFor(0)) {}

AlbumSession::~AlbumSession() {
    // Callers still waiting on queued steps get a failure instead of a
    // future that never completes.
    for (Pending& p : _queue) {
        p.promise->addResult(StoreResult::failure(QStringLiteral("the album session ended")));
        p.promise->finish();
    }
}

// The step functions hold plain references, so the engine, the store and the thumbnails must
// outlive the session.
std::unique_ptr<AlbumSession> AlbumSession::app(PuzzleEngine& engine, SavedGameStore& store,
                                                ThumbnailCache& thumbnails) {
    return std::make_unique<AlbumSession>(
        AlbumSteps{writeBackTo(engine, store, thumbnails), loadFrom(engine, store), stopGeneratingIn(engine),
                   [&store](const SavedGame& game) { return store.readHistoryInBackground(game.uuid); }});
}

std::function<std::optional<SavedGame>(const SavedGame&, QString*)> AlbumSession::loadFrom(PuzzleEngine& engine,
                                                                                          SavedGameStore& store) {
    return [&engine, &store](const SavedGame& game, QString* error) -> std::optional<SavedGame> {
        // The store's current copy of the game, with its history, when it
        // has one; else the record given (a game not yet in the album).
        SavedGame record = game;
        if (store.findGame(game.uuid)) {
            QString why;
            std::optional<SavedGame> full = store.gameWithHistory(game.uuid, &why);
            if (!full) {
                // Listed, but no longer readable: its card says so from now on.
                store.markUnreadable(game.uuid, why);
                if (error) *error = why;
                return std::nullopt;
            }
            record = std::move(*full);
        } else if (game.unreadHistory) {
            // The store does not know this game, so there is nowhere to fetch the missing history
            // from.
            if (error) *error = QStringLiteral("game %1: its undo history was not read").arg(game.uuid);
            return std::nullopt;
        }
        if (!loadSavedGame(engine, record, error)) return std::nullopt;
        // The full record goes back to the caller, because loadInto() keeps it as the open game in
        // place of the one it was asked for.
        return record;
    };
}

std::function<QFuture<StoreResult>(const SavedGame&)> AlbumSession::writeBackTo(PuzzleEngine& engine,
                                                                               SavedGameStore& store,
                                                                               ThumbnailCache& thumbnails) {
    return [&engine, &store, &thumbnails](const SavedGame& game) {
        // The store holds the snapshot until it is on disk: a write that
        // fails now is retried, so leaving or switching games loses nothing.
        QString error;
        // An empty result has two meanings, told apart by the error text: with text the snapshot
        // failed, without it there was nothing to save.
        const std::optional<SavedGame> saved = snapshotGame(game, engine, store, &error);
        if (!saved) {
            // No puzzle in the engine: nothing to write, not a failure.
            return ready(error.isEmpty() ? StoreResult::success() : StoreResult::failure(error));
        }
        // The next request draws the saved record.
        thumbnails.evict(saved->uuid);
        return ready(StoreResult::success());
    };
}

std::function<QFuture<StoreResult>()> AlbumSession::stopGeneratingIn(PuzzleEngine& engine) {
    return [&engine]() -> QFuture<StoreResult> {
        if (!engine.isGenerating()) return ready(StoreResult::success());
        auto promise = std::make_shared<QPromise<StoreResult>>();
        promise->start();
        // Shared so that the handler can reach, and cut, the connection it is itself called
        // through.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&engine, &PuzzleEngine::changed, &engine, [&engine, promise, connection] {
            // The signal also comes for other changes, so those that arrive while generation still
            // runs are passed over.
            if (engine.isGenerating() || !*connection) return;
            // Disconnected before the promise finishes: a continuation may change the engine
            // again, and a second result must not be added.
            QObject::disconnect(*connection);
            *connection = {};
            promise->addResult(StoreResult::success());
            promise->finish();
        });
        // Cancelling comes after connecting, so that a change signalled from within this call is
        // not missed.
        engine.cancelGeneration();
        return promise->future();
    };
}

QFuture<StoreResult> AlbumSession::_enqueue(std::function<QFuture<StoreResult>()> step) {
    // Shared because the queue entry and the completion callback both hold it, and a QPromise
    // cannot be copied.
    auto promise = std::make_shared<QPromise<StoreResult>>();
    promise->start();
    // The future is taken first, since the promise is moved into the queue below.
    QFuture<StoreResult> out = promise->future();
    _queue.push_back({std::move(step), std::move(promise)});
    // On an idle session the step starts inside this call, and the returned future may already be
    // finished.
    runQueued();
    return out;
}

void AlbumSession::runQueued() {
    // A loop rather than recursion: steps that finish at once run in turn.
    while (!_running && !_queue.empty()) {
        // Taken off the queue before it runs, so a step or callback that queues more work cannot
        // disturb the entry in hand.
        Pending next = std::move(_queue.front());
        _queue.pop_front();
        _running = true;
        QFuture<StoreResult> result = next.step();
        const auto finish = [this, promise = next.promise](const StoreResult& r) {
            promise->addResult(r);
            promise->finish();
            // Cleared after the promise has finished: a caller's continuation that queues another
            // step from there only adds it to the queue, and the loop or the callback below picks
            // it up.
            _running = false;
        };
        if (result.isFinished()) {
            finish(result.result());
        } else {
            // The session as context brings the continuation to its own thread, where the queue
            // and the flag are used without a lock.
            result.then(this, [this, finish](const StoreResult& r) {
                finish(r);
                runQueued();
            });
        }
    }
}

QFuture<StoreResult> AlbumSession::open(const SavedGame& game) {
    return _enqueue([this, game] { return openStep(game); });
}

QFuture<StoreResult> AlbumSession::openStep(const SavedGame& game) {
    // Tested when the step runs: of two queued opens of one game the second succeeds without
    // loading, but with a leave() between them it loads again.
    if (_openGame && _openGame->uuid == game.uuid) return ready(StoreResult::success());
    QFuture<StoreResult> stopped = _steps.stopGenerating();
    if (_steps.readHistory) {
        // A long game's file is read on a worker while nothing else waits.
        stopped = andThen(this, stopped, [this, game](const StoreResult& r) {
            if (!r) return ready(r);
            QFuture<void> read = _steps.readHistory(game);
            if (read.isFinished()) return ready(r);
            // The read itself gives no verdict; whether the game can be used shows when it is
            // loaded.
            return read.then(this, [] { return StoreResult::success(); });
        });
    }
    return andThen(this, stopped, [this, game](const StoreResult& stopped) {
        if (!stopped) return ready(stopped);
        // With no game open there is nothing to settle or write back.
        if (!_openGame) return ready(loadInto(game));
        if (settle) settle();
        return andThen(this, _steps.writeBack(*_openGame), [this, game](const StoreResult& written) {
            if (!written) emit writeBackFailed(written.error);
            // A failed write-back ends the step before the load, so the unsaved game stays in the
            // engine.
            return ready(written ? loadInto(game) : written);
        });
    });
}

// Swaps the open game only after the load has succeeded. The new record and generation are in
// place before listeners hear of them.
StoreResult AlbumSession::loadInto(const SavedGame& game) {
    QString error;
    std::optional<SavedGame> loaded = _steps.loadGame(game, &error);
    if (!loaded) {
        // Ensures that a failure carries a text to show.
        if (error.isEmpty()) error = QStringLiteral("the game did not load");
        // The open game stays, but its play screen was settled for the
        // switch: a new generation gives it a fresh one that saves again.
        if (_openGame) {
            nextGeneration();
            notify();
        }
        if (!_disposed) emit openFailed(error);
        return StoreResult::failure(error);
    }
    _openGame = std::move(*loaded);
    nextGeneration();
    notify();
    return StoreResult::success();
}

QFuture<StoreResult> AlbumSession::leave() {
    return _enqueue([this] { return leaveStep(); });
}

QFuture<StoreResult> AlbumSession::leaveStep() {
    if (!_openGame) return ready(StoreResult::success());
    if (settle) settle();
    // The live game is snapshotted now; the game closes whatever the write
    // gives, and only the caller hears of a failure.
    QFuture<StoreResult> written = _steps.writeBack(*_openGame);
    _openGame.reset();
    nextGeneration();
    notify();
    QPointer<AlbumSession> self(this);
    written.then(this, [self](const StoreResult& r) {
        if (self && !r) emit self->writeBackFailed(r.error);
    });
    return written;
}

// Queued like the switches, so a deletion cannot fall into the middle of a write-back.
QFuture<StoreResult> AlbumSession::forget(const QString& uuid) {
    return _enqueue([this, uuid] { return ready(forgetStep(uuid)); });
}

// The game may be open, shown as the slide, or both; both are dropped under one notification. The
// generation rises only when the open game goes.
StoreResult AlbumSession::forgetStep(const QString& uuid) {
    const bool dropsGame = _openGame && _openGame->uuid == uuid;
    const bool dropsSlide = _path.slide && *_path.slide == uuid;
    if (!dropsGame && !dropsSlide) return StoreResult::success();
    if (dropsGame) {
        _openGame.reset();
        nextGeneration();
    }
    if (dropsSlide) _path = _path.upTo(AlbumLevel::difficulty);
    notify();
    return StoreResult::success();
}

// Number and key change together: from generation 3 to 4 the label becomes "game 4", with a fresh
// serial.
void AlbumSession::nextGeneration() {
    ++_generation;
    _gameKey = keyFor(_generation);
}

void AlbumSession::notify() {
    if (!_disposed) emit changed();
}

void AlbumSession::goTo(const AlbumPath& path, const std::optional<QString>& scrollTo) {
    const auto text = [](const std::optional<QString>& s) { return s.value_or(QString()); };
    // No target and an empty one count as equal. Leaving the target out clears an earlier one,
    // which is a change even when the path is the same.
    if (path == _path && text(scrollTo) == text(_scrollTo)) return;
    _path = path;
    _scrollTo = scrollTo;
    notify();
}

// The generation stays as it is, so the play screen keeps its key.
void AlbumSession::adopt(const SavedGame& game) {
    _openGame = game;
}

void AlbumSession::setSlide(const QString& uuid) {
    // A slide needs a difficulty above it; without one the call does nothing.
    if (_path.difficulty) _path = _path.withSlide(uuid);
}

void AlbumSession::dropSlide() {
    if (!_path.slide) return;
    // The uuid is saved before the cut below clears it, so that the list can scroll to the game
    // last shown.
    _scrollTo = _path.slide;
    _path = _path.upTo(AlbumLevel::difficulty);
}

void AlbumSession::alignToGame() {
    if (!_openGame) return;
    _path = AlbumPath{_openGame->mapType, _openGame->adjType, _openGame->difficulty, _openGame->uuid};
}

void AlbumSession::removed(AlbumLevel level) {
    if (level == AlbumLevel::home) return;
    // A path already cut above this level stays as it is. With a slide open, removing the
    // difficulty page cuts to the variant; with only a variant set, removing the slide does
    // nothing.
    if (code(_path.level()) < code(level)) return;
    _path = _path.upTo(static_cast<AlbumLevel>(code(level) - 1));
    // The scroll target belongs to the game list of a difficulty, so it goes when that does.
    if (!_path.difficulty) _scrollTo.reset();
    notify();
}

void AlbumSession::dispose() {
    // Silences changed and openFailed; steps already queued still run.
    _disposed = true;
}

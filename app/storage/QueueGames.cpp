/*
 * Builds new album games by three routes that all end in buildNewSavedGame(). A queue entry can go
 * through a scratch engine, which sets it up for play and supplies the bytes and distance, or be
 * copied directly with the distance computed from its bytes. The dialog route is asynchronous: it
 * owns a heap-allocated engine, waits for the generation's answer, snapshots the engine and only
 * then releases it.
 */
#include "storage/QueueGames.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QUuid>

#include <memory>

#include <exception>
#include <vector>

#include "game/PuzzleEngine.h"
#include "game/ScratchEngine.h"
#include "puzzle/PuzzleBytes.h"
#include "puzzle/PuzzleFFI.h"

// Only the fields below are filled; the rest keep the defaults of SavedGame.
SavedGame buildNewSavedGame(SudokuAdjType adjType, const QList<qint64>& colorMap, SudokuDifficulty difficulty,
                            qint64 distance, SudokuMapType mapType, const QByteArray& puzzleBytes,
                            const QString& uuid) {
    SavedGame g;
    g.uuid = uuid;
    g.created = Timestamp::now();
    g.difficulty = difficulty;
    g.mapType = mapType;
    g.adjType = adjType;
    g.distance = distance;
    g.puzzleBytes = puzzleBytes;
    g.colorMap = colorMap;
    return g;
}

namespace {
// Building from pointer and length copies the bytes, where an ordinary QByteArray copy would share
// the buffer. The game's bytes therefore do not depend on the engine they came from.
QByteArray detachedCopy(const QByteArray& bytes) {
    return QByteArray(bytes.constData(), bytes.size());
}
}  // namespace

// The order matters: bytes are restored and set up in a separate puzzle object first, so a bad
// entry fails before anything is loaded into the engine. The snapshot and distance are read after
// the load.
std::optional<SavedGame> savedGameFromEntry(const PuzzleQueueEntry& entry, const QString& uuid, QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<SavedGame> {
        if (error) *error = why;
        return std::nullopt;
    };
    return withScratchEngine([&](PuzzleEngine& engine) -> std::optional<SavedGame> {
        PuzzleFFI puzzle;
        if (!puzzle.isLive()) return fail(QStringLiteral("the engine could not make a puzzle object"));
        if (!puzzle.restoreBytes(entry.puzzleBytes))
            return fail(QStringLiteral("the queued puzzle's bytes do not load (%1 bytes)").arg(entry.puzzleBytes.size()));
        if (!puzzle.setupLoaded(entry.mapType, entry.adjType))
            return fail(QStringLiteral("the queued puzzle cannot be set up for play"));
        engine.setMapType(entry.mapType);
        engine.setAdjType(entry.adjType);
        engine.setDifficulty(entry.difficulty);
        std::vector<int> colors;
        // The engine takes int colours, so they are narrowed for it alone; the game below receives
        // the entry's own 64-bit list.
        for (const qint64 c : entry.colorMap) colors.push_back(static_cast<int>(c));
        engine.loadFromFFI(std::move(puzzle), colors);
        const auto snapshot = engine.snapshotBytes();
        if (!snapshot) return fail(QStringLiteral("the engine holds no puzzle"));
        return buildNewSavedGame(entry.adjType, entry.colorMap, entry.difficulty, engine.distance(), entry.mapType,
                                 detachedCopy(*snapshot), uuid);
    });
}

SavedGame entryToSavedGame(const PuzzleQueueEntry& entry) {
    return buildNewSavedGame(entry.adjType, entry.colorMap, entry.difficulty, distanceFromBytes(entry.puzzleBytes),
                             entry.mapType, entry.puzzleBytes, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

std::optional<SavedGame> savedGameFromEngine(const PuzzleEngine& engine, const QString& uuid) {
    const auto snapshot = engine.snapshotBytes();
    if (!snapshot) return std::nullopt;
    QList<qint64> colors;
    for (const int c : engine.colorMap()) colors.append(c);
    return buildNewSavedGame(engine.adjType(), colors, engine.difficulty(), engine.distance(), engine.mapType(),
                             detachedCopy(*snapshot), uuid);
}

QFuture<std::optional<SavedGame>> savedGameFromDialog(const GenerateInto& generateInto, SudokuMapType mapType,
                                                      SudokuAdjType adjType, SudokuDifficulty difficulty,
                                                      const QString& uuid) {
    // Heap-held: the answer comes through the event loop. Disposing of it
    // cancels a generation that still runs; the generation keeps its own
    // puzzle object alive until it ends.
    auto* engine = new PuzzleEngine();
    engine->setMapType(mapType);
    engine->setAdjType(adjType);
    engine->setDifficulty(difficulty);
    // Runs from inside the watcher's signal, and the watcher is a child of the engine. Deleting at
    // once would destroy the sender in the middle of its call, so deletion is left to the event
    // loop.
    const auto release = [engine] {
        engine->dispose();
        engine->deleteLater();
    };
    // A QPromise cannot be copied and has to outlive this function, so the handler shares
    // ownership until the answer arrives.
    auto promise = std::make_shared<QPromise<std::optional<SavedGame>>>();
    promise->start();
    QFuture<std::optional<SavedGame>> result = promise->future();
    QFuture<bool> answer;
    // A throw while starting the generation is handed over through the future, so callers have one
    // place to look for it.
    try {
        answer = generateInto(*engine);
    } catch (...) {
        release();
        promise->setException(std::current_exception());
        promise->finish();
        return result;
    }
    // A watcher sees every end of the answer: result, failure or cancel.
    auto* watcher = new QFutureWatcher<bool>(engine);
    QObject::connect(watcher, &QFutureWatcherBase::finished, engine, [engine, watcher, uuid, release, promise] {
        const QFuture<bool> done = watcher->future();
        bool generated = false;
        try {
            // The tests run left to right, so result() is asked only when a result exists; a
            // cancelled or empty answer counts as false.
            generated = !done.isCanceled() && done.resultCount() > 0 && done.result();
        } catch (...) {
            release();  // the failure travels on in the returned future
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        std::optional<SavedGame> game;
        // The snapshot has to be taken before release() disposes of the engine. With a false
        // answer the game stays empty, and that empty value is still delivered as the future's
        // result.
        if (generated && engine->hasPuzzle()) game = savedGameFromEngine(*engine, uuid);
        release();
        promise->addResult(game);
        promise->finish();
    });
    // Attached only after the handler is connected, so that an answer which is already finished is
    // not missed.
    watcher->setFuture(answer);
    return result;
}

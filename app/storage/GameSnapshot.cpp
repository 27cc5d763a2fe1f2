/*
 * Turns the engine's running game into a SavedGame and back. entryFromEngine builds the record for
 * both snapshotGame, which hands it to the store, and liveEntry, which only shows it.
 * loadSavedGame goes the other way and checks the record before it touches the engine. Whether the
 * engine plays a record's game is judged by kind alone, so callers must pass the record that
 * belongs to the open game.
 */
#include "storage/GameSnapshot.h"

#include <QUuid>

#include <algorithm>

#include "game/PuzzleEngine.h"
#include "storage/SavedGameStore.h"

namespace {

bool sameKind(const PuzzleEngine& engine, const SavedGame& game) {
    return engine.mapType() == game.mapType && engine.adjType() == game.adjType &&
           engine.difficulty() == game.difficulty;
}

}  // namespace

SavedGame entryFromEngine(const PuzzleEngine& engine, const SavedGame& game, const QByteArray& bytes,
                          const std::optional<QList<qint64>>& colorMap) {
    SavedGame entry;
    // A different kind means the engine has moved on to another game, and keeping the uuid would
    // give two games one identity.
    if (sameKind(engine, game)) {
        entry.uuid = game.uuid;
        entry.created = game.created;
        entry.origin = game.origin;
    } else {
        entry.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        entry.created = Timestamp::now();
    }
    entry.difficulty = engine.difficulty();
    entry.mapType = engine.mapType();
    entry.adjType = engine.adjType();
    entry.userHasWon = engine.solved();
    entry.distance = engine.distance();
    entry.puzzleBytes = bytes;
    if (colorMap) {
        entry.colorMap = *colorMap;
    } else {
        for (int c : engine.colorMap()) entry.colorMap.push_back(c);
    }
    entry.elapsedSeconds = engine.elapsedSeconds();
    entry.digitAssistant = engine.digitAssistant();
    entry.checkAnswer = engine.checkAnswer();
    entry.hintsUsed = engine.hintsUsed();
    entry.hadCheckError = engine.hadCheckError();
    entry.receivedProgress = engine.receivedProgress();
    entry.undoStack = engine.undoStack();
    entry.redoStack = engine.redoStack();
    return entry;
}

std::optional<SavedGame> snapshotGame(const SavedGame& game, const PuzzleEngine& engine, SavedGameStore& store,
                                      QString* error) {
    const auto bytes = engine.snapshotBytes();
    // No bytes means no puzzle, and error stays untouched; a caller can tell this from a refusal
    // by the store, which fills it.
    if (!bytes) return std::nullopt;
    SavedGame entry = entryFromEngine(engine, game, *bytes);
    const StoreResult saved = store.saveLater(entry);
    if (!saved) {
        if (error) *error = saved.error;
        return std::nullopt;
    }
    return entry;
}

bool loadSavedGame(PuzzleEngine& engine, const SavedGame& game, QString* error) {
    if (const auto problem = game.shapeError()) {
        if (error) *error = *problem;
        return false;
    }
    // Colours index the scheme's four region colours.
    std::vector<int> colors;
    // A colour outside 0 to 3 becomes 0 and keeps its place, so 0, 3, 7, -1 loads as 0, 3, 0, 0.
    for (qint64 c : game.colorMap) colors.push_back(c >= 0 && c <= 3 ? static_cast<int>(c) : 0);
    LoadOptions options;
    options.checkAnswer = game.checkAnswer;
    options.digitAssistant = game.digitAssistant;
    // The record holds 64 bits and the engine an int: -5 becomes 0 and 3000000000 becomes
    // 2147483647.
    options.elapsedSeconds = static_cast<int>(std::clamp<qint64>(game.elapsedSeconds, 0, INT32_MAX));
    options.hadCheckError = game.hadCheckError;
    options.hintsUsed = game.hintsUsed;
    options.receivedProgress = game.receivedProgress;
    options.userHasWon = game.userHasWon;
    options.undoStack = game.undoStack;
    options.redoStack = game.redoStack;

    // The kind is set only once the bytes are known to load, so a refused
    // record leaves the engine's game as it was.
    const SudokuMapType mapType = engine.mapType();
    const SudokuAdjType adjType = engine.adjType();
    const SudokuDifficulty difficulty = engine.difficulty();
    engine.setMapType(game.mapType);
    engine.setAdjType(game.adjType);
    engine.setDifficulty(game.difficulty);
    QString why;
    if (engine.loadFromBytes(game.puzzleBytes, colors, options, &why)) return true;
    engine.setMapType(mapType);
    engine.setAdjType(adjType);
    engine.setDifficulty(difficulty);
    if (error) *error = QStringLiteral("game %1: %2").arg(game.uuid, why);
    return false;
}

std::optional<SavedGame> liveEntry(const PuzzleEngine& engine, const SavedGame& game) {
    // With sameKind required here, entryFromEngine takes its first branch and the entry keeps the
    // game's uuid, creation time and origin.
    if (!engine.hasPuzzle() || engine.isGenerating() || !sameKind(engine, game)) return std::nullopt;
    const auto bytes = engine.snapshotBytes();
    if (!bytes) return std::nullopt;
    // The stored colours are passed on so that the engine's own do not replace them.
    return entryFromEngine(engine, game, *bytes, game.colorMap);
}

SavedGame gameAsItIs(const PuzzleEngine& engine, const std::optional<QString>& openGameUuid, const SavedGame& game) {
    // An open game the engine cannot give, for instance while it is generating, falls back to the
    // stored record.
    if (openGameUuid && *openGameUuid == game.uuid) return liveEntry(engine, game).value_or(game);
    return game;
}

// New album games, nobody has played yet: from a queue entry (through a
// throw-away engine, or straight from its bytes when the album is seeded) and
// from a puzzle the new-game dialog generated. Every game made here is
// created now, with no play time, every flag false, empty undo and redo
// stacks and no origin. The caller stores it.
#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "storage/QueueEntry.h"
#include "storage/SavedGame.h"

class PuzzleEngine;

// Through a scratch engine: the game's bytes are the engine's image of the
// puzzle set up for play; its colours are the entry's. None when the entry's
// bytes do not load or the engine holds no puzzle afterwards (*error says
// why; the caller logs it under "add game").
std::optional<SavedGame> savedGameFromEntry(const PuzzleQueueEntry& entry, const QString& uuid,
                                            QString* error = nullptr);

// Straight from the entry, no engine: a new random uuid, the entry's own byte
// and colour lists, and the cells still open counted from the bytes.
SavedGame entryToSavedGame(const PuzzleQueueEntry& entry);

// The engine's current puzzle as a new game; none when it has none.
std::optional<SavedGame> savedGameFromEngine(const PuzzleEngine& engine, const QString& uuid);

// Answers, asynchronously, whether it generated a puzzle into the engine.
using GenerateInto = std::function<QFuture<bool>(PuzzleEngine&)>;

// A fresh engine of the kind is handed to generateInto; when it answers true
// and holds a puzzle, the game is made from it. The engine is disposed of
// either way (a generation still running is cancelled first). Must be called
// on the UI thread; the result arrives through its event loop.
QFuture<std::optional<SavedGame>> savedGameFromDialog(const GenerateInto& generateInto, SudokuMapType mapType,
                                                      SudokuAdjType adjType, SudokuDifficulty difficulty,
                                                      const QString& uuid);

// The record every builder fills: the given values and a fresh history.
SavedGame buildNewSavedGame(SudokuAdjType adjType, const QList<qint64>& colorMap, SudokuDifficulty difficulty,
                            qint64 distance, SudokuMapType mapType, const QByteArray& puzzleBytes,
                            const QString& uuid);

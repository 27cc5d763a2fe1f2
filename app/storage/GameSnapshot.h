// Moving a game between the live engine and the album's saved records.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "storage/SavedGame.h"

class PuzzleEngine;
class SavedGameStore;

// A record of the engine's game. When the engine plays the game's kind
// (map, variant and difficulty) it keeps the game's uuid, creation time and
// origin; otherwise it is a new game (new uuid, now, no origin). colorMap,
// when given, wins over the engine's colours.
SavedGame entryFromEngine(const PuzzleEngine& engine, const SavedGame& game, const QByteArray& bytes,
                          const std::optional<QList<qint64>>& colorMap = std::nullopt);

// Hands the engine's game to the store, which writes it on its writer thread
// and keeps it until it is on disk. None without a puzzle (nothing to write)
// or for a record the store can never write (*error says why).
std::optional<SavedGame> snapshotGame(const SavedGame& game, const PuzzleEngine& engine, SavedGameStore& store,
                                      QString* error = nullptr);

// Puts a saved game into the engine, its win included. False for a record
// that cannot be played (the engine keeps its game; *error says why).
bool loadSavedGame(PuzzleEngine& engine, const SavedGame& game, QString* error = nullptr);

// The open game as it stands in the engine, with its stored colours, when
// the engine has a puzzle of the game's kind and is not generating.
std::optional<SavedGame> liveEntry(const PuzzleEngine& engine, const SavedGame& game);

// What pictures and the share action show of a game: the live state when it
// is the open game (openGameUuid) and the engine has it, else the record.
SavedGame gameAsItIs(const PuzzleEngine& engine, const std::optional<QString>& openGameUuid, const SavedGame& game);

// Live games for tests: puzzles made from a known solution, loaded into a
// PuzzleEngine through the real engine library.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QObject>

#include <string>
#include <vector>

#include "game/PuzzleEngine.h"
#include "storage/GameSnapshot.h"
#include "puzzle_bytes_fixture.h"

// The known solution with every cell a clue except the open ones.
inline std::string cluesWithOpen(const std::vector<int>& open) {
    std::string clues = kSeventeenSolution;
    for (int i : open) clues[static_cast<size_t>(i)] = '0';
    return clues;
}

inline bool loadClues(PuzzleEngine& engine, const std::string& clues, const std::vector<int>& colors = {},
                      const LoadOptions& options = {}) {
    engine.setMapType(SudokuMapType::square);
    engine.setAdjType(SudokuAdjType::normal);
    engine.setDifficulty(SudokuDifficulty::easy);
    return engine.loadFromBytes(makePuzzleBytes(clues.c_str(), nullptr, kSeventeenSolution), colors, options);
}

// The engine's game as a saved game of that uuid, as the play screen saves it.
inline SavedGame savedGameOf(const PuzzleEngine& engine, const QString& uuid) {
    SavedGame blank;
    blank.uuid = uuid;
    blank.mapType = engine.mapType();
    blank.adjType = engine.adjType();
    blank.difficulty = engine.difficulty();
    return entryFromEngine(engine, blank, *engine.snapshotBytes());
}

inline int solutionDigit(int cell) {
    return kSeventeenSolution[cell] - '0';
}

inline std::array<int, 81> seventeenSolution() {
    std::array<int, 81> s{};
    for (int i = 0; i < 81; ++i) s[static_cast<size_t>(i)] = solutionDigit(i);
    return s;
}

// Runs the event loop until the future is done or the time is up.
template <typename T>
bool waitForFuture(const QFuture<T>& future, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!future.isFinished() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return future.isFinished();
}

// Counts changed() signals.
struct ChangeCounter {
    explicit ChangeCounter(PuzzleEngine& engine) {
        QObject::connect(&engine, &PuzzleEngine::changed, &engine, [this] { ++count; });
    }
    int count = 0;
};

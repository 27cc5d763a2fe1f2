// The engine's packed queue data and the disguise applied to a puzzle when
// the queue hands it out.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>
#include <span>

// One record of the queue data, with the engine's numbers as stored.
struct QueueGame {
    int adjType = 0;
    std::array<int, 9> colorMap{};
    int difficulty = 0;
    int mapType = 0;
    QByteArray puzzleBytes;

    bool operator==(const QueueGame&) const = default;
};

// The engine's queue-data object. Null is none; whoever gets one from
// sudokuQueueLoad frees it with sudokuQueueFree.
struct queue_data;  // the engine's queue blob (gridcore.h)
using SudokuQueueHandle = queue_data*;

SudokuQueueHandle sudokuQueueLoad(QByteArrayView data);
std::optional<int> sudokuQueueGameCount(SudokuQueueHandle queue);
std::optional<QueueGame> sudokuQueueGetGame(SudokuQueueHandle queue, int index);
void sudokuQueueFree(SudokuQueueHandle queue);

// How many ready puzzles the engine wants kept for one kind.
std::optional<int> sudokuDesiredQueueDepth(int mapTypeCode, int adjTypeCode, int difficultyCode);

// A copy of the puzzle bytes moved by symmetry 0..7 with digit d renamed to
// relabelling[d - 1]. The input comes back unchanged when it is not one
// puzzle image, the relabelling is not 9 entries, the engine refuses the
// transform, or it cannot be called.
QByteArray sudokuTransformPuzzle(const QByteArray& bytes, int transform, std::span<const int> relabelling);

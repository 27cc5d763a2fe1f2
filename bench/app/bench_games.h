// Saved games as the album benchmarks write them: a real board part way
// through play, and undo steps that differ from it by a cell, as moves do.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include "../../app/tests/puzzle_bytes_fixture.h"
#include "puzzle/UndoEntry.h"

// The public 17-clue board with answers in about a quarter of its open
// cells and pencil marks in another quarter.
inline QByteArray midPlayBytes(QRandomGenerator& random) {
    QByteArray bytes = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
    for (int cell = 0; cell < 81; ++cell) {
        if (kSeventeenClues[cell] != '0') continue;
        const int roll = static_cast<int>(random.bounded(4));
        if (roll == 0) putField(bytes, cell, PuzzleBytes::kAnswerOffset, uint32_t(kSeventeenSolution[cell] - '0'));
        if (roll == 1) putField(bytes, cell, PuzzleBytes::kMarksOffset, random.bounded(1u << 10) & ~1u);
    }
    return bytes;
}

// Undo step `step` of a game whose board is `bytes`: one answer taken back.
inline UndoEntry undoStepOf(const QByteArray& bytes, int step) {
    UndoEntry e;
    e.puzzleBytes = bytes;
    putField(e.puzzleBytes, step * 4 % 81, PuzzleBytes::kAnswerOffset, 0);
    e.selected = step;
    return e;
}

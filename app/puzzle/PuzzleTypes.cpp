/*
 * Turns stored difficulty numbers into the current ten-level enum, and cell indexes into row and
 * column labels.
 */
#include "puzzle/PuzzleTypes.h"

#include <algorithm>

SudokuDifficulty difficultyFromJson(int value, int schemaVersion) {
    if (schemaVersion >= 2) return static_cast<SudokuDifficulty>(std::clamp(value, 0, 9));
    switch (value) {
        case 0: return SudokuDifficulty::quickie;
        case 1: return SudokuDifficulty::easy;
        case 2: return SudokuDifficulty::moderate;
        case 3: return SudokuDifficulty::hard;
        case 4: return SudokuDifficulty::fiendish;
        case 5: return SudokuDifficulty::hell;
        default: return SudokuDifficulty::moderate;
    }
}

QString cellLabel(int cell) {
    // Adding 9 keeps the remainder in 0..8 for negative cells too. Cell 40 gives column 4 and the
    // label r5c5.
    const int column = ((cell % 9) + 9) % 9;
    return QStringLiteral("r%1c%2").arg(cell / 9 + 1).arg(column + 1);
}

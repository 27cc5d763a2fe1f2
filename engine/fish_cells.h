// Cell sets of one digit's fish search: 81-bit masks of the cells of every
// group, row and column, and of the cells that hold the digit.
#pragma once

#include "Puzzle.h"

namespace fish {

__extension__ using CellSet = unsigned __int128;

struct DigitMap {
    CellSet house[3][9];  // by DIMENSION: groups, rows, columns
    CellSet holds;        // cells whose marks hold the digit
};

inline int cell_index(const Puzzle& p, const PUZZLE_CELL* c) { return static_cast<int>(c - p.cells); }

// Walks the house rings from the first-cell table, so any region map works.
inline void map_digit(const Puzzle& p, unsigned bit, DigitMap& m) {
    m.holds = 0;
    for (int k = DIM_GROUP; k <= DIM_COL; ++k)
        for (int h = 0; h < 9; ++h) {
            CellSet s = 0;
            const PUZZLE_CELL* first = p.firstInDim[k][h];
            const PUZZLE_CELL* c = first;
            do {
                const CellSet one = CellSet(1) << cell_index(p, c);
                s |= one;
                if (c->marks & bit) m.holds |= one;
                c = c->next(k);
            } while (c != first);
            m.house[k][h] = s;
        }
}

// Removes the digit from every cell of the set; true when the set was not empty.
inline bool clear_digit(Puzzle& p, CellSet cells, unsigned bit) {
    if (!cells) return false;
    for (int i = 0; i < kCells; ++i)
        if ((cells >> i) & 1) p.cells[i].marks &= ~bit;
    return true;
}

// Union of the houses of one kind at the chosen list positions.
inline CellSet union_of(const CellSet* houses, const int* list, const int* pick, int k) {
    CellSet s = 0;
    for (int i = 0; i < k; ++i) s |= houses[list[pick[i]]];
    return s;
}

// The line of the given kind (row or column) through a cell.
inline int line_of(const PUZZLE_CELL& c, int kind) { return kind == DIM_ROW ? c.row : c.col; }

}  // namespace fish

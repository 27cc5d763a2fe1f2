// Small helpers shared by the pattern techniques (sets, wings, chains): masks,
// removals and house membership.
#pragma once

#include <cstdint>

#include "Puzzle.h"

namespace ring_walk {

inline int count_of(uint32_t mask) { return Puzzle::set_bit_array[(mask & kAllMarks) >> 1]; }

// A cell is open unless its mask holds exactly one digit.
inline bool is_open(const PUZZLE_CELL* c) { return count_of(c->marks) != 1; }

// Removes bits from a cell's candidates; true when one of them was there.
inline bool strike(PUZZLE_CELL* c, uint32_t bits) {
    if (!(c->marks & bits)) return false;
    c->marks &= ~bits;
    return true;
}

inline bool same_house(const PUZZLE_CELL* a, const PUZZLE_CELL* b, int kind) {
    switch (kind) {
        case DIM_GROUP: return a->group == b->group;
        case DIM_ROW: return a->row == b->row;
        case DIM_COL: return a->col == b->col;
        case DIM_MAIN_DIAG: return a->mainDiagonal == 0 && b->mainDiagonal == 0;
        case DIM_ANTI_DIAG: return a->antiDiagonal == 0 && b->antiDiagonal == 0;
    }
    return false;
}

// Calls f(cell) for every other cell of c's house of the given kind, in ring
// order from c's successor. A cell off a diagonal has offset 0 there, so its
// diagonal walk is empty.
template <class F>
inline void for_ring(PUZZLE_CELL* c, int kind, F&& f) {
    for (PUZZLE_CELL* y = c->next(kind); y != c; y = y->next(kind)) f(y);
}

}  // namespace ring_walk

// Cell forcing net: assume each candidate of each open cell, propagate basic
// eliminations and hidden singles, and drop the candidates that break the board.
#include <cstring>

#include "Puzzle.h"

namespace {

// Candidate masks fit the bit-count table; the portable builds have no
// popcount instruction and would call out for every count.
inline int candidate_count(uint32_t marks) {
    return marks < 2048 ? Puzzle::set_bit_array[marks >> 1] + static_cast<int>(marks & 1) : __builtin_popcount(marks);
}

}  // namespace

bool Puzzle::some_digit_has_no_home() {
    const int dims = adjacency == ADJACENCY_X ? 5 : 3;
    for (int k = 0; k < dims; ++k) {
        const int houses = k >= DIM_MAIN_DIAG ? 1 : 9;
        for (int h = 0; h < houses; ++h) {
            uint32_t all = 0;
            PUZZLE_CELL* first = firstInDim[k][h];
            PUZZLE_CELL* c = first;
            do {
                all |= c->marks;
                c = c->next(k);
            } while (c != first);
            if ((all & kAllMarks) != kAllMarks) return true;
        }
    }
    return false;
}

bool Puzzle::simplify_cell_forcing_net() {
    // The trials run on this board itself; the counters they bump are put back.
    PUZZLE_CELL saved[kCells];
    int32_t savedCounters[kTechniqueCount];
    std::memcpy(saved, cells, sizeof cells);
    std::memcpy(savedCounters, counters, sizeof counters);
    bool changed = false;

    for (int p = 0; p < kCells; ++p) {
        std::memcpy(cells, saved, sizeof cells);
        const uint32_t marks = cells[p].marks;
        if (candidate_count(marks) < 2) continue;
        uint32_t bad = 0;
        for (int d = 1; d <= 9; ++d) {
            const uint32_t bit = 1u << d;
            if (!(marks & bit)) continue;
            std::memcpy(cells, saved, sizeof cells);
            cells[p].marks = bit;
            for (;;) {
                const bool eliminated = exhaustive_simple_elimination();
                // The ladder's hidden-single step: the first open cell, in
                // cell order, that is a hidden single.
                const bool single = simplify_once_by_cells(HIDDEN_SINGLES);
                if (!single && !eliminated) break;
            }
            bool fails = some_digit_has_no_home();
            for (int i = 0; i < kCells && !fails; ++i) fails = cells[i].marks == 0;
            if (fails) bad |= bit;
        }
        if (bad) {
            saved[p].marks &= ~bad;
            changed = true;
        }
    }

    std::memcpy(cells, saved, sizeof cells);
    std::memcpy(counters, savedCounters, sizeof counters);
    return changed;
}

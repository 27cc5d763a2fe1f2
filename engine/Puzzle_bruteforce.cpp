// Brute-force search: counts the completions of a board in solving state
// (stopping at two), optionally printing each, and leaves the board as it was.
#include <cstring>
#include <ctime>
#include <memory>

#include "Puzzle.h"

namespace {

// Each search level works on a strictly later cell than the level above it,
// so the open cell's index names a unique save slot. The slots live on the
// heap (about 420 KB per thread) so that worker threads with small stacks can
// run the search too.
PUZZLE_CELL* save_slot(int cellIndex) {
    thread_local std::unique_ptr<PUZZLE_CELL[]> slots;
    if (!slots) slots.reset(new PUZZLE_CELL[kCells * kCells]);
    return slots.get() + cellIndex * kCells;
}

void print_solution(const Puzzle& p, FILE* out) {
    std::fputs("solved puzzle:\n", out);
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) std::fprintf(out, "%3d ", digit_of_bit(p.cells[r * 9 + c].marks));
        std::fputc('\n', out);
    }
    std::fflush(out);
}

}  // namespace

bool Puzzle::solve_by_brute_force(FILE* out, long budget) {
    bruteSolutions = 0;
    bruteBudget = budget > 0 ? budget : 0;
    bruteNodes = 0;
    bruteBudgetHit = 0;
    brute_force(cells, static_cast<long>(std::time(nullptr)) + 20, out);
    if (bruteSolutions == 1) counters[28] = 0;
    return bruteSolutions == 1;
}

void Puzzle::brute_force(PUZZLE_CELL* from, long deadline, FILE* out) {
    if (bruteSolutions > 1) return;
    if (bruteBudget > 0 && bruteNodes++ >= bruteBudget) {
        // Running out of nodes counts as "not unique".
        bruteBudgetHit = 1;
        bruteSolutions = 2;
        return;
    }
    PUZZLE_CELL* const end = cells + kCells;
    PUZZLE_CELL* cell = from;
    while (cell < end && (cell->given & 1)) ++cell;
    if (cell == end) {
        ++bruteSolutions;
        if (out) print_solution(*this, out);
        return;
    }
    if (static_cast<long>(std::time(nullptr)) > deadline) {
        ++bruteSolutions;
        return;
    }

    const int index = static_cast<int>(cell - cells);
    const uint32_t c0 = cell->marks;
    // Later levels only touch later cells, so saving the tail is enough.
    PUZZLE_CELL* saved = save_slot(index);
    const size_t tailBytes = static_cast<size_t>(kCells - index) * sizeof(PUZZLE_CELL);
    const uint8_t* seen = are_neighbors_array + index * kCells;
    for (int d = 1; d <= 9; ++d) {
        const uint32_t bit = 1u << d;
        if (!(c0 & bit)) continue;
        cell->marks = bit;
        std::memcpy(saved, cell, tailBytes);
        bool dead = false;
        for (int j = index + 1; j < kCells; ++j) {
            PUZZLE_CELL& q = cells[j];
            if (!seen[q.row * 9 + q.col] || (q.given & 1)) continue;
            q.marks &= ~bit;
            if (q.marks == 0) {
                dead = true;
                break;
            }
        }
        if (!dead) brute_force(cell + 1, deadline, out);
        std::memcpy(cell, saved, tailBytes);
        if (bruteSolutions > 1) break;
    }
    cell->marks = c0;
}

uint32_t Puzzle::add_elim_bits() {
    uint32_t sum = 0;
    for (const PUZZLE_CELL& c : cells) sum += c.marks;
    return sum;
}

// Brute-force search: counts the completions of a board in solving state
// (stopping at two), optionally printing each, and leaves the board as it was.
#include <ctime>

#include "Puzzle.h"

namespace {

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

    // Forward elimination touches only the later open cells that see this
    // one; undoing exactly the bits it cleared restores the board.
    const int index = static_cast<int>(cell - cells);
    const uint8_t* seen = are_neighbors_array + (cell->row * 9 + cell->col) * kCells;
    PUZZLE_CELL* later[kCells];
    int nLater = 0;
    for (int j = index + 1; j < kCells; ++j) {
        PUZZLE_CELL* q = &cells[j];
        if (seen[q->row * 9 + q->col] && !(q->given & 1)) later[nLater++] = q;
    }
    const uint32_t c0 = cell->marks;
    PUZZLE_CELL* cleared[kCells];
    for (int d = 1; d <= 9 && bruteSolutions <= 1; ++d) {
        const uint32_t bit = 1u << d;
        if (!(c0 & bit)) continue;
        cell->marks = bit;
        int nCleared = 0;
        bool dead = false;
        for (int i = 0; i < nLater; ++i) {
            PUZZLE_CELL* q = later[i];
            if (q->marks & bit) {
                q->marks &= ~bit;
                cleared[nCleared++] = q;
            }
            if (q->marks == 0) {
                dead = true;
                break;
            }
        }
        if (!dead) brute_force(cell + 1, deadline, out);
        for (int i = 0; i < nCleared; ++i) cleared[i]->marks |= bit;
    }
    cell->marks = c0;
}

uint32_t Puzzle::add_elim_bits() {
    uint32_t sum = 0;
    for (const PUZZLE_CELL& c : cells) sum += c.marks;
    return sum;
}

// Board set-up: rings, first-cell table, neighbour matrix and the play-state
// conversion.
#include "Puzzle.h"

#include <cstdlib>
#include <cstring>

namespace {

// Links are offsets in cells, and the last cell of a house points back to its first, so following
// them visits the house in a circle. row and col must be set beforehand. An offset of 0 on a
// diagonal means the cell is not on it.
void write_fixed_rings(PUZZLE_CELL* cells) {
    for (int i = 0; i < kCells; ++i) {
        PUZZLE_CELL& c = cells[i];
        c.nextInDim[DIM_ROW] = c.col < 8 ? 1 : -8;
        c.nextInDim[DIM_COL] = c.row < 8 ? 9 : -72;
        c.nextInDim[DIM_MAIN_DIAG] = 0;
        c.nextInDim[DIM_ANTI_DIAG] = 0;
        // The main diagonal steps 0, 10, ... 80 and returns by -80; the anti-diagonal steps 8, 16,
        // ... 72 and returns by -64.
        if (c.row == c.col) c.nextInDim[DIM_MAIN_DIAG] = (i == 80) ? -80 : 10;
        if (c.row + c.col == 8) c.nextInDim[DIM_ANTI_DIAG] = (i == 72) ? -64 : 8;
    }
}

}  // namespace

void Puzzle::setup_ptrs_first_in_dims() {
    for (int r = 0; r < 9; ++r) firstInDim[DIM_ROW][r] = &cells[r * 9];
    for (int c = 0; c < 9; ++c) firstInDim[DIM_COL][c] = &cells[c];
    for (int g = 0; g < 9; ++g) firstInDim[DIM_GROUP][g] = nullptr;
    // Scanning upwards makes the entry the lowest-numbered cell of its group, which the group ring
    // depends on. A group without cells stays null.
    for (int i = 0; i < kCells; ++i) {
        int g = cells[i].group;
        if (g >= 0 && g < 9 && !firstInDim[DIM_GROUP][g]) firstInDim[DIM_GROUP][g] = &cells[i];
    }
    for (int h = 0; h < 9; ++h) {
        firstInDim[DIM_MAIN_DIAG][h] = nullptr;
        firstInDim[DIM_ANTI_DIAG][h] = nullptr;
    }
    firstInDim[DIM_MAIN_DIAG][0] = &cells[0];
    firstInDim[DIM_ANTI_DIAG][0] = &cells[8];
}

// Needs only the group of each cell. Coordinates come first because the rings read them, and the
// first-cell table comes before the group rings that start from it.
void Puzzle::setup_with_grp_set() {
    for (int i = 0; i < kCells; ++i) {
        PUZZLE_CELL& c = cells[i];
        c.row = i / 9;
        c.col = i % 9;
        c.mainDiagonal = (c.row == c.col) ? 0 : -1;
        c.antiDiagonal = (c.row + c.col == 8) ? 0 : -1;
    }
    setup_ptrs_first_in_dims();
    write_fixed_rings(cells);
    for (int g = 0; g < 9; ++g) {
        PUZZLE_CELL* first = firstInDim[DIM_GROUP][g];
        if (!first) continue;
        PUZZLE_CELL* prev = first;
        for (PUZZLE_CELL* c = first + 1; c < cells + kCells; ++c) {
            if (c->group != g) continue;
            // Cells 0, 1 and 9 in one group would get the offsets 1 and 8, and the last would
            // return with -9.
            prev->nextInDim[DIM_GROUP] = static_cast<int32_t>(c - prev);
            prev = c;
        }
        prev->nextInDim[DIM_GROUP] = static_cast<int32_t>(first - prev);
    }
}

void Puzzle::setup(const Matrix<int, 9>& groups) {
    std::memset(cells, 0, sizeof cells);
    for (int i = 0; i < kCells; ++i) cells[i].group = groups[i / 9][i % 9];
    setup_with_grp_set();
}

void Puzzle::define_are_neighbors_array() {
    if (!are_neighbors_array) are_neighbors_array = static_cast<uint8_t*>(std::malloc(kNeighborBytes));
    const bool x = adjacency == ADJACENCY_X;
    // Boards of one map come in long runs (a classification for every clue
    // removal), so each thread keeps the last matrix with the cell layout it
    // was made from.
    struct Last {
        bool valid = false;
        uint32_t key[kCells + 1];
        uint8_t matrix[kNeighborBytes];
    };
    thread_local Last last;
    uint32_t key[kCells + 1];
    bool keyed = true;
    for (int i = 0; i < kCells; ++i) {
        const PUZZLE_CELL& c = cells[i];
        // Values too large for their bit fields would be cut off and could make two different
        // layouts look equal, so such a board bypasses the cache.
        keyed &= c.group >= 0 && c.group < 256 && c.row >= 0 && c.row < 16 && c.col >= 0 && c.col < 16;
        // Group takes bits 0-7, row 8-11, column 12-15, and the two diagonal flags bits 16 and 17.
        // The centre cell in group 4 gives 0x34404.
        key[i] = uint32_t(c.group & 0xFF) | uint32_t(c.row & 15) << 8 | uint32_t(c.col & 15) << 12 |
                 uint32_t(c.mainDiagonal == 0) << 16 | uint32_t(c.antiDiagonal == 0) << 17;
    }
    // The same layout has more neighbours in the X variant, so the variant belongs to the key.
    key[kCells] = x ? 1 : 0;
    if (keyed && last.valid && std::memcmp(key, last.key, sizeof key) == 0) {
        std::memcpy(are_neighbors_array, last.matrix, kNeighborBytes);
        return;
    }
    for (int a = 0; a < kCells; ++a) {
        const PUZZLE_CELL& p = cells[a];
        for (int b = 0; b < kCells; ++b) {
            const PUZZLE_CELL& q = cells[b];
            // A cell counts as its own neighbour, because it shares its row with itself.
            bool n = p.row == q.row || p.col == q.col || p.group == q.group;
            if (x && !n)
                n = (p.mainDiagonal == 0 && q.mainDiagonal == 0) || (p.antiDiagonal == 0 && q.antiDiagonal == 0);
            are_neighbors_array[a * kCells + b] = n ? 1 : 0;
        }
    }
    last.valid = keyed;
    if (keyed) {
        std::memcpy(last.key, key, sizeof key);
        std::memcpy(last.matrix, are_neighbors_array, kNeighborBytes);
    }
}

// Turns single-bit digits into numbers: 32 becomes 5, and a clue keeps 32 as its marks while other
// cells get none. Running it twice would corrupt the board, since 5 would then be read as a bit
// mask and give 0.
void Puzzle::to_play_state() {
    for (PUZZLE_CELL& c : cells) {
        int d = digit_of_bit(static_cast<uint32_t>(c.digit));
        c.marks = c.given ? (1u << d) : 0u;
        c.answer = 0;
        c.small = 0;
        c.spare = 0;
        c.digit = d;
        c.given = c.given ? 1 : 0;  // play state keeps only the clue flag
    }
}

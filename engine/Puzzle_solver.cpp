// The solving ladder: one technique applied once (simplify), the recursive
// driver that tries a technique only when every easier one is stuck, and the
// solve entry point with its per-technique counters.
#include <cstdlib>
#include <cstring>

#include "Puzzle.h"

namespace {

inline bool solved_cell(const int32_t* counts, const PUZZLE_CELL& c) { return counts[(c.marks >> 1) & 1023] == 1; }

}  // namespace

const int32_t Puzzle::set_bit_array[1024] = {
#define B2(n) n, n + 1, n + 1, n + 2
#define B4(n) B2(n), B2(n + 1), B2(n + 1), B2(n + 2)
#define B6(n) B4(n), B4(n + 1), B4(n + 1), B4(n + 2)
#define B8(n) B6(n), B6(n + 1), B6(n + 1), B6(n + 2)
    B8(0), B8(1), B8(1), B8(2)
#undef B8
#undef B6
#undef B4
#undef B2
};

int Puzzle::lower_level(int m) {
    switch (m) {
        case BRUTE_FORCE: return FORCING_NET;
        case FORCING_NET: return FRANKEN_FISH;
        case FINNED_FISH: return FRANKEN_FISH;
        case DOUBLE_FINNED_FISH: return FRANKEN_FISH;
        case FRANKEN_FISH: return ALS;
        case SINGLE_DIGIT_FISH: return ALS;
        case ALS: return XY_CHAIN;
        case XY_CHAIN: return X_CHAIN;
        case X_CHAIN: return JELLYFISH;
        case JELLYFISH: return W_WING;
        case W_WING: return XY_XYZ_WING;
        case XY_XYZ_WING: return TURBOT;
        case TURBOT: return SWORDFISH;
        case SWORDFISH: return X_WING;
        case X_WING: return DOUBLE_RESTRICTION;
    }
    // Everything else steps down by one. Out-of-range ids are pulled into the
    // id range first so that a bad id reaches the dispatcher (and its exit)
    // instead of recursing without end.
    if (m <= 0) return NAKED_SINGLES;
    if (m >= kTechniqueCount) return kTechniqueCount - 1;
    return m - 1;
}

bool Puzzle::puzzle_is_solved() const {
    for (const PUZZLE_CELL& c : cells)
        if (!solved_cell(set_bit_array, c)) return false;
    return true;
}

namespace {

// Counts digits per house in one pass: after add(), `once` holds the digits
// seen in exactly one cell.
struct OnceMask {
    uint32_t once = 0, more = 0;
    void add(uint32_t m) {
        more |= once & m;
        once = (once | m) & ~more;
    }
};

// Which cells can make a hidden single at all: a digit of the cell that no
// other cell of one of its houses holds. Cells outside this are exactly the
// ones simplify_cell_using_digits turns down, so skipping them saves its
// ring walks without changing which cell succeeds first.
struct HiddenSingleFilter {
    uint32_t once[DIM_COUNT][9];
    bool x;
    explicit HiddenSingleFilter(const Puzzle& p) : x(p.adjacency == ADJACENCY_X) {
        OnceMask m[DIM_COUNT][9];
        for (const PUZZLE_CELL& c : p.cells) {
            m[DIM_GROUP][c.group].add(c.marks);
            m[DIM_ROW][c.row].add(c.marks);
            m[DIM_COL][c.col].add(c.marks);
            if (x && c.mainDiagonal == 0) m[DIM_MAIN_DIAG][0].add(c.marks);
            if (x && c.antiDiagonal == 0) m[DIM_ANTI_DIAG][0].add(c.marks);
        }
        for (int k = 0; k < DIM_COUNT; ++k)
            for (int h = 0; h < 9; ++h) once[k][h] = m[k][h].once;
    }
    bool may_succeed(const PUZZLE_CELL& c) const {
        uint32_t alone = once[DIM_GROUP][c.group] | once[DIM_ROW][c.row] | once[DIM_COL][c.col];
        if (x && c.mainDiagonal == 0 && c.nextInDim[DIM_MAIN_DIAG] != 0) alone |= once[DIM_MAIN_DIAG][0];
        if (x && c.antiDiagonal == 0 && c.nextInDim[DIM_ANTI_DIAG] != 0) alone |= once[DIM_ANTI_DIAG][0];
        return (c.marks & alone) != 0;
    }
};

// Which cells can make a line/group restriction remove something: for a
// digit of the cell, its line holds the digit only inside the cell's group
// while the group holds it elsewhere too (claiming), or the other way round
// (pointing). On the diagonals of X puzzles every cell is tried.
struct RestrictionFilter {
    uint16_t lineGroups[2][10][9] = {};  // [row/col][digit][line]: groups holding the digit there
    uint16_t groupLines[2][10][9] = {};  // [row/col][digit][group]: lines holding the digit there
    bool x;
    explicit RestrictionFilter(const Puzzle& p) : x(p.adjacency == ADJACENCY_X) {
        for (const PUZZLE_CELL& c : p.cells)
            for (uint32_t held = c.marks & kAllMarks; held; held &= held - 1) {
                const int d = __builtin_ctz(held);
                lineGroups[0][d][c.row] |= static_cast<uint16_t>(1u << c.group);
                lineGroups[1][d][c.col] |= static_cast<uint16_t>(1u << c.group);
                groupLines[0][d][c.group] |= static_cast<uint16_t>(1u << c.row);
                groupLines[1][d][c.group] |= static_cast<uint16_t>(1u << c.col);
            }
    }
    bool may_succeed(const PUZZLE_CELL& c) const {
        if (x && (c.mainDiagonal == 0 || c.antiDiagonal == 0)) return true;
        const unsigned g = 1u << c.group;
        for (uint32_t held = c.marks & kAllMarks; held; held &= held - 1) {
            const int d = __builtin_ctz(held);
            for (int i = 0; i < 2; ++i) {
                const unsigned line = 1u << (i == 0 ? c.row : c.col);
                const unsigned groups = lineGroups[i][d][i == 0 ? c.row : c.col];
                const unsigned lines = groupLines[i][d][c.group];
                if (groups == g && (lines & ~line)) return true;   // claiming
                if (lines == line && (groups & ~g)) return true;   // pointing
            }
        }
        return false;
    }
};

}  // namespace

bool Puzzle::simplify_once_by_cells(int m) {
    if (m == HIDDEN_SINGLES) {
        const HiddenSingleFilter filter(*this);
        for (PUZZLE_CELL& c : cells) {
            if (solved_cell(set_bit_array, c) || !filter.may_succeed(c)) continue;
            if (simplify_cell_using_digits(&c)) return true;
        }
        return false;
    }
    if (m == LOCKED_CANDIDATES) {
        const RestrictionFilter filter(*this);
        for (PUZZLE_CELL& c : cells) {
            if (solved_cell(set_bit_array, c) || !filter.may_succeed(c)) continue;
            if (simplify_cell_by_restriction(&c)) return true;
        }
        return false;
    }
    return false;
}

bool Puzzle::simplify(int m) {
    switch (m) {
        case HIDDEN_SINGLES: return simplify_once_by_cells(HIDDEN_SINGLES);
        case LOCKED_CANDIDATES:
            return simplify_once_by_cells(LOCKED_CANDIDATES) || cell_form_restriction_once();
        case SUBSETS: return simplify_once_over_dim(SUBSETS);
        case DOUBLE_RESTRICTION: return double_restriction();
        case ALS: return simplify_almost_locked_sets();
        case SINGLE_DIGIT_FISH:
        case X_WING:
        case SWORDFISH:
        case JELLYFISH:
        case LARGE_FISH:
        case FRANKEN_FISH: return simplify_once_fish_methods(static_cast<METHOD_TYPE>(m));
        case X_CHAIN: return simplify_x_chain_tarnel(-1);
        case XY_CHAIN: return simplify_x_xy_chain(XY_CHAIN);
        case XY_XYZ_WING: return simplify_XY_XYZ_wing();  // counts 13 or 14 itself
        case FINNED_FISH:
        case DOUBLE_FINNED_FISH: return simplify_fins_rows_cols();
        case TURBOT: return simplify_x_chain_tarnel(4);
        case FORCING_NET: return simplify_cell_forcing_net();
        case BRUTE_FORCE: return solve_by_brute_force(nullptr, 0);
        case W_WING: return simplify_w_wing();
    }
    // Not a technique this dispatcher knows: a caller bug, never a data error.
    std::exit(5);
}

namespace {

// Place of a technique in the ladder's chain of easier steps (lower_level):
// every technique of lower rank lies below it. 0: not kept in the memo.
int ladder_rank(int m) {
    switch (m) {
        case HIDDEN_SINGLES: return 1;
        case LOCKED_CANDIDATES: return 2;
        case SUBSETS: return 3;
        case DOUBLE_RESTRICTION: return 4;
        case X_WING: return 5;
        case SWORDFISH: return 6;
        case TURBOT: return 7;
        case XY_XYZ_WING: return 8;
        case W_WING: return 9;
        case JELLYFISH: return 10;
        case X_CHAIN: return 11;
        case XY_CHAIN: return 12;
        case ALS: return 13;
        case FRANKEN_FISH: return 14;
        case FORCING_NET: return 15;
    }
    return 0;
}

// Searches only ever strike candidates, so the sum of the marks falls with
// every change: an equal sum after a failed search means an unchanged board.
uint64_t marks_sum(const PUZZLE_CELL* cells) {
    uint64_t s = 0;
    for (int i = 0; i < kCells; ++i) s += cells[i].marks;
    return s;
}

bool same_board(const LadderMemo& memo, const PUZZLE_CELL* cells) {
    for (int i = 0; i < kCells; ++i)
        if (cells[i].marks != memo.marks[i] || cells[i].given != memo.given[i]) return false;
    return true;
}

}  // namespace

bool Puzzle::simplify_remembered(int m) {
    LadderMemo* memo = ladderMemo;
    if (!memo) return simplify(m);
    if (memo->armed) {
        const int rank = ladder_rank(m);
        if (rank > 0 && rank <= memo->topRank && same_board(*memo, cells)) return false;
        // Candidates only go within a solve: the board never comes back.
        memo->armed = false;
    }
    const uint64_t before = marks_sum(cells);
    const bool changed = simplify(m);
    if (!changed && marks_sum(cells) != before) memo->dirty = true;
    return changed;
}

int Puzzle::solve_by_recursion(int m) {
    if (is_cancelled()) return 5;
    if (m == NAKED_SINGLES) {
        if (!exhaustive_simple_elimination()) return 2;
        ++counters[NAKED_SINGLES];
        return puzzle_is_solved() ? 0 : 1;
    }
    const int lower = lower_level(m);
    for (;;) {
        const int r = solve_by_recursion(lower);
        if (r == 0 || r == 5) return r;
        if (!simplify_remembered(m)) return r;
        ++counters[m];
        // Brute force leaves the board as it is: a unique completion ends the
        // solve (asking again would find the same and never stop).
        if (m == BRUTE_FORCE) return 0;
        if (puzzle_is_solved()) return 0;
    }
}

int Puzzle::solve(int m) {
    std::memset(counters, 0, sizeof counters);
    int clues = 0;
    for (const PUZZLE_CELL& c : cells) clues += c.given & 1;
    counters[29] = clues;
    LadderMemo* memo = ladderMemo;
    if (memo) {
        memo->armed = memo->valid;
        memo->dirty = false;
    }
    const int r = solve_by_recursion(m);
    counters[28] = r != 0 ? 1 : 0;
    if (memo) {
        // Stuck (1 or 2): every technique up to m failed last on this board.
        memo->valid = (r == 1 || r == 2) && !memo->dirty && ladder_rank(m) > 0;
        memo->armed = false;
        if (memo->valid) {
            memo->topRank = ladder_rank(m);
            for (int i = 0; i < kCells; ++i) {
                memo->marks[i] = cells[i].marks;
                memo->given[i] = cells[i].given;
            }
        }
    }
    for (PUZZLE_CELL& c : cells) c.given &= 1;
    return r;
}

void Puzzle::reset_solver() {
    std::memset(counters, 0, sizeof counters);
    apply_mask();
}

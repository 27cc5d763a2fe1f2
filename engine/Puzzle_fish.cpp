// Single-digit fish: the entry of the fish techniques, the digit order, and
// fish whose base and cover sets are whole rows and columns.
#include <algorithm>

#include "Puzzle.h"
#include "fish_cells.h"
#include "insertion_sort.h"

namespace {

// Candidates of a mask, bit 0 included, as the house operations count them.
inline int candidate_count(uint32_t marks) {
    return marks < 2048 ? Puzzle::set_bit_array[marks >> 1] + static_cast<int>(marks & 1) : __builtin_popcount(marks);
}

}  // namespace

using fish::CellSet;

namespace {

// Open: anything but exactly one candidate.
inline bool is_open(uint32_t marks) { return marks == 0 || (marks & (marks - 1)) != 0; }

inline void count_digits(const PUZZLE_CELL& c, const int* digits, int n, int* counts) {
    if (!is_open(c.marks)) return;
    for (int i = 0; i < n; ++i)
        if (c.marks & (1u << digits[i])) ++counts[i];
}

// Whether the column loop of a row choice can fire at all: some s columns
// that cover the rows' candidates and hold the digit elsewhere (rows as
// base), or, unless only rows are tried, some s columns holding it nowhere
// else that do not cover them (columns as base).
bool some_column_choice_fires(int nCols, int s, bool rowsCoverable, uint32_t needCols, uint32_t colsLeak,
                              bool rowsOnly) {
    if (s > nCols) return false;
    const uint32_t allCols = (1u << nCols) - 1;
    const int nNeed = fish::count_positions(needCols);
    if (rowsCoverable && nNeed <= s && ((needCols & colsLeak) || (nNeed < s && (colsLeak & ~needCols))))
        return true;
    if (rowsOnly) return false;
    const uint32_t quiet = allCols & ~colsLeak;
    const int nQuiet = fish::count_positions(quiet);
    if (nQuiet < s) return false;
    if (!rowsCoverable || !fish::contains(quiet, needCols)) return true;
    return needCols != 0 && nQuiet - 1 >= s;
}

}  // namespace

void Puzzle::sort_unsolved_digits(int* digits, int* counts) {
    for (const PUZZLE_CELL& c : cells) count_digits(c, digits, 9, counts);
    sort_by_insertion_ascending(counts, 9, digits);
}

void Puzzle::sort_unsolved_digits(int* digits, int* counts, int house) {
    int n = 0;
    while (n < 9 && digits[n] != 0) ++n;
    if (house < 0) {
        for (const PUZZLE_CELL& c : cells) count_digits(c, digits, n, counts);
    } else {
        const PUZZLE_CELL* first = firstInDim[DIM_GROUP][house];
        const PUZZLE_CELL* c = first;
        do {
            count_digits(*c, digits, n, counts);
            c = c->next(DIM_GROUP);
        } while (c != first);
    }
    sort_by_insertion_ascending(counts, n, digits);
}

bool Puzzle::simplify_once_fish_methods(METHOD_TYPE m) {
    int digits[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    int counts[9] = {};
    sort_unsolved_digits(digits, counts);
    // Digits with few open candidate cells cannot form a fish worth a search.
    int start = 0;
    while (start < 9 && counts[start] <= 4) ++start;
    if (start == 9) return false;

    switch (m) {
        case X_WING:
        case SWORDFISH:
        case JELLYFISH:
        case LARGE_FISH:
            for (int i = start; i < 9; ++i) {
                const unsigned bit = 1u << digits[i];
                int rows[9], cols[9];
                const int nRows = determine_unsolved_houses_for_digit(DIM_ROW, rows, bit);
                const int nCols = determine_unsolved_houses_for_digit(DIM_COL, cols, bit);
                if (simplify_once_rows_and_cols_for_digit(m, bit, nRows, nCols, rows, cols)) return true;
            }
            return false;
        case FRANKEN_FISH: {
            LadderMemo* memo = ladderMemo;
            for (int i = start; i < 9; ++i) {
                if (counts[i] < 9) continue;
                const int d = digits[i];
                const unsigned bit = 1u << d;
                __extension__ unsigned __int128 holds = 0, open = 0;
                if (memo) {
                    for (int c = 0; c < kCells; ++c) {
                        if (!(cells[c].marks & bit)) continue;
                        holds |= static_cast<unsigned __int128>(1) << c;
                        if (candidate_count(cells[c].marks) > 1) open |= static_cast<unsigned __int128>(1) << c;
                    }
                    if ((memo->frankenFailed & (1u << d)) && memo->frankenHolds[d] == holds &&
                        memo->frankenOpen[d] == open)
                        continue;
                }
                int lists[3][9];
                const int nGroups = determine_unsolved_houses_for_digit(DIM_GROUP, lists[DIM_GROUP], bit);
                const int nRows = determine_unsolved_houses_for_digit(DIM_ROW, lists[DIM_ROW], bit);
                const int nCols = determine_unsolved_houses_for_digit(DIM_COL, lists[DIM_COL], bit);
                // One line count serves both line kinds; on a consistent board
                // the two are equal, otherwise the shorter list bounds it so
                // that no stale entry is read.
                if (simplify_once_franken_fish_for_digit(bit, std::min(nRows, nCols), nGroups, lists)) return true;
                if (memo) {
                    memo->frankenFailed |= static_cast<uint16_t>(1u << d);
                    memo->frankenHolds[d] = holds;
                    memo->frankenOpen[d] = open;
                }
            }
            return false;
        }
        default:
            return false;
    }
}

bool Puzzle::simplify_once_rows_and_cols_for_digit(METHOD_TYPE m, unsigned bit, int nRows, int nCols, int* rows,
                                                   int* cols) {
    const int smaller = std::min(nRows, nCols);
    int lo, hi;
    switch (m) {
        case X_WING:
            if (nRows < 3) return false;
            lo = hi = 2;
            break;
        case SWORDFISH:
            lo = hi = 3;
            break;
        case JELLYFISH:
            lo = hi = 4;
            break;
        case LARGE_FISH:
            lo = 3;
            hi = smaller / 2;
            if (hi < 3) return false;
            break;
        default:
            return false;
    }
    // At the largest size a fish in one orientation is the complement of one
    // in the other, so only rows are tried as base there.
    const bool rowsOnlyAtLargest = m == JELLYFISH || (m == LARGE_FISH && smaller % 2 == 0);

    fish::DigitMap map;
    fish::map_digit(*this, bit, map);
    const CellSet* rowCells = map.house[DIM_ROW];
    const CellSet* colCells = map.house[DIM_COL];

    // Per row, the columns (by number) where it holds the digit, and per
    // column its position bit in the list (0: unlisted): a row choice's
    // needed and leaking columns come from nine-bit masks.
    uint32_t colsHeld[9] = {};
    for (int i = 0; i < kCells; ++i)
        if ((map.holds >> i) & 1) colsHeld[i / 9] |= 1u << (i % 9);
    const fish::PositionMap colPosition(cols, nCols);
    uint32_t heldAt[9] = {}, rowAt[9] = {};  // per row list position
    for (int i = 0; i < nRows; ++i) {
        heldAt[i] = colsHeld[rows[i]];
        rowAt[i] = 1u << rows[i];
    }
    const fish::UnionTable heldByPosition(heldAt), rowsByPosition(rowAt), heldByRow(colsHeld);

    for (int s = lo; s <= hi; ++s) {
        const bool rowsOnly = rowsOnlyAtLargest && s == hi;
        const fish::Subsets colSubsets = fish::subsets(nCols, s);
        for (const uint16_t rowPick : fish::subsets(nRows, s)) {
            const uint32_t chosen = rowsByPosition(rowPick);
            const uint32_t heldIn = heldByPosition(rowPick);
            // Columns that must all be chosen to cover the rows' candidates.
            const bool rowsCoverable = !(heldIn & ~colPosition.listed);
            const uint32_t needCols = colPosition(heldIn);
            // Columns holding the digit outside the chosen rows.
            const uint32_t colsLeak = colPosition(heldByRow(~chosen & 511));
            if (!some_column_choice_fires(nCols, s, rowsCoverable, needCols, colsLeak, rowsOnly)) continue;
            for (const uint16_t colPick : colSubsets) {
                const bool rowsCovered = rowsCoverable && fish::contains(colPick, needCols);
                const bool colsLeaking = (colPick & colsLeak) != 0;
                // Rows as base: the rows' candidates lie in the chosen columns,
                // which hold the digit elsewhere too.
                if (rowsCovered && colsLeaking) {
                    const CellSet rowSet = fish::union_at(rowCells, rows, rowPick);
                    const CellSet colSet = fish::union_at(colCells, cols, colPick);
                    return fish::clear_digit(*this, colSet & map.holds & ~rowSet, bit);
                }
                if (rowsOnly) continue;
                // Columns as base: the same with the kinds swapped.
                if (!colsLeaking && !rowsCovered) {
                    const CellSet rowHolds = fish::union_at(rowCells, rows, rowPick) & map.holds;
                    const CellSet colSet = fish::union_at(colCells, cols, colPick);
                    return fish::clear_digit(*this, rowHolds & ~colSet, bit);
                }
            }
        }
    }
    return false;
}

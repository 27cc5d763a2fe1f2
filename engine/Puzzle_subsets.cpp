// House-level techniques: common peer, subsets in a house, the double
// restriction over two lines and two groups, and the small house operations
// the fish techniques share.
#include "Puzzle.h"
#include "sudoku_combinations.h"

namespace {

// Candidate masks fit the bit-count table; the portable builds have no
// popcount instruction and would call out for every count.
inline int candidate_count(uint32_t marks) {
    return marks < 2048 ? Puzzle::set_bit_array[marks >> 1] + static_cast<int>(marks & 1) : __builtin_popcount(marks);
}
inline bool unsolved(const PUZZLE_CELL* c) { return candidate_count(c->marks) > 1; }

// Walks the nine cells of a house along its ring, starting at its first cell.
template <class F>
void for_house(Puzzle& p, int k, int house, F&& f) {
    PUZZLE_CELL* first = p.firstInDim[k][house];
    PUZZLE_CELL* c = first;
    do {
        f(c);
        c = c->next(k);
    } while (c != first);
}

// Removes the digit from every cell of house (k, house) whose value in
// dimension j is neither key1 nor key2; true when something was removed.
bool remove_outside(Puzzle& p, unsigned bit, int k, int house, int j, int key1, int key2) {
    bool removed = false;
    for_house(p, k, house, [&](PUZZLE_CELL* c) {
        int v = Puzzle::dim_value(c, j);
        if (v != key1 && v != key2 && (c->marks & bit)) {
            c->marks &= ~bit;
            removed = true;
        }
    });
    return removed;
}

__extension__ using CellBits = unsigned __int128;
inline CellBits one_cell(int i) { return CellBits(1) << i; }
inline int lowest_cell(CellBits s) {
    const uint64_t lo = static_cast<uint64_t>(s);
    return lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(static_cast<uint64_t>(s >> 64));
}

// The cells that see cell i (itself included), from the neighbour matrix.
CellBits peers_of(const Puzzle& p, int i) {
    const uint8_t* row = p.are_neighbors_array + i * kCells;
    CellBits s = 0;
    for (int j = 0; j < kCells; ++j)
        if (row[j]) s |= one_cell(j);
    return s;
}

// What digit_pattern_for_dims reports, from the mask of the values met:
// 0 when key1 or key2 is missing, 1 when only they occur, 2 when others do too.
inline int pattern_of(unsigned met, int key1, int key2) {
    const unsigned keys = (1u << key1) | (1u << key2);
    if ((met & keys) != keys) return 0;
    return (met & ~keys) ? 2 : 1;
}

// A line's index into houseMeetsGroup: rows 0, columns 1, diagonals 2 and 3.
inline bool line_meets_group(const Puzzle& p, int k, int line, int group) {
    return p.houseMeetsGroup[k - 1][line][group] != 0;
}

}  // namespace

// ---- ladder steps ----

bool Puzzle::cell_form_restriction_once() {
    // Cell sets gathered once per call: each digit's cells, the unsolved
    // cells, and (on first use) a cell's peers from the neighbour matrix.
    CellBits with[10] = {};
    CellBits open = 0;
    for (int i = 0; i < kCells; ++i) {
        const uint32_t m = cells[i].marks;
        if (unsolved(&cells[i])) open |= one_cell(i);
        for (int d = 1; d <= 9; ++d)
            if (m & (1u << d)) with[d] |= one_cell(i);
    }
    CellBits peers[kCells];
    CellBits peersKnown = 0;
    const int dims = solver_dims();
    for (int k = 0; k < dims; ++k) {
        for (int h = 0; h < houses_in_dim(k); ++h) {
            CellBits house = 0;
            for_house(*this, k, h, [&](PUZZLE_CELL* c) { house |= one_cell(static_cast<int>(c - cells)); });
            for (int d = 1; d <= 9; ++d) {
                const CellBits listed = house & with[d];
                if (!listed || !(listed & (listed - 1))) continue;  // fewer than two
                // The cells outside the house that see every listed cell.
                CellBits seeAll = ~CellBits(0);
                for (CellBits rest = listed; rest; rest &= rest - 1) {
                    const int l = lowest_cell(rest);
                    if (!(peersKnown & one_cell(l))) {
                        peers[l] = peers_of(*this, l);
                        peersKnown |= one_cell(l);
                    }
                    seeAll &= peers[l];
                }
                const CellBits targets = seeAll & with[d] & open & ~house;
                if (!targets) continue;
                for (CellBits rest = targets; rest; rest &= rest - 1) cells[lowest_cell(rest)].marks &= ~(1u << d);
                counters[53] += 1;
                return true;
            }
        }
    }
    return false;
}

bool Puzzle::simplify_once_over_dim(METHOD_TYPE m) {
    const int dims = solver_dims();
    for (int k = 0; k < dims; ++k) {
        for (int h = 0; h < houses_in_dim(k); ++h) {
            PUZZLE_CELL* open[9];
            const int c = find_unsolved_cells_across_dim(k, h, open);
            if (c < 4) continue;
            const uint32_t held = find_unsolved_digits_in_unsolved_cells(open, c);
            if (candidate_count(held) != c) continue;
            int digits[9];
            int nd = 0;
            for (int d = 1; d <= 9; ++d)
                if (held & (1u << d)) digits[nd++] = d;
            // Which of the open cells hold each digit: a digit set held by
            // other than exactly i cells is no subset, and multi_digits would
            // turn it down after walking the cells.
            uint32_t holders[9];
            for (int t = 0; t < nd; ++t) {
                holders[t] = 0;
                for (int q = 0; q < c; ++q)
                    if (open[q]->marks & (1u << digits[t])) holders[t] |= 1u << q;
            }
            for (int i = 2; i <= c - 2; ++i) {
                const int total = n_combinations(c, i);
                for (int j = 0; j < total; ++j) {
                    int comb[9];
                    const int* s = combination_for_combnumber(c, i, j);
                    uint32_t cellsHolding = 0;
                    for (int t = 0; t < i; ++t) cellsHolding |= holders[s[t]];
                    if (set_bit_array[cellsHolding] != i) continue;
                    for (int t = 0; t < i; ++t) comb[t] = s[t];
                    if (!multi_digits(open, digits, c, comb, i)) continue;
                    counters[m] += 1;
                    // Sizes above four are the complement of a smaller naked
                    // subset; they have no counter of their own.
                    if (i <= 4) counters[37 + i] += 1;
                    return true;
                }
            }
        }
    }
    return false;
}

bool Puzzle::double_restriction() {
    // The four digit patterns of every (lines, groups) choice come from masks
    // gathered once: for each digit, the groups it meets on each line and the
    // lines it meets in each group. The board only changes right before a
    // successful return, so the masks stay exact throughout.
    uint16_t lineGroups[2][10][9] = {};
    uint16_t groupLines[2][10][9] = {};
    for (const PUZZLE_CELL& c : cells)
        for (int d = 1; d <= 9; ++d) {
            if (!(c.marks & (1u << d))) continue;
            lineGroups[0][d][c.row] |= static_cast<uint16_t>(1u << c.group);
            lineGroups[1][d][c.col] |= static_cast<uint16_t>(1u << c.group);
            groupLines[0][d][c.group] |= static_cast<uint16_t>(1u << c.row);
            groupLines[1][d][c.group] |= static_cast<uint16_t>(1u << c.col);
        }
    for (int k = DIM_ROW; k <= DIM_COL; ++k) {
        const int ki = k - DIM_ROW;
        for (int l1 = 0; l1 < 8; ++l1) {
            for (int g1 = 0; g1 < 8; ++g1) {
                if (!line_meets_group(*this, k, l1, g1)) continue;
                for (int l2 = l1 + 1; l2 < 9; ++l2) {
                    if (!line_meets_group(*this, k, l2, g1)) continue;
                    for (int g2 = g1 + 1; g2 < 9; ++g2) {
                        if (!line_meets_group(*this, k, l1, g2) || !line_meets_group(*this, k, l2, g2)) continue;
                        for (int d = 1; d <= 9; ++d) {
                            const unsigned bit = 1u << d;
                            const int p1 = pattern_of(lineGroups[ki][d][l1], g1, g2);
                            const int p2 = pattern_of(lineGroups[ki][d][l2], g1, g2);
                            const int q1 = pattern_of(groupLines[ki][d][g1], l1, l2);
                            const int q2 = pattern_of(groupLines[ki][d][g2], l1, l2);
                            if (p1 == 1 && p2 == 1) {
                                bool removed = false;
                                if (q1 == 2) removed |= remove_outside(*this, bit, DIM_GROUP, g1, k, l1, l2);
                                if (q2 == 2) removed |= remove_outside(*this, bit, DIM_GROUP, g2, k, l1, l2);
                                if (removed) return true;
                            }
                            if (q1 == 1 && q2 == 1) {
                                bool removed = false;
                                if (p1 == 2) removed |= remove_outside(*this, bit, k, l1, DIM_GROUP, g1, g2);
                                if (p2 == 2) removed |= remove_outside(*this, bit, k, l2, DIM_GROUP, g1, g2);
                                if (removed) return true;
                            }
                        }
                    }
                }
            }
        }
    }
    return false;
}

bool Puzzle::double_restriction_for_lines_and_groups(int k, int line1, int line2, int group1, int group2) {
    for (int d = 1; d <= 9; ++d) {
        const unsigned bit = 1u << d;
        const int p1 = digit_pattern_for_dims(bit, k, line1, DIM_GROUP, group1, group2);
        const int p2 = digit_pattern_for_dims(bit, k, line2, DIM_GROUP, group1, group2);
        const int q1 = digit_pattern_for_dims(bit, DIM_GROUP, group1, k, line1, line2);
        const int q2 = digit_pattern_for_dims(bit, DIM_GROUP, group2, k, line1, line2);
        if (p1 == 1 && p2 == 1) {
            // Both lines place the digit inside the two groups, one in each.
            bool removed = false;
            if (q1 == 2) removed |= remove_outside(*this, bit, DIM_GROUP, group1, k, line1, line2);
            if (q2 == 2) removed |= remove_outside(*this, bit, DIM_GROUP, group2, k, line1, line2);
            if (removed) return true;
        }
        if (q1 == 1 && q2 == 1) {
            // Both groups place the digit on the two lines, one on each.
            bool removed = false;
            if (p1 == 2) removed |= remove_outside(*this, bit, k, line1, DIM_GROUP, group1, group2);
            if (p2 == 2) removed |= remove_outside(*this, bit, k, line2, DIM_GROUP, group1, group2);
            if (removed) return true;
        }
    }
    return false;
}

// ---- house operations of the fish techniques ----

int Puzzle::determine_unsolved_houses_for_digit(DIMENSION k, int* out, unsigned bit) {
    int n = 0;
    for (int h = 0; h < houses_in_dim(k); ++h) {
        // Stops at the first open cell holding the digit.
        PUZZLE_CELL* const first = firstInDim[k][h];
        PUZZLE_CELL* c = first;
        do {
            if ((c->marks & bit) && unsolved(c)) {
                out[n++] = h;
                break;
            }
            c = c->next(k);
        } while (c != first);
    }
    return n;
}

bool Puzzle::remove_from_elim_bits_in_other_dim(int count, unsigned bit, int k, int* houses, int* keep) {
    bool removed = false;
    for (int i = 0; i < count; ++i) {
        int j = 0;
        for_house(*this, k, houses[i], [&](PUZZLE_CELL* c) {
            if (!keep[j] && (c->marks & bit)) {
                c->marks &= ~bit;
                removed = true;
            }
            ++j;
        });
    }
    return removed;
}

// ---- further house operations ----

bool Puzzle::multi_digits(PUZZLE_CELL** list, int* digits, int n, int* combination, int k) {
    uint32_t set = 0;
    for (int i = 0; i < k; ++i) set |= 1u << digits[combination[i]];
    PUZZLE_CELL* holding[9];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (!(list[i]->marks & set)) continue;
        if (count == k) return false;
        holding[count++] = list[i];
    }
    if (count != k) return false;
    bool changed = false;
    for (int i = 0; i < k; ++i) {
        const uint32_t kept = holding[i]->marks & set;
        if (kept != holding[i]->marks) {
            holding[i]->marks = kept;
            changed = true;
        }
    }
    return changed;
}

void Puzzle::transform_comb(int count, int* combination, int* out, int* list) {
    for (int i = 0; i < count; ++i) out[i] = list[combination[i]];
}

int Puzzle::digit_pattern_for_dims(unsigned bit, int k, int house, int j, int key1, int key2) {
    bool has1 = false, has2 = false, other = false;
    for_house(*this, k, house, [&](PUZZLE_CELL* c) {
        if (!(c->marks & bit)) return;
        const int v = dim_value(c, j);
        if (v == key1) has1 = true;
        else if (v == key2) has2 = true;
        else other = true;
    });
    if (!has1 || !has2) return 0;
    return other ? 2 : 1;
}

void Puzzle::remove_from_house_if_not_in_other_houses(unsigned bit, int k, int house, int j, int key1, int key2) {
    remove_outside(*this, bit, k, house, j, key1, key2);
}

bool Puzzle::simplify_by_restriction_for_digit_and_dims(unsigned bit, DIMENSION a, DIMENSION b) {
    const int line = a == DIM_GROUP ? b : a;
    for (int y = 0; y < houses_in_dim(b); ++y) {
        for (int x = 0; x < houses_in_dim(a); ++x) {
            const bool meets = a == DIM_GROUP ? line_meets_group(*this, line, y, x) : line_meets_group(*this, line, x, y);
            if (!meets) continue;
            // Every cell of X holding the digit must lie in Y; an X without
            // the digit at all proves nothing.
            int holding = 0;
            bool allInY = true;
            for_house(*this, a, x, [&](PUZZLE_CELL* c) {
                if (!(c->marks & bit)) return;
                ++holding;
                if (dim_value(c, b) != y) allInY = false;
            });
            if (!holding || !allInY) continue;
            bool removed = false;
            for_house(*this, b, y, [&](PUZZLE_CELL* c) {
                if (dim_value(c, a) != x && (c->marks & bit)) {
                    c->marks &= ~bit;
                    removed = true;
                }
            });
            if (removed) return true;
        }
    }
    return false;
}

bool Puzzle::cell_sees_all_X_candidates(unsigned bit, PUZZLE_CELL* cell, DIMENSION k, int house) {
    bool all = true;
    for_house(*this, k, house, [&](PUZZLE_CELL* c) {
        if ((c->marks & bit) && !are_neighbors(cell, c)) all = false;
    });
    return all;
}

bool Puzzle::common_pair_elim_for_digit_and_dims(unsigned bit, DIMENSION a, int houseA, DIMENSION b, int houseB) {
    // A house B without the digit would make every cell "see all of it".
    bool bHolds = false;
    for_house(*this, b, houseB, [&](PUZZLE_CELL* c) {
        if (c->marks & bit) bHolds = true;
    });
    if (!bHolds) return false;
    bool removed = false;
    for_house(*this, a, houseA, [&](PUZZLE_CELL* c) {
        if (!(c->marks & bit) || dim_value(c, b) == houseB) return;
        if (cell_sees_all_X_candidates(bit, c, b, houseB)) {
            c->marks &= ~bit;
            removed = true;
        }
    });
    return removed;
}

bool Puzzle::common_pair_elim_for_digit_and_dim(unsigned bit, int k, int line) {
    const DIMENSION dim = static_cast<DIMENSION>(k);
    for (int g = 0; g < 9; ++g) {
        if (!line_meets_group(*this, k, line, g)) continue;
        if (common_pair_elim_for_digit_and_dims(bit, dim, line, DIM_GROUP, g)) return true;
        if (common_pair_elim_for_digit_and_dims(bit, DIM_GROUP, g, dim, line)) return true;
    }
    return false;
}

bool Puzzle::common_pair_elim() {
    const int lastDim = adjacency == ADJACENCY_X ? DIM_ANTI_DIAG : DIM_COL;
    for (int d = 1; d <= 9; ++d) {
        const unsigned bit = 1u << d;
        for (int k = DIM_ROW; k <= lastDim; ++k) {
            int houses[9];
            const int n = find_unsolved_houses_for_digit_in_dim(houses, bit, static_cast<DIMENSION>(k));
            for (int i = 0; i < n; ++i)
                if (common_pair_elim_for_digit_and_dim(bit, k, houses[i])) return true;
        }
    }
    return false;
}

int Puzzle::find_unsolved_houses_for_digit_in_dim(int* out, unsigned bit, DIMENSION k) {
    int n = 0;
    for (int h = 0; h < houses_in_dim(k); ++h) {
        int holding = 0;
        for_house(*this, k, h, [&](PUZZLE_CELL* c) {
            if (c->marks & bit) ++holding;
        });
        if (holding >= 2) out[n++] = h;
    }
    return n;
}

uint32_t Puzzle::find_unsolved_digits_in_unsolved_cells(PUZZLE_CELL** list, int n) {
    uint32_t all = 0;
    for (int i = 0; i < n; ++i) all |= list[i]->marks;
    return all;
}

int Puzzle::find_unsolved_cells_across_dim(int k, int house, PUZZLE_CELL** out) {
    int n = 0;
    for_house(*this, k, house, [&](PUZZLE_CELL* c) {
        if (unsolved(c)) out[n++] = c;
    });
    return n;
}

bool Puzzle::check_if_cell_in_houses(PUZZLE_CELL* cell, DIMENSION k, int* houses, int n, int* combination) {
    const int v = dim_value(cell, k);
    for (int i = 0; i < n; ++i)
        if (houses[combination[i]] == v) return true;
    return false;
}

bool Puzzle::check_elim_bits_against_soln() {
    for (const PUZZLE_CELL& c : cells)
        if ((c.marks & static_cast<uint32_t>(c.digit)) != static_cast<uint32_t>(c.digit)) return false;
    return true;
}

void Puzzle::check_elim_bits_over_dims() {}

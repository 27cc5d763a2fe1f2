// Basic elimination, hidden singles, pointing/claiming seen from one cell,
// and the two routines that keep pencil marks consistent during play.
#include <cstring>

#include "Puzzle.h"

namespace {

// A cell's value in a dimension; two cells share that house when equal.
inline int dim_value(const PUZZLE_CELL* c, int dim) {
    // On the two diagonals only the value 0 names a house; house_dims_of and the diagonal steps
    // below test for 0 before they walk one.
    switch (dim) {
        case DIM_GROUP: return c->group;
        case DIM_ROW: return c->row;
        case DIM_COL: return c->col;
        case DIM_MAIN_DIAG: return c->mainDiagonal;
        default: return c->antiDiagonal;
    }
}

// True when the cell shows digit d in play state (its answer, or a clue's digit).
inline bool shows(const PUZZLE_CELL* c, int d) {
    // Any nonzero given makes digit count as shown, and the solver's propagated mark is bit 1 of
    // that field; solve() drops that bit before it returns.
    return c->answer == d || (c->given != 0 && c->digit == d);
}

// m - 1 turns the lowest set bit off and the zeros below it on, so the AND is empty for one bit (8
// & 7 = 0) but not for two (12 & 11 = 8). Zero is ruled out first: a cell without candidates is no
// single.
inline bool single_bit(uint32_t m) { return m && !(m & (m - 1)); }

}  // namespace

// Writes the houses whose rings may be walked from this cell and returns how many: three, plus
// each diagonal of an X board that the cell lies on and is linked into. The fixed order is also
// the order in which callers strike.
int Puzzle::house_dims_of(const PUZZLE_CELL* cell, int dims[DIM_COUNT]) const {
    int n = 0;
    dims[n++] = DIM_GROUP;
    dims[n++] = DIM_ROW;
    dims[n++] = DIM_COL;
    if (adjacency == ADJACENCY_X) {
        if (cell->mainDiagonal == 0 && cell->nextInDim[DIM_MAIN_DIAG] != 0) dims[n++] = DIM_MAIN_DIAG;
        if (cell->antiDiagonal == 0 && cell->nextInDim[DIM_ANTI_DIAG] != 0) dims[n++] = DIM_ANTI_DIAG;
    }
    return n;
}

// Strikes every candidate the cell holds, so it is sound only for a cell down to one digit; with
// two candidates both would vanish from the peers.
void Puzzle::eliminate_in_dimension_using_cell(PUZZLE_CELL* cell, int dim) {
    const uint32_t m = cell->marks;
    for (PUZZLE_CELL* p = cell->next(dim); p != cell; p = p->next(dim)) p->marks &= ~m;
}

void Puzzle::simplify_by_elimination_using_cell(PUZZLE_CELL* cell) {
    int dims[DIM_COUNT];
    int n = house_dims_of(cell, dims);
    for (int i = 0; i < n; ++i) eliminate_in_dimension_using_cell(cell, dims[i]);
}

namespace {

// Strikes the cell's digit from one house; true when a peer lost it.
inline bool strike_in_dimension(PUZZLE_CELL* cell, int dim) {
    const uint32_t m = cell->marks;
    bool changed = false;
    for (PUZZLE_CELL* p = cell->next(dim); p != cell; p = p->next(dim)) {
        if (p->marks & m) {
            p->marks &= ~m;
            changed = true;
        }
    }
    return changed;
}

}  // namespace

// One pass over cells 0..80: propagate every unpropagated single. Only the
// candidates count as a change, not the propagated mark (given bit 1); a
// candidate once struck stays struck, so "something was struck" is "the
// board differs" without copying it.
bool Puzzle::one_round_of_elimination() {
    // A cell that becomes single during the pass is still reached if its index is higher; one with
    // a lower index waits for the next round.
    bool changed = false;
    for (int i = 0; i < kCells; ++i) {
        PUZZLE_CELL* c = &cells[i];
        if ((c->given & 2) || !single_bit(c->marks)) continue;
        int dims[DIM_COUNT];
        const int n = house_dims_of(c, dims);
        // The |= runs the strike in every house, where a short-circuiting || would stop after the
        // first change and leave the rest unstruck.
        for (int d = 0; d < n; ++d) changed |= strike_in_dimension(c, dims[d]);
        // Set even when nothing was struck: the peers have lost the digit for good, so later
        // rounds can pass this cell by.
        c->given |= 2;
    }
    return changed;
}

// Reports whether the first round struck anything; if it did not, no new single can have appeared.
// The loop ends because each further round must strike at least one candidate.
bool Puzzle::exhaustive_simple_elimination() {
    if (!one_round_of_elimination()) return false;
    while (one_round_of_elimination()) {
    }
    return true;
}

// The caller must know that the cell holds bit: the mark is set without a check, and the result is
// true even if nothing else was there.
bool Puzzle::simplify_by_digits_in_dimension(PUZZLE_CELL* cell, uint32_t bit, int dim) {
    for (PUZZLE_CELL* p = cell->next(dim); p != cell; p = p->next(dim))
        if (p->marks & bit) return false;
    cell->marks = bit;
    return true;
}

namespace {

bool digit_elsewhere(PUZZLE_CELL* cell, uint32_t bit, int dim) {
    for (PUZZLE_CELL* p = cell->next(dim); p != cell; p = p->next(dim))
        if (p->marks & bit) return true;
    return false;
}

}  // namespace

// Expects an unsolved cell, since a solved one could report success without changing. Digits go
// upwards, the group before the lines: with marks 36 (digits 2 and 5) and no other 2 in the row
// but one in the group, marks become 4 and counters[33] rises. Peers are left to the next
// elimination.
bool Puzzle::simplify_cell_using_digits(PUZZLE_CELL* cell) {
    const uint32_t m = cell->marks;
    for (int d = 1; d <= 9; ++d) {
        const uint32_t bit = 1u << d;
        if (!(m & bit)) continue;
        if (!digit_elsewhere(cell, bit, DIM_GROUP)) {
            cell->marks = bit;
            ++counters[32];
            return true;
        }
        if (!digit_elsewhere(cell, bit, DIM_ROW) || !digit_elsewhere(cell, bit, DIM_COL)) {
            cell->marks = bit;
            ++counters[33];
            return true;
        }
    }
    // Diagonals come last, after every digit has failed in group, row and column.
    if (adjacency != ADJACENCY_X) return false;
    for (int dim : {DIM_MAIN_DIAG, DIM_ANTI_DIAG}) {
        if (dim_value(cell, dim) != 0 || cell->nextInDim[dim] == 0) continue;
        for (int d = 1; d <= 9; ++d) {
            const uint32_t bit = 1u << d;
            if ((m & bit) && !digit_elsewhere(cell, bit, dim)) {
                cell->marks = bit;
                ++counters[33];
                return true;
            }
        }
    }
    return false;
}

// If all of the digit's places in the dimA house also lie in the dimB house, strikes it from the
// rest of dimB. The cell must hold bit, or an empty dimA house would pass the test. Example: row 0
// has 5 only inside group 0, so 5 leaves the other rows of group 0.
bool Puzzle::restriction_for_cell_dims_and_digit(PUZZLE_CELL* cell, uint32_t bit, int dimA, int dimB) {
    const int valueB = dim_value(cell, dimB);
    for (PUZZLE_CELL* p = cell->next(dimA); p != cell; p = p->next(dimA))
        if ((p->marks & bit) && dim_value(p, dimB) != valueB) return false;
    const int valueA = dim_value(cell, dimA);
    bool removed = false;
    PUZZLE_CELL* p = cell;
    // Starting at the cell itself is harmless, because its own dimA value always matches.
    do {
        if (dim_value(p, dimA) != valueA && (p->marks & bit)) {
            p->marks &= ~bit;
            removed = true;
        }
        p = p->next(dimB);
    } while (p != cell);
    return removed;
}

bool Puzzle::restriction_for_cell_and_dim(PUZZLE_CELL* cell, int dim) {
    bool any = false;
    // One reading of the marks lasts the whole loop: neither call below strikes from the cell
    // itself.
    const uint32_t m = cell->marks;
    for (int d = 1; d <= 9; ++d) {
        const uint32_t bit = 1u << d;
        if (!(m & bit)) continue;
        // Claiming: the line's d all lie in the cell's group.
        if (restriction_for_cell_dims_and_digit(cell, bit, dim, DIM_GROUP)) {
            ++counters[35];
            any = true;
        }
        // Pointing: the group's d all lie on the cell's line.
        if (restriction_for_cell_dims_and_digit(cell, bit, DIM_GROUP, dim)) {
            ++counters[34];
            any = true;
        }
    }
    return any;
}

// Stops at the first line that removes something, though all digits of that line are handled; the
// other lines wait for another call.
bool Puzzle::simplify_cell_by_restriction(PUZZLE_CELL* cell) {
    if (restriction_for_cell_and_dim(cell, DIM_ROW)) return true;
    if (restriction_for_cell_and_dim(cell, DIM_COL)) return true;
    if (adjacency != ADJACENCY_X) return false;
    if (cell->mainDiagonal == 0 && cell->nextInDim[DIM_MAIN_DIAG] != 0 &&
        restriction_for_cell_and_dim(cell, DIM_MAIN_DIAG))
        return true;
    if (cell->antiDiagonal == 0 && cell->nextInDim[DIM_ANTI_DIAG] != 0 &&
        restriction_for_cell_and_dim(cell, DIM_ANTI_DIAG))
        return true;
    return false;
}

// ---- play state ----

bool Puzzle::digit_found_elsewhere_for_cell_dim_and_digit(const PUZZLE_CELL* cell, int dim, uint32_t bit) const {
    const int d = digit_of_bit(bit);
    for (const PUZZLE_CELL* p = cell->next(dim); p != cell; p = p->next(dim))
        if (shows(p, d)) return true;
    return false;
}

// Despite its name this only adds: the digit returns unless a house of the cell already shows it.
// Whether the cell itself is filled is not checked, so the caller passes open cells.
void Puzzle::alt_eliminate_in_cell_for_digit(PUZZLE_CELL* cell, uint32_t bit) {
    int dims[DIM_COUNT];
    int n = house_dims_of(cell, dims);
    for (int i = 0; i < n; ++i)
        if (digit_found_elsewhere_for_cell_dim_and_digit(cell, dims[i], bit)) return;
    cell->marks |= bit;
}

// Works both ways in one walk: filled peers take their digit from the cell, open peers may regain
// oldBit. The cell must no longer show the old digit, or each open peer would find it there and
// stay without it.
void Puzzle::reverse_eliminate_in_dimension_for_cell_and_old_bit_digit(PUZZLE_CELL* cell, int dim, uint32_t oldBit) {
    for (PUZZLE_CELL* p = cell->next(dim); p != cell; p = p->next(dim)) {
        if (p->answer != 0)
            cell->marks &= ~(1u << p->answer);
        else if (p->given != 0)
            cell->marks &= ~(1u << p->digit);
        else
            alt_eliminate_in_cell_for_digit(p, oldBit);
    }
}

// Starting from all nine digits makes the result depend on the filled peers alone: if they show 1,
// 4 and 9, then 2, 3, 5, 6, 7 and 8 remain. A peer sharing two houses is visited twice, without
// further effect.
void Puzzle::reverse_elimination_for_cell_and_digit(PUZZLE_CELL* cell, uint32_t oldBit) {
    cell->marks = kAllMarks;
    int dims[DIM_COUNT];
    int n = house_dims_of(cell, dims);
    for (int i = 0; i < n; ++i) reverse_eliminate_in_dimension_for_cell_and_old_bit_digit(cell, dims[i], oldBit);
}

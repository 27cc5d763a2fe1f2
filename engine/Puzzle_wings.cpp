// Wings: XY-wing and XYZ-wing (one pass, fine counters 13 and 14) and the
// W-wing.
#include "Puzzle.h"
#include "ring_walk.h"

using ring_walk::count_of;
using ring_walk::strike;

bool Puzzle::simplify_XY_XYZ_wing() {
    for (PUZZLE_CELL& c : cells) {
        int n = count_of(c.marks);
        if (n == 3 && simplify_XYZ_wing(&c)) {
            ++counters[14];
            return true;
        }
        if (n == 2 && simplify_XY_wing(&c)) {
            ++counters[13];
            return true;
        }
    }
    return false;
}

namespace {

// The diagonal house kinds of a cell, when the puzzle has them.
int diagonal_kinds(const Puzzle& pz, const PUZZLE_CELL* c, int* out) {
    int n = 0;
    if (pz.adjacency != ADJACENCY_X) return 0;
    if (c->mainDiagonal == 0) out[n++] = DIM_MAIN_DIAG;
    if (c->antiDiagonal == 0) out[n++] = DIM_ANTI_DIAG;
    return n;
}

}  // namespace

// Pivot {x, y}; wing w1 {x, z} and wing w2 {y, z} in two different houses of the
// pivot: one of the wings is z.
bool Puzzle::simplify_XY_wing(PUZZLE_CELL* pivot) {
    int kinds[5] = {DIM_ROW, DIM_COL, DIM_GROUP};
    const int n = 3 + diagonal_kinds(*this, pivot, kinds + 3);
    const uint32_t pm = pivot->marks;
    for (int i = 0; i + 1 < n; ++i) {
        for (PUZZLE_CELL* w1 = pivot->next(kinds[i]); w1 != pivot; w1 = w1->next(kinds[i])) {
            if (count_of(w1->marks) != 2) continue;
            const uint32_t x = w1->marks & pm;
            if (count_of(x) != 1) continue;
            for (int j = i + 1; j < n; ++j) {
                for (PUZZLE_CELL* w2 = pivot->next(kinds[j]); w2 != pivot; w2 = w2->next(kinds[j])) {
                    if (count_of(w2->marks) != 2) continue;
                    const uint32_t y = w2->marks & pm;
                    if (count_of(y) != 1 || y == x) continue;
                    const uint32_t z = w1->marks & w2->marks;
                    if (z && remove_from_elim_bits_in_neighbors(z, w1, w2)) return true;
                }
            }
        }
    }
    return false;
}

// Pivot {x, y, z}, w1 {x, z} in its group, w2 {y, z} in another of its houses:
// z is in one of the three, so the group's cells that also see w2 lose it.
bool Puzzle::simplify_XYZ_wing(PUZZLE_CELL* pivot) {
    int kinds[4] = {DIM_ROW, DIM_COL};
    const int n = 2 + diagonal_kinds(*this, pivot, kinds + 2);
    const uint32_t pm = pivot->marks;
    for (PUZZLE_CELL* w1 = pivot->next(DIM_GROUP); w1 != pivot; w1 = w1->next(DIM_GROUP)) {
        if (count_of(w1->marks) != 2 || (w1->marks & ~pm)) continue;
        for (int j = 0; j < n; ++j) {
            for (PUZZLE_CELL* w2 = pivot->next(kinds[j]); w2 != pivot; w2 = w2->next(kinds[j])) {
                if (count_of(w2->marks) != 2 || (w2->marks & ~pm) || w2->marks == w1->marks) continue;
                const uint32_t z = w1->marks & w2->marks;
                bool changed = false;
                for (PUZZLE_CELL* y = pivot->next(DIM_GROUP); y != pivot; y = y->next(DIM_GROUP))
                    if (y != w1 && y != w2 && are_neighbors(y, w2)) changed |= strike(y, z);
                if (changed) return true;
            }
        }
    }
    return false;
}

// Every cell that sees both a and b is reached through a's group, row and
// column, or through a diagonal that a or b lies on.
bool Puzzle::remove_from_elim_bits_in_neighbors(unsigned bits, PUZZLE_CELL* a, PUZZLE_CELL* b) {
    bool changed = false;
    auto visit = [&](PUZZLE_CELL* from, int kind) {
        for (PUZZLE_CELL* y = from->next(kind); y != from; y = y->next(kind))
            if (y != a && y != b && are_neighbors(y, a) && are_neighbors(y, b)) changed |= strike(y, bits);
    };
    visit(a, DIM_GROUP);
    visit(a, DIM_ROW);
    visit(a, DIM_COL);
    if (adjacency == ADJACENCY_X) {
        if (a->mainDiagonal == 0)
            visit(a, DIM_MAIN_DIAG);
        else if (b->mainDiagonal == 0)
            visit(b, DIM_MAIN_DIAG);
        if (a->antiDiagonal == 0)
            visit(a, DIM_ANTI_DIAG);
        else if (b->antiDiagonal == 0)
            visit(b, DIM_ANTI_DIAG);
    }
    return changed;
}

namespace {

struct House {
    PUZZLE_CELL* first;
    int kind;
};

}  // namespace

// Two equal pairs {p, q} that do not see each other, joined by a house whose
// only other p cells each see one of them: one end is q.
bool Puzzle::simplify_w_wing() {
    PUZZLE_CELL* pairs[kCells];
    int n = 0;
    for (PUZZLE_CELL& c : cells)
        if (count_of(c.marks) == 2) pairs[n++] = &c;
    if (n == 0) return false;

    House houses[29];
    int h = 0;
    for (int kind : {DIM_GROUP, DIM_ROW, DIM_COL})
        for (int i = 0; i < 9; ++i)
            if (firstInDim[kind][i]) houses[h++] = {firstInDim[kind][i], kind};
    if (adjacency == ADJACENCY_X) {
        houses[h++] = {firstInDim[DIM_MAIN_DIAG][0], DIM_MAIN_DIAG};
        houses[h++] = {firstInDim[DIM_ANTI_DIAG][0], DIM_ANTI_DIAG};
    }

    auto try_link = [&](PUZZLE_CELL* e1, PUZZLE_CELL* e2, uint32_t link, uint32_t target) {
        for (int k = 0; k < h; ++k) {
            PUZZLE_CELL* ends[2];
            int found = 0;
            PUZZLE_CELL* c = houses[k].first;
            do {
                if (c != e1 && c != e2 && (c->marks & link) && found++ < 2) ends[found - 1] = c;
                c = c->next(houses[k].kind);
            } while (c != houses[k].first);
            if (found != 2) continue;
            PUZZLE_CELL* l1 = ends[0];
            PUZZLE_CELL* l2 = ends[1];
            const bool s11 = are_neighbors(l1, e1), s12 = are_neighbors(l1, e2);
            const bool s21 = are_neighbors(l2, e1), s22 = are_neighbors(l2, e2);
            if (!((s11 && !s12 && s22 && !s21) || (s12 && !s11 && s21 && !s22))) continue;
            bool changed = false;
            for (PUZZLE_CELL& y : cells)
                if (&y != e1 && &y != e2 && are_neighbors(&y, e1) && are_neighbors(&y, e2))
                    changed |= strike(&y, target);
            if (changed) return true;
        }
        return false;
    };

    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            PUZZLE_CELL* e1 = pairs[i];
            PUZZLE_CELL* e2 = pairs[j];
            if (e1->marks != e2->marks || are_neighbors(e1, e2)) continue;
            const uint32_t lo = e1->marks & (0u - e1->marks);
            const uint32_t hi = e1->marks & ~lo;
            if (try_link(e1, e2, lo, hi) || try_link(e1, e2, hi, lo)) return true;
        }
    }
    return false;
}

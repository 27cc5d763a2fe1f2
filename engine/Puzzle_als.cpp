// Almost locked sets: pair confinement and the single- and double-link ALS-XZ
// steps. N cells of one house holding N + 1 digits must take all but one.
#include "Puzzle.h"
#include "ring_walk.h"
#include "sudoku_combinations.h"

using ring_walk::count_of;
using ring_walk::is_open;
using ring_walk::strike;

bool Puzzle::simplify_almost_locked_sets() {
    if (als3()) return true;

    for (PUZZLE_CELL& p : cells) {
        if (count_of(p.marks) == 2 && simplify_ALS_XZ(&p)) {
            ++counters[20];
            return true;
        }
    }

    for (PUZZLE_CELL& q : cells) {
        int n = count_of(q.marks);
        if (n != 2 && n != 3) continue;
        // Only the group's later cells: the ring runs in cell order and wraps
        // back to its first cell.
        for (PUZZLE_CELL* r = q.next(DIM_GROUP); r > &q; r = r->next(DIM_GROUP)) {
            uint32_t all = q.marks | r->marks;
            uint32_t shared = q.marks & r->marks;
            if (count_of(all) == 3 && count_of(shared) == 1 && simplify_ALS_XZ(&q, r)) {
                ++counters[21];
                return true;
            }
        }
    }
    return false;
}

// --- pair confinement ---

bool Puzzle::als3() {
    for (int i = 0; i < kCells - 1; ++i) {
        PUZZLE_CELL* p = &cells[i];
        int n = count_of(p->marks);
        if (n != 2 && n != 3) continue;
        for (int j = i + 1; j < kCells; ++j) {
            PUZZLE_CELL* q = &cells[j];
            if (q->marks != p->marks || are_neighbors(p, q)) continue;
            if (als3(p, q) || als3(q, p)) {
                ++counters[n == 2 ? 22 : 23];
                return true;
            }
        }
    }
    return false;
}

namespace {

// True when every other cell of `cell`'s house of kind `from` that holds a
// digit of `digits` lies in `other`'s house of kind `into`.
bool confined(PUZZLE_CELL* cell, int from, const PUZZLE_CELL* other, int into, uint32_t digits) {
    for (PUZZLE_CELL* y = cell->next(from); y != cell; y = y->next(from))
        if ((y->marks & digits) && !ring_walk::same_house(y, other, into)) return false;
    return true;
}

// Strikes the digits from the other cells of `other`'s house of kind `into`
// that lie outside `cell`'s house of kind `from`.
bool strike_outside(const PUZZLE_CELL* cell, int from, PUZZLE_CELL* other, int into, uint32_t digits) {
    bool changed = false;
    for (PUZZLE_CELL* y = other->next(into); y != other; y = y->next(into))
        if (!ring_walk::same_house(y, cell, from)) changed |= strike(y, digits);
    return changed;
}

}  // namespace

// `cell` and `other` hold the same digits S and do not see each other. If the
// digits of S in one of cell's houses can only lie in the crossing with one of
// other's houses, whatever cell takes, other must take the same digit, so the
// rest of S sits in that crossing and nowhere else in other's house.
bool Puzzle::als3(PUZZLE_CELL* cell, PUZZLE_CELL* other) {
    const uint32_t s = cell->marks;
    static constexpr int kTests[4][2] = {
        {DIM_ROW, DIM_GROUP}, {DIM_GROUP, DIM_ROW}, {DIM_COL, DIM_GROUP}, {DIM_GROUP, DIM_COL}};
    for (const auto& t : kTests) {
        if (confined(cell, t[0], other, t[1], s) && strike_outside(cell, t[0], other, t[1], s)) return true;
    }
    return false;
}

// --- single link: a two-candidate cell against a set along a line ---

bool Puzzle::simplify_ALS_XZ(PUZZLE_CELL* p) {
    for (PUZZLE_CELL* q = p->next(DIM_GROUP); q != p; q = q->next(DIM_GROUP)) {
        if (count_of(p->marks & q->marks) != 1) continue;
        if (q->row != p->row && do_ALS_in_dim_with_restricted_common_in_grp(DIM_ROW, p, q)) return true;
        if (q->col != p->col && do_ALS_in_dim_with_restricted_common_in_grp(DIM_COL, p, q)) return true;
    }
    return false;
}

// p = {x, z} and q (p's group) share x. Sets {q, ...} along q's line whose other
// x holders all lie in the group make x a restricted common with p, so z lies
// in p or in the set.
bool Puzzle::do_ALS_in_dim_with_restricted_common_in_grp(DIMENSION kind, PUZZLE_CELL* p, PUZZLE_CELL* q) {
    const uint32_t x = p->marks & q->marks;
    const uint32_t z = p->marks & ~x;
    PUZZLE_CELL* pool[8];
    int n = 0;
    for (PUZZLE_CELL* y = q->next(kind); y != q; y = y->next(kind))
        if (is_open(y) && (y->group == q->group || !(y->marks & x))) pool[n++] = y;

    for (int e = 1; e <= n; ++e) {
        const int total = n_combinations(n, e);
        for (int i = 0; i < total; ++i) {
            const int* pick = combination_for_combnumber(n, e, i);
            uint32_t mask = q->marks;
            for (int k = 0; k < e; ++k) mask |= pool[pick[k]]->marks;
            if (!(mask & z) || count_of(mask) != e + 2) continue;
            ALMOST_LOCKED_SET set{};
            set.mask = mask;
            set.count = e + 1;
            set.cells[0] = q;
            for (int k = 0; k < e; ++k) set.cells[k + 1] = pool[pick[k]];
            if (remove_from_elim_bits_in_neighbors(z, p, set)) return true;
        }
    }
    return false;
}

// z is in p or in the set: cells that see p (group, row, column) and every z of
// the set lose z. p itself is never touched: z may well be its digit.
bool Puzzle::remove_from_elim_bits_in_neighbors(unsigned z, PUZZLE_CELL* p, ALMOST_LOCKED_SET& set) {
    bool changed = false;
    for (int kind : {DIM_GROUP, DIM_ROW, DIM_COL}) {
        for (PUZZLE_CELL* y = p->next(kind); y != p; y = y->next(kind))
            if ((y->marks & z) && cell_sees_all_z_candidates(z, y, set)) changed |= strike(y, z);
    }
    return changed;
}

bool Puzzle::cell_sees_all_z_candidates(unsigned z, const PUZZLE_CELL* cell, const ALMOST_LOCKED_SET& set) const {
    if (!cell_not_in_als(cell, set)) return false;
    for (int i = 0; i < set.count; ++i)
        if ((set.cells[i]->marks & z) && !are_neighbors(cell, set.cells[i])) return false;
    return true;
}

bool Puzzle::cell_not_in_als(const PUZZLE_CELL* cell, const ALMOST_LOCKED_SET& set) {
    for (int i = 0; i < set.count; ++i)
        if (set.cells[i] == cell) return false;
    return true;
}

// --- double link: a two-cell set in a group against a set along a line ---

// q and r (one group) hold three digits: c in both, a and b in one each. Two
// cells p, s of the group holding a and b seed a set along their shared line.
bool Puzzle::simplify_ALS_XZ(PUZZLE_CELL* q, PUZZLE_CELL* r) {
    const uint32_t c = q->marks & r->marks;
    const uint32_t ab = (q->marks | r->marks) & ~c;
    for (PUZZLE_CELL* p = q->next(DIM_GROUP); p != q; p = p->next(DIM_GROUP)) {
        if (p == r || !(p->marks & ab)) continue;
        for (PUZZLE_CELL* s = p->next(DIM_GROUP); s != q; s = s->next(DIM_GROUP)) {
            if (s == r || (p->marks & ab) != ab || (s->marks & ab) != ab) continue;
            DIMENSION kind;
            if (p->row == s->row)
                kind = DIM_ROW;
            else if (p->col == s->col)
                kind = DIM_COL;
            else
                continue;
            ALMOST_LOCKED_SET set{};
            set.mask = p->marks | s->marks;
            set.count = 2;
            set.cells[0] = p;
            set.cells[1] = s;
            if (do_ALS_in_dim_with_restricted_common_in_grp(kind, q, r, set)) return true;
        }
    }
    return false;
}

// Extends the seeds p, s with at least one more cell of their line. Every a or
// b of the extended set lies in q's group, so a and b are both restricted
// commons of {q, r} and the set.
bool Puzzle::do_ALS_in_dim_with_restricted_common_in_grp(DIMENSION kind, PUZZLE_CELL* q, PUZZLE_CELL* r,
                                                         ALMOST_LOCKED_SET& set) {
    const uint32_t c = q->marks & r->marks;
    const uint32_t ab = (q->marks | r->marks) & ~c;
    PUZZLE_CELL* p = set.cells[0];
    PUZZLE_CELL* s = set.cells[1];
    PUZZLE_CELL* pool[8];
    int n = 0;
    for (PUZZLE_CELL* y = p->next(kind); y != p; y = y->next(kind)) {
        if (y == q || y == r || y == s) continue;
        if (is_open(y) && (y->group == q->group || !(y->marks & ab))) pool[n++] = y;
    }

    for (int e = 1; e <= n; ++e) {
        const int total = n_combinations(n, e);
        for (int i = 0; i < total; ++i) {
            const int* pick = combination_for_combnumber(n, e, i);
            uint32_t mask = p->marks | s->marks;
            for (int k = 0; k < e; ++k) mask |= pool[pick[k]]->marks;
            if (count_of(mask) != e + 3) continue;
            set.mask = mask;
            set.count = e + 2;
            for (int k = 0; k < e; ++k) set.cells[k + 2] = pool[pick[k]];
            if (remove_from_elim_bits_in_neighbors(kind, q, r, set)) return true;
        }
    }
    set.count = 2;
    set.mask = p->marks | s->marks;
    return false;
}

// With two restricted commons both sets are locked: a and b each lie in one of
// them, c lies in {q, r}, and the set's other digits lie in the set.
bool Puzzle::remove_from_elim_bits_in_neighbors(DIMENSION kind, PUZZLE_CELL* q, PUZZLE_CELL* r,
                                                ALMOST_LOCKED_SET& set) {
    const uint32_t c = q->marks & r->marks;
    const uint32_t ab = (q->marks | r->marks) & ~c;
    bool changed = false;

    for (PUZZLE_CELL* y = q->next(DIM_GROUP); y != q; y = y->next(DIM_GROUP))
        if (y != r && is_open(y) && cell_not_in_als(y, set)) changed |= strike(y, ab | c);

    const DIMENSION cross = kind == DIM_ROW ? DIM_COL : DIM_ROW;
    if (ring_walk::same_house(q, r, cross)) {
        for (PUZZLE_CELL* y = q->next(cross); y != q; y = y->next(cross))
            if (y != r && is_open(y)) changed |= strike(y, c);
    }

    const uint32_t locked = set.mask & ~ab;
    PUZZLE_CELL* p = set.cells[0];
    for (PUZZLE_CELL* y = p->next(kind); y != p; y = y->next(kind))
        if (is_open(y) && cell_not_in_als(y, set)) changed |= strike(y, locked);
    return changed;
}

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

namespace {

// The bit-parallel trials. A trial asks only whether basic eliminations and
// hidden singles, run until neither changes anything, break the board (a cell
// without candidates, or a house without a digit). Both steps only strike
// candidates, a broken board stays broken, and a step that applies to a board
// applies to every board below it that is not broken: so every order of the
// steps ends broken or at the same board, and the answer does not depend on
// the order. Here the steps run per digit over 81-bit cell sets.
using CellSet = unsigned __int128;

inline CellSet cell_bit(int i) { return CellSet{1} << i; }
inline int lowest_cell(CellSet s) {
    const uint64_t lo = static_cast<uint64_t>(s);
    return lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(static_cast<uint64_t>(s >> 64));
}
inline bool one_cell(CellSet s) { return s && !(s & (s - 1)); }

struct Net {
    CellSet all = 0;
    CellSet peers[kCells];     // what a single strikes (basic elimination)
    CellSet rule[kCells * DIM_COUNT];   // houses of the hidden-single step
    CellSet ruleCells[kCells * DIM_COUNT];  // the cells that take it as their house
    int nRule = 0;
    CellSet check[9 * DIM_COUNT];  // houses of the broken-board test
    int nCheck = 0;
};

// The ring of `from` in dimension k as a cell set; false when it leaves the
// board or does not close within 81 steps.
bool ring_of(const PUZZLE_CELL* cells, const PUZZLE_CELL* from, int k, CellSet& out) {
    out = 0;
    const PUZZLE_CELL* c = from;
    for (int steps = 0; steps < kCells; ++steps) {
        const long i = c - cells;
        if (i < 0 || i >= kCells) return false;
        out |= cell_bit(static_cast<int>(i));
        c = c->next(k);
        if (c == from) return true;
    }
    return false;
}

// The sets of a board's layout; false when its rings do not make them.
bool build_net(const Puzzle& P, Net& n) {
    n.nCheck = n.nRule = 0;
    n.all = 0;
    const int dims = P.adjacency == ADJACENCY_X ? 5 : 3;
    for (int k = 0; k < dims; ++k) {
        const int houses = k >= DIM_MAIN_DIAG ? 1 : 9;
        for (int h = 0; h < houses; ++h) {
            const PUZZLE_CELL* first = P.firstInDim[k][h];
            if (!first || !ring_of(P.cells, first, k, n.check[n.nCheck])) return false;
            ++n.nCheck;
        }
    }
    for (int i = 0; i < kCells; ++i) {
        n.all |= cell_bit(i);
        n.peers[i] = 0;
        int ds[DIM_COUNT];
        const int nd = P.house_dims_of(&P.cells[i], ds);
        for (int t = 0; t < nd; ++t) {
            CellSet ring;
            if (!ring_of(P.cells, &P.cells[i], ds[t], ring)) return false;
            n.peers[i] |= ring;
            int r = 0;
            while (r < n.nRule && n.rule[r] != ring) ++r;
            if (r == n.nRule) {
                // A hidden-single house must be one the broken-board test
                // sees too, or a trial could end differently.
                bool checked = false;
                for (int c = 0; c < n.nCheck && !checked; ++c) checked = n.check[c] == ring;
                if (!checked) return false;
                n.rule[r] = ring;
                n.ruleCells[r] = 0;
                ++n.nRule;
            }
            n.ruleCells[r] |= cell_bit(i);
        }
        n.peers[i] &= ~cell_bit(i);
    }

    return true;
}

// The last layout's sets, per thread: boards of one map come in long runs.
struct NetCache {
    bool valid = false;
    bool ok = false;
    int64_t key[kCells * 7 + 2 * 9 * DIM_COUNT + 1];
    Net net;
};
thread_local NetCache t_netCache;

// The sets of this board's layout, or null when the bit sets cannot stand
// for it.
const Net* net_of(const Puzzle& P) {
    int64_t key[kCells * 7 + 2 * 9 * DIM_COUNT + 1];
    int k = 0;
    for (const PUZZLE_CELL& c : P.cells) {
        for (int d = 0; d < DIM_COUNT; ++d) key[k++] = c.nextInDim[d];
        key[k++] = c.mainDiagonal == 0;
        key[k++] = c.antiDiagonal == 0;
    }
    for (int d = 0; d < DIM_COUNT; ++d)
        for (int h = 0; h < 9; ++h) {
            const PUZZLE_CELL* f = P.firstInDim[d][h];
            key[k++] = f ? 1 : 0;
            key[k++] = f ? reinterpret_cast<intptr_t>(f) - reinterpret_cast<intptr_t>(P.cells) : 0;
        }
    key[k++] = P.adjacency;
    NetCache& cache = t_netCache;
    if (!cache.valid || std::memcmp(cache.key, key, sizeof key) != 0) {
        std::memcpy(cache.key, key, sizeof key);
        cache.ok = build_net(P, cache.net);
        cache.valid = true;
    }
    return cache.ok ? &cache.net : nullptr;
}

}  // namespace

bool Puzzle::simplify_cell_forcing_net() {
    // Boards the bit sets cannot stand for go the step-by-step way.
    for (int i = 0; i < kCells; ++i)
        if (cells[i].marks & ~kAllMarks) return simplify_cell_forcing_net_by_steps();
    const Net* net = net_of(*this);
    if (!net) return simplify_cell_forcing_net_by_steps();
    const Net& n = *net;

    CellSet base[10] = {};
    CellSet flagged = 0;  // singles already propagated: basic elimination passes them by
    uint32_t marks[kCells];
    for (int i = 0; i < kCells; ++i) {
        marks[i] = cells[i].marks;
        for (uint32_t m = marks[i]; m; m &= m - 1) base[__builtin_ctz(m)] |= cell_bit(i);
        if (cells[i].given & 2) flagged |= cell_bit(i);
    }

    // A trial that does not break ends at a board F below the base. Every
    // other trial that fixes a cell to its single digit in F starts above F,
    // and F is a resting board no step changes: that trial rests above F as
    // well, so it cannot break either. Once the base loses candidates, F may
    // no longer lie below it, and what it showed is dropped.
    uint32_t safe[kCells] = {};
    // dirty: the digits whose hidden-single step must look (again). That step
    // looks at one digit's cells alone: it need only run again for digits
    // that lost cells.
    auto broken = [&n, flagged, &safe](CellSet cand[10], uint32_t dirty) {
        CellSet done = flagged;
        for (;;) {
            CellSet once = 0, more = 0;
            for (int d = 1; d <= 9; ++d) {
                more |= once & cand[d];
                once = (once | cand[d]) & ~more;
            }
            if ((once | more) != n.all) return true;
            const CellSet fresh = once & ~done;
            if (fresh) {
                done |= fresh;
                for (int d = 1; d <= 9; ++d)
                    for (CellSet s = fresh & cand[d]; s; s &= s - 1) {
                        const CellSet peers = n.peers[lowest_cell(s)];
                        if (cand[d] & peers) {
                            cand[d] &= ~peers;
                            dirty |= 1u << d;
                        }
                    }
                continue;
            }
            if (!dirty) break;
            while (dirty) {
                const int d = __builtin_ctz(dirty);
                dirty &= dirty - 1;
                for (int r = 0; r < n.nRule; ++r) {
                    const CellSet x = cand[d] & n.rule[r];
                    if (!x) return true;
                    if (!one_cell(x) || !(x & n.ruleCells[r])) continue;
                    for (int e = 1; e <= 9; ++e)
                        if (e != d && (cand[e] & x)) {
                            cand[e] &= ~x;
                            dirty |= 1u << e;
                        }
                }
            }
        }
        for (int c = 0; c < n.nCheck; ++c)
            for (int d = 1; d <= 9; ++d)
                if (!(cand[d] & n.check[c])) return true;
        CellSet once = 0, more = 0;
        for (int d = 1; d <= 9; ++d) {
            more |= once & cand[d];
            once = (once | cand[d]) & ~more;
        }
        for (int d = 1; d <= 9; ++d)
            for (CellSet s = once & cand[d]; s; s &= s - 1) safe[lowest_cell(s)] |= 1u << d;
        return false;
    };

    // Whether the base is a resting board that is not broken: then a trial's
    // hidden-single step need only look at the digits its cell loses first.
    auto base_rests = [&n, flagged](const CellSet cand[10]) {
        CellSet once = 0, more = 0;
        for (int d = 1; d <= 9; ++d) {
            more |= once & cand[d];
            once = (once | cand[d]) & ~more;
        }
        if ((once | more) != n.all || (once & ~flagged)) return false;
        for (int r = 0; r < n.nRule; ++r)
            for (int d = 1; d <= 9; ++d) {
                const CellSet x = cand[d] & n.rule[r];
                if (!x) return false;
                if (one_cell(x) && (x & n.ruleCells[r]) && !(x & once)) return false;
            }
        for (int c = 0; c < n.nCheck; ++c)
            for (int d = 1; d <= 9; ++d)
                if (!(cand[d] & n.check[c])) return false;
        return true;
    };
    bool rests = base_rests(base);

    bool changed = false;
    for (int p = 0; p < kCells; ++p) {
        const uint32_t m = marks[p];
        if (candidate_count(m) < 2) continue;
        uint32_t bad = 0;
        for (int d = 1; d <= 9; ++d) {
            const uint32_t bit = 1u << d;
            if (!(m & bit) || (safe[p] & bit)) continue;
            CellSet cand[10];
            for (int e = 0; e <= 9; ++e) cand[e] = e == d ? base[e] : base[e] & ~cell_bit(p);
            if (broken(cand, rests ? m & ~bit : 0x3FEu)) bad |= bit;
        }
        if (bad) {
            marks[p] &= ~bad;
            for (uint32_t b = bad; b; b &= b - 1) base[__builtin_ctz(b)] &= ~cell_bit(p);
            changed = true;
            std::memset(safe, 0, sizeof safe);
            rests = base_rests(base);
        }
    }
    for (int i = 0; i < kCells; ++i) cells[i].marks = marks[i];
    return changed;
}

// The trials cell by cell as the ladder's own steps do them; serves boards
// the bit-parallel trials below do not take.
bool Puzzle::simplify_cell_forcing_net_by_steps() {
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

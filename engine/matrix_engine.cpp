#include "matrix_engine.h"

#include <array>
#include <list>
#include <map>
#include <mutex>

namespace matrix_engine {
namespace {

constexpr CellSet kAllCells = (CellSet{1} << 81) - 1;

inline CellSet cell_bit(int c) { return CellSet{1} << c; }
inline int lowest_cell(CellSet s) {
    uint64_t lo = static_cast<uint64_t>(s);
    return lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(static_cast<uint64_t>(s >> 64));
}

// ---- compile cache ----

using Key = std::array<int, 82>;

struct Cache {
    std::mutex mutex;
    std::size_t capacity = kDefaultCacheCapacity;
    // Most recently used first.
    std::list<std::pair<Key, OpsHandle>> order;
    std::map<Key, std::list<std::pair<Key, OpsHandle>>::iterator> index;

    void trim() {
        while (order.size() > capacity) {
            index.erase(order.back().first);
            order.pop_back();
        }
    }
};

Cache& cache() {
    static Cache* c = new Cache;  // never destroyed: worker threads may still count at exit
    return *c;
}

std::shared_ptr<Ops> build(bool x, const int groups[9][9]) {
    auto ops = std::make_shared<Ops>();
    for (int i = 0; i < 81; ++i) {
        int r = i / 9, c = i % 9, g = groups[r][c];
        ops->units[r] |= cell_bit(i);
        ops->units[9 + c] |= cell_bit(i);
        if (g >= 0 && g < 9) ops->units[18 + g] |= cell_bit(i);  // other ids join no region
        if (x && r == c) ops->units[27] |= cell_bit(i);
        if (x && r + c == 8) ops->units[28] |= cell_bit(i);
    }
    const int unitCount = x ? 29 : 27;
    ops->unitCount = unitCount;

    for (int u = 0; u < unitCount; ++u)
        for (int c = 0; c < 81; ++c)
            if (ops->units[u] & cell_bit(c)) {
                ops->peers[c] |= ops->units[u];
                ops->cellUnits[c] |= 1u << u;
            }
    for (int u = 0; u < unitCount; ++u)
        for (int c = 0; c < 81; ++c)
            if (ops->units[u] & ops->peers[c]) ops->peerUnits[c] |= 1u << u;
    for (int c = 0; c < 81; ++c) ops->peers[c] &= ~cell_bit(c);

    ops->conflicts.assign(kCandidateCount, Vec{});
    for (int c = 0; c < 81; ++c)
        for (int d = 1; d <= 9; ++d) {
            Vec& v = ops->conflicts[candidate_index(c, d)];
            for (int e = 1; e <= 9; ++e)
                if (e != d) v.set(candidate_index(c, e));
            for (int p = 0; p < 81; ++p)
                if (ops->peers[c] & cell_bit(p)) v.set(candidate_index(p, d));
        }
    ops->unitDigits.assign(static_cast<std::size_t>(unitCount) * 9, Vec{});
    for (int u = 0; u < unitCount; ++u)
        for (int c = 0; c < 81; ++c)
            if (ops->units[u] & cell_bit(c))
                for (int d = 1; d <= 9; ++d) ops->unitDigits[u * 9 + d - 1].set(candidate_index(c, d));
    return ops;
}

// ---- search ----
//
// The search keeps, per digit, the set of cells that may still hold it and the
// set of cells already fixed; a fixed cell keeps exactly its own digit, which
// is gone from all its peers. Per digit it also keeps the units that already
// hold the digit (they can neither lose it nor yield a hidden single) and the
// units that lost a candidate of it since they were last scanned (only those
// can have turned into a hidden single or lost the digit). 232 bytes per node.

struct Board {
    CellSet digit[9];
    CellSet solved;
    uint32_t done[9];
    uint32_t dirty[9];
};

// Units of the cells in s.
inline uint32_t units_of(const Ops& ops, CellSet s) {
    uint32_t u = 0;
    for (; s; s &= s - 1) u |= ops.cellUnits[lowest_cell(s)];
    return u;
}

// Fixes cell c to digit index d (0..8) and strikes the digit from its peers.
inline void place(const Ops& ops, Board& b, int c, int d) {
    const CellSet bit = cell_bit(c);
    const uint32_t cu = ops.cellUnits[c];
    for (int e = 0; e < 9; ++e) {
        b.dirty[e] |= (b.digit[e] & bit) ? cu : 0u;
        b.digit[e] &= ~bit;
    }
    b.dirty[d] |= ops.peerUnits[c];
    b.digit[d] = (b.digit[d] & ~ops.peers[c]) | bit;
    b.solved |= bit;
    b.done[d] |= cu;
}

// Forced singles to a fixpoint. False on a contradiction: a cell without
// candidates, a unit that lost a digit, or two singles that exclude each other.
// Naked singles are cheap and go first; the unit scan runs once they are out.
bool propagate(const Ops& ops, Board& b) {
    for (;;) {
        for (;;) {
            CellSet once = 0, twice = 0;
            for (int d = 0; d < 9; ++d) {
                twice |= once & b.digit[d];
                once |= b.digit[d];
            }
            if (once != kAllCells) return false;
            const CellSet naked = once & ~twice & ~b.solved;
            if (!naked) break;
            for (int d = 0; d < 9; ++d) {
                const CellSet f = naked & b.digit[d];
                if (!f) continue;
                CellSet bd = b.digit[d], peers = 0;
                for (CellSet s = f; s; s &= s - 1) {
                    int c = lowest_cell(s);
                    peers |= ops.peers[c];
                    b.done[d] |= ops.cellUnits[c];
                    b.dirty[d] |= ops.peerUnits[c];
                }
                if (peers & f) return false;  // two singles of one digit see each other
                b.digit[d] = bd & ~peers;
            }
            b.solved |= naked;
        }

        CellSet fix[9];
        CellSet all = 0, dup = 0;
        for (int d = 0; d < 9; ++d) {
            const CellSet bd = b.digit[d];
            CellSet lone = 0;
            bool lost = false;
            for (uint32_t m = b.dirty[d] & ~b.done[d]; m; m &= m - 1) {
                CellSet x = bd & ops.units[__builtin_ctz(m)];
                lost |= x == 0;
                // x is a lone candidate exactly when clearing its lowest bit empties it.
                CellSet keep = -static_cast<CellSet>((x & (x - 1)) == 0);
                lone |= x & keep;
            }
            if (lost) return false;
            b.dirty[d] = 0;
            fix[d] = lone;
            dup |= all & lone;
            all |= lone;
        }
        if (all == 0) return true;
        if (dup) return false;  // one cell forced to two digits

        for (int d = 0; d < 9; ++d) {
            CellSet bd = b.digit[d];
            const CellSet gone = bd & all & ~fix[d];
            CellSet peers = 0;
            for (CellSet f = fix[d]; f; f &= f - 1) {
                int c = lowest_cell(f);
                peers |= ops.peers[c];
                b.done[d] |= ops.cellUnits[c];
                b.dirty[d] |= ops.peerUnits[c];
            }
            if (peers & fix[d]) return false;
            b.dirty[d] |= units_of(ops, gone);
            b.digit[d] = bd & ~gone & ~peers;
        }
        b.solved |= all;
    }
}

struct Search {
    const Ops& ops;
    int (*solutions)[81];
    long& budget;

    int count(Board b, int limit, int found) {
        if (budget < 1) {
            --budget;
            return -1;
        }
        --budget;
        if (!propagate(ops, b)) return 0;
        const CellSet open = kAllCells & ~b.solved;
        if (open == 0) {
            if (found < 2)
                for (int d = 0; d < 9; ++d)
                    for (CellSet s = b.digit[d]; s; s &= s - 1) solutions[found][lowest_cell(s)] = d + 1;
            return 1;
        }
        if (limit < 1) return 0;

        // Candidate count per cell as a 4-bit sliced counter; pick the first
        // open cell with the smallest count (every open cell has two or more).
        CellSet c0 = 0, c1 = 0, c2 = 0, c3 = 0;
        for (int d = 0; d < 9; ++d) {
            CellSet x = b.digit[d];
            CellSet t0 = c0 & x;
            c0 ^= x;
            CellSet t1 = c1 & t0;
            c1 ^= t0;
            CellSet t2 = c2 & t1;
            c2 ^= t1;
            c3 |= t2;
        }
        CellSet pick = 0;
        for (int n = 2; n <= 9 && !pick; ++n) {
            CellSet m = open;
            m &= (n & 1) ? c0 : ~c0;
            m &= (n & 2) ? c1 : ~c1;
            m &= (n & 4) ? c2 : ~c2;
            m &= (n & 8) ? c3 : ~c3;
            pick = m;
        }
        const int cell = lowest_cell(pick);
        const CellSet bit = cell_bit(cell);

        int total = 0;
        for (int d = 0; d < 9 && total < limit; ++d) {
            if (!(b.digit[d] & bit)) continue;
            Board child = b;
            place(ops, child, cell, d);
            int r = count(child, limit - total, found + total);
            if (r < 0) return -1;
            total += r;
        }
        return total;
    }
};

}  // namespace

OpsHandle compile(bool x, const int groups[9][9]) {
    Key key;
    key[0] = x ? 1 : 0;
    for (int i = 0; i < 81; ++i) key[1 + i] = groups[i / 9][i % 9];
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.index.find(key);
    if (it != c.index.end()) {
        c.order.splice(c.order.begin(), c.order, it->second);
        return it->second->second;
    }
    OpsHandle ops = build(x, groups);
    c.order.emplace_front(key, ops);
    c.index[key] = c.order.begin();
    c.trim();
    return ops;
}

void set_cache_capacity(std::size_t entries) {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.capacity = entries < 1 ? 1 : entries;
    c.trim();
}

std::size_t cache_size() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.order.size();
}

int count_completions_collect(const Ops& ops, Vec candidates, Vec placed, int limit, int solutions[][81], int found,
                              long& budget) {
    Board b{};
    const uint32_t allUnits = (uint32_t{1} << ops.unitCount) - 1;
    for (uint32_t& d : b.dirty) d = allUnits;
    bool full = true;
    for (int k = 0; k < kVecWords; ++k)
        full &= candidates.w[k] == (k < kVecWords - 1 ? ~uint64_t{0} : (uint64_t{1} << (kCandidateCount - 704)) - 1);
    if (full) {
        for (CellSet& d : b.digit) d = kAllCells;  // the usual start: every candidate open
    } else {
        for (int c = 0; c < 81; ++c) {
            unsigned m = candidates.cell_bits(c);
            for (int d = 0; d < 9; ++d) b.digit[d] |= static_cast<CellSet>(m >> d & 1u) << c;
        }
    }
    // Fix the placed candidates first. A cell placed twice, or one digit placed
    // in two peers, has no completion; the search would only reach that later.
    bool dead = false;
    for (int c = 0; c < 81; ++c) {
        unsigned m = placed.cell_bits(c);
        if (!m) continue;
        if ((m & (m - 1)) || (b.solved & cell_bit(c))) {
            dead = true;
            continue;
        }
        int d = __builtin_ctz(m);
        if ((b.solved & ops.peers[c] & b.digit[d]) != 0) dead = true;
        place(ops, b, c, d);
    }
    if (dead) {
        if (budget < 1) {
            --budget;
            return -1;
        }
        --budget;
        return 0;
    }
    Search s{ops, solutions, budget};
    return s.count(b, limit, found);
}

void singles_fix(const Ops& ops, Vec& candidates, Vec& placed, bool hidden) {
    Vec eliminated;
    for (int i = 0; i < kCandidateCount; ++i)
        if (placed.test(i)) eliminated |= ops.conflicts[i];
    for (;;) {
        candidates.subtract(eliminated);
        candidates |= placed;

        int queue[81];
        int queued = 0;
        for (int c = 0; c < 81; ++c) {
            if (placed.cell_bits(c)) continue;
            unsigned m = candidates.cell_bits(c);
            if (m && !(m & (m - 1))) queue[queued++] = c * 9 + __builtin_ctz(m);
        }
        if (hidden && ops.unitCount > 0 && queued < 81) {
            for (int k = 0; k < ops.unitCount * 9 && queued < 81; ++k) {
                const Vec& unit = ops.unitDigits[k];
                if (unit.intersects(placed)) continue;
                Vec left = unit;
                left &= candidates;
                if (left.count() != 1) continue;
                int i = 0;
                while (!left.test(i)) ++i;
                if (!placed.test(i)) queue[queued++] = i;
            }
        }
        if (queued == 0) return;

        bool progressed = false;
        for (int q = 0; q < queued; ++q) {
            int i = queue[q];
            if (placed.test(i)) continue;
            if (eliminated.test(i)) {
                candidates = Vec{};
                return;
            }
            placed.set(i);
            eliminated |= ops.conflicts[i];
            progressed = true;
        }
        if (!progressed) return;
    }
}

bool contradiction(const Ops& ops, const Vec& candidates, const Vec&) {
    for (int c = 0; c < 81; ++c)
        if (!candidates.cell_bits(c)) return true;
    for (int k = 0; k < ops.unitCount * 9; ++k)
        if (!ops.unitDigits[k].intersects(candidates)) return true;
    return false;
}

}  // namespace matrix_engine

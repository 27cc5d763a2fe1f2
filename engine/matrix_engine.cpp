#include "matrix_engine.h"

#include <array>
#include <cstring>
#include <ctime>
#include <list>
#include <map>
#include <mutex>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace matrix_engine {

int64_t thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

namespace {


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
    bool boxes = !x;
    for (int i = 0; i < 81; ++i) boxes &= groups[i / 9][i % 9] == i / 27 * 3 + i % 9 / 3;
    ops->classic = boxes;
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

// Cache-line aligned: with the stack's random start, unaligned copies made
// the count up to a tenth slower in some runs than in others.
struct alignas(64) Board {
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

// ---- band form (the plain box map) ----
//
// Rows 3b..3b+2 of a digit's cells make band b, a 27-bit word with row-major
// bits, so a row is a 9-bit field, a box three 3-bit triads one above the
// other, and a column one bit in each row of each band. A digit's three bands
// sit in one four-lane vector (the fourth lane stays 0), so singles take a
// handful of vector operations per digit and house kind instead of one test
// a house. The fixpoint is the one the general form reaches: singles only
// ever remove candidates, so any order ends in the same board, or in a
// contradiction.

using Bands = uint32_t __attribute__((vector_size(16)));

constexpr uint32_t kBandCells = (uint32_t{1} << 27) - 1;
constexpr uint32_t kTriadBases = 0x1249249u & kBandCells;  // bits 0, 3, ..., 24
constexpr uint32_t kRowBases = 1u | 1u << 9 | 1u << 18;    // first bit of each row
constexpr uint32_t kBoxBases = 1u | 1u << 3 | 1u << 6;     // first triad of each box in row 0

inline Bands splat3(uint32_t a) { return Bands{a, a, a, 0}; }
inline bool any_bit(Bands v) {
#ifdef __SSE2__
    return _mm_movemask_epi8(_mm_cmpeq_epi32(reinterpret_cast<__m128i>(v), _mm_setzero_si128())) != 0xFFFF;
#else
    v |= __builtin_shuffle(v, Bands{2, 3, 0, 1});
    v |= __builtin_shuffle(v, Bands{1, 0, 3, 2});
    return v[0] != 0;
#endif
}
// Of three sets, the members of at least two.
inline Bands two_of(Bands a, Bands b, Bands c) { return (a & b) | (c & (a | b)); }
inline Bands to_bands(CellSet s) {
    Bands v;
    __builtin_memcpy(&v, &s, sizeof v);
    return v;
}
inline CellSet from_bands(Bands v) {
    CellSet s;
    __builtin_memcpy(&s, &v, sizeof s);
    return s;
}

// Per house of one kind, whether a set has a cell there and whether it has
// two or more; rows at bits 0, 9, 18 of each band, boxes at bits 0, 3, 6,
// columns at bits 0..8 of every band alike.
struct HouseCounts {
    Bands rowAny, rowMany, boxAny, boxMany, colAny, colMany;
};

inline HouseCounts house_counts(Bands v) {
    const Bands triads = splat3(kTriadBases), rows = splat3(kRowBases), boxes = splat3(kBoxBases);
    HouseCounts h;
    // Per triad: some bit, two or more bits (at the triad's first bit).
    const Bands t0 = v & triads, t1 = v >> 1 & triads, t2 = v >> 2 & triads;
    const Bands any = t0 | t1 | t2, many = two_of(t0, t1, t2);
    // Rows: the three triads side by side; boxes: the three one above the other.
    const Bands r0 = any & rows, r1 = any >> 3 & rows, r2 = any >> 6 & rows;
    h.rowAny = r0 | r1 | r2;
    h.rowMany = ((many | many >> 3 | many >> 6) & rows) | two_of(r0, r1, r2);
    const Bands b0 = any & boxes, b1 = any >> 9 & boxes, b2 = any >> 18 & boxes;
    h.boxAny = b0 | b1 | b2;
    h.boxMany = ((many | many >> 9 | many >> 18) & boxes) | two_of(b0, b1, b2);
    // Columns: the three rows of a band folded, then the three bands.
    const Bands nine = splat3(0x1FFu);
    const Bands c0 = v & nine, c1 = v >> 9 & nine, c2 = v >> 18;
    const Bands cAny = c0 | c1 | c2, cMany = two_of(c0, c1, c2);
    const Bands a1 = __builtin_shuffle(cAny, Bands{1, 2, 0, 3}), a2 = __builtin_shuffle(cAny, Bands{2, 0, 1, 3});
    h.colAny = (cAny | a1 | a2) & nine;
    h.colMany = (cMany | __builtin_shuffle(cMany, Bands{1, 2, 0, 3}) | __builtin_shuffle(cMany, Bands{2, 0, 1, 3}) |
                 two_of(cAny, a1, a2)) &
                nine;
    return h;
}

// Every cell of the rows, boxes and columns marked in the three sets.
inline Bands house_cells(Bands rowBits, Bands boxBits, Bands colBits) {
    const Bands boxRow = (boxBits << 3) - boxBits;  // each base bit becomes its triad
    return ((rowBits << 9) - rowBits) | boxRow | boxRow << 9 | boxRow << 18 | colBits | colBits << 9 | colBits << 18;
}

// Every cell of the rows, boxes and columns that hold a cell of v.
inline Bands house_cover(Bands v) {
    const Bands triads = splat3(kTriadBases), rows = splat3(kRowBases), boxes = splat3(kBoxBases);
    const Bands any = (v | v >> 1 | v >> 2) & triads;
    const Bands rowBits = (any | any >> 3 | any >> 6) & rows, boxBits = (any | any >> 9 | any >> 18) & boxes;
    const Bands c = (v | v >> 9 | v >> 18) & splat3(0x1FFu);
    const Bands colBits = c | __builtin_shuffle(c, Bands{1, 2, 0, 3}) | __builtin_shuffle(c, Bands{2, 0, 1, 3});
    return house_cells(rowBits, boxBits, colBits);
}

// Cells of v that are alone in their row, box or column of the digit; false
// when a house has none of the digit.
inline bool band_lone(Bands v, Bands& lone) {
    const HouseCounts h = house_counts(v);
    if (any_bit((h.rowAny ^ splat3(kRowBases)) | (h.boxAny ^ splat3(kBoxBases)) | (h.colAny ^ splat3(0x1FFu))))
        return false;
    lone = v & house_cells(h.rowAny & ~h.rowMany, h.boxAny & ~h.boxMany, h.colAny & ~h.colMany);
    return true;
}

// The units (as in Ops::units) that hold a cell of the counted set.
inline uint32_t house_units(const HouseCounts& h) {
    const Bands r = h.rowAny, x = h.boxAny;
    const Bands rows = (r & 1u) | (r >> 8 & 2u) | (r >> 16 & 4u);
    const Bands boxes = (x & 1u) | (x >> 2 & 2u) | (x >> 4 & 4u);
    return rows[0] | rows[1] << 3 | rows[2] << 6 | h.colAny[0] << 9 | (boxes[0] | boxes[1] << 3 | boxes[2] << 6) << 18;
}

// Forced singles to a fixpoint on the plain box map; the same answer as
// propagate() below. `done` is worked out at the end, and only when asked
// for: the search reads it only once it branches on a digit's places in a unit.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Also built for processors with AVX2 and with AVX-512, picked at load time:
// three-operand instructions make the search about a twelfth faster, and
// AVX-512's three-input logic and extra registers another tenth.
#define MATRIX_ENGINE_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define MATRIX_ENGINE_CLONES
#endif

MATRIX_ENGINE_CLONES bool propagate_bands(Board& b, bool needDone) {
    Bands x[9], lone[9];
    for (int d = 0; d < 9; ++d) x[d] = to_bands(b.digit[d]);
    Bands solved = to_bands(b.solved);
    const Bands cells = splat3(kBandCells);
    // Digits whose cells changed since their lone cells were last worked out.
    // A digit that kept its cells since the board's last fixpoint (no unit
    // marked dirty since) has no unsolved lone cell and no empty house.
    unsigned changed = 0;
    for (int d = 0; d < 9; ++d) {
        if (b.dirty[d]) changed |= 1u << d;
        lone[d] = Bands{0, 0, 0, 0};
    }

    // Places the cells f (each already checked to hold the digit alone) as
    // digit d. Two of them in one house are caught at the end, where the
    // placed cells of every digit are checked once; until then the board
    // only loses candidates, so the answer is the same.
    unsigned fixed = 0;  // digits placed here, whose placed cells the end checks
    auto fix = [&](int d, Bands f) {
        x[d] &= ~house_cover(f) | f;
        changed |= 1u << d;
        fixed |= 1u << d;
    };

    for (;;) {
        for (;;) {
            Bands once = {0, 0, 0, 0}, twice = {0, 0, 0, 0};
            for (int d = 0; d < 9; ++d) {
                twice |= once & x[d];
                once |= x[d];
            }
            if (any_bit(once ^ cells)) return false;
            const Bands naked = once & ~twice & ~solved;
            if (!any_bit(naked)) break;
            // Which digits have a cell to place, worked out without a branch
            // a digit: the answers change from step to step.
            unsigned digits = 0;
            for (int d = 0; d < 9; ++d) digits |= unsigned{any_bit(naked & x[d])} << d;
            for (; digits; digits &= digits - 1) {
                const int d = __builtin_ctz(digits);
                fix(d, naked & x[d]);
            }
            solved |= naked;
        }

        for (unsigned m = changed; m; m &= m - 1)
            if (!band_lone(x[__builtin_ctz(m)], lone[__builtin_ctz(m)])) return false;
        changed = 0;
        Bands all = {0, 0, 0, 0}, dup = {0, 0, 0, 0};
        for (int d = 0; d < 9; ++d) {
            lone[d] &= ~solved;
            dup |= all & lone[d];
            all |= lone[d];
        }
        if (!any_bit(all)) break;
        if (any_bit(dup)) return false;  // one cell forced to two digits
        unsigned digits = 0;
        for (int d = 0; d < 9; ++d) {
            const Bands keep = x[d] & (~all | lone[d]);
            changed |= unsigned{any_bit(keep ^ x[d])} << d;
            digits |= unsigned{any_bit(lone[d])} << d;
            x[d] = keep;
        }
        for (; digits; digits &= digits - 1) {
            const int d = __builtin_ctz(digits);
            fix(d, lone[d]);
        }
        solved |= all;
    }

    for (int d = 0; d < 9; ++d) {
        if ((fixed >> d & 1) || needDone) {
            const HouseCounts h = house_counts(x[d] & solved);
            if (any_bit(h.rowMany | h.boxMany | h.colMany)) return false;  // a digit placed twice in a house
            if (needDone) b.done[d] = house_units(h);
        }
        b.digit[d] = from_bands(x[d]);
        b.dirty[d] = 0;
    }
    b.solved = from_bands(solved);
    return true;
}

// Forced singles to a fixpoint. False on a contradiction: a cell without
// candidates, a unit that lost a digit, or two singles that exclude each other.
// Naked singles are cheap and go first; the unit scan runs once they are out.
bool propagate(const Ops& ops, Board& b, bool needDone = true) {
    if (ops.classic) return propagate_bands(b, needDone);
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

// Locked candidates: when a digit's places in one unit all lie in another
// unit, the digit leaves the rest of that other unit. Returns the digits that
// lost a candidate as bits 0..8; false through `dead` when a unit lost a digit.
unsigned locked(const Ops& ops, Board& b, bool& dead) {
    unsigned changed = 0;
    for (int d = 0; d < 9; ++d) {
        CellSet bd = b.digit[d];
        const CellSet before = bd;
        for (uint32_t m = ~b.done[d] & ((uint32_t{1} << ops.unitCount) - 1); m; m &= m - 1) {
            const int u = __builtin_ctz(m);
            const CellSet x = bd & ops.units[u];
            if (x == 0) {
                dead = true;
                return changed;
            }
            for (uint32_t vs = ops.cellUnits[lowest_cell(x)] & ~(uint32_t{1} << u); vs; vs &= vs - 1) {
                const CellSet v = ops.units[__builtin_ctz(vs)];
                if ((x & ~v) == 0) bd &= ~(v & ~ops.units[u]);
            }
        }
        if (bd != before) {
            b.dirty[d] |= units_of(ops, before & ~bd);
            b.digit[d] = bd;
            changed |= 1u << d;
        }
    }
    return changed;
}

// Search from here on also works with locked candidates and may branch on a
// digit's two places in a unit: both cost more per node than they save on
// grids that singles nearly finish, and far less than they save on the rest.
constexpr long kStrongAfterNodes = 256;
// How often the clock is read, in nodes.
constexpr long kClockEvery = 1024;
// A count of at most two that has not ended after this many nodes starts
// again in another order, with twice the room each time. A sparse grid has
// completions almost everywhere, yet one unlucky early choice can hold the
// search in a dead subtree for millions of nodes; a proof that there is at
// most one completion costs at most twice as much this way.
constexpr long kFirstRunNodes = 2048;
// A search for any one completion in a random order restarts after this many
// nodes, every time: it has no proof to lose, and on jigsaw maps short runs
// find a completion with far less total work than growing ones.
constexpr long kRandomRunNodes = 256;

constexpr int kOutOfBudget = -1;
constexpr int kRunOver = -2;

struct Search {
    const Ops& ops;
    int (*solutions)[81];
    long& budget;
    Clock::time_point deadline;
    int64_t cpuUntilNs = 0;  // the calling thread's CPU time limit; 0: none
    long nodes = 0;
    bool strong = false;
    bool outOfTime = false;
    const uint8_t* stop = nullptr;  // another thread's cancel flag, read with the clock
    long runLeft = -1;  // nodes left in this run; below 0: no run bound
    uint32_t rng = 0;   // 0: the plain order, else the state of the shuffle
    // Distinct completions seen by earlier runs.
    int seen[2][81];  // rows 0..nSeen-1 are set
    int nSeen = 0;

    Search(const Ops& o, int (*rows)[81], long& b, Clock::time_point d)
        : ops(o), solutions(rows), budget(b), deadline(d) {}

    uint32_t next() {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return rng;
    }

    bool propagate_all(Board& b) {
        for (;;) {
            if (!propagate(ops, b, strong)) return false;
            if (!strong || b.solved == kAllCells) return true;
            bool dead = false;
            if (!locked(ops, b, dead)) return !dead;
            if (dead) return false;
        }
    }

    void note(const Board& b, int found) {
        int grid[81];
        for (int d = 0; d < 9; ++d)
            for (CellSet s = b.digit[d]; s; s &= s - 1) grid[lowest_cell(s)] = d + 1;
        if (found < 2) std::memcpy(solutions[found], grid, sizeof grid);
        for (int k = 0; k < nSeen; ++k)
            if (std::memcmp(seen[k], grid, sizeof grid) == 0) return;
        if (nSeen < 2) std::memcpy(seen[nSeen++], grid, sizeof grid);
    }

    // The k-th cell (from the lowest) of a non-empty set.
    static int nth_cell(CellSet s, int k) {
        for (; k > 0; --k) s &= s - 1;
        return lowest_cell(s);
    }

    MATRIX_ENGINE_CLONES int count(const Board& from, int limit, int found) {
        if (budget < 1 || outOfTime) {
            --budget;
            return kOutOfBudget;
        }
        --budget;
        if (runLeft == 0) return kRunOver;
        if (runLeft > 0) --runLeft;
        if (++nodes % kClockEvery == 0 && ((stop && __atomic_load_n(stop, __ATOMIC_RELAXED)) ||
                                           (deadline != Clock::time_point::max() && Clock::now() >= deadline) ||
                                           (cpuUntilNs > 0 && thread_cpu_ns() >= cpuUntilNs))) {
            outOfTime = true;
            return kOutOfBudget;
        }
        if (nodes == kStrongAfterNodes) strong = true;
        Board b = from;
        if (!propagate_all(b)) return 0;
        const CellSet open = kAllCells & ~b.solved;
        if (open == 0) {
            note(b, found);
            return 1;
        }
        if (limit < 1) return 0;

        // Candidate count per cell as a 4-bit sliced counter; pick the first
        // open cell with the smallest count (every open cell has two or more).
        Bands c0 = {0, 0, 0, 0}, c1 = c0, c2 = c0, c3 = c0;
        for (int d = 0; d < 9; ++d) {
            const Bands x = to_bands(b.digit[d]);
            const Bands t0 = c0 & x;
            c0 ^= x;
            const Bands t1 = c1 & t0;
            c1 ^= t0;
            c3 |= c2 & t1;
            c2 ^= t1;
        }
        const Bands openBands = to_bands(open);
        Bands pickBands = {0, 0, 0, 0};
        int fewest = 2;
        for (; fewest <= 9; ++fewest) {
            pickBands = openBands & ((fewest & 1) ? c0 : ~c0) & ((fewest & 2) ? c1 : ~c1) & ((fewest & 4) ? c2 : ~c2) &
                        ((fewest & 8) ? c3 : ~c3);
            if (any_bit(pickBands)) break;
        }
        const CellSet pick = from_bands(pickBands);

        int total = 0;
        const int shift = rng ? static_cast<int>(next() % 9) : 0;
        if (strong && fewest > 2) {
            // A digit with two places left in a unit splits the search in two.
            for (int k = 0, d = shift; k < 9; ++k, d = d == 8 ? 0 : d + 1) {
                for (uint32_t m = ~b.done[d] & ((uint32_t{1} << ops.unitCount) - 1); m; m &= m - 1) {
                    const CellSet x = b.digit[d] & ops.units[__builtin_ctz(m)];
                    const CellSet rest = x & (x - 1);
                    if (rest == 0 || (rest & (rest - 1)) != 0) continue;
                    const bool swap = rng && (next() & 1);
                    const int cells[2] = {lowest_cell(swap ? rest : x & ~rest), lowest_cell(swap ? x & ~rest : rest)};
                    for (int i = 0; i < 2 && total < limit; ++i) {
                        Board child = b;
                        place(ops, child, cells[i], d);
                        int r = count(child, limit - total, found + total);
                        if (r < 0) return r;
                        total += r;
                    }
                    return total;
                }
            }
        }

        int cell;
        if (rng) {
            const uint64_t lo = static_cast<uint64_t>(pick), hi = static_cast<uint64_t>(pick >> 64);
            cell = nth_cell(pick, static_cast<int>(next() % static_cast<uint32_t>(__builtin_popcountll(lo) +
                                                                                  __builtin_popcountll(hi))));
        } else {
            cell = lowest_cell(pick);
        }
        const CellSet bit = cell_bit(cell);
        for (int k = 0, d = shift; k < 9 && total < limit; ++k, d = d == 8 ? 0 : d + 1) {
            if (!(b.digit[d] & bit)) continue;
            Board child = b;
            place(ops, child, cell, d);
            int r = count(child, limit - total, found + total);
            if (r < 0) return r;
            total += r;
        }
        return total;
    }

    // The count with restarts (see kFirstRunNodes) for limits of one or two.
    // A non-zero seed shuffles the order from the first run on.
    int run(const Board& b, int limit, int found, uint32_t seed = 0, long room = kFirstRunNodes) {
        if (limit < 1 || limit > 2) return count(b, limit, found);
        const bool randomOrder = seed != 0;
        if (randomOrder) {
            rng = seed | 1u;
            strong = true;
        } else {
            seed = 0x9E3779B9u;
        }
        for (;;) {
            runLeft = room;
            const int r = count(b, limit, found);
            if (r != kRunOver) return r;  // a run that ended is the exact answer
            if (nSeen >= limit) {
                for (int k = 0; k < limit && found + k < 2; ++k)
                    std::memcpy(solutions[found + k], seen[k], sizeof seen[k]);
                return limit;
            }
            seed = seed * 1664525u + 1013904223u;
            rng = seed | 1u;
            strong = true;
            // A search for any one completion has nothing to prove: its runs
            // stay short, so no unlucky run costs much.
            if (!randomOrder) room *= 2;
        }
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
    return count_completions_collect(ops, candidates, placed, limit, solutions, found, budget, Clock::time_point::max());
}

namespace {

// The search's start from candidate and placed sets; false when the placed
// candidates already clash (a cell placed twice, one digit twice in a unit).
inline bool start_board(const Ops& ops, const Vec& candidates, const Vec& placed, Board& b) {
    b = Board{};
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
            for (int d = 0; d < 9; ++d) b.digit[d] |= (m >> d & 1u) ? cell_bit(c) : 0;
        }
    }
    if (ops.classic) {
        // The placed candidates all at once, a digit at a time, in band form.
        CellSet clues[9] = {}, clueCells = 0;
        bool dead = false;
        for (int k = 0; k < kVecWords; ++k)
            for (uint64_t w = placed.w[k]; w; w &= w - 1) {
                const int i = 64 * k + __builtin_ctzll(w), c = i / 9;
                dead |= (clueCells & cell_bit(c)) != 0;  // a cell placed twice
                clues[i % 9] |= cell_bit(c);
                clueCells |= cell_bit(c);
            }
        for (int d = 0; d < 9; ++d) {
            const Bands f = to_bands(clues[d]);
            const HouseCounts h = house_counts(f);
            dead |= any_bit(h.rowMany | h.boxMany | h.colMany);  // a digit twice in a house
            b.digit[d] = (b.digit[d] & ~clueCells & ~from_bands(house_cells(h.rowAny, h.boxAny, h.colAny))) | clues[d];
            b.done[d] = house_units(h);
        }
        b.solved = clueCells;
        return !dead;
    }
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
    return !dead;
}

}  // namespace

int count_completions_collect(const Ops& ops, Vec candidates, Vec placed, int limit, int solutions[][81], int found,
                              long& budget, Clock::time_point deadline) {
    return count_completions_collect(ops, candidates, placed, limit, solutions, found, budget, deadline, 0);
}

int count_completions_collect(const Ops& ops, Vec candidates, Vec placed, int limit, int solutions[][81], int found,
                              long& budget, Clock::time_point deadline, int64_t cpuUntilNs) {
    Board b;
    // A clash among the placed candidates has no completion; the search
    // would only reach that later.
    if (!start_board(ops, candidates, placed, b)) {
        if (budget < 1) {
            --budget;
            return -1;
        }
        --budget;
        return 0;
    }
    Search s{ops, solutions, budget, deadline};
    s.cpuUntilNs = cpuUntilNs;
    return s.run(b, limit, found);
}

bool random_completion(const Ops& ops, Vec candidates, Vec placed, uint32_t seed, int out[81], long& budget,
                       Clock::time_point deadline, const uint8_t* stop) {
    Board b;
    if (!start_board(ops, candidates, placed, b)) return false;
    int rows[2][81];
    Search s{ops, rows, budget, deadline};
    s.stop = stop;
    if (s.run(b, 1, 0, seed ? seed : 0x2545F491u, kRandomRunNodes) != 1) return false;
    std::memcpy(out, rows[0], sizeof rows[0]);
    return true;
}

bool forced_by_propagation(const Ops& ops, const Vec& placed, int cell, int digit) {
    Vec all;
    for (int k = 0; k < kVecWords; ++k) all.w[k] = ~uint64_t{0};
    all.w[kVecWords - 1] = (uint64_t{1} << (kCandidateCount - 704)) - 1;
    Board b;
    if (!start_board(ops, all, placed, b)) return false;
    long room = 1;
    int rows[2][81];
    Search s{ops, rows, room, Clock::time_point::max()};
    s.strong = true;
    if (!s.propagate_all(b)) return false;  // no completion at all: not this question
    const CellSet bit = cell_bit(cell);
    if (!(b.digit[digit - 1] & bit)) return false;
    for (int d = 0; d < 9; ++d) {
        if (d == digit - 1 || !(b.digit[d] & bit)) continue;
        Board child = b;
        place(ops, child, cell, d);
        if (s.propagate_all(child)) return false;
    }
    return true;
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

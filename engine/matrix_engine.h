// Completion counting over a 729-candidate constraint matrix: any region map,
// with or without the two diagonals as extra houses.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace matrix_engine {

constexpr int kCandidateCount = 729;
constexpr int kVecWords = 12;
constexpr int kMaxUnits = 29;

// Candidate index of (cell 0..80, digit 1..9); a cell's nine are consecutive.
constexpr int candidate_index(int cell, int digit) { return cell * 9 + digit - 1; }

// A set of candidates: bit i of the 768 is candidate i.
struct Vec {
    uint64_t w[kVecWords] = {};

    bool test(int i) const { return (w[i >> 6] >> (i & 63)) & 1u; }
    void set(int i) { w[i >> 6] |= uint64_t{1} << (i & 63); }
    void reset(int i) { w[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
    bool empty() const {
        uint64_t any = 0;
        for (uint64_t x : w) any |= x;
        return any == 0;
    }
    bool intersects(const Vec& o) const {
        uint64_t any = 0;
        for (int k = 0; k < kVecWords; ++k) any |= w[k] & o.w[k];
        return any != 0;
    }
    int count() const {
        int n = 0;
        for (uint64_t x : w) n += __builtin_popcountll(x);
        return n;
    }
    // The nine candidate bits of a cell as bits 0..8 (bit d-1 for digit d).
    unsigned cell_bits(int cell) const {
        int off = cell * 9, k = off >> 6, sh = off & 63;
        uint64_t v = w[k] >> sh;
        if (sh > 55) v |= w[k + 1] << (64 - sh);
        return static_cast<unsigned>(v) & 0x1FFu;
    }
    Vec& operator|=(const Vec& o) {
        for (int k = 0; k < kVecWords; ++k) w[k] |= o.w[k];
        return *this;
    }
    Vec& operator&=(const Vec& o) {
        for (int k = 0; k < kVecWords; ++k) w[k] &= o.w[k];
        return *this;
    }
    Vec& subtract(const Vec& o) {
        for (int k = 0; k < kVecWords; ++k) w[k] &= ~o.w[k];
        return *this;
    }
    bool operator==(const Vec&) const = default;
};

// 81 cells in a 128-bit word: the search's working form. The 27 cells of
// band b (rows 3b..3b+2, row-major) sit in bits 32b..32b+26, so a set is also
// three 27-bit words the plain box map works on directly; a higher cell always
// has a higher bit.
using CellSet = unsigned __int128;

constexpr CellSet cell_bit(int c) { return CellSet{1} << (c + 5 * (c / 27)); }
constexpr CellSet kAllCells = (CellSet{(uint64_t{1} << 27) - 1} | CellSet{(uint64_t{1} << 27) - 1} << 32 |
                               CellSet{(uint64_t{1} << 27) - 1} << 64);
inline int lowest_cell(CellSet s) {
    const uint64_t lo = static_cast<uint64_t>(s);
    const int bit = lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(static_cast<uint64_t>(s >> 64));
    return bit - 5 * (bit >> 5);
}

// The compiled constraints of one region map and variant.
struct Ops {
    // Per candidate: what placing it rules out (the cell's other digits, the
    // same digit in every peer).
    std::vector<Vec> conflicts;
    // Per unit u and digit d at u * 9 + d - 1: that digit's candidates in u.
    std::vector<Vec> unitDigits;
    int32_t unitCount = 0;
    // The same relations as cell sets.
    CellSet peers[81] = {};
    CellSet units[kMaxUnits] = {};
    uint32_t cellUnits[81] = {};  // bit u: the cell lies in unit u
    uint32_t peerUnits[81] = {};  // bit u: some peer of the cell lies in unit u
    // The plain 3x3 box map without diagonals, which the search propagates
    // in its own band form (three 27-bit words a digit).
    bool classic = false;
};

using OpsHandle = std::shared_ptr<const Ops>;

// The compiled constraints for this map, from the process-wide cache. The
// handle keeps them alive for as long as the caller holds it, even when the
// cache has dropped the entry meanwhile. Region ids outside 0..8 put a cell
// into no region.
OpsHandle compile(bool x, const int groups[9][9]);

// Completions of (candidates, placed), at most `limit`; -1 when the node budget
// ran out. Completions go to solutions[found], solutions[found + 1], ... while
// the row index is below 2 (the caller provides two rows).
int count_completions_collect(const Ops& ops, Vec candidates, Vec placed, int limit, int solutions[][81], int found,
                              long& budget);
// The same, also giving up (-1) once the clock passes `deadline`; the clock is
// read every thousand nodes or so.
using Clock = std::chrono::steady_clock;
int count_completions_collect(const Ops& ops, Vec candidates, Vec placed, int limit, int solutions[][81], int found,
                              long& budget, Clock::time_point deadline);
// The same, also giving up once the calling thread has used cpuUntilNs of
// CPU time (thread_cpu_ns; 0: no limit), which a busy machine does not
// shorten the way it does wall time.
int count_completions_collect(const Ops& ops, Vec candidates, Vec placed, int limit, int solutions[][81], int found,
                              long& budget, Clock::time_point deadline, int64_t cpuUntilNs);
int64_t thread_cpu_ns();

// One completion of (candidates, placed), found in an order shuffled from
// `seed`, as digits 1..9 in out; false when there is none, or when the node
// budget, the deadline or the flag `stop` (may be null; set by another
// thread) ends the search first.
bool random_completion(const Ops& ops, Vec candidates, Vec placed, uint32_t seed, int out[81], long& budget,
                       Clock::time_point deadline, const uint8_t* stop);

// Whether the digit (1..9) is the only one `cell` can hold in any completion
// of `placed` (every other candidate open), as far as singles and locked
// candidates show: each other digit there runs into a contradiction. False
// when they do not settle it, and when `placed` has no completion at all.
bool forced_by_propagation(const Ops& ops, const Vec& placed, int cell, int digit);

// Places every forced single (naked, and hidden when asked) until none is left.
// Two forced singles that rule each other out empty `candidates` completely.
void singles_fix(const Ops& ops, Vec& candidates, Vec& placed, bool hidden);

// True when a cell has no candidate or a unit has no candidate for a digit.
bool contradiction(const Ops& ops, const Vec& candidates, const Vec& placed);

// Bound of the compile cache (least recently used entries go first).
constexpr std::size_t kDefaultCacheCapacity = 64;
void set_cache_capacity(std::size_t entries);
std::size_t cache_size();

}  // namespace matrix_engine

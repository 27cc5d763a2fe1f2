// A three-level ladder for the classifier's tests (basic elimination, hidden
// singles, locked candidates), run the way the engine's ladder runs: every
// level to a standstill before the next is tried, counters per technique.
// Harder levels find nothing here.
#pragma once

#include <cstring>

#include "Puzzle.h"
#include "puzzle_classify.h"

namespace testladder {

inline bool all_solved(const Puzzle& p) {
    for (const PUZZLE_CELL& c : p.cells)
        if (__builtin_popcount(c.marks) != 1) return false;
    return true;
}

inline bool apply(Puzzle& p, int level) {
    for (PUZZLE_CELL& c : p.cells) {
        if (__builtin_popcount(c.marks) == 1) continue;
        if (level == 1 ? p.simplify_cell_using_digits(&c) : p.simplify_cell_by_restriction(&c)) return true;
    }
    return level == 2 && p.cell_form_restriction_once();
}

inline int recurse(Puzzle& p, int level) {
    if (p.is_cancelled()) return 5;
    if (level == 0) {
        if (!p.exhaustive_simple_elimination()) return 2;
        ++p.counters[0];
        return all_solved(p) ? 0 : 1;
    }
    for (;;) {
        int r = recurse(p, level - 1);
        if (r == 0 || r == 5) return r;
        if (!apply(p, level)) return r;
        ++p.counters[level];
        if (all_solved(p)) return 0;
    }
}

inline int solve(Puzzle& p, METHOD_TYPE m) {
    std::memset(p.counters, 0, sizeof p.counters);
    for (const PUZZLE_CELL& c : p.cells) p.counters[29] += c.given & 1;
    int r = recurse(p, m == NAKED_SINGLES ? 0 : m == HIDDEN_SINGLES ? 1 : 2);
    p.counters[28] = r != 0;
    for (PUZZLE_CELL& c : p.cells) c.given &= 1;
    return r;
}

struct Installed {
    Installed() { set_classify_ladder(&solve); }
    ~Installed() { set_classify_ladder(nullptr); }
};

}  // namespace testladder

// Soundness harness for solving techniques: drives boards with known
// solutions through a small ladder (basic elimination, hidden singles,
// pointing/claiming, then the techniques under test) and checks after every
// step that no cell lost its solution digit.
//
// Plugging a technique in takes one line in a test:
//   soundness::expect_sound({{"x-wing", [](Puzzle& p) { return p.simplify_once_fish_methods(X_WING); }}});
// Techniques are tried in the order given, after the floor, and the ladder
// restarts from the floor after every success, as the solver does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board_helpers.h"

namespace soundness {

struct Technique {
    std::string name;
    std::function<bool(Puzzle&)> apply;
    bool mustFire = true;  // the run fails when this step never removed anything
};

struct Board {
    std::string label;
    Matrix<int, 9> groups;
    int adjacency = ADJACENCY_REGULAR;
    int mapType = MAP_SQUARE;
    std::string solution;   // 81 digits
    std::string clues;      // 81 characters; used when candidates is empty
    std::vector<uint32_t> candidates;  // generated state: 81 masks, each holding the solution digit
};

struct Report {
    int boards = 0;
    int unsound = 0;  // steps that removed a solution digit
    std::map<std::string, int> firings;
    std::string firstFailure;
    std::string summary() const {
        return std::to_string(boards) + " boards, " + std::to_string(unsound) + " unsound eliminations";
    }
};

// A jigsaw map of nine connected regions for the irregular boards.
inline Matrix<int, 9> jigsaw_map() {
    return testboard::map_from_string(
        "000011122001111123045122223045555223044555333644445733648887773666888777666688877");
}

// The fixture's 17-clue puzzles, then generated candidate states on all four
// kinds of board (square, square X, irregular, irregular X), each from a
// solution with its digits relabelled: random clue sets, and random
// candidate states that hold the solution.
inline const std::vector<Board>& boards() {
    static const std::vector<Board> all = [] {
        std::vector<Board> out;
        std::vector<std::string> fixtureSolutions;
        for (const std::string& clues : testboard::fixture_lines("sudoku17.txt")) {
            Board b;
            b.label = "17-clue " + clues;
            b.groups = testboard::box_map();
            b.clues = clues;
            b.solution = testboard::reference_solve(clues);
            fixtureSolutions.push_back(b.solution);
            out.push_back(b);
        }
        std::mt19937 rng(20261216);
        // Base solutions (searching the irregular ones takes seconds, so they
        // are written out; the harness test checks them); square boards
        // without diagonals start from the fixture's solutions.
        struct Kind {
            const char* name;
            Matrix<int, 9> groups;
            int adjacency, mapType;
            const char* solution;
        };
        const Kind kinds[] = {
            {"square", testboard::box_map(), ADJACENCY_REGULAR, MAP_SQUARE, nullptr},
            {"square X", testboard::box_map(), ADJACENCY_X, MAP_SQUARE,
             "123456789456789123789123456935241867617538294842697531298314675371865942564972318"},
            {"irregular", jigsaw_map(), ADJACENCY_REGULAR, MAP_IRREGULAR,
             "123456789561289437759314268894621573942873651237165894386547912415798326678932145"},
            {"irregular X", jigsaw_map(), ADJACENCY_X, MAP_IRREGULAR,
             "123456789561239478739824561896742135952183647247615893684597312415378926378961254"}};
        for (const Kind& k : kinds) {
            for (int n = 0; n < 60; ++n) {
                const std::string& base = k.solution ? std::string(k.solution) : fixtureSolutions[n % fixtureSolutions.size()];
                int relabel[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
                std::shuffle(relabel + 1, relabel + 10, rng);
                Board b;
                b.label = std::string("generated ") + k.name + " #" + std::to_string(n);
                b.groups = k.groups;
                b.adjacency = k.adjacency;
                b.mapType = k.mapType;
                b.solution = base;
                for (char& ch : b.solution) ch = static_cast<char>('0' + relabel[ch - '0']);
                b.clues.assign(81, '0');
                std::uniform_real_distribution<double> u(0.0, 1.0);
                if (n % 2 == 0) {
                    // Random clues from the solution: solvable, not always
                    // uniquely, and stuck at every depth of the ladder.
                    int order[81];
                    for (int i = 0; i < 81; ++i) order[i] = i;
                    std::shuffle(order, order + 81, rng);
                    const int count = 20 + n % 12;
                    for (int i = 0; i < count; ++i) b.clues[order[i]] = b.solution[order[i]];
                    out.push_back(b);
                    continue;
                }
                // A random candidate state: each digit gets its own density,
                // so that some digits are scarce (pointing, fish, chains)
                // while dense ones keep the board from falling to singles.
                b.candidates.resize(81);
                double density[10];
                for (int d = 1; d <= 9; ++d) density[d] = 0.1 + 0.7 * u(rng);
                for (int i = 0; i < 81; ++i) {
                    const uint32_t bit = 1u << (b.solution[i] - '0');
                    if (u(rng) < 0.12) {
                        b.clues[i] = b.solution[i];
                        b.candidates[i] = bit;
                        continue;
                    }
                    uint32_t mask = bit;
                    for (int d = 1; d <= 9; ++d)
                        if (u(rng) < density[d]) mask |= 1u << d;
                    b.candidates[i] = mask;
                }
                out.push_back(b);
            }
        }
        return out;
    }();
    return all;
}

// True when the 81 digits fill every row, column, group and, with x, both
// diagonals with 1..9.
inline bool valid_solution(const std::string& sol, const Matrix<int, 9>& groups, bool x) {
    if (sol.size() != 81) return false;
    uint32_t seen[29] = {};
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, c = i % 9, d = sol[i] - '0';
        if (d < 1 || d > 9) return false;
        const uint32_t bit = 1u << d;
        seen[r] |= bit;
        seen[9 + c] |= bit;
        seen[18 + groups[r][c]] |= bit;
        if (x && r == c) seen[27] |= bit;
        if (x && r + c == 8) seen[28] |= bit;
    }
    for (int u = 0; u < (x ? 29 : 27); ++u)
        if (seen[u] != kAllMarks) return false;
    return true;
}

inline void load(Puzzle& p, const Board& b) {
    testboard::load_clues(p, b.clues, b.groups, b.adjacency, b.mapType);
    if (b.candidates.empty()) return;
    for (int i = 0; i < 81; ++i) p.cells[i].marks = b.candidates[i];
}

inline int open_cell_count(const Puzzle& p) {
    int n = 0;
    for (const PUZZLE_CELL& c : p.cells) n += __builtin_popcount(c.marks) != 1;
    return n;
}

// The ladder's easy floor: basic elimination, then the first hidden single,
// then the first cell whose pointing/claiming removes something.
inline std::vector<Technique> floor_techniques() {
    return {
        {"basic elimination", [](Puzzle& p) { return p.exhaustive_simple_elimination(); }, false},
        {"hidden single",
         [](Puzzle& p) {
             for (PUZZLE_CELL& c : p.cells)
                 if (__builtin_popcount(c.marks) != 1 && p.simplify_cell_using_digits(&c)) return true;
             return false;
         },
         false},
        {"pointing/claiming",
         [](Puzzle& p) {
             for (PUZZLE_CELL& c : p.cells)
                 if (__builtin_popcount(c.marks) != 1 && p.simplify_cell_by_restriction(&c)) return true;
             return false;
         },
         false},
    };
}

// Applies the first step of the ladder that changes something, over and over,
// until none does (or the board is solved); returns the number of steps.
inline int drive(Puzzle& p, const std::vector<Technique>& ladder) {
    int steps = 0;
    for (; steps < 5000 && open_cell_count(p) > 0; ++steps) {
        bool fired = false;
        for (const Technique& t : ladder)
            if ((fired = t.apply(p))) break;
        if (!fired) break;
    }
    return steps;
}

// Drives every board until it is solved or stuck.
inline Report run(const std::vector<Technique>& underTest,
                  const std::vector<Technique>& floor = floor_techniques()) {
    std::vector<Technique> ladder = floor;
    ladder.insert(ladder.end(), underTest.begin(), underTest.end());
    Report report;
    for (const Board& b : boards()) {
        ++report.boards;
        auto p = testboard::new_puzzle();
        load(*p, b);
        for (int step = 0; step < 5000; ++step) {
            const Technique* fired = nullptr;
            for (const Technique& t : ladder) {
                if (t.apply(*p)) {
                    fired = &t;
                    break;
                }
            }
            if (!fired) break;
            ++report.firings[fired->name];
            if (testboard::unsound_cells(*p, b.solution) > 0) {
                if (report.unsound++ == 0)
                    report.firstFailure = fired->name + " removed a solution digit on " + b.label;
                break;
            }
            if (open_cell_count(*p) == 0) break;
        }
    }
    return report;
}

// Runs the harness, prints "N boards, 0 unsound eliminations" and fails on
// any unsound step or on a technique under test that never fired.
inline Report expect_sound(const std::vector<Technique>& underTest,
                           const std::vector<Technique>& floor = floor_techniques()) {
    Report r = run(underTest, floor);
    std::printf("%s\n", r.summary().c_str());
    for (const auto& [name, count] : r.firings) std::printf("  %s: %d steps\n", name.c_str(), count);
    EXPECT_EQ(r.unsound, 0) << r.firstFailure;
    for (const Technique& t : underTest)
        if (t.mustFire) EXPECT_GT(r.firings[t.name], 0) << t.name << " never fired";
    return r;
}

}  // namespace soundness

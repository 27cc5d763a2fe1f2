// Candidate boards for the pattern-technique tests: a filler mask everywhere,
// then the cells of the pattern, and a check of exactly which cells changed.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board_helpers.h"

namespace pattern {

struct Board {
    std::vector<std::string> tokens;

    explicit Board(const std::string& filler) : tokens(81, filler) {}

    Board& set(int r, int c, const std::string& marks) {
        tokens[r * 9 + c] = marks;
        return *this;
    }
    std::string text() const {
        std::string s;
        for (const auto& t : tokens) s += t + ' ';
        return s;
    }
    void load(Puzzle& p, int adjacency = ADJACENCY_REGULAR) const {
        testboard::load_candidates(p, text(), testboard::box_map(), adjacency);
    }
};

inline int cell(int r, int c) { return r * 9 + c; }

// Every cell named in `changed` now holds the given marks; every other cell
// still holds what the board started with.
inline void expect_changes(const Puzzle& p, const Board& before, const std::map<int, std::string>& changed) {
    for (int i = 0; i < 81; ++i) {
        auto it = changed.find(i);
        const std::string& want = it != changed.end() ? it->second : before.tokens[i];
        EXPECT_EQ(testboard::marks_of(p, i), want) << "cell r" << i / 9 << "c" << i % 9;
    }
}

inline bool all_answers_zero(const Puzzle& p) {
    for (const PUZZLE_CELL& c : p.cells)
        if (c.answer != 0) return false;
    return true;
}

}  // namespace pattern

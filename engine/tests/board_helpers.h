// Test helpers: boards from clue strings or candidate grids, a plain
// reference solver, and the soundness check used by the technique tests.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Puzzle.h"

namespace testboard {

struct PuzzleDeleter {
    void operator()(Puzzle* p) const {
        if (!p) return;
        std::free(p->are_neighbors_array);
        std::free(p);
    }
};
using PuzzlePtr = std::unique_ptr<Puzzle, PuzzleDeleter>;

inline PuzzlePtr new_puzzle() { return PuzzlePtr(static_cast<Puzzle*>(std::calloc(1, sizeof(Puzzle)))); }

inline Matrix<int, 9> box_map() {
    Matrix<int, 9> m{};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) m[r][c] = r / 3 * 3 + c / 3;
    return m;
}

// 81 region digits '0'..'8', row-major.
inline Matrix<int, 9> map_from_string(const std::string& s) {
    if (s.size() != 81) throw std::invalid_argument("map needs 81 characters");
    Matrix<int, 9> m{};
    for (int i = 0; i < 81; ++i) m[i / 9][i % 9] = s[i] - '0';
    return m;
}

// Fills houseMeetsGroup from the cells' groups (rows, columns, both diagonals).
inline void fill_house_meets_group(Puzzle& p) {
    std::memset(p.houseMeetsGroup, 0, sizeof p.houseMeetsGroup);
    for (const PUZZLE_CELL& c : p.cells) {
        p.houseMeetsGroup[0][c.row][c.group] = 1;
        p.houseMeetsGroup[1][c.col][c.group] = 1;
        if (c.mainDiagonal == 0) p.houseMeetsGroup[2][0][c.group] = 1;
        if (c.antiDiagonal == 0) p.houseMeetsGroup[3][0][c.group] = 1;
    }
}

inline void lay_out(Puzzle& p, const Matrix<int, 9>& groups, int adjacency, int mapType) {
    p.setup(groups);
    p.adjacency = adjacency;
    p.mapType = mapType;
    p.define_are_neighbors_array();
    fill_house_meets_group(p);
}

// Solving state from 81 clue characters ('1'..'9' clue, anything else open).
inline void load_clues(Puzzle& p, const std::string& clues, const Matrix<int, 9>& groups = box_map(),
                       int adjacency = ADJACENCY_REGULAR, int mapType = MAP_SQUARE) {
    if (clues.size() != 81) throw std::invalid_argument("clues need 81 characters");
    lay_out(p, groups, adjacency, mapType);
    for (int i = 0; i < 81; ++i) {
        PUZZLE_CELL& c = p.cells[i];
        int d = clues[i] >= '1' && clues[i] <= '9' ? clues[i] - '0' : 0;
        c.digit = d ? 1 << d : 0;
        c.given = d ? 1 : 0;
        c.marks = d ? 1u << d : kAllMarks;
    }
}

// Solving state from a candidate grid: 81 whitespace-separated tokens of digits,
// row-major. A one-digit token is a placed cell whose digit is already struck
// from its peers (given bits 0 and 1 set).
inline void load_candidates(Puzzle& p, const std::string& grid, const Matrix<int, 9>& groups = box_map(),
                            int adjacency = ADJACENCY_REGULAR, int mapType = MAP_SQUARE) {
    std::istringstream in(grid);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    if (tokens.size() != 81) throw std::invalid_argument("candidate grid needs 81 tokens");
    lay_out(p, groups, adjacency, mapType);
    for (int i = 0; i < 81; ++i) {
        uint32_t mask = 0;
        for (char ch : tokens[i])
            if (ch >= '1' && ch <= '9') mask |= 1u << (ch - '0');
        PUZZLE_CELL& c = p.cells[i];
        c.marks = mask;
        bool single = mask && !(mask & (mask - 1));
        c.digit = single ? static_cast<int32_t>(mask) : 0;
        c.given = single ? 3 : 0;
    }
}

// Candidate mask of a cell as a digit string, e.g. "127".
inline std::string marks_of(const Puzzle& p, int cell) {
    std::string s;
    for (int d = 1; d <= 9; ++d)
        if (p.cells[cell].marks & (1u << d)) s += static_cast<char>('0' + d);
    return s;
}

// Plain backtracking reference solver, independent of the engine: returns the
// first solution as 81 digits, or "" when there is none.
inline std::string reference_solve(const std::string& clues, const Matrix<int, 9>& groups = box_map(),
                                   bool x = false) {
    int grid[81];
    for (int i = 0; i < 81; ++i) grid[i] = clues[i] >= '1' && clues[i] <= '9' ? clues[i] - '0' : 0;
    auto ok = [&](int cell, int d) {
        int r = cell / 9, c = cell % 9, g = groups[r][c];
        for (int j = 0; j < 81; ++j) {
            if (j == cell || grid[j] != d) continue;
            int rj = j / 9, cj = j % 9;
            if (rj == r || cj == c || groups[rj][cj] == g) return false;
            if (x && r == c && rj == cj) return false;
            if (x && r + c == 8 && rj + cj == 8) return false;
        }
        return true;
    };
    for (int i = 0; i < 81; ++i)
        if (grid[i] && !ok(i, grid[i])) return "";
    std::vector<int> open;
    for (int i = 0; i < 81; ++i)
        if (!grid[i]) open.push_back(i);
    size_t k = 0;
    while (k < open.size()) {
        int cell = open[k];
        int d = grid[cell] + 1;
        while (d <= 9 && !ok(cell, d)) ++d;
        if (d <= 9) {
            grid[cell] = d;
            ++k;
        } else {
            grid[cell] = 0;
            if (k == 0) return "";
            --k;
        }
    }
    std::string out(81, '0');
    for (int i = 0; i < 81; ++i) out[i] = static_cast<char>('0' + grid[i]);
    return out;
}

// Cells whose candidates no longer hold their solution digit.
inline int unsound_cells(const Puzzle& p, const std::string& solution) {
    int bad = 0;
    for (int i = 0; i < 81; ++i)
        if (!(p.cells[i].marks & (1u << (solution[i] - '0')))) ++bad;
    return bad;
}

}  // namespace testboard

// Test helpers: boards from clue strings or candidate grids, a plain
// reference solver, and the soundness check used by the technique tests.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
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

// An irregular map on which `solution` (valid on the box map) stays valid:
// boxes 0/1, 4/5 and 7/8 trade one cell each across their shared edge, two
// cells holding the same digit, so every region still holds all nine digits
// and stays connected.
inline Matrix<int, 9> jigsaw_for(const std::string& solution) {
    Matrix<int, 9> m = box_map();
    for (int left : {0, 4, 7}) {
        int band = left / 3 * 3, col = left % 3 * 3 + 2;
        bool done = false;
        for (int r = band; r < band + 3 && !done; ++r)
            for (int r2 = band; r2 < band + 3 && !done; ++r2)
                if (r2 != r && solution[r * 9 + col] == solution[r2 * 9 + col + 1]) {
                    m[r][col] = left + 1;
                    m[r2][col + 1] = left;
                    done = true;
                }
    }
    return m;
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

// Solving state from 81 candidate masks (bits 1..9), row-major. A cell with
// one candidate counts as placed and already struck from its peers (given
// bits 0 and 1 set).
inline void load_masks(Puzzle& p, const std::vector<uint32_t>& masks, const Matrix<int, 9>& groups = box_map(),
                       int adjacency = ADJACENCY_REGULAR, int mapType = MAP_SQUARE) {
    if (masks.size() != 81) throw std::invalid_argument("need 81 masks");
    lay_out(p, groups, adjacency, mapType);
    for (int i = 0; i < 81; ++i) {
        const uint32_t mask = masks[i] & kAllMarks;
        PUZZLE_CELL& c = p.cells[i];
        c.marks = mask;
        const bool single = mask && !(mask & (mask - 1));
        c.digit = single ? static_cast<int32_t>(mask) : 0;
        c.given = single ? 3 : 0;
    }
}

// Solving state from a pencil-mark grid: 81 whitespace-separated tokens of
// digits, row-major ("127" = candidates 1, 2, 7). Frame tokens made only of
// '|', '+', '-', '=' and '*' are skipped, so a printed grid such as
//   1 2 3 | 456 ...
//   ------+-----...
// reads as it is. A one-digit token is a placed cell (see load_masks).
inline void load_candidates(Puzzle& p, const std::string& grid, const Matrix<int, 9>& groups = box_map(),
                            int adjacency = ADJACENCY_REGULAR, int mapType = MAP_SQUARE) {
    std::istringstream in(grid);
    std::vector<uint32_t> masks;
    for (std::string t; in >> t;) {
        if (t.find_first_not_of("|+-=*") == std::string::npos) continue;
        uint32_t mask = 0;
        for (char ch : t)
            if (ch >= '1' && ch <= '9') mask |= 1u << (ch - '0');
        masks.push_back(mask);
    }
    if (masks.size() != 81) throw std::invalid_argument("candidate grid needs 81 tokens");
    load_masks(p, masks, groups, adjacency, mapType);
}

// Strikes every clue's digit from its peers' candidates (what basic
// elimination does first; brute force expects it done).
inline void strike_clues_from_peers(Puzzle& p) {
    for (int a = 0; a < 81; ++a) {
        if (!(p.cells[a].given & 1)) continue;
        for (int b = 0; b < 81; ++b)
            if (b != a && p.are_neighbors(&p.cells[a], &p.cells[b])) p.cells[b].marks &= ~p.cells[a].marks;
    }
}

// Lines of a committed fixture file under engine/tests/fixtures (blank lines
// and lines starting with '#' skipped).
inline std::vector<std::string> fixture_lines(const std::string& name) {
    std::ifstream in(std::string(ENGINE_FIXTURE_DIR) + "/" + name);
    if (!in) throw std::runtime_error("missing fixture " + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

// Candidate mask of a cell as a digit string, e.g. "127".
inline std::string marks_of(const Puzzle& p, int cell) {
    std::string s;
    for (int d = 1; d <= 9; ++d)
        if (p.cells[cell].marks & (1u << d)) s += static_cast<char>('0' + d);
    return s;
}

// Plain reference solver (bitmask backtracking, fewest options first),
// independent of the engine: returns the first solution as 81 digits, or ""
// when there is none.
struct ReferenceSolver {
    int grid[81] = {};
    int unit[81][5];  // row, 9 + column, 18 + group, 27 main and 28 anti diagonal or -1
    uint32_t used[29] = {};

    bool place(int cell, int d) {
        uint32_t bit = 1u << d;
        for (int u : unit[cell])
            if (u >= 0 && (used[u] & bit)) return false;
        for (int u : unit[cell])
            if (u >= 0) used[u] |= bit;
        grid[cell] = d;
        return true;
    }
    void unplace(int cell) {
        uint32_t bit = 1u << grid[cell];
        for (int u : unit[cell])
            if (u >= 0) used[u] &= ~bit;
        grid[cell] = 0;
    }
    uint32_t options(int cell) const {
        uint32_t o = 0;
        for (int u : unit[cell])
            if (u >= 0) o |= used[u];
        return ~o & kAllMarks;
    }
    bool search() {
        int best = -1, bestCount = 10;
        for (int i = 0; i < 81 && bestCount > 1; ++i) {
            if (grid[i]) continue;
            int n = __builtin_popcount(options(i));
            if (n < bestCount) best = i, bestCount = n;
        }
        if (best < 0) return true;
        uint32_t o = options(best);
        for (int d = 1; d <= 9; ++d) {
            if (!(o & (1u << d))) continue;
            place(best, d);
            if (search()) return true;
            unplace(best);
        }
        return false;
    }
};

inline std::string reference_solve(const std::string& clues, const Matrix<int, 9>& groups = box_map(),
                                   bool x = false) {
    ReferenceSolver s;
    for (int i = 0; i < 81; ++i) {
        int r = i / 9, c = i % 9;
        s.unit[i][0] = r;
        s.unit[i][1] = 9 + c;
        s.unit[i][2] = 18 + groups[r][c];
        s.unit[i][3] = x && r == c ? 27 : -1;
        s.unit[i][4] = x && r + c == 8 ? 28 : -1;
    }
    for (int i = 0; i < 81; ++i) {
        int d = clues[i] >= '1' && clues[i] <= '9' ? clues[i] - '0' : 0;
        if (d && !s.place(i, d)) return "";
    }
    if (!s.search()) return "";
    std::string out(81, '0');
    for (int i = 0; i < 81; ++i) out[i] = static_cast<char>('0' + s.grid[i]);
    return out;
}

// Cells whose candidates no longer hold their solution digit.
inline int unsound_cells(const Puzzle& p, const std::string& solution) {
    int bad = 0;
    for (int i = 0; i < 81; ++i)
        if (!(p.cells[i].marks & (1u << (solution[i] - '0')))) ++bad;
    return bad;
}


// Solution of the empty grid of a region map (with the X diagonals when x),
// found by singles propagation and branching on a fewest-candidates cell, in
// short restarts with rotated digit orders (a fixed seed, so results repeat).
// Returns 81 digits, or "" when every restart failed. Far faster than
// reference_solve on empty jigsaw grids, whose plain search can stall.
struct RestartSolver {
    struct Board {
        uint16_t cand[81];
        int8_t grid[81];
    };
    int units[29][9];
    int nUnits;
    int peers[81][40];  // row, column, region and both diagonals: at most 40
    int nPeers[81] = {};
    long nodes = 0, budget = 0;
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    Board result{};

    RestartSolver(const Matrix<int, 9>& groups, bool x) : nUnits(x ? 29 : 27) {
        int fill[29] = {};
        static thread_local bool peer[81][81];
        std::memset(peer, 0, sizeof peer);
        for (int i = 0; i < 81; ++i) {
            int r = i / 9, c = i % 9, g = 18 + groups[r][c];
            units[r][fill[r]++] = i;
            units[9 + c][fill[9 + c]++] = i;
            units[g][fill[g]++] = i;
            if (x && r == c) units[27][fill[27]++] = i;
            if (x && r + c == 8) units[28][fill[28]++] = i;
        }
        for (int u = 0; u < nUnits; ++u)
            for (int i : units[u])
                for (int j : units[u])
                    if (i != j) peer[i][j] = true;
        for (int i = 0; i < 81; ++i)
            for (int j = 0; j < 81; ++j)
                if (peer[i][j]) peers[i][nPeers[i]++] = j;
    }
    int draw(int n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((seed >> 33) % static_cast<uint64_t>(n));
    }
    void place(Board& b, int i, int d) const {
        b.grid[i] = static_cast<int8_t>(d);
        b.cand[i] = 0;
        for (int k = 0; k < nPeers[i]; ++k) b.cand[peers[i][k]] &= static_cast<uint16_t>(~(1u << d));
    }
    bool propagate(Board& b) const {
        for (bool changed = true; changed;) {
            changed = false;
            for (int i = 0; i < 81; ++i) {
                if (b.grid[i]) continue;
                const uint16_t m = b.cand[i];
                if (!m) return false;
                if (!(m & (m - 1))) place(b, i, __builtin_ctz(m)), changed = true;
            }
            for (int u = 0; u < nUnits; ++u) {
                uint16_t once = 0, twice = 0, placed = 0;
                for (int i : units[u]) {
                    if (b.grid[i]) {
                        placed |= static_cast<uint16_t>(1u << b.grid[i]);
                        continue;
                    }
                    twice |= once & b.cand[i];
                    once |= b.cand[i];
                }
                const uint16_t need = static_cast<uint16_t>(kAllMarks & ~placed);
                if (need & ~once) return false;
                for (uint16_t single = once & ~twice & need; single; single &= single - 1) {
                    const int d = __builtin_ctz(single);
                    for (int i : units[u])
                        if (!b.grid[i] && (b.cand[i] & (1u << d))) {
                            place(b, i, d);
                            break;
                        }
                    changed = true;
                }
            }
        }
        return true;
    }
    // 1 solved, 0 none, -1 budget spent.
    int search(Board b) {
        if (++nodes > budget) return -1;
        if (!propagate(b)) return 0;
        int best = -1, bestCount = 10;
        for (int i = 0; i < 81; ++i)
            if (!b.grid[i] && __builtin_popcount(b.cand[i]) < bestCount) best = i, bestCount = __builtin_popcount(b.cand[i]);
        if (best < 0) {
            result = b;
            return 1;
        }
        const int shift = draw(9);
        for (int k = 0; k < 9; ++k) {
            const int d = 1 + (k + shift) % 9;
            if (!(b.cand[best] & (1u << d))) continue;
            Board next = b;
            place(next, best, d);
            if (int r = search(next); r != 0) return r;
        }
        return 0;
    }
};

inline std::string solve_empty_grid(const Matrix<int, 9>& groups, bool x, int restarts = 200, long budget = 2000) {
    RestartSolver s(groups, x);
    RestartSolver::Board empty{};
    for (auto& m : empty.cand) m = static_cast<uint16_t>(kAllMarks);
    for (int k = 0; k < restarts; ++k) {
        s.nodes = 0;
        s.budget = budget;
        const int r = s.search(empty);
        if (r == 0) return "";
        if (r == 1) {
            std::string out(81, '0');
            for (int i = 0; i < 81; ++i) out[i] = static_cast<char>('0' + s.result.grid[i]);
            return out;
        }
    }
    return "";
}

// Every row, column, group and (X) diagonal holds each digit once.
inline bool valid_solution(const Puzzle& p, bool x) {
    uint32_t rows[9] = {}, cols[9] = {}, groups[9] = {}, main = 0, anti = 0;
    for (const PUZZLE_CELL& c : p.cells) {
        uint32_t d = static_cast<uint32_t>(c.digit);
        if (!d || (d & (d - 1)) || (d & ~kAllMarks)) return false;
        if ((rows[c.row] & d) || (cols[c.col] & d) || (groups[c.group] & d)) return false;
        rows[c.row] |= d;
        cols[c.col] |= d;
        groups[c.group] |= d;
        if (x && c.mainDiagonal == 0) {
            if (main & d) return false;
            main |= d;
        }
        if (x && c.antiDiagonal == 0) {
            if (anti & d) return false;
            anti |= d;
        }
    }
    return true;
}

}  // namespace testboard

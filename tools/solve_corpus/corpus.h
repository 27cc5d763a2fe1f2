// Puzzle files for the hint solver's corpus runs, an independent
// backtracking oracle, and stepping one puzzle to completion with the step
// solver while checking every erasure against the oracle's solution.
//
// One puzzle a line, whitespace-separated fields:
//   <81 clues, 1-9 and 0 or . for blanks> [<81 region ids 0-8, or -> [x]]
// No region field (or "-") means the square map; "x" adds the diagonals.
// Empty lines and lines beginning with # are skipped.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "hints/ArrowEngine.h"

struct CorpusPuzzle {
    std::array<int, 81> clues{};
    std::array<int, 81> regions = BoardGeometry::squareRegionIds();
    bool isX = false;
};

// A position for the hint solver's fixtures, tab-separated:
// <81 values> <81 masks, three hex digits each> <81 region ids or -> <x or ->
// [<81 solution digits>]
inline std::string positionLine(const CandidateGrid& g) {
    std::string values, masks, regions;
    static const char* hex = "0123456789abcdef";
    bool square = g.geometry().regionIds() == BoardGeometry::squareRegionIds();
    for (int c = 0; c < 81; ++c) {
        values += static_cast<char>('0' + g.values[c]);
        masks += hex[(g.masks[c] >> 8) & 15];
        masks += hex[(g.masks[c] >> 4) & 15];
        masks += hex[g.masks[c] & 15];
        regions += static_cast<char>('0' + g.geometry().regionIds()[c]);
    }
    return values + "\t" + masks + "\t" + (square ? std::string("-") : regions) + "\t" + (g.geometry().isX() ? "x" : "-");
}

inline std::optional<CandidateGrid> parsePositionLine(const std::string& line) {
    std::istringstream in(line);
    std::string values, masks, regions, flag, solution;
    if (!(in >> values >> masks >> regions >> flag) || values.size() != 81 || masks.size() != 243) return std::nullopt;
    in >> solution;
    std::vector<int> v(81), ids(81);
    const auto square = BoardGeometry::squareRegionIds();
    for (int c = 0; c < 81; ++c) {
        v[c] = values[c] - '0';
        ids[c] = regions == "-" ? square[c] : regions.size() == 81 ? regions[c] - '0' : -1;
    }
    auto grid = CandidateGrid::fromCells(v, ids, flag == "x");
    if (!grid) return std::nullopt;
    for (int c = 0; c < 81; ++c) {
        const int m = std::stoi(masks.substr(c * 3, 3), nullptr, 16);
        if (m & ~CandidateGrid::kAllDigits) return std::nullopt;
        grid->masks[c] = m;
    }
    if (solution.size() == 81) {
        auto digits = std::make_shared<std::array<int, 81>>();
        for (int c = 0; c < 81; ++c) (*digits)[c] = solution[c] >= '1' && solution[c] <= '9' ? solution[c] - '0' : 0;
        grid->solution = digits;
    }
    return grid;
}

inline std::optional<CorpusPuzzle> parseCorpusLine(const std::string& line) {
    std::istringstream in(line);
    std::string clues, regions, flag;
    if (!(in >> clues) || clues[0] == '#' || clues.size() != 81) return std::nullopt;
    CorpusPuzzle p;
    for (int i = 0; i < 81; ++i) {
        const char ch = clues[i];
        if (ch == '.' || ch == '0') p.clues[i] = 0;
        else if (ch >= '1' && ch <= '9') p.clues[i] = ch - '0';
        else return std::nullopt;
    }
    if (in >> regions && regions != "-") {
        if (regions.size() != 81) return std::nullopt;
        std::vector<int> ids;
        for (char ch : regions) ids.push_back(ch - '0');
        if (!BoardGeometry::validRegionIds(ids)) return std::nullopt;
        std::copy(ids.begin(), ids.end(), p.regions.begin());
    }
    if (in >> flag) p.isX = flag == "x" || flag == "X";
    return p;
}

// The first solution in digit order by plain backtracking over the board's
// units (not the step solver), or nothing.
inline bool oracleSearch(const BoardGeometry& geo, std::array<int, 81>& v, long& nodes) {
    if (++nodes > 50'000'000) return false;
    int best = -1, bestMask = 0, bestCount = 10;
    for (int c = 0; c < 81; ++c) {
        if (v[c]) continue;
        int used = 0;
        for (int p : geo.peers(c)) used |= 1 << v[p];
        const int mask = ~used & 1022;
        const int n = std::popcount(static_cast<unsigned>(mask));
        if (n < bestCount) {
            bestCount = n;
            best = c;
            bestMask = mask;
            if (n <= 1) break;
        }
    }
    if (best < 0) return true;
    for (int d = 1; d <= 9; ++d) {
        if (!((bestMask >> d) & 1)) continue;
        v[best] = d;
        if (oracleSearch(geo, v, nodes)) return true;
    }
    v[best] = 0;
    return false;
}

inline std::optional<std::array<int, 81>> oracleSolution(const CorpusPuzzle& p) {
    const BoardGeometry geo(p.regions, p.isX);
    std::array<int, 81> v = p.clues;
    for (int c = 0; c < 81; ++c)
        for (int q : geo.peers(c))
            if (v[c] && v[c] == v[q]) return std::nullopt;
    long nodes = 0;
    if (!oracleSearch(geo, v, nodes)) return std::nullopt;
    return v;
}

struct CorpusOutcome {
    bool solved = false;
    int steps = 0;
    int unsoundErasures = 0;  // erasures of the solution digit
    int wrongPlacements = 0;
    std::array<int, 23> productive{};  // steps per move, in the solver's order
};

// Steps the puzzle with the solver until it is full or no step is found.
// withSolution hands the oracle's solution to the grid (as the app does);
// without it, brute force has to search.
// observer, when given, sees the grid before every elimination step and the
// index of the productive move.
using StepObserver = std::function<void(const CandidateGrid& before, int move)>;

inline CorpusOutcome solveWithSteps(const ArrowEngine& engine, const CorpusPuzzle& p,
                                    const std::array<int, 81>& solution, bool withSolution,
                                    const StepObserver& observer = {}) {
    CorpusOutcome out;
    CandidateGrid grid(p.clues, p.regions, p.isX);
    if (withSolution) grid.solution = std::make_shared<const std::array<int, 81>>(solution);
    const auto& moves = engine.moves();
    while (!grid.isComplete()) {
        const CandidateGrid before = grid;
        auto s = engine.step(grid);
        if (!s) break;
        ++out.steps;
        if (s->confirmation) {
            if (s->confirmation->digit != solution[s->confirmation->cell]) ++out.wrongPlacements;
            continue;
        }
        for (const Elimination& e : s->eliminations)
            if (e.digit == solution[e.cell]) ++out.unsoundErasures;
        const std::string& technique = s->eliminations.front().justification->technique;
        for (size_t m = 0; m < moves.size(); ++m)
            if (moves[m]->name() == technique) {
                ++out.productive[m];
                if (observer) observer(before, static_cast<int>(m));
                break;
            }
    }
    out.solved = grid.isComplete() && grid.values == solution;
    return out;
}

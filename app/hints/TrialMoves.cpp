// Moves that try placements on copies of the grid: the cell forcing net
// (a placement whose singles end in a contradiction is erased) and brute
// force (the solution, or an exhaustive search, rules a candidate out).
#include <algorithm>
#include <array>
#include <deque>

#include "hints/Move.h"

namespace {

constexpr int kAll = CandidateGrid::kAllDigits;

// Whether some unit holding the cell lacks the digit both as placed digit
// and as candidate.
bool unitHasNoHome(const BoardGeometry& geo, const std::array<int, 81>& masks, const std::array<int, 81>& values,
                   int cell, int digit) {
    const int bit = 1 << digit;
    for (int u : geo.unitsOfCell(cell)) {
        int seen = 0;
        for (int c : geo.unitCells()[u]) seen |= values[c] ? 1 << values[c] : masks[c];
        if (!(seen & bit)) return true;
    }
    return false;
}

std::optional<Literal> hiddenSingle(const BoardGeometry& geo, const std::array<int, 81>& masks,
                                    const std::array<int, 81>& values) {
    const auto& units = geo.unitCells();
    for (const auto& unit : units) {
        int placed = 0, once = 0, twice = 0;
        for (int c : unit) {
            if (values[c]) {
                placed |= 1 << values[c];
                continue;
            }
            twice |= once & masks[c];
            once |= masks[c];
        }
        const int single = once & ~twice & ~placed & kAll;
        if (!single) continue;
        const int d = std::countr_zero(static_cast<unsigned>(single));
        for (int c : unit)
            if (!values[c] && ((masks[c] >> d) & 1)) return Literal{c, d};
    }
    return std::nullopt;
}

std::optional<Literal> globalContradiction(const BoardGeometry& geo, const std::array<int, 81>& masks,
                                           const std::array<int, 81>& values,
                                           const std::array<std::optional<Literal>, 81>& cause) {
    for (int c = 0; c < 81; ++c)
        if (!values[c] && !(masks[c] & kAll) && cause[c]) return Literal{c, cause[c]->digit};
    for (const auto& unit : geo.unitCells()) {
        int seen = 0;
        for (int c : unit) seen |= values[c] ? 1 << values[c] : masks[c];
        for (int d = 1; d <= 9; ++d) {
            if ((seen >> d) & 1) continue;
            int last = -1;
            for (int c : unit)
                if (!values[c] && !((masks[c] >> d) & 1) && cause[c]) last = c;
            if (last >= 0) return Literal{last, d};
        }
    }
    return std::nullopt;
}

enum class Completion { none, found, unknown };

Completion brute(CandidateGrid& g, int& budget) {
    if (--budget < 0) return Completion::unknown;
    if (propagateSingles(g)) return Completion::none;
    int best = -1, bound = 10;
    for (int c = 0; c < 81; ++c) {
        if (g.values[c]) continue;
        const int n = popcount(g.masks[c]);
        if (n < bound) {
            bound = n;
            best = c;
        }
    }
    if (best < 0) return Completion::found;
    bool unknown = false;
    for (int d = 1; d <= 9; ++d) {
        if (!g.has(best, d)) continue;
        CandidateGrid copy = g.clone();
        if (!copy.confirm(best, d)) continue;
        const Completion r = brute(copy, budget);
        if (r == Completion::found) return r;
        if (r == Completion::unknown) unknown = true;
        if (budget < 0) return Completion::unknown;
    }
    return unknown ? Completion::unknown : Completion::none;
}

}  // namespace

bool hasContradiction(const CandidateGrid& g) {
    for (int c = 0; c < 81; ++c)
        if (!g.values[c] && !(g.masks[c] & kAll)) return true;
    for (const auto& unit : g.units()) {
        int seen = 0;
        for (int c : unit) seen |= g.values[c] ? 1 << g.values[c] : g.masks[c];
        if ((seen & kAll) != kAll) return true;
    }
    return false;
}

bool propagateSingles(CandidateGrid& g) {
    for (;;) {
        if (hasContradiction(g)) return true;
        int cell = 0, digit = 0, unit = 0;
        if (!findSingleCell(g, cell, digit, unit)) return false;
        if (!g.confirm(cell, digit)) return true;
    }
}

std::optional<std::vector<Literal>> forcingPath(const CandidateGrid& grid, int a, int b) {
    const BoardGeometry& geo = grid.geometry();
    std::array<int, 81> masks = grid.masks;
    std::array<int, 81> values = grid.values;
    std::array<std::optional<Literal>, 81> cause{};
    std::deque<Literal> queue{{a, b}};
    Literal current{a, b};
    std::optional<Literal> contradiction;
    while (!contradiction) {
        if (queue.empty()) {
            if ((contradiction = globalContradiction(geo, masks, values, cause))) break;
            const auto single = hiddenSingle(geo, masks, values);
            if (!single) return std::nullopt;
            if (!cause[single->cell]) cause[single->cell] = current;
            queue.push_back(*single);
        }
        const Literal lit = queue.front();
        queue.pop_front();
        if (values[lit.cell]) {
            if (values[lit.cell] != lit.digit) contradiction = lit;
            continue;
        }
        values[lit.cell] = lit.digit;
        masks[lit.cell] = 1 << lit.digit;
        current = lit;
        for (int f : geo.peers(lit.cell)) {
            if (values[f] || !((masks[f] >> lit.digit) & 1)) continue;
            masks[f] &= ~(1 << lit.digit);
            cause[f] = lit;
            if (!(masks[f] & kAll) || unitHasNoHome(geo, masks, values, f, lit.digit)) {
                contradiction = Literal{f, lit.digit};
                break;
            }
            if (popcount(masks[f]) == 1) queue.push_back({f, std::countr_zero(static_cast<unsigned>(masks[f]))});
        }
    }
    std::vector<Literal> path{*contradiction};
    CellBits reached = CellBits::of(contradiction->cell);
    int key = contradiction->cell;
    while (cause[key]) {
        const Literal c = *cause[key];
        key = c.cell;
        if (reached.test(key)) break;
        reached.set(key);
        path.push_back(c);
        if (c == Literal{a, b}) break;
    }
    return std::vector<Literal>(path.rbegin(), path.rend());
}

void CellForcingNet::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const std::string n = name();
    for (int c = 0; c < 81; ++c) {
        if (grid.values[c]) continue;
        for (int d = 1; d <= 9; ++d) {
            if (!grid.has(c, d)) continue;
            CandidateGrid trial = grid.clone();
            trial.confirm(c, d);
            if (!propagateSingles(trial)) continue;
            yield({c, d, makeJustification(n, {{c, d}}, forcingPath(grid, c, d))});
        }
    }
}

void BruteForceElim::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const std::string n = name();
    if (grid.solution) {
        const auto& solution = *grid.solution;
        for (int c = 0; c < 81; ++c) {
            const int s = solution[c];
            if (grid.values[c] || s < 1 || s > 9) continue;
            for (int d = 1; d <= 9; ++d)
                if (d != s && grid.has(c, d)) {
                    yield({c, d, makeJustification(n, {{c, d}})});
                    return;
                }
        }
        return;
    }
    int total = kTotalBudget;
    for (int c = 0; c < 81; ++c) {
        if (grid.values[c]) continue;
        for (int d = 1; d <= 9; ++d) {
            if (!grid.has(c, d)) continue;
            if (total <= 0) return;
            CandidateGrid trial = grid.clone();
            if (!trial.confirm(c, d)) continue;
            int budget = std::min(kNodeBudget, total);
            const int granted = budget;
            const Completion r = brute(trial, budget);
            total -= granted - std::max(budget, 0);
            if (r == Completion::none) yield({c, d, makeJustification(n, {{c, d}})});
        }
    }
}

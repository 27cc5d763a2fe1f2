// Moves that try placements on copies of the grid: the cell forcing net
// (a placement whose singles end in a contradiction is erased) and brute
// force (the solution, or an exhaustive search, rules a candidate out).
#include <algorithm>
#include <array>
#include <bitset>
#include <deque>
#include <tuple>
#include <utility>

#include "hints/Move.h"

namespace {

constexpr int kAll = CandidateGrid::kAllDigits;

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

namespace {

// The trial of a forcing net: singles placed one after another from the
// supposed candidate, each with the earlier placements it follows from, so
// that the walk-through can show every placement a step needs.
class NetTrial {
public:
    static constexpr int kExtraLevels = 2;
    // Per cell, the digits the trial may place (all when none is given).
    using Allowed = std::array<std::bitset<10>, 81>;
    NetTrial(const CandidateGrid& grid, Literal start, const Allowed* allowed = nullptr)
        : _grid(grid), _geo(grid.geometry()), _trial(grid.clone()), _allowed(allowed) {
        for (auto& e : _eraser) e.fill(-1);
        _placedAt.fill(-1);
        _queue.push_back({start, {}, -1, 0});
    }

    // Breadth first: the singles each level of placements opens (naked and
    // hidden alike) make the next level, so the contradiction reached is one of
    // the nearest to the supposition and its walk-through among the shortest.
    std::optional<NetPath> run() {
        int level = 0;
        for (;;) {
            if (_queue.empty() || std::get<3>(_queue.front()) > level) {
                // The level is done: of the contradictions it reached, the one that
                // needs the fewest placements ends the walk-through.
                globalContradiction();
                if (_conflict && ++_extra > kExtraLevels) break;
                ++level;
                queueHiddenSingles(level);
                if (_queue.empty()) {
                    if (_conflict) break;
                    return std::nullopt;
                }
                continue;
            }
            auto [lit, why, unit, at] = std::move(_queue.front());
            _queue.pop_front();
            // Taken meanwhile, by the same digit or (through a house left without a
            // place, found at the level's end) another: nothing more to place.
            if (_trial.values[lit.cell] || !_trial.has(lit.cell, lit.digit)) continue;
            place(lit, std::move(why), unit, level + 1);
        }
        shortenReasons();
        return path();
    }

    // Every placement the trial made, the supposition first.
    const std::vector<Literal>& placed() const { return _placed; }

private:
    bool mayPlace(int cell, int d) const { return !_allowed || (*_allowed)[static_cast<size_t>(cell)].test(static_cast<size_t>(d)); }

    void place(Literal lit, std::vector<int> why, int unit, int next) {
        const int index = static_cast<int>(_placed.size());
        _placed.push_back(lit);
        _why.push_back(std::move(why));
        _unit.push_back(unit);
        _trial.values[lit.cell] = lit.digit;
        _trial.masks[lit.cell] = 1 << lit.digit;
        _placedAt[lit.cell] = index;
        for (int f : _geo.peers(lit.cell)) {
            if (_trial.values[f] || !_trial.has(f, lit.digit)) continue;
            _trial.masks[f] &= ~(1 << lit.digit);
            _eraser[f][lit.digit] = index;
            // Contradictions are noted and the level goes on: a later one may need fewer placements.
            if (!(_trial.masks[f] & kAll)) {
                conflict({f, lit.digit}, erasersOf(f, -1), -1);
                continue;
            }
            bool homeless = false;
            for (int u : _geo.unitsOfCell(f))
                if (noHome(u, lit.digit)) {
                    conflict({f, lit.digit}, homeCauses(u, lit.digit, -1), u);
                    homeless = true;
                }
            if (homeless) continue;
            if (popcount(_trial.masks[f]) == 1) {
                const int d = std::countr_zero(static_cast<unsigned>(_trial.masks[f]));
                if (mayPlace(f, d)) _queue.push_back({{f, d}, erasersOf(f, d), -1, next});
            }
        }
    }

    // The placements that erased the cell's candidates other than `keep`.
    std::vector<int> erasersOf(int cell, int keep) const {
        std::vector<int> out;
        for (int d = 1; d <= 9; ++d)
            if (d != keep && ((_grid.masks[cell] >> d) & 1) && _eraser[cell][d] >= 0) out.push_back(_eraser[cell][d]);
        return out;
    }

    bool holds(int cell, int d) const { return _trial.values[cell] ? _trial.values[cell] == d : _trial.has(cell, d); }

    bool noHome(int unit, int d) const {
        for (int c : _geo.unitCells()[unit])
            if (holds(c, d)) return false;
        return true;
    }

    // What keeps the digit out of the unit's cells other than `except`: the
    // placement that erased it there, or the one that filled the cell.
    std::vector<int> homeCauses(int unit, int d, int except) const {
        std::vector<int> out;
        for (int c : _geo.unitCells()[unit]) {
            if (c == except || _grid.values[c] || !((_grid.masks[c] >> d) & 1)) continue;
            const int cause = _eraser[c][d] >= 0 ? _eraser[c][d] : _placedAt[c];
            if (cause >= 0) out.push_back(cause);
        }
        return out;
    }

    // Keeps the contradiction that needs the fewest placements (the first among equals).
    void conflict(Literal at, std::vector<int> why, int unit) {
        const size_t needs = neededBy(why);
        if (_conflict && needs >= _conflictNeeds) return;
        _conflict = at;
        _conflictWhy = std::move(why);
        _conflictUnit = unit;
        _conflictNeeds = needs;
    }

    // The placements (the supposition included) a contradiction with these causes
    // needs, and those they need in turn.
    std::vector<char> neededFor(const std::vector<int>& why) const {
        std::vector<char> needed(_placed.size(), 0);
        if (!needed.empty()) needed[0] = 1;
        for (int i : why) needed[static_cast<size_t>(i)] = 1;
        for (size_t i = _placed.size(); i-- > 1;)
            if (needed[i])
                for (int j : _why[i]) needed[static_cast<size_t>(j)] = 1;
        return needed;
    }

    size_t neededBy(const std::vector<int>& why) const {
        const std::vector<char> needed = neededFor(why);
        return static_cast<size_t>(std::count(needed.begin(), needed.end(), 1));
    }

    // The unit's last open cell that held the digit before the trial, -1 for none.
    int lastStartPlace(int unit, int d) const {
        int at = -1;
        for (int c : _geo.unitCells()[unit])
            if (!_grid.values[c] && ((_grid.masks[c] >> d) & 1)) at = c;
        return at;
    }

    void globalContradiction() {
        for (int u = 0; u < static_cast<int>(_geo.unitCells().size()); ++u)
            for (int d = 1; d <= 9; ++d) {
                if (!noHome(u, d)) continue;
                const int at = lastStartPlace(u, d);
                if (at < 0) continue;  // the grid lacked the digit before the trial
                conflict({at, d}, homeCauses(u, d, -1), u);
            }
    }

    // Every hidden single the trial grid holds now: a digit with one place left
    // in a unit, that place still open.
    void queueHiddenSingles(int level) {
        const auto& units = _geo.unitCells();
        for (int u = 0; u < static_cast<int>(units.size()); ++u)
            for (int d = 1; d <= 9; ++d) {
                int at = -1, holders = 0;
                for (int c : units[u])
                    if (holds(c, d)) {
                        ++holders;
                        at = c;
                    }
                if (holders != 1 || _trial.values[at] || !mayPlace(at, d)) continue;
                _queue.push_back({{at, d}, homeCauses(u, d, at), u, level});
            }
    }

    // A placement's reason as found is the first one seen, and the placements
    // it names need others in turn. Chosen again, in the order the placements
    // were made: of every reason each placement has (its cell's last
    // candidate, the only place in each of its units), the one whose
    // placements need the fewest in all, each erasure it rests on taken from
    // the earlier placement that adds fewest; then, of every contradiction the
    // trial reached, the one that needs the fewest.
    using Needs = std::bitset<81>;  // a trial places each cell at most once

    struct Reason {
        std::vector<int> why;
        Needs needs;
        int unit = -1;
    };

    // The earlier placement (before `before`) that keeps `d` out of `cell` and
    // adds fewest to `have`; -1 when the start grid already lacks it, -2 when
    // no placement does.
    int remover(int cell, int d, int before, const Needs& have, const std::vector<Needs>& needs) const {
        if (_grid.values[cell] || !((_grid.masks[cell] >> d) & 1)) return -1;
        int best = -2;
        size_t bestAdds = 0;
        for (int j = 0; j < before; ++j) {
            const Literal p = _placed[static_cast<size_t>(j)];
            const bool keepsOut = p.cell == cell ? p.digit != d : p.digit == d && _geo.sees(p.cell, cell);
            if (!keepsOut) continue;
            const size_t adds = (needs[static_cast<size_t>(j)] & ~have).count();
            if (best == -2 || adds < bestAdds) {
                best = j;
                bestAdds = adds;
            }
        }
        return best;
    }

    // The reason made of keeping each (cell, digit) out, or none when one of
    // them is kept out by no placement before `before`.
    std::optional<Reason> reasonOf(const std::vector<std::pair<int, int>>& keptOut, int before, int unit,
                                   const std::vector<Needs>& needs) const {
        Reason r;
        r.unit = unit;
        r.needs.set(0);
        for (const auto& [cell, d] : keptOut) {
            const int j = remover(cell, d, before, r.needs, needs);
            if (j == -2) return std::nullopt;
            if (j < 0) continue;
            r.why.push_back(j);
            r.needs |= needs[static_cast<size_t>(j)];
        }
        return r;
    }

    static void keepBetter(std::optional<Reason>& best, std::optional<Reason> r) {
        if (r && (!best || r->needs.count() < best->needs.count())) best = std::move(r);
    }

    // Keeping `d` out of every other open cell of the unit.
    std::vector<std::pair<int, int>> othersOf(int unit, int d, int except) const {
        std::vector<std::pair<int, int>> out;
        for (int c : _geo.unitCells()[unit])
            if (c != except) out.push_back({c, d});
        return out;
    }

    void shortenReasons() {
        if (!_conflict) return;
        const int n = static_cast<int>(_placed.size());
        std::vector<Needs> needs(_placed.size());
        needs[0].set(0);
        for (int i = 1; i < n; ++i) {
            const Literal lit = _placed[static_cast<size_t>(i)];
            std::optional<Reason> best;
            std::vector<std::pair<int, int>> others;
            for (int e = 1; e <= 9; ++e)
                if (e != lit.digit) others.push_back({lit.cell, e});
            keepBetter(best, reasonOf(others, i, -1, needs));
            for (int u : _geo.unitsOfCell(lit.cell)) keepBetter(best, reasonOf(othersOf(u, lit.digit, lit.cell), i, u, needs));
            if (!best) return;  // cannot happen: the reason it was placed for is among them
            best->needs.set(static_cast<size_t>(i));
            needs[static_cast<size_t>(i)] = best->needs;
            _why[static_cast<size_t>(i)] = std::move(best->why);
            _unit[static_cast<size_t>(i)] = best->unit;
        }
        // Every contradiction the trial holds: a cell without a candidate, a unit
        // without a place for a digit. The first in board order among equals.
        std::optional<Reason> best;
        Literal at{};
        for (int c = 0; c < 81; ++c) {
            if (_grid.values[c] || _trial.values[c] || (_trial.masks[c] & kAll)) continue;
            std::vector<std::pair<int, int>> all;
            for (int e = 1; e <= 9; ++e) all.push_back({c, e});
            std::optional<Reason> r = reasonOf(all, n, -1, needs);
            if (r && (!best || r->needs.count() < best->needs.count())) {
                best = std::move(r);
                at = {c, _conflict->cell == c ? _conflict->digit : std::countr_zero(static_cast<unsigned>(_grid.masks[c] & kAll))};
            }
        }
        for (int u = 0; u < static_cast<int>(_geo.unitCells().size()); ++u)
            for (int d = 1; d <= 9; ++d) {
                if (!noHome(u, d)) continue;
                const int place = lastStartPlace(u, d);
                if (place < 0) continue;  // the grid lacked the digit before the trial
                std::optional<Reason> r = reasonOf(othersOf(u, d, -1), n, u, needs);
                if (r && (!best || r->needs.count() < best->needs.count())) {
                    best = std::move(r);
                    at = {place, d};
                }
            }
        if (!best) return;
        _conflict = at;
        _conflictWhy = std::move(best->why);
        _conflictUnit = best->unit;
    }

    // The placements the contradiction needs, and those they need in turn,
    // in the order they were made.
    NetPath path() const {
        const std::vector<char> needed = neededFor(_conflictWhy);
        std::vector<int> position(_placed.size(), -1);
        NetPath out;
        const auto remap = [&](const std::vector<int>& why) {
            std::vector<int> r;
            for (int j : why) r.push_back(position[static_cast<size_t>(j)]);
            std::sort(r.begin(), r.end());
            r.erase(std::unique(r.begin(), r.end()), r.end());
            return r;
        };
        for (size_t i = 0; i < _placed.size(); ++i) {
            if (!needed[i]) continue;
            position[i] = static_cast<int>(out.chain.size());
            out.chain.push_back(_placed[i]);
            out.causes.push_back(remap(_why[i]));
            out.units.push_back(_unit[i]);
        }
        out.chain.push_back(*_conflict);
        out.causes.push_back(remap(_conflictWhy));
        out.units.push_back(_conflictUnit);
        return out;
    }

    const CandidateGrid& _grid;
    const BoardGeometry& _geo;
    CandidateGrid _trial;  // the grid as the trial has filled it
    std::array<std::array<int, 10>, 81> _eraser{};
    std::array<int, 81> _placedAt{};
    // The single, its causes, its unit (-1: naked) and the level it belongs to.
    std::deque<std::tuple<Literal, std::vector<int>, int, int>> _queue;
    std::vector<Literal> _placed;
    std::vector<std::vector<int>> _why;
    std::vector<int> _unit;
    std::optional<Literal> _conflict;
    std::vector<int> _conflictWhy;
    int _conflictUnit = -1;
    size_t _conflictNeeds = 0;
    int _extra = 0;  // levels run past the first that reached a contradiction
    const Allowed* _allowed;
};

}  // namespace

std::optional<NetPath> forcingPath(const CandidateGrid& grid, int cell, int digit) {
    return NetTrial(grid, {cell, digit}).run();
}

// Each placement the walk-through shows is forbidden in turn, and the trial
// run again without it; where the contradiction is still reached in as few
// beats or fewer, the placement stays out.
std::optional<NetPath> shortenedForcingPath(const CandidateGrid& grid, int cell, int digit) {
    constexpr int kPasses = 3;
    NetTrial first(grid, {cell, digit});
    std::optional<NetPath> best = first.run();
    if (!best || best->chain.size() <= kNetShortEnough) return best;
    NetTrial::Allowed allowed{};
    for (const Literal& l : first.placed()) allowed[static_cast<size_t>(l.cell)].set(static_cast<size_t>(l.digit));
    for (int pass = 0; pass < kPasses && best->chain.size() > kNetShortEnough; ++pass) {
        bool shorter = false;
        const std::vector<Literal> shown(best->chain.begin() + 1, best->chain.end() - 1);
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            auto& digits = allowed[static_cast<size_t>(it->cell)];
            if (!digits.test(static_cast<size_t>(it->digit))) continue;
            digits.reset(static_cast<size_t>(it->digit));
            std::optional<NetPath> without = NetTrial(grid, {cell, digit}, &allowed).run();
            if (without && without->chain.size() <= best->chain.size()) {
                shorter = shorter || without->chain.size() < best->chain.size();
                best = std::move(without);
            } else {
                digits.set(static_cast<size_t>(it->digit));
            }
        }
        if (!shorter) break;
    }
    return best;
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
            auto net = forcingPath(grid, c, d);
            auto just = std::make_shared<Justification>(Justification{n, {{c, d}}, std::nullopt, {}, {}, {}, {}, {}, 0});
            if (net) {
                just->chain = std::move(net->chain);
                just->chainCauses = std::move(net->causes);
                just->chainUnits = std::move(net->units);
            }
            yield({c, d, std::move(just)});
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

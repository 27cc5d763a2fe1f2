/*
 * Answers a hint request in stages that feed one another. computeHint asks the engine for a
 * mistake first; only without one does arrowHint build a CandidateGrid, let ArrowEngine find a
 * step and pass it to renderArrowHint, which turns it into the record the player sees. Without
 * placementFirst the record goes through the engine's technique cache, keyed by gridSig, and
 * populateForward plays on from a copy of the grid to fill in later positions. The key holds
 * neither regions nor solution, so the cache serves one puzzle only and has to be emptied when
 * another is loaded.
 */
#include "game/HintComputation.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "game/PuzzleEngine.h"
#include "hints/ArrowEngine.h"
#include "hints/BoardGeometry.h"
#include "hints/CandidateGrid.h"

namespace {

// Cached entries a cache miss adds ahead of the position, and the time it
// may spend on them; the hint already found does not wait on more.
constexpr int kForwardEntries = 24;
// Looked at between solver steps, not inside them, so one slow step can overrun it.
constexpr qint64 kForwardBudgetMs = 250;

using TechniqueCache = QHash<QString, HintTechniquePtr>;

}  // namespace

// Cell i takes units 2i and 2i + 1, so cell 40 sits at 80 and 81. A mask of digit bits 1 to 9 is
// at most 1022 and fits one code unit. The string starts uninitialized, which is why the loop has
// to write every unit.
QString hintcomputation::gridSig(const CandidateGrid& grid) {
    QString sig(162, Qt::Uninitialized);
    for (int i = 0; i < 81; ++i) {
        sig[2 * i] = QChar(static_cast<char16_t>(grid.values[static_cast<size_t>(i)]));
        sig[2 * i + 1] = QChar(static_cast<char16_t>(grid.masks[static_cast<size_t>(i)]));
    }
    return sig;
}

// Starts from the placed digits and then only takes candidates away, first the committed erasures
// and then the player's. A cell the engine has no data for keeps value 0 and region 0.
CandidateGrid hintcomputation::buildGrid(const PuzzleEngine& engine) {
    const auto& cells = engine.cells();
    std::array<int, 81> values{};
    std::array<int, 81> regions{};
    for (size_t i = 0; i < 81; ++i) {
        const auto& c = cells[i];
        if (!c) continue;
        // The digit of a cell that is not a given must not become its value: it is the solution,
        // and only the player's answer (0 while open) belongs in the grid.
        values[i] = c->given == 1 ? c->digit : c->answer;
        regions[i] = c->group;
    }
    CandidateGrid grid(values, regions, engine.adjType() == SudokuAdjType::xSudoku);

    // Out-of-range cells or digits are ignored, so a bad code cannot index past the arrays, and
    // filled cells keep their masks as they are.
    const auto clear = [&grid](int cell, int digit) {
        if (cell < 0 || cell > 80 || digit < 1 || digit > 9) return;
        const auto i = static_cast<size_t>(cell);
        if (grid.values[i] == 0) grid.masks[i] &= ~(1 << digit);
    };
    // A code is cell * 16 + digit: 645 splits into cell 40 and digit 5.
    for (int code : engine.committedEliminations()) clear(code / 16, code % 16);

    // The player's own marks narrow the grid, but never past the solution.
    if (engine.digitAssistant()) {
        for (int i = 0; i < 81; ++i) {
            const auto& c = cells[static_cast<size_t>(i)];
            // A cell without a single mark is passed over. Taken literally it would lose every
            // digit except the solution's, and the hint would give the answer away.
            if (!c || c->given == 1 || c->answer != 0 || !c->small || c->marks == 0) continue;
            // Marks 2 and 5 (mask 36) in a cell whose solution is 7 clear 1, 3, 4, 6, 8 and 9; the
            // 7 stays although the player has removed it.
            for (int d = 1; d <= 9; ++d)
                if ((c->marks & (1 << d)) == 0 && d != c->digit) clear(i, d);
        }
    }
    return grid;
}

namespace {

// Matches the solver's technique name exactly, so a renamed technique falls through to 26 without
// any error. The ids for Locked Candidates and X-Chain are starting values that renderArrowHint
// refines by the houses involved.
int arrowAtomId(std::string_view technique) {
    static const std::pair<std::string_view, int> table[] = {
        {"Naked Single", 31},
        {"Hidden Single", 33},
        {"Locked Candidates", 34},
        {"Locked Candidates (Common Peer)", 53},
        {"Naked Pair", 36},
        {"Naked Triple", 37},
        {"Naked Quad", 38},
        {"Hidden Pair", 39},
        {"Hidden Triple", 40},
        {"Hidden Quad", 41},
        {"X-Wing", 7},
        {"Swordfish", 8},
        {"Jellyfish", 9},
        {"X-Chain", 10},
        {"XY-Chain", 11},
        {"XY-Wing", 13},
        {"XYZ-Wing", 14},
        {"W-Wing", 51},
        {"Empty Rectangle", 45},
        {"Finned X-Wing", 46},
        {"Finned Swordfish", 47},
        {"Finned Jellyfish", 48},
        {"Almost Locked Set", 5},
        {"Brute Force", 27},
    };
    for (const auto& [name, id] : table)
        if (name == technique) return id;
    return 26;  // "Forcing Net" and anything unknown
}

std::vector<HintCandidate> candidatesOf(const std::vector<Literal>& literals) {
    std::vector<HintCandidate> out;
    out.reserve(literals.size());
    for (const Literal& l : literals) out.push_back(HintCandidate{l.cell, l.digit});
    return out;
}

std::vector<HintHouse> housesOf(const std::vector<int>& units) {
    std::vector<HintHouse> out;
    out.reserve(units.size());
    for (int u : units) out.push_back(BoardGeometry::houseOfUnit(u));
    return out;
}

// A four-literal X-Chain by the houses of its links: 42 (Skyscraper) when
// both strong links run along rows, or both along columns, and the weak link
// between them along a line; 43 (2-String Kite) when one strong link runs
// along a row, the other along a column and the weak link inside a box or
// group; 44 for any other four-literal chain (a diagonal link among them);
// else 10.
int xChainAtom(const BoardGeometry& geometry, const std::vector<Literal>& chain) {
    // Cells 0, 4, 40, 37 have strong links in rows 0 and 4 and a weak link down column 4, which
    // gives 42. With ordinary boxes, cells 7, 1, 9, 63 link along row 0, then inside the first
    // box, then down column 0, which gives 43.
    if (chain.size() != 4) return 10;
    enum Kind { row, column, other };
    const auto kind = [](const Literal& a, const Literal& b) {
        if (a.cell / 9 == b.cell / 9) return row;
        if (a.cell % 9 == b.cell % 9) return column;
        return other;
    };
    const Kind first = kind(chain[0], chain[1]);
    const Kind second = kind(chain[2], chain[3]);
    if (first == other || second == other) return 44;
    const std::vector<HintHouse> weak = geometry.sharedHousesOfAll({chain[1].cell, chain[2].cell});
    const auto weakAlong = [&](std::initializer_list<HintHouseType> types) {
        return std::any_of(weak.begin(), weak.end(), [&](const HintHouse& h) {
            return std::find(types.begin(), types.end(), h.type) != types.end();
        });
    };
    if (first == second) return weakAlong({HintHouseType::row, HintHouseType::col}) ? 42 : 44;
    return weakAlong({HintHouseType::box}) ? 43 : 44;
}

}  // namespace

// Has two exits: a confirmation returns early with a target and no steps, while an elimination
// hint gets houses, candidates and one step per erased candidate. The grid must be the position
// before the hint is applied, because open cells and digit places are counted on it.
HintTechniquePtr hintcomputation::renderArrowHint(const CandidateGrid& grid, const ArrowHint& hint) {
    auto t = std::make_shared<HintTechnique>();
    const BoardGeometry& geometry = grid.geometry();
    const std::vector<Literal> chain = hint.chain.value_or(std::vector<Literal>{});
    t->chain = candidatesOf(chain);
    t->chainCauses = hint.chainCauses;
    t->onX = geometry.isX();
    // A negative unit becomes an empty entry instead of being dropped, so that chainHouses keeps
    // the same indexes as chainUnits.
    for (int u : hint.chainUnits)
        t->chainHouses.push_back(u >= 0 ? std::optional<HintHouse>(BoardGeometry::houseOfUnit(u)) : std::nullopt);
    t->sets = hint.sets;
    t->linkDigit = hint.linkDigit;
    // The house of each link between two cells on one digit where the digit
    // has only those two places, on the grid the hint was found on: a strong
    // link that rests on erasures is named by its house too.
    if (!hint.confirmation && hint.chainCauses.empty() && chain.size() >= 2) {  // a chain, not a net
        // Slot i belongs to the link from literal i to i + 1, so the last slot stays empty.
        t->linkHouses.assign(chain.size(), std::nullopt);
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            const Literal a = chain[i], b = chain[i + 1];
            // A link within one cell or between two digits has no house to name.
            if (a.cell == b.cell || a.digit != b.digit) continue;
            for (const HintHouse& h : geometry.sharedHousesOfAll({a.cell, b.cell})) {
                int holders = 0;
                for (int cell : geometry.cellsOf(h))
                    if (grid.values[static_cast<size_t>(cell)] == 0 && grid.has(cell, a.digit)) ++holders;
                // Both ends lie in this house, so when both still hold the digit a count of two
                // leaves no third place for it. The first shared house that qualifies is taken.
                if (holders == 2) {
                    t->linkHouses[i] = h;
                    break;
                }
            }
        }
    }

    if (hint.confirmation) {
        const Confirmation& c = *hint.confirmation;
        // The house whose every other cell is filled, for a Full House: the
        // card names that house, not merely the cell's first one.
        std::optional<int> fullUnit;
        if (hint.technique == "Naked Single") {
            // Only a single found without a chain can be a Full House; with a chain it stays 31.
            if (chain.empty()) {
                for (int u : hint.baseUnits) {
                    bool filled = true;
                    for (int cell : geometry.unitCells()[static_cast<size_t>(u)])
                        if (cell != c.cell && grid.values[static_cast<size_t>(cell)] == 0) filled = false;
                    // When several units are full except for this cell, the first one listed is
                    // kept.
                    if (filled && !fullUnit) fullUnit = u;
                }
            }
            t->atom = fullUnit ? 30 : 31;
        } else if (hint.technique == "Hidden Single") {
            // 32 is for a hidden single in a box, 33 for one in any other house or with no base
            // house. The emptiness test has to come before front().
            t->atom = !hint.baseUnits.empty() && BoardGeometry::kindOfUnit(hint.baseUnits.front()) == HintHouseType::box
                          ? 32
                          : 33;
        } else {
            t->atom = arrowAtomId(hint.technique);
        }
        t->houses = fullUnit ? housesOf(std::vector<int>{*fullUnit}) : housesOf(hint.baseUnits);
        if ((t->atom == 32 || t->atom == 33) && !t->houses.empty()) {
            // A hidden single rests on the placed digits that keep the other
            // open cells of its house from the digit: one for each such cell,
            // a digit already ringed serving again.
            for (int other : geometry.cellsOf(t->houses.front())) {
                if (other == c.cell || grid.values[static_cast<size_t>(other)] != 0) continue;
                std::optional<HintCandidate> blocker;
                for (int p : geometry.peers(other)) {
                    if (grid.values[static_cast<size_t>(p)] != c.digit) continue;
                    const HintCandidate found{p, c.digit};
                    // One listed blocker among the peers is enough for this cell, so the candidate
                    // found earlier in the loop is discarded. Two open cells in a row that both
                    // see the same 5 thus add it once.
                    if (std::find(t->candidates.begin(), t->candidates.end(), found) != t->candidates.end()) {
                        blocker.reset();
                        break;
                    }
                    if (!blocker) blocker = found;
                }
                // Nothing is added when no placed digit blocks the cell, as when the digit went
                // through an erasure.
                if (blocker) t->candidates.push_back(*blocker);
            }
        } else {
            // Each filled peer is listed with its value as the reason for the placement, so a
            // digit the cell sees twice appears twice.
            for (int p : geometry.peers(c.cell)) {
                const int v = grid.values[static_cast<size_t>(p)];
                if (v != 0) t->candidates.push_back(HintCandidate{p, v});
            }
        }
        t->target = HintCandidate{c.cell, c.digit};
        return t;
    }

    int atom = arrowAtomId(hint.technique);
    // A box as first base house keeps 34; a line, or no base house, makes it 35.
    if (hint.technique == "Locked Candidates")
        atom = !hint.baseUnits.empty() && BoardGeometry::kindOfUnit(hint.baseUnits.front()) == HintHouseType::box
                   ? 34
                   : 35;
    else if (hint.technique == "X-Chain")
        atom = xChainAtom(geometry, chain);
    t->atom = atom;

    if (!hint.baseUnits.empty()) {
        t->houses = housesOf(hint.baseUnits);
    } else {
        // When the solver names no base units, the houses shared by all pattern cells stand in for
        // them; the cover houses below fall back in the same way on the erased cells.
        std::vector<int> cells;
        for (const Literal& l : hint.pattern) cells.push_back(l.cell);
        t->houses = geometry.sharedHousesOfAll(cells);
    }
    if (!hint.coverUnits.empty()) {
        t->coverHouses = housesOf(hint.coverUnits);
    } else {
        std::vector<int> cells;
        for (const Elimination& e : hint.eliminations) cells.push_back(e.cell);
        t->coverHouses = geometry.sharedHousesOfAll(cells);
    }
    t->candidates = candidatesOf(hint.pattern);
    if ((atom >= 39 && atom <= 41) && hint.baseUnits.size() == 1) {
        // A hidden subset's pattern holds only the cell erased from; the player
        // needs the whole subset: every cell of the house holding a subset digit.
        int subsetDigits = 0;
        // Digits 2 and 7 give the mask 4 + 128 = 132, tested bit by bit for each cell of the
        // house.
        for (const Literal& l : hint.pattern) subsetDigits |= 1 << l.digit;
        const size_t unit = static_cast<size_t>(hint.baseUnits.front());
        if (unit < geometry.unitCells().size()) {
            std::vector<HintCandidate> subset;
            for (int cell : geometry.unitCells()[unit])
                for (int d = 1; d <= 9; ++d)
                    if (((subsetDigits >> d) & 1) && grid.values[static_cast<size_t>(cell)] == 0 && grid.has(cell, d))
                        subset.push_back(HintCandidate{cell, d});
            // If no open cell holds a subset digit, the solver's own pattern stays.
            if (!subset.empty()) t->candidates = std::move(subset);
        }
    }
    // Steps keep the solver's order, and an elimination without a justification gets a step with
    // no causes.
    for (const Elimination& e : hint.eliminations) {
        auto step = std::make_shared<HintStep>();
        if (e.justification) step->causes = candidatesOf(e.justification->pattern);
        step->target = HintCandidate{e.cell, e.digit};
        t->steps.push_back(std::move(step));
    }
    return t;
}

namespace {

using hintcomputation::buildGrid;
using hintcomputation::gridSig;
using hintcomputation::renderArrowHint;

bool hasEmptyCell(const CandidateGrid& grid) {
    for (int v : grid.values)
        if (v == 0) return true;
    return false;
}

// Works on a clone, so the grid the current hint was found on is untouched. Each round advances
// one step and then stores the hint for the position reached; key and record both come from the
// clone before it moves on.
void populateForward(const ArrowEngine& solver, const CandidateGrid& grid, TechniqueCache& cache) {
    CandidateGrid clone = grid.clone();
    QElapsedTimer clock;
    clock.start();
    int added = 0;
    while (added < kForwardEntries) {
        if (!hasEmptyCell(clone)) return;
        if (clock.elapsed() > kForwardBudgetMs) return;
        if (!solver.step(clone)) return;
        // Asked again after the step because that step may have filled the last cell, and a full
        // grid has no hint to store.
        if (!hasEmptyCell(clone)) return;
        const QString sig = gridSig(clone);
        // The walk ends at the first position already known instead of skipping over it.
        if (cache.contains(sig)) return;
        const auto next = solver.hintStep(clone);
        if (!next) return;
        cache.insert(sig, renderArrowHint(clone, *next));
        ++added;
    }
}

// Returns null when the solver finds nothing. That outcome is not cached, so the next request on
// the same position searches again.
HintTechniquePtr arrowHint(PuzzleEngine& engine, bool placementFirst, const std::array<int, 81>& solution) {
    CandidateGrid grid = buildGrid(engine);
    grid.solution = std::make_shared<const std::array<int, 81>>(solution);
    const ArrowEngine solver;
    // This branch neither reads nor fills the cache: it asks the solver a different question, and
    // its answer under the same key would be served to requests that expect hintStep's.
    if (placementFirst) {
        const auto found = solver.hintPlacementSeen(grid);
        return found ? renderArrowHint(grid, *found) : nullptr;
    }
    TechniqueCache& cache = engine.techniqueCache();
    const QString sig = gridSig(grid);
    if (const auto hit = cache.constFind(sig); hit != cache.cend()) return *hit;
    const auto found = solver.hintStep(grid);
    if (!found) return nullptr;
    HintTechniquePtr rendered = renderArrowHint(grid, *found);
    // Stored before the forward walk, which would otherwise not find the current position among
    // the known ones if it came back to it.
    cache.insert(sig, rendered);
    populateForward(solver, grid, cache);
    return rendered;
}

}  // namespace

// A mistake hides any technique, since the solver would be reasoning from a wrong position. The
// resulting Hint has exactly one of its two parts set.
HintPtr computeHint(PuzzleEngine& engine, const PuzzleClassification& classification, bool placementFirst) {
    if (const auto error = engine.firstError(classification.solution)) {
        // The digit is passed on only for an erased solution mark: a 7 wrongly erased from cell 12
        // gives {12, 7}, a wrong answer there gives {12, 0}.
        auto mistake = std::make_shared<HintMistake>(HintMistake{error->cell, error->erased ? error->digit : 0});
        return std::make_shared<const Hint>(Hint{std::move(mistake), nullptr});
    }
    HintTechniquePtr technique = arrowHint(engine, placementFirst, classification.solution);
    if (!technique) return nullptr;
    return std::make_shared<const Hint>(Hint{nullptr, std::move(technique)});
}

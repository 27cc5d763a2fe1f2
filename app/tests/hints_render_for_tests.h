// Turns the solver's answer into hint records as the hint computation of the
// live game does, so the texts can be tested on the solver's own fixtures
// without a live game.
#pragma once

#include "hints/ArrowEngine.h"
#include "hints/Hint.h"

namespace hints_test {

// Linear lookup by exact name. A name missing from the table, such as "Forcing Net", falls through
// to 26.
inline int atomOfTechnique(const std::string& t) {
    static const std::vector<std::pair<std::string, int>> table{
        {"Naked Single", 31}, {"Hidden Single", 33}, {"Locked Candidates", 34},
        {"Locked Candidates (Common Peer)", 53}, {"Naked Pair", 36}, {"Naked Triple", 37}, {"Naked Quad", 38},
        {"Hidden Pair", 39}, {"Hidden Triple", 40}, {"Hidden Quad", 41}, {"X-Wing", 7}, {"Swordfish", 8},
        {"Jellyfish", 9}, {"X-Chain", 10}, {"XY-Chain", 11}, {"XY-Wing", 13}, {"XYZ-Wing", 14}, {"W-Wing", 51},
        {"Empty Rectangle", 45}, {"Finned X-Wing", 46}, {"Finned Swordfish", 47}, {"Finned Jellyfish", 48},
        {"Almost Locked Set", 5}, {"Brute Force", 27}};
    for (const auto& [name, id] : table)
        if (name == t) return id;
    return 26;
}

// A hint with a confirmation becomes a placement record and returns early; any other hint becomes
// an elimination record with one step per erasure. The chain is copied first because both kinds
// carry it.
inline HintTechniquePtr renderHint(const CandidateGrid& grid, const ArrowHint& hint) {
    const BoardGeometry& geo = grid.geometry();
    auto t = std::make_shared<HintTechnique>();
    std::vector<HintCandidate> chain;
    if (hint.chain)
        for (const Literal& l : *hint.chain) chain.push_back({l.cell, l.digit});
    t->chain = chain;
    if (hint.confirmation) {
        const Confirmation& c = *hint.confirmation;
        if (c.technique == "Naked Single") {
            // True once some base unit has every cell but the target filled. That gives 30, but
            // only without a chain: a single that rests on earlier erasures stays 31.
            bool full = false;
            for (int u : c.baseUnits) {
                bool others = true;
                for (int cell : geo.unitCells()[u]) others = others && (cell == c.cell || grid.values[cell] != 0);
                full = full || others;
            }
            t->atom = !hint.chain && full ? 30 : 31;
        } else {
            // Reads the first base unit, so a confirmation must name at least one. Rows, columns
            // and diagonals all give 33.
            t->atom = BoardGeometry::kindOfUnit(c.baseUnits.front()) == HintHouseType::box ? 32 : 33;
        }
        for (int u : c.baseUnits) t->houses.push_back(BoardGeometry::houseOfUnit(u));
        // The filled peers, with their placed digits, serve as the evidence for the placement.
        for (int p : geo.peers(c.cell))
            if (grid.values[p]) t->candidates.push_back({p, grid.values[p]});
        t->target = HintCandidate{c.cell, c.digit};
        return t;
    }
    int atom = atomOfTechnique(hint.technique);
    // The lookup can't tell the two directions apart, so the first base unit decides: a box gives
    // 34, anything else, or no base unit, gives 35.
    if (hint.technique == "Locked Candidates")
        atom = !hint.baseUnits.empty() && BoardGeometry::kindOfUnit(hint.baseUnits.front()) == HintHouseType::box ? 34
                                                                                                                : 35;
    if (hint.technique == "X-Chain" && chain.size() == 4) {
        // Classifies a link as 0 for the same row, 1 for the same column, 2 for neither. Cells 1-6
        // and 42-38 both lie in rows, so k1 == k2 and the atom is 42; one row and one column give
        // 43, and a 2 on either side gives 44.
        auto kind = [](HintCandidate a, HintCandidate b) { return a.cell / 9 == b.cell / 9 ? 0 : a.cell % 9 == b.cell % 9 ? 1 : 2; };
        const int k1 = kind(chain[0], chain[1]), k2 = kind(chain[2], chain[3]);
        atom = k1 == 2 || k2 == 2 ? 44 : k1 == k2 ? 42 : 43;
    }
    t->atom = atom;
    std::vector<int> patternCells;
    for (const Literal& l : hint.pattern) patternCells.push_back(l.cell);
    // Without base units the houses are worked out as those that all pattern cells share; the
    // cover houses below fall back to the erased cells in the same way.
    if (!hint.baseUnits.empty())
        for (int u : hint.baseUnits) t->houses.push_back(BoardGeometry::houseOfUnit(u));
    else
        t->houses = geo.sharedHousesOfAll(patternCells);
    if (!hint.coverUnits.empty()) {
        for (int u : hint.coverUnits) t->coverHouses.push_back(BoardGeometry::houseOfUnit(u));
    } else {
        std::vector<int> cells;
        for (const auto& e : hint.eliminations) cells.push_back(e.cell);
        t->coverHouses = geo.sharedHousesOfAll(cells);
    }
    for (const Literal& l : hint.pattern) t->candidates.push_back({l.cell, l.digit});
    for (const auto& e : hint.eliminations) {
        auto s = std::make_shared<HintStep>();
        // Causes come from each erasure's own justification, which must not be null, and not from
        // the hint's overall pattern.
        for (const Literal& l : e.justification->pattern) s->causes.push_back({l.cell, l.digit});
        s->target = {e.cell, e.digit};
        t->steps.push_back(s);
    }
    return t;
}

}  // namespace hints_test

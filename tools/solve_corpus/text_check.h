// A check of what hint cards say, independent of the solver's bookkeeping:
// for each hint, the claims its card makes are derived again from the grid
// the hint was asked on. Each check counts per technique; a card fails when
// one of its claims is false on that grid.
//
// Checked: a placement's digit is the solution's; a Full House's house has
// every other cell filled; a Naked Single's text says "erased" exactly when
// placed peers alone do not leave one candidate, and the digits it says were
// erased are gone; a Hidden Single's house holds the cell and no other cell
// there can take the digit; every erased candidate is there and is not the
// solution; every highlighted candidate of an elimination is there; a naked
// subset's cells hold exactly as many digits as cells, and it erases only
// those digits; a fish's pattern lies in its base lines and its targets in
// its cover lines; a Skyscraper's weak link runs along a line and a Kite's
// inside a box; a forcing net's walk-through beats each follow from the
// beats shown before it, and from the beats its arrows come from alone, and
// the last beat's cell shows the contradiction; a chain's walk-through beats
// name two-candidate cells, conjugate pairs and cells that see each other
// truly, its ends carry the erased digit and every target sees both ends,
// and the house it names for a strong link holds the digit in those two
// cells alone; a hidden single's ringed blockers are the digit placed where
// it sees another open cell of the house; a subset's named digits are its
// own (a hidden subset's fit no other cell of the house); a finned fish's
// fins share one box with every target; an ALS card's two sets are almost
// locked, linked by the digit named and seen whole by every target.
#pragma once

#include <QLocale>

#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "corpus.h"
#include "game/HintComputation.h"
#include "hints/HintLabels.h"
#include "hints/TechniqueProse.h"
#include "l10n/LocalizationLookup.h"

struct TextCheckCounts {
    std::map<std::string, long> hints;
    std::map<std::string, long> wrong;
    long walkThroughs = 0;  // walk-throughs checked beat by beat
    long netBeats = 0, longestNet = 0;  // forcing-net beats after the supposition
    std::vector<long> netLengths;       // beats of each forcing-net card, the supposition included
    long unseenSingles = 0;             // placements resting on erasures the player was not shown
    std::vector<std::string> examples;  // the first few failures
};

class HintTextChecker {
public:
    HintTextChecker() : _en(lookupAppLocalizations(QLocale(QStringLiteral("en")))) {}

    // The card of `hint`, asked on `grid` (which knows the solution).
    void check(const CandidateGrid& grid, const ArrowHint& hint, TextCheckCounts& out) const {
        const HintTechniquePtr t = hintcomputation::renderArrowHint(grid, hint);
        if (!t) return;
        const SudokuMapType map =
            grid.geometry().regionIds() == BoardGeometry::squareRegionIds() ? SudokuMapType::square : SudokuMapType::irregular;
        const std::string name = techniqueDisplayName(t->atom, map).toStdString();
        ++out.hints[name];
        if (!t->steps.empty() && (t->atom == 26 || isChainWalkThrough(*t))) ++out.walkThroughs;
        if (t->atom == 26 && !t->chain.empty()) {
            out.netBeats += static_cast<long>(t->chain.size()) - 1;
            out.longestNet = std::max(out.longestNet, static_cast<long>(t->chain.size()) - 1);
            out.netLengths.push_back(static_cast<long>(t->chain.size()));
        }
        // What the player's grid shows when the card speaks: the erasures the
        // hint lists before its placement count as earlier steps.
        CandidateGrid seen = grid.clone();
        if (hint.confirmation && hint.chain)
            for (const Literal& l : *hint.chain) seen.masks[l.cell] &= ~(1 << l.digit);
        std::string why = falseClaim(grid, seen, hint, *t, map);
        if (why.empty()) return;
        ++out.wrong[name];
        if (out.examples.size() < 20) out.examples.push_back(name + ": " + why + "\n    " + positionLine(grid));
    }

private:
    std::string falseClaim(const CandidateGrid& g, const CandidateGrid& seen, const ArrowHint& hint,
                           const HintTechnique& t, SudokuMapType map) const {
        const BoardGeometry& geo = g.geometry();
        const auto inHouses = [&](int cell, const std::vector<HintHouse>& houses) {
            for (const HintHouse& h : houses) {
                const auto cells = geo.cellsOf(h);
                if (std::find(cells.begin(), cells.end(), cell) != cells.end()) return true;
            }
            return false;
        };
        const auto placedAround = [&](int cell) {
            int placed = 0;
            for (int p : geo.peers(cell))
                if (g.values[p]) placed |= 1 << g.values[p];
            return placed;
        };
        if (t.target) {
            const HintCandidate c = *t.target;
            if (g.values[c.cell]) return "places into a filled cell";
            if (g.solution && (*g.solution)[c.cell] != c.digit) return "places a digit that is not the solution's";
            if (t.atom == 30) {
                if (t.houses.size() != 1) return "a Full House names more than one house";
                for (int cell : geo.cellsOf(t.houses.front()))
                    if (cell != c.cell && !g.values[cell]) return "the house named full has another empty cell";
            }
            if (t.atom == 31) {
                const int others = CandidateGrid::kAllDigits & ~(1 << c.digit);
                const int placed = placedAround(c.cell);
                const bool saysErased = techniqueProse(*_en, t, map).contains(QStringLiteral("was erased"));
                if (saysErased == ((placed & others) == others)) return "says erasures made the single, or not, wrongly";
                for (int d = 1; d <= 9; ++d)
                    if (d != c.digit && !((placed >> d) & 1) && seen.has(c.cell, d))
                        return "a digit neither placed around nor erased is still a candidate";
            }
            if (t.atom == 32 || t.atom == 33) {
                if (t.houses.empty() || !inHouses(c.cell, {t.houses.front()})) return "the house named does not hold the cell";
                // The digits ringed are placed copies of the digit, each keeping
                // an open cell of the house from it.
                for (const HintCandidate& r : t.candidates) {
                    if (g.values[r.cell] != c.digit || r.digit != c.digit) return "a ringed blocker is not the digit placed";
                    bool blocks = false;
                    for (int cell : geo.cellsOf(t.houses.front()))
                        blocks = blocks || (cell != c.cell && !g.values[cell] && geo.sees(cell, r.cell));
                    if (!blocks) return "a ringed blocker sees no other open cell of the house";
                }
                for (int cell : geo.cellsOf(t.houses.front()))
                    if (cell != c.cell && !g.values[cell] && !((placedAround(cell) >> c.digit) & 1) &&
                        seen.has(cell, c.digit))
                        return "another cell of the house can still take the digit";
            }
            return {};
        }
        std::set<int> erasedDigits;
        for (const HintStepPtr& s : t.steps) {
            if (!s) continue;
            const HintCandidate e = s->target;
            erasedDigits.insert(e.digit);
            if (g.values[e.cell] || !g.has(e.cell, e.digit)) return "erases a candidate that is not there";
            if (g.solution && (*g.solution)[e.cell] == e.digit) return "erases the solution digit";
        }
        for (const HintCandidate& c : t.candidates)
            if (g.values[c.cell] || !g.has(c.cell, c.digit)) return "highlights a candidate that is not there";
        if (isSubsetAtom(t.atom)) {
            // The digits the walk-through names: those of the subset's candidates,
            // as many as its cells; a hidden subset's fit nowhere else in its house.
            std::set<int> cells, digits;
            for (const HintCandidate& c : t.candidates) {
                cells.insert(c.cell);
                digits.insert(c.digit);
            }
            if (digits.size() == cells.size() && !isNakedSubsetAtom(t.atom) && !t.houses.empty())
                for (int d : digits)
                    for (int cell : geo.cellsOf(t.houses.front()))
                        if (!g.values[cell] && g.has(cell, d) && !cells.count(cell))
                            return "a named subset digit fits another cell of the house";
        }
        if (t.atom >= 46 && t.atom <= 48) {
            // The fins named: base candidates off the cover lines, in one box, and
            // every target in that box.
            const std::vector<int> fins = fishFins(t);
            if (fins.empty()) return "a finned fish names no fin";
            const int box = geo.regionIds()[static_cast<size_t>(fins.front())];
            for (int f : fins)
                if (geo.regionIds()[static_cast<size_t>(f)] != box) return "the fins named are in different boxes";
            for (const HintStepPtr& s : t.steps)
                if (s && geo.regionIds()[static_cast<size_t>(s->target.cell)] != box)
                    return "a target lies outside the fins' box";
        }
        if (!t.sets.empty()) {
            // The two sets named: each in one house, open, one more digit than
            // cells, both holding the erased and the linking digit; every place
            // of the linking digit in one sees every place of it in the other;
            // every target sees every place of the erased digit in both.
            if (t.sets.size() != 2 || t.steps.empty() || !t.steps.front()) return "an ALS card without two sets";
            const int z = t.steps.front()->target.digit, x = t.linkDigit;
            std::vector<int> places[2][2];
            for (int k = 0; k < 2; ++k) {
                const std::vector<int>& set = t.sets[static_cast<size_t>(k)];
                if (set.empty() || geo.sharedHousesOfAll(set).empty()) return "a set named is not in one house";
                int mask = 0;
                for (int cell : set) {
                    if (g.values[cell]) return "a set named holds a filled cell";
                    mask |= g.masks[cell] & CandidateGrid::kAllDigits;
                    if (g.has(cell, z)) places[k][0].push_back(cell);
                    if (g.has(cell, x)) places[k][1].push_back(cell);
                }
                if (std::popcount(static_cast<unsigned>(mask)) != static_cast<int>(set.size()) + 1)
                    return "a set named is not almost locked";
                if (places[k][0].empty() || places[k][1].empty()) return "a set named lacks the erased or linking digit";
            }
            for (int a : places[0][1])
                for (int b : places[1][1])
                    if (!geo.sees(a, b)) return "the linking digit's places do not all see each other";
            for (const HintStepPtr& s : t.steps)
                for (int k = 0; k < 2; ++k)
                    for (int cell : places[k][0])
                        if (s && !geo.sees(s->target.cell, cell)) return "a target does not see the erased digit in a set";
        }
        if (isNakedSubsetAtom(t.atom)) {
            std::set<int> cells;
            int digits = 0;
            for (const HintCandidate& c : t.candidates) {
                cells.insert(c.cell);
                digits |= g.masks[c.cell];
            }
            if (std::popcount(static_cast<unsigned>(digits & CandidateGrid::kAllDigits)) != static_cast<int>(cells.size()))
                return "the subset's cells hold more digits than cells";
            for (int d : erasedDigits)
                if (!((digits >> d) & 1)) return "erases a digit the subset does not hold";
        }
        if (!hint.coverUnits.empty()) {
            for (const Literal& l : hint.pattern)
                if (!inHouses(l.cell, t.houses)) return "a pattern cell lies outside the base lines";
            for (const HintStepPtr& s : t.steps)
                if (s && !inHouses(s->target.cell, t.coverHouses)) return "a target lies outside the cover lines";
        }
        if ((t.atom == 42 || t.atom == 43) && t.chain.size() == 4) {
            const auto weak = geo.sharedHousesOfAll({t.chain[1].cell, t.chain[2].cell});
            const bool line = std::any_of(weak.begin(), weak.end(), [](const HintHouse& h) {
                return h.type == HintHouseType::row || h.type == HintHouseType::col;
            });
            const bool box = std::any_of(weak.begin(), weak.end(), [](const HintHouse& h) { return h.type == HintHouseType::box; });
            if (t.atom == 42 && !line) return "a Skyscraper whose weak link runs along no line";
            if (t.atom == 43 && !box) return "a 2-String Kite whose weak link is in no box";
        }
        if (const std::string wing = wingFault(g, t); !wing.empty()) return wing;
        if (t.atom == 26) return netFault(g, t);
        if (isChainWalkThrough(t)) return chainFault(g, t);
        return {};
    }

private:
    // A wing's card names its pivot and wings: the pivot holds two candidates (three
    // for XYZ, the erased digit among them) and sees both wings; each wing holds the
    // erased digit and one other of the pivot's, a different one each; every cell
    // erased from sees both wings (and the XYZ pivot).
    static std::string wingFault(const CandidateGrid& g, const HintTechnique& t) {
        const bool xy = (t.atom == 12 || t.atom == 13) && t.candidates.size() == 6;
        const bool xyz = t.atom == 14 && t.candidates.size() == 7;
        if ((!xy && !xyz) || t.steps.empty() || !t.steps.front()) return {};
        const BoardGeometry& geo = g.geometry();
        const int z = t.steps.front()->target.digit;
        const int pivot = t.candidates[0].cell, a = t.candidates[xy ? 2 : 3].cell, b = t.candidates[xy ? 4 : 5].cell;
        const auto mask = [&](int cell) { return g.values[cell] ? 0 : g.masks[cell] & CandidateGrid::kAllDigits; };
        const int pm = mask(pivot), am = mask(a), bm = mask(b);
        if (std::popcount(unsigned(pm)) != (xy ? 2 : 3)) return "the pivot named does not hold its two (three) candidates";
        if (xy == ((pm >> z) & 1)) return "the pivot named holds the erased digit wrongly";
        if (!geo.sees(pivot, a) || !geo.sees(pivot, b)) return "the pivot named does not see both wings";
        for (int m : {am, bm})
            if (std::popcount(unsigned(m)) != 2 || !((m >> z) & 1) || std::popcount(unsigned(m & pm & ~(1 << z))) != 1)
                return "a wing named does not hold the erased digit and one of the pivot's";
        if ((am & ~(1 << z)) == (bm & ~(1 << z))) return "the wings named share the same digit with the pivot";
        for (const HintStepPtr& s : t.steps)
            if (s && (!geo.sees(s->target.cell, a) || !geo.sees(s->target.cell, b) ||
                      (xyz && !geo.sees(s->target.cell, pivot))))
                return "a cell erased from does not see the wings";
        return {};
    }

    // The hints the card walks through link by link (as the explanation
    // builder picks them).
    static bool isChainWalkThrough(const HintTechnique& t) {
        return t.atom != 26 && t.atom != 45 && !isSubsetAtom(t.atom) && t.chain.size() >= 4 && !t.steps.empty();
    }

    static std::string chainFault(const CandidateGrid& g, const HintTechnique& t) {
        const BoardGeometry& geo = g.geometry();
        const auto& chain = t.chain;
        const auto sees = [&](int a, int b) { return a != b && !geo.sharedHousesOfAll({a, b}).empty(); };
        for (const HintCandidate& c : chain)
            if (g.values[c.cell] || !g.has(c.cell, c.digit)) return "a chain link names a candidate that is not there";
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            const HintCandidate a = chain[i], b = chain[i + 1];
            if (a.cell == b.cell) {
                if ((g.masks[a.cell] & CandidateGrid::kAllDigits) != ((1 << a.digit) | (1 << b.digit)) || a.digit == b.digit)
                    return "a cell said to hold only two digits holds others";
                continue;
            }
            if (a.digit != b.digit) return "a link between cells changes digit";
            if (i % 2 == 1) {
                if (!sees(a.cell, b.cell)) return "a weak link joins cells that do not see each other";
                continue;
            }
            bool conjugate = false;
            if (i < t.linkHouses.size() && t.linkHouses[i]) {
                // The house the card names: the digit has no other place there.
                int holders = 0;
                bool both = false;
                const auto cells = geo.cellsOf(*t.linkHouses[i]);
                for (int c : cells)
                    if (!g.values[c] && g.has(c, a.digit)) ++holders;
                both = std::count(cells.begin(), cells.end(), a.cell) && std::count(cells.begin(), cells.end(), b.cell);
                if (holders != 2 || !both) return "a strong link's house has other places for its digit";
            }
            for (const HintHouse& h : geo.sharedHousesOfAll({a.cell, b.cell})) {
                int holders = 0;
                for (int c : geo.cellsOf(h))
                    if (!g.values[c] && g.has(c, a.digit)) ++holders;
                conjugate = conjugate || holders == 2;
            }
            if (!conjugate) return "a strong link's digit fits more than its two cells";
        }
        const int d = t.steps.front()->target.digit;
        if (chain.front().digit != d || chain.back().digit != d) return "a chain end does not carry the erased digit";
        for (const HintStepPtr& s : t.steps)
            if (s && (s->target.digit != d || !sees(s->target.cell, chain.front().cell) ||
                      !sees(s->target.cell, chain.back().cell)))
                return "a target does not see both chain ends";
        return {};
    }

public:
    // A forcing net's walk-through: "suppose <first>", then one placement per
    // beat, then a contradiction at the last entry's cell.
    static std::string netFault(const CandidateGrid& g, const HintTechnique& t) {
        const auto& chain = t.chain;
        const size_t n = chain.size();
        if (n < 2) return "a forcing net without a walk-through";
        if (t.steps.size() != 1 || !t.steps.front() || !(t.steps.front()->target == chain.front()))
            return "a forcing net erases another candidate than the one supposed";
        if (t.chainCauses.size() != n) return "a forcing net without the causes of its beats";
        const BoardGeometry& geo = g.geometry();
        struct Board {
            std::array<int, 81> masks, values;
        };
        const auto place = [&](Board& b, const HintCandidate& l) {
            b.values[l.cell] = l.digit;
            b.masks[l.cell] = 1 << l.digit;
            for (int p : geo.peers(l.cell))
                if (!b.values[p]) b.masks[p] &= ~(1 << l.digit);
        };
        const auto noHome = [&](const Board& b, int unit, int d) {
            for (int c : geo.unitCells()[unit])
                if (b.values[c] == d || (!b.values[c] && ((b.masks[c] >> d) & 1))) return false;
            return true;
        };
        const auto follows = [&](const Board& b, const HintCandidate& l) {
            if (b.values[l.cell] || !((b.masks[l.cell] >> l.digit) & 1)) return false;
            if ((b.masks[l.cell] & CandidateGrid::kAllDigits) == 1 << l.digit) return true;
            for (int u : geo.unitsOfCell(l.cell)) {
                bool only = true;
                for (int c : geo.unitCells()[u])
                    if (c != l.cell && (b.values[c] == l.digit || (!b.values[c] && ((b.masks[c] >> l.digit) & 1))))
                        only = false;
                if (only) return true;
            }
            return false;
        };
        const auto contradictionAt = [&](const Board& b, int cell) {
            if (!b.values[cell] && !(b.masks[cell] & CandidateGrid::kAllDigits)) return true;
            for (int u : geo.unitsOfCell(cell))
                for (int d = 1; d <= 9; ++d)
                    if (noHome(b, u, d)) return true;
            return false;
        };
        const Board start{g.masks, g.values};
        if (g.values[chain.front().cell] || !g.has(chain.front().cell, chain.front().digit))
            return "supposes a candidate that is not there";
        Board all = start;
        place(all, chain.front());
        for (size_t i = 1; i < n; ++i) {
            // The same beat on the start grid with only its own causes placed:
            // the arrows drawn into it must be enough.
            Board own = start;
            place(own, chain.front());
            for (int j : t.chainCauses[i]) {
                if (j < 0 || static_cast<size_t>(j) >= i) return "a beat's cause is not an earlier beat";
                place(own, chain[j]);
            }
            // The reason the card gives: a house (the only place left for the digit;
            // at the end, no place left for it), or the cell's last candidate (at
            // the end, no candidate left).
            const std::optional<HintHouse> house =
                t.chainHouses.size() == n ? t.chainHouses[i] : std::optional<HintHouse>{};
            if (i + 1 == n) {
                if (!contradictionAt(all, chain[i].cell)) return "the contradiction is not visible from the beats shown";
                if (!contradictionAt(own, chain[i].cell)) return "the contradiction does not follow from its causes";
                if (t.chainHouses.size() == n) {
                    if (house) {
                        const int unit = geo.unitOfHouse(*house);
                        if (unit < 0 || !noHome(all, unit, chain[i].digit) || !noHome(own, unit, chain[i].digit))
                            return "the house named has a place left for the digit";
                    } else if (all.values[chain[i].cell] || (all.masks[chain[i].cell] & CandidateGrid::kAllDigits) ||
                               (own.masks[chain[i].cell] & CandidateGrid::kAllDigits)) {
                        return "the cell named as empty still has a candidate";
                    }
                }
                break;
            }
            if (!follows(all, chain[i])) return "a beat does not follow from the beats before it";
            if (!follows(own, chain[i])) return "a beat does not follow from its causes";
            if (t.chainHouses.size() == n) {
                for (const Board* b : {&all, &own}) {
                    if (house) {
                        const int unit = geo.unitOfHouse(*house);
                        if (unit < 0) return "a beat names a house the board lacks";
                        bool inUnit = false;
                        for (int c : geo.unitCells()[unit]) {
                            inUnit = inUnit || c == chain[i].cell;
                            if (c != chain[i].cell && (b->values[c] == chain[i].digit ||
                                                       (!b->values[c] && ((b->masks[c] >> chain[i].digit) & 1))))
                                return "a beat's house has another place for the digit";
                        }
                        if (!inUnit) return "a beat's house does not hold its cell";
                    } else if ((b->masks[chain[i].cell] & CandidateGrid::kAllDigits) != 1 << chain[i].digit) {
                        return "a beat said to be the cell's last candidate has others";
                    }
                }
            }
            place(all, chain[i]);
        }
        return {};
    }

    std::shared_ptr<const AppLocalizations> _en;
};

// Plays a puzzle with hints as a player does: with the assistant off, each
// hint is the next placement (the app asks for placements first) and only
// the digit is placed; with it on, each hint is the next step and is applied
// whole. Every card is checked on the grid it was asked on.
inline void checkHintTexts(const ArrowEngine& engine, const HintTextChecker& checker, const CorpusPuzzle& p,
                           const std::array<int, 81>& solution, bool assistant, TextCheckCounts& out) {
    CandidateGrid grid(p.clues, p.regions, p.isX);
    grid.solution = std::make_shared<const std::array<int, 81>>(solution);
    for (int guard = 0; guard < 2000 && !grid.isComplete(); ++guard) {
        // As the app asks: with the assistant off, a placement only when the player's
        // board shows it, else the step that opens it.
        std::optional<ArrowHint> hint = assistant ? engine.hintStep(grid) : engine.hintPlacementSeen(grid);
        if (!hint) return;
        if (hint->confirmation && hint->chain && !hint->chain->empty()) ++out.unseenSingles;
        checker.check(grid, *hint, out);
        if (hint->confirmation) {
            if (!grid.confirm(hint->confirmation->cell, hint->confirmation->digit)) return;
        } else {
            for (const Elimination& e : hint->eliminations) grid.masks[e.cell] &= ~(1 << e.digit);
        }
    }
}

/*
 * Turns one hint record into a summary and a list of beats, each with its text, the candidates to
 * focus on, how many chain links to reveal and whether to show the erasures. buildExplanation is
 * the way in: it checks the cells, builds the board geometry and picks a builder by technique id
 * and then by chain length. The builders read the first step and the ends of the lists without
 * checking again, so they depend on its tests. A record that suits none of them gets the shared
 * empty explanation.
 */
#include "hints/HintExplanation.h"

#include <QStringList>

#include <algorithm>

#include "hints/BoardGeometry.h"
#include "hints/HintLabels.h"

namespace {

using StepList = std::vector<ExplanationStepPtr>;

// A beat without a coloured word. revealLinks counts chain links from the start, so a chain of n
// entries is fully drawn at n - 1.
ExplanationStepPtr beat(QString text, std::vector<HintCandidate> focus, int revealLinks, bool showErasures) {
    auto s = std::make_shared<ExplanationStep>();
    s->text = std::move(text);
    s->focus = std::move(focus);
    s->revealLinks = revealLinks;
    s->showErasures = showErasures;
    return s;
}

// Calls just one of the two text makers: lead when arrows are drawn, plain otherwise. lead
// receives a one-character marker instead of the colour word, so each translation can place the
// word where its grammar wants it.
ExplanationStepPtr linkBeat(const AppLocalizations& l10n, bool hintArrows, LinkColor color,
                            std::vector<HintCandidate> focus, const std::function<QString(const QString&)>& lead,
                            const std::function<QString()>& plain, int revealLinks) {
    auto s = std::make_shared<ExplanationStep>();
    s->focus = std::move(focus);
    s->revealLinks = revealLinks;
    if (hintArrows) {
        const QString marker = QString(QChar(kColorMarker));
        QString text = lead(marker);
        // The position has to be taken before the replacement, which removes the marker. A marker
        // at 4 replaced by a four-letter word gives the range 4 to 8, end excluded.
        const qsizetype start = text.indexOf(QChar(kColorMarker));
        // A text without the marker is used as it is, with no colour range set.
        if (start >= 0) {
            const QString word = l10n.explainArrowColor(name(color));
            text.replace(QChar(kColorMarker), word);
            s->linkColor = color;
            s->colorStart = static_cast<int>(start);
            s->colorEnd = static_cast<int>(start + word.size());
        }
        s->text = text;
    } else {
        s->text = plain();
    }
    return s;
}

HintExplanationPtr make(QString summary, StepList steps) {
    return std::make_shared<const HintExplanation>(HintExplanation{std::move(summary), std::move(steps)});
}

QString cellText(const AppLocalizations& l10n, int cell) { return displayCellLabel(l10n, cell); }

// Finds a house in which a and b are the digit's only two places, judged by the candidates that
// natural reports. The first match in the order of sharedHouses wins; none is returned when every
// shared house has other holders or too few.
std::optional<HintHouse> conjugateHouse(int a, int b, int digit, const BoardGeometry& geo,
                                        const NaturalCandidates& natural) {
    for (const HintHouse& h : geo.sharedHouses(a, b)) {
        std::vector<int> holders;
        for (int c : geo.cellsOf(h)) {
            const auto digits = natural(c);
            if (digits.count(digit)) holders.push_back(c);
        }
        // The count alone is not enough: the two holders could be other cells of the house.
        if (holders.size() == 2 && std::find(holders.begin(), holders.end(), a) != holders.end() &&
            std::find(holders.begin(), holders.end(), b) != holders.end())
            return h;
    }
    return std::nullopt;
}

// Tells the chain link by link, then what its two ends prove, then the erasures. Links between
// cells alternate by index, even strong and odd weak, so four entries read strong, weak, strong.
// With a strong link at both ends, one end or the other must hold the digit.
HintExplanationPtr chainExplanation(const AppLocalizations& l10n, const HintTechnique& t, SudokuMapType mapType,
                                    const NaturalCandidates& natural, const BoardGeometry& geo, bool hintArrows) {
    const auto& chain = t.chain;
    const int n = static_cast<int>(chain.size());
    StepList steps;
    for (int i = 0; i <= n - 2; ++i) {
        const HintCandidate a = chain[i], b = chain[i + 1];
        const QString A = cellText(l10n, a.cell), B = cellText(l10n, b.cell);
        const qint64 digit = a.digit;
        // Tested before the parity, since a link inside one cell joins two digits and has no house
        // to name. The lambdas capture loop locals by reference, which works because linkBeat
        // calls them before it returns.
        if (a.cell == b.cell) {
            steps.push_back(linkBeat(
                l10n, hintArrows, LinkColor::blue, {a, b},
                [&](const QString& m) { return l10n.explainBivalueLead(m, A, a.digit, b.digit); },
                [&] { return l10n.explainBivalue(A, a.digit, b.digit); }, i + 1));
        } else if (i % 2 == 1) {
            // A weak link needs only that both cells cannot hold the digit, so any shared house
            // will do and the first is named. Without one the text names just the cells.
            const auto shared = geo.sharedHouses(a.cell, b.cell);
            if (shared.empty()) {
                steps.push_back(linkBeat(
                    l10n, hintArrows, LinkColor::red, {a, b},
                    [&](const QString& m) { return l10n.explainWeakLinkLead(m, A, B, digit); },
                    [&] { return l10n.explainWeakLink(A, B, digit); }, i + 1));
            } else {
                const QString kind = houseKind(shared.front(), mapType);
                // Indices count from 0, the text from 1.
                const qint64 number = shared.front().index + 1;
                steps.push_back(linkBeat(
                    l10n, hintArrows, LinkColor::red, {a, b},
                    [&](const QString& m) { return l10n.explainWeakLinkSameHouseLead(m, A, B, kind, number, digit); },
                    [&] { return l10n.explainWeakLinkSameHouse(A, B, kind, number, digit); }, i + 1));
            }
        } else {
            // The house the hint carries (found on the solver's grid), else one
            // where the player's candidates show the pair.
            const auto house = static_cast<size_t>(i) < t.linkHouses.size() && t.linkHouses[static_cast<size_t>(i)]
                                   ? t.linkHouses[static_cast<size_t>(i)]
                                   : conjugateHouse(a.cell, b.cell, a.digit, geo, natural);
            // Neither the hint nor the candidates gave a house, so the link is stated without one.
            if (!house) {
                steps.push_back(linkBeat(
                    l10n, hintArrows, LinkColor::blue, {a, b},
                    [&](const QString& m) { return l10n.explainStrongLinkLead(m, digit, A, B); },
                    [&] { return l10n.explainStrongLink(digit, A, B); }, i + 1));
            } else {
                const QString h = houseLabel(l10n, *house, mapType);
                steps.push_back(linkBeat(
                    l10n, hintArrows, LinkColor::blue, {a, b},
                    [&](const QString& m) { return l10n.explainStrongLinkInHouseLead(m, h, digit, A, B); },
                    [&] { return l10n.explainStrongLinkInHouse(h, digit, A, B); }, i + 1));
            }
        }
    }
    // The first step's digit speaks for all targets in the closing texts. buildExplanation has
    // made sure that there is a step.
    const qint64 d = t.steps.front()->target.digit;
    steps.push_back(beat(l10n.explainChainEnds(cellText(l10n, chain.front().cell), cellText(l10n, chain.back().cell), d),
                         {chain.front(), chain.back()}, n - 1, false));
    QStringList labels;
    std::vector<int> seen;
    std::vector<HintCandidate> focus;
    for (const auto& s : t.steps) {
        // Every erased candidate is focused, but a cell is labelled once, so this line must stay
        // ahead of the continue.
        focus.push_back(s->target);
        if (std::find(seen.begin(), seen.end(), s->target.cell) != seen.end()) continue;
        seen.push_back(s->target.cell);
        labels << cellText(l10n, s->target.cell);
    }
    steps.push_back(beat(l10n.explainChainTargets(labels.size(), andList(l10n, labels), d), focus, n - 1, true));
    // labels has at least one entry here, because the first step always adds its cell.
    return make(l10n.explainChainSummary(labels.size(), d, labels.front()), std::move(steps));
}

// Each beat is shown with the beats it follows from.
HintExplanationPtr forcingNetExplanation(const AppLocalizations& l10n, const HintTechnique& t, SudokuMapType mapType,
                                         const BoardGeometry& geo) {
    // Entry 0 is the supposition, entries 1 to n - 2 are what it forces, and the last entry is
    // where it breaks down. With two entries the middle loop does not run and the contradiction
    // follows at once.
    const auto& chain = t.chain;
    const int n = static_cast<int>(chain.size());
    // Lists the causes first and the entry itself last. Indices that do not point to an earlier
    // entry are dropped, and an entry without a cause list is focused alone.
    const auto focusOf = [&](int i) {
        std::vector<HintCandidate> focus;
        if (static_cast<size_t>(i) < t.chainCauses.size())
            for (int j : t.chainCauses[static_cast<size_t>(i)])
                if (j >= 0 && j < i) focus.push_back(chain[static_cast<size_t>(j)]);
        focus.push_back(chain[static_cast<size_t>(i)]);
        return focus;
    };
    const HintCandidate first = chain.front(), last = chain.back();
    const QString c = cellText(l10n, first.cell);
    StepList steps;
    steps.push_back(beat(l10n.explainNetSuppose(c, first.digit), {first}, 0, false));
    // Each beat says why it is forced, where the net carries the reasons: the cell's
    // last candidate, or the only place left for the digit in a house.
    const bool reasons = t.chainHouses.size() == chain.size();
    const auto houseAt = [&](int i) { return reasons ? t.chainHouses[static_cast<size_t>(i)] : std::nullopt; };
    // Where the net names more than one box (or group), "this box" would name
    // them all alike: each is named by a cell of it, the beat's own where it
    // holds one.
    std::set<int> boxesNamed;
    for (const auto& h : t.chainHouses)
        if (h && h->type == HintHouseType::box) boxesNamed.insert(h->index);
    // With two or more boxes named, a box is described by the given cell if it lies in it, else by
    // the box's first cell. Other houses, and a lone box, keep their usual label.
    const auto houseText = [&](const HintHouse& h, int cell) {
        if (h.type != HintHouseType::box || boxesNamed.size() < 2) return houseLabel(l10n, h, mapType);
        const std::vector<int> cells = geo.cellsOf(h);
        if (std::find(cells.begin(), cells.end(), cell) == cells.end() && !cells.empty()) cell = cells.front();
        return l10n.hintBoxOfCell(boxWord(mapType), cellText(l10n, cell));
    };
    for (int i = 1; i <= n - 2; ++i) {
        const QString cell = cellText(l10n, chain[i].cell);
        const QString text = !reasons          ? l10n.explainNetForced(cell, chain[i].digit)
                             : houseAt(i)      ? l10n.explainNetForcedPlace(cell, chain[i].digit,
                                                                            houseText(*houseAt(i), chain[i].cell))
                                               : l10n.explainNetForcedLast(cell, chain[i].digit);
        steps.push_back(beat(text, focusOf(i), i, false));
    }
    std::vector<HintCandidate> end = focusOf(n - 1);
    // The supposition is what the contradiction disproves, so it is focused here even when it is
    // not a direct cause, but not twice.
    if (std::find(end.begin(), end.end(), first) == end.end()) end.push_back(first);
    const QString conflict = cellText(l10n, last.cell);
    // The contradiction named as what it is: a cell without a candidate, or a house
    // without a place for a digit.
    const QString ending = !reasons ? l10n.explainNetContradiction(conflict, first.digit, c)
                           : houseAt(n - 1)
                               ? l10n.explainNetNoPlace(houseText(*houseAt(n - 1), -1), last.digit, first.digit, c)
                               : l10n.explainNetNoCandidate(conflict, first.digit, c);
    steps.push_back(beat(ending, std::move(end), n - 1, true));
    return make(l10n.explainNetSummary(first.digit, c, conflict), std::move(steps));
}

HintExplanationPtr subsetExplanation(const AppLocalizations& l10n, const HintTechnique& t, SudokuMapType mapType,
                                     const BoardGeometry& geo) {
    // For a subset the record's candidates give the cells and digits, and its steps give the
    // erasures. One flag switches all the wording, because a naked subset clears other cells while
    // a hidden one clears the other digits from its own.
    const bool naked = isNakedSubsetAtom(t.atom);
    // A cell comes up once per candidate in the record, so repeats are dropped; sorting puts the
    // labels in board order.
    std::vector<int> cells;
    for (const auto& c : t.candidates)
        if (std::find(cells.begin(), cells.end(), c.cell) == cells.end()) cells.push_back(c.cell);
    std::sort(cells.begin(), cells.end());
    const QString size = QString::number(cells.size());
    QStringList cellLabels;
    for (int c : cells) cellLabels << cellText(l10n, c);
    const QString cellsText = andList(l10n, cellLabels);
    // The houses that contain every subset cell. A naked subset can erase in each of them, so its
    // summary lists them all.
    const auto shared = geo.sharedHousesOfAll(cells);
    QStringList sharedLabels;
    for (const auto& h : shared) sharedLabels << houseLabel(l10n, h, mapType);
    const QString sharedText = shared.empty() ? l10n.houseAfterOf(l10n.explainSharedHouses())
                                              : housesAfterOf(l10n, sharedLabels);
    // The record's own house comes first, then the first shared one, then a general phrase.
    const QString houseText = !t.houses.empty()  ? houseLabel(l10n, t.houses.front(), mapType)
                              : !shared.empty() ? houseLabel(l10n, shared.front(), mapType)
                                                : l10n.explainThisHouse();
    // The subset's digits: those of its candidates, as many as its cells.
    std::set<int> subsetDigits;
    for (const auto& c : t.candidates) subsetDigits.insert(c.digit);
    QStringList digitLabels;
    for (int d : subsetDigits) digitLabels << QString::number(d);
    // Digits are named only if there are as many as cells. Two cells with {3, 7} are named; two
    // cells with {3, 7, 9} fall back to the text that gives just the size.
    const bool named = subsetDigits.size() == cells.size();
    const QString digitsText = andList(l10n, digitLabels);
    const QString summary = naked ? (named ? l10n.explainNakedSubsetDigits(cellsText, digitsText, sharedText)
                                           : l10n.explainNakedSubset(size, cellsText, sharedText))
                                  : (named ? l10n.explainHiddenSubsetDigits(houseText, digitsText, cellsText)
                                           : l10n.explainHiddenSubset(size, houseText, cellsText));
    StepList steps;
    // The summary is also the first beat's text, so it is copied here and used again at the end.
    steps.push_back(beat(summary, t.candidates, 0, false));
    // One beat per victim cell, in order of first appearance.
    std::vector<int> victims;
    std::vector<std::vector<int>> digits;
    for (const auto& s : t.steps) {
        // victims and digits run in parallel, with the position in one indexing the other. Targets
        // (5, 3), (8, 3), (5, 7) become victims 5 and 8 with digits {3, 7} and {3}.
        auto it = std::find(victims.begin(), victims.end(), s->target.cell);
        if (it == victims.end()) {
            victims.push_back(s->target.cell);
            digits.emplace_back();
            // push_back may move the storage, so the iterator is taken anew before it is used as
            // an index.
            it = victims.end() - 1;
        }
        digits[it - victims.begin()].push_back(s->target.digit);
    }
    for (size_t v = 0; v < victims.size(); ++v) {
        QStringList digitTexts;
        std::vector<HintCandidate> focus;
        for (int d : digits[v]) {
            digitTexts << QString::number(d);
            focus.push_back({victims[v], d});
        }
        const QString cell = cellText(l10n, victims[v]);
        const qint64 count = digitTexts.size();
        QString text;
        if (naked) {
            QString house = l10n.explainAHouse();
            // Names the first shared house that also holds the victim, since that is the one
            // through which the subset reaches it. The general phrase stays if none does.
            for (const auto& h : shared) {
                const auto hc = geo.cellsOf(h);
                if (std::find(hc.begin(), hc.end(), victims[v]) != hc.end()) {
                    house = houseLabel(l10n, h, mapType);
                    break;
                }
            }
            text = l10n.explainNakedSubsetVictim(count, cell, house, andList(l10n, digitTexts));
        } else {
            text = l10n.explainHiddenSubsetVictim(count, cell, andList(l10n, digitTexts));
        }
        steps.push_back(beat(text, std::move(focus), 0, true));
    }
    return make(summary, std::move(steps));
}

// Argues by cases over a strong link: if the end that sees the target holds the digit, the target
// falls directly; if the other end does, the box is forced onto the target's line and the target
// falls that way. The beats follow this order, and the erasure shows only with the conclusion.
HintExplanationPtr emptyRectangleExplanation(const AppLocalizations& l10n, const HintTechnique& t,
                                             SudokuMapType mapType, bool hintArrows) {
    const auto rowHouse = std::find_if(t.houses.begin(), t.houses.end(),
                                       [](const HintHouse& h) { return h.type == HintHouseType::row; });
    const auto colHouse = std::find_if(t.houses.begin(), t.houses.end(),
                                       [](const HintHouse& h) { return h.type == HintHouseType::col; });
    // Both lines are named in the text, so a record without either cannot be explained.
    if (rowHouse == t.houses.end() || colHouse == t.houses.end()) return emptyHintExplanation();
    // The last two candidates are the link's ends and those before them the box's places, the
    // order in which EmptyRectangle::find builds its pattern.
    const HintCandidate P = t.candidates[t.candidates.size() - 2], Q = t.candidates.back();
    const HintCandidate target = t.steps.front()->target;
    const int tr = target.cell / 9, tc = target.cell % 9;
    // The near end is the one in the target's row or column, whichever of the two comes first. For
    // target 6 with ends 36 and 42, 36 shares neither row 0 nor column 6, so 42 is near;
    // EmptyRectangle::find calls that end linkFar.
    const bool pNear = P.cell / 9 == tr || P.cell % 9 == tc;
    const HintCandidate nearEnd = pNear ? P : Q, farEnd = pNear ? Q : P;
    // The target lies on one of the two crossing lines; if the row's index is not its row, it must
    // be the column.
    const HintHouse targetLine = rowHouse->index == tr ? *rowHouse : *colHouse;
    // Leaves out the link's two cells, so the first beat focuses on the box alone.
    std::vector<HintCandidate> boxCandidates;
    for (const auto& c : t.candidates)
        if (c.cell != P.cell && c.cell != Q.cell) boxCandidates.push_back(c);
    const QString box = boxWord(mapType);
    const qint64 d = target.digit;
    const QString nearLabel = cellText(l10n, nearEnd.cell), farLabel = cellText(l10n, farEnd.cell);
    const QString targetLabel = cellText(l10n, target.cell);
    const HintCandidate targetFocus{target.cell, target.digit};
    StepList steps;
    steps.push_back(beat(l10n.explainEmptyRectangleBox(box, d, houseLabel(l10n, *rowHouse, mapType),
                                                       houseLabel(l10n, *colHouse, mapType)),
                         boxCandidates, 0, false));
    steps.push_back(linkBeat(
        l10n, hintArrows, LinkColor::blue, {nearEnd, farEnd},
        [&](const QString& m) { return l10n.explainEmptyRectangleLinkLead(m, d, nearLabel, farLabel); },
        [&] { return l10n.explainEmptyRectangleLink(d, nearLabel, farLabel); }, 0));
    steps.push_back(beat(l10n.explainEmptyRectangleDirect(nearLabel, targetLabel, d), {nearEnd, targetFocus}, 0, false));
    steps.push_back(beat(l10n.explainEmptyRectangleIndirect(box, farLabel, d, houseLabel(l10n, targetLine, mapType),
                                                            targetLabel),
                         {farEnd, targetFocus}, 0, false));
    steps.push_back(beat(l10n.explainEmptyRectangleConclusion(d, targetLabel), {targetFocus}, 0, true));
    return make(l10n.explainEmptyRectangleSummary(nearLabel, farLabel, d, targetLabel), std::move(steps));
}

bool validCell(int cell) { return cell >= 0 && cell <= 80; }

// Hint records may come from anywhere: every cell is checked before the
// geometry is asked about it.
bool cellsInRange(const HintTechnique& t) {
    for (const auto& c : t.candidates)
        if (!validCell(c.cell)) return false;
    for (const auto& c : t.chain)
        if (!validCell(c.cell)) return false;
    // A null step is refused too, which lets the builders dereference every step.
    for (const auto& s : t.steps)
        if (!s || !validCell(s->target.cell)) return false;
    // No target is fine, as eliminations carry their targets in the steps.
    return !t.target || validCell(t.target->cell);
}

}  // namespace

// One shared object for every caller, created on first use and alive until the program ends, so
// the reference stays valid.
const HintExplanationPtr& emptyHintExplanation() {
    static const HintExplanationPtr empty = std::make_shared<const HintExplanation>();
    return empty;
}

// Each test below secures what its builder reads unchecked. The tests by id come before the one by
// chain length, or a forcing net with four or more entries would be told as an alternating chain.
HintExplanationPtr buildExplanation(const AppLocalizations& l10n, const HintTechnique& t,
                                    const NaturalCandidates& naturalCandidates, const RegionOf& regionOf,
                                    SudokuMapType mapType, bool hintArrows) {
    if (!cellsInRange(t)) return emptyHintExplanation();
    std::array<int, 81> regions{};
    for (int i = 0; i < 81; ++i) {
        // An unset callback counts as not knowing any region.
        const int g = regionOf ? regionOf(i) : -1;
        // An unknown region shares a house with no other cell.
        regions[i] = g >= 0 && g <= 8 ? g : -1 - i;
    }
    bool isX = t.onX;
    // A diagonal among the hint's houses is enough to show that the board has them, even when onX
    // is not set.
    for (const auto& h : t.allHouses()) isX = isX || h.type == HintHouseType::diagonal;
    const BoardGeometry geo(regions, isX);
    // Without a callback no cell reports a candidate, so conjugateHouse finds nothing and strong
    // links lose only their house name.
    const NaturalCandidates natural = naturalCandidates ? naturalCandidates : [](int) { return std::set<int>{}; };

    // Two candidates are needed for the link's ends; the three houses are the region, the row and
    // the column.
    if (t.atom == 45 && !t.steps.empty() && t.candidates.size() >= 2 && t.houses.size() >= 3)
        return emptyRectangleExplanation(l10n, t, mapType, hintArrows);
    // A subset that erases one candidate is walked through too: its cells are named there.
    if (isSubsetAtom(t.atom) && !t.steps.empty()) return subsetExplanation(l10n, t, mapType, geo);
    // The least a net can have is a supposition and a contradiction.
    if (t.atom == 26 && t.chain.size() >= 2 && !t.steps.empty()) return forcingNetExplanation(l10n, t, mapType, geo);
    // Four entries make two strong links joined by a weak one; a shorter chain gets no
    // walkthrough.
    if (t.chain.size() >= 4 && !t.steps.empty()) return chainExplanation(l10n, t, mapType, natural, geo, hintArrows);
    return emptyHintExplanation();
}

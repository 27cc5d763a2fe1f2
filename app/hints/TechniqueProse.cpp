/*
 * Turns a technique hint into a localized paragraph. techniqueProse labels the houses and cover
 * lines, settles on one subject candidate, then switches on the hint's atom number. Each branch
 * tests that the hint holds the parts its text names before reading them, and drops to a vaguer
 * text when it does not: fallbackPlace for placements, fallbackElim for several eliminations, or a
 * text of the technique's own. fishFins stands outside the unnamed namespaces because the header
 * declares it, and the finned fish branch uses it too.
 */
#include "hints/TechniqueProse.h"

#include <algorithm>

#include <QSet>
#include <QStringList>

#include "hints/HintLabels.h"

namespace {

// Looks only at the hint's own target, not at the subject techniqueProse may borrow from the first
// step, so a hint without a target gets the generic sentence.
QString fallbackPlace(const AppLocalizations& l10n, const HintTechnique& t) {
    if (!t.target) return l10n.proseFallbackPlaceGeneric();
    return l10n.proseFallbackPlace(t.target->digit, displayCellLabel(l10n, t.target->cell));
}

// An empty result is a normal answer: fallbackElim then words its text by the step count alone.
// Atoms 2 and 3, for example, have no entry here and take that path.
std::optional<QString> genericTechniqueGist(const AppLocalizations& l10n, int atom, SudokuMapType mapType) {
    switch (atom) {
    case 7:
    case 8:
    case 9:
    case 46:
    case 47:
    case 48:
        return l10n.proseGistFish();
    case 34:
        return l10n.proseGistLockedPointing(boxWord(mapType));
    case 35:
        return l10n.proseGistLockedClaiming(boxWord(mapType));
    case 36:
    case 37:
    case 38:
        return l10n.proseGistNakedSubset();
    case 39:
    case 40:
    case 41:
        return l10n.proseGistHiddenSubset();
    case 53:
        return l10n.proseGistLockedCommonPeer(boxWord(mapType));
    default:
        return std::nullopt;
    }
}

// The number told to the player is the count of steps, and a hint with no steps gets a separate
// text instead of a zero count.
QString fallbackElim(const AppLocalizations& l10n, const HintTechnique& t, SudokuMapType mapType) {
    if (t.steps.empty()) return l10n.proseFallbackElimNone();
    const qint64 count = static_cast<qint64>(t.steps.size());
    const auto gist = genericTechniqueGist(l10n, t.atom, mapType);
    return gist ? l10n.proseFallbackElim(*gist, count) : l10n.proseFallbackElimGeneric(count);
}

// "column" when the first cover house is a column (the base lines are rows).
QString coverAxis(const HintTechnique& t) {
    // Only the first cover house is examined, so the answer holds for the whole fish when its
    // cover lines all run the same way. The emptiness test must come first because front() on an
    // empty vector is undefined; no cover gives "row".
    return !t.coverHouses.empty() && t.coverHouses.front().type == HintHouseType::col ? QStringLiteral("column")
                                                                                      : QStringLiteral("row");
}

QString sizeText(int size) { return QString::number(size); }

}  // namespace

std::vector<int> fishFins(const HintTechnique& t) {
    std::vector<int> fins;
    for (const HintCandidate& c : t.candidates) {
        const bool covered = std::any_of(t.coverHouses.begin(), t.coverHouses.end(), [&](const HintHouse& h) {
            // Cells are numbered row by row from 0, so cell 40 lies in row 4 and column 4 and is
            // covered by either line with index 4. A cover house of another type covers nothing
            // here.
            return (h.type == HintHouseType::row && c.cell / 9 == h.index) ||
                   (h.type == HintHouseType::col && c.cell % 9 == h.index);
        });
        // Each cell is kept once even if several candidates share it. The finned fish text picks
        // singular or plural from the size of this list, so a repeat would turn one fin into a
        // plural.
        if (!covered && std::find(fins.begin(), fins.end(), c.cell) == fins.end()) fins.push_back(c.cell);
    }
    std::sort(fins.begin(), fins.end());
    return fins;
}

namespace {

// Takes the vector by value so that sorting leaves the caller's list, such as a set inside the
// hint, in its own order.
QString cellList(const AppLocalizations& l10n, std::vector<int> cells) {
    std::sort(cells.begin(), cells.end());
    QStringList labels;
    for (int c : cells) labels << displayCellLabel(l10n, c);
    return andList(l10n, labels);
}

}  // namespace

QString techniqueProse(const AppLocalizations& l10n, const HintTechnique& t, SudokuMapType mapType) {
    const QString box = boxWord(mapType);
    const bool hasHouse = !t.houses.empty();
    const bool hasCover = !t.coverHouses.empty();
    QStringList houseLabels;
    // These labels stay in the hint's order, unlike the cover labels below, because branches pick
    // houses by position, as atom 45 does with its first three.
    for (const HintHouse& h : t.houses) houseLabels << houseLabel(l10n, h, mapType);
    // Cover lines in board order, as the player reads the board.
    std::vector<HintHouse> covers = t.coverHouses;
    // Orders by house type, then by index, so columns 7 and 2 are named 2 then 7. It works on a
    // copy; firstCover therefore means the first in this order, not the first in the hint.
    std::stable_sort(covers.begin(), covers.end(), [](const HintHouse& a, const HintHouse& b) {
        return std::pair(static_cast<int>(a.type), a.index) < std::pair(static_cast<int>(b.type), b.index);
    });
    QStringList coverLabels;
    for (const HintHouse& h : covers) coverLabels << houseLabel(l10n, h, mapType);
    std::optional<HintCandidate> subject = t.target;
    // The pointer is tested before it is followed, so a null first step simply leaves the subject
    // empty.
    if (!subject && !t.steps.empty() && t.steps.front()) subject = t.steps.front()->target;
    // The empty text and the digit 0 below only stand in for a missing subject. A branch must
    // check subject before it uses either one.
    const QString cell = subject ? displayCellLabel(l10n, subject->cell) : QString();
    const qint64 digit = subject ? subject->digit : 0;
    const QString firstHouse = hasHouse ? houseLabels.front() : QString();
    const QString firstCover = hasCover ? coverLabels.front() : QString();
    // Does no bounds check, so every branch that calls it first tests the size of t.candidates.
    auto candidateLabel = [&](size_t i) { return displayCellLabel(l10n, t.candidates[i].cell); };
    const QString separator = l10n.listSeparator();

    const int atom = t.atom;
    // Ids outside 0 to 53 get the same text as ids inside the range that have no case, such as 4.
    if (atom < 0 || atom > 53) return l10n.proseAdvancedDefault();
    switch (atom) {
    case 0:
    case 31:
        if (hasHouse && subject) {
            // Placed digits alone leave one candidate only when the peers show
            // all eight others (the hint lists the peers' digits); else earlier
            // erasures did part of it.
            if (atom == 0) return l10n.proseNakedSingle(orList(l10n, houseLabels), cell, digit);
            // Bit d stands for digit d, so repeated digits do no harm. With peers showing 1 to 8
            // and subject 9 the mask reaches 0x3FE, bits 1 to 9, and the plain text is used. If 8
            // is not among them the mask is 0x2FE and the text mentions erasures.
            int placed = 0;
            for (const HintCandidate& c : t.candidates) placed |= 1 << c.digit;
            placed |= 1 << digit;
            if ((placed & 0x3FE) == 0x3FE) return l10n.proseNakedSingle(orList(l10n, houseLabels), cell, digit);
            return l10n.proseNakedSingleErased(orList(l10n, houseLabels), cell, digit);
        }
        return fallbackPlace(l10n, t);
    case 1:
    case 32:
    case 33:
        if (hasHouse && subject) return l10n.proseHiddenSingle(firstHouse, digit, cell);
        return fallbackPlace(l10n, t);
    case 30:
        if (hasHouse && subject) return l10n.proseFullHouse(firstHouse, digit);
        return fallbackPlace(l10n, t);
    case 29:
        return l10n.proseOriginalClue();
    case 27:
        return l10n.proseBruteForce();
    case 2:
    case 3:
        return fallbackElim(l10n, t, mapType);
    case 5:
    case 20:
    case 21:
        // The named text needs two non-empty sets and a link digit from 1 to 9; with only a
        // subject the shorter text follows.
        if (subject && t.sets.size() == 2 && !t.sets[0].empty() && !t.sets[1].empty() && t.linkDigit >= 1 &&
            t.linkDigit <= 9)
            return l10n.proseAlsXzNamed(digit, cellList(l10n, t.sets[0]), cellList(l10n, t.sets[1]), t.linkDigit, cell);
        if (subject) return l10n.proseAlsXz(digit, cell);
        return l10n.proseAlsXzFallback();
    case 7:
        if (t.houses.size() >= 2 && t.coverHouses.size() >= 2 && subject)
            return l10n.proseXWing(digit, houseLabels[0], houseLabels[1], coverLabels[0], coverLabels[1], coverAxis(t));
        return fallbackElim(l10n, t, mapType);
    case 8:
    case 9: {
        const QString size = sizeText(atom == 8 ? 3 : 4);
        // Passes the direction of both line sets. The base direction comes from the first house,
        // where anything but a row counts as a column.
        if (t.houses.size() >= 2 && t.coverHouses.size() >= 2 && subject)
            return l10n.proseFishGeneric(digit, houseLabels.join(separator), coverLabels.join(separator), size,
                                         coverAxis(t),
                                         t.houses.front().type == HintHouseType::row ? QStringLiteral("row")
                                                                                     : QStringLiteral("column"));
        return l10n.proseFishFallback(size);
    }
    case 10: {
        if (!t.chain.empty() && subject) {
            // Counts distinct cells, since a cell may appear in more than one chain entry.
            QSet<int> cells;
            for (const HintCandidate& c : t.chain) cells.insert(c.cell);
            return l10n.proseXChain(digit, cells.size(), displayCellLabel(l10n, t.chain.front().cell),
                                    displayCellLabel(l10n, t.chain.back().cell));
        }
        return l10n.proseXChainFallback();
    }
    case 11: {
        // Two chain entries per cell; halves round away from zero.
        const qint64 count = (static_cast<qint64>(t.chain.size()) + 1) / 2;
        // Five or six entries give 3 cells and pass; four give 2 and fall back. The test also
        // guarantees that front() and back() exist.
        if (count >= 3 && subject)
            return l10n.proseXYChain(digit, count, displayCellLabel(l10n, t.chain.front().cell),
                                     displayCellLabel(l10n, t.chain.back().cell));
        return l10n.proseXYChainFallback();
    }
    case 12:
    case 13:
        if (!subject) return l10n.proseXYWingFallback();
        if (t.candidates.size() < 6) return l10n.proseXYWing(digit, cell);
        // Entries 0, 2 and 4 name three different cells only while the hint lists its candidates
        // cell by cell, two for each.
        return l10n.proseXYWingNamed(digit, candidateLabel(0), candidateLabel(2), candidateLabel(4), cell);
    case 14:
        if (!subject) return l10n.proseXYZWingFallback();
        if (t.candidates.size() < 7) return l10n.proseXYZWing(digit, cell);
        // Here the first cell is expected to bring three candidates and the other two cells two
        // each, 3 + 2 + 2 = 7, so the cells start at entries 0, 3 and 5.
        return l10n.proseXYZWingNamed(digit, candidateLabel(0), candidateLabel(3), candidateLabel(5), cell);
    case 26:
        if (subject) return l10n.proseForcingNet(digit, cell);
        return l10n.proseForcingNetFallback();
    case 34:
        if (hasHouse && hasCover && subject) return l10n.proseLockedCandPointing(firstHouse, digit, firstCover);
        return fallbackElim(l10n, t, mapType);
    case 35:
        if (hasHouse && hasCover && subject) return l10n.proseLockedCandClaiming(firstHouse, digit, firstCover, box);
        return fallbackElim(l10n, t, mapType);
    case 36:
        if (hasHouse && subject) return l10n.proseNakedPair(firstHouse, housesAfterIn(l10n, houseLabels));
        return fallbackElim(l10n, t, mapType);
    case 37:
    case 38:
        if (hasHouse && subject)
            return l10n.proseNakedTupleK(sizeText(atom == 37 ? 3 : 4), firstHouse, housesAfterIn(l10n, houseLabels));
        return fallbackElim(l10n, t, mapType);
    case 39:
        if (hasHouse && subject) return l10n.proseHiddenPair(firstHouse);
        return fallbackElim(l10n, t, mapType);
    case 40:
    case 41:
        if (hasHouse && subject) return l10n.proseHiddenTupleK(sizeText(atom == 40 ? 3 : 4), firstHouse);
        return fallbackElim(l10n, t, mapType);
    case 45:
        if (t.houses.size() >= 3 && subject)
            return l10n.proseEmptyRectangle(digit, houseLabels[0], houseLabels[1], houseLabels[2], box, cell);
        return l10n.proseEmptyRectangleFallback(box);
    case 46:
    case 47:
    case 48:
        if (t.houses.size() >= 2 && t.coverHouses.size() >= 2 && subject) {
            const std::vector<int> fins = fishFins(t);
            if (!fins.empty())
                return l10n.proseFinnedFishNamed(sizeText(atom - 44), digit, houseLabels.join(separator),
                                                 coverLabels.join(separator),
                                                 fins.size() == 1 ? QStringLiteral("one") : QStringLiteral("other"),
                                                 cellList(l10n, fins), box, cell);
        }
        // Reached with the same parts present when no fin was found, so this text leaves the fins
        // out.
        if (t.houses.size() >= 2 && t.coverHouses.size() >= 2 && subject)
            return l10n.proseFinnedFish(sizeText(atom - 44), digit, houseLabels.join(separator),
                                        coverLabels.join(separator), box, cell);
        return l10n.proseFinnedFishFallback(box);
    case 51: {
        if (!subject) return l10n.proseWWingFallback();
        // A missing house does not force the fallback here; a general phrase takes its place.
        const QString house = hasHouse ? firstHouse : l10n.proseSharedUnit();
        if (t.candidates.size() < 6) return l10n.proseWWing(digit, house, cell);
        // The two cells' candidates come first: the one that is not the erased digit is the link's.
        const int other = t.candidates[0].digit != digit ? t.candidates[0].digit : t.candidates[1].digit;
        // Names the link only if the first two entries share a cell and differ from each other in
        // the way expected; if both carry the erased digit, other equals digit and the text
        // without a link is used.
        if (t.candidates[0].cell == t.candidates[1].cell && other != digit)
            return l10n.proseWWingLinked(digit, candidateLabel(0), candidateLabel(2), other, house, cell);
        return l10n.proseWWingNamed(digit, candidateLabel(0), candidateLabel(2), house, cell);
    }
    case 53:
        if (hasHouse && subject) return l10n.proseLockedCandCommonPeer(firstHouse, digit, cell);
        return fallbackElim(l10n, t, mapType);
    default:
        return l10n.proseAdvancedDefault();
    }
}

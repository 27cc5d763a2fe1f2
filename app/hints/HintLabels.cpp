/*
 * Turns technique ids, cell indices and houses into display text by choosing which
 * AppLocalizations message to call and with which arguments. Titles go through techniqueTitle,
 * which settles the diagonal case itself and otherwise falls back to techniqueLabel and its table
 * of member-function pointers. House labels take two stages: houseKind picks a fixed key, then
 * houseLabel hands that key and a number to the localized message. The list functions share
 * joinList, and nothing here keeps state between calls.
 */
#include "hints/HintLabels.h"

#include <array>

namespace {

using Getter = QString (AppLocalizations::*)() const;

// Index = technique id; null where the numbering has no technique.
const std::array<Getter, 54> kLabelKeys{
    &AppLocalizations::techniqueElimination,
    &AppLocalizations::techniqueHiddenSingle,
    &AppLocalizations::techniqueLockedCandNakedPair,
    &AppLocalizations::techniqueHiddenNakedTripleQuad,
    &AppLocalizations::techniqueDoubleRestriction,
    &AppLocalizations::techniqueAlmostLockedSet,
    &AppLocalizations::techniqueSingleDigitFish,
    &AppLocalizations::techniqueXWing,
    &AppLocalizations::techniqueSwordfish,
    &AppLocalizations::techniqueJellyfish,
    &AppLocalizations::techniqueXChain,
    &AppLocalizations::techniqueXYChain,
    &AppLocalizations::techniqueXYWingOrXYZWing,
    &AppLocalizations::techniqueXYWing,
    &AppLocalizations::techniqueXYZWing,
    nullptr,
    &AppLocalizations::techniqueFrankenXWing,
    &AppLocalizations::techniqueFrankenFish,
    &AppLocalizations::techniqueFinnedFish,
    &AppLocalizations::techniqueDoubleFinnedFish,
    &AppLocalizations::techniqueAlsXzSingle,
    &AppLocalizations::techniqueAlsXzDouble,
    &AppLocalizations::techniqueAlsXyWingSingle,
    &AppLocalizations::techniqueAlsXyWingDouble,
    &AppLocalizations::techniqueMutantFish,
    &AppLocalizations::techniqueChains,
    &AppLocalizations::techniqueCellForcingNet,
    &AppLocalizations::techniqueBruteForce,
    nullptr,
    &AppLocalizations::techniqueGivenClue,
    &AppLocalizations::techniqueFullHouse,
    &AppLocalizations::techniqueNakedSingle,
    &AppLocalizations::techniqueHiddenSingleBox,
    &AppLocalizations::techniqueHiddenSingleLine,
    &AppLocalizations::techniqueLockedCandPointing,
    &AppLocalizations::techniqueLockedCandClaiming,
    &AppLocalizations::techniqueNakedPair,
    &AppLocalizations::techniqueNakedTriple,
    &AppLocalizations::techniqueNakedQuad,
    &AppLocalizations::techniqueHiddenPair,
    &AppLocalizations::techniqueHiddenTriple,
    &AppLocalizations::techniqueHiddenQuad,
    &AppLocalizations::techniqueSkyscraper,
    &AppLocalizations::technique2StringKite,
    &AppLocalizations::techniqueTurbotFish,
    &AppLocalizations::techniqueEmptyRectangle,
    &AppLocalizations::techniqueFinnedXWing,
    &AppLocalizations::techniqueFinnedSwordfish,
    &AppLocalizations::techniqueFinnedJellyfish,
    &AppLocalizations::techniqueFrankenSwordfish,
    &AppLocalizations::techniqueFrankenJellyfish,
    &AppLocalizations::techniqueWWing,
    &AppLocalizations::techniqueWXYZWing,
    &AppLocalizations::techniqueLockedCandCommonPeer,
};

// An empty list gives an empty string and a single item comes back unchanged, so no conjunction
// appears without two items to join. From three items on, only the last is set apart: for a, b, c
// the head is a and b joined by the separator, and the message places c after it.
QString joinList(const AppLocalizations& l10n, const QStringList& items, bool withAnd) {
    if (items.isEmpty()) return QString();
    if (items.size() == 1) return items.front();
    if (items.size() == 2)
        return withAnd ? l10n.listAndTwo(items[0], items[1]) : l10n.listOrTwo(items[0], items[1]);
    const QString head = items.mid(0, items.size() - 1).join(l10n.listSeparator());
    return withAnd ? l10n.listAndMany(head, items.back()) : l10n.listOrMany(head, items.back());
}

}  // namespace

QString techniqueLabel(const AppLocalizations& l10n, int atom, SudokuMapType mapType) {
    // Comes before the lookup because the table's entry 32 holds the box wording, which does not
    // suit an irregular map.
    if (atom == 32 && mapType == SudokuMapType::irregular) return l10n.techniqueHiddenSingleGroup();
    // The range tests must precede the indexing, and the null test must precede the call below:
    // entries 15 and 28 are null, and calling through a null member pointer is undefined.
    if (atom < 0 || atom >= static_cast<int>(kLabelKeys.size()) || !kLabelKeys[atom]) return l10n.techniqueUnknown();
    return (l10n.*kLabelKeys[atom])();
}

QString techniqueTitle(const AppLocalizations& l10n, const HintTechnique& t, SudokuMapType mapType) {
    // The emptiness test guards front(). Only the first house decides, so a diagonal further down
    // the list leaves the ordinary label in place.
    if (t.atom == 33 && !t.houses.empty() && t.houses.front().type == HintHouseType::diagonal)
        return l10n.techniqueHiddenSingleDiagonal();
    return techniqueLabel(l10n, t.atom, mapType);
}

QString displayCellLabel(const AppLocalizations& l10n, int cell) {
    const int column = ((cell % 9) + 9) % 9;  // the remainder taken non-negative
    const int row = cell / 9;
    // Cell 40 has row 40 / 9 = 4 and column 40 % 9 = 4, both counted from 0, and so is labelled
    // with 5 and 5.
    return l10n.cellLabel(row + 1, column + 1);
}

QString houseKind(const HintHouse& house, SudokuMapType mapType) {
    switch (house.type) {
    case HintHouseType::row:
        return QStringLiteral("row");
    case HintHouseType::col:
        return QStringLiteral("column");
    case HintHouseType::box:
        return boxWord(mapType);
    case HintHouseType::diagonal:
        break;
    }
    // Reached only by leaving the switch, as a diagonal does. Index 0 is the main diagonal and
    // every other index counts as the anti-diagonal.
    return house.index == 0 ? QStringLiteral("mainDiagonal") : QStringLiteral("antiDiagonal");
}

QString houseLabel(const AppLocalizations& l10n, const HintHouse& house, SudokuMapType mapType) {
    // House indices start at 0 within their type, so a row with index 8 is passed on as number 9.
    return l10n.hintHouse(houseKind(house, mapType), house.index + 1);
}

QString andList(const AppLocalizations& l10n, const QStringList& items) { return joinList(l10n, items, true); }

QString orList(const AppLocalizations& l10n, const QStringList& items) { return joinList(l10n, items, false); }

namespace {

QString housesAfter(const AppLocalizations& l10n, const QStringList& houses,
                    QString (AppLocalizations::*preposition)(const QString&) const) {
    QStringList items;
    // The preposition is applied to each house before joining, so the conjunction falls between
    // complete phrases.
    for (const auto& h : houses) items << (l10n.*preposition)(h);
    return andList(l10n, items);
}

}  // namespace

QString housesAfterIn(const AppLocalizations& l10n, const QStringList& houses) {
    return housesAfter(l10n, houses, &AppLocalizations::houseAfterIn);
}

QString housesAfterOf(const AppLocalizations& l10n, const QStringList& houses) {
    return housesAfter(l10n, houses, &AppLocalizations::houseAfterOf);
}

QString boxWord(SudokuMapType mapType) {
    // These are lookup keys, not translated text: houseKind returns them and houseLabel passes
    // them to hintHouse, so a changed spelling must also be known to that message.
    return mapType == SudokuMapType::irregular ? QStringLiteral("group") : QStringLiteral("box");
}

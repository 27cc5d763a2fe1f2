/*
 * Turns technique ids into display names and subset tests, and merges a technique's two house
 * lists into one. The name table is read by id, so its order is the numbering itself: the ids 32
 * and 36 to 41 written into the functions below hold only while the entries keep their places.
 */
#include "hints/Hint.h"

#include <algorithm>
#include <array>
#include <string_view>

std::vector<HintHouse> HintTechnique::allHouses() const {
    std::vector<HintHouse> out;
    // An upper bound: a house found in both lists is added once.
    out.reserve(houses.size() + coverHouses.size());
    auto add = [&out](const HintHouse& h) {
        if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
    };
    for (const HintHouse& h : houses) add(h);
    for (const HintHouse& h : coverHouses) add(h);
    return out;
}

namespace {

// Index = technique id; empty where the numbering has no technique.
constexpr std::array<std::string_view, 54> kTechniqueNames{
    "Elimination",
    "Hidden Single",
    "Locked Candidate / Naked Pair",
    "Hidden / Naked Triple or Quad",
    "Double Restriction",
    "Almost Locked Set",
    "Single-Digit Fish",
    "X-Wing",
    "Swordfish",
    "Jellyfish",
    "X-Chain",
    "XY-Chain",
    "XY-Wing or XYZ-Wing",
    "XY-Wing",
    "XYZ-Wing",
    "",
    "Franken X-Wing",
    "Franken Fish",
    "Finned Fish",
    "Double-Finned Fish",
    "ALS-XZ (single)",
    "ALS-XZ (double)",
    "ALS-XY-Wing (single)",
    "ALS-XY-Wing (double)",
    "Mutant Fish",
    "Chains",
    "Cell Forcing Net",
    "Brute Force",
    "",
    "Given Clue",
    "Full House",
    "Naked Single",
    "Hidden Single in a Box",
    "Hidden Single in a Line",
    "Locked Candidates (Pointing)",
    "Locked Candidates (Claiming)",
    "Naked Pair",
    "Naked Triple",
    "Naked Quad",
    "Hidden Pair",
    "Hidden Triple",
    "Hidden Quad",
    "Skyscraper",
    "2-String Kite",
    "Turbot Fish",
    "Empty Rectangle",
    "Finned X-Wing",
    "Finned Swordfish",
    "Finned Jellyfish",
    "Franken Swordfish",
    "Franken Jellyfish",
    "W-Wing",
    "WXYZ-Wing",
    "Locked Candidates (Common Peer)",
};

}  // namespace

QString techniqueDisplayName(int atom, SudokuMapType mapType) {
    // Tested before the table, whose entry 32 says box: an irregular map has groups instead.
    if (atom == 32 && mapType == SudokuMapType::irregular) return QStringLiteral("Hidden Single in a Group");
    // The range test must come first, since it guards the index. Ids 15 and 28 are the empty
    // entries and get the fallback as well.
    if (atom < 0 || atom >= static_cast<int>(kTechniqueNames.size()) || kTechniqueNames[atom].empty())
        return QStringLiteral("Unknown technique");
    const std::string_view n = kTechniqueNames[atom];
    return QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
}

bool isSubsetAtom(int atom) { return atom >= 36 && atom <= 41; }

// The other subset ids, 39..41, are hidden; subsetExplanation relies on that split.
bool isNakedSubsetAtom(int atom) { return atom >= 36 && atom <= 38; }

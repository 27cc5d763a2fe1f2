/*
 * Pins down how hint records compare, hash, merge their houses and get their English names. The
 * expected values are literals, so a change to the hash formulas or to the technique numbering
 * fails here even when the code stays consistent with itself. The three small builders below only
 * shorten the house literals; the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "hints/Hint.h"

namespace {
HintHouse row(int i) { return {HintHouseType::row, i}; }
HintHouse col(int i) { return {HintHouseType::col, i}; }
HintHouse box(int i) { return {HintHouseType::box, i}; }
}  // namespace

TEST(HintsRecords, AllHousesKeepsFirstSeenOrderWithoutRepeats) {
    HintTechnique t;
    t.houses = {row(2), box(0)};
    // Box 0 stands in both lists but comes out once, at its first position; cover houses follow
    // the base houses.
    t.coverHouses = {box(0), col(5)};
    EXPECT_EQ(t.allHouses(), (std::vector<HintHouse>{row(2), box(0), col(5)}));

    HintTechnique placement;
    placement.houses = {row(4), col(4), box(4)};
    placement.target = HintCandidate{40, 5};
    EXPECT_EQ(placement.allHouses(), placement.houses);
}

TEST(HintsRecords, HousesAndCandidatesAreValuesWithFixedHashes) {
    EXPECT_EQ(row(3), row(3));
    EXPECT_NE(row(3), col(3));
    // A row's hash is its index and a column's lies 16 higher; the candidate's 645 is 40 * 16 + 5.
    EXPECT_EQ(row(3).hashCode(), 3u);
    EXPECT_EQ(col(3).hashCode(), 19u);
    EXPECT_EQ((HintCandidate{40, 5}.hashCode()), 645u);
    std::unordered_set<HintHouse> houses{row(3), row(3), col(3)};
    EXPECT_EQ(houses.size(), 2u);
}

TEST(HintsRecords, HintsCompareByIdentity) {
    // Equal contents in two allocations: comparing the shared pointers compares addresses, so a
    // and b differ.
    auto a = std::make_shared<const HintMistake>(HintMistake{4, 0});
    auto b = std::make_shared<const HintMistake>(HintMistake{4, 0});
    EXPECT_NE(a, b);
    EXPECT_EQ(a, a);
}

TEST(HintsRecords, TechniqueNamesAndSubsetIds) {
    EXPECT_EQ(techniqueDisplayName(32, SudokuMapType::square), "Hidden Single in a Box");
    EXPECT_EQ(techniqueDisplayName(32, SudokuMapType::irregular), "Hidden Single in a Group");
    EXPECT_EQ(techniqueDisplayName(33, SudokuMapType::square), "Hidden Single in a Line");
    EXPECT_EQ(techniqueDisplayName(33, SudokuMapType::irregular), "Hidden Single in a Line");
    for (int id : {15, 28, -1, 54})
        for (auto m : {SudokuMapType::square, SudokuMapType::irregular})
            EXPECT_EQ(techniqueDisplayName(id, m), "Unknown technique") << id;
    EXPECT_EQ(techniqueDisplayName(0, SudokuMapType::square), "Elimination");
    EXPECT_EQ(techniqueDisplayName(27, SudokuMapType::square), "Brute Force");
    EXPECT_EQ(techniqueDisplayName(53, SudokuMapType::square), "Locked Candidates (Common Peer)");
    // Ids 0 to 53 are 54 numbers; 15 and 28 have no name, which leaves 52.
    int named = 0;
    for (int id = 0; id <= 53; ++id) named += techniqueDisplayName(id, SudokuMapType::square) != "Unknown technique";
    EXPECT_EQ(named, 52);

    // Subsets fill 36 to 41, the naked ones ending at 38, so both sides of each upper edge are
    // probed.
    EXPECT_FALSE(isSubsetAtom(35));
    EXPECT_FALSE(isSubsetAtom(42));
    EXPECT_TRUE(isSubsetAtom(36));
    EXPECT_TRUE(isSubsetAtom(41));
    EXPECT_TRUE(isNakedSubsetAtom(38));
    EXPECT_FALSE(isNakedSubsetAtom(39));
}

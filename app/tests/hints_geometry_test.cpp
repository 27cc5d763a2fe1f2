/*
 * Checks how a 9 by 9 board is divided into units and which cells see each other, on square,
 * irregular and diagonal boards. Cells count row by row from 0 to 80. Units 0 to 8 are rows, 9 to
 * 17 columns, 18 to 26 regions, and 27 and 28 the diagonals when the board has them. The expected
 * lists are compared in order, so a change in the order of units or peers fails here even if the
 * sets stay equal.
 */
#include <gtest/gtest.h>

#include <set>

#include "hints/BoardGeometry.h"

namespace {

HintHouse H(HintHouseType t, int i) { return {t, i}; }

// A jigsaw-like map: the square boxes with cells 20 and 30 swapped between
// boxes 0 and 4 and cells 60 and 24 between boxes 6 and 2.
std::array<int, 81> irregularIds() {
    auto ids = BoardGeometry::squareRegionIds();
    // A swap of two ids keeps nine cells in each region, so the map stays valid although its
    // regions are no longer connected. Region 0, for example, gives up cell 20 and gains cell 30.
    std::swap(ids[20], ids[30]);
    std::swap(ids[60], ids[24]);
    return ids;
}

}  // namespace

TEST(HintsGeometry, UnitsAndPeerOrderOnASquareMap) {
    const BoardGeometry g(BoardGeometry::squareRegionIds(), false);
    ASSERT_EQ(g.unitCount(), 27);
    EXPECT_EQ(g.unitCells()[9], (std::vector<int>{0, 9, 18, 27, 36, 45, 54, 63, 72}));
    EXPECT_EQ(g.unitCells()[22], (std::vector<int>{30, 31, 32, 39, 40, 41, 48, 49, 50}));
    // Row first, then column, then the box cells not yet listed: 8 + 8 + 4 = 20.
    EXPECT_EQ(g.peers(0), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 36, 45, 54, 63, 72, 10, 11, 19, 20}));
    for (int c = 0; c < 81; ++c) EXPECT_EQ(g.peers(c).size(), 20u) << c;
}

TEST(HintsGeometry, PeersOnIrregularMapsAndWithDiagonals) {
    const BoardGeometry irr(irregularIds(), false);
    for (int c = 0; c < 81; ++c) {
        const auto& p = irr.peers(c);
        // Row and column always give 16 peers. The region adds none if its cells all lie in those
        // lines and at most 8, hence 24.
        EXPECT_GE(p.size(), 16u);
        EXPECT_LE(p.size(), 24u);
        EXPECT_EQ(std::set<int>(p.begin(), p.end()).size(), p.size()) << c;
    }
    const BoardGeometry x(BoardGeometry::squareRegionIds(), true);
    ASSERT_EQ(x.unitCount(), 29);
    // The diagonal has 8 other cells, but 10 and 20 are already peers through the box, so 20 + 6 =
    // 26. The centre cell lies on both diagonals and gets 20 + 6 + 6 = 32.
    EXPECT_EQ(x.peers(0).size(), 26u);
    EXPECT_EQ((std::vector<int>(x.peers(0).end() - 6, x.peers(0).end())), (std::vector<int>{30, 40, 50, 60, 70, 80}));
    EXPECT_EQ(x.peers(40).size(), 32u);
    EXPECT_EQ(x.peers(1).size(), 20u);
    EXPECT_EQ(x.unitCells()[28], (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64, 72}));
}

TEST(HintsGeometry, SharedHousesAndSees) {
    const BoardGeometry plain(BoardGeometry::squareRegionIds(), false);
    const BoardGeometry x(BoardGeometry::squareRegionIds(), true);
    using T = HintHouseType;
    EXPECT_EQ(x.sharedHouses(0, 80), (std::vector<HintHouse>{H(T::diagonal, 0)}));
    EXPECT_TRUE(plain.sharedHouses(0, 80).empty());
    EXPECT_EQ(plain.sharedHouses(0, 1), (std::vector<HintHouse>{H(T::row, 0), H(T::box, 0)}));
    EXPECT_EQ(x.sharedHousesOfAll({10, 20}), (std::vector<HintHouse>{H(T::box, 0), H(T::diagonal, 0)}));
    // No cells means no shared houses, not every house.
    EXPECT_TRUE(x.sharedHousesOfAll({}).empty());
    EXPECT_EQ(x.sharedHouses(40, 40).size(), 5u);  // no a != b test: every house of the cell
    // A cell does not see itself, although it shares all its houses with itself.
    EXPECT_FALSE(plain.sees(4, 4));
    EXPECT_FALSE(plain.sees(0, 80));
    EXPECT_TRUE(x.sees(0, 80));
    EXPECT_TRUE(x.sees(80, 0));
}

TEST(HintsGeometry, HousesOfUnitsAndCellsOfHouses) {
    const BoardGeometry irr(irregularIds(), false);
    using T = HintHouseType;
    EXPECT_EQ(BoardGeometry::houseOfUnit(27), H(T::diagonal, 0));
    EXPECT_EQ(BoardGeometry::houseOfUnit(28), H(T::diagonal, 1));
    EXPECT_EQ(BoardGeometry::houseOfUnit(18), H(T::box, 0));
    // The index counts within its kind: unit 12 is 12 - 9 = 3, the fourth column.
    EXPECT_EQ(BoardGeometry::houseOfUnit(12), H(T::col, 3));
    EXPECT_EQ(BoardGeometry::kindOfUnit(26), T::box);
    EXPECT_EQ(BoardGeometry::kindOfUnit(17), T::col);
    EXPECT_EQ(irr.cellsOf(H(T::box, 0)), (std::vector<int>{0, 1, 2, 9, 10, 11, 18, 19, 30}));
    EXPECT_EQ(irr.cellsOf(H(T::box, 0)), irr.unitCells()[18]);
    // Diagonals answer whether or not the board has them.
    EXPECT_EQ(irr.cellsOf(H(T::diagonal, 1)).front(), 8);
    EXPECT_EQ(irr.cellsOf(H(T::diagonal, 0)).back(), 80);
}

TEST(HintsGeometry, RefusesRegionMapsFromOutsideThatAreNotNineByNine) {
    auto ids = BoardGeometry::squareRegionIds();
    std::vector<int> good(ids.begin(), ids.end());
    EXPECT_TRUE(BoardGeometry::validRegionIds(good));
    EXPECT_NE(BoardGeometry::make(good, true), nullptr);

    auto outOfRange = good;
    // Region ids run from 0 to 8, so 9 is the first one too large.
    outOfRange[5] = 9;
    auto negative = good;
    negative[5] = -1;
    auto tenCells = good;
    tenCells[5] = 0;  // region 0 gets ten cells, region 1 eight
    auto shortList = good;
    shortList.pop_back();
    for (const auto& bad : {outOfRange, negative, tenCells, shortList}) {
        EXPECT_FALSE(BoardGeometry::validRegionIds(bad));
        EXPECT_EQ(BoardGeometry::make(bad, false), nullptr);
    }
    // Built directly, an id outside 0..8 only leaves the cell out of every region.
    std::array<int, 81> raw = ids;
    raw[0] = 42;
    const BoardGeometry g(raw, false);
    EXPECT_EQ(g.unitCells()[18].size(), 8u);
    // Without a region, cell 0 keeps only its row and column peers, 8 + 8.
    EXPECT_EQ(g.peers(0).size(), 16u);
}

/*
 * Checks the XY-, XYZ- and W-wing steps on boards where cells hold all nine candidates unless the
 * pattern needs fewer. A test describes the position in a Board, loads it into a fresh puzzle,
 * runs the step, and passes the same Board to expect_changes with the cells that should now
 * differ. An empty list means nothing may change.
 */
#include <gtest/gtest.h>

#include "pattern_boards.h"

using pattern::Board;
using pattern::cell;
using pattern::expect_changes;

namespace {
const std::string kAll = "123456789";
}

TEST(XyWing, WingsInRowAndColumnClearTheCrossing) {
    auto p = testboard::new_puzzle();
    Board b(kAll);
    b.set(4, 4, "12").set(4, 7, "13").set(1, 4, "23");  // pivot, row wing, column wing
    b.load(*p);
    ASSERT_TRUE(p->simplify_XY_XYZ_wing());
    // If the pivot is 1 the row wing is 3, if it is 2 the column wing is 3. Either way (1,7),
    // which sees both wings, cannot be 3.
    expect_changes(*p, b, {{cell(1, 7), "12456789"}});
    EXPECT_EQ(p->counters[13], 1);
    EXPECT_EQ(p->counters[14], 0);
}

TEST(XyWing, WingsInOneHouseOfThePivotAreNotPaired) {
    auto p = testboard::new_puzzle();
    Board b(kAll);
    // The rest of row 4 sees both wings and holds 3, yet this step must leave such a triple alone.
    b.set(4, 4, "12").set(4, 1, "13").set(4, 7, "23");  // all three in row 4
    b.load(*p);
    EXPECT_FALSE(p->simplify_XY_XYZ_wing());
    expect_changes(*p, b, {});
}

TEST(XyWing, DiagonalWingOnlyInTheXVariant) {
    // Pivot (4,4) with wing (0,0) on the main diagonal and wing (4,8) in its row.
    // Cells seeing both wings: (0,8), (4,0), and in the X variant (8,8) through
    // the diagonal.
    Board b(kAll);
    b.set(4, 4, "12").set(0, 0, "13").set(4, 8, "23");
    for (int adjacency : {ADJACENCY_REGULAR, ADJACENCY_X}) {
        auto p = testboard::new_puzzle();
        b.load(*p, adjacency);
        if (adjacency == ADJACENCY_REGULAR) {
            EXPECT_FALSE(p->simplify_XY_XYZ_wing());
            expect_changes(*p, b, {});
        } else {
            ASSERT_TRUE(p->simplify_XY_XYZ_wing());
            expect_changes(*p, b, {{cell(0, 8), "12456789"}, {cell(4, 0), "12456789"}, {cell(8, 8), "12456789"}});
        }
    }
}

TEST(XyzWing, OneWingInTheGroupClearsGroupCellsSeeingTheOther) {
    auto p = testboard::new_puzzle();
    Board b(kAll);
    b.set(4, 4, "123").set(3, 3, "13").set(4, 7, "23");  // pivot, group wing, row wing
    b.load(*p);
    ASSERT_TRUE(p->simplify_XY_XYZ_wing());
    // The pivot can be 3 as well, so a target must see all three cells. (3,6) sees both wings but
    // not the pivot, and keeps its 3.
    expect_changes(*p, b, {{cell(4, 3), "12456789"}, {cell(4, 5), "12456789"}});
    EXPECT_EQ(p->counters[14], 1);
    EXPECT_EQ(p->counters[13], 0);
}

TEST(XyzWing, BothWingsOutsideTheGroupFindNothing) {
    auto p = testboard::new_puzzle();
    Board b(kAll);
    // (0,0) sees both wings but not the pivot, and no other cell sees all three.
    b.set(4, 4, "123").set(4, 0, "13").set(0, 4, "23");
    b.load(*p);
    EXPECT_FALSE(p->simplify_XYZ_wing(&p->cells[cell(4, 4)]));
    EXPECT_FALSE(p->simplify_XY_XYZ_wing());
    expect_changes(*p, b, {});
}

namespace {

// Ends (0,0) and (4,5) hold {3,7}; row 8 holds 3 only in (8,0) and (8,5).
Board w_wing_board() {
    Board b(kAll);
    b.set(0, 0, "37").set(4, 5, "37");
    // With 3 left in two places of row 8, both ends cannot be 3: that would bar it from (8,0) and
    // (8,5). So one end is 7, and cells seeing both ends lose 7.
    for (int c = 0; c < 9; ++c)
        if (c != 0 && c != 5) b.set(8, c, "12456789");
    return b;
}

}  // namespace

TEST(WWing, LinkOnOneDigitRemovesTheOther) {
    auto p = testboard::new_puzzle();
    Board b = w_wing_board();
    b.load(*p);
    ASSERT_TRUE(p->simplify_w_wing());
    expect_changes(*p, b, {{cell(0, 5), "12345689"}, {cell(4, 0), "12345689"}});
}

TEST(WWing, ThreeIsTriedBeforeSeven) {
    // Row 7 holds 7 only in (7,0) and (7,5): a second W-wing linked on 7.
    Board b = w_wing_board();
    for (int c = 0; c < 9; ++c)
        if (c != 0 && c != 5) b.set(7, c, "12345689");
    auto p = testboard::new_puzzle();
    b.load(*p);
    ASSERT_TRUE(p->simplify_w_wing());
    expect_changes(*p, b, {{cell(0, 5), "12345689"}, {cell(4, 0), "12345689"}});
    ASSERT_TRUE(p->simplify_w_wing());
    // Changes are measured from the Board as loaded, so the 7 struck by the first step is missing
    // here along with the 3.
    expect_changes(*p, b, {{cell(0, 5), "1245689"}, {cell(4, 0), "1245689"}});
    EXPECT_FALSE(p->simplify_w_wing());
}

TEST(WWing, PatternsThatAreNotTaken) {
    Board seeing = w_wing_board();  // ends in one row
    // (0,5) still sees (8,5), so the link on 3 is intact and only the ends seeing each other rules
    // this board out.
    seeing.set(4, 5, kAll).set(0, 5, "37");
    Board three_links = w_wing_board();  // a third 3 in the link row
    three_links.set(8, 3, kAll);
    Board no_pairs(kAll);
    for (const Board* b : {&seeing, &three_links, &no_pairs}) {
        auto p = testboard::new_puzzle();
        b->load(*p);
        EXPECT_FALSE(p->simplify_w_wing());
        expect_changes(*p, *b, {});
    }
}

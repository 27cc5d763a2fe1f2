#include <gtest/gtest.h>

#include <functional>

#include "pattern_boards.h"

using pattern::Board;
using pattern::cell;
using pattern::expect_changes;

namespace {

const std::string kNo9 = "12345678";
const std::string kWith9 = "123456789";

// Digit 9 only where holds9(r, c); digits 1..8 everywhere, so only 9 can form
// strong links.
Board nines(const std::function<bool(int, int)>& holds9) {
    Board b(kNo9);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (holds9(r, c)) b.set(r, c, kWith9);
    return b;
}

// Rows 0 and 4 hold 9 twice each, joined through column 1.
Board skyscraper() {
    return nines([](int r, int c) {
        if (r == 0) return c == 1 || c == 6;
        if (r == 4) return c == 1 || c == 7;
        return true;
    });
}

// Row 0 ({0,1},{0,6}) and column 0 ({2,0},{7,0}) joined in box 0.
Board kite() {
    return nines([](int r, int c) {
        if (r == 0) return c == 1 || c == 6;
        if (c == 0) return r == 2 || r == 7;
        return true;
    });
}

// Box 0 ({0,1},{2,2}) and row 5 ({5,2},{5,7}) joined through column 2.
Board group_turbot() {
    return nines([](int r, int c) {
        if (r < 3 && c < 3) return (r == 0 && c == 1) || (r == 2 && c == 2);
        if (r == 5) return c == 2 || c == 7;
        return true;
    });
}

// Three strong rows in a line: (0,0)=(0,4)-(3,4)=(3,8)-(7,8)=(7,2). No four-cell
// part of it eliminates anything.
Board six_cell_chain() {
    return nines([](int r, int c) {
        if (r == 0) return c == 0 || c == 4;
        if (r == 3) return c == 4 || c == 8;
        if (r == 7) return c == 8 || c == 2;
        return true;
    });
}

struct TurbotCase {
    const char* name;
    Board (*board)();
    std::vector<int> cleared;  // cells that lose 9
    int counter;               // 42 skyscraper, 43 kite, 44 group-linked
};

}  // namespace

TEST(XChain, TurbotFamilyEliminatesAndCountsItsShape) {
    const TurbotCase cases[] = {
        {"skyscraper", skyscraper, {cell(1, 7), cell(2, 7), cell(3, 6), cell(5, 6)}, 42},
        {"two-string kite", kite, {cell(7, 6)}, 43},
        {"group-linked turbot", group_turbot, {cell(0, 7)}, 44},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        for (int limit : {4, -1}) {  // a four-cell chain found by the long search counts too
            SCOPED_TRACE(limit);
            auto p = testboard::new_puzzle();
            Board b = tc.board();
            b.load(*p);
            ASSERT_TRUE(p->simplify_x_chain_tarnel(limit));
            std::map<int, std::string> changed;
            for (int i : tc.cleared) changed[i] = kNo9;
            expect_changes(*p, b, changed);
            for (int id : {42, 43, 44}) EXPECT_EQ(p->counters[id], id == tc.counter ? 1 : 0) << id;
            EXPECT_TRUE(pattern::all_answers_zero(*p));
        }
    }
}

TEST(XChain, LimitFourNeverTriesASixCellChain) {
    auto p = testboard::new_puzzle();
    Board b = six_cell_chain();
    b.load(*p);
    EXPECT_FALSE(p->simplify_x_chain_tarnel(4));
    expect_changes(*p, b, {});

    ASSERT_TRUE(p->simplify_x_chain_tarnel(-1));
    expect_changes(*p, b, {{cell(1, 2), kNo9}, {cell(2, 2), kNo9}, {cell(6, 0), kNo9}, {cell(8, 0), kNo9}});
    for (int id : {42, 43, 44}) EXPECT_EQ(p->counters[id], 0);  // not a three-link chain
    EXPECT_TRUE(pattern::all_answers_zero(*p));
}

TEST(XChain, NothingToFindLeavesBoardAlone) {
    auto p = testboard::new_puzzle();
    Board b(kWith9);
    b.load(*p);
    EXPECT_FALSE(p->simplify_x_chain_tarnel(-1));
    EXPECT_FALSE(p->simplify_x_xy_chain(XY_CHAIN));
    expect_changes(*p, b, {});
}

namespace {

const std::string kAll = "123456789";

// A (0,0){1,2} - B (0,4){2,3} = C (4,4){3,4} - D (4,8){4,1}; the link B = C is
// strong on 3 in column 4 unless `weakMiddle`.
Board xy_four(bool weakMiddle) {
    Board b(kAll);
    for (int r = 1; r < 9; ++r) b.set(r, 4, "12456789");
    b.set(0, 0, "12").set(0, 4, "23").set(4, 4, "34").set(4, 8, "14");
    if (weakMiddle) b.set(7, 4, kAll);
    return b;
}

}  // namespace

TEST(XyChain, FourCellChainRemovesStartDigitSeenByBothEnds) {
    auto p = testboard::new_puzzle();
    Board b = xy_four(false);
    b.load(*p);
    ASSERT_TRUE(p->simplify_x_xy_chain(XY_CHAIN));
    expect_changes(*p, b, {{cell(0, 8), "23456789"}, {cell(4, 0), "23456789"}});
    EXPECT_TRUE(pattern::all_answers_zero(*p));
}

TEST(XyChain, ChainsThatAreNotTakenLeaveBoardAlone) {
    // Second-to-third link not strong.
    Board weak = xy_four(true);
    // Three cells A{1,2} - B{2,3} = C{3,1}: (4,0) sees both ends but stays.
    Board three(kAll);
    for (int r = 1; r < 9; ++r) three.set(r, 4, "12456789");
    three.set(0, 0, "12").set(0, 4, "23").set(4, 4, "13");
    // Five cells A{1,2} - B{2,3} = C{3,4} - D{4,5} = E{5,1}: (0,7) and (8,0)
    // see both ends but stay.
    Board five(kAll);
    for (int r = 1; r < 9; ++r) five.set(r, 4, "12456789");
    for (int r = 0; r < 9; ++r) five.set(r, 7, "12346789");
    five.set(0, 0, "12").set(0, 4, "23").set(4, 4, "34").set(4, 7, "45").set(8, 7, "15");

    for (const Board* b : {&weak, &three, &five}) {
        auto p = testboard::new_puzzle();
        b->load(*p);
        EXPECT_FALSE(p->simplify_x_xy_chain(XY_CHAIN));
        expect_changes(*p, *b, {});
        EXPECT_TRUE(pattern::all_answers_zero(*p));
    }
}

TEST(XyChain, StrongLinkIsDecidedByTheFirstCommonHouse) {
    // (0,0) and (0,1) share box 0 and row 0. Digit 3 is only twice in row 0 but
    // often in box 0: the box comes first, so the link is not strong.
    auto p = testboard::new_puzzle();
    Board b(kAll);
    for (int c = 2; c < 9; ++c) b.set(0, c, "12456789");
    b.set(0, 0, "13").set(0, 1, "34");
    b.load(*p);
    CHAIN_NODE nodes[kCells] = {};
    p->find_possible_nodes(nodes);
    ASSERT_EQ(nodes[0].dimCount, 3);
    EXPECT_EQ(nodes[0].dims[0], DIM_GROUP);
    EXPECT_EQ(nodes[5].dimCount, 0);
    EXPECT_FALSE(p->are_strongly_linked(1u << 3, nodes[0], &p->cells[1]));
    for (int r = 1; r < 3; ++r)
        for (int c = 0; c < 3; ++c) b.set(r, c, "12456789");
    b.load(*p);
    EXPECT_TRUE(p->are_strongly_linked(1u << 3, nodes[0], &p->cells[1]));
    EXPECT_FALSE(p->are_strongly_linked(1u << 3, nodes[0], &p->cells[40]));  // no common house
}

TEST(Chains, HouseKindsOfACell) {
    auto p = testboard::new_puzzle();
    Board(kAll).load(*p, ADJACENCY_X);
    DIMENSION dims[DIM_COUNT];
    ASSERT_EQ(p->get_dimensions_for_cell(&p->cells[40], true, dims), 5);
    EXPECT_EQ(dims[3], DIM_MAIN_DIAG);
    EXPECT_EQ(dims[4], DIM_ANTI_DIAG);
    ASSERT_EQ(p->get_dimensions_for_cell(&p->cells[8], false, dims), 3);
    EXPECT_EQ(dims[0], DIM_ROW);
    EXPECT_EQ(dims[2], DIM_ANTI_DIAG);
    Board(kAll).load(*p, ADJACENCY_REGULAR);
    EXPECT_EQ(p->get_dimensions_for_cell(&p->cells[40], true, dims), 3);
}

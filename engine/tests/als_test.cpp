#include <gtest/gtest.h>

#include "pattern_boards.h"

using pattern::Board;
using pattern::cell;
using pattern::expect_changes;

namespace {
const std::string kAll = "123456789";
}

TEST(PairConfinement, RowConfinedToOtherGroupClearsRestOfGroup) {
    // (0,0) and (1,4) hold S and do not see each other; in row 0 the digits of S
    // lie only in (0,3), (0,4) of (1,4)'s box, so the rest of box 1 loses S.
    struct Case {
        std::string s, without;
        int counter;
    };
    for (const Case& tc : {Case{"12", "3456789", 22}, Case{"123", "456789", 23}}) {
        SCOPED_TRACE(tc.s);
        Board b(kAll);
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c)
                if (r == 0 || (r < 3 && c < 3)) b.set(r, c, tc.without);
        b.set(0, 0, tc.s).set(1, 4, tc.s).set(0, 3, kAll).set(0, 4, kAll);
        auto p = testboard::new_puzzle();
        b.load(*p);
        ASSERT_TRUE(p->simplify_almost_locked_sets());
        std::map<int, std::string> changed;
        for (int r = 1; r < 3; ++r)
            for (int c = 3; c < 6; ++c)
                if (!(r == 1 && c == 4)) changed[cell(r, c)] = tc.without;
        expect_changes(*p, b, changed);
        EXPECT_EQ(p->counters[22], tc.counter == 22 ? 1 : 0);
        EXPECT_EQ(p->counters[23], tc.counter == 23 ? 1 : 0);
    }
}

TEST(PairConfinement, PairsThatSeeEachOtherAreNotTried) {
    // (0,0) and (4,0) share column 0. Row 0 holds 1 and 2 nowhere else, so
    // taken as a pair they would clear box 3.
    Board b(kAll);
    for (int c = 1; c < 9; ++c) b.set(0, c, "3456789");
    b.set(0, 0, "12").set(4, 0, "12");
    auto p = testboard::new_puzzle();
    b.load(*p);
    EXPECT_FALSE(p->als3());
    expect_changes(*p, b, {});
}

TEST(PairConfinement, TriesBothOrders) {
    // Only the later cell (5,4) has a confined row: row 5 holds 1 and 2 only in
    // box 3, so box 3 outside row 5 loses them.
    Board b(kAll);
    for (int c = 3; c < 9; ++c) b.set(5, c, "3456789");
    b.set(5, 4, "12").set(3, 0, "12");
    auto p = testboard::new_puzzle();
    b.load(*p);
    ASSERT_TRUE(p->als3());
    std::map<int, std::string> changed;
    for (int i : {cell(3, 1), cell(3, 2), cell(4, 0), cell(4, 1), cell(4, 2)}) changed[i] = "3456789";
    expect_changes(*p, b, changed);
    EXPECT_EQ(p->counters[22], 1);
}

TEST(AlsXz, SingleLinkRemovesZFromCellsSeeingPAndTheSet) {
    // p (0,0){1,2}, q (1,1){1,3} share 1; the set {q, (1,5){2,3}} along row 1
    // holds {1,2,3}. 2 is in p or in (1,5).
    Board b(kAll);
    b.set(0, 0, "12").set(1, 1, "13").set(1, 5, "23");
    auto p = testboard::new_puzzle();
    b.load(*p);
    ASSERT_TRUE(p->simplify_almost_locked_sets());
    std::map<int, std::string> changed;
    for (int i : {cell(1, 0), cell(1, 2), cell(0, 3), cell(0, 4), cell(0, 5)}) changed[i] = "13456789";
    expect_changes(*p, b, changed);
    EXPECT_EQ(p->counters[20], 1);
    EXPECT_EQ(p->counters[21] + p->counters[22] + p->counters[23], 0);
}

TEST(AlsXz, SingleLinkNeverStrikesZFromTheTwoCandidateCell) {
    // The set {q (1,1){1,3}, (1,2){2,3}} lies in p's box, so p sees its only 2;
    // p, q and (1,2) form a triple in which p may well be 2.
    Board b(kAll);
    b.set(0, 0, "12").set(1, 1, "13").set(1, 2, "23");
    auto p = testboard::new_puzzle();
    b.load(*p);
    ASSERT_TRUE(p->simplify_almost_locked_sets());
    std::map<int, std::string> changed;
    for (int i : {cell(0, 1), cell(0, 2), cell(1, 0), cell(2, 0), cell(2, 1), cell(2, 2)}) changed[i] = "13456789";
    expect_changes(*p, b, changed);
    EXPECT_EQ(testboard::marks_of(*p, 0), "12");
}

TEST(AlsXz, SingleLinkIgnoresDiagonalNeighboursOfP) {
    // In the X variant (5,5) sees p (0,0) only along the diagonal and (1,5)
    // through column 5; it is not reached and keeps its 2, as on a regular board.
    Board b(kAll);
    b.set(0, 0, "12").set(1, 1, "13").set(1, 5, "23");
    auto p = testboard::new_puzzle();
    b.load(*p, ADJACENCY_X);
    ASSERT_TRUE(p->simplify_almost_locked_sets());
    std::map<int, std::string> changed;
    for (int i : {cell(1, 0), cell(1, 2), cell(0, 3), cell(0, 4), cell(0, 5)}) changed[i] = "13456789";
    expect_changes(*p, b, changed);
}

namespace {

// q (0,0){1,3} and r (2,0){2,3} in box 0 (c = 3, shared column 0); seeds
// p (1,1){1,2,4} and s (1,2){1,2,5} in row 1; (1,5){4,5} completes the set.
Board double_link(bool withThird) {
    Board b(kAll);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) b.set(r, c, "456789");
    b.set(0, 1, "3456789");
    b.set(0, 0, "13").set(2, 0, "23").set(1, 1, "124").set(1, 2, "125");
    if (withThird) b.set(1, 5, "45");
    return b;
}

}  // namespace

TEST(AlsXz, DoubleLinkLocksBothSets) {
    Board b = double_link(true);
    auto p = testboard::new_puzzle();
    b.load(*p);
    ASSERT_TRUE(p->simplify_almost_locked_sets());
    std::map<int, std::string> changed;
    changed[cell(0, 1)] = "456789";                                  // box 0 loses 1, 2, 3
    for (int r = 3; r < 9; ++r) changed[cell(r, 0)] = "12456789";    // q, r's column loses 3
    changed[cell(1, 0)] = "6789";                                    // row 1 loses 4, 5
    for (int c : {3, 4, 6, 7, 8}) changed[cell(1, c)] = "1236789";
    expect_changes(*p, b, changed);
    EXPECT_EQ(p->counters[21], 1);
    EXPECT_EQ(p->counters[20] + p->counters[22] + p->counters[23], 0);
}

TEST(AlsXz, DoubleLinkNeverTakesTheTwoSeedsAlone) {
    // Seeds {1,2,4} twice would be a set of two cells on their own.
    Board b = double_link(false);
    b.set(1, 2, "124");
    auto p = testboard::new_puzzle();
    b.load(*p);
    EXPECT_FALSE(p->simplify_almost_locked_sets());
    expect_changes(*p, b, {});
}

TEST(AlsXz, DoubleLinkKeepsCInAPairSharingTheSetsLine) {
    // q (0,0){1,3} and r (0,2){2,3} share a row, the set's kind of line: row 0
    // keeps its 3s; the set's row 1 still loses 4 and 5 outside the set.
    Board b(kAll);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) b.set(r, c, "456789");
    b.set(0, 0, "13").set(0, 2, "23").set(1, 0, "124").set(1, 1, "125").set(1, 5, "45");
    auto p = testboard::new_puzzle();
    b.load(*p);
    ASSERT_TRUE(p->simplify_almost_locked_sets());
    std::map<int, std::string> changed;
    changed[cell(1, 2)] = "6789";
    for (int c : {3, 4, 6, 7, 8}) changed[cell(1, c)] = "1236789";
    expect_changes(*p, b, changed);
    EXPECT_EQ(p->counters[21], 1);
}

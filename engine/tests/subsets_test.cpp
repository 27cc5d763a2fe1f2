#include <gtest/gtest.h>

#include <map>

#include "board_helpers.h"

using namespace testboard;

namespace {

// A valid solution of the square X board (so also of the regular one); its
// first row is 1..9.
const std::string kXSolution =
    "123456789456789123789123456935241867617538294842697531298314675371865942564972318";

// Candidate grid text: every cell solved with `fill` (a digit character) or,
// when fill is 0, with its digit of kXSolution; the listed cells get the
// given candidates instead.
std::string grid(const std::map<int, std::string>& open, char fill = 0) {
    std::string s;
    for (int i = 0; i < 81; ++i) {
        auto it = open.find(i);
        if (it != open.end()) s += it->second;
        else s += fill ? fill : kXSolution[i];
        s += ' ';
    }
    return s;
}

int cell(int r, int c) { return r * 9 + c; }

}  // namespace

// ---- subsets ----

TEST(Subsets, HiddenPairInARowOfFourOpenCells) {
    // Row 0, open cells in columns 0, 1, 3, 6 (each group and column keeps
    // fewer than four open cells): 4 and 7 live only in columns 3 and 6.
    auto p = new_puzzle();
    load_candidates(*p, grid({{cell(0, 0), "12"}, {cell(0, 1), "12"}, {cell(0, 3), "147"}, {cell(0, 6), "247"}}));
    EXPECT_TRUE(p->simplify_once_over_dim(SUBSETS));
    EXPECT_EQ(marks_of(*p, cell(0, 3)), "47");
    EXPECT_EQ(marks_of(*p, cell(0, 6)), "47");
    EXPECT_EQ(marks_of(*p, cell(0, 0)), "12");
    EXPECT_EQ(p->counters[SUBSETS], 1);
    EXPECT_EQ(p->counters[39], 1);
    EXPECT_EQ(p->counters[40] + p->counters[41], 0);
    EXPECT_FALSE(p->simplify_once_over_dim(SUBSETS)) << "nothing left to do";
}

TEST(Subsets, HouseWithMoreDigitsThanOpenCellsIsSkipped) {
    // As above, plus a ninth digit among the open cells: five digits in four cells.
    auto p = new_puzzle();
    load_candidates(*p, grid({{cell(0, 0), "129"}, {cell(0, 1), "12"}, {cell(0, 3), "147"}, {cell(0, 6), "247"}}));
    EXPECT_FALSE(p->simplify_once_over_dim(SUBSETS));
    EXPECT_EQ(marks_of(*p, cell(0, 3)), "147");
    EXPECT_EQ(p->counters[SUBSETS], 0);
}

TEST(Subsets, CleanConfinementIsPassedOverForTheNextSubset) {
    // Five open cells in row 0 holding 1, 2, 4, 7, 8. The pair {1,2} is
    // already confined and clean; the first subset that changes something is
    // the triple {1,2,7} (columns 0, 1, 6), which leaves column 6 with 7.
    auto p = new_puzzle();
    load_candidates(*p, grid({{cell(0, 0), "12"},
                              {cell(0, 1), "12"},
                              {cell(0, 3), "48"},
                              {cell(0, 6), "478"},
                              {cell(0, 7), "48"}}));
    EXPECT_TRUE(p->simplify_once_over_dim(SUBSETS));
    EXPECT_EQ(marks_of(*p, cell(0, 6)), "7");
    EXPECT_EQ(marks_of(*p, cell(0, 0)), "12");
    EXPECT_EQ(marks_of(*p, cell(0, 3)), "48");
    EXPECT_EQ(p->counters[40], 1);
    EXPECT_EQ(p->counters[39], 0);
}

TEST(Subsets, GroupsComeBeforeRows) {
    // Hidden pairs in group 0 ({1,2} in cells 0 and 1) and in row 4 ({3,9}):
    // the group's is taken first.
    auto p = new_puzzle();
    load_candidates(*p, grid({{cell(0, 0), "124"},
                              {cell(0, 1), "124"},
                              {cell(1, 0), "45"},
                              {cell(1, 1), "45"},
                              {cell(4, 0), "67"},
                              {cell(4, 2), "67"},
                              {cell(4, 4), "369"},
                              {cell(4, 7), "379"}}));
    EXPECT_TRUE(p->simplify_once_over_dim(SUBSETS));
    EXPECT_EQ(marks_of(*p, cell(0, 0)), "12");
    EXPECT_EQ(marks_of(*p, cell(0, 1)), "12");
    EXPECT_EQ(marks_of(*p, cell(4, 4)), "369") << "row 4 waits for the next step";
    EXPECT_TRUE(p->simplify_once_over_dim(SUBSETS));
    EXPECT_EQ(marks_of(*p, cell(4, 4)), "39");
    EXPECT_EQ(marks_of(*p, cell(4, 7)), "39");
    EXPECT_EQ(p->counters[39], 2);
}

TEST(Subsets, LargeStepCountsNoSizeCounter) {
    // Row 0 fully open: a naked pair {1,2} in columns 0 and 1 shows up as the
    // seven other digits confined to the other seven cells, a step of size 7.
    // Only sizes 2..4 have counters (39..41); 42..44 belong to other techniques.
    std::map<int, std::string> open = {{0, "12"}, {1, "12"}};
    for (int c = 2; c < 9; ++c) open[c] = "123456789";
    auto p = new_puzzle();
    load_candidates(*p, grid(open));
    EXPECT_TRUE(p->simplify_once_over_dim(SUBSETS));
    EXPECT_EQ(marks_of(*p, 5), "3456789");
    EXPECT_EQ(p->counters[SUBSETS], 1);
    for (int id = 39; id <= 44; ++id) EXPECT_EQ(p->counters[id], 0) << id;
}

TEST(Subsets, MultiDigitsConfinesTheChosenDigits) {
    auto p = new_puzzle();
    load_candidates(*p, grid({{cell(0, 0), "12"}, {cell(0, 1), "12"}, {cell(0, 3), "147"}, {cell(0, 6), "247"}}));
    PUZZLE_CELL* cells[] = {&p->cells[0], &p->cells[1], &p->cells[3], &p->cells[6]};
    int digits[] = {1, 2, 4, 7};
    int pair12[] = {0, 1};
    int pair47[] = {2, 3};
    EXPECT_FALSE(p->multi_digits(cells, digits, 4, pair12, 2)) << "1 and 2 lie in all four cells";
    EXPECT_TRUE(p->multi_digits(cells, digits, 4, pair47, 2));
    EXPECT_EQ(marks_of(*p, 3), "47");
    EXPECT_FALSE(p->multi_digits(cells, digits, 4, pair47, 2)) << "already confined";
    int out[2];
    int list[] = {10, 20, 30, 40};
    p->transform_comb(2, pair47, out, list);
    EXPECT_EQ(out[0], 30);
    EXPECT_EQ(out[1], 40);
}

// ---- common peer ----

namespace {

// Digit 9 on five open cells of an otherwise all-1 board: the main diagonal
// holds it at (2,2) and (4,4); (2,4) sees both through its row and column.
// (2,8) and (8,4) keep the row and column steps from firing first.
std::string diagonal_peer_grid(const char* at24) {
    return grid({{cell(2, 2), "29"}, {cell(4, 4), "39"}, {cell(2, 4), at24}, {cell(2, 8), "59"}, {cell(8, 4), "69"}},
                '1');
}

}  // namespace

TEST(CommonPeer, DiagonalIsAHouseOnlyInTheXVariant) {
    auto x = new_puzzle();
    load_candidates(*x, diagonal_peer_grid("49"), box_map(), ADJACENCY_X);
    EXPECT_TRUE(x->cell_form_restriction_once());
    EXPECT_EQ(marks_of(*x, cell(2, 4)), "4");
    EXPECT_EQ(x->counters[53], 1);

    auto regular = new_puzzle();
    load_candidates(*regular, diagonal_peer_grid("49"));
    EXPECT_FALSE(regular->cell_form_restriction_once());
    EXPECT_EQ(marks_of(*regular, cell(2, 4)), "49");
    EXPECT_EQ(regular->counters[53], 0);
}

TEST(CommonPeer, DiagonalCellSeesTheWholeDiagonal) {
    // Row 0 holds 9 at its two corners; in the X variant (8,0) sees (0,8)
    // along the anti-diagonal and (8,8) sees (0,0) along the main diagonal,
    // so one step strikes both.
    const std::string g =
        grid({{cell(0, 0), "29"}, {cell(0, 8), "39"}, {cell(8, 8), "49"}, {cell(8, 0), "59"}}, '1');
    auto x = new_puzzle();
    load_candidates(*x, g, box_map(), ADJACENCY_X);
    EXPECT_TRUE(x->cell_form_restriction_once());
    EXPECT_EQ(marks_of(*x, cell(8, 0)), "5");
    EXPECT_EQ(marks_of(*x, cell(8, 8)), "4");
    EXPECT_EQ(x->counters[53], 1);

    auto regular = new_puzzle();
    load_candidates(*regular, g);
    EXPECT_FALSE(regular->cell_form_restriction_once());
}

TEST(CommonPeer, NeverEmptiesASolvedCell) {
    auto x = new_puzzle();
    load_candidates(*x, diagonal_peer_grid("9"), box_map(), ADJACENCY_X);
    EXPECT_FALSE(x->cell_form_restriction_once());
    EXPECT_EQ(marks_of(*x, cell(2, 4)), "9");
}

// ---- double restriction ----

TEST(DoubleRestriction, TwoLinesFillTwoGroups) {
    // Rows 0 and 1 hold 9 only in groups 0 and 1, each in both: group 0
    // loses its 9 on row 2.
    auto p = new_puzzle();
    load_candidates(*p, grid({{cell(0, 0), "29"}, {cell(0, 4), "39"}, {cell(1, 1), "49"}, {cell(1, 3), "59"},
                              {cell(2, 2), "69"}},
                             '1'));
    EXPECT_EQ(p->digit_pattern_for_dims(1u << 9, DIM_ROW, 0, DIM_GROUP, 0, 1), 1);
    EXPECT_EQ(p->digit_pattern_for_dims(1u << 9, DIM_GROUP, 0, DIM_ROW, 0, 1), 2);
    EXPECT_EQ(p->digit_pattern_for_dims(1u << 9, DIM_ROW, 2, DIM_GROUP, 0, 1), 0);
    EXPECT_TRUE(p->double_restriction_for_lines_and_groups(DIM_ROW, 0, 1, 0, 1));
    EXPECT_EQ(marks_of(*p, cell(2, 2)), "6");
    EXPECT_EQ(marks_of(*p, cell(0, 0)), "29");
    EXPECT_FALSE(p->double_restriction_for_lines_and_groups(DIM_ROW, 0, 1, 0, 1));
}

TEST(DoubleRestriction, TwoGroupsFillTwoLines) {
    // Groups 0 and 1 hold 9 only on rows 0 and 1, each on both: row 0 loses
    // its 9 outside the two groups. The full scan finds the same step.
    auto p = new_puzzle();
    load_candidates(*p, grid({{cell(0, 0), "29"}, {cell(0, 4), "39"}, {cell(1, 1), "49"}, {cell(1, 3), "59"},
                              {cell(0, 7), "69"}},
                             '1'));
    EXPECT_TRUE(p->double_restriction());
    EXPECT_EQ(marks_of(*p, cell(0, 7)), "6");
    EXPECT_EQ(marks_of(*p, cell(0, 0)), "29");
    EXPECT_FALSE(p->double_restriction());
}

TEST(DoubleRestriction, ColumnsOnAnIrregularMap) {
    // On this map column 0 meets only groups 0 and 6. Columns 0 and 1 hold 9
    // only in groups 0 and 6, each in both, so group 6 loses its 9 off the
    // two columns, at (7,2).
    const auto jig = map_from_string(
        "000011122001111123045122223045555223044555333644445733648887773666888777666688877");
    ASSERT_EQ(jig[1][0], 0);
    ASSERT_EQ(jig[6][0], 6);
    ASSERT_EQ(jig[0][1], 0);
    ASSERT_EQ(jig[7][1], 6);
    ASSERT_EQ(jig[7][2], 6);
    auto p = new_puzzle();
    load_candidates(*p,
                    grid({{cell(1, 0), "29"}, {cell(6, 0), "39"}, {cell(0, 1), "49"}, {cell(7, 1), "59"},
                          {cell(7, 2), "69"}},
                         '1'),
                    jig, ADJACENCY_REGULAR, MAP_IRREGULAR);
    EXPECT_TRUE(p->double_restriction());
    EXPECT_EQ(marks_of(*p, cell(7, 2)), "6");
    EXPECT_EQ(marks_of(*p, cell(7, 1)), "59");
    EXPECT_FALSE(p->double_restriction());
}

// ---- operations the fish use ----

TEST(HouseOperations, UnsolvedHousesAndRemovalByPosition) {
    auto p = new_puzzle();
    load_candidates(*p, grid({{cell(0, 2), "29"}, {cell(3, 2), "9"}, {cell(3, 5), "39"}, {cell(7, 8), "49"}}, '1'));
    int houses[9];
    const unsigned nine = 1u << 9;
    ASSERT_EQ(p->determine_unsolved_houses_for_digit(DIM_ROW, houses, nine), 3);
    EXPECT_EQ(houses[0], 0);
    EXPECT_EQ(houses[1], 3);
    EXPECT_EQ(houses[2], 7);
    ASSERT_EQ(p->determine_unsolved_houses_for_digit(DIM_COL, houses, nine), 3) << "(3,2) is solved";
    EXPECT_EQ(houses[0], 2);
    ASSERT_EQ(p->find_unsolved_houses_for_digit_in_dim(houses, nine, DIM_COL), 1) << "two holders needed";
    EXPECT_EQ(houses[0], 2);

    // Rows 0 and 3 keep 9 only in column 2 (position 2 of the row ring).
    int rows[] = {0, 3};
    int keep[9] = {0, 0, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(p->remove_from_elim_bits_in_other_dim(2, nine, DIM_ROW, rows, keep));
    EXPECT_EQ(marks_of(*p, cell(3, 5)), "3");
    EXPECT_EQ(marks_of(*p, cell(0, 2)), "29");
    EXPECT_FALSE(p->remove_from_elim_bits_in_other_dim(2, nine, DIM_ROW, rows, keep));
}

TEST(HouseOperations, SmallQueries) {
    auto p = new_puzzle();
    load_candidates(*p, grid({{cell(4, 0), "29"}, {cell(4, 5), "39"}}, '1'));
    PUZZLE_CELL* open[9];
    ASSERT_EQ(p->find_unsolved_cells_across_dim(DIM_ROW, 4, open), 2);
    EXPECT_EQ(open[0], &p->cells[cell(4, 0)]);
    EXPECT_EQ(p->find_unsolved_digits_in_unsolved_cells(open, 2), (1u << 2) | (1u << 3) | (1u << 9));
    EXPECT_EQ(p->find_unsolved_digits_in_unsolved_cells(open, 0), 0u);
    int houses[] = {7, 4, 1};
    int comb[] = {0, 2};
    EXPECT_FALSE(p->check_if_cell_in_houses(open[0], DIM_ROW, houses, 2, comb));
    int comb2[] = {1};
    EXPECT_TRUE(p->check_if_cell_in_houses(open[0], DIM_ROW, houses, 1, comb2));
    EXPECT_TRUE(p->cell_sees_all_X_candidates(1u << 9, open[0], DIM_ROW, 4));
    EXPECT_FALSE(p->cell_sees_all_X_candidates(1u << 9, &p->cells[cell(0, 5)], DIM_ROW, 4));
    EXPECT_TRUE(p->check_elim_bits_against_soln());
    p->cells[0].digit = 1 << 5;
    EXPECT_FALSE(p->check_elim_bits_against_soln());
}

TEST(HouseOperations, RestrictionBetweenGroupAndLine) {
    // Group 0 holds 9 only on row 1: the rest of row 1 loses it.
    auto p = new_puzzle();
    load_candidates(*p, grid({{cell(1, 0), "29"}, {cell(1, 2), "39"}, {cell(1, 6), "49"}, {cell(5, 6), "59"}}, '1'));
    EXPECT_TRUE(p->simplify_by_restriction_for_digit_and_dims(1u << 9, DIM_GROUP, DIM_ROW));
    EXPECT_EQ(marks_of(*p, cell(1, 6)), "4");
    EXPECT_EQ(marks_of(*p, cell(5, 6)), "59");
    EXPECT_FALSE(p->simplify_by_restriction_for_digit_and_dims(1u << 9, DIM_GROUP, DIM_ROW));
}

TEST(HouseOperations, CommonPairBetweenLineAndGroup) {
    // Group 0 holds 9 at (1,1) and (2,1); (5,1), in column 1 outside the
    // group, sees both and loses it.
    auto p = new_puzzle();
    load_candidates(*p, grid({{cell(1, 1), "29"}, {cell(2, 1), "39"}, {cell(5, 1), "49"}, {cell(7, 7), "59"}}, '1'));
    EXPECT_TRUE(p->common_pair_elim_for_digit_and_dim(1u << 9, DIM_COL, 1));
    EXPECT_EQ(marks_of(*p, cell(5, 1)), "4");
    EXPECT_FALSE(p->common_pair_elim_for_digit_and_dims(1u << 9, DIM_COL, 1, DIM_GROUP, 0));

    auto q = new_puzzle();
    load_candidates(*q, grid({{cell(1, 1), "29"}, {cell(2, 1), "39"}, {cell(5, 1), "49"}, {cell(7, 7), "59"}}, '1'));
    EXPECT_TRUE(q->common_pair_elim());
    EXPECT_EQ(marks_of(*q, cell(5, 1)), "4");
    EXPECT_EQ(marks_of(*q, cell(7, 7)), "59");
}

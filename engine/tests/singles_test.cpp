#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board_helpers.h"

using namespace testboard;

namespace {

const std::string kClues = "..3.2.6..9..3.5..1..18.64....81.29..7.......8..67.82....26.95..8..2.3..9..5.1.3..";

// Open board in solving state: every cell holds all nine candidates.
PuzzlePtr open_board(int adjacency = ADJACENCY_REGULAR) {
    auto p = new_puzzle();
    load_clues(*p, std::string(81, '.'), box_map(), adjacency);
    return p;
}

void strike(Puzzle& p, std::initializer_list<int> cellsToStrike, int d) {
    for (int c : cellsToStrike) p.cells[c].marks &= ~(1u << d);
}

}  // namespace

TEST(Singles, BasicEliminationRunsToStandstill) {
    auto p = new_puzzle();
    load_clues(*p, kClues);
    const std::string solution = reference_solve(kClues);
    ASSERT_EQ(solution.size(), 81u);
    EXPECT_TRUE(p->exhaustive_simple_elimination());
    EXPECT_EQ(unsound_cells(*p, solution), 0);
    for (int i = 0; i < 81; ++i) {
        const PUZZLE_CELL& c = p->cells[i];
        if (__builtin_popcount(c.marks) == 1) EXPECT_TRUE(c.given & 2) << i;  // every single propagated
        if (kClues[i] != '.') continue;
        for (int j = 0; j < 81; ++j)  // no open cell keeps a digit that a peer clue holds
            if (j != i && kClues[j] != '.' && p->are_neighbors(&c, &p->cells[j]))
                EXPECT_FALSE(c.marks & (1u << (kClues[j] - '0'))) << i << " " << j;
    }
    PUZZLE_CELL before[81];
    std::memcpy(before, p->cells, sizeof before);
    EXPECT_FALSE(p->exhaustive_simple_elimination());
    EXPECT_EQ(std::memcmp(before, p->cells, sizeof before), 0);
}

TEST(Singles, MarkingAloneIsNoChange) {
    // A single whose peers already lack its digit: only given bit 1 is set.
    auto p = open_board();
    p->cells[40].marks = 1u << 5;
    for (int i = 0; i < 81; ++i)
        if (i != 40 && p->are_neighbors(&p->cells[40], &p->cells[i])) p->cells[i].marks &= ~(1u << 5);
    p->cells[0].marks = 0;  // a dead cell is never propagated and raises nothing
    EXPECT_FALSE(p->exhaustive_simple_elimination());
    EXPECT_EQ(p->cells[40].given & 2, 2);
    EXPECT_EQ(p->cells[0].given, 0);
    EXPECT_EQ(p->cells[0].marks, 0u);
    EXPECT_EQ(marks_of(*p, 4), "12346789");
    EXPECT_EQ(marks_of(*p, 1), "123456789");
}

TEST(Singles, LaterSingleInSamePassPropagates) {
    // Cell 0 = 1 leaves cell 1 with {2}; cell 1 is reached in the same pass.
    auto p = open_board();
    p->cells[0].marks = 1u << 1;
    p->cells[1].marks = (1u << 1) | (1u << 2);
    EXPECT_TRUE(p->one_round_of_elimination());
    EXPECT_EQ(marks_of(*p, 1), "2");
    EXPECT_EQ(marks_of(*p, 2), "3456789");
    EXPECT_EQ(p->cells[1].given & 2, 2);
}

TEST(Singles, HiddenSingleTriesDigitsInOrder) {
    // Cell 0: 5 is hidden in its group, 3 hidden in its column; 3 comes first.
    auto p = open_board();
    p->cells[0].marks = (1u << 3) | (1u << 5);
    strike(*p, {1, 2, 9, 10, 11, 18, 19, 20}, 5);
    strike(*p, {9, 18, 27, 36, 45, 54, 63, 72}, 3);
    EXPECT_TRUE(p->simplify_cell_using_digits(&p->cells[0]));
    EXPECT_EQ(marks_of(*p, 0), "3");
    EXPECT_EQ(p->counters[33], 1);
    EXPECT_EQ(p->counters[32], 0);
    EXPECT_EQ(marks_of(*p, 1), "12346789");  // peers untouched

    auto q = open_board();
    strike(*q, {1, 2, 9, 10, 11, 18, 19, 20}, 5);
    q->cells[0].marks = (1u << 3) | (1u << 5);
    EXPECT_TRUE(q->simplify_cell_using_digits(&q->cells[0]));
    EXPECT_EQ(marks_of(*q, 0), "5");
    EXPECT_EQ(q->counters[32], 1);

    auto r = open_board();
    EXPECT_FALSE(r->simplify_cell_using_digits(&r->cells[0]));
}

TEST(Singles, DiagonalHiddenSingleOnlyInX) {
    for (int adj : {ADJACENCY_REGULAR, ADJACENCY_X}) {
        auto p = open_board(adj);
        strike(*p, {10, 20, 30, 40, 50, 60, 70, 80}, 6);
        EXPECT_EQ(p->simplify_cell_using_digits(&p->cells[0]), adj == ADJACENCY_X);
        EXPECT_EQ(marks_of(*p, 0), adj == ADJACENCY_X ? "6" : "123456789");
        EXPECT_EQ(p->counters[33], adj == ADJACENCY_X ? 1 : 0);
    }
    // Anti-diagonal through cell 8.
    auto q = open_board(ADJACENCY_X);
    strike(*q, {16, 24, 32, 40, 48, 56, 64, 72}, 2);
    EXPECT_TRUE(q->simplify_cell_using_digits(&q->cells[8]));
    EXPECT_EQ(marks_of(*q, 8), "2");
}

TEST(Singles, PointingAndClaimingCountEachStep) {
    auto p = open_board();
    // Pointing: in box 0, digit 4 only on row 0 -> strike 4 from the rest of row 0.
    strike(*p, {9, 10, 11, 18, 19, 20}, 4);
    // Claiming: in row 0, digit 7 only inside box 0 -> strike 7 from the rest of box 0.
    strike(*p, {3, 4, 5, 6, 7, 8}, 7);
    EXPECT_TRUE(p->restriction_for_cell_and_dim(&p->cells[0], DIM_ROW));
    EXPECT_EQ(p->counters[34], 1);
    EXPECT_EQ(p->counters[35], 1);
    for (int c : {3, 4, 5, 6, 7, 8}) EXPECT_FALSE(p->cells[c].marks & (1u << 4)) << c;
    for (int c : {9, 10, 11, 18, 19, 20}) EXPECT_FALSE(p->cells[c].marks & (1u << 7)) << c;
    EXPECT_TRUE(p->cells[1].marks & (1u << 7));
    EXPECT_TRUE(p->cells[27].marks & (1u << 4));
    EXPECT_FALSE(p->restriction_for_cell_and_dim(&p->cells[0], DIM_ROW));
    EXPECT_FALSE(p->simplify_cell_by_restriction(&p->cells[0]));

    // The column comes after the row.
    auto q = open_board();
    strike(*q, {1, 2, 10, 11, 19, 20}, 8);
    EXPECT_TRUE(q->simplify_cell_by_restriction(&q->cells[0]));
    EXPECT_EQ(q->counters[34], 1);
    for (int c : {27, 36, 45, 54, 63, 72}) EXPECT_FALSE(q->cells[c].marks & (1u << 8)) << c;
}

TEST(Singles, CellOffTheDiagonalsNeverWalksThem) {
    auto p = new_puzzle();
    lay_out(*p, box_map(), ADJACENCY_X, MAP_SQUARE);
    for (PUZZLE_CELL& c : p->cells) c.marks = kAllMarks;
    p->cells[1].marks = 1u << 9;
    p->simplify_by_elimination_using_cell(&p->cells[1]);
    for (int i = 0; i < 81; ++i) {
        bool peer = i != 1 && (i / 9 == 0 || i % 9 == 1 || (i / 27 == 0 && i % 9 < 3));
        EXPECT_EQ((p->cells[i].marks >> 9) & 1, peer ? 0u : 1u) << i;
    }
    // Cell 40 in X strikes along both diagonals.
    p->cells[40].marks = 1u << 3;
    p->simplify_by_elimination_using_cell(&p->cells[40]);
    EXPECT_FALSE(p->cells[0].marks & 8u);
    EXPECT_FALSE(p->cells[72].marks & 8u);
    EXPECT_TRUE(p->cells[2].marks & 8u);
}

TEST(Singles, TakingBackAnAnswer) {
    // Play state on the box map: cell 0 held answer 7 and is being cleared.
    auto p = new_puzzle();
    lay_out(*p, box_map(), ADJACENCY_REGULAR, MAP_SQUARE);
    for (PUZZLE_CELL& c : p->cells) c.marks = 0;
    p->cells[2].given = 1, p->cells[2].digit = 4, p->cells[2].marks = 1u << 4;  // clue 4 in the box
    p->cells[5].answer = 2;                                                      // answer 2 in the row
    p->cells[40].given = 1, p->cells[40].digit = 7, p->cells[40].marks = 1u << 7;  // clue 7 seen by cells 36 and 4
    p->cells[0].answer = 0;  // the answer is already gone
    p->reverse_elimination_for_cell_and_digit(&p->cells[0], 1u << 7);
    EXPECT_EQ(marks_of(*p, 0), "1356789");
    EXPECT_TRUE(p->cells[9].marks & (1u << 7));    // nothing else blocks 7 for cell 9
    EXPECT_FALSE(p->cells[36].marks & (1u << 7));  // cell 36 sees the clue 7 in its row
    EXPECT_FALSE(p->cells[4].marks & (1u << 7));   // cell 4 in its column
    EXPECT_TRUE(p->cells[8].marks & (1u << 7));
    EXPECT_EQ(p->cells[2].marks, 1u << 4);  // clues keep their marks
    EXPECT_EQ(p->cells[5].marks, 0u);       // answered cells are left alone

    // A new answer equal to the old digit blocks the give-back.
    auto q = new_puzzle();
    lay_out(*q, box_map(), ADJACENCY_REGULAR, MAP_SQUARE);
    for (PUZZLE_CELL& c : q->cells) c.marks = 0;
    q->cells[0].answer = 7;
    q->reverse_elimination_for_cell_and_digit(&q->cells[0], 1u << 7);
    EXPECT_FALSE(q->cells[1].marks & (1u << 7));
    EXPECT_FALSE(q->digit_found_elsewhere_for_cell_dim_and_digit(&q->cells[0], DIM_ROW, 1u << 7));
    EXPECT_TRUE(q->digit_found_elsewhere_for_cell_dim_and_digit(&q->cells[1], DIM_ROW, 1u << 7));
}

/*
 * Checks how a Puzzle links its cells into houses and decides which cells are neighbours. The
 * tests call setup with a 9 x 9 group map; afterwards firstInDim gives the entry cell of a house,
 * and nextInDim holds the signed distance to the following cell, so next walks a closed ring. The
 * neighbour matrix is filled by a call of its own that follows the adjacency field. The last test
 * turns one-bit digits into plain numbers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Puzzle.h"
#include "board_helpers.h"

using testboard::box_map;

namespace {

testboard::PuzzlePtr fresh() { return testboard::new_puzzle(); }

}  // namespace

TEST(PuzzleBoard, SquareGroupRingRunsThroughBoxZero) {
    auto p = fresh();
    p->setup(box_map());
    const int expected_cells[] = {0, 1, 2, 9, 10, 11, 18, 19, 20};
    // Each offset is the next cell's index minus this one's: 9 - 2 = 7 at the end of a box row,
    // and 0 - 20 = -20 to close the ring.
    const int expected_offsets[] = {1, 1, 7, 1, 1, 7, 1, 1, -20};
    PUZZLE_CELL* c = p->firstInDim[DIM_GROUP][0];
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(c - p->cells, expected_cells[i]);
        EXPECT_EQ(c->nextInDim[DIM_GROUP], expected_offsets[i]);
        c = c->next(DIM_GROUP);
    }
    EXPECT_EQ(c, &p->cells[0]);
}

TEST(PuzzleBoard, DiagonalRingsAndFlags) {
    auto p = fresh();
    p->setup(box_map());
    EXPECT_EQ(p->cells[40].nextInDim[DIM_MAIN_DIAG], 10);
    EXPECT_EQ(p->cells[40].nextInDim[DIM_ANTI_DIAG], 8);
    // In these two fields 0 means the cell lies on the diagonal and -1 that it does not; the
    // centre lies on both.
    EXPECT_EQ(p->cells[40].mainDiagonal, 0);
    EXPECT_EQ(p->cells[40].antiDiagonal, 0);
    EXPECT_EQ(p->cells[80].nextInDim[DIM_MAIN_DIAG], -80);
    EXPECT_EQ(p->cells[72].nextInDim[DIM_ANTI_DIAG], -64);
    EXPECT_EQ(p->cells[8].nextInDim[DIM_ANTI_DIAG], 8);
    EXPECT_EQ(p->cells[8].nextInDim[DIM_MAIN_DIAG], 0);
    EXPECT_EQ(p->cells[1].mainDiagonal, -1);
    // Every ring of every kind closes after nine steps.
    for (int dim = 0; dim < DIM_COUNT; ++dim)
        for (int h = 0; h < 9; ++h) {
            PUZZLE_CELL* first = p->firstInDim[dim][h];
            // A kind with fewer than nine houses leaves null entries in the table.
            if (!first) continue;
            PUZZLE_CELL* c = first;
            for (int i = 0; i < 9; ++i) c = c->next(dim);
            EXPECT_EQ(c, first) << "dim " << dim << " house " << h;
        }
}

TEST(PuzzleBoard, NeighbourMatrixFollowsAdjacency) {
    auto p = fresh();
    p->setup(box_map());
    p->adjacency = ADJACENCY_REGULAR;
    p->define_are_neighbors_array();
    for (int a = 0; a < kCells; ++a) EXPECT_EQ(p->are_neighbors_array[a * 81 + a], 1);
    EXPECT_FALSE(p->are_neighbors(&p->cells[0], &p->cells[80]));
    EXPECT_TRUE(p->are_neighbors(&p->cells[0], &p->cells[20]));
    // Changing the field is followed by a new fill, so that the matrix takes in the diagonals:
    // cells 0 and 80 then become neighbours.
    p->adjacency = ADJACENCY_X;
    p->define_are_neighbors_array();
    EXPECT_TRUE(p->are_neighbors(&p->cells[0], &p->cells[80]));
    EXPECT_TRUE(p->are_neighbors(&p->cells[8], &p->cells[72]));
    EXPECT_FALSE(p->are_neighbors(&p->cells[0], &p->cells[16]));  // different diagonals
}

TEST(PuzzleBoard, IrregularFirstCellTable) {
    // Rows as groups, with rows 0 and 5 swapped in their labels: group 5 first occurs at cell 0.
    Matrix<int, 9> m{};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) m[r][c] = r;
    // Move group 5 to start at cell 7: swap cells 7 (group 0) and 45 (group 5).
    m[0][7] = 5;
    // The second half of the swap keeps both groups at nine cells: group 5 now holds cell 7 and
    // cells 46 to 53, so its ring starts at 7.
    m[5][0] = 0;
    auto p = fresh();
    p->setup(m);
    EXPECT_EQ(p->firstInDim[DIM_GROUP][5] - p->cells, 7);
    EXPECT_EQ(p->firstInDim[DIM_GROUP][0] - p->cells, 0);
    PUZZLE_CELL* c = p->firstInDim[DIM_GROUP][5];
    int seen = 0;
    do {
        EXPECT_EQ(c->group, 5);
        c = c->next(DIM_GROUP);
        // The count also bounds the walk, so a ring that never returns to its start fails the test
        // instead of hanging.
        ++seen;
    } while (c != p->firstInDim[DIM_GROUP][5] && seen < 20);
    EXPECT_EQ(seen, 9);
}

TEST(PuzzleBoard, PlayStateConversion) {
    auto p = fresh();
    p->setup(box_map());
    p->cells[3].digit = 1 << 4;
    p->cells[3].given = 3;
    // The given cell starts with all nine marks and must end with only its digit's bit, 1 << 4 =
    // 16, while the cell that is not given ends with none.
    p->cells[3].marks = 0x3FE;
    p->cells[4].digit = 1 << 7;
    p->cells[4].given = 0;
    p->cells[4].marks = 0x80;
    p->cells[4].answer = 1;
    p->to_play_state();
    EXPECT_EQ(p->cells[3].digit, 4);
    EXPECT_EQ(p->cells[3].given, 1);
    EXPECT_EQ(p->cells[3].marks, 16u);
    EXPECT_EQ(p->cells[4].digit, 7);
    EXPECT_EQ(p->cells[4].marks, 0u);
    EXPECT_EQ(p->cells[4].answer, 0);
    EXPECT_EQ(p->cells[4].small, 0);
}

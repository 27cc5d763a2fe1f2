/*
 * Checks the loaders against known cells: clue strings, pencil-mark grids and raw masks each fill
 * a fresh puzzle, and single cells are read back through marks_of. The reference solver supplies
 * the solution that unsound_cells compares with the candidates.
 */
#include <gtest/gtest.h>

#include "board_helpers.h"

using namespace testboard;

TEST(BoardHelpers, ReferenceSolverAndLoaders) {
    const std::string clues = "000000010400000000020000000000050407008000300001090000300400200050100000000806000";
    std::string sol = reference_solve(clues);
    ASSERT_EQ(sol.size(), 81u);
    for (int i = 0; i < 81; ++i)
        if (clues[i] != '0') EXPECT_EQ(sol[i], clues[i]);
    auto p = new_puzzle();
    load_clues(*p, clues);
    EXPECT_EQ(unsound_cells(*p, sol), 0);
    EXPECT_EQ(p->cells[7].marks, 1u << 1);
    // Loading strikes nothing from peers, so this open cell keeps all nine candidates although its
    // row holds a 1.
    EXPECT_EQ(marks_of(*p, 0), "123456789");
}

TEST(BoardHelpers, PencilMarkGridWithFrameAndMasks) {
    std::string framed;
    for (int r = 0; r < 9; ++r) {
        if (r == 3 || r == 6) framed += "------+-------+------\n";
        for (int c = 0; c < 9; ++c) {
            if (c == 3 || c == 6) framed += "| ";
            framed += (r == 0 && c == 0) ? "127 " : (r == 8 && c == 8) ? "5 " : "123456789 ";
        }
        framed += "\n";
    }
    auto p = new_puzzle();
    load_candidates(*p, framed);
    EXPECT_EQ(marks_of(*p, 0), "127");
    EXPECT_EQ(marks_of(*p, 80), "5");
    EXPECT_EQ(p->cells[80].given, 3);
    EXPECT_EQ(p->cells[0].given, 0);

    std::vector<uint32_t> masks(81, kAllMarks);
    masks[4] = 1u << 6;
    auto q = new_puzzle();
    load_masks(*q, masks);
    EXPECT_EQ(marks_of(*q, 4), "6");
    EXPECT_EQ(q->cells[4].digit, 1 << 6);
    // Three tokens fail the count check before load_masks runs, so q stays as loaded.
    EXPECT_THROW(load_candidates(*q, "1 2 3"), std::invalid_argument);
}

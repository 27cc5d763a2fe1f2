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
    EXPECT_EQ(marks_of(*p, 0), "123456789");
}

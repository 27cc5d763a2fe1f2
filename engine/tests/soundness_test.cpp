/*
 * Runs solver techniques over boards with known solutions and fails when a step strikes a digit
 * the solution needs. The first two tests check what the rest rely on: that the boards are
 * consistent and that the harness notices a bad step. The later tests wrap techniques in named
 * lambdas, which return whether they changed something, and hand them to expect_sound.
 */
#include "soundness.h"

using soundness::expect_sound;

TEST(Soundness, BoardsHaveSolutions) {
    for (const soundness::Board& b : soundness::boards()) {
        ASSERT_TRUE(soundness::valid_solution(b.solution, b.groups, b.adjacency == ADJACENCY_X)) << b.label;
        for (int i = 0; i < 81; ++i)
            if (b.clues[i] != '0') ASSERT_EQ(b.clues[i], b.solution[i]) << b.label;
        auto p = testboard::new_puzzle();
        soundness::load(*p, b);
        // No technique has run yet, so a count above 0 here points to the board or its loading,
        // not to a step.
        EXPECT_EQ(testboard::unsound_cells(*p, b.solution), 0) << b.label;
    }
}

TEST(Soundness, HarnessCatchesAnUnsoundStep) {
    // Striking the solution digit of the first open cell must be reported.
    soundness::Report r = soundness::run({{"wrong", [](Puzzle& p) {
                                               for (PUZZLE_CELL& c : p.cells)
                                                   if (__builtin_popcount(c.marks) > 1 && c.marks != c.digit) {
                                                       // Digit d is bit 1 << d, so {2,5} is binary 100100,
                                                       // and masking with 100011 leaves 5. Where the
                                                       // solution is 2, that is the unsound step wanted.
                                                       c.marks &= c.marks - 1;  // drops the lowest candidate
                                                       return true;
                                                   }
                                               return false;
                                           }}});
    EXPECT_GT(r.unsound, 0);
    EXPECT_NE(r.firstFailure.find("wrong removed a solution digit"), std::string::npos);
}

TEST(Soundness, CommonPeer) {
    expect_sound({{"common peer", [](Puzzle& p) { return p.cell_form_restriction_once(); }}});
}

TEST(Soundness, Subsets) {
    expect_sound({{"subsets", [](Puzzle& p) { return p.simplify_once_over_dim(SUBSETS); }}});
}

TEST(Soundness, DoubleRestriction) {
    expect_sound({{"double restriction", [](Puzzle& p) { return p.double_restriction(); }}});
}

TEST(Soundness, CommonPair) {
    expect_sound({{"common pair", [](Puzzle& p) { return p.common_pair_elim(); }}});
}

TEST(Soundness, RestrictionForDigitAndDims) {
    // Takes the place of the per-cell pointing and claiming, which would
    // otherwise leave it nothing to do.
    auto floor = soundness::floor_techniques();
    // Removes by position, so the technique being replaced has to stay last in the list.
    floor.pop_back();
    expect_sound({{"group/line restriction",
                   [](Puzzle& p) {
                       // Tries both directions for each digit and line kind and stops at the first
                       // success.
                       for (int d = 1; d <= 9; ++d)
                           for (int k = DIM_ROW; k <= DIM_COL; ++k)
                               if (p.simplify_by_restriction_for_digit_and_dims(1u << d, DIM_GROUP, DIMENSION(k)) ||
                                   p.simplify_by_restriction_for_digit_and_dims(1u << d, DIMENSION(k), DIM_GROUP))
                                   return true;
                       return false;
                   }}},
                 floor);
}

TEST(Soundness, ForcingNet) {
    expect_sound({{"subsets", [](Puzzle& p) { return p.simplify_once_over_dim(SUBSETS); }, false},
                  {"forcing net", [](Puzzle& p) { return p.simplify_cell_forcing_net(); }}});
}

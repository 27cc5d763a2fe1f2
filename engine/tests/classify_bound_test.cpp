// Classification ends soon on every grid: the verdicts of a committed sample
// stay as they were, and grids whose completion count once ran for minutes
// now end with a verdict.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "matrix_engine.h"
#include "puzzle_classify.h"
#include "sudoku_combinations.h"

namespace {

struct Case {
    bool x = false;
    std::string map, clues;
};

ClassifyResult classify(const Case& k) {
    initialize_comb_routine();
    set_classify_ladder(nullptr);
    int clues[9][9], groups[9][9];
    bool square = true;
    for (int i = 0; i < 81; ++i) {
        groups[i / 9][i % 9] = k.map[i] - '0';
        clues[i / 9][i % 9] = k.clues[i] >= '1' && k.clues[i] <= '9' ? k.clues[i] - '0' : 0;
        square &= groups[i / 9][i % 9] == i / 27 * 3 + i % 9 / 3;
    }
    return classify_puzzle(square ? MAP_SQUARE : MAP_IRREGULAR, k.x ? ADJACENCY_X : ADJACENCY_REGULAR, clues, groups,
                           0);
}

std::string box_map() {
    std::string m(81, '0');
    for (int i = 0; i < 81; ++i) m[i] = static_cast<char>('0' + i / 27 * 3 + i % 9 / 3);
    return m;
}

}  // namespace

TEST(ClassifyBound, VerdictsOfTheCommittedSampleStay) {
    std::ifstream in(std::string(ENGINE_FIXTURE_DIR) + "/classify_verdicts.txt");
    ASSERT_TRUE(in) << "fixture missing";
    int lines = 0, searched = 0, ambiguous = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Case k;
        int x, li, has, unique, complete;
        std::string name, solution;
        ASSERT_TRUE(s >> x >> k.map >> k.clues >> name >> li >> has >> unique >> complete >> solution) << line;
        k.x = x == 1;
        const ClassifyResult r = classify(k);
        SCOPED_TRACE(line);
        EXPECT_EQ(r.name, name);
        EXPECT_EQ(r.li, li);
        EXPECT_EQ(r.hasSolution, has);
        EXPECT_EQ(r.unique, unique);
        EXPECT_EQ(r.complete, complete);
        EXPECT_EQ(r.budgetExceeded, 0);
        std::string got(81, '0');
        for (int i = 0; i < 81; ++i) got[i] = static_cast<char>('0' + r.solution[i]);
        EXPECT_EQ(got, solution);
        ++lines;
        searched += li == kNSolveLevels;
        ambiguous += has == 1 && unique == 0;
    }
    // The sample reaches the count's every outcome.
    EXPECT_GE(lines, 100);
    EXPECT_GT(searched, 0);
    EXPECT_GT(ambiguous, 0);
}

// An empty grid on the box map with cells 54 and 61 traded between regions
// 6 and 8 has no completion (rows 6..8 of columns 0..2 must hold nine
// different digits, so cell 61 would repeat cell 54 in row 6), but proving
// it takes the search millions of nodes. With and without the diagonals it
// now ends with the budget verdict, never a made-up "no solution".
TEST(ClassifyBound, EmptyGridOnATradedBoxMapEndsWithTheBudgetVerdict) {
    std::string map = box_map();
    std::swap(map[54], map[61]);
    for (bool x : {true, false}) {
        const ClassifyResult r = classify({x, map, std::string(81, '.')});
        SCOPED_TRACE(x ? "x" : "regular");
        EXPECT_STREQ(r.name, "unsolvable");
        EXPECT_EQ(r.budgetExceeded, 1);
        EXPECT_EQ(r.hasSolution, 0);
        EXPECT_EQ(r.unique, 0);
        EXPECT_EQ(r.complete, 0);
    }
    // The same empty grid on the true box map: many completions, found at once.
    const ClassifyResult box = classify({true, box_map(), std::string(81, '.')});
    EXPECT_EQ(box.budgetExceeded, 0);
    EXPECT_EQ(box.hasSolution, 1);
    EXPECT_EQ(box.unique, 0);
}

// Five clues on a jigsaw map of the shipped files: the old count wandered in a
// dead subtree for minutes before it found a second completion.
TEST(ClassifyBound, FiveCluesOnAJigsawHaveTwoCompletions) {
    const Case k{false, "000111222000012222300111224335151544335555544333657444636687747666888777668888877",
                 ".........5......................................9.......6....7........3.........."};
    const ClassifyResult r = classify(k);
    EXPECT_STREQ(r.name, "unsolvable");
    EXPECT_EQ(r.budgetExceeded, 0);
    EXPECT_EQ(r.hasSolution, 1);
    EXPECT_EQ(r.unique, 0);
}

TEST(ClassifyBound, CountGivesUpAtItsDeadline) {
    std::string map = box_map();
    std::swap(map[54], map[61]);
    int groups[9][9];
    for (int i = 0; i < 81; ++i) groups[i / 9][i % 9] = map[i] - '0';
    matrix_engine::OpsHandle ops = matrix_engine::compile(true, groups);
    matrix_engine::Vec all, none;
    for (int i = 0; i < matrix_engine::kCandidateCount; ++i) all.set(i);
    int sol[2][81];
    long budget = 1L << 40;
    const auto past = matrix_engine::Clock::now();
    EXPECT_EQ(matrix_engine::count_completions_collect(*ops, all, none, 2, sol, 0, budget, past), -1);
    EXPECT_LE((1L << 40) - budget, 4096) << "the clock is read every thousand nodes or so";
}

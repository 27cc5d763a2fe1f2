// Verdicts of the engine's own ladder on 17-clue puzzles, one per level that
// such puzzles reach (fixtures/classify_levels.txt: level, name, clues).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "board_helpers.h"
#include "puzzle_canonical.h"
#include "puzzle_classify.h"

// Runs the classifier on each fixture row and checks level, name, completeness and uniqueness,
// then its digits against an independent solver. The same puzzle, turned and renamed, must get the
// same level and name.
TEST(ClassifyLevels, EngineLadderVerdicts) {
    std::ifstream in(std::string(ENGINE_FIXTURE_DIR) + "/classify_levels.txt");
    int rows = 0;
    int groups[9][9];
    for (int i = 0; i < 81; ++i) groups[i / 9][i % 9] = i / 27 * 3 + i % 9 / 3;
    for (std::string line; std::getline(in, line);) {
        std::istringstream ls(line);
        int li;
        std::string name, clues;
        // Lines that don't start with a level number are skipped, so the row count at the end is
        // what catches an absent or empty fixture.
        if (!(ls >> li >> name >> clues)) continue;
        SCOPED_TRACE(line);
        int grid[9][9];
        for (int i = 0; i < 81; ++i) grid[i / 9][i % 9] = clues[i] - '0';
        ClassifyResult r = classify_puzzle(MAP_SQUARE, ADJACENCY_REGULAR, grid, groups, 0);
        EXPECT_EQ(r.li, li);
        EXPECT_STREQ(r.name, name.c_str());
        EXPECT_EQ(r.complete, 1);
        EXPECT_EQ(r.unique, 1);
        const std::string sol = testboard::reference_solve(clues);
        for (int i = 0; i < 81; ++i) {
            EXPECT_EQ(r.solution[i], sol[i] - '0');
            if (!r.isClue[i]) EXPECT_NE(r.cellTechniques[i], -2);
        }
        // A quarter turn and a digit renaming give the same verdict.
        int turned[9][9];
        orient_grid(6, grid, turned);
        // Digit v becomes 10 - v, so 1 and 9 trade places, and 0 stays the mark of an open cell.
        for (auto& row : turned)
            for (int& v : row) v = v ? 10 - v : 0;
        // The box map needs no turning, as a quarter turn carries boxes onto boxes.
        ClassifyResult t = classify_puzzle(MAP_SQUARE, ADJACENCY_REGULAR, turned, groups, 0);
        EXPECT_EQ(t.li, li);
        EXPECT_STREQ(t.name, name.c_str());
        ++rows;
    }
    EXPECT_GE(rows, 14);
}

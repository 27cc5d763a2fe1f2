#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "hints_fixture_positions.h"

using namespace hints_test;

// Every move has a committed position on which it is the first productive
// move, and what it erases there is never the solution digit.
TEST(HintsCorpus, EveryMoveIsFirstOnItsFixturePosition) {
    const ArrowEngine engine;
    const auto positions = loadMovePositions();
    std::set<std::string> covered;
    for (const auto& p : positions) {
        SCOPED_TRACE(p.move);
        ASSERT_TRUE(p.grid.solution);
        auto hint = engine.hintStep(p.grid);
        ASSERT_TRUE(hint);
        EXPECT_FALSE(hint->confirmation);
        EXPECT_EQ(hint->technique, p.move);
        for (const auto& e : hint->eliminations) EXPECT_NE(e.digit, (*p.grid.solution)[e.cell]);
        CandidateGrid stepped = p.grid;
        auto s = engine.step(stepped);
        ASSERT_TRUE(s);
        for (const auto& e : s->eliminations) EXPECT_NE(e.digit, (*p.grid.solution)[e.cell]);
        covered.insert(p.move);
    }
    for (const auto& m : engine.moves()) EXPECT_TRUE(covered.count(m->name())) << "no fixture for " << m->name();
}

// Engine-generated puzzles of all four kinds (square and jigsaw, with and
// without diagonals) are stepped to the end without an unsound erasure.
TEST(HintsCorpus, SampleOfAllFourKindsSolvesSoundly) {
    std::ifstream in(std::string(APP_FIXTURE_DIR) + "/hints_corpus_sample.txt");
    const ArrowEngine engine;
    std::set<std::pair<bool, bool>> kinds;
    int puzzles = 0;
    for (std::string line; std::getline(in, line);) {
        auto p = parseCorpusLine(line);
        if (!p) continue;
        SCOPED_TRACE(line);
        auto solution = oracleSolution(*p);
        ASSERT_TRUE(solution);
        const bool square = p->regions == BoardGeometry::squareRegionIds();
        kinds.insert({square, p->isX});
        for (bool withSolution : {false, true}) {
            const auto o = solveWithSteps(engine, *p, *solution, withSolution);
            EXPECT_TRUE(o.solved);
            EXPECT_EQ(o.unsoundErasures, 0);
            EXPECT_EQ(o.wrongPlacements, 0);
        }
        ++puzzles;
    }
    EXPECT_GE(puzzles, 20);
    EXPECT_EQ(kinds.size(), 4u);
}

TEST(HintsCorpus, CorpusLinesAreCheckedBeforeUse) {
    const std::string clues(81, '.');
    EXPECT_TRUE(parseCorpusLine(clues));
    EXPECT_FALSE(parseCorpusLine(clues.substr(1)));
    EXPECT_FALSE(parseCorpusLine(std::string(80, '.') + "x"));
    // Region ids outside 0..8 or regions not of nine cells are refused.
    std::string regions;
    for (int id : BoardGeometry::squareRegionIds()) regions += static_cast<char>('0' + id);
    EXPECT_TRUE(parseCorpusLine(clues + " " + regions + " x"));
    EXPECT_TRUE(parseCorpusLine(clues + " " + regions + " x")->isX);
    std::string bad = regions;
    bad[0] = '9';
    EXPECT_FALSE(parseCorpusLine(clues + " " + bad));
    bad = regions;
    bad[3] = '0';
    EXPECT_FALSE(parseCorpusLine(clues + " " + bad));
}

// A hint with base and cover lines (the fish) shows lines its cells really
// lie in: every pattern cell in a base line and every target in a cover line.
// Checked on every move's fixture position and at every step of the sample.
TEST(HintsCorpus, FishHintsShowTheLinesTheirCellsLieIn) {
    const ArrowEngine engine;
    int fishHints = 0;
    const auto check = [&](const CandidateGrid& grid) {
        const auto hint = engine.hintStep(grid);
        if (!hint || hint->coverUnits.empty()) return;
        ++fishHints;
        const auto inSome = [&](int cell, const std::vector<int>& units) {
            for (int u : units) {
                const auto& cells = grid.units()[static_cast<size_t>(u)];
                if (std::find(cells.begin(), cells.end(), cell) != cells.end()) return true;
            }
            return false;
        };
        for (const Literal& l : hint->pattern) EXPECT_TRUE(inSome(l.cell, hint->baseUnits)) << hint->technique;
        for (const auto& e : hint->eliminations) EXPECT_TRUE(inSome(e.cell, hint->coverUnits)) << hint->technique;
    };
    for (const auto& p : loadMovePositions()) check(p.grid);
    std::ifstream in(std::string(APP_FIXTURE_DIR) + "/hints_corpus_sample.txt");
    for (std::string line; std::getline(in, line);) {
        auto p = parseCorpusLine(line);
        if (!p) continue;
        auto solution = oracleSolution(*p);
        ASSERT_TRUE(solution);
        solveWithSteps(engine, *p, *solution, false, [&](const CandidateGrid& before, int) { check(before); });
    }
    EXPECT_GT(fishHints, 0);
}

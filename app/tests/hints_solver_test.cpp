/*
 * Tests the solver on small hand-made grids: its move table, the grid's placement rules, the
 * search for singles, and the three engine calls. A step changes the grid it is given, while
 * hintStep and hintPlacement leave it alone, and several tests depend on that difference. Most
 * grids start empty and have candidates removed by hand, so the expected hint follows from a few
 * cells. Units are numbered with rows at 0 to 8, columns at 9 to 17 and boxes at 18 to 26.
 */
#include <gtest/gtest.h>

#include "hints/ArrowEngine.h"
#include "hints_test_grids.h"

using namespace hints_test;
using Pairs = std::vector<std::pair<int, int>>;

// The order is part of the contract and does not follow difficulty: X-Wing, at 7, comes after
// Hidden Triple, at 9.
TEST(HintsSolver, MoveTableInSolverOrder) {
    const ArrowEngine engine;
    const std::vector<std::pair<std::string, int>> expected{
        {"Locked Candidates", 3}, {"Locked Candidates (Common Peer)", 3}, {"Naked Pair", 5}, {"Hidden Pair", 6},
        {"Naked Triple", 8},      {"Hidden Triple", 9},  {"X-Wing", 7},         {"Naked Quad", 11},
        {"Hidden Quad", 12},      {"Swordfish", 10},     {"Jellyfish", 13},     {"XY-Wing", 11},
        {"XYZ-Wing", 11},         {"W-Wing", 11},        {"Empty Rectangle", 11}, {"Finned X-Wing", 12},
        {"Finned Swordfish", 12}, {"Finned Jellyfish", 13}, {"X-Chain", 12},    {"XY-Chain", 13},
        {"Almost Locked Set", 14}, {"Forcing Net", 20},  {"Brute Force", 27}};
    // Must be an ASSERT, since the loop indexes both lists by the same i.
    ASSERT_EQ(engine.moves().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(engine.moves()[i]->name(), expected[i].first) << i;
        EXPECT_EQ(engine.moves()[i]->difficulty(), expected[i].second) << i;
    }
}

TEST(HintsSolver, GridPlacesAndConfirms) {
    std::array<int, 81> values{};
    values[0] = 5;
    values[80] = 12;  // outside input: read as empty
    CandidateGrid g(values, BoardGeometry::squareRegionIds(), false);
    // Bit d of a mask stands for digit d, and a filled cell keeps just its own bit.
    EXPECT_EQ(g.masks[0], 1 << 5);
    EXPECT_FALSE(g.has(1, 5));
    EXPECT_TRUE(g.has(80, 5));
    EXPECT_EQ(g.values[80], 0);
    // Confirming the digit a cell already holds succeeds; a different digit there, or one that a
    // peer has ruled out, is refused.
    EXPECT_TRUE(g.confirm(0, 5));
    EXPECT_FALSE(g.confirm(0, 4));
    EXPECT_FALSE(g.confirm(1, 5));
    CandidateGrid c = g.clone();
    EXPECT_TRUE(c.confirm(1, 4));
    EXPECT_EQ(g.values[1], 0);
    // The clone has its own cells but points at the same geometry object.
    EXPECT_EQ(&c.geometry(), &g.geometry());
    // Outside input with a bad map or value is refused.
    const auto square = BoardGeometry::squareRegionIds();
    std::vector<int> ids(square.begin(), square.end()), vals(81, 0);
    EXPECT_TRUE(CandidateGrid::fromCells(vals, ids, false).has_value());
    // The constructor reads an out-of-range value as empty, while fromCells rejects the whole
    // board. Each bad entry is tried alone, so the 10 is reset before the region id is spoilt.
    vals[3] = 10;
    EXPECT_FALSE(CandidateGrid::fromCells(vals, ids, false).has_value());
    vals[3] = 0;
    ids[3] = 9;
    EXPECT_FALSE(CandidateGrid::fromCells(vals, ids, false).has_value());
}

TEST(HintsSolver, NakedSinglesComeBeforeHiddenSingles) {
    CandidateGrid g = emptyGrid();
    setCandidates(g, 70, {4});
    // This makes cell 3 a hidden single for 7. It comes before cell 70 in board order, so finding
    // cell 70 shows that the kind of single decides, not the position.
    keepDigitOnly(g, 0, 7, {3});
    auto s = findSingle(g);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->cell, 70);
    EXPECT_EQ(s->technique, "Naked Single");
    // Cell 70 is in row 7, column 7 and box 8, hence units 7, 16 and 26.
    EXPECT_EQ(s->baseUnits, (std::vector<int>{7, 16, 26}));

    CandidateGrid h = emptyGrid();
    keepDigitOnly(h, 0, 5, {0});
    // Cell 0 is now the only place for 5 in both row 0 and box 0, yet the single names just the
    // first unit found.
    keepDigitOnly(h, 18, 5, {0});
    s = findSingle(h);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->technique, "Hidden Single");
    EXPECT_EQ(s->cell, 0);
    EXPECT_EQ(s->baseUnits, (std::vector<int>{0}));
    EXPECT_EQ(s->toString(), "place 5 @ r1c1  [Hidden Single]");
}

TEST(HintsSolver, FilledGridGivesNothingAndFilledCellsNeverChange) {
    CandidateGrid full(patternSolution(), BoardGeometry::squareRegionIds(), false);
    const ArrowEngine engine;
    EXPECT_FALSE(engine.step(full));
    EXPECT_FALSE(engine.hintStep(full));
    EXPECT_FALSE(engine.hintPlacement(full));
    for (const auto& m : engine.moves()) EXPECT_TRUE(collect(*m, full).empty()) << m->name();
}

TEST(HintsSolver, OneNakedPairHintErasesBothDigitsAndStepErasesAll) {
    // Naked pair {3, 7} in cells 0 and 1; every other cell holds all nine.
    CandidateGrid g = emptyGrid();
    // Cells 0 and 1 share row 0 and box 0. Seven other row cells and six further box cells see
    // both, and 13 cells times two digits give the 26 erasures expected below.
    setCandidates(g, 0, {3, 7});
    setCandidates(g, 1, {3, 7});
    const ArrowEngine engine;
    auto hint = engine.hintStep(g);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->technique, "Naked Pair");
    // One hint erases both digits the card names, from every cell that sees the pair.
    EXPECT_EQ(hint->eliminations.size(), 26u);
    EXPECT_EQ(cellsAndDigits(hint->eliminations).front(), (std::pair{2, 3}));
    EXPECT_EQ(cellsAndDigits(hint->eliminations).back(), (std::pair{20, 7}));
    EXPECT_EQ(hint->pattern, (std::vector<Literal>{{0, 3}, {0, 7}, {1, 3}, {1, 7}}));
    EXPECT_FALSE(hint->chain);
    EXPECT_EQ(g.masks[2], CandidateGrid::kAllDigits);  // hintStep leaves the grid alone

    // Unlike hintStep, this applies the erasures to g, so the checks on g after it see the changed
    // masks.
    auto s = engine.step(g);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->confirmation);
    EXPECT_EQ(s->eliminations.size(), 26u);  // 3 and 7, once each per cell
    EXPECT_FALSE(g.has(2, 3));
    EXPECT_FALSE(g.has(20, 7));
    EXPECT_EQ(s->eliminations.front().toString(), "erase 3 @ r1c3  [Naked Pair]");
}

TEST(HintsSolver, HintPlacementStepsACopyAndReportsTheErasuresAsChain) {
    // A hidden pair and a locked candidate are needed before any single.
    CandidateGrid g = emptyGrid();
    setCandidates(g, 0, {3, 7});
    setCandidates(g, 1, {3, 7});
    const CandidateGrid before = g;
    const ArrowEngine engine;
    auto hint = engine.hintPlacement(g);
    EXPECT_EQ(g.masks, before.masks);
    if (hint) {
        ASSERT_TRUE(hint->confirmation);
        ASSERT_TRUE(hint->chain);
        // The chain starts with the naked pair's erasures, in step order.
        EXPECT_EQ(hint->chain->front(), (Literal{2, 3}));
        // Replaying the chain on a copy must uncover the same single, which shows that the chain
        // holds the erasures the placement needs.
        CandidateGrid replay = g;
        for (const Literal& l : *hint->chain) replay.masks[l.cell] &= ~(1 << l.digit);
        auto single = findSingle(replay);
        ASSERT_TRUE(single);
        EXPECT_EQ(single->cell, hint->confirmation->cell);
    }
    const Confirmation c{4, 2, "Naked Single", {{4, 2}}, {0, 13, 19}};
    // An empty chain is turned into no chain, so code that tests for a chain need not also test
    // for emptiness.
    EXPECT_FALSE(ArrowHint::single(c, std::vector<Literal>{}).chain);
    EXPECT_FALSE(ArrowHint::single(c).chain);
    EXPECT_EQ(ArrowHint::single(c, std::vector<Literal>{{1, 1}}).chain->size(), 1u);
}

TEST(HintsSolver, CombosInLexicographicOrder) {
    // Asking for more items than there are gives no combination, and asking for exactly all gives
    // one.
    EXPECT_TRUE(combos(std::vector<char>{'a', 'b'}, 3).empty());
    EXPECT_EQ(combos(std::vector<char>{'a', 'b', 'c'}, 3), (std::vector<std::vector<char>>{{'a', 'b', 'c'}}));
    EXPECT_EQ(combos(std::vector<char>{'a', 'b', 'c', 'd'}, 2),
              (std::vector<std::vector<char>>{{'a', 'b'}, {'a', 'c'}, {'a', 'd'}, {'b', 'c'}, {'b', 'd'}, {'c', 'd'}}));
    // 1022 is 1024 - 2: bits 1 to 9 set and bit 0 clear.
    EXPECT_EQ(maskDigits(1022).size(), 9u);
    EXPECT_EQ(Literal({0, 5}).toString(), "r1c1=5");
}

TEST(HintsSolver, GridsInContradictionNeitherCrashNorLoop) {
    const ArrowEngine engine;
    // Two 5s in row 0, and a cell with no candidate left.
    std::array<int, 81> values{};
    values[0] = 5;
    values[8] = 5;
    CandidateGrid g(values, BoardGeometry::squareRegionIds(), false);
    g.masks[40] = 0;
    // Copied before stepping, because step writes into g.
    const auto filled = g.values;
    int steps = 0;
    while (steps < 2000 && engine.step(g)) ++steps;
    // If each step erases a candidate or fills a cell, 81 * 9 + 81 = 810 steps are the most
    // possible, so reaching 2000 means a step that changes nothing keeps repeating.
    EXPECT_LT(steps, 2000);
    for (int c = 0; c < 81; ++c)
        if (filled[c]) EXPECT_EQ(g.values[c], filled[c]);
    // Brute force without a solution on an unsatisfiable grid ends within its budget.
    CandidateGrid h = emptyGrid();
    // Digit 1 can't be placed: cells 0, 1, 9 and 10 share box 0. A 1 in cell 0 rules out cells 1
    // and 10, the only places in column 1; a 1 in cell 1 does the same to cells 0 and 9 for column
    // 0.
    keepDigitOnly(h, 0, 1, {0, 1});
    keepDigitOnly(h, 9, 1, {0, 9});
    keepDigitOnly(h, 10, 1, {1, 10});
    setCandidates(h, 9, {1, 2});
    setCandidates(h, 10, {1, 2});
    (void)collect(BruteForceElim{}, h);
    // The erasures found are discarded; returning at all is what counts.
    SUCCEED();
}

// A naked triple whose cells hold two of its three digits each: the hint
// shows only candidates that are there.
TEST(HintsSolver, NakedTripleShowsOnlyTheCandidatesItsCellsHold) {
    CandidateGrid g = emptyGrid();
    // No two cells hold the same pair, so the naked pair, which stands earlier in the move table,
    // does not apply.
    setCandidates(g, 0, {1, 2});
    setCandidates(g, 1, {2, 3});
    setCandidates(g, 2, {1, 3});
    const ArrowEngine engine;
    auto hint = engine.hintStep(g);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->technique, "Naked Triple");
    // Pairing every cell with every digit would give nine literals; only the six that exist are
    // listed, by cell and then digit.
    EXPECT_EQ(hint->pattern, (std::vector<Literal>{{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 1}, {2, 3}}));
    for (const Literal& l : hint->pattern) EXPECT_TRUE(g.has(l.cell, l.digit)) << l.cell << " " << l.digit;
}

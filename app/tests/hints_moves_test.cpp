#include <gtest/gtest.h>

#include "hints/ArrowEngine.h"
#include "hints_test_grids.h"

using namespace hints_test;
using Pairs = std::vector<std::pair<int, int>>;

TEST(HintsMoves, LockedCandidatesClaimingAndPointing) {
    // Claiming: 5 only in cells 0 and 1 of row 0; the box holds it in 0, 1, 10, 20.
    CandidateGrid g = emptyGrid();
    keepDigitOnly(g, 0, 5, {0, 1});
    keepDigitOnly(g, 18, 5, {0, 1, 10, 20});
    auto es = collect(LockedCandidates{}, g);
    ASSERT_FALSE(es.empty());
    EXPECT_EQ(cellsAndDigits({es[0], es[1]}), (Pairs{{10, 5}, {20, 5}}));
    EXPECT_EQ(es[0].justification->baseUnits, (std::vector<int>{0}));
    EXPECT_EQ(es[0].justification->coverUnits, (std::vector<int>{18}));
    EXPECT_EQ(es[0].justification->pattern, (std::vector<Literal>{{0, 5}, {1, 5}}));

    // Pointing: the box holds 5 in 0 and 1 only, row 0 also in 5.
    CandidateGrid p = emptyGrid();
    keepDigitOnly(p, 18, 5, {0, 1});
    keepDigitOnly(p, 0, 5, {0, 1, 5});
    es = collect(LockedCandidates{}, p);
    ASSERT_EQ(es.size(), 1u);
    EXPECT_EQ(cellsAndDigits(es), (Pairs{{5, 5}}));
    EXPECT_EQ(es[0].justification->baseUnits, (std::vector<int>{18}));
    EXPECT_EQ(es[0].justification->coverUnits, (std::vector<int>{0}));
}

TEST(HintsMoves, CommonPeerCatchesFourPlacesInAnIrregularRegion) {
    // Region 0 is r1c1-4 with r2c1-5, region 1 the rest of rows 1-2, region 2
    // row 3, then square boxes.
    std::array<int, 81> ids{};
    for (int c = 0; c < 81; ++c) {
        const int r = c / 9, col = c % 9;
        if (r == 0) ids[c] = col <= 3 ? 0 : 1;
        else if (r == 1) ids[c] = col <= 4 ? 0 : 1;
        else if (r == 2) ids[c] = 2;
        else ids[c] = 3 + ((r - 3) / 3) * 3 + col / 3;
    }
    CandidateGrid g(std::array<int, 81>{}, ids, false);
    keepDigitOnly(g, 18, 5, {0, 1, 2, 3});
    clearDigit(g, 5, {4, 5, 8});
    for (const auto& e : collect(LockedCandidates{}, g))
        EXPECT_NE(e.justification->baseUnits, (std::vector<int>{18}));
    Pairs fromRegion;
    for (const auto& e : collect(LockedCandidatesCommonPeer{}, g))
        if (e.justification->baseUnits == std::vector<int>{18}) {
            fromRegion.emplace_back(e.cell, e.digit);
            EXPECT_TRUE(e.justification->coverUnits.empty());
            EXPECT_EQ(e.justification->pattern.size(), 4u);
        }
    EXPECT_EQ(fromRegion, (Pairs{{6, 5}, {7, 5}}));
}

TEST(HintsMoves, HiddenPairGroupsEachCellApart) {
    CandidateGrid g = emptyGrid();
    keepDigitOnly(g, 3, 4, {30, 31});
    keepDigitOnly(g, 3, 6, {30, 31});
    keepDigitOnly(g, 22, 4, {30, 31});
    keepDigitOnly(g, 22, 6, {30, 31});
    setCandidates(g, 30, {1, 4, 6});
    setCandidates(g, 31, {2, 4, 6, 9});
    auto es = collect(HiddenSubset{2}, g);
    ASSERT_GE(es.size(), 3u);
    EXPECT_EQ(cellsAndDigits({es[0], es[1], es[2]}), (Pairs{{30, 1}, {31, 2}, {31, 9}}));
    EXPECT_EQ(es[0].justification->pattern, (std::vector<Literal>{{30, 4}, {30, 6}}));
    EXPECT_EQ(es[1].justification->pattern, (std::vector<Literal>{{31, 4}, {31, 6}}));
    auto hint = ArrowEngine{}.hintStep(g);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->technique, "Hidden Pair");
    EXPECT_EQ(cellsAndDigits(hint->eliminations), (Pairs{{30, 1}}));
}

TEST(HintsMoves, XWingAndFinnedXWing) {
    CandidateGrid g = emptyGrid();
    keepDigitOnly(g, 1, 2, {12, 16});
    keepDigitOnly(g, 5, 2, {48, 52});
    auto es = collect(Fish{2}, g);
    ASSERT_EQ(es.size(), 14u);
    EXPECT_EQ(es[0].justification->baseUnits, (std::vector<int>{1, 5}));
    EXPECT_EQ(es[0].justification->coverUnits, (std::vector<int>{12, 16}));
    EXPECT_EQ(cellsAndDigits({es[0], es[1], es[2], es[3]}), (Pairs{{3, 2}, {7, 2}, {21, 2}, {25, 2}}));
    EXPECT_TRUE(collect(Fish{3}, g).empty() || collect(Fish{3}, g)[0].justification->baseUnits.size() == 3);
    // A complete fish has no fin.
    EXPECT_TRUE(collect(FinnedFish{2}, g).empty());

    // A fin in r2c9 (box 2) keeps the erasure to box 2's cells of the cover columns.
    g.masks[17] |= 1 << 2;
    es = collect(FinnedFish{2}, g);
    EXPECT_EQ(cellsAndDigits(es), (Pairs{{7, 2}, {25, 2}}));
    ASSERT_FALSE(es.empty());
    EXPECT_EQ(es[0].justification->pattern.size(), 5u);
    EXPECT_EQ(es[0].justification->coverUnits, (std::vector<int>{12, 16}));
}

TEST(HintsMoves, WingsListTheirPatternCells) {
    CandidateGrid g = emptyGrid();
    setCandidates(g, 0, {1, 2});
    setCandidates(g, 2, {1, 3});
    setCandidates(g, 18, {2, 3});
    auto es = collect(XYWing{}, g);
    ASSERT_FALSE(es.empty());
    EXPECT_EQ(es[0].digit, 3);
    // The pivot's two candidates, then each wing's two, so the card can name the pivot.
    EXPECT_EQ(es[0].justification->pattern, (std::vector<Literal>{{0, 1}, {0, 2}, {2, 1}, {2, 3}, {18, 2}, {18, 3}}));
    for (const auto& e : es) EXPECT_TRUE(e.cell != 0 && e.cell != 2 && e.cell != 18);

    CandidateGrid z = emptyGrid();
    setCandidates(z, 0, {1, 2, 3});
    setCandidates(z, 2, {1, 2});
    setCandidates(z, 18, {1, 3});
    es = collect(XYZWing{}, z);
    ASSERT_FALSE(es.empty());
    EXPECT_EQ(es[0].justification->pattern,
              (std::vector<Literal>{{0, 1}, {0, 2}, {0, 3}, {2, 1}, {2, 2}, {18, 1}, {18, 3}}));
    for (const auto& e : es) EXPECT_TRUE(z.sees(e.cell, 0) && z.sees(e.cell, 2) && z.sees(e.cell, 18));
}

TEST(HintsMoves, WWingNeedsACrosswiseStrongLink) {
    // Cells r1c1 and r5c4 hold {4, 8}; 8 has two places in row 9: r9c1 and r9c4.
    CandidateGrid g = emptyGrid();
    setCandidates(g, 0, {4, 8});
    setCandidates(g, 39, {4, 8});
    keepDigitOnly(g, 8, 8, {72, 75});
    auto es = collect(WWing{}, g);
    ASSERT_FALSE(es.empty());
    EXPECT_EQ(es[0].digit, 4);
    EXPECT_EQ(es[0].justification->baseUnits, (std::vector<int>{8}));
    // Both cells' two candidates, then the link's two places, so the card can name them.
    EXPECT_EQ(es[0].justification->pattern,
              (std::vector<Literal>{{0, 4}, {0, 8}, {39, 4}, {39, 8}, {72, 8}, {75, 8}}));
    // Two wing cells that see each other are never paired.
    CandidateGrid s = emptyGrid();
    setCandidates(s, 0, {4, 8});
    setCandidates(s, 4, {4, 8});
    EXPECT_TRUE(collect(WWing{}, s).empty());
}

TEST(HintsMoves, EmptyRectangleUsesAStrongLinkOutsideTheRegion) {
    // Box 4 holds 6 in r4c5, r5c4, r5c5, r5c6 (row 5 and column 5); row 8 has
    // 6 only in r8c5 and r8c8, so r5c8 loses it.
    CandidateGrid g = emptyGrid();
    keepDigitOnly(g, 22, 6, {31, 39, 40, 41});
    keepDigitOnly(g, 7, 6, {67, 70});
    auto es = collect(EmptyRectangle{}, g);
    ASSERT_FALSE(es.empty());
    const auto& j = *es[0].justification;
    EXPECT_EQ(j.baseUnits, (std::vector<int>{22, 4, 13}));
    EXPECT_EQ(cellsAndDigits({es[0]}), (Pairs{{43, 6}}));
    EXPECT_EQ((std::vector<Literal>(j.pattern.end() - 2, j.pattern.end())), (std::vector<Literal>{{67, 6}, {70, 6}}));
}

TEST(HintsMoves, TwoCellChains) {
    // X-Chain: 4 only in r1c1 and r1c2; the rest of box 0 loses it, both directions yield.
    CandidateGrid g = emptyGrid();
    keepDigitOnly(g, 0, 4, {0, 1});
    auto es = collect(XChain{}, g);
    ASSERT_GE(es.size(), 12u);
    EXPECT_EQ(cellsAndDigits({es.begin(), es.begin() + 6}),
              (Pairs{{9, 4}, {10, 4}, {11, 4}, {18, 4}, {19, 4}, {20, 4}}));
    EXPECT_EQ(*es[0].justification->chain, (std::vector<Literal>{{0, 4}, {1, 4}}));
    EXPECT_EQ(*es[6].justification->chain, (std::vector<Literal>{{1, 4}, {0, 4}}));

    // XY-Chain of two cells {5, 8}: the smaller digit first.
    CandidateGrid y = emptyGrid();
    setCandidates(y, 0, {5, 8});
    setCandidates(y, 1, {5, 8});
    es = collect(XYChain{}, y);
    ASSERT_FALSE(es.empty());
    EXPECT_EQ(es[0].digit, 5);
    EXPECT_EQ(es[0].justification->pattern, (std::vector<Literal>{{0, 5}, {1, 5}}));
    EXPECT_EQ(*es[0].justification->chain, (std::vector<Literal>{{0, 5}, {0, 8}, {1, 8}, {1, 5}}));
    for (const auto& e : es) EXPECT_TRUE(e.cell != 0 && e.cell != 1);
}

TEST(HintsMoves, BruteForceWithAndWithoutASolution) {
    CandidateGrid g = emptyGrid();
    g.solution = std::make_shared<const std::array<int, 81>>(patternSolution());
    auto es = collect(BruteForceElim{}, g);
    ASSERT_EQ(es.size(), 1u);  // the smallest wrong candidate of the first open cell
    EXPECT_EQ(cellsAndDigits(es), (Pairs{{0, 2}}));
    auto unknown = std::make_shared<std::array<int, 81>>(patternSolution());
    (*unknown)[0] = 0;
    g.solution = unknown;
    EXPECT_EQ(cellsAndDigits(collect(BruteForceElim{}, g)), (Pairs{{1, 1}}));

    // Without a solution only candidates that leave no completion go.
    auto sol = patternSolution();
    std::array<int, 81> values = sol;
    for (int c : {0, 1, 9, 10}) values[c] = 0;  // a deadly pattern: two completions
    values[2] = 0;
    CandidateGrid open(values, BoardGeometry::squareRegionIds(), false);
    for (const auto& e : collect(BruteForceElim{}, open)) EXPECT_NE(e.digit, sol[e.cell]);
}

TEST(HintsMoves, ForcingNetPathRunsFromAssumptionToContradiction) {
    // r1c1 holds {1, 2}; placing 1 leaves r1c2 {1} without a candidate.
    CandidateGrid g = emptyGrid();
    setCandidates(g, 0, {1, 2});
    setCandidates(g, 1, {1, 3});
    setCandidates(g, 2, {3, 1});
    auto es = collect(CellForcingNet{}, g);
    ASSERT_FALSE(es.empty());
    EXPECT_EQ(cellsAndDigits({es[0]}), (Pairs{{0, 1}}));
    const auto& chain = es[0].justification->chain;
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->front(), (Literal{0, 1}));
    EXPECT_GE(chain->size(), 2u);
    // Every entry after the supposition follows from earlier entries.
    const auto& causes = es[0].justification->chainCauses;
    ASSERT_EQ(causes.size(), chain->size());
    EXPECT_TRUE(causes.front().empty());
    for (size_t i = 1; i < causes.size(); ++i) {
        EXPECT_FALSE(causes[i].empty()) << i;
        for (int j : causes[i]) EXPECT_LT(j, static_cast<int>(i));
    }
    EXPECT_TRUE(collect(CellForcingNet{}, emptyGrid()).empty());
}

TEST(HintsMoves, NothingOnAFullGrid) {
    CandidateGrid full(patternSolution(), BoardGeometry::squareRegionIds(), true);
    const ArrowEngine engine;
    for (const auto& m : engine.moves()) EXPECT_TRUE(collect(*m, full).empty()) << m->name();
}

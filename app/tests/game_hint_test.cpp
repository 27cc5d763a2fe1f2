// Hint requests on the live game: mistakes first, then the step solver's
// placement or elimination, with the classification made once per puzzle.
#include <gtest/gtest.h>

#include "game/HintComputation.h"
#include "game_test_helpers.h"
#include "hints/Hint.h"

namespace {

PuzzleEngine::HintPtr hintNow(PuzzleEngine& engine) {
    auto future = engine.requestHint();
    EXPECT_TRUE(waitForFuture(future));
    return future.result();
}

PuzzleClassification knownSolution() {
    PuzzleClassification c;
    c.solution = seventeenSolution();
    return c;
}

}  // namespace

TEST(GameHint, ClassifiesOncePerPuzzleOffTheUiThread) {
    PuzzleEngine engine;
    EXPECT_FALSE(hintNow(engine));  // no puzzle
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    EXPECT_FALSE(engine.classification());
    auto first = engine.requestHint();  // answered once the classification is in
    ASSERT_TRUE(waitForFuture(first));
    ASSERT_TRUE(first.result());
    ASSERT_TRUE(engine.classification());
    EXPECT_EQ(engine.classification()->solution, seventeenSolution());
    EXPECT_FALSE(engine.hintsUsed());  // asking does not show

    engine.setUserAnswer(0, 6);
    engine.undo();
    EXPECT_TRUE(engine.requestHint().isFinished());  // kept through undo
    engine.restart();
    EXPECT_TRUE(engine.requestHint().isFinished());

    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    EXPECT_FALSE(engine.classification());  // made again for the new puzzle
    ASSERT_TRUE(hintNow(engine));
    EXPECT_TRUE(engine.classification());
}

TEST(GameHint, MistakesComeFirst) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    engine.setUserAnswer(80, 1);  // wrong: the solution is 9
    auto hint = hintNow(engine);
    ASSERT_TRUE(hint && hint->mistake);
    EXPECT_FALSE(hint->technique);
    EXPECT_EQ(hint->mistake->cell, 80);
    EXPECT_EQ(hint->mistake->digit, 0);

    engine.clearUserAnswer(80);
    engine.toggleSmallMode(2);
    engine.toggleElimBit(2, 3);
    engine.toggleElimBit(2, 3);  // the solution mark, removed
    hint = hintNow(engine);
    ASSERT_TRUE(hint && hint->mistake);
    EXPECT_EQ(hint->mistake->cell, 2);
    EXPECT_EQ(hint->mistake->digit, 3);
}

TEST(GameHint, PlacementsAndTheirAtoms) {
    PuzzleEngine engine;
    // The last open cell of its row: a full house.
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({40})));
    auto hint = computeHint(engine, knownSolution(), true);
    ASSERT_TRUE(hint && hint->technique);
    const HintTechnique& full = *hint->technique;
    EXPECT_EQ(full.atom, 30);
    EXPECT_EQ(full.target, (HintCandidate{40, solutionDigit(40)}));
    EXPECT_TRUE(full.steps.empty());
    EXPECT_TRUE(full.coverHouses.empty());
    EXPECT_TRUE(full.chain.empty());
    EXPECT_EQ(full.candidates.size(), 20u);  // every peer is filled

    // The last open cell of its column, while its row and box hold other open
    // cells: the card names the column.
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({3, 4, 5, 6})));
    hint = computeHint(engine, knownSolution(), true);
    ASSERT_TRUE(hint && hint->technique && hint->technique->target);
    EXPECT_EQ(hint->technique->atom, 30);
    EXPECT_EQ(hint->technique->houses,
              (std::vector<HintHouse>{{HintHouseType::col, hint->technique->target->cell % 9}}));

    // A naked single whose houses all hold other open cells.
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 1, 9, 10})));
    hint = computeHint(engine, knownSolution(), true);
    ASSERT_TRUE(hint && hint->technique);
    EXPECT_EQ(hint->technique->atom, 31);
    EXPECT_EQ(hint->technique->target, (HintCandidate{0, 6}));
    EXPECT_EQ(hint->technique->houses.size(), 3u);  // row, column, box

    // Solved: nothing to hint.
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({})));
    EXPECT_FALSE(computeHint(engine, knownSolution(), true));
}

TEST(GameHint, AssistantHintsComeFromTheCache) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    engine.toggleDigitAssistant();
    const auto first = computeHint(engine, knownSolution(), false);
    ASSERT_TRUE(first && first->technique);
    const auto cached = engine.techniqueCache().size();
    EXPECT_GE(cached, 1);
    EXPECT_LE(cached, 25);  // the hint and at most 24 ahead
    const auto again = computeHint(engine, knownSolution(), false);
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), first.get());
    EXPECT_EQ(again->technique.get(), first->technique.get());
    EXPECT_EQ(engine.techniqueCache().size(), cached);

    // Applied erasures stay out of the grid: the position is a new one.
    if (!first->technique->target) {
        std::vector<int> codes;
        for (const auto& step : first->technique->steps) codes.push_back(step->target.cell * 16 + step->target.digit);
        engine.commitEliminations(codes);
        const auto next = computeHint(engine, knownSolution(), false);
        ASSERT_TRUE(next && next->technique);
        EXPECT_NE(next->technique.get(), first->technique.get());
    }
}

TEST(GameHint, HintsPlayAnEasyGameToItsEnd) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 1, 2, 9, 10, 11, 20, 30, 31, 40, 50, 60, 70, 80})));
    for (int move = 0; move < 40 && !engine.solved(); ++move) {
        const auto hint = hintNow(engine);
        ASSERT_TRUE(hint && hint->technique && hint->technique->target);
        engine.setUserAnswer(hint->technique->target->cell, hint->technique->target->digit);
    }
    EXPECT_TRUE(engine.solved());
    EXPECT_FALSE(hintNow(engine));
}

TEST(GameHint, GridTakesCommittedErasuresAndTheAssistantsMarks) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    const int computed = hintcomputation::buildGrid(engine).masks[4];  // r1c5, solution 8
    ASSERT_NE(computed & (1 << 8), 0);

    engine.commitEliminations({4 * 16 + 8, 7 * 16 + 2});  // the second is a clue: ignored
    auto grid = hintcomputation::buildGrid(engine);
    EXPECT_EQ(grid.masks[4], computed & ~(1 << 8));
    EXPECT_EQ(grid.values[7], 1);

    // With the assistant on, the marks {2, 3} keep 2, 3 and the solution 8.
    engine.undo();  // no edit yet to undo: the erasures stay
    engine.setUserAnswer(10, 8);
    engine.undo();  // undo drops them
    EXPECT_TRUE(engine.committedEliminations().empty());
    engine.toggleDigitAssistant();
    engine.toggleElimBit(4, 0);  // clear all marks
    grid = hintcomputation::buildGrid(engine);
    EXPECT_EQ(grid.masks[4], computed);  // a pencil cell without marks keeps all
    engine.toggleElimBit(4, 2);
    engine.toggleElimBit(4, 3);
    grid = hintcomputation::buildGrid(engine);
    EXPECT_EQ(grid.masks[4], computed & ((1 << 2) | (1 << 3) | (1 << 8)));
    EXPECT_EQ(hintcomputation::gridSig(grid).size(), 162);
}

TEST(GameHint, EliminationAtomsFollowTheirPattern) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    const auto grid = hintcomputation::buildGrid(engine);
    const auto atomOf = [&](const std::string& technique, std::vector<int> baseUnits, std::vector<Literal> chain) {
        auto justification = std::make_shared<Justification>();
        justification->technique = technique;
        justification->pattern = {Literal{1, 5}, Literal{2, 5}};
        ArrowHint h;
        h.technique = technique;
        h.pattern = justification->pattern;
        h.baseUnits = std::move(baseUnits);
        if (!chain.empty()) h.chain = std::move(chain);
        h.eliminations = {Elimination{3, 5, justification}, Elimination{5, 5, justification}};
        return hintcomputation::renderArrowHint(grid, h);
    };
    const auto box = atomOf("Locked Candidates", {18}, {});
    EXPECT_EQ(box->atom, 34);
    ASSERT_EQ(box->steps.size(), 2u);
    EXPECT_EQ(box->steps[1]->target, (HintCandidate{5, 5}));
    EXPECT_EQ(box->steps[1]->causes, (std::vector<HintCandidate>{{1, 5}, {2, 5}}));
    EXPECT_EQ(box->houses, (std::vector<HintHouse>{{HintHouseType::box, 0}}));
    EXPECT_FALSE(box->coverHouses.empty());  // shared houses of the erased cells
    EXPECT_EQ(atomOf("Locked Candidates", {27}, {})->atom, 35);  // a diagonal base
    // Named by the houses of the links: two row links joined along column 5,
    // a row and a column link joined inside box 2, a box link.
    EXPECT_EQ(atomOf("X-Chain", {}, {{0, 5}, {5, 5}, {32, 5}, {28, 5}})->atom, 42);
    EXPECT_EQ(atomOf("X-Chain", {}, {{0, 5}, {8, 5}, {16, 5}, {70, 5}})->atom, 43);
    EXPECT_EQ(atomOf("X-Chain", {}, {{0, 5}, {10, 5}, {9, 5}, {72, 5}})->atom, 44);
    // A row and a column link whose ends share no box: no kite.
    EXPECT_EQ(atomOf("X-Chain", {}, {{44, 5}, {40, 5}, {0, 5}, {72, 5}})->atom, 44);
    EXPECT_EQ(atomOf("X-Chain", {}, {{0, 5}, {8, 5}})->atom, 10);
    EXPECT_EQ(atomOf("W-Wing", {}, {})->atom, 51);
    EXPECT_EQ(atomOf("Forcing Net", {}, {})->atom, 26);
    EXPECT_EQ(atomOf("Something new", {}, {})->atom, 26);
}

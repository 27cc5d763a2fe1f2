// Automatic answers, the digit assistant, checking, restart and the win, and
// background generation, against the real engine library.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "game/GameClock.h"
#include "game/PuzzleEngine.h"
#include "game_test_helpers.h"

namespace {

// Cells 6, 7, 78 and 79 open (solution 5 1 / 1 5, a rectangle), the
// assistant on: every open cell shows {1, 5} until one is answered.
void openRectangle(PuzzleEngine& engine) {
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({6, 7, 78, 79})));
    engine.toggleDigitAssistant();
    ASSERT_TRUE(engine.digitAssistant());
    for (int cell : {6, 7, 78, 79}) ASSERT_EQ(engine.cell(cell)->marks, (1 << 1) | (1 << 5));
}

}  // namespace

TEST(GamePlay, SilentAutoAnswersChainAndUndoAsOne) {
    PuzzleEngine engine;
    openRectangle(engine);
    engine.setAutoAnswerMode(AutoAnswerMode::auto_);
    engine.toggleSmallMode(6);  // out of pencil mode, as the keypad needs for an answer
    const auto before = engine.snapshotBytes();
    const size_t undoDepth = engine.undoStack().size();

    engine.setUserAnswer(6, 5);  // leaves 7 and 78 with {1}, then 79 with {5}
    EXPECT_EQ(engine.cell(7)->answer, 1);
    EXPECT_EQ(engine.cell(78)->answer, 1);
    EXPECT_EQ(engine.cell(79)->answer, 5);
    EXPECT_TRUE(engine.solved());
    EXPECT_EQ(engine.moveLog(), (std::vector<int>{101}));
    EXPECT_EQ(engine.undoStack().size(), undoDepth + 1);

    engine.undo();
    EXPECT_EQ(engine.snapshotBytes(), before);
    EXPECT_TRUE(engine.solved());  // a win is kept through undo
}

TEST(GamePlay, HeldSinglesWaitUntilTheirMarksChange) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 1})));
    engine.setAutoAnswerMode(AutoAnswerMode::auto_);
    engine.toggleSmallMode(0);
    engine.toggleElimBit(0, 6);  // the only mark, just added: held
    EXPECT_EQ(engine.cell(0)->answer, 0);
    EXPECT_FALSE(engine.canAutoAnswer(0));
    EXPECT_FALSE(engine.autoAnswerOneDeferred(0));

    // A saved game that comes back with a single-mark cell holds it too.
    const auto bytes = *engine.snapshotBytes();
    PuzzleEngine other;
    other.setAutoAnswerMode(AutoAnswerMode::touch);
    ASSERT_TRUE(other.loadFromBytes(bytes, {}));
    EXPECT_EQ(other.heldSingles().value(0), 1 << 6);
    other.selectCell(0, true);
    EXPECT_EQ(other.cell(0)->answer, 0);

    // Removing a mark releases it; a second mark added then removed leaves
    // a single that is no longer held.
    engine.toggleElimBit(0, 9);
    engine.toggleElimBit(0, 9);
    EXPECT_EQ(engine.cell(0)->answer, 6);
}

TEST(GamePlay, DryRunLeavesEverythingAndTheCascadeAnswersInOrder) {
    PuzzleEngine engine;
    openRectangle(engine);
    engine.setAutoAnswerMode(AutoAnswerMode::auto_);
    engine.setAnimateAutoAnswer(true);
    engine.toggleSmallMode(6);
    engine.setUserAnswer(6, 5);  // animated: nothing answered by the engine
    ASSERT_EQ(engine.cell(7)->answer, 0);
    engine.selectCell(40);

    ChangeCounter changes(engine);
    const auto bytes = engine.snapshotBytes();
    const auto cells = engine.cells();
    const auto offsets = engine.collectAutoAnswerOffsets();
    EXPECT_EQ(offsets, (std::vector<int>{7, 78, 79}));
    EXPECT_EQ(engine.snapshotBytes(), bytes);
    EXPECT_EQ(engine.cells(), cells);
    EXPECT_EQ(engine.selectedCell(), 40);
    EXPECT_EQ(changes.count, 0);

    for (int cell : offsets) {
        ASSERT_TRUE(engine.autoAnswerOneDeferred(cell));
        engine.propagateCell(cell);
    }
    EXPECT_TRUE(engine.solved());
    EXPECT_EQ(changes.count, 6);

    PuzzleEngine empty;
    EXPECT_TRUE(empty.collectAutoAnswerOffsets().empty());
}

TEST(GamePlay, AssistantMarksHideAndReset) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 1, 2})));
    engine.toggleDigitAssistant();  // no marks anywhere: all candidates
    EXPECT_TRUE(engine.cell(0)->small);
    EXPECT_EQ(engine.cell(0)->marks, 1 << 6);  // column and box leave one
    EXPECT_TRUE(engine.heldSingles().isEmpty());
    engine.toggleDigitAssistant();
    EXPECT_FALSE(engine.digitAssistant());
    EXPECT_FALSE(engine.cell(0)->small);

    engine.setAutoAnswerMode(AutoAnswerMode::auto_);
    engine.resetElimination();
    EXPECT_TRUE(engine.solved());
    engine.undo();
    EXPECT_FALSE(engine.digitAssistant());
    EXPECT_EQ(engine.userFilledCount(), 0);
}

TEST(GamePlay, CheckingNotesWrongAnswersOnce) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    ChangeCounter changes(engine);
    engine.setUserAnswer(0, 5);  // wrong, checking off
    EXPECT_FALSE(engine.hadCheckError());
    engine.setCheckAnswer(true);
    engine.setCheckAnswer(true);
    EXPECT_EQ(changes.count, 2);
    EXPECT_TRUE(engine.hadCheckError());
    engine.setCheckAnswer(false);
    EXPECT_TRUE(engine.hadCheckError());
}

TEST(GamePlay, FirstErrorRanksByTheMoveThatMadeIt) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    const auto solution = seventeenSolution();
    EXPECT_FALSE(engine.firstError(solution));

    // Cell 2's mark of its solution digit 3 erased first, cell 0's wrong answer later.
    engine.toggleSmallMode(2);
    engine.toggleElimBit(2, 3);
    engine.toggleElimBit(2, 3);  // logged removal at index 0
    engine.setUserAnswer(0, 5);  // logged at index 1
    EXPECT_EQ(engine.firstError(solution), (FirstError{2, 3, true}));

    // A wrong answer no logged move explains comes first.
    engine.toggleSmallMode(4);
    engine.toggleElimBit(4, 2);
    engine.toggleSmallMode(4);  // answers 2 unlogged; the solution is 7
    EXPECT_EQ(engine.firstError(solution), (FirstError{4, 2, false}));

    // A solution entry of 0 makes any answer wrong; a mark missing without
    // a logged removal is no error.
    engine.clearUserAnswer(4);  // marks {2}, no logged removal of its 8
    std::array<int, 81> zeroed = solution;
    zeroed[10] = 0;
    engine.setUserAnswer(10, 8);
    EXPECT_EQ(engine.firstError(zeroed), (FirstError{2, 3, true}));
    engine.setUserAnswer(2, 3);  // the erased cell is answered right now
    engine.setUserAnswer(0, 6);
    EXPECT_EQ(engine.firstError(zeroed), (FirstError{10, 8, false}));
}

TEST(GamePlay, CountingGetters) {
    PuzzleEngine engine;
    EXPECT_EQ(engine.distance(), 81);
    EXPECT_EQ(engine.maxedDigits(), (std::array<bool, 10>{}));
    EXPECT_FALSE(engine.areNeighbors(0, 1));
    // Digit 5 stands nine times as clues; a tenth 5 as an answer clamps at 0.
    std::vector<int> open;
    for (int i = 0; i < 81; ++i)
        if (solutionDigit(i) != 5) open.push_back(i);
    ASSERT_TRUE(loadClues(engine, cluesWithOpen(open)));
    EXPECT_TRUE(engine.maxedDigits()[5]);
    engine.setUserAnswer(open[0], 5);
    EXPECT_EQ(engine.remainingDigits()[5], 0);
    EXPECT_EQ(engine.remainingDigits()[0], 9);
    EXPECT_EQ(engine.remainingDigits()[6], 9);
    EXPECT_FALSE(engine.maxedDigits()[5]);  // ten, not nine
    EXPECT_EQ(engine.userFilledCount(), 1);
    EXPECT_EQ(engine.clueCount(), 9);
    EXPECT_TRUE(engine.areNeighbors(0, 80 - 72));
    EXPECT_FALSE(engine.areNeighbors(0, 80));
}

TEST(GamePlay, RestartClearsTheWinAndCanBeUndone) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 1})));
    engine.setCheckAnswer(true);
    engine.setUserAnswer(0, 9);  // wrong first
    engine.setUserAnswer(0, 6);
    engine.setUserAnswer(1, 9);
    ASSERT_TRUE(engine.solved());
    engine.selectCell(5);
    engine.restart();
    EXPECT_FALSE(engine.solved());
    EXPECT_EQ(engine.selectedCell(), -1);
    EXPECT_EQ(engine.userFilledCount(), 0);
    EXPECT_TRUE(engine.hadCheckError());
    EXPECT_EQ(engine.moveLog().size(), 3u);
    engine.undo();
    EXPECT_EQ(engine.userFilledCount(), 2);
    EXPECT_FALSE(engine.solved());
}

TEST(GamePlay, HintAndColourHooks) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    engine.selectCell(3);
    ChangeCounter changes(engine);
    engine.commitEliminations({165, 166});
    engine.commitEliminations({165, 166});
    EXPECT_EQ(engine.committedEliminations(), (std::vector<int>{165, 166}));
    engine.setColorMapRotation({0, 1, 2, 3, 0, 1, 2, 3, 0}, 2);
    EXPECT_EQ(engine.colorMap(), (std::array<int, 9>{2, 3, 0, 1, 2, 3, 0, 1, 2}));
    engine.restoreColorMap({0, 1, 2, 3, 0, 1, 2, 3, 0});
    EXPECT_EQ(engine.colorMap(), (std::array<int, 9>{0, 1, 2, 3, 0, 1, 2, 3, 0}));
    engine.tickSecond();
    EXPECT_EQ(engine.elapsedSeconds(), 1);
    EXPECT_EQ(changes.count, 3);
    engine.dismissHint();  // nothing shown
    engine.markHintUsed();
    engine.markHintUsed();
    EXPECT_EQ(changes.count, 4);
    engine.undo();
    EXPECT_TRUE(engine.committedEliminations().empty());
}

TEST(GameGeneration, ReplacesThePuzzleAndKeepsTheScanNote) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    engine.setUserAnswer(0, 6);
    engine.tickSecond();
    engine.setScanImage(std::nullopt, QStringLiteral("scan"));
    ChangeCounter changes(engine);
    bool ok = false;
    // Clue removal can miss its level on one call; a few runs always succeed.
    for (int attempt = 0; attempt < 10 && !ok; ++attempt) {
        auto future = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy);
        EXPECT_TRUE(engine.isGenerating());
        EXPECT_FALSE(engine.hasPuzzle());
        EXPECT_TRUE(engine.generatingPuzzle());
        ASSERT_TRUE(waitForFuture(future));
        ok = future.result();
    }
    ASSERT_TRUE(ok);
    EXPECT_FALSE(engine.isGenerating());
    EXPECT_FALSE(engine.generatingPuzzle());
    EXPECT_TRUE(engine.hasPuzzle());
    EXPECT_EQ(engine.difficulty(), SudokuDifficulty::easy);
    EXPECT_EQ(engine.elapsedSeconds(), 0);
    EXPECT_FALSE(engine.hasUndo());
    EXPECT_TRUE(engine.moveLog().empty());
    EXPECT_EQ(engine.scanNote(), QStringLiteral("scan"));
    EXPECT_GT(engine.clueCount(), 16);
    EXPECT_EQ(engine.colorMap(), engine.ffi()->getColorMap());
    EXPECT_EQ(changes.count % 2, 0);  // a start and an end per run
}

TEST(GameGeneration, ACancelAlwaysWinsEvenBeforeTheEngineBegins) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    engine.cancelGeneration();  // nothing runs: nothing happens
    EXPECT_TRUE(engine.hasPuzzle());

    ChangeCounter changes(engine);
    auto future = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hell);
    engine.cancelGeneration();  // the worker has most likely not reached the engine yet
    ASSERT_TRUE(waitForFuture(future));
    EXPECT_FALSE(future.result());
    EXPECT_FALSE(engine.hasPuzzle());
    EXPECT_FALSE(engine.isGenerating());
    EXPECT_EQ(changes.count, 2);

    // A second run during one ends false at once.
    auto first = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hell);
    auto second = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy);
    EXPECT_TRUE(second.isFinished());
    EXPECT_FALSE(second.result());
    engine.cancelGeneration();
    ASSERT_TRUE(waitForFuture(first));
    EXPECT_FALSE(first.result());
}

TEST(GameGeneration, DisposingDuringARunAdoptsNothing) {
    PuzzleEngine engine;
    auto future = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy);
    engine.dispose();
    EXPECT_FALSE(engine.generatingPuzzle());
    ASSERT_TRUE(waitForFuture(future));
    EXPECT_FALSE(future.result());
    EXPECT_FALSE(engine.hasPuzzle());

    // An engine deleted during a run still answers its caller.
    auto* gone = new PuzzleEngine;
    auto pending = gone->generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy);
    delete gone;
    ASSERT_TRUE(waitForFuture(pending));
    EXPECT_FALSE(pending.result());
}

TEST(GamePlay, ClockTicksOnlyWhilePlaying) {
    PuzzleEngine engine;
    GameClock clock(&engine);
    clock.setRunning(true);
    EXPECT_FALSE(clock.ticking());  // no puzzle
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0})));
    EXPECT_TRUE(clock.ticking());
    clock.setRunning(false);
    EXPECT_FALSE(clock.ticking());
    clock.setRunning(true);
    engine.setUserAnswer(0, 6);
    EXPECT_TRUE(engine.solved());
    EXPECT_FALSE(clock.ticking());
}

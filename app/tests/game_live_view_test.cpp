// Views of album games that follow the live engine for the open game only.
#include <gtest/gtest.h>

#include <QLabel>

#include "game_test_helpers.h"
#include "storage/GameSnapshot.h"
#include "storage_test_helpers.h"
#include "widgets/LiveGame.h"

namespace {

// The clues match what the tests load into the engine, and the difficulty can be varied to get a
// record of another kind.
SavedGame gameOf(const QString& uuid, SudokuDifficulty difficulty = SudokuDifficulty::easy) {
    SavedGame g = makeGame(uuid, QStringLiteral("2026-01-01T10:00:00"), SudokuMapType::square,
                           SudokuAdjType::normal, difficulty);
    g.puzzleBytes = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
    // Starts with 1, the reverse of the pattern the engine forces on square maps, so stored
    // colours can be told from the engine's.
    g.colorMap = {1, 0, 1, 0, 1, 0, 1, 0, 1};
    return g;
}

LiveGame::Builder labelBuilder() {
    return [](QWidget* parent, const SavedGame& g) {
        return new QLabel(QString::number(g.distance), parent);
    };
}

}  // namespace

TEST(GameLiveView, OnlyTheOpenGameFollowsTheEngine) {
    const SavedGame open = gameOf(QStringLiteral("a"));
    SavedGame other = gameOf(QStringLiteral("b"), SudokuDifficulty::hard);
    // Differs from the 64 open cells of the loaded puzzle, so a view that wrongly followed the
    // engine would show it.
    other.distance = 50;
    PuzzleEngine engine;
    // A view follows the engine only if the kinds agree, so the engine is given game a's map type
    // and difficulty; game b is hard and doesn't match.
    engine.setMapType(SudokuMapType::square);
    engine.setDifficulty(SudokuDifficulty::easy);
    ASSERT_TRUE(engine.loadFromBytes(open.puzzleBytes, {}));

    LiveGame openView(&engine, open, labelBuilder());
    LiveGame otherView(&engine, other, labelBuilder());
    for (LiveGame* v : {&openView, &otherView}) v->setOpenGameUuid(QStringLiteral("a"));
    // One build on construction and one when the open game is set.
    EXPECT_EQ(openView.builds(), 2);
    EXPECT_EQ(otherView.builds(), 2);  // every view is built again when the open game changes
    EXPECT_EQ(openView.shown().distance, 64);

    engine.setUserAnswer(0, 6);
    // One answer takes the distance from 64 to 63. The digits come from the engine, while the
    // colours stay those of the record.
    EXPECT_EQ(openView.shown().distance, 63);
    EXPECT_EQ(openView.shown().puzzleBytes, engine.snapshotBytes());
    EXPECT_EQ(openView.shown().colorMap, open.colorMap);
    EXPECT_EQ(otherView.builds(), 2);  // engine changes do not reach it
    EXPECT_EQ(otherView.shown().distance, 50);

    // Opening the other game: the first view stops following.
    for (LiveGame* v : {&openView, &otherView}) v->setOpenGameUuid(QStringLiteral("b"));
    // Read after the switch, which itself builds the view again; from here a tick must add
    // nothing.
    const int builds = openView.builds();
    engine.tickSecond();
    EXPECT_EQ(openView.builds(), builds);
    EXPECT_EQ(openView.shown().distance, open.distance);
    // The engine plays another kind than "b": its stored record is shown.
    EXPECT_EQ(otherView.shown().distance, 50);

    EXPECT_EQ(gameAsItIs(engine, QStringLiteral("a"), open).distance, 63);
    EXPECT_EQ(gameAsItIs(engine, QStringLiteral("b"), open).distance, open.distance);
}

// While a generation runs the engine has no puzzle, so the view falls back to its record as soon
// as the run starts, without waiting for the event loop.
TEST(GameLiveView, ARunningGenerationShowsTheStoredRecord) {
    const SavedGame open = gameOf(QStringLiteral("a"));
    PuzzleEngine engine;
    engine.setDifficulty(SudokuDifficulty::easy);
    ASSERT_TRUE(engine.loadFromBytes(open.puzzleBytes, {}));
    engine.setUserAnswer(0, 6);
    LiveGame view(&engine, open, labelBuilder());
    view.setOpenGameUuid(QStringLiteral("a"));
    EXPECT_EQ(view.shown().distance, 63);
    auto future = engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy);
    EXPECT_EQ(view.shown().distance, open.distance);
    // Ends the run before the view and the engine go out of scope.
    engine.cancelGeneration();
    ASSERT_TRUE(waitForFuture(future));
}

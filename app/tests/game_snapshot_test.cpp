// Saved games in and out of the live engine, and scratch engines.
#include <gtest/gtest.h>

#include <stdexcept>

#include "game/ScratchEngine.h"
#include "game_test_helpers.h"
#include "storage/AlbumSession.h"
#include "storage/GameSnapshot.h"
#include "storage/SavedGameStore.h"
#include "storage_test_helpers.h"

namespace {

// The tests load saved games into a PuzzleEngine with loadSavedGame and take them out again with
// snapshotGame, entryFromEngine and liveEntry. They compare the engine's snapshot bytes, undo
// stack and colours on either side of the trip, and do the same for engines lent out by
// withScratchEngine. Records start from this helper, which packs a clue string together with the
// known solution, so one answer can be played without further setup. Tests that write records need
// a TempDocuments first and a store whose load has finished.
SavedGame savedOf(const std::string& clues, SudokuDifficulty difficulty = SudokuDifficulty::easy) {
    SavedGame g = makeGame(QStringLiteral("6f1c2c9e-1111-4222-8333-444455556666"), QStringLiteral("2026-01-01T10:00:00"),
                           SudokuMapType::square, SudokuAdjType::normal, difficulty);
    g.puzzleBytes = makePuzzleBytes(clues.c_str(), nullptr, kSeventeenSolution);
    g.origin = PuzzleOriginInfo{};
    return g;
}

}  // namespace

TEST(GameSnapshot, LoadRestoresTheSavedStateAndTheWin) {
    SavedGame game = savedOf(kSeventeenClues);
    game.elapsedSeconds = 77;
    game.hintsUsed = true;
    game.checkAnswer = true;
    game.undoStack = {UndoEntry{game.puzzleBytes, 12, SudokuMarker::pen, false, true}};
    // Nine equal colours are no usable colouring, so the load is expected to replace them with the
    // alternating 0 and 1 checked below.
    game.colorMap = {3, 3, 3, 3, 3, 3, 3, 3, 3};

    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0})));
    // Fills the only open cell, so the engine already has a finished grid and a played move that
    // the load must replace; the empty move log below depends on this.
    engine.setUserAnswer(0, 6);
    ASSERT_TRUE(loadSavedGame(engine, game));
    EXPECT_EQ(engine.undoStack(), game.undoStack);
    EXPECT_TRUE(engine.moveLog().empty());
    EXPECT_EQ(engine.selectedCell(), -1);
    EXPECT_EQ(engine.marker(), SudokuMarker::pen);
    EXPECT_EQ(engine.elapsedSeconds(), 77);
    EXPECT_TRUE(engine.hintsUsed());
    EXPECT_TRUE(engine.checkAnswer());
    EXPECT_FALSE(engine.solved());
    EXPECT_EQ(engine.colorMap(), (std::array<int, 9>{0, 1, 0, 1, 0, 1, 0, 1, 0}));

    // A won game opens won: from its flag, or from a finished grid.
    SavedGame won = savedOf(cluesWithOpen({0}));
    won.userHasWon = true;
    ASSERT_TRUE(loadSavedGame(engine, won));
    EXPECT_TRUE(engine.solved());
    // All 81 cells are clues here and userHasWon is not set, so the win has to come from the grid
    // itself.
    SavedGame finished = savedOf(cluesWithOpen({}));
    ASSERT_TRUE(loadSavedGame(engine, finished));
    EXPECT_TRUE(engine.solved());
}

TEST(GameSnapshot, UnreadableRecordsLeaveTheGameInPlay) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    engine.setUserAnswer(0, 6);
    const auto before = engine.snapshotBytes();

    // The broken records are marked hell while the engine plays an easy game, so a load that set
    // the difficulty before failing would show in the last check.
    SavedGame shortBytes = savedOf(kSeventeenClues, SudokuDifficulty::hell);
    shortBytes.puzzleBytes.chop(1);
    SavedGame badRegion = savedOf(kSeventeenClues, SudokuDifficulty::hell);
    // Puts cell 40 in region 200, far beyond the nine regions; the length stays right, so only a
    // check of the contents can refuse it.
    putField(badRegion.puzzleBytes, 40, PuzzleBytes::kRegionOffset, 200);
    SavedGame fewColours = savedOf(kSeventeenClues, SudokuDifficulty::hell);
    // Two colours instead of nine, with puzzle bytes that are intact.
    fewColours.colorMap = {0, 1};
    for (const SavedGame* g : {&shortBytes, &badRegion, &fewColours}) {
        QString error;
        EXPECT_FALSE(loadSavedGame(engine, *g, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(engine.snapshotBytes(), before);
    EXPECT_EQ(engine.difficulty(), SudokuDifficulty::easy);
}

TEST(GameSnapshot, SnapshotKeepsTheRecordOfTheSameKindOnly) {
    TempDocuments docs;
    SavedGameStore store;
    waitFor(store.load());
    const SavedGame game = savedOf(kSeventeenClues);

    PuzzleEngine engine;
    EXPECT_FALSE(snapshotGame(game, engine, store));  // no puzzle: nothing written
    EXPECT_TRUE(store.games().isEmpty());

    ASSERT_TRUE(loadSavedGame(engine, game));
    engine.setUserAnswer(0, 6);
    engine.tickSecond();
    const auto same = snapshotGame(game, engine, store);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->uuid, game.uuid);
    EXPECT_EQ(same->created, game.created);
    EXPECT_EQ(same->origin, game.origin);
    EXPECT_EQ(same->puzzleBytes, engine.snapshotBytes());
    // 81 cells less the 17 clues and the one answer leave 63 to fill.
    EXPECT_EQ(same->distance, 63);
    EXPECT_EQ(same->elapsedSeconds, 1);
    EXPECT_EQ(same->undoStack.size(), 1);
    ASSERT_EQ(store.games().size(), 1);
    EXPECT_EQ(store.games().front().thumbSig(), same->thumbSig());
    EXPECT_EQ(store.games().front().cardCells, SavedGame::cardCellsOf(same->puzzleBytes));

    // The difficulty is part of what makes a record the same kind. Once it differs from the
    // record's, the snapshot gets its own uuid, creation time and no origin, and the first record
    // stays in the store beside it.
    engine.setDifficulty(SudokuDifficulty::hard);
    const auto other = snapshotGame(game, engine, store);
    ASSERT_TRUE(other);
    EXPECT_NE(other->uuid, game.uuid);
    EXPECT_FALSE(other->origin);
    EXPECT_GT(other->created, game.created);
    EXPECT_EQ(store.games().size(), 2);

    // The given colours win over the engine's.
    const auto coloured = entryFromEngine(engine, game, *engine.snapshotBytes(), QList<qint64>{2, 2, 2, 2, 2, 2, 2, 2, 2});
    EXPECT_EQ(coloured.colorMap, (QList<qint64>{2, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(entryFromEngine(engine, game, {}).colorMap, (QList<qint64>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST(GameSnapshot, LiveEntryFollowsTheOpenGameOnly) {
    SavedGame game = savedOf(kSeventeenClues);
    game.colorMap = {3, 2, 1, 0, 3, 2, 1, 0, 3};
    PuzzleEngine engine;
    EXPECT_FALSE(liveEntry(engine, game));
    ASSERT_TRUE(loadSavedGame(engine, game));
    engine.setUserAnswer(0, 6);
    // Changes only the colours the engine shows; the live entry must still carry the saved game's
    // own map.
    engine.setColorMapRotation({0, 0, 0, 0, 0, 0, 0, 0, 0}, 1);
    const auto live = liveEntry(engine, game);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->puzzleBytes, engine.snapshotBytes());
    EXPECT_EQ(live->colorMap, game.colorMap);  // not the win animation's colours
    // The clues are the same, but the difficulty is not, so this record is not the open game.
    EXPECT_FALSE(liveEntry(engine, savedOf(kSeventeenClues, SudokuDifficulty::hell)));
}

TEST(GameSnapshot, ScratchEngineIsDisposedOnEveryPath) {
    PuzzleEngine live;
    ASSERT_TRUE(loadClues(live, kSeventeenClues));
    const auto before = live.snapshotBytes();
    // Kept only to compare addresses at the end. It must not be dereferenced after the callback,
    // when the scratch engine is gone.
    PuzzleEngine* seen = nullptr;
    const int clues = withScratchEngine([&](PuzzleEngine& scratch) {
        seen = &scratch;
        // EXPECT and not ASSERT, because a failing ASSERT does a plain return, which does not
        // compile in a lambda that returns int.
        EXPECT_TRUE(loadClues(scratch, cluesWithOpen({1, 2})));
        return scratch.clueCount();
    });
    EXPECT_EQ(clues, 79);
    // The return type is spelled out because a body that only throws would be deduced as void.
    EXPECT_THROW(withScratchEngine([&](PuzzleEngine& scratch) -> int {
                     EXPECT_TRUE(loadClues(scratch, kSeventeenClues));
                     throw std::runtime_error("importer failed");
                 }),
                 std::runtime_error);
    EXPECT_EQ(live.snapshotBytes(), before);
    EXPECT_NE(seen, &live);
}

// Played, saved, the album read again from disk, the game opened: every move
// undoes back to the start, each step giving the board it had.
TEST(GameSnapshot, AGameOpenedFromALoadedAlbumUndoesThroughItsWholeHistory) {
    TempDocuments docs;
    const SavedGame game = savedOf(kSeventeenClues);
    std::vector<QByteArray> boards;
    {
        // This store and engine end with the block, so the store below can know the game only from
        // what was written to disk.
        SavedGameStore store;
        waitFor(store.load());
        PuzzleEngine engine;
        ASSERT_TRUE(loadSavedGame(engine, game));
        int moves = 0;
        for (int cell = 0; cell < 81 && moves < 25; ++cell) {
            if (kSeventeenClues[cell] != '0' && kSeventeenClues[cell] != '.') continue;
            // The board is taken before each move, so boards[n] is the position after n moves: 25
            // moves give boards 0 to 24, and the final position is added after the loop as 25.
            boards.push_back(*engine.snapshotBytes());
            engine.setUserAnswer(cell, solutionDigit(cell));
            ++moves;
        }
        boards.push_back(*engine.snapshotBytes());
        ASSERT_TRUE(snapshotGame(game, engine, store));
    }
    SavedGameStore store;
    waitFor(store.load());
    ASSERT_EQ(store.games().size(), 1);
    EXPECT_EQ(store.games().front().undoCount(), 25);
    PuzzleEngine engine;
    QString error;
    const auto opened = AlbumSession::loadFrom(engine, store)(store.games().front(), &error);
    ASSERT_TRUE(opened) << error.toStdString();
    EXPECT_EQ(engine.snapshotBytes(), boards.back());
    // Starts at size - 2, which is 24, because the opened game already stands at board 25. The 25
    // undos end at board 0, with nothing left on the stack.
    for (int step = static_cast<int>(boards.size()) - 2; step >= 0; --step) {
        engine.undo();
        EXPECT_EQ(engine.snapshotBytes(), boards[static_cast<size_t>(step)]) << "undo to move " << step;
    }
    EXPECT_TRUE(engine.undoStack().isEmpty());
}

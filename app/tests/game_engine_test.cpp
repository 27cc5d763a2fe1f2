// The live game against the real engine library: cache, play operations,
// move log, undo and redo, notification discipline.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "game/PuzzleBytesCheck.h"
#include "game/PuzzleEngine.h"
#include "game_test_helpers.h"
#include "util/ErrorLog.h"

namespace {

// Nine regions of nine cells that are not boxes: the rows, with two cells
// swapped between the first two.
std::array<int, 81> rowRegions() {
    // Starts from cell / 9, so cell 8 would be 0 and cell 9 would be 1. Exchanging those two keeps
    // nine cells in each region and keeps both regions connected: cell 9 lies under cell 0, and
    // cell 8 above cell 17.
    std::array<int, 81> r{};
    for (int i = 0; i < 81; ++i) r[static_cast<size_t>(i)] = i / 9;
    r[8] = 1;
    r[9] = 0;
    return r;
}

}  // namespace

// A load is one notification however much it resets. The scan image and note are set beforehand so
// that their absence afterwards shows the load dropped them, and the colour list of nine 3s can't
// be mistaken for the alternating pattern that a square map gets instead.
TEST(GameEngine, LoadFillsTheCacheAndForcesTheSquareColourPattern) {
    PuzzleEngine engine;
    ChangeCounter changes(engine);
    engine.setScanImage(QByteArray("png"), QStringLiteral("note"));
    ASSERT_TRUE(loadClues(engine, kSeventeenClues, {3, 3, 3, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(engine.hasPuzzle());
    EXPECT_FALSE(engine.scanImage());
    EXPECT_FALSE(engine.scanNote());
    EXPECT_EQ(engine.colorMap(), (std::array<int, 9>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(engine.selectedCell(), -1);
    EXPECT_EQ(engine.clueCount(), 17);
    // Distance counts the cells without a digit: 81 - 17 clues = 64.
    EXPECT_EQ(engine.distance(), 64);
    const auto c7 = engine.cell(7);
    ASSERT_TRUE(c7);
    EXPECT_EQ(c7->given, 1);
    EXPECT_EQ(c7->digit, 1);

    // An irregular map keeps its colours; a short list is padded.
    engine.setMapType(SudokuMapType::irregular);
    const auto regions = rowRegions();
    ASSERT_TRUE(engine.loadFromBytes(makePuzzleBytes(kSeventeenClues, &regions, kSeventeenSolution), {3, 2, 1}));
    EXPECT_EQ(engine.colorMap(), (std::array<int, 9>{3, 2, 1, 0, 0, 0, 0, 0, 0}));
    // Cell 8 tells the maps apart: boxes would give region 2, plain rows 0, and only the swapped
    // map gives 1.
    EXPECT_EQ(engine.cell(8)->group, 1);
}

// Each case spoils one field of otherwise good bytes, and the load must fail with a reason and
// leave the current game as it was. The unspoiled bytes are checked at the end, so a refusal can
// only come from the changed field.
TEST(GameEngine, BadSavedBytesAreRefusedBeforeTheEngineSeesThem) {
    struct Case {
        const char* what;
        int cell;
        int offset;
        uint32_t value;
    };
    // Cell 5 belongs to row 0, column 5 and box 1. Region 0 is therefore a legal number, but it
    // gives box 0 ten cells and leaves box 1 with eight; likewise row 3 and column 0 are in range
    // but wrong for this cell.
    const Case cases[] = {
        {"region out of range", 5, PuzzleBytes::kRegionOffset, 9},
        {"region of ten cells", 5, PuzzleBytes::kRegionOffset, 0},
        {"row out of place", 5, 4, 3},
        {"column out of place", 5, 8, 0},
        {"digit out of range", 5, PuzzleBytes::kDigitOffset, 10},
        {"answer out of range", 5, PuzzleBytes::kAnswerOffset, 0xFFFFFFFF},
        {"marks out of range", 5, PuzzleBytes::kMarksOffset, 1u << 12},
    };
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    // The spoiled bytes carry the same clues, so without this answer a load that wrongly went
    // through could leave a snapshot equal to the old one.
    engine.setUserAnswer(0, 6);
    const auto before = engine.snapshotBytes();
    for (const Case& c : cases) {
        QByteArray bytes = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
        putField(bytes, c.cell, c.offset, c.value);
        EXPECT_TRUE(puzzleBytesProblem(bytes)) << c.what;
        QString why;
        EXPECT_FALSE(engine.loadFromBytes(bytes, {}, {}, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty());
    }
    QString why;
    EXPECT_FALSE(engine.loadFromBytes(QByteArray(100, '\0'), {}, {}, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("100")));
    EXPECT_EQ(engine.snapshotBytes(), before);  // the game in play is untouched
    EXPECT_FALSE(puzzleBytesProblem(makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution)));
}

// Selecting the cell already selected neither notifies nor pushes an entry. Three undos empty the
// stack, one for each of the cells 10, 20 and 30, so the two highlight calls pushed nothing even
// though the first cleared the selection.
TEST(GameEngine, SelectionIsAnUndoableStep) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    ChangeCounter changes(engine);
    engine.selectCell(10);
    engine.selectCell(10);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(engine.undoStack().size(), 1u);
    engine.setHighlightedDigit(4);
    EXPECT_EQ(engine.selectedCell(), -1);
    EXPECT_EQ(engine.highlightedDigit(), 4);
    // Asking for the digit already highlighted turns the highlight off, which reads as 0.
    engine.setHighlightedDigit(4);
    EXPECT_EQ(engine.highlightedDigit(), 0);
    engine.selectCell(20);
    engine.selectCell(30);
    engine.undo();
    EXPECT_EQ(engine.selectedCell(), 20);
    engine.undo();
    EXPECT_EQ(engine.selectedCell(), -1);  // the highlight had cleared it
    engine.undo();
    EXPECT_EQ(engine.selectedCell(), -1);
    EXPECT_FALSE(engine.hasUndo());
}

TEST(GameEngine, EditsLogTheirMovesAndUndoRedoRoundTrips) {
    PuzzleEngine engine;
    ChangeCounter changes(engine);
    engine.setUserAnswer(10, 5);  // no puzzle: nothing
    EXPECT_EQ(changes.count, 0);
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    // The load has notified once, so the count starts again to measure the edits alone.
    changes.count = 0;

    engine.setUserAnswer(7, 3);  // a clue
    EXPECT_EQ(changes.count, 0);
    EXPECT_FALSE(engine.hasUndo());

    engine.setUserAnswer(10, 5);
    EXPECT_EQ(engine.cell(10)->answer, 5);
    engine.clearUserAnswer(10);
    engine.toggleSmallMode(10);
    engine.toggleElimBit(10, 3);
    EXPECT_EQ(engine.heldSingles().value(10), 1 << 3);  // a mark just added holds the cell
    engine.toggleElimBit(10, 3);
    EXPECT_FALSE(engine.heldSingles().contains(10));
    // A logged move is cell * 16 + digit, negative for a removed mark: 10 * 16 + 5 = 165 for the
    // answer and -(10 * 16 + 3) = -163 for the mark. Clearing the answer, switching the mode and
    // adding the mark log nothing, yet all five edits notify and can be undone.
    EXPECT_EQ(engine.moveLog(), (std::vector<int>{165, -163}));
    EXPECT_EQ(changes.count, 5);
    EXPECT_EQ(engine.undoStack().size(), 5u);

    const auto bytes = engine.snapshotBytes();
    // An entry holds the state before its edit, so undoing the mark's removal must restore exactly
    // these bytes, with mark 3 present again.
    const UndoEntry last = engine.undoStack().back();
    engine.undo();
    EXPECT_EQ(engine.snapshotBytes(), last.puzzleBytes);
    EXPECT_EQ(engine.cell(10)->marks, 1 << 3);
    engine.redo();
    EXPECT_EQ(engine.snapshotBytes(), bytes);
    EXPECT_EQ(engine.cell(10)->marks, 0);
    EXPECT_FALSE(engine.hasRedo());

    engine.undo();
    EXPECT_TRUE(engine.hasRedo());
    // A new edit after an undo empties the redo stack. The log still holds the undone removal, so
    // this answer becomes its third move.
    engine.setUserAnswer(11, 4);
    EXPECT_FALSE(engine.hasRedo());
    EXPECT_EQ(engine.moveLog().size(), 3u);  // undo does not shorten the log
}

// Leaving pencil mode turns a lone mark into the answer, here {7} into 7, while {2, 6} is
// ambiguous and leaves the cell open. In both cases the cell ends up out of pencil mode.
TEST(GameEngine, LeavingPencilModeOnASingleMarkAnswersItUnlogged) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    engine.toggleSmallMode(10);
    engine.toggleElimBit(10, 7);
    engine.toggleSmallMode(10);
    EXPECT_EQ(engine.cell(10)->answer, 7);
    EXPECT_FALSE(engine.cell(10)->small);
    EXPECT_TRUE(engine.moveLog().empty());

    engine.toggleSmallMode(11);
    engine.toggleElimBit(11, 2);
    engine.toggleElimBit(11, 6);
    engine.toggleSmallMode(11);
    EXPECT_EQ(engine.cell(11)->answer, 0);
    EXPECT_FALSE(engine.cell(11)->small);
}

TEST(GameEngine, DamagedUndoEntryIsDroppedAloneAndTheGameKept) {
    QByteArray bad = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
    putField(bad, 3, PuzzleBytes::kRegionOffset, 12);
    const UndoEntry good{makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution), 4, SudokuMarker::pen, false,
                         false};
    const UndoEntry shortEntry{QByteArray(300, '\0'), 2, SudokuMarker::pencil, true, true};
    const UndoEntry rejected{bad, 2, SudokuMarker::pen, false, false};
    // Plausible to the app, refused by the engine: a broken house ring.
    QByteArray broken = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
    putField(broken, 3, 20, 5);
    // Proves that this entry passes the byte check, so its later refusal can only come from the
    // engine library.
    ASSERT_FALSE(puzzleBytesProblem(broken));
    const UndoEntry refused{broken, 2, SudokuMarker::pen, false, false};
    LoadOptions options;
    // The back of the list is undone first, so the damaged entries come up as short, rejected,
    // refused, and the good one last.
    options.undoStack = QList<UndoEntry>{good, refused, rejected, shortEntry};
    options.redoStack = QList<UndoEntry>{};

    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues, {}, options));
    // Leaves exactly one redo entry. If a failed undo saved the current state for redo, that count
    // would grow.
    engine.setUserAnswer(0, 6);  // empties redo, pushes one
    engine.undo();               // the good push comes back
    EXPECT_EQ(engine.cell(0)->answer, 0);
    const auto state = engine.snapshotBytes();
    ASSERT_EQ(engine.redoStack().size(), 1u);

    const auto logged = ErrorLog::instance().entries().size();
    engine.undo();  // short entry
    engine.undo();  // region out of range
    engine.undo();  // refused by the engine
    EXPECT_EQ(engine.snapshotBytes(), state);
    EXPECT_EQ(engine.redoStack().size(), 1u);
    EXPECT_EQ(engine.undoStack(), (QList<UndoEntry>{good}));
    EXPECT_FALSE(engine.digitAssistant());
    // The error log is bounded, so when it is nearly full it can't grow by three; the expected
    // size is capped at its capacity.
    EXPECT_GE(ErrorLog::instance().entries().size(), std::min<size_t>(logged + 3, ErrorLog::kCapacity));
    EXPECT_TRUE(ErrorLog::instance().entries().back().error.startsWith(QStringLiteral("damaged undo entry")));

    engine.undo();  // the good one still works
    EXPECT_EQ(engine.selectedCell(), 4);
    EXPECT_EQ(engine.redoStack().size(), 2u);
}

// Changes made inside the call are announced once, when the event loop next runs, and not before.
// Hence the count is read both before and after processEvents.
TEST(GameEngine, ChangeQuietlyFoldsNotificationsIntoOneLater) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    ChangeCounter changes(engine);
    engine.changeQuietly([&] {
        engine.tickSecond();
        engine.tickSecond();
    });
    EXPECT_EQ(changes.count, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count, 1);

    engine.changeQuietly([&] { engine.tickSecond(); });
    // Disposing while an announcement is still waiting cancels it, so the count stays at 1.
    engine.dispose();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(engine.hasPuzzle());
}

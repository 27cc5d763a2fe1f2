// The wrappers against the real engine library.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "puzzle/EngineLibrary.h"
#include "puzzle/GridRecognition.h"
#include "puzzle/PuzzleBytes.h"
#include "puzzle/PuzzleClassification.h"
#include "puzzle/PuzzleFFI.h"
#include "puzzle/QueueData.h"
#include "puzzle_bytes_fixture.h"

namespace {

// Nine regions of nine cells that are not boxes: the rows, with two cells
// swapped between the first two.
std::array<int, 81> rowRegions() {
    // Each region must keep exactly nine cells, so the swap moves one cell each way. Cell 9 lies
    // under cell 0 and cell 8 lies over cell 17, so both changed regions also stay in one piece.
    std::array<int, 81> r{};
    for (int i = 0; i < 81; ++i) r[i] = i / 9;
    r[8] = 1;
    r[9] = 0;
    return r;
}

// A live puzzle loaded from hand-made bytes, the way saved games come in.
PuzzleFFI loadedPuzzle(SudokuAdjType adj = SudokuAdjType::normal) {
    // The bytes go in first and setupLoaded then fixes the map type and adjacency for them. The
    // checks are EXPECT because gtest's ASSERT macros return without a value and cannot be used in
    // a function that returns one.
    PuzzleFFI puzzle;
    EXPECT_TRUE(puzzle.restoreBytes(makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution)));
    EXPECT_TRUE(puzzle.setupLoaded(SudokuMapType::square, adj));
    return puzzle;
}

// Turns a digit string into the list form the engine calls take. The text must have at least 81
// characters, and a '0' comes out as 0, an open cell.
std::vector<int> digitsOf(const char* text) {
    std::vector<int> out;
    for (int i = 0; i < 81; ++i) out.push_back(text[i] - '0');
    return out;
}

// Copies the fixed-size region array into a vector, since the list-based calls take vectors.
std::vector<int> boxList() {
    const auto b = boxRegions();
    return {b.begin(), b.end()};
}

// One queue-data record: puzzle bytes, colour map, map type, adjacency, level.
QByteArray queueRecord(const QByteArray& puzzleBytes, int colorBase, int map, int adj, int level) {
    // The tail is twelve 32-bit integers, 48 bytes: slots 0 to 8 hold one colour per region, then
    // map, adjacency and level. With 5184 puzzle bytes a record is 5232 bytes long.
    QByteArray r = puzzleBytes;
    QByteArray tail(12 * 4, '\0');
    // memcpy stores each value in the machine's own byte order and needs no alignment of the
    // buffer.
    const auto put = [&](int slot, int32_t v) { std::memcpy(tail.data() + 4 * slot, &v, 4); };
    // Colours cycle through 0 to 3 from the base: base 1 gives 1, 2, 3, 0, 1, 2, 3, 0, 1.
    // Different bases let a test tell two records apart.
    for (int g = 0; g < 9; ++g) put(g, (colorBase + g) % 4);
    put(9, map);
    put(10, adj);
    put(11, level);
    return r + tail;
}

// Fills in only the cells without a clue, with the right digit from the solution. The third
// argument is 0 because these cells held no answer yet, and false leaves the assistant off.
void answerAll(PuzzleFFI& puzzle) {
    for (int i = 0; i < 81; ++i)
        if (kSeventeenClues[i] == '0') puzzle.setUserAnswer(i, kSeventeenSolution[i] - '0', 0, false);
}

}  // namespace

TEST(EngineFFI, OpensTheRealLibraryByItsBareName) {
    PuzzleFFI puzzle;
    EXPECT_TRUE(puzzle.isLive());
    EXPECT_TRUE(EngineLibrary::current().isOpen());
    // 81 cell records of 64 bytes each, which is why the record of cell n starts at n * 64 in the
    // tests below.
    EXPECT_EQ(EngineLibrary::current().puzzleByteSize(), 5184);
}

TEST(EngineFFI, LoadedPuzzleReadsBackCellByCell) {
    PuzzleFFI puzzle = loadedPuzzle();
    for (int i = 0; i < 81; ++i) {
        const bool clue = kSeventeenClues[i] != '0';
        const int digit = kSeventeenSolution[i] - '0';
        // A clue carries the single mark bit of its own digit, so the clue 1 in cell 7 has marks 1
        // << 1 = 2. An open cell starts with no marks, no answer and pencil mode off, yet its
        // digit already holds the solution.
        const CellData expected{digit, clue ? 1 : 0, clue ? 1 << digit : 0, 0, false, boxRegions()[i], i / 9, i % 9};
        EXPECT_EQ(puzzle.getCell(i), expected) << cellLabel(i).toStdString();
    }
    const auto bytes = puzzle.snapshotBytes();
    ASSERT_TRUE(bytes);
    // Loading and setting up must leave the bytes exactly as they were given, so a saved game
    // survives a round trip.
    EXPECT_EQ(*bytes, makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution));
    // 81 cells less 17 clues leaves 64 to answer. The count taken from the raw bytes must agree
    // with the one from the live puzzle.
    EXPECT_EQ(distanceFromBytes(*bytes), 64);
    EXPECT_EQ(puzzle.distance(), 64);
}

TEST(EngineFFI, WallsAndNeighbours) {
    PuzzleFFI puzzle = loadedPuzzle();
    EXPECT_EQ(puzzle.sameGroupRight(0), true);
    // Cell 2 is the last column of the first box, so a wall stands between it and cell 3. Cell 18
    // below is the same case downwards, from the third row to the fourth.
    EXPECT_EQ(puzzle.sameGroupRight(2), false);
    EXPECT_EQ(puzzle.sameGroupRight(8), false);  // last column
    EXPECT_EQ(puzzle.sameGroupBelow(0), true);
    EXPECT_EQ(puzzle.sameGroupBelow(18), false);
    EXPECT_EQ(puzzle.sameGroupBelow(76), false);  // last row
    // A cell counts as its own neighbour, so callers that look for peers must leave it out
    // themselves.
    EXPECT_EQ(puzzle.areNeighbors(40, 40), true);
    EXPECT_EQ(puzzle.areNeighbors(0, 80), false);
    // Setting up again switches the adjacency rules on the puzzle already loaded, without
    // restoring its bytes a second time.
    EXPECT_TRUE(puzzle.setupLoaded(SudokuMapType::square, SudokuAdjType::xSudoku));
    EXPECT_EQ(puzzle.areNeighbors(0, 80), true);  // the diagonal is a house now

    PuzzleFFI rows;
    const auto regions = rowRegions();
    ASSERT_TRUE(rows.restoreBytes(makePuzzleBytes(kSeventeenClues, &regions, kSeventeenSolution)));
    ASSERT_TRUE(rows.setupLoaded(SudokuMapType::irregular, SudokuAdjType::normal));
    // Walls follow the regions and not the rows: cell 8 belongs to region 1, so it is cut off from
    // cell 7 beside it and joined to cell 17 below it.
    EXPECT_EQ(rows.sameGroupRight(7), false);
    EXPECT_EQ(rows.sameGroupBelow(8), true);
    EXPECT_EQ(rows.getCell(9)->group, 0);
}

TEST(EngineFFI, PlayingToTheEnd) {
    PuzzleFFI puzzle = loadedPuzzle();
    EXPECT_EQ(puzzle.getState(), SudokuPuzzleState::unfinished);
    // The order matters from here on: each later check starts from the fully solved grid that this
    // call leaves behind.
    answerAll(puzzle);
    EXPECT_EQ(puzzle.distance(), 0);
    EXPECT_EQ(puzzle.getState(), SudokuPuzzleState::correct);
    const auto maxed = puzzle.maxedDigits();
    ASSERT_TRUE(maxed);
    // The result is indexed by the digit itself, so entry 0 stands for no digit and stays false.
    // Entries 1 to 9 turn true once all nine of that digit are placed.
    EXPECT_FALSE((*maxed)[0]);
    for (int d = 1; d <= 9; ++d) EXPECT_TRUE((*maxed)[d]) << d;

    // Cell 0 (solution 6) in pencil mode counts as open; a wrong answer
    // outside pencil mode makes the grid incorrect.
    EXPECT_EQ(puzzle.toggleSmallMode(0), true);
    EXPECT_EQ(puzzle.getState(), SudokuPuzzleState::unfinished);
    EXPECT_TRUE(puzzle.getCell(0)->small);
    // The toggle returns the mode the cell is in afterwards. Pencil mode has to be off again here,
    // or the wrong answer below would count as open instead of incorrect.
    EXPECT_EQ(puzzle.toggleSmallMode(0), false);
    // The third argument is 6 because that is the answer the cell holds before this call.
    EXPECT_TRUE(puzzle.setUserAnswer(0, 5, 6, false));
    EXPECT_EQ(puzzle.getState(), SudokuPuzzleState::incorrect);
    EXPECT_EQ(puzzle.getCell(0)->answer, 5);

    // Restarting drops the answers and keeps the clues, so the distance is back at 81 - 17 = 64.
    EXPECT_TRUE(puzzle.restart());
    EXPECT_EQ(puzzle.distance(), 64);
    EXPECT_EQ(puzzle.getCell(0)->answer, 0);
}

TEST(EngineFFI, PencilMarksAndTheDigitAssistant) {
    PuzzleFFI puzzle = loadedPuzzle();
    EXPECT_TRUE(puzzle.toggleElimBit(0, 3));
    EXPECT_TRUE(puzzle.toggleElimBit(0, 7));
    // Marks are a bit set in which bit d stands for digit d, so 3 and 7 together give 8 + 128 =
    // 136.
    EXPECT_EQ(puzzle.getCell(0)->marks, (1 << 3) | (1 << 7));
    // Digit 0 clears all marks of the cell at once instead of toggling a bit.
    EXPECT_TRUE(puzzle.toggleElimBit(0, 0));
    EXPECT_EQ(puzzle.getCell(0)->marks, 0);

    EXPECT_TRUE(puzzle.digitAssistantAll());
    // Cell 0 sees the clue 1 in its row (cell 7) and 4 in its column (cell 9).
    const CellData c0 = *puzzle.getCell(0);
    EXPECT_TRUE(c0.small);
    EXPECT_EQ(c0.marks & ((1 << 1) | (1 << 4)), 0);
    // 6 is the solution of this cell, so no clue among its peers may rule it out.
    EXPECT_NE(c0.marks & (1 << 6), 0);
    // Answering with the assistant on takes the digit out of the peers' marks.
    EXPECT_TRUE(puzzle.setUserAnswer(1, 9, 0, true));
    // Cell 1 shares the top row with cell 0, so the 9 answered there is no longer a candidate
    // here.
    EXPECT_EQ(puzzle.getCell(0)->marks & (1 << 9), 0);
    // Hiding takes cell 0 out of pencil mode and updating puts it back.
    EXPECT_TRUE(puzzle.digitAssistantHide());
    EXPECT_FALSE(puzzle.getCell(0)->small);
    EXPECT_TRUE(puzzle.digitAssistantUpdate());
    EXPECT_TRUE(puzzle.getCell(0)->small);
}

TEST(EngineFFI, MalformedBytesAreRefusedAndChangeNothing) {
    PuzzleFFI puzzle = loadedPuzzle();
    const QByteArray before = *puzzle.snapshotBytes();
    QByteArray bad = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
    // Regions run from 0 to 8, so one field set to 12 is enough to have the whole block refused.
    putField(bad, 30, PuzzleBytes::kRegionOffset, 12);
    EXPECT_FALSE(puzzle.restoreBytes(bad));
    EXPECT_EQ(puzzle.snapshotBytes(), before);
    // One byte short of the full 5184 is refused, while a longer block is cut to its first 5184
    // bytes.
    EXPECT_FALSE(puzzle.restoreBytes(before.first(5183)));
    EXPECT_TRUE(puzzle.restoreBytes(before + QByteArray(816, '\x33')));  // extra bytes are ignored
    EXPECT_EQ(puzzle.snapshotBytes(), before);
}

TEST(EngineFFI, TransformMovesCellsAndRenamesDigits) {
    const QByteArray bytes = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
    // Entry d - 1 is the new name of digit d, so this list maps d to 10 - d and 6 becomes 4.
    const std::vector<int> reversed{9, 8, 7, 6, 5, 4, 3, 2, 1};
    // A clockwise turn takes row r, column c to row c, column 8 - r. Cell 8, at row 0 and column
    // 8, therefore goes to row 8, column 8, which is cell 80.
    const QByteArray turned = sudokuTransformPuzzle(bytes, 6, reversed);  // quarter turn clockwise
    ASSERT_EQ(turned.size(), 5184);
    // Cell 0 (digit 6) lands on cell 8 and becomes 4; cell 8 lands on 80.
    EXPECT_EQ(cellField(turned, 8 * 64, PuzzleBytes::kDigitOffset), 4u);
    EXPECT_EQ(cellField(turned, 80 * 64, PuzzleBytes::kDigitOffset), uint32_t(10 - (kSeventeenSolution[8] - '0')));
    EXPECT_EQ(cellField(turned, 8 * 64, 4), 0u);  // row of the moved record is rebuilt

    // Digit 1 appears twice and 2 is missing, which would merge two digits into one. Bad input of
    // this kind hands back the bytes unchanged, as does type 8, since the types run from 0 to 7.
    const std::vector<int> notAPermutation{1, 1, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(sudokuTransformPuzzle(bytes, 3, notAPermutation), bytes);
    EXPECT_EQ(sudokuTransformPuzzle(bytes, 8, reversed), bytes);

    // The transformed bytes load and play like any others.
    PuzzleFFI puzzle;
    EXPECT_TRUE(puzzle.restoreBytes(turned));
    EXPECT_TRUE(puzzle.setupLoaded(SudokuMapType::square, SudokuAdjType::normal));
    EXPECT_EQ(puzzle.distance(), 64);
}

TEST(EngineFFI, IdentitySurvivesEveryEngineTransform) {
    const auto regions = rowRegions();
    const QByteArray sources[] = {
        makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution),
        makePuzzleBytes(kSeventeenClues, &regions, kSeventeenSolution),
    };
    // A fixed seed repeats the same shuffles on each run, so a failure can be reproduced.
    std::mt19937 rng(5);
    for (const QByteArray& src : sources) {
        const auto key = puzzleIdentity(src);
        ASSERT_TRUE(key);
        for (int type = 0; type < 8; ++type) {
            std::vector<int> perm{1, 2, 3, 4, 5, 6, 7, 8, 9};
            std::shuffle(perm.begin(), perm.end(), rng);
            const QByteArray moved = sudokuTransformPuzzle(src, type, perm);
            // Type 0 with the digits in order changes nothing, so that one pairing is exempt. Any
            // other must alter the bytes, or the identity check below would prove nothing.
            if (type != 0 || perm != std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}) EXPECT_NE(moved, src);
            EXPECT_EQ(puzzleIdentity(moved), key) << "type " << type;
        }
    }
}

TEST(EngineFFI, BuildFromCluesGivesThePuzzleItWasTold) {
    PuzzleFFI puzzle;
    const std::vector<int> colors{0, 1, 0, 1, 0, 1, 0, 1, 0};
    ASSERT_TRUE(puzzle.buildFromClues(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hell,
                                      digitsOf(kSeventeenClues), digitsOf(kSeventeenSolution), boxList(), colors));
    // A puzzle built from lists must match the fixture's bytes for the same grid exactly, with no
    // trace of the colours, which are read back separately.
    EXPECT_EQ(puzzle.snapshotBytes(), makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution));
    EXPECT_EQ(puzzle.getColorMap(), (std::array<int, 9>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(puzzle.distance(), 64);

    std::vector<int> badGroups = boxList();
    // Region numbers stop at 8, so 9 is out of range.
    badGroups[0] = 9;
    EXPECT_FALSE(puzzle.buildFromClues(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hell,
                                       digitsOf(kSeventeenClues), digitsOf(kSeventeenSolution), badGroups, colors));
    EXPECT_EQ(puzzle.distance(), 64);  // the refused build left the puzzle as it was
}

TEST(EngineFFI, QueueDataAndDepths) {
    EXPECT_EQ(sudokuQueueLoad(QByteArray("not queue data at all")), nullptr);
    EXPECT_EQ(sudokuQueueLoad(QByteArray()), nullptr);
    // The header takes 80 bytes and announces one game, but no record follows it.
    EXPECT_EQ(sudokuQueueLoad(QByteArray("SQD0.002   0   0   1").leftJustified(80, '\0')), nullptr);  // short

    // One solution record, then two games.
    const QByteArray first = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
    const auto rows = rowRegions();
    const QByteArray second = makePuzzleBytes(kSeventeenClues, &rows, kSeventeenSolution);
    // The first count in the header is for solution records and the last for games. The solution
    // record comes first and must be skipped, so game 0 is the second record in the blob.
    const QByteArray blob = QByteArray("SQD0.002   1   0   2").leftJustified(80, '\0') +
                            queueRecord(first, 0, 0, 0, 0) + queueRecord(first, 0, 0, 1, 4) +
                            queueRecord(second, 1, 1, 0, 9);
    SudokuQueueHandle queue = sudokuQueueLoad(blob);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(sudokuQueueGameCount(queue), 2);
    const auto a = sudokuQueueGetGame(queue, 0);
    const auto b = sudokuQueueGetGame(queue, 1);
    ASSERT_TRUE(a && b);
    // The fields come as adjacency, colours, level, map and bytes, whereas the record stores the
    // map before the adjacency.
    EXPECT_EQ(*a, (QueueGame{1, {0, 1, 2, 3, 0, 1, 2, 3, 0}, 4, 0, first}));
    EXPECT_EQ(*b, (QueueGame{0, {1, 2, 3, 0, 1, 2, 3, 0, 1}, 9, 1, second}));
    EXPECT_EQ(sudokuQueueGetGame(queue, 2), std::nullopt);
    EXPECT_EQ(sudokuQueueGetGame(queue, -1), std::nullopt);
    // The caller owns the handle and frees it once, after the last read through it.
    sudokuQueueFree(queue);

    // The depth does not hang on the last argument alone: with 9 there, swapping the first two
    // gives 12 or 11.
    EXPECT_EQ(sudokuDesiredQueueDepth(1, 0, 9), 12);
    EXPECT_EQ(sudokuDesiredQueueDepth(0, 1, 9), 11);
    EXPECT_EQ(sudokuDesiredQueueDepth(2, 0, 0), 3);
    EXPECT_EQ(sudokuDesiredQueueDepth(0, 0, 4), 4);
}

TEST(EngineFFI, RecognitionOfABlankPicture) {
    // Four bytes per pixel, so the buffer must hold 100 * 100 * 4 = 40000 bytes to match the size
    // passed along.
    const std::vector<uint8_t> white(100 * 100 * 4, 0xFF);
    EXPECT_EQ(recognizeSudokuGridPixels(white, 100, 100), std::nullopt);  // nothing read
    EXPECT_EQ(locateSudokuGridPixels(white, 100, 100), std::nullopt);
    EXPECT_FALSE(detectSudokuXPixels(white, 100, 100));
}

TEST(EngineFFI, ClassifyingTheSeventeenCluePuzzle) {
    const auto byList = classifyClues(digitsOf(kSeventeenClues), boxList(), SudokuMapType::square,
                                      SudokuAdjType::normal);
    ASSERT_TRUE(byList);
    EXPECT_TRUE(byList->hasSolution);
    EXPECT_TRUE(byList->unique);
    EXPECT_EQ(std::vector<int>(byList->solution.begin(), byList->solution.end()), digitsOf(kSeventeenSolution));
    EXPECT_FALSE(byList->levelName.isEmpty());
    EXPECT_TRUE(byList->difficulty.has_value());

    PuzzleFFI puzzle;
    ASSERT_TRUE(puzzle.restoreBytes(makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution)));
    ASSERT_TRUE(puzzle.setupLoaded(SudokuMapType::square, SudokuAdjType::normal));
    // Classifying the live puzzle and classifying the bare lists must give equal results in every
    // compared field.
    EXPECT_EQ(puzzle.classify(SudokuMapType::square, SudokuAdjType::normal), byList);

    // Two equal clues in one row have no solution.
    std::vector<int> broken = digitsOf(kSeventeenClues);
    broken[0] = 1;  // the row already holds 1 at cell 7
    const auto none = classifyClues(broken, boxList(), SudokuMapType::square, SudokuAdjType::normal);
    // An unsolvable grid still yields a result, with hasSolution false. An empty optional is kept
    // for input the engine refuses, as with the 12 below.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->hasSolution);
    EXPECT_EQ(none->difficulty, std::nullopt);  // ungraded
    EXPECT_FALSE(none->solvableWithoutGuessing());

    // Clues outside 0..9 are refused by the engine.
    std::vector<int> outOfRange = digitsOf(kSeventeenClues);
    outOfRange[3] = 12;
    EXPECT_EQ(classifyClues(outOfRange, boxList(), SudokuMapType::square, SudokuAdjType::normal), std::nullopt);
}

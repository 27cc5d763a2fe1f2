/*
 * Checks the Qt-side wrappers around the native sudoku engine: how they bind exports, convert
 * results, own handles and refuse bad input. Some tests install a real but unsuitable library
 * through EngineLibrary::Scope and read the failures from the process-wide ErrorLog. The others
 * create a FakeEngine, stub the exports they expect, call the wrapper, then examine call counts,
 * recorded arguments and reachedNothingElse(). Stubs capture nothing and share state with the test
 * bodies through static variables, so those values must be set before the call that reads them.
 * The fake or scope has to exist before the first wrapper call, because wrappers receive no
 * library argument.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>

#include <thread>

#include <cstring>
#include <vector>

#include "fake_engine.h"
#include "puzzle/EngineLibrary.h"
#include "puzzle/GridRecognition.h"
#include "puzzle/PuzzleClassification.h"
#include "puzzle/PuzzleFFI.h"
#include "puzzle/QueueData.h"
#include "util/ErrorLog.h"

using Export = EngineLibrary::Export;

namespace {

size_t logSize() {
    return ErrorLog::instance().entries().size();
}

// The source must match exactly but the text only needs to be contained, since the loader words
// its own messages. Entries from earlier tests may still be present, so the tests search for a
// library or export name of their own.
bool logHas(const QString& source, const QString& text) {
    for (const LoggedError& e : ErrorLog::instance().entries())
        if (e.source == source && e.error.contains(text)) return true;
    return false;
}

// Calls every operation of the wrapper once; counts those that succeeded.
int succeedingOperations(PuzzleFFI& p) {
    // Lists of 81 cells and 9 colours have the accepted sizes, so a failure in the calls below
    // comes from the library or the handle and not from a length check.
    const std::vector<int> v81(81, 1), v9(9, 0);
    int ok = 0;
    // Each success adds 1 through the bool conversion. For optionals it is has_value() that
    // counts, so a contained false or 0 is still a successful answer.
    ok += p.snapshotBytes().has_value();
    ok += p.restoreBytes(QByteArray(5184, '\0'));
    ok += p.setupLoaded(SudokuMapType::square, SudokuAdjType::normal);
    ok += p.getCell(0).has_value();
    ok += p.getColorMap().has_value();
    ok += p.sameGroupRight(0).has_value();
    ok += p.sameGroupBelow(0).has_value();
    ok += p.areNeighbors(0, 1).has_value();
    ok += p.setUserAnswer(0, 1, 0, true);
    ok += p.toggleElimBit(0, 1);
    ok += p.toggleSmallMode(0).has_value();
    ok += p.digitAssistantAll();
    ok += p.digitAssistantUpdate();
    ok += p.digitAssistantHide();
    ok += p.restart();
    ok += p.cancel();
    ok += p.getState().has_value();
    ok += p.distance().has_value();
    ok += p.maxedDigits().has_value();
    ok += p.generate(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy);
    ok += p.classify(SudokuMapType::square, SudokuAdjType::normal).has_value();
    ok += p.buildFromClues(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, v81, v81, v81, v9);
    // A batch has no separate failure value, so an empty list counts as failure here.
    ok += !p.harvestInto(SudokuMapType::square, SudokuAdjType::normal, 7).empty();
    return ok;
}

}  // namespace

TEST(EngineLibrary, BindsAllFortyThreeExportsByTheirNames) {
    EXPECT_EQ(EngineLibrary::kExportCount, 43);
    EXPECT_STREQ(EngineLibrary::exportName(Export::sudoku_set_group_maps_dir), "sudoku_set_group_maps_dir");
    EXPECT_STREQ(EngineLibrary::exportName(Export::sudoku_ocr_detect_x), "sudoku_ocr_detect_x");
    // The cast relies on the enumerators running from 0 to kExportCount - 1 without gaps. Seven is
    // the length of the "sudoku_" prefix being compared.
    for (int i = 0; i < EngineLibrary::kExportCount; ++i)
        EXPECT_EQ(std::strncmp(EngineLibrary::exportName(static_cast<Export>(i)), "sudoku_", 7), 0);
}

TEST(EngineLibrary, MissingLibraryFailsEveryCallAndReachesTheErrorLog) {
    EngineLibrary absent("libgridcore_missing_for_test.so");
    // Routes the wrapper calls below to the absent library. It is declared after the library, so
    // it is destroyed first and never refers to a dead object.
    EngineLibrary::Scope scope(absent);
    // The log may already hold entries, so the later checks measure growth from here. The value
    // must be read before the first native call adds its error.
    const size_t before = logSize();

    PuzzleFFI puzzle;  // the first native call
    EXPECT_EQ(puzzle.handle(), nullptr);
    EXPECT_FALSE(puzzle.isLive());
    EXPECT_FALSE(absent.isOpen());
    EXPECT_TRUE(absent.lastError().contains("libgridcore_missing_for_test.so")) << absent.lastError().toStdString();
    EXPECT_TRUE(logHas("async", "libgridcore_missing_for_test.so"));
    // A full log cannot grow, hence the cap: with room left the size becomes before + 1, otherwise
    // it stays at kCapacity.
    EXPECT_EQ(logSize(), std::min<size_t>(before + 1, ErrorLog::kCapacity));

    // Later calls fail the same way without logging again.
    EXPECT_EQ(succeedingOperations(puzzle), 0);
    EXPECT_EQ(classifyClues(std::vector<int>(81, 0), std::vector<int>(81, 0), SudokuMapType::square,
                            SudokuAdjType::normal),
              std::nullopt);
    // The free functions have no wrapper object to consult, so each reports the missing library
    // through its own failure value: nullptr, nullopt or, for the transform below, the unchanged
    // input.
    EXPECT_EQ(sudokuQueueLoad(QByteArray("SQD0.002")), nullptr);
    EXPECT_EQ(sudokuDesiredQueueDepth(0, 0, 0), std::nullopt);
    const QByteArray bytes(5184, '\x01');
    // Swaps 1 and 2, a valid nine-entry permutation, so the input comes back because the library
    // is absent and not because the arguments were refused.
    const int perm[9] = {2, 1, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(sudokuTransformPuzzle(bytes, 3, perm), bytes);
    EXPECT_EQ(logSize(), std::min<size_t>(before + 1, ErrorLog::kCapacity));
}

TEST(EngineLibrary, FailureOnAWorkerThreadIsLoggedOnTheUiThread) {
    EngineLibrary absent("libgridcore_missing_on_worker.so");
    EngineLibrary::Scope scope(absent);
    // Starts as true so that the false seen later must have been written by the worker. Joining
    // before the read makes the access free of a data race.
    bool live = true;
    std::thread worker([&] { live = PuzzleFFI().isLive(); });
    worker.join();
    EXPECT_FALSE(live);
    EXPECT_FALSE(logHas("async", "libgridcore_missing_on_worker.so"));  // not yet: it is queued
    // Runs the queued log entry on the thread executing the test. Without this call the entry
    // would still be pending at the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(logHas("async", "libgridcore_missing_on_worker.so"));
}

TEST(EngineLibrary, MissingExportIsAnErrorNotACrash) {
    // A real library that lacks every engine export.
    EngineLibrary notTheEngine("libz.so.1");
    EngineLibrary::Scope scope(notTheEngine);
    PuzzleFFI puzzle;
    EXPECT_TRUE(notTheEngine.isOpen());
    EXPECT_EQ(puzzle.handle(), nullptr);
    EXPECT_TRUE(logHas("async", "sudoku_new"));
    // The picture has the full 30 * 30 * 4 bytes, so it passes the size check and reaches the
    // lookup. The second missing export is then logged under its own name, even though sudoku_new
    // was already reported.
    EXPECT_FALSE(detectSudokuXPixels(std::vector<uint8_t>(30 * 30 * 4, 0), 30, 30));
    EXPECT_TRUE(logHas("async", "sudoku_ocr_detect_x"));
}

TEST(EngineLibrary, AWrapperThatMakesNoCallNeverOpensTheLibrary) {
    FakeEngine fake;
    // Index 3 is row 0, column 3 counted from zero, and the label counts from one. Neither this
    // nor the refused picture below needs an export, so nothing is stubbed.
    EXPECT_EQ(cellLabel(3), "r1c4");
    EXPECT_FALSE(locateSudokuGridPixels({}, 26, 100).has_value());
    EXPECT_TRUE(fake.reachedNothingElse());
}

TEST(PuzzleFFI, DisposeFreesOnceAndOnlyWhenOwned) {
    FakeEngine fake;
    fake.stubLifecycle();
    {
        PuzzleFFI puzzle;
        EXPECT_TRUE(puzzle.owned());
        // The stubbed constructor hands out the address of a static object, so the handle can be
        // compared but never points to a real puzzle.
        EXPECT_EQ(puzzle.handle(), reinterpret_cast<Puzzle*>(&FakeEngine::object));
        puzzle.dispose();
        puzzle.dispose();
        EXPECT_TRUE(puzzle.disposed());
    }  // destruction after dispose frees nothing more
    EXPECT_EQ(FakeEngine::count("free"), 1);

    { PuzzleFFI dropped; }  // an owned wrapper that goes out of scope frees its object
    EXPECT_EQ(FakeEngine::count("free"), 2);

    {
        // A wrapper made from an address does not own the object. Its dispose() changes nothing:
        // it stays live, and neither that call nor its destructor raises the free count.
        PuzzleFFI borrowed = PuzzleFFI::fromAddress(reinterpret_cast<quintptr>(&FakeEngine::object));
        EXPECT_FALSE(borrowed.owned());
        borrowed.dispose();
        EXPECT_FALSE(borrowed.disposed());
        EXPECT_TRUE(borrowed.isLive());
    }
    EXPECT_EQ(FakeEngine::count("free"), 2);

    PuzzleFFI first;
    // Moving transfers ownership and leaves the source without a live handle. Disposing both
    // therefore adds one free, taking the count from 2 to 3.
    PuzzleFFI moved = std::move(first);
    EXPECT_FALSE(first.isLive());
    moved.dispose();
    first.dispose();
    EXPECT_EQ(FakeEngine::count("free"), 3);
    EXPECT_TRUE(fake.reachedNothingElse());
}

TEST(PuzzleFFI, DisposedWrapperAndNullHandleFailWithoutANativeCall) {
    FakeEngine fake;
    fake.stubLifecycle();
    PuzzleFFI disposed;
    disposed.dispose();
    // The operations themselves have no stubs, so a wrapper that called the engine despite being
    // disposed would be caught by the final reachedNothingElse().
    EXPECT_EQ(succeedingOperations(disposed), 0);

    // Replaces the constructor stub from stubLifecycle(), so the next wrapper is created with a
    // null handle. It must come after the first wrapper, which needs a real one.
    fake.stub(Export::sudoku_new, []() -> Puzzle* { return nullptr; });
    PuzzleFFI nullHandle;
    EXPECT_FALSE(nullHandle.isLive());
    EXPECT_EQ(succeedingOperations(nullHandle), 0);
    nullHandle.dispose();
    EXPECT_EQ(FakeEngine::count("free"), 1);  // only the first wrapper's object
    EXPECT_EQ(classifyHandle(0, SudokuMapType::square, SudokuAdjType::normal), std::nullopt);
    EXPECT_EQ(sudokuQueueGameCount(nullptr), std::nullopt);
    EXPECT_EQ(sudokuQueueGetGame(nullptr, 0), std::nullopt);
    // Releasing a null queue must be a no-op: sudoku_queue_free has no stub here, so reaching it
    // would show in the check below.
    sudokuQueueFree(nullptr);
    EXPECT_TRUE(fake.reachedNothingElse()) << fake.library.lastError().toStdString();
}

TEST(PuzzleFFI, RestoreBytesPassesExactlyOneImage) {
    FakeEngine fake;
    fake.stubLifecycle();
    // Static storage lets the captureless stub write to it while the test body reads it back.
    static QByteArray received;
    fake.stub(Export::sudoku_set_puzzle_bytes, [](Puzzle*, const uint8_t* src) -> int32_t {
        ++FakeEngine::calls["set"];
        received = QByteArray(reinterpret_cast<const char*>(src), 5184);
        return src[0] == 0xEE ? 0 : 1;  // the engine refuses what it finds malformed
    });
    PuzzleFFI puzzle;
    // One byte short of an image. The wrapper must refuse it itself, because the engine receives a
    // bare pointer with no length and would read past the end.
    EXPECT_FALSE(puzzle.restoreBytes(QByteArray(5183, '\x05')));
    EXPECT_EQ(FakeEngine::count("set"), 0);

    // Extra bytes are tolerated but not part of the image. The first and last bytes that count, 0
    // and 5183, get distinct values so that a shifted or truncated copy would be noticed.
    QByteArray longer(6000, '\x09');
    longer[0] = '\x01';
    longer[5183] = '\x02';
    EXPECT_TRUE(puzzle.restoreBytes(longer));
    EXPECT_EQ(FakeEngine::count("set"), 1);
    EXPECT_EQ(received, longer.first(5184));
    // The size is still fine, so this refusal comes from the engine's return value of 0 and not
    // from the length check.
    longer[0] = '\xEE';
    EXPECT_FALSE(puzzle.restoreBytes(longer));
}

TEST(PuzzleFFI, ResultsBecomeAppValues) {
    FakeEngine fake;
    fake.stubLifecycle();
    static int32_t stateResult = 0;
    static int32_t smallAfter = 0;
    static std::vector<int> lastCall;
    fake.stub(Export::sudoku_get_cell, [](Puzzle*, int32_t i, SudokuCellNative* out) {
        *out = SudokuCellNative{4, 1, 16, 0, 7, 99, 2, i / 9, i % 9};  // small written as 7
    });
    // The state travels in the return value, while the counts go into a buffer the wrapper must
    // supply. Writing slot 3 requires that buffer to hold at least four entries.
    fake.stub(Export::sudoku_get_state, [](Puzzle*, int32_t* counts) -> int32_t {
        counts[3] = 9;
        return stateResult;
    });
    fake.stub(Export::sudoku_maxed_digits, [](Puzzle*, int32_t* out) {
        // Ten slots are written, index 0 included, so the wrapper's buffer must hold ten. Odd
        // indexes become 1, which gives false, true and false for 0, 1 and 8 below.
        for (int d = 0; d < 10; ++d) out[d] = d % 2;
    });
    fake.stub(Export::sudoku_toggle_small_mode, [](Puzzle*, int32_t) -> int32_t { return smallAfter; });
    // Echoes the cell index, so the caller picks the raw result by choosing the cell: 1 yields
    // true and 2 yields false below.
    fake.stub(Export::sudoku_same_group_right, [](Puzzle*, int32_t i) -> int32_t { return i; });
    fake.stub(Export::sudoku_set_user_answer, [](Puzzle*, int32_t i, int32_t d, int32_t old, int32_t assist) {
        lastCall = {i, d, old, assist};
    });
    fake.stub(Export::sudoku_generate, [](Puzzle*, int32_t map, int32_t adj, uint32_t level, int32_t quality) -> int32_t {
        lastCall = {map, adj, int(level), quality};
        return 2;  // anything but 1 is no success
    });

    PuzzleFFI puzzle;
    // Cell 40 gives row 40 / 9 = 4 and column 40 % 9 = 4. The raw 7 becomes true and the field
    // holding 99 has no counterpart in CellData.
    EXPECT_EQ(puzzle.getCell(40), (CellData{4, 1, 16, 0, true, 2, 4, 4}));
    for (const auto& [raw, state] : {std::pair{0, SudokuPuzzleState::unfinished},
                                     {1, SudokuPuzzleState::correct}, {2, SudokuPuzzleState::incorrect}}) {
        stateResult = raw;
        EXPECT_EQ(puzzle.getState(), state);
    }
    // No state corresponds to 3, so the wrapper reports no value instead of casting an unknown
    // number into the enum.
    stateResult = 3;
    EXPECT_EQ(puzzle.getState(), std::nullopt);

    const auto maxed = puzzle.maxedDigits();
    ASSERT_TRUE(maxed);
    EXPECT_FALSE((*maxed)[0]);
    EXPECT_TRUE((*maxed)[1]);
    EXPECT_FALSE((*maxed)[8]);

    // The result is the mode after the toggle, not a success flag. An empty optional compares
    // unequal to false, so the second check also proves that the call went through.
    smallAfter = 1;
    EXPECT_EQ(puzzle.toggleSmallMode(3), true);
    smallAfter = 0;
    EXPECT_EQ(puzzle.toggleSmallMode(3), false);

    EXPECT_EQ(puzzle.sameGroupRight(1), true);
    EXPECT_EQ(puzzle.sameGroupRight(2), false);  // only 1 means the same group

    EXPECT_TRUE(puzzle.setUserAnswer(10, 5, 3, true));
    EXPECT_EQ(lastCall, (std::vector<int>{10, 5, 3, 1}));
    EXPECT_TRUE(puzzle.setUserAnswer(10, 0, 5, false));
    EXPECT_EQ(lastCall, (std::vector<int>{10, 0, 5, 0}));

    EXPECT_FALSE(puzzle.generate(SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hell));
    // The enums arrive as map 1, adjacency 1 and level 8. The last 1 is the quality argument,
    // which the wrapper supplies itself because generate() takes no such parameter.
    EXPECT_EQ(lastCall, (std::vector<int>{1, 1, 8, 1}));
    EXPECT_TRUE(fake.reachedNothingElse()) << fake.library.lastError().toStdString();
}

TEST(PuzzleFFI, BuildFromCluesCopiesTheListsAndRefusesShortOnes) {
    FakeEngine fake;
    fake.stubLifecycle();
    static std::vector<int> seen;
    fake.stub(Export::sudoku_build_from_clues,
              [](Puzzle*, int32_t map, int32_t adj, uint32_t level, const int32_t* clues, const int32_t* solution,
                 const int32_t* groups, const int32_t* colors) -> int32_t {
                  ++FakeEngine::calls["build"];
                  // Reads the last entry of every list, index 80 or 8, so each array handed over
                  // must have its full length. The distinct fill values show whether two lists
                  // were exchanged, apart from clues and solution, which both end in 9.
                  seen = {map, adj, int(level), clues[80], solution[80], groups[80], colors[8]};
                  return 1;
              });
    PuzzleFFI puzzle;
    std::vector<int> clues(81, 0), solution(81, 9), groups(81, 8), colors(9, 3);
    clues[80] = 9;
    EXPECT_TRUE(puzzle.buildFromClues(SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::vicious, clues,
                                      solution, groups, colors));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 6, 9, 9, 8, 3}));

    // Each list is one entry short. The build count stays at 1 after both attempts, which shows
    // that the lengths are checked before the engine is called.
    std::vector<int> short80(80, 1), colors8(8, 0);
    EXPECT_FALSE(puzzle.buildFromClues(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, short80,
                                       solution, groups, colors));
    EXPECT_FALSE(puzzle.buildFromClues(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, clues,
                                       solution, groups, colors8));
    EXPECT_EQ(FakeEngine::count("build"), 1);
}

namespace {
// A batch in which the test chooses the mask and which bucket reads fail.
struct FakeHarvest {
    // Bit b set means bucket b was filled. Bits 0 and 9, for example, give 513 and announce two
    // puzzles.
    static inline int32_t mask = 0;
    // The value -1 matches no bucket, so by default every clue read succeeds.
    static inline int32_t failingBucket = -1;
    // Links the build stub to the two read stubs below: each build stores its level here, and the
    // following reads return it as their content.
    static inline int32_t builtLevel = -1;

    static void install(FakeEngine& fake) {
        fake.stubLifecycle();
        fake.stub(Export::sudoku_generate_harvest,
                  [](Puzzle*, int32_t, int32_t, int32_t budget, int32_t deadline, uint32_t) -> int32_t {
                      ++FakeEngine::calls["harvest"];
                      // Both limits come from the wrapper, since harvestInto() has no parameters
                      // for them. Changing them there requires changing these expectations.
                      EXPECT_EQ(budget, 200000);
                      EXPECT_EQ(deadline, 2500);
                      return mask;
                  });
        fake.stub(Export::sudoku_harvest_solution, [](int32_t* out) {
            for (int i = 0; i < 81; ++i) out[i] = i % 9 + 1;
        });
        // Uses the rows as groups: cell 0 is in group 0 and cell 80 in group 80 / 9 = 8.
        fake.stub(Export::sudoku_harvest_groupmap, [](int32_t* out) {
            for (int i = 0; i < 81; ++i) out[i] = i / 9;
        });
        fake.stub(Export::sudoku_harvest_colormap, [](int32_t* out) {
            for (int i = 0; i < 9; ++i) out[i] = i % 4;
        });
        fake.stub(Export::sudoku_harvest_clues, [](uint32_t bucket, int32_t* out) -> int32_t {
            // A negative result tells the wrapper that this bucket cannot be read, even though its
            // mask bit is set.
            if (int32_t(bucket) == failingBucket) return -1;
            out[0] = int32_t(bucket);
            return 30;
        });
        fake.stub(Export::sudoku_build_from_clues,
                  [](Puzzle*, int32_t, int32_t, uint32_t level, const int32_t*, const int32_t*, const int32_t*,
                     const int32_t*) -> int32_t {
                      builtLevel = int32_t(level);
                      return 0;  // ignored by the batch
                  });
        fake.stub(Export::sudoku_get_puzzle_bytes, [](Puzzle*, uint8_t* dst) {
            // Fills the image with the level of the latest build. The bytes are right only if the
            // wrapper builds a bucket before reading it and does so for one bucket at a time.
            std::memset(dst, builtLevel, 5184);
        });
        fake.stub(Export::sudoku_get_color_map, [](Puzzle*, int32_t* out) {
            for (int i = 0; i < 9; ++i) out[i] = builtLevel;
        });
    }
};
}  // namespace

TEST(PuzzleFFI, HarvestGivesOnePuzzlePerFilledBucketInOrder) {
    FakeEngine fake;
    FakeHarvest::install(fake);
    PuzzleFFI scratch;

    FakeHarvest::mask = (1 << 0) | (1 << 9);
    FakeHarvest::failingBucket = -1;
    auto batch = scratch.harvestInto(SudokuMapType::square, SudokuAdjType::normal, 42);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].bucket, 0);
    EXPECT_EQ(batch[1].bucket, 9);
    // The fill byte 9 proves that the bucket number was passed on as the build level. It also
    // shows that this result was read after its own build, not after the one for bucket 0.
    EXPECT_EQ(batch[1].puzzleBytes, QByteArray(5184, '\x09'));
    EXPECT_EQ(batch[1].colorMap, (std::array<int, 9>{9, 9, 9, 9, 9, 9, 9, 9, 9}));

    // One unreadable bucket is left out without ending the batch, so bucket 9 still arrives and
    // becomes the first entry.
    FakeHarvest::failingBucket = 0;
    batch = scratch.harvestInto(SudokuMapType::square, SudokuAdjType::normal, 42);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].bucket, 9);

    FakeHarvest::mask = 0;
    EXPECT_TRUE(scratch.harvestInto(SudokuMapType::square, SudokuAdjType::normal, 42).empty());
    // Three calls in total: the batch with an empty mask also asked the engine and was not cut
    // short beforehand.
    EXPECT_EQ(FakeEngine::count("harvest"), 3);
    EXPECT_TRUE(fake.reachedNothingElse()) << fake.library.lastError().toStdString();
}

TEST(QueueData, TransformRefusesWrongSizesAndCopiesOtherwise) {
    FakeEngine fake;
    fake.stubLifecycle();
    fake.stub(Export::sudoku_transform_puzzle, [](uint8_t* bytes, uint32_t type, const int32_t* perm) -> int32_t {
        ++FakeEngine::calls["transform"];
        // Writes into the buffer before deciding on the result, so the refused case leaves a
        // changed buffer behind for the wrapper to discard.
        bytes[0] = uint8_t(type);
        bytes[1] = uint8_t(perm[8]);
        return type == 7 ? 0 : 1;  // pretend 7 is refused, after scribbling on the buffer
    });
    const QByteArray input(5184, '\0');
    const std::vector<int> perm{9, 8, 7, 6, 5, 4, 3, 2, 1};
    const std::vector<int> perm8{1, 2, 3, 4, 5, 6, 7, 8};

    const QByteArray shortInput(5183, '\0');
    // Sharing is stricter than equality: it shows that the refused input is returned as the same
    // data, with no copy made. The second case fails on a permutation of eight entries.
    EXPECT_TRUE(sudokuTransformPuzzle(shortInput, 1, perm).isSharedWith(shortInput));
    EXPECT_TRUE(sudokuTransformPuzzle(input, 1, perm8).isSharedWith(input));
    EXPECT_EQ(FakeEngine::count("transform"), 0);

    // Type 6 lands in byte 0, and perm[8], which is 1, lands in byte 1. Together they show that
    // the type and the whole permutation reached the engine.
    const QByteArray moved = sudokuTransformPuzzle(input, 6, perm);
    EXPECT_EQ(moved[0], 6);
    EXPECT_EQ(moved[1], 1);
    EXPECT_EQ(input[0], 0);  // the caller's list is untouched
    // The stub returns 0 after overwriting two bytes, yet the result must equal the input, so the
    // altered working copy may not leak out.
    EXPECT_EQ(sudokuTransformPuzzle(input, 7, perm), input);
}

TEST(QueueData, GetGameCopiesOneRecord) {
    FakeEngine fake;
    fake.stubLifecycle();
    // Only its address matters: it serves as an opaque queue pointer that the free stub can
    // recognise.
    static int queueObject = 0;
    fake.stub(Export::sudoku_queue_load, [](const uint8_t* data, size_t n) -> queue_data* {
        return n == 3 && data[0] == 'Q' ? reinterpret_cast<queue_data*>(&queueObject) : nullptr;
    });
    fake.stub(Export::sudoku_queue_game_count, [](queue_data*) -> int32_t { return 2; });
    fake.stub(Export::sudoku_queue_get_game,
              [](queue_data*, int32_t i, uint8_t* cells, int32_t* colors, int32_t* map, int32_t* adj, int32_t* level)
                  -> int32_t {
                  if (i < 0 || i >= 2) return 0;
                  // Writes the last byte of the image and the last colour, so the wrapper has to
                  // provide buffers of 5184 bytes and 9 integers.
                  cells[5183] = 0x5A;
                  colors[8] = 3;
                  *map = 1;
                  *adj = 0;
                  *level = 7;
                  return 1;
              });
    fake.stub(Export::sudoku_queue_free, [](queue_data* q) {
        EXPECT_EQ(q, reinterpret_cast<queue_data*>(&queueObject));
        ++FakeEngine::calls["queue free"];
    });

    EXPECT_EQ(sudokuQueueLoad(QByteArray("bad")), nullptr);
    SudokuQueueHandle queue = sudokuQueueLoad(QByteArray("Q00"));
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(sudokuQueueGameCount(queue), 2);
    const auto game = sudokuQueueGetGame(queue, 1);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->mapType, 1);
    EXPECT_EQ(game->adjType, 0);
    EXPECT_EQ(game->difficulty, 7);
    EXPECT_EQ(game->colorMap[8], 3);
    EXPECT_EQ(game->puzzleBytes.size(), 5184);
    EXPECT_EQ(game->puzzleBytes[5183], '\x5A');
    // Index 2 equals the game count and is the first one out of range. The engine's 0 becomes an
    // empty optional, not a blank record.
    EXPECT_EQ(sudokuQueueGetGame(queue, 2), std::nullopt);
    // The handle is a plain pointer without automatic release, so whoever loads a queue must free
    // it exactly once.
    sudokuQueueFree(queue);
    EXPECT_EQ(FakeEngine::count("queue free"), 1);
}

TEST(GridRecognition, SmallOrShortPicturesNeverReachTheEngine) {
    FakeEngine fake;
    // One stub serves three exports with the same signature. It reports success but leaves the
    // output untouched, which matters for the recognition check further down.
    const auto stubCount = [](const uint8_t*, int32_t, int32_t, int32_t, int32_t*) -> int32_t {
        ++FakeEngine::calls["ocr"];
        return 1;
    };
    fake.stub(Export::sudoku_ocr_locate, stubCount);
    fake.stub(Export::sudoku_ocr_recognize, stubCount);
    fake.stub(Export::sudoku_ocr_regions, stubCount);
    fake.stub(Export::sudoku_ocr_detect_x, [](const uint8_t*, int32_t, int32_t, int32_t) -> int32_t {
        ++FakeEngine::calls["ocr"];
        return 1;
    });
    struct Case {
        int width, height;
        size_t bytes;
    };
    // Covers each refusal in turn: too narrow, too low, one byte short (3599 of 3600) and no
    // pixels at all.
    const Case refused[] = {{26, 100, 26 * 100 * 4}, {100, 26, 100 * 26 * 4}, {30, 30, 30 * 30 * 4 - 1}, {30, 30, 0}};
    for (const Case& c : refused) {
        const std::vector<uint8_t> px(c.bytes, 0);
        EXPECT_EQ(locateSudokuGridPixels(px, c.width, c.height), std::nullopt);
        EXPECT_EQ(recognizeSudokuGridPixels(px, c.width, c.height), std::nullopt);
        EXPECT_EQ(detectSudokuRegionsPixels(px, c.width, c.height), std::nullopt);
        EXPECT_FALSE(detectSudokuXPixels(px, c.width, c.height));
    }
    EXPECT_EQ(FakeEngine::count("ocr"), 0);

    // Both sides are 27, the smallest size accepted, with exactly 27 * 27 * 4 = 2916 bytes. One
    // pixel less in either direction is refused above.
    const std::vector<uint8_t> px(27 * 27 * 4, 0);
    EXPECT_TRUE(locateSudokuGridPixels(px, 27, 27).has_value());
    EXPECT_TRUE(detectSudokuRegionsPixels(px, 27, 27).has_value());
    EXPECT_TRUE(detectSudokuXPixels(px, 27, 27));
    // All 81 cells read as empty: nothing recognised.
    EXPECT_EQ(recognizeSudokuGridPixels(px, 27, 27), std::nullopt);
    // Four calls mean that recognition reached the engine as well. Its empty result therefore
    // comes from the blank digits and not from the size check.
    EXPECT_EQ(FakeEngine::count("ocr"), 4);
    EXPECT_TRUE(fake.reachedNothingElse());
}

TEST(GridRecognition, ResultsAndRefusals) {
    FakeEngine fake;
    static int32_t result = 1;
    fake.stub(Export::sudoku_ocr_recognize, [](const uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t* out)
                                                -> int32_t {
        EXPECT_EQ(bpp, 4);
        // Reads the final byte, index 40 * 30 * 4 - 1 = 4799 below, and returns it as the digit of
        // cell 80. This shows that the pixels and both dimensions arrive intact.
        out[80] = px[size_t(w) * size_t(h) * 4 - 1];
        return result;
    });
    fake.stub(Export::sudoku_ocr_locate, [](const uint8_t*, int32_t w, int32_t h, int32_t, int32_t* out) -> int32_t {
        out[0] = 1;
        out[1] = 2;
        // Derives two results from the picture size. With 40 by 30 they become 39 and 29, so
        // exchanged dimensions would be noticed.
        out[2] = w - 1;
        out[3] = h - 1;
        return result;
    });
    std::vector<uint8_t> px(40 * 30 * 4, 0);
    px.back() = 7;
    auto digits = recognizeSudokuGridPixels(px, 40, 30);
    ASSERT_TRUE(digits);
    EXPECT_EQ((*digits)[80], 7);
    EXPECT_EQ(locateSudokuGridPixels(px, 40, 30), (std::array<int, 4>{1, 2, 39, 29}));
    // The stubs still fill their output with plausible values, so the empty results below show
    // that the return value alone decides whether the output is used.
    result = 0;
    EXPECT_EQ(recognizeSudokuGridPixels(px, 40, 30), std::nullopt);
    EXPECT_EQ(locateSudokuGridPixels(px, 40, 30), std::nullopt);
}

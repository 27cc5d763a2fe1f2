// The wrappers of puzzle making and batches against the real engine library.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "puzzle/EngineLibrary.h"
#include "puzzle/GridRecognition.h"
#include "puzzle/PuzzleBytes.h"
#include "puzzle/PuzzleClassification.h"
#include "puzzle/PuzzleFFI.h"
#include "puzzle/QueueData.h"
#include "puzzle_bytes_fixture.h"

namespace {

// Clue removal may miss its level on one call (the engine then reports a
// failure); a few calls always give a puzzle.
bool generateWithRetries(PuzzleFFI& puzzle, SudokuMapType map, SudokuAdjType adj, SudokuDifficulty level) {
    // The limit of 20 attempts makes a generator that keeps failing end in a failed test instead
    // of an endless loop.
    for (int attempt = 0; attempt < 20; ++attempt)
        if (puzzle.generate(map, adj, level)) return true;
    return false;
}

// Sums the given flags, which are 1 for a clue and 0 otherwise. The puzzle must be live, because
// each cell is dereferenced without a check.
int clueCount(const PuzzleFFI& puzzle) {
    int n = 0;
    for (int i = 0; i < 81; ++i) n += puzzle.getCell(i)->given;
    return n;
}

}  // namespace

TEST(EngineMaking, GeneratedPuzzleIsCompleteAndInPlayState) {
    PuzzleFFI puzzle;
    ASSERT_TRUE(generateWithRetries(puzzle, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy));
    const int clues = clueCount(puzzle);
    // 17 is the smallest number of clues with which a classic sudoku can have a single solution.
    EXPECT_GT(clues, 16);
    // A new puzzle has no answers yet, so each cell without a clue counts towards the distance.
    EXPECT_EQ(puzzle.distance(), 81 - clues);
    EXPECT_EQ(puzzle.getState(), SudokuPuzzleState::unfinished);
    for (int i = 0; i < 81; ++i) {
        const CellData c = *puzzle.getCell(i);
        EXPECT_TRUE(c.digit >= 1 && c.digit <= 9);
        // The same rule as for loaded puzzles: a clue 5 has marks 1 << 5 = 32, an open cell has
        // none.
        EXPECT_EQ(c.marks, c.given ? 1 << c.digit : 0);
        EXPECT_EQ(c.group, boxRegions()[i]);
    }
    const auto colors = puzzle.getColorMap();
    ASSERT_TRUE(colors);
    // Nine square boxes can be coloured like a chessboard, so two colours are enough to keep boxes
    // that share an edge apart.
    for (int c : *colors) EXPECT_TRUE(c == 0 || c == 1);
}

TEST(EngineMaking, IdentityHoldsOverGeneratedPuzzles) {
    // The seed fixes only the digit shuffles. It is not passed to generate, so the puzzles
    // themselves are not tied to it.
    std::mt19937 rng(3);
    std::set<QString> keys;
    for (int n = 0; n < 3; ++n) {
        PuzzleFFI puzzle;
        // The third puzzle uses the diagonal rules, so the key is also tried on a grid made under
        // another adjacency.
        ASSERT_TRUE(generateWithRetries(puzzle, SudokuMapType::square,
                                        n == 2 ? SudokuAdjType::xSudoku : SudokuAdjType::normal,
                                        SudokuDifficulty::moderate));
        const QByteArray bytes = *puzzle.snapshotBytes();
        const auto key = puzzleIdentity(bytes);
        ASSERT_TRUE(key);
        // A set drops duplicates, so two puzzles with the same key would leave fewer than three
        // entries at the end.
        keys.insert(*key);
        for (int type = 0; type < 8; ++type) {
            std::vector<int> perm{1, 2, 3, 4, 5, 6, 7, 8, 9};
            std::shuffle(perm.begin(), perm.end(), rng);
            EXPECT_EQ(puzzleIdentity(sudokuTransformPuzzle(bytes, type, perm)), key) << "type " << type;
        }
    }
    EXPECT_EQ(keys.size(), 3u);  // three random puzzles, three keys
}

TEST(EngineMaking, HarvestGivesLoadablePuzzlesInBucketOrder) {
    PuzzleFFI scratch;
    const auto batch = scratch.harvestInto(SudokuMapType::square, SudokuAdjType::normal, 12345);
    ASSERT_FALSE(batch.empty());
    for (size_t k = 0; k < batch.size(); ++k) {
        const HarvestedPuzzle& h = batch[k];
        // Strictly rising buckets mean at most one puzzle per bucket. Buckets may be missing, so
        // the position in the batch is not the bucket number.
        if (k > 0) EXPECT_LT(batch[k - 1].bucket, h.bucket);
        EXPECT_TRUE(h.bucket >= 0 && h.bucket <= 9);
        EXPECT_EQ(h.puzzleBytes.size(), 5184);
        EXPECT_TRUE(puzzleIdentity(h.puzzleBytes).has_value());
        // A new puzzle for each entry shows that the bytes load by themselves, without any state
        // from the harvesting object.
        PuzzleFFI loaded;
        EXPECT_TRUE(loaded.restoreBytes(h.puzzleBytes));
        EXPECT_TRUE(loaded.setupLoaded(SudokuMapType::square, SudokuAdjType::normal));
        // The live puzzle must count the same open cells as the plain bytes do.
        EXPECT_EQ(loaded.distance(), distanceFromBytes(h.puzzleBytes));
    }
}


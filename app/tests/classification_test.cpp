/*
 * Checks how the engine's native classification record becomes a PuzzleClassification, and how
 * classifyClues calls the engine. The decoding tests build a record by hand, pass it to
 * classificationFromNative and compare the fields or expect nullopt. The last test replaces the
 * engine's export with a stub that notes its arguments and fills the output record, so no real
 * classification runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake_engine.h"
#include "puzzle/EngineLibrary.h"
#include "puzzle/PuzzleClassification.h"

namespace {
// Builds a filled record in which the bucket and level name vary. The cell values are index
// patterns, not a real solution: cell 4 gets technique 4 % 3 = 1 and cell 80 gets digit 80 % 9 + 1
// = 9.
SudokuClassifyResultNative record(int bucket, const char* levelName) {
    SudokuClassifyResultNative r{};
    r.bucket = bucket;
    r.solveLevel = 5;
    r.hasSolution = 1;
    r.unique = 7;  // any non-zero is true
    r.complete = 1;
    for (int i = 0; i < 81; ++i) {
        r.cellTechniques[i] = i % 3;
        r.solution[i] = i % 9 + 1;
    }
    // Copies at most 16 bytes and no terminator; shorter names end at the zeros left by the value
    // initialisation above.
    std::memcpy(r.levelName, levelName, std::min<size_t>(std::strlen(levelName), 16));
    std::strcpy(r.description, "not read");
    return r;
}
}  // namespace

TEST(Classification, DecodesTheRecord) {
    const auto c = classificationFromNative(record(5, "hard"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->difficulty, SudokuDifficulty::hard);
    EXPECT_EQ(c->solveLevel, 5);
    EXPECT_TRUE(c->hasSolution && c->unique && c->complete);
    EXPECT_EQ(c->cellTechniques[4], 1);
    EXPECT_EQ(c->solution[80], 9);
    EXPECT_EQ(c->levelName, "hard");
    EXPECT_TRUE(c->solvableWithoutGuessing());

    // Buckets on both sides of the graded range give no difficulty, yet the record still decodes.
    for (int bucket : {-1, 10}) {
        const auto ungraded = classificationFromNative(record(bucket, "unsolvable"));
        ASSERT_TRUE(ungraded);
        EXPECT_EQ(ungraded->difficulty, std::nullopt);
        EXPECT_EQ(ungraded->levelName, "unsolvable");
        EXPECT_EQ(ungraded->solution[0], 1);  // the other fields are still read
    }

    const auto full = classificationFromNative(record(3, "abcdefghijklmnop"));  // 16 bytes, no NUL
    ASSERT_TRUE(full);
    EXPECT_EQ(full->levelName, "abcdefghijklmnop");
}

TEST(Classification, InvalidUtf8InTheLevelNameIsAFailure) {
    // Three kinds of broken UTF-8: a byte that can't occur, a lead byte without its continuation,
    // and a three-byte sequence cut after two.
    for (const char* bad : {"hard\xff", "\xc3(", "ok\xe2\x82"}) {
        EXPECT_EQ(classificationFromNative(record(5, bad)), std::nullopt) << bad;
    }
    const auto accented = classificationFromNative(record(5, "h\xc3\xa4rd"));
    ASSERT_TRUE(accented);
    EXPECT_EQ(accented->levelName, QString::fromUtf8("h\xc3\xa4rd"));
}

TEST(Classification, SolvableWithoutGuessingNeedsLogicAlone) {
    // Each copy below spoils one condition of this passing record, so a false result can be traced
    // to that condition.
    PuzzleClassification c = *classificationFromNative(record(5, "hard"));
    EXPECT_TRUE(c.solvableWithoutGuessing());
    PuzzleClassification brute = c;
    brute.levelName = "bruteforce";
    EXPECT_FALSE(brute.solvableWithoutGuessing());
    PuzzleClassification guessedCell = c;
    // One guessed cell among the 81 is enough to fail.
    guessedCell.cellTechniques[40] = PuzzleClassification::kBruteForceTechnique;
    EXPECT_FALSE(guessedCell.solvableWithoutGuessing());
    PuzzleClassification incomplete = c;
    incomplete.complete = false;
    EXPECT_FALSE(incomplete.solvableWithoutGuessing());
    PuzzleClassification notUnique = c;
    notUnique.unique = false;
    EXPECT_FALSE(notUnique.solvableWithoutGuessing());
}

TEST(Classification, ClassifyCluesPassesTheFirst81AndRefusesShortLists) {
    FakeEngine fake;
    // The stub lambda captures nothing, so what it shares with the test has to be static.
    static std::vector<int> seen;
    static int32_t result = 1;
    fake.stub(EngineLibrary::Export::sudoku_classify_clues,
              [](const int32_t* clues, const int32_t* groups, int32_t map, int32_t adj,
                 SudokuClassifyResultNative* out) -> int32_t {
                  ++FakeEngine::calls["classify"];
                  seen = {clues[0], clues[80], groups[80], map, adj};
                  out->bucket = 2;
                  std::strcpy(out->levelName, "moderately_easy");
                  return result;
              });
    // The list is longer than the grid: the 7 at index 81 lies past the last cell, while 5 and 6
    // mark the first and last cells that the stub reads.
    std::vector<int> clues(90, 0), groups(81, 4);
    clues[0] = 5;
    clues[80] = 6;
    clues[81] = 7;
    auto c = classifyClues(clues, groups, SudokuMapType::irregular, SudokuAdjType::xSudoku);
    ASSERT_TRUE(c);
    EXPECT_EQ(seen, (std::vector<int>{5, 6, 4, 1, 1}));
    EXPECT_EQ(c->difficulty, SudokuDifficulty::moderatelyEasy);
    EXPECT_EQ(c->levelName, "moderately_easy");

    // With 80 clues the call is refused before the engine is reached, so the count stays at 1.
    EXPECT_EQ(classifyClues(std::vector<int>(80, 0), groups, SudokuMapType::square, SudokuAdjType::normal),
              std::nullopt);
    EXPECT_EQ(FakeEngine::count("classify"), 1);
    // A zero return means failure, even though the stub has filled the output record.
    result = 0;
    EXPECT_EQ(classifyClues(clues, groups, SudokuMapType::square, SudokuAdjType::normal), std::nullopt);
    EXPECT_TRUE(fake.reachedNothingElse());
}

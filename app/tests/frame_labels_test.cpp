// Label helpers and the wording of failures, in English and across languages.
#include <QNetworkReply>
#include <gtest/gtest.h>

#include "l10n_test_helpers.h"
#include "services/FailureMessage.h"
#include "services/PuzzleLabels.h"

namespace {

using l10ntest::catalogue;

// The title is built as difficulty, then X, then the map; a square map and normal rules add
// nothing. The X therefore stands before "Irregular" here, while the variant names in the next
// test put it after.
TEST(PuzzleLabels, GameTitlesOfTheFourVariants) {
    const auto en = catalogue("en");
    EXPECT_EQ(gameTitle(*en, SudokuDifficulty::hard, SudokuMapType::square, SudokuAdjType::normal), "Hard");
    EXPECT_EQ(gameTitle(*en, SudokuDifficulty::beyondHell, SudokuMapType::square, SudokuAdjType::xSudoku),
              "Beyond Hell X");
    EXPECT_EQ(gameTitle(*en, SudokuDifficulty::quickie, SudokuMapType::irregular, SudokuAdjType::normal),
              "Quickie Irregular");
    EXPECT_EQ(gameTitle(*en, SudokuDifficulty::moderatelyEasy, SudokuMapType::irregular, SudokuAdjType::xSudoku),
              "Moderately Easy X Irregular");
}

TEST(PuzzleLabels, DifficultiesAndVariants) {
    const auto en = catalogue("en");
    // The position in this list is the numeric value of the difficulty, so the order must match
    // the enum: value 8 is "Hell" and value 9 "Beyond Hell".
    const char* expected[] = {"Quickie", "Easy",    "Moderately Easy", "Moderate", "Moderately Hard",
                              "Hard",    "Vicious", "Fiendish",        "Hell",     "Beyond Hell"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(difficultyLabel(*en, static_cast<SudokuDifficulty>(i)), expected[i]);
    EXPECT_EQ(localizedVariant(*en, SudokuMapType::square, SudokuAdjType::normal), "Square");
    EXPECT_EQ(localizedVariant(*en, SudokuMapType::square, SudokuAdjType::xSudoku), "Square X");
    EXPECT_EQ(localizedVariant(*en, SudokuMapType::irregular, SudokuAdjType::normal), "Irregular");
    EXPECT_EQ(localizedVariant(*en, SudokuMapType::irregular, SudokuAdjType::xSudoku), "Irregular X");
    // Every language names all ten difficulties and four variants differently.
    for (const char* lang : l10ntest::kLanguages) {
        const auto l10n = catalogue(lang);
        // A set drops equal texts, so two difficulties sharing one translation would leave 9 names
        // instead of 10. The variants are checked in the same way.
        QSet<QString> names;
        for (int i = 0; i < 10; ++i) names << difficultyLabel(*l10n, static_cast<SudokuDifficulty>(i));
        EXPECT_EQ(names.size(), 10) << lang;
        QSet<QString> variants;
        for (auto m : {SudokuMapType::square, SudokuMapType::irregular})
            for (auto a : {SudokuAdjType::normal, SudokuAdjType::xSudoku}) variants << localizedVariant(*l10n, m, a);
        EXPECT_EQ(variants.size(), 4) << lang;
    }
}

// Levels 0 to 16 have a label; the values just outside, -1 and 17, give no label instead of a
// text.
TEST(PuzzleLabels, SolveLevels) {
    const auto en = catalogue("en");
    EXPECT_EQ(solveLevelLabel(*en, 0), "Naked Singles only");
    EXPECT_EQ(solveLevelLabel(*en, 7), "Turbot family");
    EXPECT_EQ(solveLevelLabel(*en, 15), "Forcing Net");
    EXPECT_EQ(solveLevelLabel(*en, 16), "Brute Force");
    EXPECT_EQ(solveLevelLabel(*en, -1), std::nullopt);
    EXPECT_EQ(solveLevelLabel(*en, 17), std::nullopt);
    EXPECT_EQ(importDifficultyLabel(*en, SudokuDifficulty::hard, 5), "Hard — X-Wing");
    // Without a valid level the dash and the technique are left out and the difficulty stands
    // alone, both below the range and above it.
    EXPECT_EQ(importDifficultyLabel(*en, SudokuDifficulty::hard, -1), "Hard");
    EXPECT_EQ(importDifficultyLabel(*en, SudokuDifficulty::hell, 17), "Hell");
    // Level 9, the W-Wing, maps to technique number 51. Brute force, level 16, has a label but no
    // technique, which -1 expresses.
    EXPECT_EQ(solveLevelTechnique(9), 51);
    EXPECT_EQ(solveLevelTechnique(16), -1);
    // These technique names are the same in each language, so a translated one in a catalogue
    // fails here.
    for (const char* lang : l10ntest::kLanguages) {
        const auto l10n = catalogue(lang);
        EXPECT_EQ(solveLevelLabel(*l10n, 5), "X-Wing") << lang;
        EXPECT_EQ(solveLevelLabel(*l10n, 9), "W-Wing") << lang;
        EXPECT_EQ(solveLevelLabel(*l10n, 13), "ALS") << lang;
    }
}

TEST(PuzzleLabels, ImportFormatsAndRefusals) {
    const auto en = catalogue("en");
    // The lookup is exact, including case: "csv" is known, while "CSV" falls back to the same
    // label as an empty or unlisted format.
    const std::pair<const char*, const char*> formats[] = {
        {"mvkjson", "Morvik game file"},  {"morvik-web", "Morvik web link"}, {"morvik-url", "Morvik app link"},
        {"grid-lines", "Grid lines"},     {"csv", "Comma-separated values"}, {"81-string", "81-digit string"},
        {"plain-grid", "Plain grid"},     {"camera", "Other format"},        {"manual", "Other format"},
        {"CSV", "Other format"},          {"", "Other format"},
    };
    for (const auto& [format, label] : formats) EXPECT_EQ(importFormatLabel(*en, format), label) << format;
    // Only the ending is fixed for this format; the words before it are left open.
    EXPECT_TRUE(importFormatLabel(*en, QStringLiteral("puzzle-site")).endsWith(QStringLiteral(" link")));

    // The refusal arrives as a number, so these pairs pin which code gets which sentence. A
    // changed order would show users the wrong reason.
    EXPECT_EQ(importRefusalLabel(*en, 0), "Classifier failed to run.");
    EXPECT_EQ(importRefusalLabel(*en, 1), "This puzzle has no solution.");
    EXPECT_EQ(importRefusalLabel(*en, 2), "This puzzle has more than one solution.");
    EXPECT_EQ(importRefusalLabel(*en, 3), "The solver could not complete this puzzle.");
}

// The text depends on the kind of the failure, not on its own message: "disk full" does not reach
// the user. The same holds whether the exception comes directly or inside an exception_ptr.
TEST(FailureMessage, KindsOfErrors) {
    const auto en = catalogue("en");
    EXPECT_EQ(failureMessage(*en, TimeoutFailure("30 s")), "That took too long, so it was stopped.");
    EXPECT_EQ(failureMessage(*en, HttpClientFailure("connection refused")),
              "The server could not be reached. Check your internet connection.");
    EXPECT_EQ(failureMessage(*en, std::runtime_error("disk full")), "Something unexpected went wrong.");
    EXPECT_EQ(failureMessage(*en, std::make_exception_ptr(TimeoutFailure("t"))), en->failureTimeout());
    // A thrown value need not derive from std::exception, so an int must end in the general text
    // too.
    EXPECT_EQ(failureMessage(*en, std::make_exception_ptr(42)), en->failureOther());
    // A null exception_ptr must be caught before any rethrow, since std::rethrow_exception
    // requires a non-null one.
    EXPECT_EQ(failureMessage(*en, std::exception_ptr()), en->failureOther());

    // Errors without an answer from the server count as offline, and so does a cancelled request.
    // A server that answered with an error, such as not found, was reachable and falls under
    // other.
    EXPECT_EQ(failureKind(QNetworkReply::ConnectionRefusedError), FailureKind::offline);
    EXPECT_EQ(failureKind(QNetworkReply::HostNotFoundError), FailureKind::offline);
    EXPECT_EQ(failureKind(QNetworkReply::OperationCanceledError), FailureKind::offline);
    EXPECT_EQ(failureKind(QNetworkReply::ContentNotFoundError), FailureKind::other);
    EXPECT_EQ(failureKind(QNetworkReply::InternalServerError), FailureKind::other);
    // Pins the numeric value, so adding or moving a kind ahead of this one fails the test.
    EXPECT_EQ(static_cast<int>(FailureKind::other), 2);
    EXPECT_FALSE(canUseShareSheet);
}

}  // namespace

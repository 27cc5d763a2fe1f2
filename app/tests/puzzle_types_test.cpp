/*
 * Checks the enumeration helpers in both directions, the reading of stored difficulty codes, and
 * the cell labels. Lookups that find nothing must give an empty optional, not a default value.
 */
#include <gtest/gtest.h>

#include "puzzle/PuzzleTypes.h"

TEST(PuzzleTypes, EnumerationNamesCodesAndTextForms) {
    EXPECT_EQ(name(SudokuDifficulty::moderatelyEasy), "moderatelyEasy");
    EXPECT_EQ(textForm(SudokuDifficulty::moderatelyEasy), "SudokuDifficulty.moderatelyEasy");
    EXPECT_EQ(textForm(SudokuAdjType::xSudoku), "SudokuAdjType.xSudoku");
    EXPECT_EQ(code(SudokuDifficulty::beyondHell), 9);
    EXPECT_EQ(code(SudokuMarker::pencil), 3);
    EXPECT_EQ(fromName<SudokuMapType>(u"irregular"), SudokuMapType::irregular);
    EXPECT_EQ(fromName<SudokuMarker>(u"marker2"), SudokuMarker::marker2);
    // Names match by exact case.
    EXPECT_EQ(fromName<SudokuMapType>(u"Irregular"), std::nullopt);
    EXPECT_EQ(fromCode<SudokuPuzzleState>(2), SudokuPuzzleState::incorrect);
    // The valid codes are 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(fromCode<SudokuPuzzleState>(3), std::nullopt);
    EXPECT_EQ(fromCode<SudokuDifficulty>(-1), std::nullopt);
    // Every name reads back to its own value.
    for (int i = 0; i < enumCount<SudokuDifficulty>(); ++i) {
        const auto d = static_cast<SudokuDifficulty>(i);
        EXPECT_EQ(fromName<SudokuDifficulty>(name(d)), d);
    }
}

TEST(PuzzleTypes, DifficultyFromJsonReadsBothScales) {
    struct Case {
        int value, schema;
        SudokuDifficulty expected;
    };
    // From schema 2 on, codes use the ten-level scale and are clamped: 12 becomes 9 and -3 becomes
    // 0. Older schemas use six levels, where 3 means hard, and codes outside 0..5 become moderate
    // instead of the nearest end.
    const Case cases[] = {
        {7, 2, SudokuDifficulty::fiendish},   {12, 2, SudokuDifficulty::beyondHell},
        {-3, 2, SudokuDifficulty::quickie},   {2, 3, SudokuDifficulty::moderatelyEasy},
        {0, 1, SudokuDifficulty::quickie},    {1, 1, SudokuDifficulty::easy},
        {2, 1, SudokuDifficulty::moderate},   {3, 1, SudokuDifficulty::hard},
        {4, 1, SudokuDifficulty::fiendish},   {5, 1, SudokuDifficulty::hell},
        {6, 1, SudokuDifficulty::moderate},   {-1, 1, SudokuDifficulty::moderate},
        {4, 0, SudokuDifficulty::fiendish},
    };
    for (const Case& c : cases)
        EXPECT_EQ(difficultyFromJson(c.value, c.schema), c.expected) << c.value << " schema " << c.schema;
}

TEST(PuzzleTypes, CellLabels) {
    EXPECT_EQ(cellLabel(0), "r1c1");
    EXPECT_EQ(cellLabel(8), "r1c9");
    EXPECT_EQ(cellLabel(9), "r2c1");
    // Cell 10 is row 10 / 9 = 1 and column 10 % 9 = 1, each shown counted from one.
    EXPECT_EQ(cellLabel(10), "r2c2");
    EXPECT_EQ(cellLabel(80), "r9c9");
}

// The small types through which the app speaks about puzzles.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>

#include "util/EnumNames.h"

enum class SudokuMapType : int { square, irregular };
enum class SudokuAdjType : int { normal, xSudoku };
enum class SudokuDifficulty : int {
    quickie,
    easy,
    moderatelyEasy,
    moderate,
    moderatelyHard,
    hard,
    vicious,
    fiendish,
    hell,
    beyondHell,
};
enum class SudokuPuzzleState : int { unfinished, correct, incorrect };
enum class SudokuMarker : int { pen, marker1, marker2, pencil };

template <>
struct EnumNames<SudokuMapType> {
    static constexpr std::string_view typeName = "SudokuMapType";
    static constexpr std::array<std::string_view, 2> names{"square", "irregular"};
};
template <>
struct EnumNames<SudokuAdjType> {
    static constexpr std::string_view typeName = "SudokuAdjType";
    static constexpr std::array<std::string_view, 2> names{"normal", "xSudoku"};
};
template <>
struct EnumNames<SudokuDifficulty> {
    static constexpr std::string_view typeName = "SudokuDifficulty";
    static constexpr std::array<std::string_view, 10> names{
        "quickie", "easy", "moderatelyEasy", "moderate", "moderatelyHard",
        "hard",    "vicious", "fiendish",    "hell",     "beyondHell"};
};
template <>
struct EnumNames<SudokuPuzzleState> {
    static constexpr std::string_view typeName = "SudokuPuzzleState";
    static constexpr std::array<std::string_view, 3> names{"unfinished", "correct", "incorrect"};
};
template <>
struct EnumNames<SudokuMarker> {
    static constexpr std::string_view typeName = "SudokuMarker";
    static constexpr std::array<std::string_view, 4> names{"pen", "marker1", "marker2", "pencil"};
};

// One engine cell as PuzzleFFI::getCell reports it.
struct CellData {
    int digit = 0;       // solution digit 1..9
    int given = 0;       // 1 for a clue
    int marks = 0;       // pencil marks, bit d for digit d
    int answer = 0;      // the player's digit, 0 for none
    bool small = false;  // pencil mode: the cell shows its marks
    int group = 0;
    int row = 0;
    int col = 0;

    bool operator==(const CellData&) const = default;
};

// One puzzle of a generation batch.
struct HarvestedPuzzle {
    int bucket = 0;  // difficulty index 0..9
    QByteArray puzzleBytes;
    std::array<int, 9> colorMap{};

    bool operator==(const HarvestedPuzzle&) const = default;
};

// Reads a stored difficulty number; records before schema 2 used six levels.
SudokuDifficulty difficultyFromJson(int value, int schemaVersion);

// "r<row>c<column>", both 1-based.
QString cellLabel(int cell);

// A puzzle read from outside text, before the engine has judged it.
#pragma once

#include <QString>

#include <array>
#include <memory>
#include <optional>

#include "import/SharePayload.h"
#include "puzzle/PuzzleTypes.h"

struct SavedGame;

struct ParsedPuzzle {
    std::array<int, 81> clues{};     // 1..9 a given digit, 0 a blank cell
    std::array<int, 81> groupMap{};  // region id 0..8 of every cell
    SudokuMapType mapType = SudokuMapType::square;
    SudokuAdjType adjType = SudokuAdjType::normal;
    QString format;                              // label of the format that read it
    std::optional<QString> sourceUri;            // the link, for the link formats
    std::shared_ptr<const SavedGame> savedGame;  // the game file's record, for the JSON format
    std::optional<PuzzleProgress> progress;      // progress carried by a share query

    int nClues() const;
    // The same puzzle as an X puzzle; a game file's record does not come along.
    ParsedPuzzle asXSudoku() const;

    bool operator==(const ParsedPuzzle&) const = default;
};

// The 3x3 boxes: region = (row / 3) * 3 + column / 3.
const std::array<int, 81>& boxGroupMap();

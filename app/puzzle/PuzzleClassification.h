// The app's reading of the engine's classification record.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <span>

#include "puzzle/PuzzleTypes.h"

// The engine's classification record (gridcore.h).
struct _SudokuClassifyResultNative;
using SudokuClassifyResultNative = _SudokuClassifyResultNative;

struct PuzzleClassification {
    static constexpr int kBruteForceTechnique = 27;

    std::optional<SudokuDifficulty> difficulty;  // none when the engine could not grade the clues
    int solveLevel = -1;
    bool hasSolution = false;
    bool unique = false;
    bool complete = false;
    std::array<int, 81> cellTechniques{};  // technique id that placed each cell
    std::array<int, 81> solution{};        // digit per cell, 0 where none was placed
    QString levelName;

    // Logic alone finds the one solution, without any guess.
    bool solvableWithoutGuessing() const;

    bool operator==(const PuzzleClassification&) const = default;
};

// Decodes a filled record; none when its level name is not valid UTF-8.
std::optional<PuzzleClassification> classificationFromNative(const SudokuClassifyResultNative& record);

// Classifies 81 clues (0 for an open cell) over 81 region ids. None when a
// list is shorter than 81, the engine refuses or cannot be called.
std::optional<PuzzleClassification> classifyClues(std::span<const int> clues, std::span<const int> groups,
                                                  SudokuMapType mapType, SudokuAdjType adjType);

// Classifies the clues of the engine puzzle object at `address`.
std::optional<PuzzleClassification> classifyHandle(quintptr address, SudokuMapType mapType, SudokuAdjType adjType);

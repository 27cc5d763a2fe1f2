// Finding and reading a Sudoku grid in an RGBA picture (4 bytes per pixel,
// rows top to bottom, no padding). Pictures under 27 pixels in either
// direction, or whose bytes are fewer than width x height x 4, give none
// without reaching the engine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The grid's box in pixels: left, top, right, bottom.
std::optional<std::array<int, 4>> locateSudokuGridPixels(std::span<const uint8_t> rgba, int width, int height);
// The 81 digits in cell order, 0 for an empty cell; none when all are empty.
std::optional<std::array<int, 81>> recognizeSudokuGridPixels(std::span<const uint8_t> rgba, int width, int height);
// The region id 0..8 of each cell.
std::optional<std::array<int, 81>> detectSudokuRegionsPixels(std::span<const uint8_t> rgba, int width, int height);
// True when the grid carries both long diagonals.
bool detectSudokuXPixels(std::span<const uint8_t> rgba, int width, int height);
// Quarter turns clockwise (0..3) that make the grid upright; 0 when none is found.
int uprightTurnsOfGridPixels(std::span<const uint8_t> rgba, int width, int height);

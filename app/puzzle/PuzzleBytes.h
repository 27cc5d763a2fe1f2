// Pure readers of stored puzzle bytes (81 cell records of 64 bytes), used
// without the engine.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace PuzzleBytes {
constexpr int kSize = 5184;
constexpr int kCellStride = 64;
constexpr int kRegionOffset = 0;
constexpr int kDigitOffset = 40;
constexpr int kClueFlagOffset = 44;
constexpr int kMarksOffset = 48;
constexpr int kAnswerOffset = 52;
constexpr int kSmallOffset = 56;
}  // namespace PuzzleBytes

// The unsigned little-endian 32-bit field at cellOffset + fieldOffset; none
// when any of its four bytes lies outside the list.
std::optional<uint32_t> cellField(QByteArrayView bytes, qsizetype cellOffset, qsizetype fieldOffset);

struct CluesAndRegions {
    std::array<int, 81> clues{};    // clue digit, 0 for an open cell
    std::array<int, 81> regions{};  // region id
    bool operator==(const CluesAndRegions&) const = default;
};

// All zeros for a list shorter than the puzzle bytes; extra bytes are ignored.
CluesAndRegions cluesAndRegions(QByteArrayView bytes);

// Cells with neither clue nor answer; 81 when the records are too short to
// hold the answer field.
int distanceFromBytes(QByteArrayView bytes);

// 162 characters, equal for two puzzles exactly when one is the other's clue
// and region pattern under one of the 8 symmetries of the square with digits
// and regions renamed; none for a list that is no valid puzzle with clues.
std::optional<QString> puzzleIdentity(QByteArrayView bytes);

// Cell that lands on cell `landing` under symmetry 0..7 (the engine's
// transform numbering).
int symmetrySourceCell(int symmetry, int landing);

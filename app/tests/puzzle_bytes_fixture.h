// Puzzle bytes built in a test, field by field, the way the engine lays them out.
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <cstring>

#include "puzzle/PuzzleBytes.h"

inline void putField(QByteArray& bytes, int cell, int offset, uint32_t value) {
    const int p = cell * PuzzleBytes::kCellStride + offset;
    for (int i = 0; i < 4; ++i) bytes[p + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// clues: 81 characters, '1'..'9' a clue, anything else open; regions: 81
// region ids (boxes when empty). Open cells get the digit from `solution`
// when one is given.
inline QByteArray makePuzzleBytes(const char* clues, const std::array<int, 81>* regions = nullptr,
                                  const char* solution = nullptr) {
    QByteArray bytes(PuzzleBytes::kSize, '\0');
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, c = i % 9;
        const int region = regions ? (*regions)[i] : (r / 3) * 3 + c / 3;
        putField(bytes, i, PuzzleBytes::kRegionOffset, static_cast<uint32_t>(region));
        putField(bytes, i, 4, static_cast<uint32_t>(r));
        putField(bytes, i, 8, static_cast<uint32_t>(c));
        const char ch = clues[i];
        if (ch >= '1' && ch <= '9') {
            putField(bytes, i, PuzzleBytes::kDigitOffset, static_cast<uint32_t>(ch - '0'));
            putField(bytes, i, PuzzleBytes::kClueFlagOffset, 1);
            putField(bytes, i, PuzzleBytes::kMarksOffset, 1u << (ch - '0'));
        } else if (solution) {
            putField(bytes, i, PuzzleBytes::kDigitOffset, static_cast<uint32_t>(solution[i] - '0'));
        }
    }
    return bytes;
}

// A puzzle from the public list of 17-clue puzzles, and its solution.
inline constexpr const char* kSeventeenClues =
    "000000010400000000020000000000050407008000300001090000300400200050100000000806000";
inline constexpr const char* kSeventeenSolution =
    "693784512487512936125963874932651487568247391741398625319475268856129743274836159";

// Puzzle bytes built in a test, field by field, laid out the way the engine
// lays out a board in play state (rows, columns, diagonal flags, house rings).
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

#include "puzzle/PuzzleBytes.h"

inline void putField(QByteArray& bytes, int cell, int offset, uint32_t value) {
    const int p = cell * PuzzleBytes::kCellStride + offset;
    for (int i = 0; i < 4; ++i) bytes[p + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::array<int, 81> boxRegions() {
    std::array<int, 81> r{};
    for (int i = 0; i < 81; ++i) r[i] = (i / 27) * 3 + (i % 9) / 3;
    return r;
}

// clues: 81 characters, '1'..'9' a clue, anything else open; regions: 81
// region ids (boxes when none). Open cells get their digit from `solution`
// when one is given. Ring offsets are written for regions of nine cells.
inline QByteArray makePuzzleBytes(const char* clues, const std::array<int, 81>* regions = nullptr,
                                  const char* solution = nullptr) {
    const std::array<int, 81> groups = regions ? *regions : boxRegions();
    QByteArray bytes(PuzzleBytes::kSize, '\0');
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, c = i % 9;
        putField(bytes, i, PuzzleBytes::kRegionOffset, static_cast<uint32_t>(groups[i]));
        putField(bytes, i, 4, static_cast<uint32_t>(r));
        putField(bytes, i, 8, static_cast<uint32_t>(c));
        putField(bytes, i, 12, r == c ? 0u : uint32_t(-1));
        putField(bytes, i, 16, r + c == 8 ? 0u : uint32_t(-1));
        putField(bytes, i, 24, uint32_t(c < 8 ? 1 : -8));
        putField(bytes, i, 28, uint32_t(r < 8 ? 9 : -72));
        putField(bytes, i, 32, r == c ? uint32_t(i == 80 ? -80 : 10) : 0u);
        putField(bytes, i, 36, r + c == 8 ? uint32_t(i == 72 ? -64 : 8) : 0u);
        // Group ring: distance to the next member in cell order, the last
        // member back to the first.
        int next = -1, first = -1;
        for (int j = i + 1; j < 81 && next < 0; ++j)
            if (groups[j] == groups[i]) next = j;
        for (int j = 0; j < 81 && first < 0; ++j)
            if (groups[j] == groups[i]) first = j;
        putField(bytes, i, 20, uint32_t((next >= 0 ? next : first) - i));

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

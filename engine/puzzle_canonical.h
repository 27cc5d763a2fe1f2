// Orientations of the grid, the clue consistency check and the canonical form
// (orientation plus renaming of digits and regions by first appearance).
#pragma once

#include <cstdint>

#include "Puzzle.h"

constexpr int kOrientations = 8;

// Where orientation t (0..7) puts the caller's cell (r, c): unchanged, rows
// reversed, columns reversed, half turn, main-diagonal reflection,
// anti-diagonal reflection, quarter turn clockwise, counter-clockwise.
inline void orient_cell(int t, int r, int c, int& outR, int& outC) {
    switch (t & 7) {
        case 0: outR = r, outC = c; break;
        case 1: outR = 8 - r, outC = c; break;
        case 2: outR = r, outC = 8 - c; break;
        case 3: outR = 8 - r, outC = 8 - c; break;
        case 4: outR = c, outC = r; break;
        case 5: outR = 8 - c, outC = 8 - r; break;
        case 6: outR = c, outC = 8 - r; break;
        default: outR = 8 - c, outC = r; break;
    }
}

// out[T_t(r, c)] = in[r][c].
void orient_grid(int t, const int in[9][9], int out[9][9]);

struct CanonicalMapping {
    int32_t transform;        // the chosen orientation 0..7
    int32_t labelToDigit[10];  // caller's digit of each canonical label 1..9; [0] = 0
};

// False when a digit 1..9 repeats in a row, a column, a region (ids 0..8) or,
// with X, a diagonal. Other clue values never clash.
bool clues_are_consistent(ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9]);

// The orientation with the smallest key, its grids relabelled into out*.
CanonicalMapping canonicalize(const int clues[9][9], const int groups[9][9], int outClues[9][9], int outGroups[9][9]);

// canonicalize for outside callers: transform gets t, digitMap (10 entries)
// the canonical label of each digit 1..9. Either pointer may be null.
void canonical_form(const int clues[9][9], const int groups[9][9], int outClues[9][9], int outGroups[9][9],
                    int* transform, int* digitMap);

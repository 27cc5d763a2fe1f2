/*
 * Reduces a 9x9 puzzle to a canonical form: of its orientations, each with digits and regions
 * renamed by first appearance, the one with the smallest key is chosen. canonicalize starts from
 * orientation 0, uses key_smaller to test each later one cheaply, and runs label in full only when
 * that one wins. The result carries the orientation and the label-to-digit table needed to
 * translate back, and canonical_form repackages it for callers that want the opposite mapping.
 * Separately, clues_are_consistent checks the given clues for direct clashes, without trying to
 * solve anything.
 */
#include "puzzle_canonical.h"

#include <cstring>

// `out` must not be the same array as `in`, since cells are written while others are still to be
// read.
void orient_grid(int t, const int in[9][9], int out[9][9]) {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            int r2, c2;
            orient_cell(t, r, c, r2, c2);
            out[r2][c2] = in[r][c];
        }
}

bool clues_are_consistent(ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9]) {
    uint32_t row[9] = {}, col[9] = {}, region[9] = {}, diag[2] = {};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            int d = clues[r][c];
            // Values outside 1 to 9 count as empty cells and never clash.
            if (d < 1 || d > 9) continue;
            uint32_t bit = 1u << d;
            if ((row[r] | col[c]) & bit) return false;
            row[r] |= bit;
            col[c] |= bit;
            int g = groups[r][c];
            // A cell whose group is outside 0 to 8 gets no region check, but its row and column
            // still count.
            if (g >= 0 && g < 9) {
                if (region[g] & bit) return false;
                region[g] |= bit;
            }
            if (adj == ADJACENCY_X) {
                if (r == c) {
                    if (diag[0] & bit) return false;
                    diag[0] |= bit;
                }
                // Separate from the r == c test because the centre cell (4,4) lies on both
                // diagonals.
                if (r + c == 8) {
                    if (diag[1] & bit) return false;
                    diag[1] |= bit;
                }
            }
        }
    return true;
}

namespace {

struct Labelled {
    int clues[9][9];
    int groups[9][9];
    int labelToDigit[10];
    // 81 clue characters, then 81 region characters, then a terminating zero.
    char key[163];
};

// Orients, renames by first appearance and builds the comparison key.
void label(int t, const int clues[9][9], const int groups[9][9], Labelled& out) {
    int oc[9][9], og[9][9];
    orient_grid(t, clues, oc);
    orient_grid(t, groups, og);
    int regionLabel[16], digitLabel[10];
    std::memset(regionLabel, -1, sizeof regionLabel);
    std::memset(digitLabel, 0, sizeof digitLabel);
    int nextRegion = 0, nextDigit = 1;
    for (int i = 0; i < 81; ++i) {
        int g = og[i / 9][i % 9];
        // Must match the clamp in key_smaller. It also keeps the index inside regionLabel;
        // out-of-range groups merge with group 0.
        if (g < 0 || g > 15) g = 0;
        if (regionLabel[g] < 0) regionLabel[g] = nextRegion++;
        int d = oc[i / 9][i % 9];
        if (d >= 1 && d <= 9 && !digitLabel[d]) digitLabel[d] = nextDigit++;
    }
    // Digits absent from the clues take the leftover labels in ascending order, so the renaming is
    // always a full permutation of 1 to 9. If only 7 and then 3 appear, they become 1 and 2, and
    // absent digit 1 becomes 3.
    for (int d = 1; d <= 9; ++d)
        if (!digitLabel[d]) digitLabel[d] = nextDigit++;
    out.labelToDigit[0] = 0;
    // Inverts the renaming: with 7 labelled 1, labelToDigit[1] is 7.
    for (int d = 1; d <= 9; ++d) out.labelToDigit[digitLabel[d]] = d;
    for (int i = 0; i < 81; ++i) {
        int r = i / 9, c = i % 9;
        int d = oc[r][c];
        int g = og[r][c];
        if (g < 0 || g > 15) g = 0;
        out.clues[r][c] = d >= 1 && d <= 9 ? digitLabel[d] : 0;
        out.groups[r][c] = regionLabel[g];
        out.key[i] = static_cast<char>('0' + out.clues[r][c]);
        out.key[81 + i] = static_cast<char>('0' + out.groups[r][c]);
    }
    out.key[162] = 0;
}

// source[t][j]: the caller's cell that orientation t moves to cell j.
struct Sources {
    uint8_t cell[kOrientations][81];
    Sources() {
        for (int t = 0; t < kOrientations; ++t)
            for (int i = 0; i < 81; ++i) {
                int r2, c2;
                orient_cell(t, i / 9, i % 9, r2, c2);
                // Stored by destination, so key_smaller can walk an oriented grid in reading order
                // without building it.
                cell[t][r2 * 9 + c2] = static_cast<uint8_t>(i);
            }
    }
};
const Sources kSources;

// Whether orientation t's key is smaller than `key`, built only as far as
// the first character that differs (most orientations differ early).
bool key_smaller(int t, const int clues[9][9], const int groups[9][9], const char* key) {
    const uint8_t* src = kSources.cell[t];
    int digitLabel[10] = {};
    int nextDigit = 1;
    for (int i = 0; i < 81; ++i) {
        const int d = clues[src[i] / 9][src[i] % 9];
        int l = 0;
        if (d >= 1 && d <= 9) l = digitLabel[d] ? digitLabel[d] : (digitLabel[d] = nextDigit++);
        const char ch = static_cast<char>('0' + l);
        if (ch != key[i]) return static_cast<unsigned char>(ch) < static_cast<unsigned char>(key[i]);
    }
    // Reached only when all 81 clue characters tie, so regions merely break ties between equal
    // clue patterns.
    int regionLabel[16];
    std::memset(regionLabel, -1, sizeof regionLabel);
    int nextRegion = 0;
    for (int i = 0; i < 81; ++i) {
        int g = groups[src[i] / 9][src[i] % 9];
        if (g < 0 || g > 15) g = 0;
        if (regionLabel[g] < 0) regionLabel[g] = nextRegion++;
        const char ch = static_cast<char>('0' + regionLabel[g]);
        if (ch != key[81 + i]) return static_cast<unsigned char>(ch) < static_cast<unsigned char>(key[81 + i]);
    }
    // Equal keys are not smaller, so the lowest-numbered orientation wins a tie.
    return false;
}

}  // namespace

CanonicalMapping canonicalize(const int clues[9][9], const int groups[9][9], int outClues[9][9], int outGroups[9][9]) {
    Labelled best;
    int bestT = 0;
    label(0, clues, groups, best);
    for (int t = 1; t < kOrientations; ++t) {
        if (!key_smaller(t, clues, groups, best.key)) continue;
        label(t, clues, groups, best);
        bestT = t;
    }
    // The inputs are no longer read from here on, so the output arrays may be the input arrays
    // themselves.
    std::memcpy(outClues, best.clues, sizeof best.clues);
    std::memcpy(outGroups, best.groups, sizeof best.groups);
    CanonicalMapping m{};
    m.transform = bestT;
    std::memcpy(m.labelToDigit, best.labelToDigit, sizeof m.labelToDigit);
    return m;
}

// `transform` and `digitMap` may each be null. `digitMap` needs room for 10 entries and goes from
// the caller's digit to its canonical label, with 0 staying 0.
void canonical_form(const int clues[9][9], const int groups[9][9], int outClues[9][9], int outGroups[9][9],
                    int* transform, int* digitMap) {
    CanonicalMapping m = canonicalize(clues, groups, outClues, outGroups);
    if (transform) *transform = m.transform;
    if (digitMap) {
        for (int i = 0; i < 10; ++i) digitMap[i] = 0;
        for (int label = 1; label <= 9; ++label) digitMap[m.labelToDigit[label]] = label;
    }
}

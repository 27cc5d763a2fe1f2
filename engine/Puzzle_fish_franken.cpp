// Franken fish: single-digit fish whose base or cover sets mix lines with
// groups. Fourteen shapes are tried in a fixed order; the first one that
// removes a candidate ends the step.
#include <algorithm>

#include "Puzzle.h"
#include "fish_cells.h"
#include "sudoku_combinations.h"

using fish::CellSet;
using fish::union_of;

namespace {

// baseLines, baseGroups, coverLines, coverGroups
constexpr Puzzle::FRANKEN_PATTERN franken_patterns[14] = {
    {3, 0, 1, 2}, {3, 0, 2, 1}, {2, 1, 3, 0}, {1, 2, 3, 0}, {4, 0, 1, 3}, {4, 0, 2, 2}, {4, 0, 3, 1},
    {3, 1, 4, 0}, {2, 2, 4, 0}, {1, 3, 4, 0}, {3, 0, 0, 3}, {0, 3, 3, 0}, {4, 0, 0, 4}, {0, 4, 4, 0},
};

inline DIMENSION cross_kind(DIMENSION d) { return d == DIM_ROW ? DIM_COL : DIM_ROW; }

// True when some line of the chosen lines (kind row or column) shares a cell
// with some of the chosen groups.
inline bool lines_meet_groups(const Puzzle& p, DIMENSION kind, const int* lines, const int* linePick, int nl,
                              const int* groups, const int* groupPick, int ng) {
    for (int i = 0; i < nl; ++i)
        for (int j = 0; j < ng; ++j)
            if (p.houseMeetsGroup[kind - 1][lines[linePick[i]]][groups[groupPick[j]]]) return true;
    return false;
}

}  // namespace

bool Puzzle::simplify_once_franken_fish_for_digit(unsigned bit, int nLines, int nGroups, int lists[3][9]) {
    for (const FRANKEN_PATTERN& p : franken_patterns) {
        if (std::max(p.baseLines, p.coverLines) > nLines || std::max(p.baseGroups, p.coverGroups) > nGroups)
            continue;
        for (DIMENSION d : {DIM_ROW, DIM_COL}) {
            const bool hit = p.baseGroups == 0 ? simplify_franken_defining_lines_only(bit, nLines, nGroups, lists, p, d)
                                               : simplify_franken_secondary_lines_only(bit, nLines, nGroups, lists, p, d);
            if (hit) return true;
        }
    }
    return false;
}

bool Puzzle::simplify_franken_defining_lines_only(unsigned bit, int nLines, int nGroups, int lists[3][9],
                                                  FRANKEN_PATTERN pattern, DIMENSION d) {
    const DIMENSION c = cross_kind(d);
    fish::DigitMap map;
    fish::map_digit(*this, bit, map);

    const int nB = n_combinations(nLines, pattern.baseLines);
    const int nL = n_combinations(nLines, pattern.coverLines);
    const int nG = n_combinations(nGroups, pattern.coverGroups);
    for (int b = 0; b < nB; ++b) {
        const CellSet base =
            union_of(map.house[d], lists[d], combination_for_combnumber(nLines, pattern.baseLines, b), pattern.baseLines);
        const CellSet baseHolds = base & map.holds;
        for (int l = 0; l < nL; ++l) {
            const int* L = combination_for_combnumber(nLines, pattern.coverLines, l);
            const CellSet lines = union_of(map.house[c], lists[c], L, pattern.coverLines);
            for (int g = 0; g < nG; ++g) {
                const int* G = combination_for_combnumber(nGroups, pattern.coverGroups, g);
                // Cover sets must not overlap.
                if (lines_meet_groups(*this, c, lists[c], L, pattern.coverLines, lists[DIM_GROUP], G,
                                      pattern.coverGroups))
                    continue;
                const CellSet cover = lines | union_of(map.house[DIM_GROUP], lists[DIM_GROUP], G, pattern.coverGroups);
                if (baseHolds & ~cover) continue;
                if (fish::clear_digit(*this, cover & map.holds & ~base, bit)) return true;
            }
        }
    }
    return false;
}

bool Puzzle::simplify_franken_secondary_lines_only(unsigned bit, int nLines, int nGroups, int lists[3][9],
                                                   FRANKEN_PATTERN pattern, DIMENSION d) {
    const DIMENSION c = cross_kind(d);
    fish::DigitMap map;
    fish::map_digit(*this, bit, map);

    const int nB = n_combinations(nLines, pattern.baseLines);
    const int nH = n_combinations(nGroups, pattern.baseGroups);
    const int nL = n_combinations(nLines, pattern.coverLines);
    for (int b = 0; b < nB; ++b) {
        const int* B = combination_for_combnumber(nLines, pattern.baseLines, b);
        const CellSet lines = union_of(map.house[d], lists[d], B, pattern.baseLines);
        for (int h = 0; h < nH; ++h) {
            const int* H = combination_for_combnumber(nGroups, pattern.baseGroups, h);
            // Base sets must not overlap.
            if (lines_meet_groups(*this, d, lists[d], B, pattern.baseLines, lists[DIM_GROUP], H, pattern.baseGroups))
                continue;
            const CellSet base = lines | union_of(map.house[DIM_GROUP], lists[DIM_GROUP], H, pattern.baseGroups);
            const CellSet baseHolds = base & map.holds;
            for (int l = 0; l < nL; ++l) {
                const CellSet cover = union_of(map.house[c], lists[c], combination_for_combnumber(nLines, pattern.coverLines, l),
                                               pattern.coverLines);
                if (baseHolds & ~cover) continue;
                if (fish::clear_digit(*this, cover & map.holds & ~base, bit)) return true;
            }
        }
    }
    return false;
}

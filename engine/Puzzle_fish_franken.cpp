// Franken fish: single-digit fish whose base or cover sets mix lines with
// groups. Fourteen shapes are tried in a fixed order; the first one that
// removes a candidate ends the step.
#include <algorithm>

#include "Puzzle.h"
#include "fish_cells.h"

using fish::CellSet;

namespace {

// baseLines, baseGroups, coverLines, coverGroups
constexpr Puzzle::FRANKEN_PATTERN franken_patterns[14] = {
    {3, 0, 1, 2}, {3, 0, 2, 1}, {2, 1, 3, 0}, {1, 2, 3, 0}, {4, 0, 1, 3}, {4, 0, 2, 2}, {4, 0, 3, 1},
    {3, 1, 4, 0}, {2, 2, 4, 0}, {1, 3, 4, 0}, {3, 0, 0, 3}, {0, 3, 3, 0}, {4, 0, 0, 4}, {0, 4, 4, 0},
};

inline DIMENSION cross_kind(DIMENSION d) { return d == DIM_ROW ? DIM_COL : DIM_ROW; }

// For each listed line of the kind, the positions of the listed groups that
// share a cell with it.
inline void groups_met_by_lines(const Puzzle& p, DIMENSION kind, const int* lines, int nLines, const int* groups,
                                int nGroups, uint32_t* out) {
    for (int i = 0; i < nLines; ++i) {
        out[i] = 0;
        for (int j = 0; j < nGroups; ++j)
            if (p.houseMeetsGroup[kind - 1][lines[i]][groups[j]]) out[i] |= 1u << j;
    }
}

inline uint32_t union_of_masks(const uint32_t* perPosition, uint32_t positions) {
    uint32_t m = 0;
    for (; positions; positions &= positions - 1) m |= perPosition[__builtin_ctz(positions)];
    return m;
}

// What one digit's franken search reads of the board, gathered once per digit
// since the board does not change until a shape eliminates.
struct FrankenDigit {
    fish::DigitMap map;
    uint32_t groupsMet[3][9];  // by line kind (rows, columns): groups_met_by_lines
    bool metReady[3] = {};
    const uint32_t* groups_met(const Puzzle& p, DIMENSION kind, const int lists[3][9], int nLines, int nGroups) {
        if (!metReady[kind]) {
            groups_met_by_lines(p, kind, lists[kind], nLines, lists[DIM_GROUP], nGroups, groupsMet[kind]);
            metReady[kind] = true;
        }
        return groupsMet[kind];
    }
};

// Whether some k-subset of the positions in `avail` contains `need` and, when
// `mustMeet` is set, meets `meet`: the test the subset loops apply one by one,
// answered for all of them at once so that a loop with no match is skipped.
inline bool some_subset_fits(uint32_t avail, int k, uint32_t need, bool mustMeet, uint32_t meet) {
    if (!fish::contains(avail, need)) return false;
    const int nNeed = fish::count_positions(need);
    if (nNeed > k || fish::count_positions(avail) < k) return false;
    if (!mustMeet || (need & meet)) return true;
    return nNeed < k && (avail & ~need & meet) != 0;
}

// With one cover group g, the unchosen cross lines may hold groups inside
// {g} only: every line with another group must be among the chosen ones.
// Whether some g (or none) leaves at most `coverLines` lines to choose.
inline bool some_single_group_fits(const uint32_t* groupsPerLine, int nLines, int nGroups, uint32_t groupsAlways,
                                   uint32_t forced, int coverLines) {
    uint32_t linesOf[9] = {};  // per group position, the cross lines holding it
    for (int x = 0; x < nLines; ++x)
        for (uint32_t g = groupsPerLine[x]; g; g &= g - 1) linesOf[__builtin_ctz(g)] |= 1u << x;
    // Lines of all groups but one, from prefix and suffix unions.
    uint32_t butOne[9];
    uint32_t prefix = 0;
    for (int g = 0; g < nGroups; ++g) {
        butOne[g] = prefix;
        prefix |= linesOf[g];
    }
    uint32_t suffix = 0;
    for (int g = nGroups - 1; g >= 0; --g) {
        butOne[g] |= suffix;
        suffix |= linesOf[g];
    }
    if (groupsAlways) return fish::count_positions(forced | butOne[__builtin_ctz(groupsAlways)]) <= coverLines;
    if (fish::count_positions(forced | prefix) <= coverLines) return true;
    for (int g = 0; g < nGroups; ++g)
        if (fish::count_positions(forced | butOne[g]) <= coverLines) return true;
    return false;
}

bool defining_lines_only(Puzzle& P, FrankenDigit& fd, unsigned bit, int nLines, int nGroups, int lists[3][9],
                         Puzzle::FRANKEN_PATTERN pattern, DIMENSION d) {
    const DIMENSION c = cross_kind(d);
    const fish::DigitMap& map = fd.map;
    const CellSet* baseLines = map.house[d];
    const CellSet* crossLines = map.house[c];
    const CellSet* groups = map.house[DIM_GROUP];
    const uint32_t* groupsMet = fd.groups_met(P, c, lists, nLines, nGroups);

    // For each listed base line and each listed cross line, the group (as a
    // bit of its list position) of their common cell when it holds the digit;
    // per base line, the same for its candidates on unlisted cross lines.
    // kUnlisted marks a candidate whose group is not listed.
    constexpr uint32_t kUnlisted = 1u << 31;
    uint32_t groupBit[9] = {};
    for (int i = 0; i < 9; ++i) groupBit[i] = kUnlisted;
    for (int j = 0; j < nGroups; ++j) groupBit[lists[DIM_GROUP][j]] = 1u << j;
    uint32_t atCross[9][9] = {};
    uint32_t offCross[9] = {};
    for (int b = 0; b < nLines; ++b) {
        bool listed[9] = {};
        for (int x = 0; x < nLines; ++x) {
            listed[lists[c][x]] = true;
            const int i = d == DIM_ROW ? lists[d][b] * 9 + lists[c][x] : lists[c][x] * 9 + lists[d][b];
            if ((map.holds >> i) & 1) atCross[b][x] = groupBit[P.cells[i].group];
        }
        for (int x = 0; x < 9; ++x) {
            if (listed[x]) continue;
            const int i = d == DIM_ROW ? lists[d][b] * 9 + x : x * 9 + lists[d][b];
            if ((map.holds >> i) & 1) offCross[b] |= groupBit[P.cells[i].group];
        }
    }

    const fish::Subsets lineSubsets = fish::subsets(nLines, pattern.coverLines);
    const fish::Subsets groupSubsets = fish::subsets(nGroups, pattern.coverGroups);
    const uint32_t allLines = (1u << nLines) - 1;
    const uint32_t allGroups = (1u << nGroups) - 1;
    for (const uint16_t basePick : fish::subsets(nLines, pattern.baseLines)) {
        // Per listed cross line, the groups that must cover the base
        // candidates on it when the line is not chosen; a line with a
        // candidate in an unlisted group must be chosen. Candidates on
        // unlisted cross lines need their groups in any case.
        uint32_t groupsPerLine[9] = {};
        uint32_t groupsAlways = 0;
        for (uint32_t bs = basePick; bs; bs &= bs - 1) {
            const int b = __builtin_ctz(bs);
            groupsAlways |= offCross[b];
            for (int x = 0; x < nLines; ++x) groupsPerLine[x] |= atCross[b][x];
        }
        if (groupsAlways & kUnlisted) continue;
        uint32_t mustLines = 0;
        for (int x = 0; x < nLines; ++x)
            if (groupsPerLine[x] & kUnlisted) {
                mustLines |= 1u << x;
                groupsPerLine[x] &= ~kUnlisted;
            }
        // Every cover group stands for itself: more needed ones than that
        // rule out every line choice.
        if (fish::count_positions(groupsAlways) > pattern.coverGroups) continue;
        // A cross line left unchosen hands its groups to the cover groups, so
        // one with more groups than those can hold must be chosen as well.
        uint32_t forced = mustLines;
        for (int x = 0; x < nLines; ++x)
            if (fish::count_positions(groupsPerLine[x] | groupsAlways) > pattern.coverGroups) forced |= 1u << x;
        if (fish::count_positions(forced) > pattern.coverLines) continue;
        if (pattern.coverGroups == 1 && !some_single_group_fits(groupsPerLine, nLines, nGroups, groupsAlways, forced,
                                                               pattern.coverLines))
            continue;
        // Unions of groupsPerLine over the unchosen lines: with one line
        // chosen, the union of all but one position (from prefix and suffix
        // unions); otherwise looked up in two halves (positions 0-4 and 5-8).
        uint32_t lowUnion[32], highUnion[16];
        uint32_t allButOne[9];
        if (pattern.coverLines <= 1) {
            uint32_t prefix = 0;
            for (int x = 0; x < nLines; ++x) {
                allButOne[x] = prefix;
                prefix |= groupsPerLine[x];
            }
            uint32_t suffix = 0;
            for (int x = nLines - 1; x >= 0; --x) {
                allButOne[x] |= suffix;
                suffix |= groupsPerLine[x];
            }
            lowUnion[0] = prefix;  // no line chosen: all of them
        } else {
            lowUnion[0] = highUnion[0] = 0;
            for (uint32_t m = 1; m < 32; ++m) lowUnion[m] = lowUnion[m & (m - 1)] | groupsPerLine[__builtin_ctz(m)];
            for (uint32_t m = 1; m < 16; ++m)
                highUnion[m] = highUnion[m & (m - 1)] | groupsPerLine[5 + __builtin_ctz(m)];
        }
        bool outsideReady = false;
        CellSet base = 0, outside = 0;
        uint32_t linesLosing = 0, groupsLosing = 0;
        for (const uint16_t linePick : lineSubsets) {
            if (!fish::contains(linePick, mustLines)) continue;
            // Groups that must be chosen to cover what the lines leave.
            uint32_t needGroups = groupsAlways;
            if (pattern.coverLines > 1) {
                const uint32_t rest = allLines & ~linePick;
                needGroups |= lowUnion[rest & 31] | highUnion[rest >> 5];
            } else {
                needGroups |= linePick ? allButOne[__builtin_ctz(linePick)] : lowUnion[0];
            }
            if (fish::count_positions(needGroups) > pattern.coverGroups) continue;
            if (!outsideReady) {
                base = fish::union_at(baseLines, lists[d], basePick);
                outside = map.holds & ~base;  // what a cover set could lose
                linesLosing = fish::positions_meeting(crossLines, lists[c], nLines, outside);
                groupsLosing = fish::positions_meeting(groups, lists[DIM_GROUP], nGroups, outside);
                outsideReady = true;
            }
            const uint32_t overlapping = union_of_masks(groupsMet, linePick);
            const bool linesLose = (linePick & linesLosing) != 0;
            if (!some_subset_fits(allGroups & ~overlapping, pattern.coverGroups, needGroups, !linesLose, groupsLosing))
                continue;
            for (const uint16_t groupPick : groupSubsets) {
                // Cover sets must not overlap.
                if (groupPick & overlapping) continue;
                if (!fish::contains(groupPick, needGroups)) continue;
                if (!linesLose && !(groupPick & groupsLosing)) continue;
                const CellSet cover = fish::union_at(crossLines, lists[c], linePick) |
                                      fish::union_at(groups, lists[DIM_GROUP], groupPick);
                return fish::clear_digit(P, cover & outside, bit);
            }
        }
    }
    return false;
}

bool secondary_lines_only(Puzzle& P, FrankenDigit& fd, unsigned bit, int nLines, int nGroups, int lists[3][9],
                          Puzzle::FRANKEN_PATTERN pattern, DIMENSION d) {
    const DIMENSION c = cross_kind(d);
    const fish::DigitMap& map = fd.map;
    const CellSet* baseLines = map.house[d];
    const CellSet* crossLines = map.house[c];
    const CellSet* groups = map.house[DIM_GROUP];
    const uint32_t* groupsMet = fd.groups_met(P, d, lists, nLines, nGroups);

    const fish::Subsets groupSubsets = fish::subsets(nGroups, pattern.baseGroups);
    const fish::Subsets lineSubsets = fish::subsets(nLines, pattern.coverLines);
    const uint32_t allLines = (1u << nLines) - 1;
    // The cover lines a base set's candidates touch are the union of what
    // each base house's candidates touch, and they all lie on listed lines
    // only when each house's do: per listed group, gathered once.
    uint32_t groupNeed[9] = {};
    uint32_t groupsOffList = 0;  // positions of groups with a candidate on an unlisted cover line
    for (int j = 0; j < nGroups; ++j)
        if (!fish::positions_touching(crossLines, lists[c], nLines, groups[lists[DIM_GROUP][j]] & map.holds,
                                      groupNeed[j]))
            groupsOffList |= 1u << j;
    for (const uint16_t basePick : fish::subsets(nLines, pattern.baseLines)) {
        const CellSet lines = fish::union_at(baseLines, lists[d], basePick);
        uint32_t lineNeed;
        if (!fish::positions_touching(crossLines, lists[c], nLines, lines & map.holds, lineNeed)) continue;
        if (fish::count_positions(lineNeed) > pattern.coverLines) continue;
        const uint32_t overlapping = union_of_masks(groupsMet, basePick);
        for (const uint16_t groupPick : groupSubsets) {
            // Base sets must not overlap.
            if (groupPick & overlapping) continue;
            // Cover lines that must all be chosen.
            if (groupPick & groupsOffList) continue;
            const uint32_t needLines = lineNeed | union_of_masks(groupNeed, groupPick);
            if (fish::count_positions(needLines) > pattern.coverLines) continue;
            const CellSet base = lines | fish::union_at(groups, lists[DIM_GROUP], groupPick);
            const CellSet outside = map.holds & ~base;
            const uint32_t linesLosing = fish::positions_meeting(crossLines, lists[c], nLines, outside);
            if (!some_subset_fits(allLines, pattern.coverLines, needLines, true, linesLosing)) continue;
            for (const uint16_t coverPick : lineSubsets) {
                if (!fish::contains(coverPick, needLines) || !(coverPick & linesLosing)) continue;
                return fish::clear_digit(P, fish::union_at(crossLines, lists[c], coverPick) & outside, bit);
            }
        }
    }
    return false;
}

}  // namespace

bool Puzzle::simplify_once_franken_fish_for_digit(unsigned bit, int nLines, int nGroups, int lists[3][9]) {
    FrankenDigit fd;
    fish::map_digit(*this, bit, fd.map);
    for (const FRANKEN_PATTERN& p : franken_patterns) {
        if (std::max(p.baseLines, p.coverLines) > nLines || std::max(p.baseGroups, p.coverGroups) > nGroups)
            continue;
        for (DIMENSION d : {DIM_ROW, DIM_COL}) {
            const bool hit = p.baseGroups == 0 ? defining_lines_only(*this, fd, bit, nLines, nGroups, lists, p, d)
                                               : secondary_lines_only(*this, fd, bit, nLines, nGroups, lists, p, d);
            if (hit) return true;
        }
    }
    return false;
}

bool Puzzle::simplify_franken_defining_lines_only(unsigned bit, int nLines, int nGroups, int lists[3][9],
                                                  FRANKEN_PATTERN pattern, DIMENSION d) {
    FrankenDigit fd;
    fish::map_digit(*this, bit, fd.map);
    return defining_lines_only(*this, fd, bit, nLines, nGroups, lists, pattern, d);
}

bool Puzzle::simplify_franken_secondary_lines_only(unsigned bit, int nLines, int nGroups, int lists[3][9],
                                                   FRANKEN_PATTERN pattern, DIMENSION d) {
    FrankenDigit fd;
    fish::map_digit(*this, bit, fd.map);
    return secondary_lines_only(*this, fd, bit, nLines, nGroups, lists, pattern, d);
}

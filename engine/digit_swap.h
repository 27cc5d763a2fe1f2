// Second solutions by exchanging two digits: a test that clues leave a grid
// open, in microseconds and without any search.
#pragma once

#include <cstdint>

// Every house holds one cell of each digit a and b. Joining those two cells
// in every house splits the eighteen cells of a and b into parts, and
// exchanging a and b inside any one part leaves every house whole: a part
// without a clue means the clues allow a second solution.
struct DigitSwapParts {
    using CellSet = unsigned __int128;  // bit i: cell i
    int count = 0;
    CellSet part[36 * 9];

    // From a complete solution (digits 1..9) and its region map (ids 0..8);
    // x adds the two diagonals as houses.
    void build(const int solution[81], const int groups[81], bool x);
    bool clue_free(CellSet clues) const {
        for (int k = 0; k < count; ++k)
            if ((part[k] & clues) == 0) return true;
        return false;
    }
};

// Second completions known for one solution: its digit exchanges, and the
// cells where each completion found by a search differs from it. Clues that
// miss all cells of one of them allow that second completion too, so later
// clue sets on the same solution are settled without a search.
struct KnownOpenings {
    using CellSet = DigitSwapParts::CellSet;
    static constexpr int kFoundRoom = 256;

    // Starts over unless the solution, map and variant are the ones tracked.
    void track(const int solution[81], const int groups[81], bool x);
    bool open(CellSet clues) const {
        if (swaps.clue_free(clues)) return true;
        for (int k = 0; k < nFound; ++k)
            if ((found[k] & clues) == 0) return true;
        return false;
    }
    // Stores where a completion differs from the solution, split into the
    // parts that can change on their own (the oldest go when full).
    void add(const int completion[81]);
    int found_count() const { return nFound; }
    CellSet found_part(int k) const { return found[k]; }

private:
    int key[2 * 81 + 1] = {};
    bool valid = false;
    DigitSwapParts swaps;
    CellSet found[kFoundRoom] = {};
    int nFound = 0, nextFound = 0;
};

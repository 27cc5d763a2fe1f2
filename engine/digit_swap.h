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

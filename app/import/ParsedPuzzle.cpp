/*
 * Counts a parsed puzzle's clues, derives its X variant and supplies the shared box map.
 */
#include "import/ParsedPuzzle.h"

#include <algorithm>

int ParsedPuzzle::nClues() const {
    return int(std::count_if(clues.begin(), clues.end(), [](int c) { return c != 0; }));
}

ParsedPuzzle ParsedPuzzle::asXSudoku() const {
    ParsedPuzzle copy = *this;
    copy.adjType = SudokuAdjType::xSudoku;
    copy.savedGame.reset();
    return copy;
}

const std::array<int, 81>& boxGroupMap() {
    static const std::array<int, 81> map = [] {
        std::array<int, 81> m{};
        // Cell 40 gives (40 / 27) * 3 + (40 % 9) / 3 = 3 + 1 = 4.
        for (int cell = 0; cell < 81; ++cell) m[size_t(cell)] = (cell / 27) * 3 + (cell % 9) / 3;
        return m;
    }();
    return map;
}

// The committed positions on which each of the solver's moves is the first
// productive one (mined from 17-clue and engine-generated puzzles with a
// backtracking solution as the oracle).
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "../../tools/solve_corpus/corpus.h"

namespace hints_test {

struct MovePosition {
    std::string move;
    CandidateGrid grid;
};

inline std::vector<MovePosition> loadMovePositions(const std::string& file = "hints_move_positions.txt") {
    std::vector<MovePosition> out;
    std::ifstream in(std::string(APP_FIXTURE_DIR) + "/" + file);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        if (auto g = parsePositionLine(line.substr(tab + 1))) out.push_back({line.substr(0, tab), *g});
    }
    return out;
}

}  // namespace hints_test

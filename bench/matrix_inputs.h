// The counting benchmarks' inputs: the plain box map's compiled constraints,
// each puzzle's clues as placed candidates, and every candidate open.
#pragma once

#include <string>
#include <vector>

#include "matrix_engine.h"

inline matrix_engine::OpsHandle box_map_ops() {
    int groups[9][9];
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) groups[r][c] = r / 3 * 3 + c / 3;
    return matrix_engine::compile(false, groups);
}

inline std::vector<matrix_engine::Vec> placed_clues(const std::vector<std::string>& lines) {
    std::vector<matrix_engine::Vec> placed(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
        for (int i = 0; i < 81; ++i)
            if (lines[k][i] >= '1' && lines[k][i] <= '9')
                placed[k].set(matrix_engine::candidate_index(i, lines[k][i] - '0'));
    return placed;
}

inline matrix_engine::Vec all_candidates() {
    matrix_engine::Vec all;
    for (int i = 0; i < matrix_engine::kCandidateCount; ++i) all.set(i);
    return all;
}

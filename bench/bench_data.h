// The 17-clue puzzles the benchmarks run on: the shared public set when it is
// there, else the small fixture committed with the engine tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> load_sudoku17_lines(size_t limit = SIZE_MAX,
                                                     const char* fixture = "sudoku17_sample.txt") {
    std::vector<std::string> lines;
    // The shared data folder sits beside the checkout; a worktree elsewhere names it in the environment.
    const char* env = std::getenv("SHARED_DATA_DIR");
    for (std::string path : {std::string(env ? env : SHARED_DATA_DIR) + "/sudoku17.txt",
                             std::string(ENGINE_FIXTURE_DIR) + "/" + fixture}) {
        std::ifstream in(path);
        for (std::string s; lines.size() < limit && std::getline(in, s);)
            if (s.size() >= 81 && s[0] != '#') lines.push_back(s.substr(0, 81));
        if (!lines.empty()) {
            std::fprintf(stderr, "%zu puzzles from %s\n", lines.size(), path.c_str());
            break;
        }
    }
    return lines;
}

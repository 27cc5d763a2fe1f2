// The 17-clue puzzles the benchmarks run on: the shared public set. A figure
// measured on some other file is not the figure asked for, so a benchmark
// whose data is missing says so and stops; only a benchmark that names a
// committed fixture (its figure does not depend on which puzzles) uses one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// The shared data folder sits beside the checkout; a clone elsewhere names it in the environment.
inline std::string shared_data_file(const char* name) {
    const char* env = std::getenv("SHARED_DATA_DIR");
    return std::string(env && *env ? env : SHARED_DATA_DIR) + "/" + name;
}

// Exits with status 2 when the file is missing or holds no puzzle.
inline std::vector<std::string> load_sudoku17_lines(size_t limit = SIZE_MAX, const char* fixture = nullptr) {
    const std::string path =
        fixture ? std::string(ENGINE_FIXTURE_DIR) + "/" + fixture : shared_data_file("sudoku17.txt");
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string s; lines.size() < limit && std::getline(in, s);)
        if (s.size() >= 81 && s[0] != '#') lines.push_back(s.substr(0, 81));
    if (lines.empty()) {
        std::fprintf(stderr,
                     "benchmark data missing: no puzzle in %s\n"
                     "(set SHARED_DATA_DIR to the folder that holds sudoku17.txt)\n",
                     path.c_str());
        std::exit(2);
    }
    std::fprintf(stderr, "measured on %zu puzzles from %s\n", lines.size(), path.c_str());
    return lines;
}

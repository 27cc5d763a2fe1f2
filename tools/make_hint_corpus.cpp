// Writes engine-generated puzzles of all four kinds in the hint solver's
// corpus format (tools/solve_corpus/corpus.h): the committed sample that the
// solver's corpus test runs over.
//
//   make_hint_corpus <group maps dir> <puzzles per kind and level> [levels...] > sample.txt
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gridcore.h"

// Runs each combination of map flag, x flag and level, asks the engine for count puzzles per
// combination and prints one line per success. Only puzzle lines and the header go to stdout;
// usage and failures go to stderr, so redirected output stays parseable. A failed generation is
// reported and skipped, not retried, so a combination may end up with fewer than count lines.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <group maps dir> <count> [levels...]\n", argv[0]);
        return 2;
    }
    sudoku_set_group_maps_dir(argv[1]);
    // atoi gives 0 for text that is not a number, so such a count prints the header alone.
    const int count = std::atoi(argv[2]);
    std::vector<unsigned> levels;
    for (int i = 3; i < argc; ++i) levels.push_back(static_cast<unsigned>(std::atoi(argv[i])));
    if (levels.empty()) levels = {5, 7, 9};
    std::printf("# engine-generated puzzles: clues, region ids, x flag\n");
    for (int map = 0; map <= 1; ++map)
        for (int adj = 0; adj <= 1; ++adj)
            for (unsigned level : levels)
                for (int n = 0; n < count; ++n) {
                    Puzzle* p = sudoku_new();
                    sudoku_set_deadline_ms(p, 20000);
                    if (!sudoku_generate(p, map, adj, level, 0)) {
                        std::fprintf(stderr, "generation failed: map %d adj %d level %u\n", map, adj, level);
                        sudoku_free(p);
                        continue;
                    }
                    std::string clues, regions;
                    for (int i = 0; i < 81; ++i) {
                        _SudokuCellNative c{};
                        sudoku_get_cell(p, i, &c);
                        clues += c.given ? static_cast<char>('0' + c.digit) : '.';
                        regions += static_cast<char>('0' + c.group);
                    }
                    // A dash holds the place of an absent field, so a line has three columns
                    // whatever the kind.
                    std::printf("%s %s %s\n", clues.c_str(), map ? regions.c_str() : "-", adj ? "x" : "-");
                    std::fflush(stdout);
                    sudoku_free(p);
                }
    return 0;
}

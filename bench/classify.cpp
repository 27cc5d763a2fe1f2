// Classifications per second on 17-clue puzzles (no node budget, as the C
// classification calls run them).
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "puzzle_classify.h"

namespace {

void BM_Classify17(benchmark::State& state) {
    static const std::vector<std::string> lines = load_sudoku17_lines();
    if (lines.empty()) {
        state.SkipWithError("no puzzle file");
        return;
    }
    int groups[9][9];
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) groups[r][c] = r / 3 * 3 + c / 3;
    std::size_t k = 0, unique = 0;
    for (auto _ : state) {
        int clues[9][9];
        for (int i = 0; i < 81; ++i) {
            char ch = lines[k][i];
            clues[i / 9][i % 9] = ch >= '1' && ch <= '9' ? ch - '0' : 0;
        }
        ClassifyResult r = classify_puzzle(MAP_SQUARE, ADJACENCY_REGULAR, clues, groups, 0);
        unique += r.unique;
        benchmark::DoNotOptimize(r);
        if (++k == lines.size()) k = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["classifications/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["unique"] = static_cast<double>(unique) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Classify17)->MinTime(3.0);

}  // namespace

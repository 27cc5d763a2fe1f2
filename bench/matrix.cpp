// Completion counts per second on 17-clue puzzles (limit 2, as the classifier
// asks: every puzzle is searched to the end to prove it unique).
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "matrix_engine.h"
#include "matrix_inputs.h"

namespace {

// Times one uniqueness check per iteration. The puzzle lines load once, on first use, and are
// turned into placed candidates before timing starts, so the loop holds little but the search
// itself. Iterations walk the list in order and wrap at its end, and the counters are averages
// over iterations.
const std::vector<std::string>& puzzles() {
    static const std::vector<std::string> lines = load_sudoku17_lines();
    return lines;
}

void BM_CountCompletions17(benchmark::State& state) {
    const auto& lines = puzzles();
    if (lines.empty()) {
        state.SkipWithError("no puzzle file");
        return;
    }
    const matrix_engine::OpsHandle ops = box_map_ops();
    const std::vector<matrix_engine::Vec> placed = placed_clues(lines);
    const matrix_engine::Vec all = all_candidates();

    std::size_t k = 0, unique = 0;
    long nodes = 0;
    int solutions[2][81];
    for (auto _ : state) {
        // The search counts this budget down, so it is refilled for each puzzle and what is gone
        // afterwards is the nodes spent. At 2^62 it never cuts a search short.
        long budget = 1L << 62;
        int n = matrix_engine::count_completions_collect(*ops, all, placed[k], 2, solutions, 0, budget);
        nodes += (1L << 62) - budget;
        unique += n == 1;
        benchmark::DoNotOptimize(solutions);
        if (++k == lines.size()) k = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["puzzles/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["nodes/puzzle"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
    state.counters["unique"] = static_cast<double>(unique) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CountCompletions17)->MinTime(3.0);

}  // namespace

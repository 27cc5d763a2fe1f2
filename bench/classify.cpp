// Classifications per second on 17-clue puzzles (no node budget, as the C
// classification calls run them).
#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "matrix_engine.h"
#include "puzzle_classify.h"

namespace {

// Each iteration classifies one puzzle and steps to the next, wrapping at the end of the list, so
// the rate averages over the file. Turning the text into a clue grid happens inside the timed loop
// and counts towards the figure.
void BM_Classify17(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the file is read and announced on the first call alone.
    static const std::vector<std::string> lines = load_sudoku17_lines();
    if (lines.empty()) {
        state.SkipWithError("no puzzle file");
        return;
    }
    int groups[9][9];
    // Numbers the boxes 0 to 8 row by row: row 4, column 7 gives 4 / 3 * 3 + 7 / 3 = 5.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) groups[r][c] = r / 3 * 3 + c / 3;
    std::size_t k = 0, unique = 0;
    for (auto _ : state) {
        int clues[9][9];
        for (int i = 0; i < 81; ++i) {
            char ch = lines[k][i];
            // Any character other than 1 to 9, such as a dot or a zero, becomes 0, an empty cell.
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
    // A share between 0 and 1, not a count.
    state.counters["unique"] = static_cast<double>(unique) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Classify17)->MinTime(3.0);

// Region maps drawn from the shipped group-map files.
const char* const kJigsaws[] = {
    "001111122300012224300111224350062274356666674355666774355888774355888774335888744",
    "001111122000111222000313222044333552444435555444333555667777788666678888666777888",
    "000011222330011122300041112333444122533346662557444666577748886557778866555778888",
    "001111122000111222000313222044333552644435557664333577644485557688888887666687777",
    "001111122000111222000313222043333352446637755444637555444687555666687777688888887",
    "001111122000111222000012222344444445366647775336647755366687775368888875333888555",
    "001111122000111222000313222450333267455536667445333677445586677455888667448888877",
    "011111112000313222000313222400333225446637755446637755466687775466888775448888855",
};

// Time per classification of sparse grids as a user may type or draw them
// (0 to 11 clues on box maps, jigsaws and maps with two cells traded between
// regions, with and without the diagonals): the slow tail is what counts.
// Times are the thread's CPU time, so a busy machine does not inflate them.
void BM_ClassifySparseTail(benchmark::State& state) {
    std::vector<double> ms;
    int budgetVerdicts = 0;
    for (auto _ : state) {
        // The fixed seed sits inside the loop, so every iteration and every run sees the same 1000
        // grids. It must not be zero, since xorshift would then return zero forever.
        uint32_t x = 2463534242u;
        auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        for (int n = 0; n < 1000; ++n) {
            int groups[9][9], clues[9][9] = {};
            const int kind = n % 4;
            // Drawn for every kind, though only kind 1 uses it; skipping the draw would shift the
            // sequence and change all later grids.
            const char* jig = kJigsaws[next() % 8];
            // Kinds 0, 2 and 3 start from boxes; kind 3 keeps them but is passed as an irregular
            // map.
            for (int i = 0; i < 81; ++i) groups[i / 9][i % 9] = kind == 1 ? jig[i] - '0' : i / 27 * 3 + i % 9 / 3;
            if (kind == 2) {
                // Both picks may land in one box, which leaves the map as it was.
                int a = next() % 81, b = next() % 81;
                std::swap(groups[a / 9][a % 9], groups[b / 9][b % 9]);
            }
            const int count = static_cast<int>(next() % 12);
            // A cell picked twice keeps its last digit, so count is an upper limit. Digits are not
            // checked against each other, so clues may clash.
            for (int k = 0; k < count; ++k) {
                int c = next() % 81;
                clues[c / 9][c % 9] = 1 + next() % 9;
            }
            const int64_t t0 = matrix_engine::thread_cpu_ns();
            ClassifyResult r = classify_puzzle(kind == 0 ? MAP_SQUARE : MAP_IRREGULAR,
                                               next() & 1 ? ADJACENCY_X : ADJACENCY_REGULAR, clues, groups, 0);
            ms.push_back(double(matrix_engine::thread_cpu_ns() - t0) / 1e6);
            budgetVerdicts += r.budgetExceeded;
            benchmark::DoNotOptimize(r);
        }
    }
    std::sort(ms.begin(), ms.end());
    // Needs ms sorted. With 1000 samples, 0.99 reads index 990 and 0.999 reads index 999, the
    // slowest one.
    auto at = [&ms](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["p99.9_ms"] = at(0.999);
    state.counters["max_ms"] = ms.back();
    state.counters["budget_verdicts"] = budgetVerdicts;
}
// One iteration is already 1000 classifications, so the library's own time covers the whole batch;
// the counters hold the per-call figures.
BENCHMARK(BM_ClassifySparseTail)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

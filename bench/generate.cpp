// Puzzle generation by clue removal, per kind and level: median and worst
// time of one generated puzzle (construct_puzzle, including the calls that
// end in -3) and of one attempt (one clue placement with its solves and
// removals). Levels 8 and 9 run thousands of attempts per puzzle, so their
// puzzle figures come from a single call:
//   bench_generate --benchmark_filter='attempt'        attempts only (quick)
//   bench_generate --benchmark_filter='puzzle/[0-3]/[0-7]$'
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Puzzle.h"
#include "glibc_compat.h"

namespace {

struct Kind {
    const char* name;
    int mapType, adjacency;
    const char* groups;    // null: 3x3 boxes
    const char* solution;  // a valid grid of that layout
};

const Kind kKinds[] = {
    {"square", MAP_SQUARE, ADJACENCY_REGULAR, nullptr,
     "693784512487512936125963874932651487568247391741398625319475268856129743274836159"},
    {"squareX", MAP_SQUARE, ADJACENCY_X, nullptr,
     "123456789456789123789123456935241867617538294842697531298314675371865942564972318"},
    {"irregular", MAP_IRREGULAR, ADJACENCY_REGULAR,
     "000011122001111123045122223045555223044555333644445733648887773666888777666688877",
     "123456789561289437759314268894621573942873651237165894386547912415798326678932145"},
    {"irregularX", MAP_IRREGULAR, ADJACENCY_X,
     "000011122001111123045122223045555223044555333644445733648887773666888777666688877",
     "123456789561239478739824561896742135952183647247615893684597312415378926378961254"},
};

Puzzle* new_puzzle() { return static_cast<Puzzle*>(std::calloc(1, sizeof(Puzzle))); }
void free_puzzle(Puzzle* p) {
    std::free(p->are_neighbors_array);
    std::free(p);
}

// A fresh solution in solving state: the kind's grid with its digits
// relabelled at random.
void load_solution(Puzzle& p, const Kind& k, int level) {
    Matrix<int, 9> groups{};
    for (int i = 0; i < 81; ++i) groups[i / 9][i % 9] = k.groups ? k.groups[i] - '0' : (i / 27) * 3 + (i % 9) / 3;
    p.setup(groups);
    p.mapType = k.mapType;
    p.adjacency = k.adjacency;
    p.level = level;
    int relabel[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 9; i > 1; --i) std::swap(relabel[i], relabel[1 + arc4random_uniform(static_cast<uint32_t>(i))]);
    for (int i = 0; i < 81; ++i) p.cells[i].digit = 1 << relabel[k.solution[i] - '0'];
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// make_puzzle's report lines would drown the figures.
struct QuietStderr {
    int saved = dup(2);
    QuietStderr() {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        close(devnull);
    }
    ~QuietStderr() {
        dup2(saved, 2);
        close(saved);
    }
};

void report(benchmark::State& state, const Kind& k, int level, const std::vector<double>& times) {
    state.counters["med_ms"] = median(times);
    state.counters["worst_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    state.SetLabel(std::string(k.name) + " level " + std::to_string(level));
}

// One generated puzzle: construct_puzzle from a fresh solution, -3 included.
void BM_Puzzle(benchmark::State& state) {
    const Kind& k = kKinds[state.range(0)];
    const int level = static_cast<int>(state.range(1));
    QuietStderr quiet;
    Puzzle* p = new_puzzle();
    std::vector<double> times;
    double total = 0;
    int ok = 0;
    for (auto _ : state) {
        load_solution(*p, k, level);
        const auto t0 = std::chrono::steady_clock::now();
        ok += p->construct_puzzle(Puzzle::QUALITY_HIGH, static_cast<MAP_TYPE>(k.mapType)) > 0;
        times.push_back(ms_since(t0));
        total += times.back();
    }
    free_puzzle(p);
    report(state, k, level, times);
    state.counters["ok"] = ok;
    state.counters["ms_per_ok"] = ok ? total / ok : 0;
}

// One attempt as make_puzzle runs it: a clue placement, its solve(s) and the
// clue removal, after the set-up that construct_puzzle does.
void BM_Attempt(benchmark::State& state) {
    const Kind& k = kKinds[state.range(0)];
    const int level = static_cast<int>(state.range(1));
    Puzzle* p = new_puzzle();
    load_solution(*p, k, level);
    p->define_are_neighbors_array();
    p->set_n_clues(Puzzle::QUALITY_HIGH);
    p->set_symmetry();
    p->build_sym_pool();
    p->fill_house_meets_group();
    std::vector<double> times;
    int rated = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        p->make_solvable_puzzle();
        rated += p->remove_clues_returning_rating(static_cast<long>(time(nullptr)) + 600, 1) > 0;
        times.push_back(ms_since(t0));
    }
    free_puzzle(p);
    report(state, k, level, times);
    state.counters["rated"] = rated;
}

void register_all() {
    for (int level = 0; level <= 9; ++level)
        for (int kind = 0; kind < 4; ++kind) {
            benchmark::RegisterBenchmark("attempt", BM_Attempt)
                ->Args({kind, level})
                ->Iterations(level <= 3 ? 100 : 500)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("puzzle", BM_Puzzle)
                ->Args({kind, level})
                ->Iterations(level <= 3 ? 20 : level <= 7 ? 4 : 1)
                ->Unit(benchmark::kMillisecond);
        }
}

const int registered = (register_all(), 0);

}  // namespace

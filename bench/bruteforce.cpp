// Brute-force search over the 17-clue fixture: completed searches per second,
// straight from the clues and from the state the solver hands over (basic
// elimination, hidden singles and pointing/claiming run to a standstill).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../engine/tests/board_helpers.h"

namespace {

void reduce(Puzzle& p) {
    for (bool changed = true; changed;) {
        changed = p.exhaustive_simple_elimination();
        for (PUZZLE_CELL& c : p.cells) {
            if (changed) break;
            if (__builtin_popcount(c.marks) != 1)
                changed = p.simplify_cell_using_digits(&c) || p.simplify_cell_by_restriction(&c);
        }
    }
    for (PUZZLE_CELL& c : p.cells) c.given &= 1;
}

// The fixture's boards, prepared once; each iteration searches all of them.
std::vector<testboard::PuzzlePtr> boards(bool reduced) {
    std::vector<testboard::PuzzlePtr> out;
    for (const std::string& clues : testboard::fixture_lines("sudoku17.txt")) {
        auto p = testboard::new_puzzle();
        testboard::load_clues(*p, clues);
        testboard::strike_clues_from_peers(*p);
        if (reduced) reduce(*p);
        out.push_back(std::move(p));
    }
    return out;
}

void run(benchmark::State& state, bool reduced) {
    auto all = boards(reduced);
    int64_t unique = 0;
    for (auto _ : state) {
        for (auto& p : all) unique += p->solve_by_brute_force(nullptr, 0);
    }
    const int64_t searches = state.iterations() * static_cast<int64_t>(all.size());
    state.SetItemsProcessed(searches);
    state.counters["completions/s"] = benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
    state.counters["unique"] = benchmark::Counter(static_cast<double>(unique) / searches);
}

void BM_BruteForceFromClues(benchmark::State& state) { run(state, false); }
void BM_BruteForceAfterSingles(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_BruteForceFromClues)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BruteForceAfterSingles)->Unit(benchmark::kMillisecond);

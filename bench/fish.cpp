// One fish pass on hard boards: 17-clue puzzles from the shared data set,
// reduced by singles, pointing/claiming and subsets until those are stuck;
// each iteration applies one technique once to every such board (restored
// before each call). Finned fish copies the whole board for every fin
// attempt, so its figure shows what that costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../engine/tests/board_helpers.h"

namespace {

bool easy_step(Puzzle& p) {
    if (p.exhaustive_simple_elimination()) return true;
    for (PUZZLE_CELL& c : p.cells)
        if (__builtin_popcount(c.marks) != 1 && (p.simplify_cell_using_digits(&c) || p.simplify_cell_by_restriction(&c)))
            return true;
    return p.simplify_once_over_dim(SUBSETS);
}

bool solved(const Puzzle& p) {
    for (const PUZZLE_CELL& c : p.cells)
        if (__builtin_popcount(c.marks) != 1) return false;
    return true;
}

// Up to 40 stuck boards from the shared 17-clue file (the fixture copy when
// the shared data is missing).
const std::vector<testboard::PuzzlePtr>& hard_boards() {
    static const std::vector<testboard::PuzzlePtr> boards = [] {
        std::vector<testboard::PuzzlePtr> out;
        std::vector<std::string> lines;
        std::ifstream in(std::string(SHARED_DATA_DIR) + "/sudoku17.txt");
        for (std::string line; std::getline(in, line) && lines.size() < 5000;)
            if (line.size() >= 81) lines.push_back(line.substr(0, 81));
        if (lines.empty()) lines = testboard::fixture_lines("sudoku17.txt");
        for (const std::string& clues : lines) {
            auto p = testboard::new_puzzle();
            testboard::load_clues(*p, clues);
            testboard::strike_clues_from_peers(*p);
            while (easy_step(*p)) {
            }
            if (solved(*p)) continue;
            out.push_back(std::move(p));
            if (out.size() == 40) break;
        }
        return out;
    }();
    return boards;
}

void run(benchmark::State& state, const std::function<bool(Puzzle&)>& technique) {
    const auto& boards = hard_boards();
    std::vector<testboard::PuzzlePtr> work;
    for (const auto& b : boards) {
        auto p = testboard::new_puzzle();
        std::memcpy(p->cells, b->cells, sizeof p->cells);
        testboard::lay_out(*p, testboard::box_map(), ADJACENCY_REGULAR, MAP_SQUARE);
        std::memcpy(p->cells, b->cells, sizeof p->cells);
        work.push_back(std::move(p));
    }
    int64_t fired = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (size_t i = 0; i < work.size(); ++i) {
            for (int c = 0; c < kCells; ++c) work[i]->cells[c].marks = boards[i]->cells[c].marks;
            fired += technique(*work[i]);
        }
    }
    const double elapsedUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(work.size());
    state.counters["boards"] = static_cast<double>(work.size());
    // Microseconds per call on one board (wall clock).
    state.counters["us_per_call"] = elapsedUs / calls;
    state.counters["fired"] = static_cast<double>(fired) / calls;
}

void BM_XWing(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_once_fish_methods(X_WING); }); }
void BM_Swordfish(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_once_fish_methods(SWORDFISH); }); }
void BM_Jellyfish(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_once_fish_methods(JELLYFISH); }); }
void BM_LargeFish(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_once_fish_methods(LARGE_FISH); }); }
void BM_FrankenFish(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_once_fish_methods(FRANKEN_FISH); }); }
void BM_FinnedFish(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_fins_rows_cols(); }); }
// Every fish technique once, in ladder order, as a stuck ladder tries them.
void BM_FishPass(benchmark::State& s) {
    run(s, [](Puzzle& p) {
        bool any = false;
        for (METHOD_TYPE m : {X_WING, SWORDFISH, JELLYFISH, LARGE_FISH, FRANKEN_FISH}) any |= p.simplify_once_fish_methods(m);
        return p.simplify_fins_rows_cols() || any;
    });
}

}  // namespace

BENCHMARK(BM_XWing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Swordfish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Jellyfish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeFish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrankenFish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FinnedFish)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FishPass)->Unit(benchmark::kMicrosecond);

// Sets, wings and chains on stuck boards: 17-clue puzzles taken as far as the
// easy techniques go, then one application of each pattern technique per board.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GroupMap.h"
#include "Puzzle.h"
#include "bench_data.h"

namespace {

// Basic elimination, hidden singles and subsets until nothing changes.
void drive_easy(Puzzle& p) {
    // Any progress restarts from the cheapest technique, so subsets are tried only once
    // elimination and hidden singles both find nothing. The cap of 2000 bounds the loop.
    for (int step = 0; step < 2000; ++step) {
        if (p.exhaustive_simple_elimination()) continue;
        bool fired = false;
        // The assignment inside the condition is intended: the scan stops at the first cell that
        // fires. Cells already down to one candidate are skipped.
        for (PUZZLE_CELL& c : p.cells)
            if (__builtin_popcount(c.marks) != 1 && (fired = p.simplify_cell_using_digits(&c))) break;
        if (fired) continue;
        if (!p.simplify_once_over_dim(SUBSETS)) break;
    }
}

// Holds the prepared boards for the life of the process. They are raw zeroed allocations with no
// constructor run, so setup, adjacency and the neighbour matrix come before the clues are written.
struct Boards {
    std::vector<Puzzle*> stuck;
    Boards() {
        for (const std::string& clues : load_sudoku17_lines(500, "sudoku17.txt")) {
            Puzzle* p = static_cast<Puzzle*>(std::calloc(1, sizeof(Puzzle)));
            p->setup(square_group_map);
            p->adjacency = ADJACENCY_REGULAR;
            p->define_are_neighbors_array();
            for (int i = 0; i < 81; ++i) {
                const int d = clues[i] >= '1' && clues[i] <= '9' ? clues[i] - '0' : 0;
                // Digits are stored as bits, not numbers: a clue 5 becomes 1 << 5 = 32 in both
                // digit and marks, while an empty cell has digit 0 and every mark open.
                p->cells[i].digit = d ? 1 << d : 0;
                p->cells[i].given = d ? 1 : 0;
                p->cells[i].marks = d ? 1u << d : kAllMarks;
            }
            drive_easy(*p);
            stuck.push_back(p);
        }
    }
};

const Boards& boards() {
    // Built on the first call, which run makes ahead of its timed loop, then shared by all the
    // benchmarks.
    static const Boards b;
    return b;
}

template <class F>
void run(benchmark::State& state, F technique) {
    const auto& all = boards().stuck;
    // Same layout as every board; only the cell records are copied in, so the
    // first-cell table keeps pointing into this object.
    Puzzle* work = static_cast<Puzzle*>(std::malloc(sizeof(Puzzle)));
    // A raw copy, so the neighbour matrix pointer is shared with the first board. That holds
    // because every board has the same map and adjacency.
    std::memcpy(work, all.front(), sizeof(Puzzle));
    work->setup_ptrs_first_in_dims();
    int64_t fired = 0;
    for (auto _ : state) {
        for (const Puzzle* p : all) {
            // The technique alters the working board, so each application starts from a fresh copy
            // and the stuck boards stay as they were. This copy is part of the measured time.
            std::memcpy(work->cells, p->cells, sizeof p->cells);
            fired += technique(*work);
        }
    }
    std::free(work);
    // One iteration is a pass over all boards, so the reported time is per pass and the item rate
    // is per board.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
    state.counters["boards"] = static_cast<double>(all.size());
    // With 500 boards and 4 iterations, 300 finds give 100 * 300 / 2000 = 15.
    state.counters["found%"] = 100.0 * fired / std::max<int64_t>(1, state.iterations() * all.size());
}

void BM_AlmostLockedSets(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_almost_locked_sets(); }); }
void BM_XyXyzWing(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_XY_XYZ_wing(); }); }
void BM_WWing(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_w_wing(); }); }
void BM_Turbot(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_x_chain_tarnel(4); }); }
void BM_XChain(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_x_chain_tarnel(-1); }); }
void BM_XyChain(benchmark::State& s) { run(s, [](Puzzle& p) { return p.simplify_x_xy_chain(XY_CHAIN); }); }

}  // namespace

BENCHMARK(BM_AlmostLockedSets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XyXyzWing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WWing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Turbot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XChain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XyChain)->Unit(benchmark::kMicrosecond);

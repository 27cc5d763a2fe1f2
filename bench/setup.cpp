// Board set-up and the neighbour matrix: on the path of every generated puzzle.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Puzzle.h"

namespace {

// Times repeated set-up of a single board object, for a box layout, the same layout with the X
// adjacency, and an irregular one. Each benchmark hands its group map and adjacency to one shared
// routine, which rebuilds the groups and then the neighbour matrix every iteration.
Matrix<int, 9> square_map() {
    Matrix<int, 9> m{};
    // Integer division numbers the boxes row by row: r = 4, c = 7 gives 3 + 2 = 5.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) m[r][c] = r / 3 * 3 + c / 3;
    return m;
}

// An irregular layout: nine regions of nine cells, none of them a box.
Matrix<int, 9> irregular_map() {
    static const char* rows[9] = {"000112122", "000111222", "301041222", "033414555", "333444555",
                                  "363447555", "636774888", "666777888", "667677888"};
    Matrix<int, 9> m{};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) m[r][c] = rows[r][c] - '0';
    return m;
}

void run_setup(benchmark::State& state, const Matrix<int, 9>& groups, int adjacency) {
    Puzzle* p = static_cast<Puzzle*>(std::calloc(1, sizeof(Puzzle)));
    p->adjacency = adjacency;
    for (auto _ : state) {
        p->setup(groups);
        p->define_are_neighbors_array();
        // Keeps the compiler from dropping set-up work whose results nothing else reads.
        benchmark::DoNotOptimize(p->are_neighbors_array[80]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    // The matrix is its own allocation, so it goes before the struct that holds its pointer.
    std::free(p->are_neighbors_array);
    std::free(p);
}

void BM_SetupSquare(benchmark::State& state) { run_setup(state, square_map(), ADJACENCY_REGULAR); }
void BM_SetupSquareX(benchmark::State& state) { run_setup(state, square_map(), ADJACENCY_X); }
void BM_SetupIrregular(benchmark::State& state) { run_setup(state, irregular_map(), ADJACENCY_REGULAR); }

}  // namespace

BENCHMARK(BM_SetupSquare);
BENCHMARK(BM_SetupSquareX);
BENCHMARK(BM_SetupIrregular);

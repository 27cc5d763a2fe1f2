// Completion counting side by side with an outside solver loaded from a shared
// library: the same puzzles, limit 2, one thread, interleaved rounds so that a
// machine's drift falls on both alike. The outside solver is a yardstick only;
// without it the engine's rate is printed and no ratio.
//
//   bench_count_side_by_side [--tdoku LIB.so] [--first N] [--rounds R]
// over sudoku17.txt of the shared data folder (SHARED_DATA_DIR names another).
#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../bench_data.h"
#include "matrix_engine.h"
#include "../matrix_inputs.h"

namespace {

using TdokuSolve = size_t (*)(const char*, size_t, uint32_t, char*, size_t*);
using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string lib;
    std::size_t first = SIZE_MAX;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tdoku" && i + 1 < argc) lib = argv[++i];
        else if (a == "--first" && i + 1 < argc) first = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--tdoku LIB.so] [--first N] [--rounds R]\n", argv[0]);
            return 2;
        }
    }
    const std::vector<std::string> lines = load_sudoku17_lines(first);
    // Both solvers on the core the run started on: a move between cores
    // would fall on one of them only.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    TdokuSolve tdoku = nullptr;
    if (!lib.empty()) {
        void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h) tdoku = reinterpret_cast<TdokuSolve>(dlsym(h, "TdokuSolverDpllTriadSimd"));
        if (!tdoku) std::fprintf(stderr, "cannot load the yardstick from %s: %s\n", lib.c_str(), dlerror());
    }

    const matrix_engine::OpsHandle ops = box_map_ops();
    const std::vector<matrix_engine::Vec> placed = placed_clues(lines);
    const matrix_engine::Vec all = all_candidates();

    // The yardstick reads '.' for an empty cell.
    std::vector<std::string> dotted = lines;
    for (std::string& s : dotted)
        for (char& ch : s)
            if (ch < '1' || ch > '9') ch = '.';
    std::vector<int> ours(lines.size()), theirs(lines.size());
    using Seconds = std::chrono::duration<double>;
    auto runEngine = [&](std::size_t from, std::size_t to) {
        int solutions[2][81];
        const auto t0 = Clock::now();
        for (std::size_t k = from; k < to; ++k) {
            long budget = 1L << 62;
            ours[k] = matrix_engine::count_completions_collect(*ops, all, placed[k], 2, solutions, 0, budget);
        }
        return Seconds(Clock::now() - t0).count();
    };
    auto runTdoku = [&](std::size_t from, std::size_t to) {
        char solution[82];
        std::size_t guesses = 0;
        const auto t0 = Clock::now();
        for (std::size_t k = from; k < to; ++k) theirs[k] = int(tdoku(dotted[k].c_str(), 2, 0, solution, &guesses));
        return Seconds(Clock::now() - t0).count();
    };

    // Each round takes the file in slices of a few hundred puzzles, each
    // slice by both solvers back to back, the first of the two taking turns:
    // a busy neighbour or a clock change then falls on both alike.
    constexpr std::size_t kSlice = 250;
    std::vector<double> rEngine, rTdoku, ratio;
    for (int round = 1; round <= rounds; ++round) {
        double e = 0, t = 0;
        for (std::size_t from = 0, slice = 0; from < lines.size(); from += kSlice, ++slice) {
            const std::size_t to = std::min(lines.size(), from + kSlice);
            const bool tdokuFirst = tdoku && (slice + round) % 2 == 0;
            if (tdokuFirst) t += runTdoku(from, to);
            e += runEngine(from, to);
            if (tdoku && !tdokuFirst) t += runTdoku(from, to);
        }
        const double n = double(lines.size());
        rEngine.push_back(n / e);
        if (tdoku) {
            rTdoku.push_back(n / t);
            ratio.push_back(t / e);
            std::printf("round %d: engine %.0f/s  tdoku %.0f/s  ratio %.3f\n", round, n / e, n / t, t / e);
        } else {
            std::printf("round %d: engine %.0f/s\n", round, n / e);
        }
        std::fflush(stdout);
    }
    if (tdoku) {
        std::size_t differ = 0;
        for (std::size_t k = 0; k < lines.size(); ++k) differ += ours[k] != theirs[k];
        if (differ) std::printf("counts differ on %zu puzzles\n", differ);
    }
    std::printf("%zu puzzles, %d rounds: engine median %.0f/s", lines.size(), rounds, median(rEngine));
    if (tdoku)
        std::printf(", tdoku median %.0f/s, ratio median %.3f (min %.3f, max %.3f)\n", median(rTdoku), median(ratio),
                    *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
    else
        std::printf("; tdoku not present (--tdoku LIB.so), so no ratio\n");
    return 0;
}

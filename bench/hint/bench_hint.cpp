// Time of the hint solver on positions taken partway through puzzles: every
// position before an elimination step while the puzzle is stepped to the
// end. Prints hintStep's median, p95 and max per position, the same for
// hintPlacement, every move's whole search, and the slowest positions of the forcing net
// and brute force.
//
//   bench_hint [puzzle file] [puzzles] [every nth puzzle]
// The file defaults to sudoku17.txt of the shared data folder
// (SHARED_DATA_DIR in the environment overrides it); without it the bench
// says the data is missing and exits non-zero.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../../tools/solve_corpus/corpus.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Stats {
    std::vector<double> ms;
    double worst = 0;
    std::string worstPosition;
    void add(double t, const CandidateGrid& g) {
        ms.push_back(t);
        if (t > worst) {
            worst = t;
            worstPosition = positionLine(g);
        }
    }
    void print(const std::string& label) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
        std::printf("%-34s median %8.3f ms  p95 %8.3f ms  max %8.3f ms  (%zu positions)\n", label.c_str(), at(0.5),
                    at(0.95), ms.back(), ms.size());
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    if (argc > 1) path = argv[1];
    else {
        const char* env = std::getenv("SHARED_DATA_DIR");
        path = std::string(env && *env ? env : SHARED_DATA_DIR) + "/sudoku17.txt";
    }
    const long wanted = argc > 2 ? std::atol(argv[2]) : 300;
    const long every = argc > 3 ? std::max(1L, std::atol(argv[3])) : 97;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "benchmark data missing: cannot read %s\n(set SHARED_DATA_DIR or name a puzzle file)\n",
                     path.c_str());
        return 2;
    }
    const ArrowEngine engine;
    std::vector<CandidateGrid> positions;
    long line = 0, puzzles = 0;
    for (std::string s; puzzles < wanted && std::getline(in, s);) {
        if (line++ % every != 0) continue;
        auto p = parseCorpusLine(s);
        if (!p) continue;
        auto solution = oracleSolution(*p);
        if (!solution) continue;
        ++puzzles;
        const auto shared = std::make_shared<const std::array<int, 81>>(*solution);
        solveWithSteps(engine, *p, *solution, true, [&](const CandidateGrid& before, int) {
            positions.push_back(before);
            positions.back().solution = shared;
        });
    }
    std::printf("%ld puzzles from %s, %zu positions before elimination steps\n", puzzles, path.c_str(),
                positions.size());
    if (positions.empty()) {
        std::fprintf(stderr, "benchmark data missing: no solvable puzzle in %s\n", path.c_str());
        return 2;
    }

    Stats hint, placement;
    std::vector<Stats> perMove(engine.moves().size());
    Stats bruteWithout;
    for (const CandidateGrid& g : positions) {
        auto t = Clock::now();
        (void)engine.hintStep(g);
        hint.add(msSince(t), g);
        t = Clock::now();
        (void)engine.hintPlacement(g);
        placement.add(msSince(t), g);
        for (size_t m = 0; m < engine.moves().size(); ++m) {
            t = Clock::now();
            long n = 0;
            engine.moves()[m]->find(g, [&](const Elimination&) { ++n; });
            perMove[m].add(msSince(t), g);
        }
    }
    // Brute force without a solution only where the app would never reach it
    // without one; a sample of positions keeps the run short.
    for (size_t i = 0; i < positions.size(); i += 10) {
        CandidateGrid g = positions[i];
        g.solution.reset();
        const auto t = Clock::now();
        engine.moves().back()->find(g, [](const Elimination&) {});
        bruteWithout.add(msSince(t), g);
    }
    hint.print("hintStep");
    placement.print("hintPlacement");
    for (size_t m = 0; m < perMove.size(); ++m) perMove[m].print("  " + engine.moves()[m]->name());
    bruteWithout.print("  Brute Force without solution");
    std::printf("worst hintStep position (%.3f ms):\n  %s\n", hint.worst, hint.worstPosition.c_str());
    std::printf("worst Forcing Net position (%.3f ms):\n  %s\n", perMove[21].worst, perMove[21].worstPosition.c_str());
    std::printf("worst Brute Force position (%.3f ms):\n  %s\n", perMove[22].worst, perMove[22].worstPosition.c_str());
    std::printf("worst Brute Force position without solution (%.3f ms):\n  %s\n", bruteWithout.worst,
                bruteWithout.worstPosition.c_str());
    return 0;
}

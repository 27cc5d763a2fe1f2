// Solution construction per puzzle kind: region map (drawn from the shipped
// group-map files for irregular kinds), colour map, set-up and the random
// fill. Prints constructions per second, the p99 and slowest fill and, for irregular kinds, the share
// of draws that fell back to the box map (0 with sound map files).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Filenames_cli.h"
#include "GroupMap.h"
#include "Puzzle.h"

namespace {

constexpr int64_t kDeadlineMs = 250;

int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void BM_Construct(benchmark::State& state) {
    const int mapType = static_cast<int>(state.range(0));
    const int adjacency = static_cast<int>(state.range(1));
    set_group_maps_dir(GROUP_MAPS_ASSET_DIR);
    auto* p = static_cast<Puzzle*>(std::calloc(1, sizeof(Puzzle)));
    long built = 0, failed = 0, fallbacks = 0;
    std::vector<double> fillMs;
    for (auto _ : state) {
        GroupMap g{};
        g.mapType = mapType;
        g.initMap();
        fallbacks += g.fellBackToSquare;
        p->setup(g.groups);
        std::memcpy(p->colorMap, g.colorMap, sizeof p->colorMap);
        p->mapType = mapType;
        p->adjacency = adjacency;
        p->define_are_neighbors_array();
        // Jigsaw fills now and then stray into huge dead subtrees; like batch
        // generation, each construction gets a deadline and counts as failed
        // when it passes.
        p->deadlineMs = mapType == 1 ? steady_ms() + kDeadlineMs : 0;
        p->fillCalls = 0;
        p->set_timed_out(0);
        const auto t0 = std::chrono::steady_clock::now();
        if (p->construct_solution())
            ++built;
        else
            ++failed;
        fillMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(p->cells[80].digit);
    }
    state.counters["constructions_per_s"] = benchmark::Counter(static_cast<double>(built), benchmark::Counter::kIsRate);
    state.counters["past_deadline_share"] =
        static_cast<double>(failed) / static_cast<double>(state.iterations() ? state.iterations() : 1);
    if (mapType == 1)
        state.counters["fallback_share"] =
            static_cast<double>(fallbacks) / static_cast<double>(state.iterations() ? state.iterations() : 1);
    std::sort(fillMs.begin(), fillMs.end());
    if (!fillMs.empty()) {
        state.counters["fill_p99_ms"] = fillMs[fillMs.size() * 99 / 100];
        state.counters["fill_max_ms"] = fillMs.back();
    }
    std::free(p->are_neighbors_array);
    std::free(p);
}

}  // namespace

BENCHMARK(BM_Construct)
    ->ArgNames({"irregular", "x"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

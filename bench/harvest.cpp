// Harvest throughput per kind with the app's budget (200000 nodes per
// classification, 2500 ms per solution grid), and the time to build the
// queue asset on every core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "../tools/queue_asset_builder.h"
#include "Filenames_cli.h"
#include "generator.h"

namespace {

void use_shipped_maps() { set_group_maps_dir(GROUP_MAPS_ASSET_DIR); }

// Args: map type, variant.
void BM_Harvest(benchmark::State& state) {
    use_shipped_maps();
    GenParams gp{};
    gp.mapType = int(state.range(0));
    gp.adjacency = int(state.range(1));
    gp.classifyBudget = 200000;
    gp.solutionDeadlineMs = 2500;
    int64_t puzzles = 0, calls = 0, hard = 0;
    uint32_t seed = 1;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gp.seed = seed++;
        HarvestResult r = generate_harvest(gp);
        for (int b = 0; b < 10; ++b) puzzles += r.hasBucket[b];
        hard += r.hasBucket[8] + r.hasBucket[9];
        calls += r.classifyCalls;
    }
    const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60;
    state.SetLabel(std::string(gen_map_name(int(gp.mapType))) + " " + gen_adj_name(int(gp.adjacency)) + ", one thread");
    state.counters["puzzles_per_minute"] = double(puzzles) / minutes;
    state.counters["hell_or_beyond_per_minute"] = double(hard) / minutes;
    state.counters["classifications_per_second"] = double(calls) / (minutes * 60);
}
BENCHMARK(BM_Harvest)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->MinTime(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// One whole build of the asset's games (not written), on every core.
void BM_QueueAssetBuild(benchmark::State& state) {
    use_shipped_maps();
    for (auto _ : state) {
        queue_asset::Options o;
        o.threads = int(std::thread::hardware_concurrency());
        o.verbose = false;
        queue_asset::Result r = queue_asset::Builder(o).run();
        state.counters["games"] = double(r.games.size());
        state.counters["missing"] = double(r.missing);
        state.counters["threads"] = o.threads;
        state.counters["seconds"] = r.seconds;
    }
}
BENCHMARK(BM_QueueAssetBuild)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

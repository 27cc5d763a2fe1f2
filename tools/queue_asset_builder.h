// Builds the games of the shipped queue asset: for every kind (map type,
// variant, difficulty bucket) at least the engine's desired queue depth of
// puzzles, no two with the same canonical form. Shared by the asset tool and
// its benchmark.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Puzzle.h"
#include "generator.h"
#include "gridcore.h"
#include "puzzle_canonical.h"
#include "puzzle_classify.h"

namespace queue_asset {

struct Options {
    int threads = 1;
    int64_t classifyBudget = 200000;  // the app's budget per classification
    int solutionDeadlineMs = 2500;
    double maxSeconds = 0;  // 0: no limit
    bool verbose = true;
};

struct KindStats {
    int64_t harvests = 0;
    int64_t duplicates = 0;
    int64_t failed = 0;  // no solution grid (e.g. no irregular map could be loaded)
    double seconds = 0;  // worker time spent on this map type and variant
};

struct Result {
    std::vector<PuzzleData> games;  // by map type, variant, bucket
    int missingByKind[2][2][10] = {};
    int missing = 0;                // puzzles short of the desired depths
    double seconds = 0;
    KindStats stats[2][2];
};

// "0" + label per cell for the clues, then for the regions, of the canonical form.
inline std::string canonical_key(const int clues[81], const int groups[81]) {
    int c[9][9], g[9][9], oc[9][9], og[9][9];
    std::memcpy(c, clues, sizeof c);
    std::memcpy(g, groups, sizeof g);
    canonical_form(c, g, oc, og, nullptr, nullptr);
    std::string key(162, '0');
    for (int i = 0; i < 81; ++i) {
        key[i] += char(oc[i / 9][i % 9]);
        key[81 + i] += char(og[i / 9][i % 9]);
    }
    return key;
}

// A queue record in play state.
inline bool make_record(int map, int adj, int bucket, const int clues[81], const int solution[81],
                        const int groups[81], const int colorMap[9], PuzzleData& out) {
    Puzzle* p = sudoku_new();
    if (!p) return false;
    bool ok = sudoku_build_from_clues(p, map, adj, unsigned(bucket), clues, solution, groups, colorMap) == 1;
    if (ok) out = *p->data();
    sudoku_free(p);
    return ok;
}

class Builder {
public:
    explicit Builder(const Options& o) : opt(o) {
        for (int m = 0; m < 2; ++m)
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 10; ++b) need[m][a][b] = sudoku_desired_queue_depth(unsigned(m), unsigned(a), unsigned(b));
    }

    Result run() {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (int t = 0; t < std::max(1, opt.threads); ++t) workers.emplace_back([this, t] { work(t); });
        for (auto& w : workers) w.join();
        Result r;
        for (int m = 0; m < 2; ++m)
            for (int a = 0; a < 2; ++a) {
                for (int b = 0; b < 10; ++b) {
                    for (const PuzzleData& g : have[m][a][b]) r.games.push_back(g);
                    r.missingByKind[m][a][b] = std::max(0, need[m][a][b] - int(have[m][a][b].size()));
                    r.missing += r.missingByKind[m][a][b];
                }
                r.stats[m][a] = stats[m][a];
            }
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return r;
    }

private:
    Options opt;
    std::mutex mu;
    int need[2][2][10];
    std::vector<PuzzleData> have[2][2][10];
    std::set<std::string> keys;
    KindStats stats[2][2];
    std::atomic<bool> stop{false};
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();

    int missing(int m, int a, int b) const { return need[m][a][b] - int(have[m][a][b].size()); }

    // The kind with the most puzzles still missing, weighting the hard
    // buckets (they need more runs); false when every kind is complete.
    bool pick(int& m, int& a) {
        std::lock_guard<std::mutex> lock(mu);
        int best = 0;
        for (int mm = 0; mm < 2; ++mm)
            for (int aa = 0; aa < 2; ++aa) {
                int weight = 0;
                for (int b = 0; b < 10; ++b)
                    if (missing(mm, aa, b) > 0) weight += missing(mm, aa, b) * (b + 1);
                // Spread the workers: a kind that is already being worked on counts less.
                weight = weight * 4 / (4 + busy[mm][aa]);
                if (weight > best) best = weight, m = mm, a = aa;
            }
        if (best == 0) return false;
        ++busy[m][a];
        return true;
    }
    int busy[2][2] = {};
    int failedInARow[2][2] = {};

    void offer(int m, int a, int b, const int clues[81], const int solution[81], const int groups[81],
               const int colorMap[9]) {
        if (b < 0 || b > 9) return;
        {
            std::lock_guard<std::mutex> lock(mu);
            if (missing(m, a, b) <= 0) return;
        }
        std::string key = canonical_key(clues, groups);
        PuzzleData rec;
        if (!make_record(m, a, b, clues, solution, groups, colorMap, rec)) return;
        std::lock_guard<std::mutex> lock(mu);
        if (missing(m, a, b) <= 0) return;
        if (!keys.insert(key).second) {
            ++stats[m][a].duplicates;
            return;
        }
        have[m][a][b].push_back(rec);
        if (opt.verbose && missing(m, a, b) == 0)
            std::fprintf(stderr, "%6.0f s  %s %s %s complete (%d)\n", elapsed(), gen_map_name(m), gen_adj_name(a),
                         gen_bucket_name(b), need[m][a][b]);
    }

    double elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count(); }

    void work(int t) {
        std::mt19937 rng(0x5EEDu + unsigned(t) * 7919u + unsigned(std::random_device{}()));
        int m = 0, a = 0;
        while (!stop.load()) {
            if (opt.maxSeconds > 0 && elapsed() > opt.maxSeconds) {
                stop = true;
                break;
            }
            if (!pick(m, a)) break;
            const auto t0 = std::chrono::steady_clock::now();
            GenParams gp{};
            gp.mapType = m;
            gp.adjacency = a;
            gp.classifyBudget = opt.classifyBudget;
            gp.solutionDeadlineMs = opt.solutionDeadlineMs;
            gp.seed = rng() | 1u;
            HarvestResult h = generate_harvest(gp);
            if (h.ok)
                for (int b = 0; b < 10; ++b)
                    if (h.hasBucket[b]) offer(m, a, b, h.clues[b], h.solution, h.groups, h.colorMap);
            std::lock_guard<std::mutex> lock(mu);
            ++stats[m][a].harvests;
            failedInARow[m][a] = h.ok ? 0 : failedInARow[m][a] + 1;
            if (!h.ok) ++stats[m][a].failed;
            if (failedInARow[m][a] >= 100) {
                std::fprintf(stderr, "%s %s: 100 solution grids in a row failed; giving up\n", gen_map_name(m),
                             gen_adj_name(a));
                stop = true;
            }
            --busy[m][a];
            stats[m][a].seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
    }

};

}  // namespace queue_asset

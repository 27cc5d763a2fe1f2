#include "generator.h"

#include <chrono>
#include <cstring>
#include <utility>

#include "Puzzle.h"
#include "gridcore.h"
#include "puzzle_classify.h"

namespace {

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using Grid = int[9][9];

// One complete solution grid through the engine's own C interface; false
// when it could not be built (in time).
bool build_solution(const GenParams& gp, Grid solution, int32_t groups[81], int32_t* colorMap) {
    Puzzle* p = sudoku_new();
    if (!p) return false;
    if (gp.solutionDeadlineMs > 0) sudoku_set_deadline_ms(p, gp.solutionDeadlineMs);
    if (!sudoku_generate_solution(p, gp.mapType == 1 ? 1 : 0, gp.adjacency == 1 ? 1 : 0)) {
        sudoku_free(p);
        return false;
    }
    for (int i = 0; i < 81; ++i) {
        _SudokuCellNative c;
        sudoku_get_cell(p, i, &c);
        solution[i / 9][i % 9] = c.digit;
        groups[i] = c.group;
    }
    if (colorMap) sudoku_get_color_map(p, colorMap);
    sudoku_free(p);
    return true;
}

int count_clues(const Grid g) {
    int n = 0;
    for (int i = 0; i < 81; ++i) n += g[i / 9][i % 9] != 0;
    return n;
}

struct Classifier {
    MAP_TYPE map;
    ADJACENCY_TYPE adj;
    Grid groups;
    int64_t calls = 0;

    Classifier(const GenParams& gp, const int32_t g[81])
        : map(gp.mapType == 1 ? MAP_IRREGULAR : MAP_SQUARE), adj(gp.adjacency == 1 ? ADJACENCY_X : ADJACENCY_REGULAR) {
        for (int i = 0; i < 81; ++i) groups[i / 9][i % 9] = g[i];
    }
    // The bucket of a grid that logic alone solves uniquely, else -1.
    int bucket(const Grid clues, int64_t budget) {
        ++calls;
        ClassifyResult r = classify_puzzle(map, adj, clues, groups, long(budget));
        if (!r.unique || r.li >= kNSolveLevels) return -1;
        return gen_bucket_index(r.name);
    }
};

}  // namespace

uint32_t xorshift32(uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

void shuffle_visit_order(uint32_t& state, int order[81]) {
    for (int i = 0; i < 81; ++i) order[i] = i;
    for (int i = 80; i >= 1; --i) {
        uint32_t j = xorshift32(state) % uint32_t(i + 1);
        std::swap(order[i], order[j]);
    }
}

HarvestResult generate_harvest(const GenParams& gp) {
    HarvestResult res{};
    const int64_t start = now_ms();
    Grid work;
    if (!build_solution(gp, work, res.groups, res.colorMap)) {
        res.elapsedMs = now_ms() - start;
        return res;
    }
    res.ok = 1;
    for (int i = 0; i < 81; ++i) res.solution[i] = work[i / 9][i % 9];
    uint32_t state = gp.seed ? gp.seed : kHarvestDefaultSeed;
    int order[81];
    shuffle_visit_order(state, order);
    Classifier cls(gp, res.groups);
    for (int cell : order) {
        if (gp.totalMs > 0 && now_ms() - start > gp.totalMs) break;
        int& clue = work[cell / 9][cell % 9];
        if (clue == 0) continue;
        const int kept = clue;
        clue = 0;
        const int b = cls.bucket(work, gp.classifyBudget);
        if (b < 0) {
            clue = kept;
            continue;
        }
        std::memcpy(res.clues[b], work, sizeof work);
        res.hasBucket[b] = 1;
        res.clueCount[b] = count_clues(work);
    }
    res.classifyCalls = cls.calls;
    res.elapsedMs = now_ms() - start;
    return res;
}

TargetedResult generate_targeted(const GenParams& gp) {
    TargetedResult res{};
    res.bucket = -1;
    const int64_t start = now_ms();
    if (gp.maxTries < 0) {
        res.elapsedMs = now_ms() - start;
        return res;
    }
    uint32_t state = gp.seed ? gp.seed : kTargetedDefaultSeed;
    int bestDistance = 0x40000000;
    int64_t calls = 0;
    for (int attempt = 0;; ++attempt) {
        if (gp.totalMs > 0 && now_ms() - start > gp.totalMs) break;
        res.attempt = uint32_t(attempt);
        Grid work, solution;
        int32_t groups[81];
        if (build_solution(gp, solution, groups, nullptr)) {
            std::memcpy(work, solution, sizeof work);
            int order[81];
            shuffle_visit_order(state, order);
            Classifier cls(gp, groups);
            Grid snapshot;
            bool haveSnapshot = false;
            for (int cell : order) {
                if (gp.totalMs > 0 && now_ms() - start > gp.totalMs) break;
                int& clue = work[cell / 9][cell % 9];
                if (clue == 0) continue;
                const int kept = clue;
                clue = 0;
                const int b = cls.bucket(work, gp.classifyBudget);
                if (b < 0 || b > gp.targetBucket) {
                    clue = kept;
                    continue;
                }
                if (b == gp.targetBucket) {
                    std::memcpy(snapshot, work, sizeof work);
                    haveSnapshot = true;
                }
            }
            if (haveSnapshot) std::memcpy(work, snapshot, sizeof work);
            const int h = cls.bucket(work, 0);
            calls += cls.calls;
            auto store = [&] {
                for (int i = 0; i < 81; ++i) {
                    res.clues[i] = work[i / 9][i % 9];
                    res.solution[i] = solution[i / 9][i % 9];
                    res.groups[i] = groups[i];
                }
                res.clueCount = count_clues(work);
                res.bucket = h;
            };
            if (h == gp.targetBucket) {
                store();
                res.ok = 1;
                break;
            }
            const int distance = h > gp.targetBucket ? h - gp.targetBucket : gp.targetBucket - h;
            if (h >= 0 && distance < bestDistance) {
                store();
                bestDistance = distance;
            }
        }
        if (attempt >= gp.maxTries) break;
    }
    res.classifyCalls = calls;
    res.elapsedMs = now_ms() - start;
    return res;
}

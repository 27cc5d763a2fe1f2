// Batch generation and the generating exports: harvest records, the targeted
// generator, per-thread harvest readers, and refusing a square map filed as
// irregular.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "Filenames_cli.h"
#include "generator.h"
#include "gridcore_so.h"
#include "puzzle_classify.h"

using namespace testso;

namespace {

// Row-major unpacking: index 40 lands at row 4, column 4. The reference solver takes its region
// map in this form.
Matrix<int, 9> matrix_of(const int32_t v[81]) {
    Matrix<int, 9> m{};
    for (int i = 0; i < 81; ++i) m[i / 9][i % 9] = v[i];
    return m;
}

// A zero cell stays a dot, so a solution with a gap comes out as an incomplete grid and cannot
// equal the full grid the reference solver returns.
std::string text_of(const int32_t v[81]) {
    std::string s(81, '.');
    for (int i = 0; i < 81; ++i)
        if (v[i]) s[i] = char('0' + v[i]);
    return s;
}

// The bucket the classifier gives a clue grid when logic alone solves it
// uniquely, else -1.
int bucket_of(const int32_t clues[81], const int32_t groups[81], int map, int adj) {
    int c[9][9], g[9][9];
    for (int i = 0; i < 81; ++i) c[i / 9][i % 9] = clues[i], g[i / 9][i % 9] = groups[i];
    ClassifyResult r = classify_puzzle(MAP_TYPE(map), ADJACENCY_TYPE(adj), c, g, 0);
    // Real buckets run from 0 to 9 in these tests, so -1 matches none of them and makes the
    // caller's comparison fail.
    if (!r.unique || r.li >= kNSolveLevels) return -1;
    return gen_bucket_index(r.name);
}

// Every recorded clue grid is part of the solution, has its clue count and
// classifies into its bucket; the solution is valid for the map.
void expect_sound_harvest(const HarvestResult& r, int map, int adj) {
    // A failed ASSERT here leaves only this helper; the calling test carries on with its next
    // statement.
    ASSERT_EQ(r.ok, 1);
    const std::string solution = text_of(r.solution);
    // Solving a grid that is already full must give it back unchanged, which holds only if no row,
    // column, region or, with adjacency 1, extra unit repeats a digit.
    EXPECT_EQ(testboard::reference_solve(solution, matrix_of(r.groups), adj == 1), solution);
    int buckets = 0;
    for (int b = 0; b < 10; ++b) {
        if (!r.hasBucket[b]) continue;
        ++buckets;
        int n = 0;
        for (int i = 0; i < 81; ++i) {
            if (!r.clues[b][i]) continue;
            ++n;
            EXPECT_EQ(r.clues[b][i], r.solution[i]);
        }
        EXPECT_EQ(n, r.clueCount[b]);
        EXPECT_EQ(bucket_of(r.clues[b], r.groups, map, adj), b) << "bucket " << b;
    }
    EXPECT_GT(buckets, 0);
    EXPECT_GT(r.classifyCalls, 0);
    // The upper bound amounts to one classification per cell of the grid.
    EXPECT_LE(r.classifyCalls, 81);
}

// There is no destructor, so the directory stays set after the object goes out of scope.
struct MapsDir {
    MapsDir() { set_group_maps_dir(GROUP_MAPS_ASSET_DIR); }
};

}  // namespace

TEST(Harvest, VisitOrderIsAPermutationWithDefaultSeeds) {
    uint32_t a = kHarvestDefaultSeed, b = kHarvestDefaultSeed;
    int first[81], second[81];
    shuffle_visit_order(a, first);
    shuffle_visit_order(b, second);
    EXPECT_TRUE(std::equal(first, first + 81, second));
    int sorted[81];
    // Sorting works on a copy because the original order is compared again further down.
    std::copy(first, first + 81, sorted);
    std::sort(sorted, sorted + 81);
    for (int i = 0; i < 81; ++i) EXPECT_EQ(sorted[i], i);
    // the state carries over: a second shuffle differs
    shuffle_visit_order(a, second);
    EXPECT_FALSE(std::equal(first, first + 81, second));
    uint32_t x = 1;
    EXPECT_EQ(xorshift32(x), 270369u);  // 1 ^ 1<<13 = 8193; ^ >>17 = 8193; ^ <<5 = 270369
}

TEST(Harvest, RecordsSoundGridsOnAllFourKinds) {
    MapsDir maps;
    for (int map = 0; map < 2; ++map)
        for (int adj = 0; adj < 2; ++adj) {
            GenParams gp{};
            gp.mapType = map;
            gp.adjacency = adj;
            gp.classifyBudget = 200000;
            // Some jigsaw fills get stuck: a short deadline and another run.
            gp.solutionDeadlineMs = 300;
            HarvestResult r = generate_harvest(gp);
            // With the call above this makes at most 21 runs; if all of them fail, the helper's
            // first assertion reports it.
            for (int retry = 0; retry < 20 && !r.ok; ++retry) r = generate_harvest(gp);
            SCOPED_TRACE(std::to_string(map) + "/" + std::to_string(adj));
            expect_sound_harvest(r, map, adj);
            // square regular: quickie needs at least 34 clues
            if (map == 0 && adj == 0 && r.hasBucket[0]) EXPECT_GE(r.clueCount[0], 34);
            // Boxes are numbered row by row: cell 40 gives 40 / 27 * 3 = 3 plus 40 % 9 / 3 = 1, so
            // box 4, the centre one.
            if (map == 0)
                for (int i = 0; i < 81; ++i) EXPECT_EQ(r.groups[i], i / 27 * 3 + i % 9 / 3);
        }
}

TEST(Harvest, TargetedGenerator) {
    MapsDir maps;
    GenParams gp{};
    gp.targetBucket = 3;
    // A limit of -1 allows no attempt at all, so the result must keep its "nothing found" values.
    gp.maxTries = -1;
    TargetedResult none = generate_targeted(gp);
    EXPECT_EQ(none.ok, 0);
    EXPECT_EQ(none.bucket, -1);
    EXPECT_EQ(none.classifyCalls, 0);

    // A limit of 0 still allows one attempt, numbered 0, so the limit acts as the highest attempt
    // number.
    gp.maxTries = 0;
    gp.classifyBudget = 200000;
    TargetedResult one = generate_targeted(gp);
    EXPECT_EQ(one.attempt, 0u);
    ASSERT_GE(one.bucket, 0);
    EXPECT_LE(one.bucket, 3);
    // A miss still hands back its puzzle: bucket 2 with target 3 gives ok 0, yet the clues and
    // solution below must be sound.
    EXPECT_EQ(one.ok, one.bucket == 3 ? 1 : 0);
    EXPECT_EQ(bucket_of(one.clues, one.groups, 0, 0), one.bucket);
    for (int i = 0; i < 81; ++i)
        if (one.clues[i]) EXPECT_EQ(one.clues[i], one.solution[i]);
}

TEST(Harvest, TwoThreadsEachReadTheirOwnHarvest) {
    auto& L = so();
    L.sudoku_set_group_maps_dir(GROUP_MAPS_ASSET_DIR);
    // Rebuilds a HarvestResult through the reader exports, so the library's output passes the same
    // checks as a direct call. The readers must run on the thread that generated the batch.
    auto run = [&](int map, int adj) {
        int mask = 0;
        for (int run = 0; run < 20 && mask == 0; ++run) mask = L.sudoku_generate_harvest(nullptr, map, adj, 200000, 300, 0);
        // Bit b of the mask stands for bucket b. A zero mask must not get past this point, because
        // counting its trailing zeros further down would be undefined.
        ASSERT_GT(mask, 0);
        HarvestResult r{};
        r.ok = 1;
        L.sudoku_harvest_solution(r.solution);
        L.sudoku_harvest_groupmap(r.groups);
        L.sudoku_harvest_colormap(r.colorMap);
        for (int b = 0; b < 10; ++b) {
            int out[81];
            const int n = L.sudoku_harvest_clues(unsigned(b), out);
            // With mask 5, buckets 0 and 2 must return a clue count and the other eight a negative
            // number.
            EXPECT_EQ(n >= 0, (mask >> b & 1) != 0) << b;
            if (n < 0) continue;
            r.hasBucket[b] = 1;
            r.clueCount[b] = n;
            std::copy(out, out + 81, r.clues[b]);
        }
        // No reader supplies the call count, so a value within the helper's range of 1 to 81 is
        // filled in, as with ok above.
        r.classifyCalls = 1;
        expect_sound_harvest(r, map, adj);
        // The cast also catches negative colours: -1 becomes a huge unsigned number and fails the
        // bound.
        for (int g = 0; g < 9; ++g) EXPECT_LE(unsigned(r.colorMap[g]), 3u);
        // the app's next step: a puzzle of the bucket from the harvest
        const int b = __builtin_ctz(unsigned(mask));
        Puzzle* p = L.sudoku_new();
        EXPECT_EQ(L.sudoku_build_from_clues(p, map, adj, unsigned(b), r.clues[b], r.solution, r.groups, r.colorMap), 1);
        _SudokuClassifyResultNative c;
        ASSERT_EQ(L.sudoku_classify_handle(p, map, adj, &c), 1);
        EXPECT_EQ(c.bucket, b);
        EXPECT_EQ(c.unique, 1);
        L.sudoku_free(p);
    };
    // The threads use different map and adjacency values, so a harvest read from the other thread
    // would be checked against the wrong rules.
    std::thread a([&] { run(0, 1); });
    std::thread b([&] { run(1, 0); });
    a.join();
    b.join();
    // this thread ran no batch
    int out[81];
    // This holds because the earlier tests on this thread call generate_harvest directly, not the
    // export that fills the readers.
    EXPECT_EQ(L.sudoku_harvest_clues(0, out), -1);
}

TEST(Harvest, IrregularRequestWithoutMapsFails) {
    auto& L = so();
    const std::string empty = std::filesystem::temp_directory_path() / "morvik-no-maps";
    std::filesystem::create_directories(empty);
    L.sudoku_set_group_maps_dir(empty.c_str());
    Puzzle* p = L.sudoku_new();
    testing::internal::CaptureStderr();
    EXPECT_EQ(L.sudoku_generate(p, 1, 0, 2, 1), 0);
    EXPECT_EQ(L.sudoku_generate_solution(p, 1, 1), 0);
    EXPECT_EQ(L.sudoku_generate_harvest(nullptr, 1, 0, 200000, 2500, 0), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // The fallback to a square map is reported on stderr, but the calls above must still return 0
    // instead of passing that map off as irregular.
    EXPECT_NE(err.find("falling back"), std::string::npos) << err;
    int out[81];
    EXPECT_EQ(L.sudoku_harvest_clues(0, out), -1);
    // a square request does not need the files
    EXPECT_EQ(L.sudoku_generate_solution(p, 0, 0), 1);
    L.sudoku_free(p);
    // The setting outlives this test, so the real directory is put back for whatever runs next.
    L.sudoku_set_group_maps_dir(GROUP_MAPS_ASSET_DIR);
}

TEST(Generate, SolutionAndPuzzleThroughTheLibrary) {
    auto& L = so();
    L.sudoku_set_group_maps_dir(GROUP_MAPS_ASSET_DIR);
    Puzzle* p = L.sudoku_new();
    for (int map = 0; map < 2; ++map) {
        int made = 0;
        for (int attempt = 0; attempt < 20 && !made; ++attempt) {
            // Jigsaw fills can get stuck, so each of the up to 20 attempts gets a short deadline
            // of its own.
            L.sudoku_set_deadline_ms(p, 300);
            made = L.sudoku_generate_solution(p, map, 1);
        }
        ASSERT_EQ(made, 1);
        EXPECT_EQ(p->level, 1);
        int groups[81];
        std::string sol(81, '0');
        for (int i = 0; i < 81; ++i) {
            _SudokuCellNative c;
            L.sudoku_get_cell(p, i, &c);
            EXPECT_EQ(c.given, 0);
            EXPECT_EQ(c.marks, 0);
            ASSERT_GE(c.digit, 1);
            ASSERT_LE(c.digit, 9);
            sol[i] = char('0' + c.digit);
            groups[i] = c.group;
        }
        EXPECT_EQ(testboard::reference_solve(sol, matrix_of(groups), true), sol);
        int counts[10];
        EXPECT_EQ(L.sudoku_get_state(p, counts), 0);
    }
    // a cancel before the call is forgotten; level 10 and -1 become 1
    L.sudoku_cancel(p);
    // The cast wraps -1 to the largest unsigned value, so both inputs lie above the highest level.
    for (unsigned level : {10u, unsigned(-1)}) {
        ASSERT_EQ(L.sudoku_generate(p, 0, 0, level, 1), 1);
        EXPECT_EQ(p->level, 1);
        int clues[81], groups[81], n = 0;
        for (int i = 0; i < 81; ++i) {
            n += p->cells[i].given;
            // Only givens count as clues; any other digit in the handle would make the classifier
            // see a different puzzle.
            clues[i] = p->cells[i].given ? p->cells[i].digit : 0;
            groups[i] = p->cells[i].group;
        }
        _SudokuClassifyResultNative c;
        ASSERT_EQ(L.sudoku_classify_clues(clues, groups, 0, 0, &c), 1);
        EXPECT_EQ(c.unique, 1);
        EXPECT_EQ(c.clueCount, n);
        // The distance equals the number of cells without a given: 30 clues leave 51.
        EXPECT_EQ(L.sudoku_distance(p), 81 - n);
    }
    L.sudoku_free(p);
}

// Generation may finish before a cancel arrives: each round cancels sooner
// until one lands during the work, which must then make the call return 0.
TEST(Generate, CancelDuringClueRemovalReturnsZero) {
    auto& L = so();
    using Clock = std::chrono::steady_clock;
    bool cancelled = false;
    for (int delayMs : {200, 50, 10, 2}) {
        Puzzle* p = L.sudoku_new();
        Clock::time_point sent = Clock::time_point::max();
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            // The time is taken before the cancel call, so it is never later than the cancel
            // itself.
            sent = Clock::now();
            L.sudoku_cancel(p);
        });
        testing::internal::CaptureStderr();
        const int r = L.sudoku_generate(p, 0, 0, 9, 1);
        // Read before the join, whose wait would otherwise count as generation time. The check
        // below allows 5 ms: a cancel sent at 50 ms may be followed by a finished puzzle at 53 ms,
        // but not at 60 ms.
        const Clock::time_point returned = Clock::now();
        testing::internal::GetCapturedStderr();
        // The join must come before the free, since the canceller still uses the handle, and
        // before sent is read, since that thread writes it.
        canceller.join();
        L.sudoku_free(p);
        if (r == 0) {
            cancelled = true;
            break;
        }
        // A puzzle may only come back when it was finished before the cancel.
        EXPECT_FALSE(sent < returned - std::chrono::milliseconds(5)) << "cancel after " << delayMs << " ms ignored";
    }
    EXPECT_TRUE(cancelled) << "every round finished before its cancel";
}

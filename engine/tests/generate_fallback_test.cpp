// Generation that always delivers: jigsaw fills that hand over to the
// propagating search, and sudoku_generate going on with the batch
// generator's bucket search when its attempts come back empty.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "Filenames_cli.h"
#include "board_helpers.h"
#include "generator.h"
#include "gridcore.h"
#include "puzzle_classify.h"
#include "sudoku_combinations.h"

using testboard::lay_out;
using testboard::map_from_string;
using testboard::new_puzzle;
using testboard::valid_solution;

namespace {

// Jigsaw maps from the shipped group-map files.
const char* const kJigsaws[] = {
    "001111122300012224300111224350062274356666674355666774355888774355888774335888744",
    "001111122000111222000313222044333552444435555444333555667777788666678888666777888",
    "000011222330011122300041112333444122533346662557444666577748886557778866555778888",
    "001111122000111222000313222044333552644435557664333577644485557688888887666687777",
};

// The fill's set-up up to the search: order, first group, candidates.
bool prepare_fill(Puzzle& p) {
    p.order_groups_by_restriction();
    p.initialize_ordered_ptrs();
    p.compare_to_first_group();
    p.sort_ordered_ptrs();
    p.initialize_first_group();
    return p.initialize_rest_of_array();
}

}  // namespace

TEST(FillHandOver, SearchCompletesTheFirstGroupOnEveryKind) {
    for (const char* map : kJigsaws)
        for (int x : {0, 1}) {
            SCOPED_TRACE(std::string(map) + (x ? " x" : ""));
            auto p = new_puzzle();
            lay_out(*p, map_from_string(map), x, MAP_IRREGULAR);
            ASSERT_TRUE(prepare_fill(*p));
            int32_t first[9];
            for (int k = 0; k < 9; ++k) first[k] = p->ordered[k]->digit;
            ASSERT_TRUE(p->finish_fill_by_search());
            EXPECT_TRUE(valid_solution(*p, x == 1));
            for (int k = 0; k < 9; ++k) EXPECT_EQ(p->ordered[k]->digit, first[k]) << "first group changed";
            for (const PUZZLE_CELL& c : p->cells) EXPECT_EQ(c.given, 0);
        }
}

TEST(FillHandOver, CancelAndDeadlineEndTheSearch) {
    auto p = new_puzzle();
    lay_out(*p, map_from_string(kJigsaws[0]), 1, MAP_IRREGULAR);
    ASSERT_TRUE(prepare_fill(*p));
    p->set_timed_out(1);
    EXPECT_FALSE(p->finish_fill_by_search());
    p->set_timed_out(0);
    p->deadlineMs = 1;  // long past
    const bool ok = p->finish_fill_by_search();
    // A search that ends before its first clock reading may still succeed;
    // one that fails must say it ran out of time.
    if (!ok) EXPECT_TRUE(p->is_timed_out());
}

TEST(FillHandOver, JigsawFillsWithoutDeadlineAlwaysFinish) {
    set_group_maps_dir(GROUP_MAPS_ASSET_DIR);
    for (int run = 0; run < 30; ++run) {
        const int x = run % 2;
        auto p = new_puzzle();
        lay_out(*p, map_from_string(kJigsaws[run % 4]), x, MAP_IRREGULAR);
        ASSERT_TRUE(p->construct_solution());
        EXPECT_TRUE(valid_solution(*p, x == 1));
    }
    set_group_maps_dir(nullptr);
}

TEST(GenerateFallback, TargetedSearchOnTheBoardsOwnMap) {
    initialize_comb_routine();
    for (int x : {0, 1}) {
        auto p = new_puzzle();
        lay_out(*p, map_from_string(kJigsaws[1]), x, MAP_IRREGULAR);
        ASSERT_TRUE(p->construct_solution());
        int groups[81];
        for (int i = 0; i < 81; ++i) groups[i] = p->cells[i].group;
        int64_t calls = 0;
        const int clues = generate_targeted_on_board(*p, 3, 20000, &calls);
        ASSERT_GT(clues, 0);
        EXPECT_GT(calls, 0);
        int grid[9][9], map[9][9], given = 0;
        for (int i = 0; i < 81; ++i) {
            const PUZZLE_CELL& c = p->cells[i];
            EXPECT_EQ(c.group, groups[i]) << "map changed";
            grid[i / 9][i % 9] = c.given ? __builtin_ctz(c.digit) : 0;
            map[i / 9][i % 9] = c.group;
            given += c.given;
        }
        EXPECT_EQ(given, clues);
        const ClassifyResult r = classify_puzzle(MAP_IRREGULAR, x ? ADJACENCY_X : ADJACENCY_REGULAR, grid, map, 0);
        EXPECT_STREQ(r.name, "moderate");
        EXPECT_EQ(r.unique, 1);
    }
}

TEST(GenerateFallback, CancelEndsTheSearch) {
    initialize_comb_routine();
    auto p = new_puzzle();
    lay_out(*p, map_from_string(kJigsaws[2]), 0, MAP_IRREGULAR);
    ASSERT_TRUE(p->construct_solution());
    std::atomic<bool> done{false};
    int result = -1;
    // No bucket 10 exists: only the cancel ends this search.
    std::thread worker([&] {
        result = generate_targeted_on_board(*p, 10, 20000, nullptr);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(done);
    p->set_cancelled(1);
    p->set_timed_out(1);
    const auto t0 = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    worker.join();
    EXPECT_EQ(result, 0);
}

// Square level 9: the attempt loop hardly ever rates a puzzle; the request
// still delivers one of that level and says so on stderr.
TEST(GenerateFallback, GenerateDeliversWhenTheAttemptsComeBackEmpty) {
    initialize_comb_routine();
    Puzzle* p = sudoku_new();
    testing::internal::CaptureStderr();
    const int r = sudoku_generate(p, 0, 0, 9, 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, 1) << err;
    if (err.find("make_puzzle FAILED -3") != std::string::npos) {
        EXPECT_NE(err.find("sudoku_generate: construct_puzzle failed\n"), std::string::npos) << err;
        EXPECT_NE(err.find("sudoku_generate: fallback delivered level 9 with "), std::string::npos) << err;
        _SudokuClassifyResultNative out;
        ASSERT_EQ(sudoku_classify_handle(p, 0, 0, &out), 1);
        EXPECT_EQ(out.bucket, 9);
        EXPECT_STREQ(out.levelName, "beyond_hell");
    }
    // Play state either way: given cells hold their digit.
    for (int i = 0; i < 81; ++i) {
        _SudokuCellNative c;
        sudoku_get_cell(p, i, &c);
        EXPECT_GE(c.digit, 1);
        EXPECT_LE(c.digit, 9);
    }
    sudoku_free(p);
}

// Every kind at every level, a few requests each: the classifier files each
// generated puzzle at the level the player asked for.
class GenerateLevels : public testing::TestWithParam<int> {};

TEST_P(GenerateLevels, TheClassifierAgreesWithTheLevelAsked) {
    const int kind = GetParam();
    const int map = kind / 2, adj = kind % 2;
    set_group_maps_dir(GROUP_MAPS_ASSET_DIR);
    for (int level = 0; level <= 9; ++level)
        for (int call = 0; call < 3; ++call) {
            Puzzle* p = sudoku_new();
            testing::internal::CaptureStderr();
            const int made = sudoku_generate(p, map, adj, unsigned(level), 2);
            const std::string err = testing::internal::GetCapturedStderr();
            ASSERT_EQ(made, 1) << "kind " << kind << " level " << level << "\n" << err;
            _SudokuClassifyResultNative out{};
            ASSERT_EQ(sudoku_classify_handle(p, map, adj, &out), 1);
            EXPECT_EQ(out.bucket, level) << "kind " << kind << " level " << level << " rated " << out.levelName;
            EXPECT_EQ(out.unique, 1);
            sudoku_free(p);
        }
    set_group_maps_dir(nullptr);
}

std::string kindName(const testing::TestParamInfo<int>& info) {
    const char* const names[] = {"Square", "SquareX", "Irregular", "IrregularX"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EveryKind, GenerateLevels, testing::Values(0, 1, 2, 3), kindName);

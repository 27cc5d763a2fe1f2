#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "Filenames_cli.h"
#include "GroupMap.h"
#include "board_helpers.h"

using testboard::box_map;
using testboard::valid_solution;
using testboard::lay_out;
using testboard::map_from_string;
using testboard::new_puzzle;

namespace {

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TEST(ConstructSolution, FillsAllFourKinds) {
    // Irregular maps come from the shipped map files through the real loader.
    // On jigsaw maps the search without look-ahead now and then strays into a
    // huge dead subtree, so those runs have a deadline, as batch generation
    // sets one; a run that meets it must report failure, not a grid.
    set_group_maps_dir(GROUP_MAPS_ASSET_DIR);
    for (int mapType : {0, 1})
        for (int adjacency : {0, 1}) {
            int built = 0;
            // Jigsaw runs go on until a few grids are built (each failed run
            // costs at most its deadline), so a loaded machine does not fail it.
            const int runs = mapType == 0 ? 20 : 60;
            for (int run = 0; run < runs && !(mapType == 1 && built >= 3); ++run) {
                GroupMap g{};
                g.mapType = mapType;
                g.initMap();
                ASSERT_EQ(g.fellBackToSquare, 0);
                auto p = new_puzzle();
                lay_out(*p, g.groups, adjacency, mapType);
                PUZZLE_CELL* before[DIM_COUNT][9];
                std::memcpy(before, p->firstInDim, sizeof before);
                if (mapType == 1) p->deadlineMs = now_ms() + 100;
                const bool ok = p->construct_solution();
                EXPECT_EQ(std::memcmp(before, p->firstInDim, sizeof before), 0) << "first-cell table not rebuilt";
                if (!ok) {
                    EXPECT_TRUE(p->is_timed_out());
                    continue;
                }
                ++built;
                EXPECT_TRUE(valid_solution(*p, adjacency == 1));
                for (const PUZZLE_CELL& c : p->cells) EXPECT_EQ(c.given, 0);
                if (mapType == 0) EXPECT_EQ(p->fillCalls, 0) << "no deadline, no counting";
            }
            if (mapType == 0)
                EXPECT_EQ(built, runs);
            else
                EXPECT_GT(built, 0) << "adjacency " << adjacency;
        }
    set_group_maps_dir(nullptr);
}

TEST(ConstructSolution, SolutionsVary) {
    std::set<std::string> seen;
    for (int run = 0; run < 10; ++run) {
        auto p = new_puzzle();
        lay_out(*p, box_map(), 0, MAP_SQUARE);
        ASSERT_TRUE(p->construct_solution());
        std::string s;
        for (const PUZZLE_CELL& c : p->cells) s += static_cast<char>('0' + digit_of_bit(c.digit));
        seen.insert(s);
    }
    EXPECT_GT(seen.size(), 5u);
}

TEST(ConstructSolution, FillOrderOfTheBoxMap) {
    // Every box scores 3, with or without the diagonals: the boxes keep their
    // order and box 0 comes first, in row-major order.
    for (int adjacency : {0, 1}) {
        auto p = new_puzzle();
        lay_out(*p, box_map(), adjacency, MAP_SQUARE);
        p->order_groups_by_restriction();
        for (int g = 0; g < 9; ++g) EXPECT_EQ(p->firstInDim[DIM_GROUP][g]->group, g);
        p->initialize_ordered_ptrs();
        const int expected[9] = {0, 1, 2, 9, 10, 11, 18, 19, 20};
        for (int k = 0; k < 9; ++k) EXPECT_EQ(p->ordered[k] - p->cells, expected[k]);
    }
}

TEST(ConstructSolution, GroupInOneRowComesFirst) {
    auto p = new_puzzle();
    // Group 6 is row 8 and scores 9; the others score at most 5.
    lay_out(*p,
            map_from_string("000111222"
                            "000111222"
                            "000111222"
                            "333444555"
                            "333444555"
                            "333444555"
                            "777778888"
                            "777788888"
                            "666666666"),
            0, MAP_IRREGULAR);
    p->order_groups_by_restriction();
    EXPECT_EQ(p->firstInDim[DIM_GROUP][0]->group, 6);
    p->initialize_ordered_ptrs();
    for (int k = 0; k < 9; ++k) EXPECT_EQ(p->ordered[k] - p->cells, 72 + k);
    // Every other cell sees one cell of row 8, so the tie keeps the group
    // order: group 7 (score 5) comes next, from its first cell.
    p->compare_to_first_group();
    p->sort_ordered_ptrs();
    EXPECT_EQ(p->ordered[9] - p->cells, 54);
    EXPECT_EQ(p->ordered[81], nullptr);
}

TEST(ConstructSolution, StopsWhenCancelledOrPastTheDeadline) {
    auto p = new_puzzle();
    lay_out(*p, box_map(), 0, MAP_SQUARE);
    p->set_timed_out(1);
    EXPECT_FALSE(p->construct_solution());

    // The clock is read every 1024 fill steps: the first step here is the 1024th.
    p = new_puzzle();
    lay_out(*p, box_map(), 0, MAP_SQUARE);
    p->deadlineMs = now_ms() - 1000;
    p->fillCalls = 1023;
    EXPECT_FALSE(p->construct_solution());
    EXPECT_TRUE(p->is_timed_out());
    EXPECT_EQ(p->fillCalls, 1024);

    // A deadline in the past is not looked at before the 1024th step.
    p = new_puzzle();
    lay_out(*p, box_map(), 0, MAP_SQUARE);
    p->deadlineMs = now_ms() - 1000;
    EXPECT_TRUE(p->construct_solution());
    EXPECT_FALSE(p->is_timed_out());
    EXPECT_GE(p->fillCalls, 72);
}

TEST(ConstructSolution, SmallHelpers) {
    auto p = new_puzzle();
    lay_out(*p, box_map(), 0, MAP_SQUARE);
    PUZZLE_CELL* a = &p->cells[0];
    PUZZLE_CELL* b = &p->cells[1];   // same row
    PUZZLE_CELL* far = &p->cells[40];  // no common house
    a->marks = 1u << 4;
    EXPECT_TRUE(p->set_value(a));
    EXPECT_EQ(a->digit, 1 << 4);
    a->marks = 0;
    EXPECT_FALSE(p->set_value(a));

    a->digit = 1 << 4;
    b->marks = (1u << 4) | (1u << 5);
    far->marks = 1u << 4;
    EXPECT_TRUE(p->exclude_value_from_future_cell(a, b));
    EXPECT_EQ(b->marks, 1u << 5);
    EXPECT_TRUE(p->exclude_value_from_future_cell(a, far));
    EXPECT_EQ(far->marks, 1u << 4);
    b->marks = 1u << 4;
    PUZZLE_CELL* list[] = {far, b, nullptr};
    EXPECT_FALSE(p->exclude_value_from_future_cells(a, list));
    PUZZLE_CELL* empty[] = {nullptr};
    EXPECT_TRUE(p->exclude_value_from_future_cells(a, empty));

    for (PUZZLE_CELL& c : p->cells) c.marks = kAllMarks;
    p->cells[0].marks = 1u << 3;
    EXPECT_TRUE(p->disallow_in_future_neighbors(&p->cells[0]));
    EXPECT_EQ(p->cells[8].marks, kAllMarks & ~(1u << 3));
    EXPECT_EQ(p->cells[40].marks, kAllMarks);
    p->cells[72].marks = 1u << 3;
    EXPECT_FALSE(p->disallow_in_future_neighbors(&p->cells[0]));
}

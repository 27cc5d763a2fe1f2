// Fish techniques: fixture boards with their eliminations, and the search
// rules (which digits are examined, in which order, which orientations).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board_helpers.h"
#include "pattern_boards.h"

using pattern::cell;

namespace {

struct FishCase {
    std::string name;
    int technique;
    Matrix<int, 9> groups;
    bool square;
    std::string grid, solution;
    std::set<std::string> eliminations;  // "<digit>r<row>c<column>", 1-based
    int counter19;
};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, sep);) out.push_back(part);
    return out;
}

std::vector<FishCase> fish_cases() {
    std::vector<FishCase> out;
    const std::string box = "000111222000111222000111222333444555333444555333444555666777888666777888666777888";
    for (const std::string& line : testboard::fixture_lines("fish_boards.txt")) {
        const auto f = split(line, ';');
        if (f.size() != 7) throw std::runtime_error("bad fish fixture line: " + line);
        FishCase c;
        c.name = f[0];
        c.technique = std::stoi(f[1]);
        c.groups = testboard::map_from_string(f[2]);
        c.square = f[2] == box;
        c.grid = f[3];
        c.solution = f[4];
        for (const std::string& e : split(f[5], ' '))
            if (!e.empty()) c.eliminations.insert(e);
        c.counter19 = std::stoi(f[6]);
        out.push_back(c);
    }
    return out;
}

testboard::PuzzlePtr load(const FishCase& c) {
    auto p = testboard::new_puzzle();
    testboard::load_candidates(*p, c.grid, c.groups, ADJACENCY_REGULAR, c.square ? MAP_SQUARE : MAP_IRREGULAR);
    return p;
}

bool run(Puzzle& p, int technique) {
    return technique == FINNED_FISH ? p.simplify_fins_rows_cols() : p.simplify_once_fish_methods(METHOD_TYPE(technique));
}

std::set<std::string> removed(const uint32_t* before, const Puzzle& p) {
    std::set<std::string> out;
    for (int i = 0; i < 81; ++i)
        for (int d = 1; d <= 9; ++d)
            if ((before[i] >> d & 1) && !(p.cells[i].marks >> d & 1))
                out.insert(std::to_string(d) + "r" + std::to_string(i / 9 + 1) + "c" + std::to_string(i % 9 + 1));
    return out;
}

}  // namespace

TEST(FishFixtures, EachBoardFiresWithItsEliminations) {
    const auto cases = fish_cases();
    std::set<std::string> kinds;
    for (const FishCase& c : cases) {
        SCOPED_TRACE(c.name);
        kinds.insert(c.technique == FRANKEN_FISH ? "franken" + std::to_string(std::stoi(c.name.substr(7))) : c.name);
        auto p = load(c);
        ASSERT_EQ(testboard::unsound_cells(*p, c.solution), 0);
        uint32_t before[81];
        for (int i = 0; i < 81; ++i) before[i] = p->cells[i].marks;
        EXPECT_TRUE(run(*p, c.technique));
        EXPECT_EQ(removed(before, *p), c.eliminations);
        EXPECT_EQ(p->counters[DOUBLE_FINNED_FISH], c.counter19);
        EXPECT_EQ(testboard::unsound_cells(*p, c.solution), 0);
    }
    // X-wing, swordfish, jellyfish, large fish, the 14 franken patterns and
    // finned fish with one and with two fins.
    EXPECT_EQ(kinds.size(), 4u + 14u + 2u);
}

// Franken and finned boards are not plain row/column fish of sizes 2 to 4.
TEST(FishFixtures, FrankenAndFinnedBoardsHoldNoPlainFish) {
    for (const FishCase& c : fish_cases()) {
        if (c.technique != FRANKEN_FISH && c.technique != FINNED_FISH) continue;
        SCOPED_TRACE(c.name);
        for (METHOD_TYPE m : {X_WING, SWORDFISH, JELLYFISH}) {
            auto p = load(c);
            EXPECT_FALSE(p->simplify_once_fish_methods(m)) << int(m);
        }
    }
}

// Only the cells of the fins' group lose the digit, and the working copy
// leaves the live board's neighbour matrix and first-cell table alone.
TEST(FishFixtures, FinnedFishTouchesOnlyTheFinGroup) {
    int seen = 0;
    for (const FishCase& c : fish_cases()) {
        if (c.technique != FINNED_FISH) continue;
        ++seen;
        SCOPED_TRACE(c.name);
        auto p = load(c);
        std::vector<uint8_t> matrix(p->are_neighbors_array, p->are_neighbors_array + kNeighborBytes);
        uint8_t* matrixPtr = p->are_neighbors_array;
        PUZZLE_CELL* first[DIM_COUNT][9];
        std::memcpy(first, p->firstInDim, sizeof first);
        uint32_t before[81];
        for (int i = 0; i < 81; ++i) before[i] = p->cells[i].marks;
        ASSERT_TRUE(p->simplify_fins_rows_cols());
        std::set<int> groups;
        for (int i = 0; i < 81; ++i)
            if (before[i] != p->cells[i].marks) groups.insert(p->cells[i].group);
        EXPECT_EQ(groups.size(), 1u);
        EXPECT_EQ(p->are_neighbors_array, matrixPtr);
        EXPECT_TRUE(std::equal(matrix.begin(), matrix.end(), p->are_neighbors_array));
        EXPECT_EQ(std::memcmp(first, p->firstInDim, sizeof first), 0);
    }
    EXPECT_EQ(seen, 2);
}

// --- search rules on hand-made boards: every cell is a placed 9 except the
// pattern cells, which hold the fish digit and 9 ---

namespace {

pattern::Board digit_board(const std::vector<std::pair<int, int>>& cells, const std::string& marks = "19") {
    pattern::Board b("9");
    for (auto [r, c] : cells) b.set(r, c, marks);
    return b;
}

pattern::Board transposed(const pattern::Board& b) {
    pattern::Board t("9");
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) t.set(c, r, b.tokens[cell(r, c)]);
    return t;
}

}  // namespace

TEST(FishSearch, DigitsWithFourOpenCellsAreNotExamined) {
    // A swordfish on the diagonal of box 0; (6,1) decides between four and
    // five open cells of the digit.
    auto b = digit_board({{0, 0}, {1, 1}, {2, 2}, {5, 0}});
    auto p = testboard::new_puzzle();
    b.load(*p);
    EXPECT_FALSE(p->simplify_once_fish_methods(SWORDFISH));
    pattern::expect_changes(*p, b, {});

    b.set(6, 1, "19");
    b.load(*p);
    EXPECT_TRUE(p->simplify_once_fish_methods(SWORDFISH));
    pattern::expect_changes(*p, b, {{cell(5, 0), "9"}, {cell(6, 1), "9"}});
}

TEST(FishSearch, EqualCountsTryTheSmallerDigitFirst) {
    // An X-wing in rows 1 and 5 (columns 1 and 6) for both 3 and 7.
    const std::vector<std::pair<int, int>> xwing = {{0, 0}, {0, 5}, {4, 0}, {4, 5}, {7, 0}};
    auto b = digit_board(xwing, "37");
    auto p = testboard::new_puzzle();
    b.load(*p);
    ASSERT_TRUE(p->simplify_once_fish_methods(X_WING));
    pattern::expect_changes(*p, b, {{cell(7, 0), "7"}});

    // One more candidate of 3 makes 7 the rarer digit.
    b.set(8, 8, "38");
    b.load(*p);
    ASSERT_TRUE(p->simplify_once_fish_methods(X_WING));
    pattern::expect_changes(*p, b, {{cell(7, 0), "3"}});
}

TEST(FishSearch, XWingNeedsThreeOpenRows) {
    // Columns 1 and 6 hold the digit only in rows 1 and 5: a column-based
    // X-wing that strikes (1,8) and (5,8). With two open rows it is not tried.
    auto b = digit_board({{0, 0}, {0, 5}, {4, 0}, {4, 5}, {0, 7}, {4, 7}});
    auto p = testboard::new_puzzle();
    b.load(*p);
    EXPECT_FALSE(p->simplify_once_fish_methods(X_WING));
    pattern::expect_changes(*p, b, {});

    b.set(8, 8, "19");
    b.load(*p);
    EXPECT_TRUE(p->simplify_once_fish_methods(X_WING));
    pattern::expect_changes(*p, b, {{cell(0, 7), "9"}, {cell(4, 7), "9"}});
}

TEST(FishSearch, JellyfishOnlyWithRowsAsBase) {
    // Rows 1-4 hold the digit only in columns 1-4 (a cycle); (6,1) and (7,3)
    // lie in those columns outside the rows.
    auto rows = digit_board({{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {3, 0}, {5, 0}, {6, 2}});
    auto p = testboard::new_puzzle();
    rows.load(*p);
    EXPECT_TRUE(p->simplify_once_fish_methods(JELLYFISH));
    pattern::expect_changes(*p, rows, {{cell(5, 0), "9"}, {cell(6, 2), "9"}});

    // The same fish with columns as base is not a jellyfish to id 9.
    auto cols = transposed(rows);
    cols.load(*p);
    EXPECT_FALSE(p->simplify_once_fish_methods(JELLYFISH));
    pattern::expect_changes(*p, cols, {});
}

TEST(FishSearch, LargeFishSizesAndOrientations) {
    // A swordfish in rows 1-3 / columns 1-3; each further row r (r = 4..)
    // holds the digit in column r % 3 and column r, so there are as many open
    // rows as open columns.
    auto swordfish = [](int lines) {
        std::vector<std::pair<int, int>> cells = {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 0}};
        for (int r = 3; r < lines; ++r) {
            cells.push_back({r, r % 3});
            cells.push_back({r, r});
        }
        return digit_board(cells);
    };
    auto p = testboard::new_puzzle();
    // Five open lines: no large fish is tried at all.
    auto b = swordfish(5);
    b.load(*p);
    EXPECT_FALSE(p->simplify_once_fish_methods(LARGE_FISH));
    EXPECT_TRUE(p->simplify_once_fish_methods(SWORDFISH));

    for (int lines : {6, 7}) {
        SCOPED_TRACE(lines);
        b = swordfish(lines);
        std::map<int, std::string> struck;
        for (int r = 3; r < lines; ++r) struck[cell(r, r % 3)] = "9";
        b.load(*p);
        EXPECT_TRUE(p->simplify_once_fish_methods(LARGE_FISH));
        pattern::expect_changes(*p, b, struck);

        // Columns as base. At six lines size 3 is the largest size and only
        // rows are tried as base, but there the complement (the other three
        // rows and columns) is a row-based fish with the same eliminations.
        auto t = transposed(b);
        std::map<int, std::string> struckT;
        for (auto& [i, m] : struck) struckT[cell(i % 9, i / 9)] = m;
        t.load(*p);
        EXPECT_TRUE(p->simplify_once_fish_methods(LARGE_FISH));
        pattern::expect_changes(*p, t, struckT);
    }
}

TEST(FishSearch, SingleDigitFishIdNeverEliminates) {
    auto b = digit_board({{0, 0}, {0, 5}, {4, 0}, {4, 5}, {7, 0}});
    auto p = testboard::new_puzzle();
    b.load(*p);
    EXPECT_FALSE(p->simplify_once_fish_methods(SINGLE_DIGIT_FISH));
    pattern::expect_changes(*p, b, {});
    EXPECT_TRUE(p->simplify_once_fish_methods(X_WING));
}

TEST(FishSearch, NoFinnedXWing) {
    // Rows 1 and 5 in columns 1 and 6 with a fin at (1,2): a finned X-wing
    // that would strike (2,1) and (3,1); sizes below 3 are never searched.
    auto b = digit_board({{0, 0}, {0, 1}, {0, 5}, {4, 0}, {4, 5}, {1, 0}, {2, 0}});
    auto p = testboard::new_puzzle();
    b.load(*p);
    EXPECT_FALSE(p->simplify_fins_rows_cols());
    pattern::expect_changes(*p, b, {});
}

TEST(FishSearch, FrankenPatternsNeedEnoughLinesAndGroups) {
    // Every franken board's digit fires only with its full line and group
    // lists; with one group fewer than its pattern needs, that pattern is
    // skipped and the board's eliminations are not made by it.
    for (const FishCase& c : fish_cases()) {
        if (c.technique != FRANKEN_FISH) continue;
        SCOPED_TRACE(c.name);
        const int k = std::stoi(c.name.substr(7));
        static const int needGroups[14] = {2, 1, 1, 2, 3, 2, 1, 1, 2, 3, 3, 3, 4, 4};
        static const int needLines[14] = {3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 3, 3, 4, 4};
        auto p = load(c);
        const int digit = c.eliminations.begin()->front() - '0';
        const unsigned bit = 1u << digit;
        int lists[3][9];
        const int nGroups = p->determine_unsolved_houses_for_digit(DIM_GROUP, lists[DIM_GROUP], bit);
        const int nRows = p->determine_unsolved_houses_for_digit(DIM_ROW, lists[DIM_ROW], bit);
        p->determine_unsolved_houses_for_digit(DIM_COL, lists[DIM_COL], bit);
        ASSERT_GE(nGroups, needGroups[k]);
        ASSERT_GE(nRows, needLines[k]);
        uint32_t before[81];
        for (int i = 0; i < 81; ++i) before[i] = p->cells[i].marks;
        const bool fewerGroups = p->simplify_once_franken_fish_for_digit(bit, nRows, needGroups[k] - 1, lists);
        if (fewerGroups) EXPECT_NE(removed(before, *p), c.eliminations);
        p = load(c);
        const bool fewerLines = p->simplify_once_franken_fish_for_digit(bit, needLines[k] - 1, nGroups, lists);
        if (fewerLines) EXPECT_NE(removed(before, *p), c.eliminations);
        p = load(c);
        EXPECT_TRUE(p->simplify_once_franken_fish_for_digit(bit, nRows, nGroups, lists));
        EXPECT_EQ(removed(before, *p), c.eliminations);
    }
}

TEST(FishHelpers, FinCandidatesAndHouseLists) {
    // Box 0 holds digit 2 in three open cells, 5 in two, 7 in one; 8 only as
    // a placed cell, which does not count. Ascending counts, ties in list order.
    pattern::Board b("9");
    b.set(0, 0, "257").set(0, 1, "25").set(1, 1, "29").set(2, 2, "8").set(4, 4, "58");
    auto p = testboard::new_puzzle();
    b.load(*p);
    int digits[10] = {2, 5, 7, 8, 0};
    int* first;
    int* firstOfThree;
    p->find_fin_candidates(0, digits, first, firstOfThree);
    EXPECT_EQ((std::vector<int>(digits, digits + 5)), (std::vector<int>{8, 7, 5, 2, 0}));
    EXPECT_EQ(*first, 5);
    EXPECT_EQ(*firstOfThree, 2);
    PUZZLE_CELL* cells[9];
    ASSERT_EQ(p->find_cells_with_candidate(1u << 2, cells, 0), 3);
    EXPECT_EQ(cells[2], &p->cells[cell(1, 1)]);

    int list[9] = {1, 3, 4, 6, 7};
    int n = 5;
    EXPECT_TRUE(p->move_required_house_to_0_position(6, n, list));
    EXPECT_EQ((std::vector<int>(list, list + n)), (std::vector<int>{6, 3, 4, 1, 7}));
    EXPECT_FALSE(p->move_required_house_to_0_position(5, n, list));
    p->remove_disallowed_house(4, n, list);
    EXPECT_EQ((std::vector<int>(list, list + n)), (std::vector<int>{6, 3, 1, 7}));
    // Rows 6 and 7 meet box 6 (rows 6-8, columns 0-2): to the front, in order.
    EXPECT_TRUE(p->move_houses_intersecting_required_group_to_low_positions(6, DIM_ROW, n, list));
    EXPECT_EQ(list[0], 6);
    EXPECT_EQ(list[1], 7);
    int columns[9] = {3, 4};
    int nColumns = 2;
    EXPECT_FALSE(p->move_houses_intersecting_required_group_to_low_positions(0, DIM_COL, nColumns, columns));
}

// Clue removal and grading: the parameter tables, the rating, the initial
// clue sets and whole generations on the four kinds of board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <thread>

#include "board_helpers.h"
#include "glibc_compat.h"

using namespace testboard;

namespace {

const int32_t* block_of(int level, int map, int adj) { return Puzzle::clue_parameters[level][map][adj]; }
const int32_t* active_of(int level, int map, int adj) {
    const int32_t* b = block_of(level, map, adj);
    return b + 9 + 24 * b[b[0]];
}

struct Kind {
    const char* name;
    int mapType, adjacency;
    const char* groups;
    const char* solution;
};

const Kind kKinds[] = {
    {"square", MAP_SQUARE, ADJACENCY_REGULAR, nullptr,
     "693784512487512936125963874932651487568247391741398625319475268856129743274836159"},
    {"square X", MAP_SQUARE, ADJACENCY_X, nullptr,
     "123456789456789123789123456935241867617538294842697531298314675371865942564972318"},
    {"irregular", MAP_IRREGULAR, ADJACENCY_REGULAR,
     "000011122001111123045122223045555223044555333644445733648887773666888777666688877",
     "123456789561289437759314268894621573942873651237165894386547912415798326678932145"},
    {"irregular X", MAP_IRREGULAR, ADJACENCY_X,
     "000011122001111123045122223045555223044555333644445733648887773666888777666688877",
     "123456789561239478739824561896742135952183647247615893684597312415378926378961254"},
};

Matrix<int, 9> groups_of(const Kind& k) { return k.groups ? map_from_string(k.groups) : box_map(); }

// A laid-out board holding the kind's solution (solving state), at a level.
PuzzlePtr solution_board(const Kind& k, int level) {
    auto p = new_puzzle();
    load_clues(*p, k.solution, groups_of(k), k.adjacency, k.mapType);
    for (PUZZLE_CELL& c : p->cells) c.given = 0;
    std::free(p->are_neighbors_array);
    p->are_neighbors_array = nullptr;
    p->level = level;
    return p;
}

std::string clue_string(const Puzzle& p) {
    std::string s(81, '0');
    for (int i = 0; i < 81; ++i)
        if (p.cells[i].given & 1) s[i] = static_cast<char>('0' + digit_of_bit(p.cells[i].digit));
    return s;
}

// The random word that makes arc4random_uniform(bound) return value (small
// words can fall under its rejection threshold).
uint32_t word_for(uint32_t value, uint32_t bound) { return value + bound * 1000; }

// Draws from the calling thread's random pool come out in the order given.
void inject_draws(std::vector<uint32_t> draws) {
    std::reverse(draws.begin(), draws.end());
    arc4random_pool_inject(draws.data(), static_cast<int>(draws.size()));
}

}  // namespace

TEST(ClueTables, RowsOfTheParameterTable) {
    struct Row {
        int level, map, adj;
        std::vector<int> techniques;
        int min, max, tech, coef, exact, t0, t1, t2;
        std::vector<int> weights;
    };
    const Row rows[] = {
        {0, 0, 0, {0}, 34, 38, 0, 0, 1, 0, 0, 100, {15, 31, 31, 31, 31}},
        {0, 0, 1, {0}, 32, 36, 0, 0, 1, 0, 0, 100, {2, 6, 10, 14, 17}},
        {1, 1, 1, {0}, 25, 29, 0, 0, 1, 0, 0, 100, {2, 6, 10, 14, 18}},
        {2, 1, 1, {1}, 28, 31, 1, 1, 0, 100, 100, 100, {3, 10, 11, 21}},
        {3, 1, 0, {2}, 28, 31, 2, 1, 0, 100, 100, 100, {3, 7, 11, 15}},
        {4, 0, 0, {3}, 23, 26, 3, 1, 0, 100, 200, 2000, {3, 7, 11, 15}},
        {4, 0, 1, {3}, 23, 26, 3, 1, 0, 100, 200, 200, {3, 7, 11, 15}},
        {5, 1, 1, {7}, 24, 27, 7, 1, 0, 100, 200, 200, {3, 7, 11, 15}},
        {6, 0, 0, {3, 4, 7}, 21, 33, 7, 2, 0, 100, 500, 2000,
         {15, 31, 32, 33, 34, 34, 34, 34, 34, 34, 34, 34, 34}},
        {6, 1, 0, {3, 4, 7}, 19, 23, 7, 3, 0, 100, 200, 2000, {13, 27, 33, 39, 34}},
        {7, 1, 1, {3, 4, 7}, 19, 23, 7, 4, 0, 100, 200, 2000, {13, 27, 34, 40, 34}},
        {8, 0, 0, {12, 10, 11, 5, 5, 17, 18}, 20, 26, 18, 1, 0, 100, 200, 20000, {15, 31, 32, 33, 34, 34, 34}},
        {8, 0, 1, {12, 10, 11, 5, 5, 17, 18}, 18, 24, 18, 6, 0, 100, 200, 2000, {15, 31, 32, 33, 34, 34, 34}},
        {8, 1, 1, {12, 10, 11, 5, 5, 17, 18}, 13, 16, 18, 5, 0, 100, 200, 2000, {15, 31, 32, 33}},
        {9, 1, 0, {12, 10, 11, 5, 5, 17, 26}, 15, 21, 26, 7, 0, 100, 200, 20000, {15, 31, 32, 33, 34, 34, 34}},
        {9, 1, 1, {12, 10, 11, 5, 5, 17, 26}, 11, 15, 26, 5, 0, 100, 200, 20000, {15, 31, 32, 33, 34}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "level " << r.level << " map " << r.map << " adj " << r.adj);
        const int32_t* b = block_of(r.level, r.map, r.adj);
        ASSERT_EQ(b[0], static_cast<int>(r.techniques.size()));
        for (int i = 0; i < b[0]; ++i) {
            EXPECT_EQ(b[1 + i], i);
            EXPECT_EQ(b[9 + 24 * b[1 + i] + 2], r.techniques[i]);
        }
        const int32_t* a = active_of(r.level, r.map, r.adj);
        EXPECT_EQ(a[0], r.min);
        EXPECT_EQ(a[1], r.max);
        EXPECT_EQ(a[2], r.tech);
        EXPECT_EQ(a[3], r.coef);
        EXPECT_EQ(a[4], r.exact);
        EXPECT_EQ(a[5], r.t0);
        EXPECT_EQ(a[6], r.t1);
        EXPECT_EQ(a[7], r.t2);
        ASSERT_EQ(static_cast<int>(r.weights.size()), r.max - r.min + 1);
        for (size_t i = 0; i < r.weights.size(); ++i) EXPECT_EQ(a[8 + i], r.weights[i]) << i;
    }
    // Every level's technique is one the dispatcher takes, or the floor.
    for (int l = 0; l < 10; ++l)
        for (int m = 0; m < 2; ++m)
            for (int x = 0; x < 2; ++x) {
                const int t = active_of(l, m, x)[2];
                EXPECT_TRUE(t == 0 || t == 1 || t == 2 || t == 3 || t == 7 || t == 18 || t == 26) << l;
            }
}

TEST(ClueTables, ColumnsOfTheRatingTable) {
    // (term, set 0..7) rows of the table.
    const std::vector<std::vector<int>> rows = {
        {0, 100000, 90000, 100000, 100000, 100000, 90000, 90000, 90000},
        {2, -1, 1, 1, 1, 1, 1, 1, 1},
        {4, -10, 500, 100, 100, 100, 500, 500, 500},
        {5, 0, 500, 10000, 30, 100, 100, 0, 100},
        {8, 0, 4000, 2000, 200, 200, 50000, 17000, 15000},
        {14, 0, 100, 0, 0, 0, 5000, -400, 500},
        {16, 0, 300000, 0, 0, 0, 300000, 300000, 330000},
        {18, 0, 330000, 0, 0, 0, 10, 300000, 10000},
        {19, 0, -2500, 0, 0, 0, -40000, -10000, -30000},
        {20, 0, 260000, 0, 0, 0, 150000, 180000, 200000},
        {21, 0, 1800, 0, 0, 0, 40000, 2500, 1800},
        {23, 0, 280000, 0, 0, 0, 300000, 290000, 280000},
        {27, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& r : rows)
        for (int s = 0; s < 8; ++s) EXPECT_EQ(Puzzle::rating_coefficients[s][r[0]], r[1 + s]) << r[0] << " set " << s;
}

TEST(ClueRating, Formula) {
    auto p = solution_board(kKinds[0], 0);
    int32_t c[kTechniqueCount] = {};
    c[29] = 36;
    c[0] = 9;
    c[1] = 5;  // weighed -1 in set 0
    EXPECT_EQ(p->rate_puzzle(c), 4 * 100000 - 5);
    c[29] = 39;  // above the level's max of 38
    EXPECT_EQ(p->rate_puzzle(c), 0);

    p->level = 8;  // set 1
    int32_t d[kTechniqueCount] = {};
    d[29] = 22;
    d[3] = 4;
    d[12] = 1;
    d[13] = 1;
    d[18] = 2;
    EXPECT_EQ(p->rate_puzzle(d), 18 * 90000 + 4 * 500 + 1 * 0 + 100 + 2 * -2500);
    for (int& v : d) v = 1000000;  // wraps in 32 bits like the stored ratings
    d[29] = 20;
    int64_t wide = 20 * 90000LL;
    for (int i = 0; i <= 26; ++i) wide += 1000000LL * Puzzle::rating_coefficients[1][i + 1];
    EXPECT_EQ(p->rate_puzzle(d), static_cast<int32_t>(static_cast<uint32_t>(wide)));
}

TEST(ClueDraw, WeightedClueCount) {
    // Level 6, irregular, regular: weights 13, 27, 33, 39, 34 over r in 0..34.
    auto p = solution_board(kKinds[2], 6);
    const std::pair<uint32_t, int> cases[] = {{0, 19}, {13, 19}, {14, 20}, {27, 20}, {28, 21}, {33, 21}, {34, 22}};
    for (auto [r, want] : cases) {
        inject_draws({word_for(r, 35)});
        p->set_n_clues(Puzzle::QUALITY_HIGH);
        EXPECT_EQ(p->targetClues, want) << r;
    }
    // Low quality at level 4 and above takes the maximum; medium adds 2 to
    // draws at the bottom of the range.
    p->set_n_clues(Puzzle::QUALITY_LOW);
    EXPECT_EQ(p->targetClues, 23);
    inject_draws({word_for(0, 35)});
    p->set_n_clues(Puzzle::QUALITY_MEDIUM);
    EXPECT_EQ(p->targetClues, 21);
    inject_draws({word_for(34, 35)});
    p->set_n_clues(Puzzle::QUALITY_MEDIUM);
    EXPECT_EQ(p->targetClues, 22);
}

TEST(ClueDraw, SymmetryAndPool) {
    auto p = solution_board(kKinds[0], 5);
    const std::pair<uint32_t, int> cases[] = {{0, 2}, {1, 0}, {2, 1}, {7, 1}};
    for (auto [v, want] : cases) {
        inject_draws({word_for(v, 8)});
        p->set_symmetry();
        EXPECT_EQ(p->symmetry, want) << v;
    }
    p->symmetry = 1;
    p->build_sym_pool();
    ASSERT_EQ(p->symPoolCount, 40);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(p->symPool[i], i);
    p->symmetry = 0;
    p->build_sym_pool();
    ASSERT_EQ(p->symPoolCount, 36);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(p->symPool[i], i / 4 * 9 + i % 4);
    EXPECT_EQ(p->partner_of(10), 16);
    p->symmetry = 1;
    EXPECT_EQ(p->partner_of(10), 70);
}

TEST(ClueDraw, InitialCluesKeepSymmetryAndSpread) {
    for (const Kind& k : kKinds) {
        for (int sym = 0; sym < 3; ++sym) {
            for (int target : {24, 25}) {
                SCOPED_TRACE(testing::Message() << k.name << " symmetry " << sym << " target " << target);
                auto p = solution_board(k, 5);
                p->symmetry = sym;
                if (sym != 2) p->build_sym_pool();
                p->targetClues = target;
                for (int round = 0; round < 20; ++round) {
                    p->set_initial_clues(target);
                    EXPECT_EQ(p->count_mask(), target);
                    EXPECT_FALSE(p->long_run_of_clues());
                    for (int i = 0; i < 81; ++i) {
                        if (sym != 2) EXPECT_EQ(p->cells[i].given & 1, p->cells[p->partner_of(i)].given & 1) << i;
                    }
                    if (sym == 1 && (target & 1)) EXPECT_EQ(p->cells[40].given, 1);
                    if (sym == 0 && (target & 1)) {
                        int inColumn4 = 0;
                        for (int r = 0; r < 9; ++r) inColumn4 += p->cells[r * 9 + 4].given;
                        EXPECT_EQ(inColumn4, 1);
                    }
                    if (sym != 2)
                        EXPECT_EQ(p->initialClueUnits, target / 2);
                    else
                        EXPECT_EQ(p->initialClueUnits, target);
                    EXPECT_EQ(p->clueOrderNext - p->clueOrderBegin, p->initialClueUnits);
                    // The first units entries of the order are the clues.
                    for (int i = 0; i < p->initialClueUnits; ++i) EXPECT_EQ(p->clueOrder[i]->given, 1);
                }
            }
        }
    }
}

TEST(ClueDraw, LongRunsAreDetected) {
    auto p = solution_board(kKinds[1], 5);
    p->init_mask();
    for (int c = 0; c < 7; ++c) p->cells[9 + c].given = 1;
    EXPECT_FALSE(p->long_run_of_clues());
    p->cells[9 + 7].given = 1;
    EXPECT_TRUE(p->long_run_of_clues());
    // The main diagonal counts only in the X variant.
    p->init_mask();
    for (int i = 0; i < 8; ++i) p->cells[i * 10].given = 1;
    EXPECT_TRUE(p->long_run_of_clues());
    p->adjacency = ADJACENCY_REGULAR;
    EXPECT_FALSE(p->long_run_of_clues());
}

TEST(ClueMask, ApplyCountAndDestroy) {
    auto p = solution_board(kKinds[0], 0);
    p->cells[3].given = 3;
    p->cells[4].given = 1;
    p->apply_mask();
    EXPECT_EQ(p->count_mask(), 2);
    EXPECT_EQ(p->cells[3].given, 1);
    EXPECT_EQ(p->cells[3].marks, static_cast<uint32_t>(p->cells[3].digit));
    EXPECT_EQ(p->cells[5].marks, kAllMarks);
    p->destroy_solution_if_no_mask();
    EXPECT_EQ(p->cells[5].digit, 1);
    EXPECT_NE(p->cells[4].digit, 1);
}

TEST(ClueReport, FailureWhenCancelledBeforeAnyAttempt) {
    auto p = solution_board(kKinds[2], 6);
    p->define_are_neighbors_array();
    p->targetClues = 21;
    p->symmetry = 2;
    p->set_cancelled(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p->make_puzzle(Puzzle::QUALITY_HIGH), -3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "make_puzzle FAILED -3: itries=0/2000 timeout=no technique=7 difficulty=6 too_many_clues={ } "
              "wrong_technique=0 no_removable=0 min_clues=81 max_allowed=23\n"
              "  technique_totals: by_mult=0 dbl_restr=0 x_wing=0 x_chain=0 xy_chain=0 als=0\n");
}

TEST(ClueReport, FailureTalliesEveryAttempt) {
    // Level 4 wants subsets; a solution whose clue sets never need them (or
    // never finish) fails every try: the report names the tallies.
    auto p = solution_board(kKinds[1], 4);  // square X: 200 tries
    p->define_are_neighbors_array();
    p->fill_house_meets_group();
    p->targetClues = 26;
    p->symmetry = 2;
    // Every digit the same: no clue set ever solves.
    for (PUZZLE_CELL& c : p->cells) c.digit = 1 << 5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(p->make_puzzle(Puzzle::QUALITY_HIGH), -3);
    const std::string err = testing::internal::GetCapturedStderr();
    // Now and then a clue set lets a subset step fire before it stalls: that
    // attempt counts as "no removable" instead of "wrong technique".
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        err, m,
        std::regex("make_puzzle FAILED -3: itries=200/200 timeout=no technique=3 difficulty=4 too_many_clues=\\{ \\} "
                   "wrong_technique=(\\d+) no_removable=(\\d+) min_clues=26 max_allowed=26\n"
                   "  technique_totals: by_mult=(\\d+) dbl_restr=(\\d+) x_wing=0 x_chain=0 xy_chain=0 als=0\n")))
        << err;
    EXPECT_EQ(std::stoi(m[1]) + std::stoi(m[2]), 200);
    EXPECT_EQ(std::stoi(m[3]) % 2, 0);
    EXPECT_EQ(std::stoi(m[2]) == 0, std::stoi(m[3]) == 0);
}

// Clue sets under the 180-degree rotation, found offline for the solutions
// above, that the level's technique solves and needs. Random sets of so few
// clues are rarely unique, so the tests steer the first attempt to one of
// them through the random pool; the other attempts stay random.
struct SteeredPuzzle {
    int kind, level;
    const char* clues;
};
const SteeredPuzzle kSteered[] = {
    {0, 4, "003000000007000906120003070030050000508040301000090020010400068806000700000000100"},
    {1, 4, "003400009006080100000020000000000807607538204802000000000010000001060900500002300"},
    {2, 4, "000450000000080000009010200004000573900070001237000800006040900000090000000032000"},
    {3, 4, "000000080001200400000004001896002000900080007000600893600500000005008900070000000"},
    {0, 5, "000704010087500006005000000900001400008040300001300005000000200800009740070806000"},
    {1, 5, "120000080006080000080003400005200000010538090000007500008300070000060900060000018"},
    {2, 5, "000406780000009030709000000000601570000070000037105000000000902010700000078902000"},
    {3, 5, "023000000000039070030800000000002105002103600207600000000007010010370000000000250"},
};

// The draws of construct_puzzle's first attempt that yield `clues`: the
// clue count, the rotation, then the shuffle of the 40 pool cells that
// leaves the wanted pairs in front.
std::vector<uint32_t> steering_draws(const Puzzle& p, const std::string& clues) {
    const int32_t* atom = p.active_atom();
    const int n = static_cast<int>(std::count_if(clues.begin(), clues.end(), [](char c) { return c != '0'; }));
    std::vector<uint32_t> draws;
    const uint32_t span = static_cast<uint32_t>(atom[1] - atom[0]);
    // The weights rise at these levels: r = w[i] picks min + i.
    draws.push_back(word_for(static_cast<uint32_t>(atom[8 + n - atom[0]]), static_cast<uint32_t>(atom[8 + span]) + 1));
    draws.push_back(word_for(2, 8));  // rotation
    int v[40];
    for (int i = 0; i < 40; ++i) v[i] = i;
    for (int i = 0; i < 39; ++i) {
        const int bound = 40 - i;
        // Put a cell that is not a clue at the back while there are any.
        int j = 0;
        for (int q = 0; q < bound; ++q)
            if (clues[v[q]] == '0') {
                j = q;
                break;
            }
        std::swap(v[j], v[bound - 1]);
        draws.push_back(word_for(static_cast<uint32_t>(j), static_cast<uint32_t>(bound)));
    }
    return draws;
}

// Whole generations: levels 0..5 on the four kinds. Each result must have a
// clue count in the level's range, keep its symmetry, be solved by the
// level's ladder from its clues alone, have exactly one completion (the
// original solution), and carry the rating the report printed.
TEST(ClueGeneration, LevelsZeroToFiveOnAllKinds) {
    for (int kind = 0; kind < 4; ++kind) {
        const Kind& k = kKinds[kind];
        for (int level = 0; level <= 5; ++level) {
            SCOPED_TRACE(testing::Message() << k.name << " level " << level);
            const SteeredPuzzle* steered = nullptr;
            for (const SteeredPuzzle& sp : kSteered)
                if (sp.kind == kind && sp.level == level) steered = &sp;
            // Without a steered first attempt some levels fail now and then
            // (-3); the app simply asks again, and so does the test.
            PuzzlePtr p;
            int r = 0;
            std::string err;
            for (int round = 0; round < 150 && r <= 0; ++round) {
                p = solution_board(k, level);
                if (steered && round == 0) inject_draws(steering_draws(*p, steered->clues));
                testing::internal::CaptureStderr();
                r = p->construct_puzzle(Puzzle::QUALITY_HIGH, static_cast<MAP_TYPE>(k.mapType));
                err = testing::internal::GetCapturedStderr();
                if (r <= 0) {
                    EXPECT_EQ(r, -3);
                    EXPECT_EQ(err.rfind("make_puzzle FAILED -3: itries=", 0), 0u) << err;
                }
            }
            const int32_t* atom = p->active_atom();
            ASSERT_GT(r, 0) << err;
            EXPECT_EQ(r, p->targetClues);
            EXPECT_EQ(p->are_neighbors_array, nullptr);

            // Clue count and symmetry.
            const int clues = p->count_mask();
            EXPECT_EQ(clues, p->counters[29]);
            EXPECT_LE(clues, atom[1]);
            EXPECT_GE(clues, atom[0] - (p->symmetry != 2 ? 1 : 0));
            if (level >= 4) EXPECT_EQ(clues, p->targetClues);
            if (p->symmetry != 2)
                for (int i = 0; i < 81; ++i)
                    EXPECT_EQ(p->cells[i].given, p->cells[p->partner_of(i)].given) << "cell " << i;
            // Solution kept, every cell solved, clue flags only.
            for (int i = 0; i < 81; ++i) {
                EXPECT_EQ(p->cells[i].digit, 1 << (k.solution[i] - '0'));
                EXPECT_EQ(p->cells[i].marks, static_cast<uint32_t>(p->cells[i].digit));
                EXPECT_EQ(p->cells[i].given & ~1, 0);
            }

            // Rating as reported.
            const int rating = p->rate_puzzle();
            EXPECT_GT(rating, 0);
            EXPECT_TRUE(p->at_least_one_technique_for_difficulty(p->counters));
            std::smatch m;
            ASSERT_TRUE(std::regex_match(err, m, std::regex("make_puzzle: itries=(\\d+)/(\\d+) rating=(-?\\d+) "
                                                            "nclues=(\\d+) x_wing=(\\d+)\n")))
                << err;
            EXPECT_EQ(std::stoi(m[3]), rating);
            EXPECT_EQ(std::stoi(m[4]), clues);
            EXPECT_EQ(std::stoi(m[5]), p->counters[X_WING]);
            EXPECT_EQ(std::stoi(m[2]), atom[7]);
            if (atom[4] == 0) EXPECT_EQ(std::stoi(m[1]), atom[7]);  // not exact: every try is made

            // The level's technique solves it from the clues alone, with the
            // same counters.
            const std::string puzzle = clue_string(*p);
            auto q = new_puzzle();
            load_clues(*q, puzzle, groups_of(k), k.adjacency, k.mapType);
            for (int i = 0; i < 81; ++i) q->cells[i].digit = p->cells[i].digit;
            q->level = level;
            q->solve(atom[2]);
            EXPECT_EQ(q->counters[28], 0);
            EXPECT_EQ(q->rate_puzzle(), rating);

            // Exactly one completion: the original solution.
            EXPECT_EQ(reference_solve(puzzle, groups_of(k), k.adjacency == ADJACENCY_X), k.solution);
            load_clues(*q, puzzle, groups_of(k), k.adjacency, k.mapType);
            strike_clues_from_peers(*q);
            EXPECT_TRUE(q->solve_by_brute_force(nullptr, 0));
        }
    }
}

TEST(ClueGeneration, SteeredFirstAttemptIsTheWantedClueSet) {
    // The steering itself: the first attempt's clues are exactly the set.
    const SteeredPuzzle& sp = kSteered[0];
    auto p = solution_board(kKinds[sp.kind], sp.level);
    p->define_are_neighbors_array();
    inject_draws(steering_draws(*p, sp.clues));
    const int32_t* atom = p->active_atom();
    const uint32_t r = arc4random_uniform(static_cast<uint32_t>(atom[8 + atom[1] - atom[0]]) + 1);
    int i = 0;
    while (static_cast<uint32_t>(atom[8 + i]) < r) ++i;
    p->targetClues = atom[0] + i;
    p->set_symmetry();
    ASSERT_EQ(p->symmetry, 1);
    p->build_sym_pool();
    p->fill_house_meets_group();
    EXPECT_EQ(p->make_solvable_puzzle(), 0);
    EXPECT_EQ(clue_string(*p), sp.clues);
    EXPECT_GT(p->counters[SUBSETS], 0);
}

TEST(ClueGeneration, CancelAfterASuccessDependsOnTheLevel) {
    // The first attempt is steered to a puzzle that rates above 0; the cancel
    // arrives while the remaining tries (2000 at these levels) still run. A
    // run that a busy machine lets finish before the cancel proves nothing
    // and is made again.
    const SteeredPuzzle& sp = kSteered[4];  // square, needs an X-wing, 25 clues
    for (int level : {5, 7}) {
        SCOPED_TRACE(level);
        bool seen = false;
        // The cancel comes sooner each round: a fast machine ends all tries
        // within milliseconds, a busy one may not have made the first yet.
        for (int round = 0; round < 24 && !seen; ++round) {
            auto p = solution_board(kKinds[sp.kind], level);
            inject_draws(steering_draws(*p, sp.clues));
            const auto delay = std::chrono::microseconds(20000 >> std::min(round, 4));
            std::thread canceller([&] {
                std::this_thread::sleep_for(delay);
                p->set_cancelled(1);
            });
            testing::internal::CaptureStderr();
            const int r = p->construct_puzzle(Puzzle::QUALITY_HIGH, MAP_SQUARE);
            const std::string err = testing::internal::GetCapturedStderr();
            canceller.join();
            if (level < 7) {
                // Below level 7 a cancelled run gives nothing back.
                if (r > 0) continue;
                EXPECT_EQ(r, -4);
                EXPECT_EQ(err, "");
            } else {
                // From level 7 on, a best puzzle within 2 clues of the target is
                // kept; the report shows the tries cut short.
                ASSERT_EQ(r, 25) << err;
                EXPECT_EQ(p->count_mask(), 25);
                std::smatch m;
                ASSERT_TRUE(std::regex_search(err, m, std::regex("^make_puzzle: itries=(\\d+)/2000 "))) << err;
                if (std::stoi(m[1]) == 2000) continue;
            }
            seen = true;
        }
        EXPECT_TRUE(seen) << "the cancel never arrived during a run";
    }
}

TEST(ClueGeneration, TryAllParameterAtoms) {
    // Level 4's one atom wants subsets: the steered clue set needs them, the
    // full grid minus a few cells does not.
    const SteeredPuzzle& sp = kSteered[0];
    auto p = solution_board(kKinds[sp.kind], 4);
    p->define_are_neighbors_array();
    for (int i = 0; i < 81; ++i) p->cells[i].given = sp.clues[i] != '0';
    EXPECT_TRUE(p->try_all_parameter_atoms());
    EXPECT_GT(p->counters[SUBSETS], 0);
    for (int i = 0; i < 81; ++i) p->cells[i].given = i % 10 != 0;
    EXPECT_FALSE(p->try_all_parameter_atoms());
    EXPECT_EQ(p->counters[28], 0);
}

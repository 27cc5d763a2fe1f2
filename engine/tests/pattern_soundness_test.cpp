// Random candidate boards that keep a known solution: every pattern technique
// must keep each cell's solution digit, and the chain searches must leave every
// `answer` field 0.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "pattern_boards.h"
#include "soundness.h"

namespace {

// One kind of board to test. The groups, adjacency and mapType go to the loader together, and the
// solution has to obey that same combination.
struct Layout {
    const char* name;
    Matrix<int, 9> groups;
    int adjacency;
    int mapType;
    const char* solution;  // a valid grid for this layout (checked by the test)
};

// Box map with three pairs of cells swapped between neighbouring boxes.
Matrix<int, 9> jigsaw_map() {
    // Each swap trades one label between two boxes, so every group keeps nine cells: the first
    // moves (2,2) to box 1 and brings (0,3) into box 0.
    Matrix<int, 9> m = testboard::box_map();
    auto swap = [&](int r1, int c1, int r2, int c2) { std::swap(m[r1][c1], m[r2][c2]); };
    swap(2, 2, 0, 3);
    swap(5, 5, 3, 6);
    swap(8, 2, 6, 3);
    return m;
}

std::vector<Layout> layouts() {
    return {{"square", testboard::box_map(), ADJACENCY_REGULAR, MAP_SQUARE,
             "123456789456789123789123456231674895875912364694538217317265948542897631968341572"},
            {"square X", testboard::box_map(), ADJACENCY_X, MAP_SQUARE,
             "123456789456789123789123456935241867617538294842697531298314675371865942564972318"},
            {"irregular", jigsaw_map(), ADJACENCY_REGULAR, MAP_IRREGULAR,
             "123456789567389124891247356245761893938524617716938245359172468482693571674815932"},
            {"irregular X", jigsaw_map(), ADJACENCY_X, MAP_IRREGULAR,
             "123456789567389124892147536685721493479538612231694875318265947946872351754913268"}};
}

// A solution with its digits relabelled at random, and candidates that hold
// the solution digit plus each other digit with probability `density`.
struct RandomBoard {
    // `solution` is 81 digits without gaps; `grid` is 81 candidate tokens, each followed by a
    // space, in the same cell order.
    std::string solution;
    std::string grid;
};

// Builds a board whose solution digit is present in every cell, so a technique that removes one is
// proven wrong.
RandomBoard random_board(const std::string& base, std::mt19937& rng, double density) {
    int relabel[10];
    for (int d = 0; d <= 9; ++d) relabel[d] = d;
    // Digits are only names, so permuting 1 to 9 keeps a valid grid valid. Entry 0 stays out of
    // the shuffle.
    std::shuffle(relabel + 1, relabel + 10, rng);
    RandomBoard b;
    b.solution = base;
    for (char& ch : b.solution) ch = static_cast<char>('0' + relabel[ch - '0']);
    std::bernoulli_distribution extra(density);
    std::bernoulli_distribution placed(0.25);
    for (int i = 0; i < 81; ++i) {
        const int sd = b.solution[i] - '0';
        std::string t;
        // About a quarter of the cells hold their solution digit alone and act as placed digits.
        // Otherwise a cell solved by 4 might become "247".
        const bool single = placed(rng);
        for (int d = 1; d <= 9; ++d)
            if (d == sd || (!single && extra(rng))) t += static_cast<char>('0' + d);
        b.grid += t + ' ';
    }
    return b;
}

// `run` returns false when the technique finds nothing more, which ends the stepping loop; `chain`
// marks those whose `answer` fields are checked as well.
struct Technique {
    const char* name;
    std::function<bool(Puzzle&)> run;
    bool chain;
};

std::vector<Technique> techniques() {
    return {
        {"almost locked sets", [](Puzzle& p) { return p.simplify_almost_locked_sets(); }, false},
        {"XY/XYZ-wing", [](Puzzle& p) { return p.simplify_XY_XYZ_wing(); }, false},
        {"W-wing", [](Puzzle& p) { return p.simplify_w_wing(); }, false},
        {"turbot", [](Puzzle& p) { return p.simplify_x_chain_tarnel(4); }, true},
        {"X-chain", [](Puzzle& p) { return p.simplify_x_chain_tarnel(-1); }, true},
        {"XY-chain", [](Puzzle& p) { return p.simplify_x_xy_chain(XY_CHAIN); }, true},
    };
}

}  // namespace

TEST(PatternSoundness, RandomBoardsKeepTheSolutionAndClearChainMarks) {
    std::mt19937 rng(20261216);
    const auto techs = techniques();
    std::vector<int> fired(techs.size(), 0);
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.name);
        const std::string base = layout.solution;
        // Guards the test data: a stored grid that broke its layout's houses or diagonals would
        // make the later checks meaningless.
        ASSERT_EQ(testboard::reference_solve(base, layout.groups, layout.adjacency == ADJACENCY_X), base);
        for (int round = 0; round < 60; ++round) {
            // The density cycles through 0.15, 0.25, 0.35 and 0.45, so both sparse and crowded
            // boards occur.
            const double density = 0.15 + 0.1 * (round % 4);
            const RandomBoard rb = random_board(base, rng, density);
            for (size_t t = 0; t < techs.size(); ++t) {
                SCOPED_TRACE(techs[t].name);
                // Each technique starts from a newly loaded puzzle, so it never works on what
                // another one left behind.
                auto p = testboard::new_puzzle();
                testboard::load_candidates(*p, rb.grid, layout.groups, layout.adjacency, layout.mapType);
                // Repeats until the technique reports no progress, with 40 steps as the upper
                // limit.
                for (int step = 0; step < 40 && techs[t].run(*p); ++step) {
                    ++fired[t];
                    if (techs[t].chain) ASSERT_TRUE(pattern::all_answers_zero(*p));
                }
                // The loop body does not run after the call that returns false, so this covers a
                // search that ends without a find.
                if (techs[t].chain) ASSERT_TRUE(pattern::all_answers_zero(*p));
                ASSERT_EQ(testboard::unsound_cells(*p, rb.solution), 0) << rb.grid;
            }
        }
    }
    // Every technique must have had work to do, or the check says nothing.
    for (size_t t = 0; t < techs.size(); ++t) EXPECT_GT(fired[t], 20) << techs[t].name;
}

// --- the shared harness: 17-clue and generated boards driven from the floor ---

namespace {

// Wraps a chain search so that the `answer` fields are checked after each call, successful or not.
// The lambda copies `name` and `run` because it outlives this call. It uses EXPECT since ASSERT
// needs a function returning void.
soundness::Technique chain_step(const char* name, std::function<bool(Puzzle&)> run) {
    return {name, [name, run](Puzzle& p) {
                const bool fired = run(p);
                EXPECT_TRUE(pattern::all_answers_zero(p)) << name;
                return fired;
            }};
}

// Listed first in each harness test below, ahead of the techniques being checked.
soundness::Technique subsets_below() {
    return {"subsets", [](Puzzle& p) { return p.simplify_once_over_dim(SUBSETS); }, false};
}

}  // namespace

TEST(PatternHarness, AlmostLockedSets) {
    soundness::expect_sound(
        {subsets_below(), {"almost locked sets", [](Puzzle& p) { return p.simplify_almost_locked_sets(); }}});
}

TEST(PatternHarness, Wings) {
    soundness::expect_sound({subsets_below(),
                             {"XY/XYZ-wing", [](Puzzle& p) { return p.simplify_XY_XYZ_wing(); }},
                             {"W-wing", [](Puzzle& p) { return p.simplify_w_wing(); }}});
}

// The turbot and X-chain steps call the same search and differ only in its argument.
TEST(PatternHarness, Chains) {
    soundness::expect_sound({subsets_below(),
                             chain_step("turbot", [](Puzzle& p) { return p.simplify_x_chain_tarnel(4); }),
                             chain_step("X-chain", [](Puzzle& p) { return p.simplify_x_chain_tarnel(-1); }),
                             chain_step("XY-chain", [](Puzzle& p) { return p.simplify_x_xy_chain(XY_CHAIN); })});
}

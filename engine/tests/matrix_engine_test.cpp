// Completion counting: results, collected solutions and node use checked
// against a plain count built from singles_fix and contradiction.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board_helpers.h"
#include "matrix_engine.h"

using namespace matrix_engine;
using testboard::box_map;
using testboard::map_from_string;

namespace {

// Nodes after which the search leaves the documented plain order.
constexpr long kPlainSearchNodes = 256;

struct Grid {
    int g[9][9];
};

Grid groups_of(const Matrix<int, 9>& m) {
    Grid out{};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) out.g[r][c] = m[r][c];
    return out;
}

void load(const std::string& clues, Vec& candidates, Vec& placed) {
    candidates = Vec{};
    placed = Vec{};
    for (int i = 0; i < kCandidateCount; ++i) candidates.set(i);
    for (int c = 0; c < 81; ++c)
        if (clues[c] >= '1' && clues[c] <= '9') placed.set(candidate_index(c, clues[c] - '0'));
}

// The count exactly as documented, on candidate sets.
int plain_count(const Ops& ops, Vec cand, Vec placed, int limit, int sol[][81], int found, long& budget) {
    if (budget < 1) {
        --budget;
        return -1;
    }
    --budget;
    singles_fix(ops, cand, placed, true);
    if (contradiction(ops, cand, placed)) return 0;
    int best = -1, bestCount = 10;
    for (int c = 0; c < 81; ++c) {
        if (placed.cell_bits(c)) continue;
        int n = __builtin_popcount(cand.cell_bits(c));
        if (n < bestCount) best = c, bestCount = n;
    }
    if (best < 0) {
        if (found < 2)
            for (int c = 0; c < 81; ++c) sol[found][c] = __builtin_ctz(placed.cell_bits(c)) + 1;
        return 1;
    }
    if (limit < 1) return 0;
    int total = 0;
    unsigned m = cand.cell_bits(best);
    for (int d = 1; d <= 9 && total < limit; ++d) {
        if (!(m >> (d - 1) & 1u)) continue;
        Vec p = placed;
        p.set(candidate_index(best, d));
        int r = plain_count(ops, cand, p, limit - total, sol, found + total, budget);
        if (r < 0) return -1;
        total += r;
    }
    return total;
}

struct Outcome {
    int count;
    long budgetLeft;
    std::vector<int> rows;  // the collected rows, flattened
};

Outcome run_fast(const Ops& ops, const std::string& clues, int limit, long budget) {
    Vec cand, placed;
    load(clues, cand, placed);
    int sol[2][81] = {};
    int n = count_completions_collect(ops, cand, placed, limit, sol, 0, budget);
    return {n, budget, std::vector<int>(&sol[0][0], &sol[0][0] + 162)};
}

Outcome run_plain(const Ops& ops, const std::string& clues, int limit, long budget) {
    Vec cand, placed;
    load(clues, cand, placed);
    int sol[2][81] = {};
    int n = plain_count(ops, cand, placed, limit, sol, 0, budget);
    return {n, budget, std::vector<int>(&sol[0][0], &sol[0][0] + 162)};
}

std::vector<std::string> sample17() {
    std::ifstream in(std::string(ENGINE_FIXTURE_DIR) + "/sudoku17_sample.txt");
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);)
        if (s.size() >= 81) lines.push_back(s.substr(0, 81));
    return lines;
}

// Keeps the solution digits where keep(i) holds.
std::string thin(const std::string& solution, int step, int phase) {
    std::string s(81, '.');
    for (int i = 0; i < 81; ++i)
        if ((i * 7 + phase) % step == 0) s[i] = solution[i];
    return s;
}

// The solution with one swappable rectangle blanked (two rows of a band, two
// columns of different stacks), or "" when it has none.
std::string unavoidable_pair(const std::string& sol) {
    for (int r1 = 0; r1 < 9; ++r1)
        for (int r2 = r1 + 1; r2 < r1 / 3 * 3 + 3; ++r2)
            for (int c1 = 0; c1 < 9; ++c1)
                for (int c2 = c1 + 1; c2 < 9; ++c2) {
                    if (c1 / 3 == c2 / 3) continue;
                    if (sol[r1 * 9 + c1] != sol[r2 * 9 + c2] || sol[r1 * 9 + c2] != sol[r2 * 9 + c1]) continue;
                    std::string s = sol;
                    s[r1 * 9 + c1] = s[r1 * 9 + c2] = s[r2 * 9 + c1] = s[r2 * 9 + c2] = '.';
                    return s;
                }
    return "";
}

bool satisfies_units(const Ops& ops, const int* row) {
    for (int u = 0; u < ops.unitCount; ++u) {
        unsigned seen = 0;
        for (int c = 0; c < 81; ++c)
            if (ops.units[u] & matrix_engine::cell_bit(c)) seen |= 1u << row[c];
        if (seen != kAllMarks) return false;
    }
    return true;
}

}  // namespace

TEST(MatrixEngine, MatchesThePlainCountOnEveryKindOfGrid) {
    struct Case {
        std::string clues;
        Matrix<int, 9> map;
        bool x;
        int limit;
        long budget;
    };
    std::vector<Case> cases;
    const std::vector<std::string> lines = sample17();
    for (std::size_t k = 0; k < 8; ++k) cases.push_back({lines[k], box_map(), false, 2, 1L << 40});
    const std::string xSol = testboard::reference_solve(std::string(81, '.'), box_map(), true);
    const std::string jigSol = testboard::reference_solve(sample17()[5]);
    const Matrix<int, 9> jig = testboard::jigsaw_for(jigSol), jx = testboard::jigsaw_for(xSol);
    const std::string& jxSol = xSol;
    ASSERT_EQ(jigSol.size(), 81u);
    ASSERT_EQ(xSol.size(), 81u);
    ASSERT_EQ(jxSol.size(), 81u);
    for (int step : {3, 4, 5})
        for (int phase : {0, 1}) {
            if (step == 5 && phase == 1) continue;  // 16 clues on the jigsaw: 10^5 nodes, too slow for the plain count
            cases.push_back({thin(jigSol, step, phase), jig, false, 2, 1L << 40});
            cases.push_back({thin(xSol, step, phase), box_map(), true, 2, 1L << 40});
            cases.push_back({thin(jxSol, step, phase), jx, true, 2, 1L << 40});
            cases.push_back({thin(jigSol, step, phase), jig, false, 5, 1L << 40});
        }
    // Budgets that run out part way, and the no-solution grid of a clash
    // hidden behind singles.
    cases.push_back({sample17()[0], box_map(), false, 2, 3});
    cases.push_back({thin(jigSol, 5, 0), jig, false, 2, 4});
    cases.push_back({std::string(81, '.'), box_map(), false, 2, 1L << 40});
    cases.push_back({std::string(81, '.'), box_map(), false, 0, 1L << 40});

    int longSearches = 0;
    for (const Case& k : cases) {
        Grid g = groups_of(k.map);
        OpsHandle ops = compile(k.x, g.g);
        Outcome fast = run_fast(*ops, k.clues, k.limit, k.budget);
        Outcome plain = run_plain(*ops, k.clues, k.limit, k.budget);
        SCOPED_TRACE(k.clues + (k.x ? " x" : "") + " limit " + std::to_string(k.limit));
        EXPECT_EQ(fast.count, plain.count);
        // Small searches follow the documented order node for node; longer
        // ones switch to stronger propagation and may meet the completions
        // in another order, so only a unique one must match.
        if (k.budget - plain.budgetLeft < kPlainSearchNodes) {
            EXPECT_EQ(fast.budgetLeft, plain.budgetLeft) << "node use differs";
            EXPECT_EQ(fast.rows, plain.rows);
        } else {
            ++longSearches;
            EXPECT_LE(k.budget - fast.budgetLeft, k.budget - plain.budgetLeft);
            if (fast.count == 1) EXPECT_EQ(fast.rows, plain.rows);
        }
        if (fast.count >= 1) EXPECT_TRUE(satisfies_units(*ops, fast.rows.data()));
        if (fast.count >= 2) EXPECT_TRUE(satisfies_units(*ops, fast.rows.data() + 81));
    }
    EXPECT_GT(longSearches, 0) << "no case reaches the stronger search";
}

// The plain box map runs its own propagation; it must walk the very tree the
// general one walks: the same counts, rows, node use and random completions,
// also once the stronger search takes over and when clues clash.
TEST(MatrixEngine, BoxMapFastPathWalksTheGeneralTree) {
    Grid g = groups_of(box_map());
    OpsHandle fast = compile(false, g.g);
    ASSERT_TRUE(fast->classic);
    Ops general = *fast;
    general.classic = false;

    std::vector<std::string> grids;
    std::ifstream in(std::string(ENGINE_FIXTURE_DIR) + "/sudoku17.txt");
    for (std::string s; std::getline(in, s);)
        if (s.size() >= 81) grids.push_back(s.substr(0, 81));
    ASSERT_GE(grids.size(), 20u);
    const std::size_t full = grids.size();
    for (std::size_t k = 0; k < full; k += 4) {
        std::string fewer = grids[k];  // 16 clues: many completions, long searches
        fewer[fewer.find_first_not_of(".0")] = '.';
        grids.push_back(fewer);
        std::string clash = grids[k];
        clash[(clash.find_first_not_of(".0") / 9) * 9 + (clash.find_first_not_of(".0") % 9 + 1) % 9] =
            clash[clash.find_first_not_of(".0")];
        grids.push_back(clash);
    }
    grids.push_back(std::string(81, '.'));
    // Two of the public set's slowest to prove unique (about 1,500 and 2,000 nodes).
    grids.push_back("240000300000600050000700000003500070080000400000000000000040001700020000506000000");
    grids.push_back("390080000000600400000000700000730600020000080000000000704500000000001020600000000");

    long longest = 0;
    for (std::size_t k = 0; k < grids.size(); ++k) {
        SCOPED_TRACE(grids[k]);
        for (long budget : {1L << 40, 40L}) {
            const Outcome a = run_fast(*fast, grids[k], 2, budget), b = run_fast(general, grids[k], 2, budget);
            EXPECT_EQ(a.count, b.count);
            EXPECT_EQ(a.budgetLeft, b.budgetLeft);
            EXPECT_EQ(a.rows, b.rows);
            longest = std::max(longest, budget - a.budgetLeft);
        }
        Vec cand, placed;
        load(grids[k], cand, placed);
        int ra[81] = {}, rb[81] = {};
        long ba = 5000, bb = 5000;
        const bool fa = random_completion(*fast, cand, placed, 17u + k, ra, ba, Clock::time_point::max(), nullptr);
        const bool fb = random_completion(general, cand, placed, 17u + k, rb, bb, Clock::time_point::max(), nullptr);
        EXPECT_EQ(fa, fb);
        EXPECT_EQ(ba, bb);
        EXPECT_TRUE(std::equal(ra, ra + 81, rb));
        for (int c = 0; c < 81; c += 13)
            EXPECT_EQ(forced_by_propagation(*fast, placed, c, 1 + c % 9),
                      forced_by_propagation(general, placed, c, 1 + c % 9));
    }
    EXPECT_GT(longest, kPlainSearchNodes) << "no grid reaches the stronger search";
}

TEST(MatrixEngine, CountsAndSolutionsOfKnownGrids) {
    Grid g = groups_of(box_map());
    OpsHandle ops = compile(false, g.g);
    const std::string puzzle = sample17()[1];
    const std::string solution = testboard::reference_solve(puzzle);

    Outcome full = run_fast(*ops, solution, 2, 1L << 40);
    EXPECT_EQ(full.count, 1);
    for (int i = 0; i < 81; ++i) EXPECT_EQ(full.rows[i], solution[i] - '0');

    Outcome one = run_fast(*ops, puzzle, 2, 1L << 40);
    EXPECT_EQ(one.count, 1);
    for (int i = 0; i < 81; ++i) EXPECT_EQ(one.rows[i], solution[i] - '0');

    Outcome empty = run_fast(*ops, std::string(81, '.'), 2, 1L << 40);
    EXPECT_EQ(empty.count, 2);
    EXPECT_TRUE(satisfies_units(*ops, empty.rows.data()));
    EXPECT_TRUE(satisfies_units(*ops, empty.rows.data() + 81));
    EXPECT_NE(std::vector<int>(empty.rows.begin(), empty.rows.begin() + 81),
              std::vector<int>(empty.rows.begin() + 81, empty.rows.end()));

    // Blank a rectangle of two digits that swap within two boxes: exactly
    // two completions.
    std::string holed = unavoidable_pair(solution);
    ASSERT_FALSE(holed.empty());
    Outcome two = run_fast(*ops, holed, 5, 1L << 40);
    EXPECT_EQ(two.count, 2);
    EXPECT_TRUE(satisfies_units(*ops, two.rows.data() + 81));

    // Two of the same digit in one row: nothing completes it.
    std::string clash = puzzle;
    int first = static_cast<int>(clash.find_first_not_of(".0"));
    int row = first / 9;
    for (int c = 0; c < 9; ++c)
        if (row * 9 + c != first && (clash[row * 9 + c] == '.' || clash[row * 9 + c] == '0')) {
            clash[row * 9 + c] = clash[first];
            break;
        }
    EXPECT_EQ(run_fast(*ops, clash, 2, 1L << 40).count, 0);
}

TEST(MatrixEngine, ForcedByPropagationNeverClaimsAWrongDigit) {
    Grid g = groups_of(box_map());
    OpsHandle ops = compile(false, g.g);
    Vec cand, placed;
    const std::string puzzle = sample17()[1];
    const std::string solution = testboard::reference_solve(puzzle);

    // One cell blanked in a full grid: its own digit, and no other.
    std::string one = solution;
    one[40] = '.';
    load(one, cand, placed);
    EXPECT_TRUE(forced_by_propagation(*ops, placed, 40, solution[40] - '0'));
    EXPECT_FALSE(forced_by_propagation(*ops, placed, 40, solution[40] == '9' ? 1 : solution[40] - '0' + 1));

    // A blanked pair that swaps: either digit completes the grid.
    std::string holed = unavoidable_pair(solution);
    ASSERT_FALSE(holed.empty());
    load(holed, cand, placed);
    for (int c = 0; c < 81; ++c)
        if (holed[c] == '.') EXPECT_FALSE(forced_by_propagation(*ops, placed, c, solution[c] - '0')) << c;

    load(std::string(81, '.'), cand, placed);
    EXPECT_FALSE(forced_by_propagation(*ops, placed, 0, 1));

    // On sparse grids it may leave a cell open, but what it settles is right.
    int settled = 0;
    for (const std::string& s : sample17()) {
        const std::string sol = testboard::reference_solve(s);
        load(s, cand, placed);
        for (int c = 0; c < 81; ++c) {
            if (s[c] != '.' && s[c] != '0') continue;
            for (int d = 1; d <= 9; ++d)
                if (forced_by_propagation(*ops, placed, c, d)) {
                    EXPECT_EQ(d, sol[c] - '0') << s << " cell " << c;
                    ++settled;
                }
        }
    }
    EXPECT_GT(settled, 0);
}

TEST(MatrixEngine, NodeBudget) {
    Grid g = groups_of(box_map());
    OpsHandle ops = compile(false, g.g);
    std::string puzzle;
    for (const std::string& s : sample17())
        if ((1L << 40) - run_fast(*ops, s, 2, 1L << 40).budgetLeft > 1) {
            puzzle = s;
            break;
        }
    ASSERT_FALSE(puzzle.empty()) << "the sample needs a puzzle that singles do not finish";
    EXPECT_EQ(run_fast(*ops, puzzle, 2, 0).count, -1);
    EXPECT_EQ(run_fast(*ops, puzzle, 2, 1).count, -1);
    // A full grid needs one node only.
    EXPECT_EQ(run_fast(*ops, testboard::reference_solve(puzzle), 2, 1).count, 1);
}

TEST(MatrixEngine, ClashingHiddenSinglesEmptyTheCandidates) {
    Grid g = groups_of(box_map());
    OpsHandle ops = compile(false, g.g);
    Vec cand, placed;
    load(std::string(81, '.'), cand, placed);
    // Digit 1 fits only cell 0 in row 0; digit 2 only cell 0 in column 0.
    for (int c = 1; c < 9; ++c) cand.reset(candidate_index(c, 1));
    for (int r = 1; r < 9; ++r) cand.reset(candidate_index(r * 9, 2));
    Vec c2 = cand, p2 = placed;
    singles_fix(*ops, c2, p2, true);
    EXPECT_TRUE(c2.empty());
    EXPECT_TRUE(contradiction(*ops, c2, p2));
    // Without hidden singles nothing is forced.
    Vec c3 = cand, p3 = placed;
    singles_fix(*ops, c3, p3, false);
    EXPECT_EQ(c3, cand);
    EXPECT_TRUE(p3.empty());

    int sol[2][81];
    long budget = 100;
    EXPECT_EQ(count_completions_collect(*ops, cand, placed, 2, sol, 0, budget), 0);
}

TEST(MatrixEngine, EmptyRegionCountsNothing) {
    Grid g{};
    for (int i = 0; i < 81; ++i) g.g[i / 9][i % 9] = 0;  // one region of every cell, eight empty
    EXPECT_EQ(run_fast(*compile(false, g.g), std::string(81, '.'), 2, 1L << 40).count, 0);
    g.g[4][4] = 42;  // outside 0..8: joins no region instead of reading out of bounds
    EXPECT_EQ(run_fast(*compile(false, g.g), std::string(81, '.'), 2, 1L << 40).count, 0);
}

TEST(MatrixEngine, CompileCacheIsSharedAndBounded) {
    Grid box = groups_of(box_map());
    OpsHandle a = compile(false, box.g);
    EXPECT_EQ(a, compile(false, box.g));
    OpsHandle ax = compile(true, box.g);
    EXPECT_NE(a, ax);
    EXPECT_EQ(a->unitCount, 27);
    EXPECT_EQ(ax->unitCount, 29);

    set_cache_capacity(2);
    Grid jig = groups_of(testboard::jigsaw_for(testboard::reference_solve(sample17()[5])));
    OpsHandle j = compile(false, jig.g);  // drops the box map's regular entry
    EXPECT_EQ(cache_size(), 2u);
    // The dropped entry stays usable for whoever holds it.
    EXPECT_EQ(run_fast(*a, sample17()[2], 2, 1L << 40).count, 1);
    OpsHandle again = compile(false, box.g);
    EXPECT_NE(again, a);
    EXPECT_EQ(again->conflicts, a->conflicts);
    EXPECT_EQ(cache_size(), 2u);
    set_cache_capacity(kDefaultCacheCapacity);
}

TEST(MatrixEngine, ThreadsCompileAndCountTogether) {
    // Four maps through a cache of three: entries get dropped while other
    // threads still count on them.
    const std::string jigSol = testboard::reference_solve(sample17()[5]);
    const Matrix<int, 9> jig = testboard::jigsaw_for(jigSol);
    const std::string jigPuzzle = thin(jigSol, 3, 0);
    const std::string boxPuzzle = sample17()[3];
    set_cache_capacity(3);
    std::vector<std::thread> threads;
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 40; ++k) {
                bool useJig = (k + t) % 2, x = (k / 2 + t) % 2;
                Grid g = groups_of(useJig ? jig : box_map());
                OpsHandle ops = compile(x, g.g);
                Outcome got = run_fast(*ops, useJig ? jigPuzzle : boxPuzzle, 2, 1L << 40);
                if (!x && got.count != (useJig ? run_plain(*ops, jigPuzzle, 2, 1L << 40).count : 1)) ++bad[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int b : bad) EXPECT_EQ(b, 0);
    set_cache_capacity(kDefaultCacheCapacity);
}

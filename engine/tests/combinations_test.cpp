/*
 * Checks the combination tables and stepper, the two insertion sorts and the random source against
 * small cases worked out by hand. The random tests put known words into the calling thread's pool,
 * which is used from the last word to the first, and then compare both the values drawn and the
 * number of words left. That pool outlives a single test on the same thread, so each test that
 * depends on its contents injects first. The uniformity checks draw real random words and accept a
 * wide band around the expected count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "comb_util.h"
#include "glibc_compat.h"
#include "insertion_sort.h"
#include "rand_utils.h"
#include "sudoku_combinations.h"

namespace {

// Copies the k members out of the table so that they compare by value; k = 0 gives an empty
// vector.
std::vector<int> combo(int n, int k, int i) {
    const int* c = combination_for_combnumber(n, k, i);
    return std::vector<int>(c, c + k);
}

}  // namespace

TEST(Combinations, Counts) {
    EXPECT_EQ(n_combinations(9, 4), 126);
    EXPECT_EQ(n_combinations(3, 5), 0);
    for (int n = 0; n <= 9; ++n) EXPECT_EQ(n_combinations(n, 0), 1) << n;
    // Row n sums to 2^n, so n = 0..9 gives 1 + 2 + ... + 512 = 1023.
    int total = 0;
    for (int n = 0; n <= 9; ++n)
        for (int k = 0; k <= n; ++k) total += n_combinations(n, k);
    EXPECT_EQ(total, 1023);
}

TEST(Combinations, TablesAreLexicographic) {
    const std::vector<std::vector<int>> expected = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(combo(4, 2, i), expected[i]);
    EXPECT_EQ(combo(9, 9, 0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(combo(5, 0, 0), std::vector<int>{});
    EXPECT_EQ(*combination_for_combnumber(5, 0, 0), 0);
    // Every list: increasing members, strictly increasing lexicographic order, all distinct.
    for (int n = 1; n <= 9; ++n)
        for (int k = 1; k <= n; ++k) {
            // Holds the preceding combination. Each one must be strictly greater, which also rules
            // out repeats anywhere in the list.
            std::vector<int> prev;
            for (int i = 0; i < n_combinations(n, k); ++i) {
                auto c = combo(n, k, i);
                EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
                EXPECT_EQ(std::adjacent_find(c.begin(), c.end()), c.end());
                EXPECT_LT(c.back(), n);
                if (i) EXPECT_LT(prev, c);
                prev = c;
            }
        }
}

TEST(Combinations, GenerateCombinationSteps) {
    // All zeros means "not started": the first step yields the first combination instead of
    // advancing.
    int v[3] = {0, 0, 0};
    ASSERT_TRUE(generate_combination(3, 5, v));
    EXPECT_EQ(std::vector<int>(v, v + 3), (std::vector<int>{0, 1, 2}));
    // 3 and 4 are already the largest values their places allow, so the first place moves from 0
    // to 1 and the others restart right behind it at 2 and 3.
    int w[3] = {0, 3, 4};
    ASSERT_TRUE(generate_combination(3, 5, w));
    EXPECT_EQ(std::vector<int>(w, w + 3), (std::vector<int>{1, 2, 3}));
    int z[3] = {2, 3, 4};
    EXPECT_FALSE(generate_combination(3, 5, z));
    // The start from zeros counts as a step, so the loop makes C(7,4) = 35 successful calls before
    // the false one.
    int count = 0;
    int s[9] = {0};
    while (generate_combination(4, 7, s)) ++count;
    EXPECT_EQ(count, 35);
    // The 7s past the third place show that only the first k entries are written.
    int u[5] = {7, 7, 7, 7, 7};
    initialize_comb(3, u);
    EXPECT_EQ(std::vector<int>(u, u + 5), (std::vector<int>{0, 1, 2, 7, 7}));
}

TEST(InsertionSort, DescendingIsStable) {
    // The two 5s carry b and c, which must come out in that order; the item pointers move along
    // with their keys.
    int keys[] = {2, 5, 5, 1};
    int a = 0, b = 1, c = 2, d = 3;
    void* items[] = {&a, &b, &c, &d};
    sort_by_insertion(keys, 4, items);
    EXPECT_EQ(std::vector<int>(keys, keys + 4), (std::vector<int>{5, 5, 2, 1}));
    EXPECT_EQ(items[0], &b);
    EXPECT_EQ(items[1], &c);
    EXPECT_EQ(items[2], &a);
    EXPECT_EQ(items[3], &d);
}

TEST(InsertionSort, AscendingIsStable) {
    int keys[] = {3, 1, 3, 0, 1};
    int items[] = {10, 11, 12, 13, 14};
    sort_by_insertion_ascending(keys, 5, items);
    EXPECT_EQ(std::vector<int>(keys, keys + 5), (std::vector<int>{0, 1, 1, 3, 3}));
    EXPECT_EQ(std::vector<int>(items, items + 5), (std::vector<int>{13, 11, 14, 10, 12}));
    // Lengths 1 and 0 are the edge cases: nothing to compare, nothing moved.
    int one[] = {4};
    int oneItem[] = {9};
    sort_by_insertion_ascending(one, 1, oneItem);
    sort_by_insertion_ascending(one, 0, oneItem);
    EXPECT_EQ(one[0], 4);
}

TEST(RandomSource, TinyBoundsDrawNothing) {
    const uint32_t words[] = {11, 22, 33};
    arc4random_pool_inject(words, 3);
    EXPECT_EQ(arc4random_uniform(0), 0u);
    EXPECT_EQ(arc4random_uniform(1), 0u);
    EXPECT_EQ(arc4random_pool_available(), 3);
    EXPECT_EQ(arc4random(), 33u);  // words are used last to first
}

TEST(RandomSource, RejectsWordsBelowThreshold) {
    // For bound 3 the threshold is 2^32 mod 3 = 1: only the word 0 is redrawn.
    const uint32_t words[] = {8, 0};
    // 0 comes out first and is rejected, then 8 gives 8 mod 3 = 2, which leaves the pool empty.
    arc4random_pool_inject(words, 2);
    EXPECT_EQ(arc4random_uniform(3), 2u);
    EXPECT_EQ(arc4random_pool_available(), 0);
    // For bound 10 the threshold is 6.
    const uint32_t more[] = {17, 5};
    arc4random_pool_inject(more, 2);
    EXPECT_EQ(arc4random_uniform(10), 7u);
}

TEST(RandomSource, PoolRefillsFromTheSystem) {
    // Injecting no words empties the pool, so the first draw below has to fill it.
    arc4random_pool_inject(nullptr, 0);
    std::set<uint32_t> seen;
    for (int i = 0; i < 200; ++i) seen.insert(arc4random());
    EXPECT_GT(seen.size(), 190u);  // fresh random words, refilled three times
    // A fill brings 64 words. Three fills cover 192 draws, so 200 draws need a fourth and leave
    // 256 - 200 = 56.
    EXPECT_EQ(arc4random_pool_available(), 64 * 4 - 200);
    for (int i = 0; i < 1000; ++i) EXPECT_LT(arc4random_uniform(7), 7u);
}

TEST(RandomSource, ThreadsNeverSharePoolWords) {
    std::vector<uint32_t> mine(64);
    // A recognizable pattern, so that a word leaking into the other thread would be found.
    for (int i = 0; i < 64; ++i) mine[i] = 0xA5A50000u + static_cast<uint32_t>(i);
    arc4random_pool_inject(mine.data(), 64);
    std::vector<uint32_t> theirs;
    std::thread t([&] {
        // A new thread starts with an empty pool of its own, whatever this thread has injected.
        EXPECT_EQ(arc4random_pool_available(), 0);
        for (int i = 0; i < 64; ++i) theirs.push_back(arc4random());
    });
    t.join();
    EXPECT_EQ(arc4random_pool_available(), 64);
    for (uint32_t w : theirs) EXPECT_EQ(std::count(mine.begin(), mine.end(), w), 0);
    EXPECT_EQ(arc4random(), mine[63]);
}

TEST(RandomSource, RandomCombinationIsUniform) {
    // k = n shuffles: each of the 6 orders of three values comes up about equally often.
    std::map<std::vector<int>, int> orders;
    const int rounds = 6000;
    for (int r = 0; r < rounds; ++r) {
        int v[3] = {0, 1, 2};
        // The chosen k values end up at the back and the result points to the first of them, v + n
        // - k. With k = n that is v itself.
        EXPECT_EQ(random_combination(3, 3, v), v);
        orders[std::vector<int>(v, v + 3)]++;
    }
    ASSERT_EQ(orders.size(), 6u);
    for (auto& [order, n] : orders) {
        // About 1000 per order are expected with a standard deviation near 29, so chance alone
        // practically never leaves this band.
        EXPECT_GT(n, 800);
        EXPECT_LT(n, 1200);
    }
    // k = 1 moves one value to the last place and leaves a permutation.
    std::map<int, int> last;
    for (int r = 0; r < 4000; ++r) {
        int v[4] = {0, 1, 2, 3};
        int* p = random_combination(1, 4, v);
        EXPECT_EQ(p, v + 3);
        std::vector<int> s(v, v + 4);
        std::sort(s.begin(), s.end());
        EXPECT_EQ(s, (std::vector<int>{0, 1, 2, 3}));
        last[*p]++;
    }
    for (int x = 0; x < 4; ++x) {
        EXPECT_GT(last[x], 800);
        EXPECT_LT(last[x], 1200);
    }
}

// The solving ladder: dispatch, order, counters, cancellation.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board_helpers.h"

using namespace testboard;

namespace {

// Every open cell's single candidate against the solution.
bool matches_solution(const Puzzle& p, const std::string& solution) {
    for (int i = 0; i < 81; ++i)
        if (p.cells[i].marks != 1u << (solution[i] - '0')) return false;
    return true;
}

}  // namespace

TEST(SolverDeath, UnknownIdsEndTheProcessWithStatus5) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int m : {0, 13, 14, 16, 20, 24, 28, 50, 52, 53, 54, -1, 1000}) {
        SCOPED_TRACE(m);
        auto p = new_puzzle();
        load_clues(*p, fixture_lines("sudoku17.txt")[0]);
        EXPECT_EXIT(p->simplify(m), ::testing::ExitedWithCode(5), "");
    }
}

TEST(SolverDeath, BadIdExitsOnceTheEasierLevelsAreStuck) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A board with one clue has countless completions: no level finishes
    // it, so the ladder reaches the bad id.
    const std::string oneClue = "5" + std::string(80, '0');
    auto p = new_puzzle();
    load_clues(*p, oneClue);
    EXPECT_EXIT(p->solve(13), ::testing::ExitedWithCode(5), "");
    // Ids below the floor and far above the table still reach the exit.
    for (int m : {-7, 99, 2147483647}) {
        auto q = new_puzzle();
        load_clues(*q, oneClue);
        EXPECT_EXIT(q->solve(m), ::testing::ExitedWithCode(5), "") << m;
    }
}

TEST(Solver, LadderOrder) {
    // From the top: 27 26 17 5 11 10 9 51 12 25 8 7 4 3 2 1 0.
    const int chain[] = {27, 26, 17, 5, 11, 10, 9, 51, 12, 25, 8, 7, 4, 3, 2, 1, 0};
    for (size_t i = 0; i + 1 < std::size(chain); ++i) EXPECT_EQ(Puzzle::lower_level(chain[i]), chain[i + 1]);
    EXPECT_EQ(Puzzle::lower_level(18), 17);
    EXPECT_EQ(Puzzle::lower_level(19), 17);
    EXPECT_EQ(Puzzle::lower_level(6), 5);
    EXPECT_EQ(Puzzle::lower_level(15), 14);
    EXPECT_EQ(Puzzle::lower_level(52), 51);
}

TEST(Solver, BitCountTable) {
    for (int n : {0, 1, 2, 3, 511, 1023, 0x3FE >> 1, 0x155})
        EXPECT_EQ(Puzzle::set_bit_array[n], __builtin_popcount(n)) << n;
}

TEST(Solver, CompleteBoardIsStuck) {
    const std::string solution = reference_solve(fixture_lines("sudoku17.txt")[0]);
    auto p = new_puzzle();
    load_clues(*p, solution);
    EXPECT_EQ(p->solve(HIDDEN_SINGLES), 2);
    EXPECT_EQ(p->counters[28], 1);
    EXPECT_EQ(p->counters[29], 81);
    EXPECT_TRUE(p->puzzle_is_solved());
}

TEST(Solver, CancelBeforeSolveLeavesBoardAlone) {
    auto p = new_puzzle();
    load_clues(*p, fixture_lines("sudoku17.txt")[1]);
    PUZZLE_CELL before[81];
    std::memcpy(before, p->cells, sizeof before);
    for (int& c : p->counters) c = 77;
    p->set_cancelled(1);
    EXPECT_EQ(p->solve(FORCING_NET), 5);
    EXPECT_EQ(std::memcmp(before, p->cells, sizeof before), 0);
    for (int i = 0; i < kTechniqueCount; ++i) {
        if (i == 28) EXPECT_EQ(p->counters[i], 1);
        else if (i == 29) EXPECT_EQ(p->counters[i], 17);
        else EXPECT_EQ(p->counters[i], 0) << i;
    }
}

TEST(Solver, CancelFromAnotherThreadStopsALongRun) {
    // Solves run until a cancel request from another thread ends the current
    // one with 5 (and every later one at once).
    auto p = new_puzzle();
    std::vector<std::string> lines = fixture_lines("sudoku17.txt");
    std::atomic<bool> started{false};
    std::thread canceller([&] {
        while (!started.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        p->set_cancelled(1);
    });
    int last = -1;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (last != 5 && std::chrono::steady_clock::now() < give_up)
        for (const std::string& clues : lines) {
            load_clues(*p, clues);
            started = true;
            last = p->solve(FORCING_NET);
            if (last == 5) break;
        }
    canceller.join();
    EXPECT_EQ(last, 5);
    EXPECT_EQ(p->counters[28], 1);
}

TEST(Solver, SolvesKnownPuzzlesAndCounts) {
    // Each 17-clue puzzle through the whole ladder below brute force: a
    // result of 0 means every cell holds its solution digit.
    int solved = 0;
    for (const std::string& clues : fixture_lines("sudoku17.txt")) {
        SCOPED_TRACE(clues);
        const std::string solution = reference_solve(clues);
        auto p = new_puzzle();
        load_clues(*p, clues);
        const int r = p->solve(FORCING_NET);
        ASSERT_TRUE(r == 0 || r == 1 || r == 2);
        EXPECT_EQ(unsound_cells(*p, solution), 0);
        EXPECT_EQ(p->counters[28], r != 0);
        EXPECT_EQ(p->counters[29], 17);
        if (r == 0) {
            ++solved;
            EXPECT_TRUE(matches_solution(*p, solution));
        }
        // One wing step is one id-12 success with one fine count.
        EXPECT_EQ(p->counters[12], p->counters[13] + p->counters[14]);
        // Every subset step adds 2 to counter 3 and at most one fine count.
        EXPECT_EQ(p->counters[3] % 2, 0);
        EXPECT_GE(p->counters[3], 2 * (p->counters[39] + p->counters[40] + p->counters[41]));
        EXPECT_GT(p->counters[0], 0);
        // Only the solve's bookkeeping bit of `given` is gone afterwards.
        for (const PUZZLE_CELL& c : p->cells) EXPECT_EQ(c.given & ~1, 0);
    }
    EXPECT_GT(solved, 20);
}

TEST(Solver, LowerLevelsAreNotPassed) {
    // A solve up to m counts no technique above m.
    const std::string clues = fixture_lines("sudoku17.txt")[3];
    const int ladder[] = {1, 2, 3, 4, 7, 8, 25, 12, 51, 9, 10, 11, 5};
    for (size_t i = 0; i < std::size(ladder); ++i) {
        auto p = new_puzzle();
        load_clues(*p, clues);
        p->solve(ladder[i]);
        for (size_t j = i + 1; j < std::size(ladder); ++j) EXPECT_EQ(p->counters[ladder[j]], 0) << ladder[i];
    }
}

TEST(Solver, BruteForceLevelEndsTheSolve) {
    // Brute force does not change the board: one unique completion ends the
    // solve as finished instead of being asked again and again.
    auto p = new_puzzle();
    load_clues(*p, fixture_lines("sudoku17.txt")[0]);
    EXPECT_EQ(p->solve(BRUTE_FORCE), 0);
    EXPECT_EQ(p->counters[28], 0);
    EXPECT_EQ(p->counters[BRUTE_FORCE], p->puzzle_is_solved() ? 0 : 1);
}

TEST(Solver, HiddenSingleStepCountsOnce) {
    // After basic elimination the board needs hidden singles: each success
    // adds one to counter 1 and one to the fine counter 32 or 33.
    auto p = new_puzzle();
    load_clues(*p, fixture_lines("sudoku17.txt")[5]);
    p->solve(HIDDEN_SINGLES);
    EXPECT_GT(p->counters[1], 0);
    EXPECT_EQ(p->counters[1], p->counters[32] + p->counters[33]);
}

TEST(Solver, ResetSolverAppliesTheMask) {
    auto p = new_puzzle();
    const std::string clues = fixture_lines("sudoku17.txt")[0];
    const std::string solution = reference_solve(clues);
    load_clues(*p, clues);
    for (int i = 0; i < 81; ++i) p->cells[i].digit = 1 << (solution[i] - '0');
    p->solve(SUBSETS);
    p->reset_solver();
    for (int c : p->counters) EXPECT_EQ(c, 0);
    for (int i = 0; i < 81; ++i)
        EXPECT_EQ(p->cells[i].marks, clues[i] != '0' ? 1u << (clues[i] - '0') : kAllMarks) << i;
    EXPECT_FALSE(p->simplify_once_by_cells(SUBSETS));
}

// The play and puzzle-bytes exports, called through the built library.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gridcore_so.h"

using namespace testso;
using testboard::box_map;
using testboard::map_from_string;

namespace {

const std::string kClues = "..3.2.6..9..3.5..1..18.64....81.29..7.......8..67.82....26.95..8..2.3..9..5.1.3..";
const std::string kSolution = testboard::reference_solve(kClues);

int clue_count() {
    int n = 0;
    for (char ch : kClues) n += ch != '.';
    return n;
}

int digit_at(int i) { return kSolution[i] - '0'; }

uint32_t bit(int d) { return 1u << d; }

}  // namespace

TEST(FfiPlay, LifecycleAndBytesRoundTrip) {
    auto& L = so();
    ASSERT_NE(L.handle, nullptr) << dlerror();
    EXPECT_EQ(L.sudoku_puzzle_byte_size(), 5184);
    L.sudoku_free(nullptr);
    auto bytes = play_bytes(kClues, kSolution);
    Handle h(bytes);
    std::vector<uint8_t> out(5184);
    L.sudoku_get_puzzle_bytes(h, out.data());
    EXPECT_EQ(out, bytes);
    auto c = h.cell(2);
    EXPECT_EQ(c.digit, 3);
    EXPECT_EQ(c.given, 1);
    EXPECT_EQ(c.marks, 8);
    EXPECT_EQ(c.answer, 0);
    EXPECT_EQ(c.small, 0);
    EXPECT_EQ(c.spare, 0);
    EXPECT_EQ(c.group, 0);
    EXPECT_EQ(c.row, 0);
    EXPECT_EQ(c.col, 2);
    EXPECT_EQ(h.cell(80).group, 8);
    L.sudoku_set_deadline_ms(h, 1000);
    EXPECT_GT(h.p->deadlineMs, 0);
    L.sudoku_set_deadline_ms(h, 0);
    EXPECT_EQ(h.p->deadlineMs, 0);
    h.p->colorMap[4] = 3;
    int colors[9];
    L.sudoku_get_color_map(h, colors);
    EXPECT_EQ(colors[4], 3);
}

TEST(FfiPlay, WallsAndNeighbours) {
    auto& L = so();
    // Rows as regions, but cells 0 and 9 swap regions: cells 8 and 9 share region 0.
    std::string m;
    for (int i = 0; i < 81; ++i) m += static_cast<char>('0' + i / 9);
    std::swap(m[0], m[9]);
    Handle h(play_bytes(std::string(81, '.'), kSolution, map_from_string(m)), 1, 0);
    EXPECT_EQ(h.cell(8).group, h.cell(9).group);
    for (int i = 8; i < 81; i += 9) EXPECT_EQ(L.sudoku_same_group_right(h, i), 0) << i;
    EXPECT_EQ(L.sudoku_same_group_right(h, 1), 1);
    EXPECT_EQ(L.sudoku_same_group_right(h, 0), 0);
    EXPECT_EQ(L.sudoku_same_group_below(h, 0), 0);  // cells 0 and 9 swapped regions
    for (int i = 72; i < 81; ++i) EXPECT_EQ(L.sudoku_same_group_below(h, i), 0) << i;
    for (int i = 0; i < 81; ++i) EXPECT_EQ(L.sudoku_are_neighbors(h, i, i), 1);
    EXPECT_EQ(L.sudoku_are_neighbors(h, 0, 80), 0);
    EXPECT_EQ(L.sudoku_are_neighbors(h, 8, 9), 1);
    Handle x(play_bytes(kClues, kSolution), 0, 1);
    EXPECT_EQ(L.sudoku_are_neighbors(x, 0, 80), 1);
    EXPECT_EQ(L.sudoku_are_neighbors(x, 0, 8), 1);
    EXPECT_EQ(L.sudoku_are_neighbors(x, 1, 80), 0);
    EXPECT_EQ(L.sudoku_same_group_below(x, 9), 1);
    EXPECT_EQ(L.sudoku_same_group_below(x, 18), 0);
}

TEST(FfiPlay, StateDistanceAndMaxedDigits) {
    auto& L = so();
    Handle h(play_bytes(kClues, kSolution));
    int counts[10];
    int maxed[10];
    EXPECT_EQ(L.sudoku_get_state(h, counts), 0);
    EXPECT_EQ(L.sudoku_distance(h), 81 - clue_count());
    // Fill every open cell correctly, except cell 0.
    for (int i = 1; i < 81; ++i)
        if (kClues[i] == '.') L.sudoku_set_user_answer(h, i, digit_at(i), 0, 0);
    EXPECT_EQ(L.sudoku_distance(h), 1);
    L.sudoku_set_user_answer(h, 0, digit_at(0), 0, 0);
    EXPECT_EQ(L.sudoku_get_state(h, counts), 1);
    EXPECT_EQ(counts[digit_at(0)], 9);
    EXPECT_EQ(L.sudoku_distance(h), 0);
    L.sudoku_maxed_digits(h, maxed);
    for (int d = 1; d <= 9; ++d) EXPECT_EQ(maxed[d], 1);
    EXPECT_EQ(maxed[0], 0);
    // A right answer in pencil mode still counts as open.
    EXPECT_EQ(L.sudoku_toggle_small_mode(h, 0), 1);
    EXPECT_EQ(L.sudoku_get_state(h, counts), 0);
    EXPECT_EQ(L.sudoku_distance(h), 1);
    EXPECT_EQ(L.sudoku_toggle_small_mode(h, 0), 0);
    // One wrong answer on a full grid: incorrect; that digit now stands ten times.
    int wrong = digit_at(0) % 9 + 1;
    L.sudoku_set_user_answer(h, 0, wrong, digit_at(0), 0);
    EXPECT_EQ(L.sudoku_get_state(h, counts), 2);
    EXPECT_EQ(counts[wrong], 10);
    L.sudoku_maxed_digits(h, maxed);
    EXPECT_EQ(maxed[wrong], 0);
    EXPECT_EQ(maxed[digit_at(0)], 0);
    EXPECT_EQ(L.sudoku_toggle_small_mode(h, 0), 1);
    EXPECT_EQ(L.sudoku_get_state(h, counts), 0);
    // Back to the clues.
    L.sudoku_toggle_elim_bit(h, 1, 4);
    L.sudoku_restart(h);
    EXPECT_EQ(L.sudoku_distance(h), 81 - clue_count());
    for (int i = 0; i < 81; ++i) {
        auto c = h.cell(i);
        EXPECT_EQ(c.answer, 0);
        EXPECT_EQ(c.small, 0);
        EXPECT_EQ(static_cast<uint32_t>(c.marks), kClues[i] == '.' ? 0u : bit(digit_at(i)));
    }
}

TEST(FfiPlay, PencilMarksAndAnswersWithAssist) {
    auto& L = so();
    Handle h(play_bytes(kClues, kSolution));
    L.sudoku_toggle_elim_bit(h, 0, 5);
    L.sudoku_toggle_elim_bit(h, 0, 7);
    EXPECT_EQ(h.cell(0).marks, static_cast<int>(bit(5) | bit(7)));
    L.sudoku_toggle_elim_bit(h, 0, 7);
    L.sudoku_toggle_elim_bit(h, 0, 7);
    EXPECT_EQ(h.cell(0).marks, static_cast<int>(bit(5) | bit(7)));
    L.sudoku_toggle_elim_bit(h, 0, 0);
    EXPECT_EQ(h.cell(0).marks, 0);

    L.sudoku_digit_assistant_all(h);
    for (int i = 0; i < 81; ++i) {
        auto c = h.cell(i);
        if (kClues[i] != '.') continue;
        EXPECT_EQ(c.small, 1);
        for (int j = 0; j < 81; ++j)  // no pencil mark for a digit a peer clue shows
            if (kClues[j] != '.' && L.sudoku_are_neighbors(h, i, j)) EXPECT_FALSE(c.marks & bit(kClues[j] - '0'));
        EXPECT_TRUE(c.marks & bit(digit_at(i))) << i;
    }
    // Answer cell 0 with assist: the digit leaves its peers' marks.
    const int d0 = digit_at(0);
    ASSERT_TRUE(h.cell(1).marks & bit(d0));
    L.sudoku_set_user_answer(h, 0, d0, 0, 1);
    EXPECT_EQ(h.cell(0).answer, d0);
    EXPECT_EQ(h.cell(0).marks, static_cast<int>(bit(d0)));
    EXPECT_EQ(h.cell(0).small, 1);  // pencil mode is not touched
    for (int j = 1; j < 81; ++j)
        if (L.sudoku_are_neighbors(h, 0, j) && kClues[j] == '.') EXPECT_FALSE(h.cell(j).marks & bit(d0)) << j;
    // Clearing it gives the digit back to open peers that no peer shows it to.
    L.sudoku_set_user_answer(h, 0, 0, d0, 1);
    EXPECT_EQ(h.cell(0).answer, 0);
    EXPECT_TRUE(h.cell(0).marks & bit(d0));
    EXPECT_TRUE(h.cell(1).marks & bit(d0));

    // The assistant-all pass clears the answer of a cell in pencil mode.
    L.sudoku_set_user_answer(h, 0, d0, 0, 0);
    L.sudoku_digit_assistant_all(h);
    EXPECT_EQ(h.cell(0).answer, 0);

    // Hide drops pencil mode of open cells and keeps their marks; update keeps them too.
    L.sudoku_toggle_elim_bit(h, 1, 0);
    L.sudoku_digit_assistant_hide(h);
    EXPECT_EQ(h.cell(1).small, 0);
    EXPECT_EQ(h.cell(1).marks, 0);
    EXPECT_NE(h.cell(0).marks, 0);
    L.sudoku_toggle_elim_bit(h, 0, 0);
    L.sudoku_toggle_elim_bit(h, 0, d0);
    L.sudoku_toggle_small_mode(h, 0);  // in pencil mode with one mark kept
    L.sudoku_digit_assistant_update(h);
    EXPECT_EQ(h.cell(0).marks, static_cast<int>(bit(d0)));
    EXPECT_EQ(h.cell(0).small, 1);
    EXPECT_TRUE(h.cell(1).marks & bit(digit_at(1)));  // refilled: it had no marks outside pencil mode
    EXPECT_EQ(h.cell(1).small, 1);
}

TEST(FfiPlay, TransformMovesRecordsAndRelabels) {
    auto& L = so();
    auto bytes = play_bytes(kClues, kSolution);
    const int identity[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int shift[9] = {2, 3, 4, 5, 6, 7, 8, 9, 1};
    auto moved = bytes;
    ASSERT_EQ(L.sudoku_transform_puzzle(moved.data(), 6, identity), 1);
    auto cell = [](const std::vector<uint8_t>& b, int i) {
        PUZZLE_CELL c;
        std::memcpy(&c, b.data() + 64 * i, 64);
        return c;
    };
    EXPECT_EQ(cell(moved, 8).digit, cell(bytes, 0).digit);
    EXPECT_EQ(cell(moved, 80).digit, cell(bytes, 8).digit);
    EXPECT_EQ(cell(moved, 8).group, cell(bytes, 0).group);
    EXPECT_EQ(cell(moved, 8).row, 0);
    EXPECT_EQ(cell(moved, 8).col, 8);
    // The moved image loads: its rings are rebuilt.
    Handle h(moved);
    EXPECT_EQ(h.cell(8).digit, digit_at(0));

    auto flipped = bytes;
    ASSERT_EQ(L.sudoku_transform_puzzle(flipped.data(), 4, identity), 1);
    for (int i = 0; i < 81; i += 10) EXPECT_EQ(cell(flipped, i).digit, cell(bytes, i).digit);

    // Identity: unchanged except bits outside 1..9 of marks.
    auto same = bytes;
    PUZZLE_CELL c5 = cell(same, 5);
    c5.marks |= 1u | (1u << 12);
    std::memcpy(same.data() + 64 * 5, &c5, 64);
    ASSERT_EQ(L.sudoku_transform_puzzle(same.data(), 0, identity), 1);
    EXPECT_EQ(same, bytes);

    // Relabelling: digits, answers and marks follow perm.
    auto relabel = bytes;
    PUZZLE_CELL c0 = cell(relabel, 0);
    c0.answer = 9;
    c0.marks = bit(1) | bit(9);
    std::memcpy(relabel.data(), &c0, 64);
    ASSERT_EQ(L.sudoku_transform_puzzle(relabel.data(), 0, shift), 1);
    EXPECT_EQ(cell(relabel, 0).answer, 1);
    EXPECT_EQ(cell(relabel, 0).marks, bit(2) | bit(1));
    EXPECT_EQ(cell(relabel, 2).digit, 4);

    // Refused without change and without a report.
    const int repeated[9] = {1, 2, 3, 4, 5, 6, 7, 8, 8};
    const int withZero[9] = {0, 2, 3, 4, 5, 6, 7, 8, 9};
    auto untouched = bytes;
    testing::internal::CaptureStderr();
    EXPECT_EQ(L.sudoku_transform_puzzle(untouched.data(), 8, identity), 0);
    EXPECT_EQ(L.sudoku_transform_puzzle(untouched.data(), 3, repeated), 0);
    EXPECT_EQ(L.sudoku_transform_puzzle(untouched.data(), 3, withZero), 0);
    EXPECT_EQ(L.sudoku_transform_puzzle(untouched.data(), 3, nullptr), 0);
    EXPECT_EQ(L.sudoku_transform_puzzle(nullptr, 3, identity), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(untouched, bytes);
}

TEST(FfiPlay, CancelFromAnotherThread) {
    auto& L = so();
    Handle h(play_bytes(kClues, kSolution));
    std::atomic<long> rounds{0};
    std::thread worker([&] {
        // Works on the puzzle until it sees the cancel request.
        while (!h.p->is_cancelled()) {
            L.sudoku_digit_assistant_all(h);
            L.sudoku_restart(h);
            ++rounds;
        }
        EXPECT_TRUE(h.p->is_timed_out());
    });
    // The cancel comes once the worker is busy, however slowly a loaded
    // machine lets it start.
    while (rounds == 0) std::this_thread::yield();
    L.sudoku_cancel(h);
    worker.join();
    EXPECT_GT(rounds, 0);
}

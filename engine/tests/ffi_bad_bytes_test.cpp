// Puzzle bytes come from files in the user's folder: malformed images must be
// refused with a line on stderr, never read or written outside the board.
#include <gtest/gtest.h>

#include <random>

#include "gridcore_so.h"

using namespace testso;

namespace {

// Feeds damaged puzzle images to the three entry points that check them: storing bytes in a
// handle, setting up a loaded game and transforming an image in place. Each damaged image starts
// from the valid one that play_bytes makes of these clues and their solution, or is plain noise.
// The tests pin the exact report for single faults, show that a refusal changes nothing, and play
// on with whatever random damage is accepted.
const std::string kClues = "4.....8.5.3..........7......2.....6.....8.4......1.......6.3.7.5..2.....1.4......";
const std::string kSolution = testboard::reference_solve(kClues);

// Overwrites one 32-bit field of an image: records are 64 bytes each, so cell 3 with offset 4
// writes bytes 196 to 199. memcpy avoids a misaligned int access.
void poke(std::vector<uint8_t>& b, int cell, int offset, int32_t value) {
    std::memcpy(b.data() + 64 * cell + offset, &value, 4);
}

// Runs the play calls a loaded game sees, with arguments inside the contract.
void play_some(Puzzle* p, std::mt19937& rng) {
    auto& L = so();
    int counts[10], maxed[10];
    L.sudoku_digit_assistant_all(p);
    for (int k = 0; k < 20; ++k) {
        int i = static_cast<int>(rng() % 81);
        L.sudoku_set_user_answer(p, i, static_cast<int>(rng() % 10), static_cast<int>(rng() % 10), 1);
        L.sudoku_are_neighbors(p, i, static_cast<int>(rng() % 81));
    }
    L.sudoku_digit_assistant_update(p);
    L.sudoku_get_state(p, counts);
    L.sudoku_maxed_digits(p, maxed);
    L.sudoku_distance(p);
    L.sudoku_restart(p);
}

}  // namespace

TEST(FfiBadBytes, FieldsOutOfRangeAreRefused) {
    auto& L = so();
    const auto good = play_bytes(kClues, kSolution);
    // Each case breaks one field of one cell, given by its byte offset within the record, and
    // names the report expected for it.
    struct Case {
        int cell, offset;
        int32_t value;
        const char* line;
    } cases[] = {
        {3, 0, 9, "bad puzzle bytes at cell 3 (group out of range)\n"},
        {3, 0, -1, "bad puzzle bytes at cell 3 (group out of range)\n"},
        {7, 4, 100000, "bad puzzle bytes at cell 7 (row out of place)\n"},
        {7, 8, -9, "bad puzzle bytes at cell 7 (column out of place)\n"},
        {80, 40, 10, "bad puzzle bytes at cell 80 (digit out of range)\n"},
        {0, 52, 1 << 30, "bad puzzle bytes at cell 0 (answer out of range)\n"},
        {1, 12, 0, "bad puzzle bytes at cell 1 (wrong diagonal flag)\n"},
        {0, 24, 81, "bad puzzle bytes at cell 0 (broken ring)\n"},      // row ring
        {20, 20, -300, "bad puzzle bytes at cell 20 (broken ring)\n"},  // group ring
    };
    for (const Case& c : cases) {
        auto bad = good;
        poke(bad, c.cell, c.offset, c.value);
        Puzzle* p = L.sudoku_new();
        testing::internal::CaptureStderr();
        EXPECT_EQ(L.sudoku_set_puzzle_bytes(p, bad.data()), 0);
        // The report expected here names cell 1, not the damaged cell. That shows the refused
        // image was not kept in the handle: had it been stored, setup would complain about c.cell
        // instead.
        EXPECT_EQ(L.sudoku_setup_loaded(p, 0, 0), 0);  // a fresh handle holds no puzzle
        // The transform works in place, so it gets a copy that can be compared with the input
        // afterwards.
        auto copy = bad;
        const int perm[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        EXPECT_EQ(L.sudoku_transform_puzzle(copy.data(), 2, perm), 0);
        EXPECT_EQ(copy, bad);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("sudoku_set_puzzle_bytes: ") + c.line +
                      "sudoku_setup_loaded: bad puzzle bytes at cell 1 (column out of place)\n"
                      "sudoku_transform_puzzle: " + c.line)
            << c.line;
        L.sudoku_free(p);
    }
    // A region of eight cells (and one of ten).
    auto bad = good;
    // The value 1 is a valid group for a cell, so only counting the cells of each region can catch
    // this. The report therefore names no cell.
    poke(bad, 0, 0, 1);
    testing::internal::CaptureStderr();
    Puzzle* p = L.sudoku_new();
    EXPECT_EQ(L.sudoku_set_puzzle_bytes(p, bad.data()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sudoku_set_puzzle_bytes: bad puzzle bytes (a region of other than nine cells)\n");
    L.sudoku_free(p);
}

TEST(FfiBadBytes, RefusedBytesLeaveTheGameAlone) {
    auto& L = so();
    const auto good = play_bytes(kClues, kSolution);
    Handle h(good);
    // An answer is entered first, so the game differs from the image it was loaded from and a
    // refusal that reset it would be noticed.
    L.sudoku_set_user_answer(h, 1, 5, 0, 1);
    std::vector<uint8_t> before(5184), after(5184);
    L.sudoku_get_puzzle_bytes(h, before.data());
    // With every byte 0xFF, each 32-bit field reads as -1.
    std::vector<uint8_t> junk(5184, 0xFF);
    testing::internal::CaptureStderr();
    EXPECT_EQ(L.sudoku_set_puzzle_bytes(h, junk.data()), 0);
    testing::internal::GetCapturedStderr();
    L.sudoku_get_puzzle_bytes(h, after.data());
    EXPECT_EQ(after, before);
}

TEST(FfiBadBytes, RandomAndMutatedBytesNeverEscapeTheBoard) {
    auto& L = so();
    // The fixed seed gives the same sequence of images on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(20261216);
    const auto good = play_bytes(kClues, kSolution);
    const int perm[9] = {3, 1, 2, 6, 4, 5, 9, 7, 8};
    int accepted = 0;
    testing::internal::CaptureStderr();
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> bytes;
        if (round % 5 == 0) {  // pure noise
            bytes.resize(5184);
            for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        } else {  // a valid image with a few bytes or words changed
            bytes = good;
            int n = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < n; ++k) {
                size_t at = rng() % 5184;
                // Either one byte takes a random value, or one whole field takes a small number
                // from -12 to 11, close to the valid limits. The offset is rounded down to a
                // multiple of 4, so 13 becomes 12 and the value fills a single field.
                if (rng() % 2)
                    bytes[at] = static_cast<uint8_t>(rng());
                else
                    poke(bytes, static_cast<int>(at / 64), static_cast<int>(at % 64) & ~3,
                         static_cast<int32_t>(rng() % 24) - 12);
            }
        }
        Puzzle* p = L.sudoku_new();
        int set = L.sudoku_set_puzzle_bytes(p, bytes.data());
        int loaded = L.sudoku_setup_loaded(p, static_cast<int>(rng() % 3), static_cast<int>(rng() % 3));
        // Setup must agree with the byte check whatever the two mode arguments are, since they are
        // drawn from 0 to 2 independently of the image.
        EXPECT_EQ(loaded, set);
        if (loaded) {
            ++accepted;
            play_some(p, rng);
        }
        auto copy = bytes;
        int moved = L.sudoku_transform_puzzle(copy.data(), rng() % 8, perm);
        // The transform checks the image by the same rules, so it must accept exactly what
        // sudoku_set_puzzle_bytes accepted.
        EXPECT_EQ(moved, set);
        if (moved) {  // a transformed image is a well-formed image
            Puzzle* q = L.sudoku_new();
            EXPECT_EQ(L.sudoku_set_puzzle_bytes(q, copy.data()), 1);
            L.sudoku_free(q);
        } else {
            EXPECT_EQ(copy, bytes);
        }
        L.sudoku_free(p);
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_GT(accepted, 100);   // mutations of marks, flags and answers in range stay playable
    EXPECT_LT(accepted, 1400);  // and most layout mutations are caught
    EXPECT_NE(log.find("bad puzzle bytes"), std::string::npos);
}

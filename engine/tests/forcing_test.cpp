#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "board_helpers.h"

using namespace testboard;

namespace {

// A valid solution of both the regular and the X square board.
const std::string kXSolution =
    "123456789456789123789123456935241867617538294842697531298314675371865942564972318";

// Every cell solved (and struck from its peers) with its solution digit,
// except the listed cells.
std::string grid(const std::map<int, std::string>& open, const std::string& solution = kXSolution) {
    std::string s;
    for (int i = 0; i < 81; ++i) {
        auto it = open.find(i);
        s += it != open.end() ? it->second : std::string(1, solution[i]);
        s += ' ';
    }
    return s;
}

}  // namespace

TEST(ForcingNet, DropsFailingCandidatesAcrossCellsAndKeepsCounters) {
    // Cell 0 (solution 1) may be 1 or 2; 2 empties cell 1. Cell 1 (solution 2)
    // may be 2 or 5; with cell 0 settled, 5 empties the solved 5 of row 0.
    // The candidates whose trial solves the board stay.
    auto p = new_puzzle();
    load_candidates(*p, grid({{0, "12"}, {1, "25"}}));
    for (int i = 0; i < kTechniqueCount; ++i) p->counters[i] = i * 3 + 1;
    int32_t counters[kTechniqueCount];
    std::memcpy(counters, p->counters, sizeof counters);
    PUZZLE_CELL before[81];
    std::memcpy(before, p->cells, sizeof before);

    EXPECT_TRUE(p->simplify_cell_forcing_net());
    EXPECT_EQ(marks_of(*p, 0), "1");
    EXPECT_EQ(marks_of(*p, 1), "2");
    EXPECT_EQ(std::memcmp(counters, p->counters, sizeof counters), 0);
    for (int i = 2; i < 81; ++i) {
        EXPECT_EQ(p->cells[i].marks, before[i].marks) << i;
        EXPECT_EQ(p->cells[i].given, before[i].given) << i;
    }
    EXPECT_FALSE(p->simplify_cell_forcing_net()) << "nothing left to remove";
}

TEST(ForcingNet, CellWhoseEveryCandidateFailsIsEmptied) {
    // 2 and 3 are both solved in cell 0's row, so each trial empties a cell.
    auto p = new_puzzle();
    load_candidates(*p, grid({{0, "23"}}));
    EXPECT_TRUE(p->simplify_cell_forcing_net());
    EXPECT_EQ(p->cells[0].marks, 0u);
}

TEST(ForcingNet, DigitWithoutHome) {
    // A regular solution whose main diagonal repeats digits: complete for
    // rows, columns and groups, short of a digit on a diagonal.
    const std::string regular = reference_solve(
        "000000010400000000020000000000050407008000300001090000300400200050100000000806000");
    unsigned diag = 0;
    for (int i = 0; i < 9; ++i) diag |= 1u << (regular[i * 10] - '0');
    ASSERT_NE(diag, kAllMarks) << "fixture solution happens to fill the diagonal";

    auto p = new_puzzle();
    load_candidates(*p, grid({}, regular));
    EXPECT_FALSE(p->some_digit_has_no_home());
    auto x = new_puzzle();
    load_candidates(*x, grid({}, regular), box_map(), ADJACENCY_X);
    EXPECT_TRUE(x->some_digit_has_no_home());
    auto xs = new_puzzle();
    load_candidates(*xs, grid({}), box_map(), ADJACENCY_X);
    EXPECT_FALSE(xs->some_digit_has_no_home());
    xs->cells[40].marks = 0;  // the centre lies on both diagonals
    EXPECT_TRUE(xs->some_digit_has_no_home());
}

TEST(ForcingNet, BitSetTrialsAgreeWithTheStepByStepTrials) {
    // Square and jigsaw boards, regular and X (where the clues often clash),
    // at the state the ladder leaves before the net, then with random
    // candidates struck so that trials break in every way.
    uint32_t rng = 0x2545F491u;
    auto next = [&rng] {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return rng;
    };
    int removals = 0;
    for (const std::string& clues : fixture_lines("sudoku17_sample.txt")) {
        const std::string solution = reference_solve(clues);
        for (int kind = 0; kind < 4; ++kind) {
            auto p = new_puzzle();
            load_clues(*p, clues, kind / 2 ? jigsaw_for(solution) : box_map(), kind % 2, kind / 2);
            p->solve(FRANKEN_FISH);
            for (int round = 0; round < 6; ++round) {
                for (int k = 0; round > 0 && k < 3 * round; ++k) {
                    PUZZLE_CELL& c = p->cells[next() % 81];
                    const uint32_t bit = 1u << (1 + next() % 9);
                    if (__builtin_popcount(c.marks) > 1) c.marks &= ~bit;
                }
                PUZZLE_CELL before[81];
                std::memcpy(before, p->cells, sizeof before);
                const bool bits = p->simplify_cell_forcing_net();
                PUZZLE_CELL after[81];
                std::memcpy(after, p->cells, sizeof after);
                std::memcpy(p->cells, before, sizeof before);
                const bool steps = p->simplify_cell_forcing_net_by_steps();
                ASSERT_EQ(bits, steps) << clues << " kind " << kind << " round " << round;
                for (int i = 0; i < 81; ++i)
                    ASSERT_EQ(after[i].marks, p->cells[i].marks) << clues << " kind " << kind << " cell " << i;
                removals += steps;
            }
        }
    }
    EXPECT_GT(removals, 10);
}

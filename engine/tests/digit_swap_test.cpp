// Second completions found without a search: every part of a digit exchange,
// and every stored part of a completion's difference, changes a solution into
// another valid grid. A part that did not would rule out clue sets that have
// one completion only.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board_helpers.h"
#include "digit_swap.h"
#include "matrix_engine.h"

using testboard::lay_out;
using testboard::map_from_string;
using testboard::new_puzzle;

namespace {

// Accepts a full grid when no digit repeats in a row, column or region, nor on either diagonal if
// x is set. Each unit has nine cells, so no repeat means that all nine digits are there. The
// centre cell lies on both diagonals and is tested against both.
bool valid_grid(const int g[81], const int groups[81], bool x) {
    uint32_t row[9] = {}, col[9] = {}, reg[9] = {}, diag[2] = {};
    for (int i = 0; i < 81; ++i) {
        const uint32_t bit = 1u << g[i];
        if (g[i] < 1 || g[i] > 9 || (row[i / 9] & bit) || (col[i % 9] & bit) || (reg[groups[i]] & bit)) return false;
        row[i / 9] |= bit;
        col[i % 9] |= bit;
        reg[groups[i]] |= bit;
        if (x && i / 9 == i % 9) {
            if (diag[0] & bit) return false;
            diag[0] |= bit;
        }
        if (x && i / 9 + i % 9 == 8) {
            if (diag[1] & bit) return false;
            diag[1] |= bit;
        }
    }
    return true;
}

// One board kind: the region of each cell in row order, and whether the diagonals count as units.
struct Case {
    const char* map;
    int x;
    int mapType;
};

const Case kCases[] = {
    {"000111222000111222000111222333444555333444555333444555666777888666777888666777888", 0, MAP_SQUARE},
    {"000111222000111222000111222333444555333444555333444555666777888666777888666777888", 1, MAP_SQUARE},
    {"001111122000111222000313222044333552444435555444333555667777788666678888666777888", 0, MAP_IRREGULAR},
    {"001111122000111222000313222044333552444435555444333555667777788666678888666777888", 1, MAP_IRREGULAR},
};

}  // namespace

TEST(DigitSwap, EveryPartChangesTheSolutionIntoAnotherOne) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.map) + (c.x ? " x" : ""));
        auto p = new_puzzle();
        lay_out(*p, map_from_string(c.map), c.x, c.mapType);
        ASSERT_TRUE(p->construct_solution());
        int solution[81], groups[81], gridGroups[9][9];
        for (int i = 0; i < 81; ++i) {
            // The cell stores its digit as a single set bit, 1 << d, so the number of trailing
            // zeros is d.
            solution[i] = __builtin_ctz(static_cast<uint32_t>(p->cells[i].digit));
            groups[i] = gridGroups[i / 9][i % 9] = p->cells[i].group;
        }
        ASSERT_TRUE(valid_grid(solution, groups, c.x == 1));

        DigitSwapParts swaps;
        swaps.build(solution, groups, c.x == 1);
        // Without this check an empty list would pass the loop below untested.
        ASSERT_GT(swaps.count, 0);
        for (int k = 0; k < swaps.count; ++k) {
            int g[81], a = 0, b = 0;
            std::copy(solution, solution + 81, g);
            // Bit i of a part stands for cell i. The first digit met goes to a and a different one
            // to b, with 0 as "none yet": cells holding 4, 7, 4 give a = 4 and b = 7.
            for (int i = 0; i < 81; ++i)
                if (swaps.part[k] >> i & 1) (a == 0 || a == g[i] ? a : b) = g[i];
            ASSERT_NE(b, 0) << "a part holds one digit only";
            for (int i = 0; i < 81; ++i)
                if (swaps.part[k] >> i & 1) g[i] = g[i] == a ? b : a;
            EXPECT_TRUE(valid_grid(g, groups, c.x == 1)) << "exchange part " << k;
        }

        // Completions of sparse clue sets, split into their parts.
        KnownOpenings known;
        known.track(solution, groups, c.x == 1);
        const matrix_engine::OpsHandle ops = matrix_engine::compile(c.x == 1, gridGroups);
        // A fixed seed repeats the same choice of clue cells in each run and for each case.
        uint32_t state = 12345;
        int completions = 0;
        for (int round = 0; round < 20; ++round) {
            matrix_engine::Vec all, placed;
            for (int i = 0; i < matrix_engine::kCandidateCount; ++i) all.set(i);
            for (int i = 0; i < 81; ++i) {
                state = state * 1664525u + 1013904223u;
                // The top four bits are below 3 in 3 of 16 cases, about 15 clues per grid, few
                // enough to leave several completions. Clues are taken from the solution, so it
                // remains one of them.
                if (state >> 28 < 3) placed.set(matrix_engine::candidate_index(i, solution[i]));
            }
            int found[2][81];
            long budget = 20000;
            // Rounds that do not deliver two completions, for instance because the budget ran out,
            // are skipped; both entries of found are read below.
            if (matrix_engine::count_completions_collect(*ops, all, placed, 2, found, 0, budget) != 2) continue;
            for (const auto& completion : found) {
                // Only parts added by this completion are checked. Earlier ones belong to other
                // completions, whose digits are not at hand here.
                const int before = known.found_count();
                known.add(completion);
                ++completions;
                for (int k = before; k < known.found_count(); ++k) {
                    int g[81];
                    // Takes the completion's digits inside the part and the solution's outside. A
                    // valid result shows that the part alone makes a second solution, so clues
                    // that miss all of its cells cannot be unique.
                    for (int i = 0; i < 81; ++i) g[i] = known.found_part(k) >> i & 1 ? completion[i] : solution[i];
                    EXPECT_TRUE(valid_grid(g, groups, c.x == 1)) << "difference part " << k;
                }
            }
        }
        // Fails if all the rounds were skipped and no difference was tested.
        EXPECT_GT(completions, 0);
        // The solution's own clues leave nothing open.
        EXPECT_FALSE(known.open((KnownOpenings::CellSet{1} << 81) - 1));
    }
}

/*
 * Runs solve_by_brute_force on prepared boards and compares its verdict, counts and printed text
 * with the independent reference solver. Each run goes through run_brute, which captures the
 * output in memory and checks that the cells stay as they were. Boards that still have open cells
 * to branch on get their clue digits struck from peers first, by load_reduced or
 * strike_clues_from_peers, because the search expects that done.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board_helpers.h"
#include "soundness.h"

using namespace testboard;

namespace {

// Captures what the search prints.
struct Capture {
    // buf and size must be declared before f: the initializer of f hands their addresses to the
    // stream, which updates them from then on.
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    ~Capture() {
        // Closing comes first because the stream may still write to the buffer; the buffer itself
        // belongs to the caller and needs its own free.
        if (f) std::fclose(f);
        std::free(buf);
    }
    std::string text() {
        // buf and size are only current after a flush or close.
        std::fflush(f);
        return std::string(buf, size);
    }
};

std::string solution_text(const std::string& digits) {
    std::string s = "solved puzzle:\n";
    // "%3d " gives four characters for one digit, so with the terminator five of the eight bytes
    // are used.
    char field[8];
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            std::snprintf(field, sizeof field, "%3d ", digits[r * 9 + c] - '0');
            s += field;
        }
        s += '\n';
    }
    return s;
}

struct BruteResult {
    bool unique;
    int solutions;
    int budgetHit;
    std::string text;
};

// The state the solver hands to the search: clues struck from their peers and
// the easy techniques run to a standstill.
void load_reduced(Puzzle& p, const std::string& clues) {
    load_clues(p, clues);
    soundness::drive(p, soundness::floor_techniques());
    // Keeps only bit 0, the clue flag; bit 1 marks a cell as already struck from its peers.
    for (PUZZLE_CELL& c : p.cells) c.given &= 1;
}

// Runs the search and checks that it leaves the cell area untouched.
BruteResult run_brute(Puzzle& p, long budget) {
    // A byte copy of all 81 cells, so the comparison after the run covers every field and not just
    // the marks.
    PUZZLE_CELL before[81];
    std::memcpy(before, p.cells, sizeof before);
    Capture cap;
    bool unique = p.solve_by_brute_force(cap.f, budget);
    EXPECT_EQ(std::memcmp(before, p.cells, sizeof before), 0) << "board changed by the search";
    return {unique, p.bruteSolutions, p.bruteBudgetHit, cap.text()};
}

}  // namespace

TEST(BruteForce, SolvesFixturePuzzlesAndPrintsTheSolution) {
    for (const std::string& clues : fixture_lines("sudoku17.txt")) {
        auto p = new_puzzle();
        load_reduced(*p, clues);
        // A new puzzle is zeroed, so the counter is raised first; otherwise the 0 expected after a
        // solved run would prove nothing.
        p->counters[28] = 1;
        BruteResult r = run_brute(*p, 0);
        EXPECT_TRUE(r.unique) << clues;
        EXPECT_EQ(r.solutions, 1);
        EXPECT_EQ(p->counters[28], 0);
        EXPECT_EQ(r.text, solution_text(reference_solve(clues))) << clues;
    }
}

TEST(BruteForce, SingleCandidateBoardPrintsNineFieldLines) {
    const std::string clues = fixture_lines("sudoku17.txt")[0];
    const std::string sol = reference_solve(clues);
    auto p = new_puzzle();
    load_clues(*p, clues);
    for (int i = 0; i < 81; ++i) p->cells[i].marks = 1u << (sol[i] - '0');  // open cells solved, not clues
    BruteResult r = run_brute(*p, 0);
    EXPECT_TRUE(r.unique);
    // The heading takes 15 characters and each row 9 * 4 + 1 = 37, so the whole text has 348.
    ASSERT_EQ(r.text.size(), 15u + 9 * 37);
    EXPECT_EQ(r.text.substr(0, 15), "solved puzzle:\n");
    EXPECT_EQ(r.text.substr(15, 37).size(), 37u);
    EXPECT_EQ(r.text[15 + 36], '\n');
}

TEST(BruteForce, ContradictionGivesNoSolution) {
    const std::string clues = fixture_lines("sudoku17.txt")[1];
    auto p = new_puzzle();
    load_clues(*p, clues);
    strike_clues_from_peers(*p);
    int open = static_cast<int>(clues.find('0'));
    // An open cell without candidates rules out any completion, so nothing may be printed and
    // counter 28 must keep its 1.
    p->cells[open].marks = 0;
    p->counters[28] = 1;
    BruteResult r = run_brute(*p, 0);
    EXPECT_FALSE(r.unique);
    EXPECT_EQ(r.solutions, 0);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(p->counters[28], 1);
}

TEST(BruteForce, TwoCompletionsArePrintedAndNoThirdIsSought) {
    // A full solution with a swappable rectangle (two rows of one band, two
    // columns whose digits cross) emptied: exactly two completions.
    const std::string sol = reference_solve(fixture_lines("sudoku17.txt")[2]);
    // r1 doubles as the stop flag of all four loops. With 3 5 above 5 3, swapping both rows gives
    // 5 3 above 3 5: rows and columns keep their digits, and so do the two boxes, since both rows
    // lie in one band.
    int r1 = -1, r2 = -1, c1 = -1, c2 = -1;
    for (int a = 0; a < 9 && r1 < 0; ++a)
        for (int b = a + 1; b < 9 && b / 3 == a / 3 && r1 < 0; ++b)
            for (int x = 0; x < 9 && r1 < 0; ++x)
                for (int y = x + 1; y < 9 && r1 < 0; ++y)
                    if (x / 3 != y / 3 && sol[a * 9 + x] == sol[b * 9 + y] && sol[a * 9 + y] == sol[b * 9 + x])
                        r1 = a, r2 = b, c1 = x, c2 = y;
    ASSERT_GE(r1, 0) << "no swappable rectangle in the solution";
    std::string clues = sol;
    for (int cell : {r1 * 9 + c1, r1 * 9 + c2, r2 * 9 + c1, r2 * 9 + c2}) clues[cell] = '0';
    std::string other = sol;
    std::swap(other[r1 * 9 + c1], other[r1 * 9 + c2]);
    std::swap(other[r2 * 9 + c1], other[r2 * 9 + c2]);

    auto p = new_puzzle();
    load_clues(*p, clues);
    strike_clues_from_peers(*p);
    BruteResult r = run_brute(*p, 0);
    EXPECT_FALSE(r.unique);
    EXPECT_EQ(r.solutions, 2);
    EXPECT_EQ(r.budgetHit, 0);
    // The strings first differ at the rectangle's top left cell, so the smaller one has the lower
    // digit there.
    const std::string first = sol < other ? sol : other;  // digits are tried in ascending order
    const std::string second = sol < other ? other : sol;
    EXPECT_EQ(r.text, solution_text(first) + solution_text(second));
}

TEST(BruteForce, NodeBudget) {
    const std::string clues = fixture_lines("sudoku17.txt").back();
    auto p = new_puzzle();
    load_reduced(*p, clues);

    // One node: the first step continues, the next one runs out.
    BruteResult r = run_brute(*p, 1);
    EXPECT_FALSE(r.unique);
    EXPECT_EQ(r.budgetHit, 1);
    // A spent budget is reported as two solutions, meaning uniqueness is not shown; budgetHit
    // tells this apart from two real completions, where it stays 0.
    EXPECT_EQ(r.solutions, 2);
    EXPECT_EQ(p->bruteNodes, 2);

    // A generous budget still finds the one solution.
    r = run_brute(*p, 1000000);
    EXPECT_TRUE(r.unique);
    EXPECT_EQ(r.budgetHit, 0);
    EXPECT_GT(p->bruteNodes, 1);

    // A board without open cells completes within one node.
    auto full = new_puzzle();
    load_clues(*full, reference_solve(clues));
    r = run_brute(*full, 1);
    EXPECT_TRUE(r.unique);
    EXPECT_EQ(r.budgetHit, 0);
}

TEST(BruteForce, XVariantHonoursTheDiagonals) {
    // An X solution with a swappable rectangle emptied whose swap breaks a
    // diagonal: two completions on a regular board, one in the X variant.
    const std::string xsol = reference_solve(std::string(81, '0'), box_map(), true);
    ASSERT_EQ(xsol.size(), 81u);
    auto diagonals_ok = [](const std::string& g) {
        unsigned main = 0, anti = 0;
        for (int i = 0; i < 9; ++i) {
            // Steps of 10 walk cells 0, 10, ..., 80 and steps of 8 walk 8, 16, ..., 72. Nine cells
            // fill all nine bits only if no digit repeats.
            main |= 1u << (g[i * 10] - '0');
            anti |= 1u << (g[i * 8 + 8] - '0');
        }
        return main == kAllMarks && anti == kAllMarks;
    };
    std::string clues;
    for (int a = 0; a < 9 && clues.empty(); ++a)
        for (int b = a + 1; b < 9 && b / 3 == a / 3 && clues.empty(); ++b)
            for (int x = 0; x < 9 && clues.empty(); ++x)
                for (int y = x + 1; y < 9 && clues.empty(); ++y) {
                    if (x / 3 == y / 3 || xsol[a * 9 + x] != xsol[b * 9 + y] || xsol[a * 9 + y] != xsol[b * 9 + x])
                        continue;
                    std::string other = xsol;
                    std::swap(other[a * 9 + x], other[a * 9 + y]);
                    std::swap(other[b * 9 + x], other[b * 9 + y]);
                    // A swap that keeps both diagonals complete would leave two X solutions, so
                    // that rectangle is no use here.
                    if (diagonals_ok(other)) continue;
                    clues = xsol;
                    for (int cell : {a * 9 + x, a * 9 + y, b * 9 + x, b * 9 + y}) clues[cell] = '0';
                }
    ASSERT_FALSE(clues.empty()) << "no rectangle crossing a diagonal";

    auto regular = new_puzzle();
    load_clues(*regular, clues);
    strike_clues_from_peers(*regular);
    EXPECT_EQ(run_brute(*regular, 0).solutions, 2);

    auto x = new_puzzle();
    // Same clues as on the regular board; only the adjacency differs, so the diagonals alone must
    // exclude the second completion.
    load_clues(*x, clues, box_map(), ADJACENCY_X);
    strike_clues_from_peers(*x);
    BruteResult r = run_brute(*x, 0);
    EXPECT_TRUE(r.unique);
    EXPECT_EQ(r.text, solution_text(xsol));
}

TEST(BruteForce, AddElimBitsSumsTheMasks) {
    auto p = new_puzzle();
    load_clues(*p, std::string(81, '0'));
    // Each open cell adds its whole mask, bits 1 to 9 or 1022, which makes 82782 for the empty
    // grid; combining the masks with OR would give just 1022.
    EXPECT_EQ(p->add_elim_bits(), 81u * kAllMarks);
}

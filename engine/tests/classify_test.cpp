// Classification verdicts, the level loop's crediting of techniques, the
// canonical form and the name tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board_helpers.h"
#include "classify_ladder.h"
#include "puzzle_canonical.h"
#include "puzzle_classify.h"

using testboard::box_map;
using testboard::map_from_string;

namespace {

// Feeds 81-character puzzles to the classifier and its helpers and compares level, name,
// description, digits and per-cell techniques with fixed values, a reference solver, or a second
// run on the same puzzle turned and renamed. Strings become row-major 9x9 arrays of clues and
// region ids, which the engine calls take. The ladder that does the logic steps is process-wide: a
// test installs the three-level test ladder or a scripted one first and puts null back afterwards.
// The scripted ladder reads its orders through a global pointer, which has to be set before the
// classifier runs.
struct Grids {
    int clues[9][9];
    int groups[9][9];
};

// Both strings need at least 81 characters. A clue character outside '1'..'9' reads as 0, an open
// cell, so puzzles may use '.' or '0'; map characters are turned into region ids unchecked.
Grids grids(const std::string& clues, const std::string& map) {
    Grids g{};
    for (int i = 0; i < 81; ++i) {
        g.clues[i / 9][i % 9] = clues[i] >= '1' && clues[i] <= '9' ? clues[i] - '0' : 0;
        g.groups[i / 9][i % 9] = map[i] - '0';
    }
    return g;
}

const std::string kBox = "000111222000111222000111222333444555333444555333444555666777888666777888666777888";
// Irregular maps on which the two solutions below stay valid.
const std::string kJig = "000111222000111222000111222333445555333444555333444455666777788666778888666777888";
// Against the box map, cells (3,6) and (4,5) trade regions 5 and 4. kXSolution holds 8 in both, so
// each region keeps nine different digits. kJig rests on the same trick twice in kBoxSolution: the
// 6s at (3,5) and (5,6), and the 5s at (6,6) and (7,5).
const std::string kJigX = "000111222000111222000111222333444455333445555333444555666777888666777888666777888";
const std::string kBoxSolution = "364597281958142763127683954231756849486219375579834612613428597742965138895371426";
const std::string kXSolution = "123456789456789123789123456935241867617538294842697531298314675371865942564972318";

// The irregular flag is not derived from the map string, so the caller has to pass a pair that
// fits.
ClassifyResult classify(const std::string& clues, const std::string& map, bool irregular, bool x, long budget = 0) {
    Grids g = grids(clues, map);
    return classify_puzzle(irregular ? MAP_IRREGULAR : MAP_SQUARE, x ? ADJACENCY_X : ADJACENCY_REGULAR, g.clues,
                           g.groups, budget);
}

// Gives the digits the form of the input strings, so that they compare directly with the constants
// and with reference_solve; a 0 in the result shows as '0'.
std::string solution_of(const ClassifyResult& r) {
    std::string s(81, '0');
    for (int i = 0; i < 81; ++i) s[i] = static_cast<char>('0' + r.solution[i]);
    return s;
}

}  // namespace

// Verdicts under the three-level test ladder: every level it can reach, plus
// the outcomes decided by the completion count.
TEST(Classify, VerdictTable) {
    // The destructor takes the ladder out again, also when a failed ASSERT leaves the test early,
    // so later tests don't inherit it.
    testladder::Installed ladder;
    const std::string unique17 = "000000010400000000020000000000050407008000300001090000300400200050100000000806000";
    const std::string searched17 = "000050103020600000000040000060200070000000800000030000000700240301000000500000000";
    // kBoxSolution with a swappable rectangle (cells 0, 2, 18, 20 hold 3 4 / 4 3
    // ... found below) and a few cells that naked singles fill.
    std::string twoSolutions = kBoxSolution;
    for (int i : {3, 4, 40, 60}) twoSolutions[i] = '.';
    {
        // Blank the first rectangle of two digits that swap within two boxes.
        bool done = false;
        // r2 stops at the end of r1's band of three rows: for r1 = 1 it can be 2 alone, for r1 = 2
        // nothing. Two rows from different bands would spread the rectangle over four boxes, and
        // the swap would break them.
        for (int r1 = 0; r1 < 9 && !done; ++r1)
            for (int r2 = r1 + 1; r2 < r1 / 3 * 3 + 3 && !done; ++r2)
                for (int c1 = 0; c1 < 9 && !done; ++c1)
                    for (int c2 = c1 + 1; c2 < 9 && !done; ++c2) {
                        const std::string& s = kBoxSolution;
                        // The two digits must stand crosswise. In kBoxSolution the first hit is
                        // rows 0 and 1, columns 5 and 6, which read 7 2 over 2 7. Swapping them
                        // leaves the same digits in both rows, both columns and boxes 1 and 2, so
                        // the grid has a second completion.
                        if (c1 / 3 == c2 / 3 || s[r1 * 9 + c1] != s[r2 * 9 + c2] || s[r1 * 9 + c2] != s[r2 * 9 + c1])
                            continue;
                        // For that hit the cells blanked are 5, 6, 14 and 15.
                        for (int cell : {r1 * 9 + c1, r1 * 9 + c2, r2 * 9 + c1, r2 * 9 + c2}) twoSolutions[cell] = '.';
                        done = true;
                    }
        // Without a rectangle the string would lack just the four cells opened above, and the row
        // would no longer test an ambiguous grid.
        ASSERT_TRUE(done);
    }
    // A unique puzzle plus a clue against its solution that clashes with no
    // other clue: consistent, but without completion.
    std::string noSolution = unique17;
    {
        // Since the puzzle has one solution, a clue that differs from it in any open cell rules
        // out every completion.
        const std::string sol = testboard::reference_solve(unique17);
        Grids g = grids(unique17, kBox);
        bool added = false;
        for (int i = 0; i < 81 && !added; ++i)
            for (int d = 1; d <= 9 && !added; ++d) {
                if (unique17[i] != '0' || sol[i] == '0' + d) continue;
                g.clues[i / 9][i % 9] = d;
                // A clue that clashes at once would be turned down as contradicting givens, as in
                // the last row of the table. This one has to pass that check so that the missing
                // completion is found by the count.
                if (clues_are_consistent(ADJACENCY_REGULAR, g.clues, g.groups)) {
                    noSolution[i] = static_cast<char>('0' + d);
                    added = true;
                }
                // Takes the trial digit back out, so that each try adds exactly one clue to the
                // puzzle.
                g.clues[i / 9][i % 9] = 0;
            }
    }
    // Confirms with the independent solver that the altered puzzle has no completion before the
    // table relies on it.
    ASSERT_EQ(testboard::reference_solve(noSolution), "");

    // One puzzle with its expected verdict. The flags irregular and x have to match the map and
    // the solution the clues were taken from.
    struct Row {
        const char* what;
        std::string clues, map;
        bool irregular, x;
        // Node limit for the completion count; 0 is what the rows without a limit of their own
        // pass.
        long budget;
        // Index of the level reached, where 16 stands for the search. -1 is expected when no level
        // is needed or the clues clash, and -2 leaves the level unchecked.
        int li;
        const char* name;
        int hasSolution, unique, complete, budgetExceeded;
        // Null leaves the description unchecked.
        const char* description;
    };
    // The quickie and easy rows come in pairs that differ by one clue and so pin the clue count at
    // which the name changes: 34 against 33 on boxes, 32 against 31 with diagonals, 31 against 30
    // on the jigsaw, 28 against 27 on the jigsaw with diagonals. An unsolvable row can still carry
    // the description of the level logic got to, as the one-node and two-solution rows do.
    const std::vector<Row> rows = {
        {"all given", kBoxSolution, kBox, false, false, 0, -1, "quickie", 1, 1, 1, 0, "Trivial (all given)"},
        {"square quickie 34", ".6....2.1.5..4.7.3..7.8.9..2.1.5..4.486..9.7.5.9..4.1.6..4.8.9..4.9.5..8.9.3....6", kBox,
         false, false, 0, 0, "quickie", 1, 1, 1, 0, "Quickie \u2014 Naked Singles only"},
        {"square easy 33", ".6....2.1.5..4.7.3..7.8.9..2.1.5....486..9.7.5.9..4.1.6..4.8.9..4.9.5..8.9.3....6", kBox,
         false, false, 0, 0, "easy", 1, 1, 1, 0, "Easy \u2014 Naked Singles only"},
        {"square X quickie 32", ".2....7.9.5..8.1.37.9.2.4..9.5.4....6.7....9.842..7.3.2..3.4.7..7.8.5....6.9....8", kBox,
         false, true, 0, 0, "quickie", 1, 1, 1, 0, "Quickie \u2014 Naked Singles only"},
        {"square X easy 31", ".2....7.9.5..8.1.37.9.2.4....5.4....6.7....9.842..7.3.2..3.4.7..7.8.5....6.9....8", kBox,
         false, true, 0, 0, "easy", 1, 1, 1, 0, "Easy \u2014 Naked Singles only"},
        {"irregular quickie 31", ".6....2.1.5..4.7.3..7.8.9....1.5....486..9.7.5.9..4.1.6....8.9..4.9.5..8.9.3....6", kJig,
         true, false, 0, 0, "quickie", 1, 1, 1, 0, "Quickie \u2014 Naked Singles only"},
        {"irregular easy 30", ".6....2.1.5..4.7.3..7.8.9....1.5....486..9.7.5.9..4.1.6....8.9..4.9.5..8...3....6", kJig,
         true, false, 0, 0, "easy", 1, 1, 1, 0, "Easy \u2014 Naked Singles only"},
        {"irregular X quickie 28", ".2....7.9.5....1.37.9.2.4....5.4....6.7....9.842....3.2..3.4.7....8.5....6.9....8",
         kJigX, true, true, 0, 0, "quickie", 1, 1, 1, 0, "Quickie \u2014 Naked Singles only"},
        {"irregular X easy 27", ".2......9.5....1.37.9.2.4....5.4....6.7....9.842....3.2..3.4.7....8.5....6.9....8",
         kJigX, true, true, 0, 0, "easy", 1, 1, 1, 0, "Easy \u2014 Naked Singles only"},
        {"hidden singles", "...5.7.8..5.1......2......4........94.....3.5..9.3.6....3.28.9.7....5...8....1.2.", kBox,
         false, false, 0, 1, "moderately_easy", 1, 1, 1, 0, "Moderately Easy \u2014 Hidden Singles"},
        {"locked candidates", "......2.1....4.7.......3.5.2.1..6.4.48.....7.5..8...1..1.4......4.9....8.9..7...6",
         kBox, false, false, 0, 2, "moderate", 1, 1, 1, 0, "Moderate \u2014 Locked Candidates / Naked Pair"},
        {"irregular X locked candidates",
         ".....6.8....7.9....8.1......3....8.76.....2.4....9.5......1....3......4.5....2.1.", kJigX, true, true, 0, 2,
         "moderate", 1, 1, 1, 0, "Moderate \u2014 Locked Candidates / Naked Pair"},
        {"completed by search", searched17, kBox, false, false, 0, 16, "beyond_hell", 1, 1, 1, 0,
         "Beyond Hell \u2014 Brute Force"},
        {"budget of one node", searched17, kBox, false, false, 1, 2, "unsolvable", 0, 0, 0, 1,
         "Moderate \u2014 Locked Candidates / Naked Pair"},
        {"two solutions", twoSolutions, kBox, false, false, 0, 0, "unsolvable", 1, 0, 0, 0,
         "Easy \u2014 Naked Singles only"},
        {"no solution", noSolution, kBox, false, false, 0, -2, "unsolvable", 0, 0, 0, 0, nullptr},
        {"clues clash in a row", "11" + std::string(79, '.'), kBox, false, false, 0, -1, "unsolvable", 0, 0, 0, 0,
         "No solution \u2014 the given digits contradict"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClassifyResult r = classify(row.clues, row.map, row.irregular, row.x, row.budget);
        if (row.li != -2) EXPECT_EQ(r.li, row.li);
        EXPECT_STREQ(r.name, row.name);
        if (row.description) EXPECT_STREQ(r.description, row.description);
        EXPECT_EQ(r.hasSolution, row.hasSolution);
        EXPECT_EQ(r.unique, row.unique);
        EXPECT_EQ(r.complete, row.complete);
        EXPECT_EQ(r.budgetExceeded, row.budgetExceeded);
        // The checks on givens hold for every row, also the unsolvable ones: a given has technique
        // -2 and keeps its digit.
        int clues = 0;
        for (int i = 0; i < 81; ++i) {
            bool clue = row.clues[i] >= '1' && row.clues[i] <= '9';
            clues += clue;
            EXPECT_EQ(r.isClue[i], clue ? 1 : 0);
            if (clue) {
                EXPECT_EQ(r.cellTechniques[i], -2);
                EXPECT_EQ(r.solution[i], row.clues[i] - '0');
            }
        }
        EXPECT_EQ(r.clueCount, clues);
        // The digits are compared with the reference solver just for complete, unique verdicts,
        // because otherwise there is no single grid to compare with.
        if (r.complete && r.unique) {
            EXPECT_EQ(solution_of(r), testboard::reference_solve(row.clues, map_from_string(row.map), row.x));
            for (int i = 0; i < 81; ++i)
                if (!r.isClue[i]) EXPECT_NE(r.cellTechniques[i], -2) << i;
        }
    }
}

// Covers a puzzle that the three-level ladder starts but can't finish. The cells must split
// between logic and search, and the digits must not depend on how many the ladder found.
TEST(Classify, SearchFillsWhatLogicLeaves) {
    testladder::Installed ladder;
    const std::string p = "000050103020600000000040000060200070000000800000030000000700240301000000500000000";
    ClassifyResult r = classify(p, kBox, false, false);
    const std::string sol = testboard::reference_solve(p);
    EXPECT_EQ(solution_of(r), sol);
    int searched = 0, logic = 0;
    for (int i = 0; i < 81; ++i) {
        if (r.isClue[i]) continue;
        // Cells filled from the count's solution carry BRUTE_FORCE; the other open cells keep what
        // the ladder earned them.
        if (r.cellTechniques[i] == BRUTE_FORCE) ++searched;
        else ++logic;
    }
    EXPECT_GT(searched, 0);
    EXPECT_GT(logic, 0);  // the singles found before the search keep their technique

    // The same count decides alone without any logic at all.
    set_classify_ladder([](Puzzle&, METHOD_TYPE) { return 2; });
    ClassifyResult bare = classify(p, kBox, false, false);
    EXPECT_EQ(solution_of(bare), sol);
    // 16 is one past the last logic level, since no level completed the grid.
    EXPECT_EQ(bare.li, 16);
    for (int i = 0; i < 81; ++i) EXPECT_EQ(bare.cellTechniques[i], bare.isClue[i] ? -2 : BRUTE_FORCE);
    set_classify_ladder(nullptr);
}

namespace {

// A scripted ladder: at each method it fixes the cells listed for it to their
// solution digits and sets the listed counters, so that the crediting of fine
// atoms can be pinned.
struct Script {
    // Method id to the cells, 0..80, that it fixes. A method without an entry gets an empty list
    // from operator[] and so changes no cell.
    std::map<int, std::vector<int>> cells;
    // Method id to the technique counters it reports, each as technique id and count.
    std::map<int, std::map<int, int>> counters;
    // 81 digits, in the same cell order as the grid the ladder is handed.
    std::string solution;
};
// The ladder is installed as a plain function and can't carry data of its own, so it finds its
// script here. The pointer owns nothing: the Script has to outlive each classifier call made with
// scripted installed.
Script* g_script = nullptr;

// Ladder with the same signature as the test ladder's solve. It looks at no candidates and simply
// carries out the script for m.
int scripted(Puzzle& p, METHOD_TYPE m) {
    // Clearing first makes the counters speak for this call alone, so a count from an easier
    // method can't be credited to this one.
    std::memset(p.counters, 0, sizeof p.counters);
    // Bit d of marks stands for digit d, so a 3 gives the mask 8. The assignment drops all other
    // candidates, which leaves the cell solved.
    for (int i : g_script->cells[m]) p.cells[i].marks = 1u << (g_script->solution[i] - '0');
    for (auto [id, n] : g_script->counters[m]) p.counters[id] = n;
    // The test ladder uses 1 for a run that ends with cells still open; the script returns it
    // whatever it fixed.
    return 1;
}

}  // namespace

// Pins how solved cells are credited. A level's cells get its method id unless the counters point
// to one finer technique, and the debug trace must show the counters that led there.
TEST(Classify, FineAtomsAndTheDebugTrace) {
    Script s;
    s.solution = kBoxSolution;
    std::string clues = kBoxSolution;
    // Opens cells 0 to 11, exactly those that the script below shares out among the methods.
    for (int i = 0; i < 12; ++i) clues[i] = '.';
    s.cells[HIDDEN_SINGLES] = {0, 1};
    s.counters[HIDDEN_SINGLES] = {{32, 3}, {1, 2}};  // one atom: cells credited 32
    s.cells[LOCKED_CANDIDATES] = {2};
    s.counters[LOCKED_CANDIDATES] = {{34, 1}, {35, 1}, {32, 4}};  // two atoms: stays 2; 32 is a cascade here
    s.cells[TURBOT] = {3, 4};
    s.counters[TURBOT] = {{42, 1}, {43, 2}, {44, 2}, {45, 1}};  // four atoms: turbot pick 43 (ties to the lower)
    s.cells[W_WING] = {5};
    s.counters[W_WING] = {{51, 1}};
    s.cells[X_WING] = {6};
    s.counters[X_WING] = {{46, 5}};  // never credited
    // No counters are listed here, so these five cells keep the method's own id, 26.
    s.cells[FORCING_NET] = {7, 8, 9, 10, 11};
    g_script = &s;
    set_classify_ladder(&scripted);
    setenv("SUDOKU_CLASSIFY_DEBUG", "1", 1);
    // Capturing has to begin before the classifier runs, as the trace is written to stderr during
    // the call.
    testing::internal::CaptureStderr();
    Grids g = grids(clues, kBox);
    // classify_puzzle would canonicalise the grid and move the cells away from
    // the script; the best-orientation call classifies orientation 0 first.
    int t = -1;
    ClassifyResult r = classify_puzzle_best_orientation(MAP_SQUARE, ADJACENCY_REGULAR, g.clues, g.groups, 0, &t);
    std::string trace = testing::internal::GetCapturedStderr();
    // The variable and the ladder belong to the whole process, so both are undone before the
    // checks start.
    unsetenv("SUDOKU_CLASSIFY_DEBUG");
    set_classify_ladder(nullptr);

    EXPECT_EQ(t, 0);
    // Cell by cell: 0 and 1 take the single atom 32; 2 stays with method 2, as two atoms compete;
    // 3 and 4 take 43; 5 takes 51; 6 keeps 7, since 46 doesn't count; the rest keep 26.
    const int expected[12] = {32, 32, 2, 43, 43, 51, 7, 26, 26, 26, 26, 26};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(r.cellTechniques[i], expected[i]) << i;
    EXPECT_EQ(r.li, 15);
    EXPECT_STREQ(r.name, "beyond_hell");
    EXPECT_EQ(solution_of(r), kBoxSolution);

    // Eight orientations, 16 levels each, until the grid is complete (15).
    EXPECT_NE(trace.find("level li=0 L=0 fine_atoms=0:\n"), std::string::npos) << trace;
    // In the trace, li is the position in the level order and L the method id, which don't run in
    // step: li=5 is L=7 and li=7 is L=25. Atoms tagged as cascade are listed but left out of
    // fine_atoms, so the li=2 line names three atoms and counts two.
    EXPECT_NE(trace.find("level li=1 L=1 fine_atoms=1: atom32(+3)\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("level li=2 L=2 fine_atoms=2: atom32(+4)[cascade] atom34(+1) atom35(+1)\n"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("level li=5 L=7 fine_atoms=0: atom46(+5)[cascade]\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("level li=7 L=25 fine_atoms=4: atom42(+1) atom43(+2) atom44(+2) atom45(+1)\n"),
              std::string::npos)
        << trace;
    size_t lines = 0;
    for (size_t at = trace.find("level li="); at != std::string::npos; at = trace.find("level li=", at + 1)) ++lines;
    // Each orientation logs li 0 to 15, because the script's last entry, the forcing net, sits at
    // level 15.
    EXPECT_EQ(lines, 8u * 16u);
}

// Each grid holds one pair of equal values that share a single kind of unit, so a wrong answer
// points to the unit that was missed. The last case is a full valid grid.
TEST(Classify, Consistency) {
    struct Case {
        std::string clues;
        bool x;
        bool ok;
    };
    std::string diag(81, '.');
    // Cells 0 and 80 share the main diagonal but no row, column or box, so the pair clashes under
    // X and is fine without it.
    diag[0] = diag[80] = '5';
    std::string anti(81, '.');
    // The same for the other diagonal, from (0,8) to (8,0).
    anti[8] = anti[72] = '5';
    std::string col(81, '.');
    // Cells (0,4) and (8,4) share column 4 and lie in different boxes.
    col[4] = col[76] = '3';
    std::string region(81, '.');
    // These cells also lie on the main diagonal, so the case runs without X to leave the region as
    // the sole reason for a clash.
    region[30] = region[50] = '9';  // cells (3,3) and (5,5)
    std::string odd(81, '.');
    odd[0] = odd[1] = static_cast<char>('0' + 12);  // outside 1..9: never a clash
    const std::vector<Case> cases = {
        {diag, true, false}, {diag, false, true},   {anti, true, false}, {anti, false, true},
        {col, false, false}, {region, false, false}, {odd, true, true},  {kXSolution, true, true},
    };
    for (const Case& k : cases) {
        Grids g = grids(k.clues, kBox);
        // grids() turns characters outside '1'..'9' into 0, so the value 12 has to be written into
        // the array afterwards.
        for (int i = 0; i < 81; ++i)
            if (k.clues[i] == '0' + 12) g.clues[i / 9][i % 9] = 12;
        EXPECT_EQ(clues_are_consistent(k.x ? ADJACENCY_X : ADJACENCY_REGULAR, g.clues, g.groups), k.ok) << k.clues;
    }
    // Regions only count for ids 0..8.
    Grids g = grids(region, kBox);
    // Both cells still have equal ids, but -1 is no region, and without X nothing else joins them.
    g.groups[3][3] = g.groups[5][5] = -1;
    EXPECT_TRUE(clues_are_consistent(ADJACENCY_REGULAR, g.clues, g.groups));
}

TEST(Classify, CanonicalFormBasics) {
    int out[9][9], outG[9][9], t = -1, map[10];
    Grids empty = grids(std::string(81, '.'), kBox);
    canonical_form(empty.clues, empty.groups, out, outG, &t, map);
    EXPECT_EQ(t, 0);
    // With no clue to rename, the digit map is the identity, and 0 stays 0 for open cells.
    for (int d = 0; d <= 9; ++d) EXPECT_EQ(map[d], d);
    for (int i = 0; i < 81; ++i) EXPECT_EQ(outG[i / 9][i % 9], kBox[i] - '0');

    std::string seven(81, '.');
    // Turns and mirrors can send this corner to cells 0, 8, 72 or 80. The form is expected to
    // leave it at 80 under orientation 0 and to rename the lone digit 7 to 1.
    seven[80] = '7';
    Grids g = grids(seven, kBox);
    canonical_form(g.clues, g.groups, out, outG, &t, map);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(map[7], 1);
    EXPECT_EQ(out[8][8], 1);
    canonical_form(g.clues, g.groups, out, outG, nullptr, nullptr);  // both outputs optional
}

namespace {

// A solved grid with a map on which it is valid, and the two flags that tell the classifier which
// rules apply.
struct Kind {
    std::string solution, map;
    bool irregular, x;
};

// All four pairings of box or jigsaw map with and without diagonals.
const Kind kKinds[4] = {{kBoxSolution, kBox, false, false},
                        {kXSolution, kBox, false, true},
                        {kBoxSolution, kJig, true, false},
                        {kXSolution, kJigX, true, true}};

// One of the eight orientations, a digit renaming and a region renumbering.
void scramble(const Grids& in, int t, const int digitPerm[10], const int regionPerm[9], Grids& out) {
    // Clues and regions go through the same t, so each clue stays in its region. digitPerm[0] must
    // be 0, or open cells would turn into clues, and region ids must be 0..8 to index regionPerm.
    int tmp[9][9];
    orient_grid(t, in.clues, tmp);
    for (int i = 0; i < 81; ++i) out.clues[i / 9][i % 9] = digitPerm[tmp[i / 9][i % 9]];
    orient_grid(t, in.groups, tmp);
    for (int i = 0; i < 81; ++i) out.groups[i / 9][i % 9] = regionPerm[tmp[i / 9][i % 9]];
}

}  // namespace

// A puzzle and its scrambled copy must share one canonical form and one verdict. Results come back
// in the caller's own layout and digits, so cells are matched through t and digitPerm before they
// are compared.
TEST(Classify, SameVerdictUnderSymmetry) {
    testladder::Installed ladder;
    // The fixed seed makes a failing round repeatable with the same standard library.
    std::mt19937 rng(20261216);
    int checked = 0;
    std::map<std::string, int> names;
    for (int n = 0; n < 240; ++n) {
        const Kind& k = kKinds[n % 4];
        Grids base = grids(k.solution, k.map);
        // 24..40 clues at random: a mix of levels, two-solution grids and searches.
        int keep = 24 + static_cast<int>(rng() % 17);
        std::vector<int> cells(81);
        for (int i = 0; i < 81; ++i) cells[i] = i;
        std::shuffle(cells.begin(), cells.end(), rng);
        // Starts from a full solution and opens all but the first keep cells of the shuffled
        // order, so every grid has at least one completion.
        for (int j = keep; j < 81; ++j) base.clues[cells[j] / 9][cells[j] % 9] = 0;

        int digitPerm[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, regionPerm[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        // The shuffle begins at index 1 to keep 0 mapped to 0.
        std::shuffle(digitPerm + 1, digitPerm + 10, rng);
        std::shuffle(regionPerm, regionPerm + 9, rng);
        int t = static_cast<int>(rng() % 8);
        Grids moved{};
        scramble(base, t, digitPerm, regionPerm, moved);

        MAP_TYPE map = k.irregular ? MAP_IRREGULAR : MAP_SQUARE;
        ADJACENCY_TYPE adj = k.x ? ADJACENCY_X : ADJACENCY_REGULAR;
        int c1[9][9], g1[9][9], c2[9][9], g2[9][9];
        canonicalize(base.clues, base.groups, c1, g1);
        canonicalize(moved.clues, moved.groups, c2, g2);
        // Compared before the verdicts, so that a fault in the canonical form shows up as such and
        // not just as two differing verdicts.
        EXPECT_EQ(0, std::memcmp(c1, c2, sizeof c1));
        EXPECT_EQ(0, std::memcmp(g1, g2, sizeof g1));

        ClassifyResult a = classify_puzzle(map, adj, base.clues, base.groups, 0);
        ClassifyResult b = classify_puzzle(map, adj, moved.clues, moved.groups, 0);
        ++names[a.name];
        ASSERT_STREQ(a.name, b.name);
        ASSERT_EQ(a.li, b.li);
        ASSERT_EQ(a.hasSolution, b.hasSolution);
        ASSERT_EQ(a.unique, b.unique);
        ASSERT_EQ(a.complete, b.complete);
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) {
                int r2, c2;
                // Cell (r, c) of the base grid lies at (r2, c2) in the moved one; this has to
                // follow the same direction as orient_grid.
                orient_cell(t, r, c, r2, c2);
                int i = r * 9 + c, j = r2 * 9 + c2;
                ASSERT_EQ(a.cellTechniques[i], b.cellTechniques[j]);
                // An unfilled 0 maps to 0, so the line also holds for grids that stay incomplete.
                ASSERT_EQ(digitPerm[a.solution[i]], b.solution[j]);
                ASSERT_EQ(a.isClue[i], b.isClue[j]);
            }
        ++checked;
    }
    EXPECT_EQ(checked, 240);
    // The sample has to reach more than one outcome to mean anything.
    EXPECT_GE(names.size(), 3u);
}

// The best-orientation call has to keep the first orientation on a tie and fall back to the plain
// verdict when no orientation gives a solution.
TEST(Classify, BestOrientation) {
    testladder::Installed ladder;
    const std::string p = "......2.1....4.7.......3.5.2.1..6.4.48.....7.5..8...1..1.4......4.9....8.9..7...6";
    Grids g = grids(p, kBox);
    int t = -1;
    ClassifyResult best = classify_puzzle_best_orientation(MAP_SQUARE, ADJACENCY_REGULAR, g.clues, g.groups, 0, &t);
    EXPECT_EQ(t, 0);  // singles and locked candidates see every orientation alike: the first stays
    EXPECT_STREQ(best.name, "moderate");
    EXPECT_EQ(solution_of(best), kBoxSolution);

    // No orientation solves a two-solution grid: orientation 0 and the plain verdict.
    std::string two(81, '.');
    two[0] = '1';
    g = grids(two, kBox);
    // Reset to -1 so that the 0 checked below must have been written by this call.
    t = -1;
    ClassifyResult none = classify_puzzle_best_orientation(MAP_SQUARE, ADJACENCY_REGULAR, g.clues, g.groups, 0, &t);
    ClassifyResult plain = classify_puzzle(MAP_SQUARE, ADJACENCY_REGULAR, g.clues, g.groups, 0);
    EXPECT_EQ(t, 0);
    EXPECT_STREQ(none.name, "unsolvable");
    EXPECT_EQ(none.hasSolution, plain.hasSolution);
    EXPECT_EQ(none.unique, 0);
    // The fallback has to match the plain call in every cell's technique, not just in the verdict.
    EXPECT_EQ(0, std::memcmp(none.cellTechniques, plain.cellTechniques, sizeof plain.cellTechniques));
    EXPECT_EQ(classify_puzzle_best_orientation(MAP_SQUARE, ADJACENCY_REGULAR, g.clues, g.groups, 0, nullptr).unique, 0);
}

// The state asked for is the one before the named level runs: for HIDDEN_SINGLES, the candidates
// that basic elimination leaves.
TEST(Classify, CandidateStateAtLevel) {
    testladder::Installed ladder;
    const std::string p = "...5.7.8..5.1......2......4........94.....3.5..9.3.6....3.28.9.7....5...8....1.2.";
    Grids g = grids(p, kBox);
    int masks[81];
    // With no array to fill, the call reports 0 instead of 1.
    EXPECT_EQ(candidate_state_at_level(MAP_SQUARE, ADJACENCY_REGULAR, g.clues, g.groups, HIDDEN_SINGLES, nullptr), 0);
    ASSERT_EQ(candidate_state_at_level(MAP_SQUARE, ADJACENCY_REGULAR, g.clues, g.groups, HIDDEN_SINGLES, masks), 1);
    testboard::PuzzlePtr ref = testboard::new_puzzle();
    testboard::load_clues(*ref, p);
    // Running the test ladder directly at NAKED_SINGLES gives the expected candidates without
    // going through the classifier.
    testladder::solve(*ref, NAKED_SINGLES);
    for (int i = 0; i < 81; ++i) EXPECT_EQ(masks[i], static_cast<int>(ref->cells[i].marks)) << i;
    // Basic elimination leaves cells open here, and no digit a solution needs is lost.
    int open = 0;
    for (int i = 0; i < 81; ++i) {
        open += __builtin_popcount(masks[i]) > 1;
        // kBoxSolution solves this puzzle, so its digit must still be among each cell's
        // candidates; a 3 is tested as mask 8.
        EXPECT_TRUE(masks[i] & (1 << (kBoxSolution[i] - '0'))) << i;
    }
    EXPECT_GT(open, 0);
}

// Checks the lookups between names, ids and buckets, including what they give for values they
// don't know: -1 for a name, an empty string for an index.
TEST(Classify, NameTables) {
    EXPECT_EQ(gen_bucket_index("beyond_hell"), 9);
    EXPECT_EQ(gen_bucket_index("quickie"), 0);
    EXPECT_EQ(gen_bucket_index("unsolvable"), -1);
    EXPECT_EQ(gen_bucket_index(nullptr), -1);
    EXPECT_STREQ(gen_map_name(1), "irregular");
    EXPECT_STREQ(gen_map_name(2), "");
    EXPECT_STREQ(gen_adj_name(1), "x");
    EXPECT_STREQ(gen_adj_name(-1), "");
    EXPECT_STREQ(gen_bucket_name(4), "moderately_hard");
    EXPECT_STREQ(gen_bucket_name(10), "");

    // Bucket order doesn't follow method ids: 7 falls into bucket 5, while the smaller id 5 falls
    // into bucket 8. The id -1 goes to the top bucket, 9.
    const std::map<int, int> buckets = {{0, 0},  {1, 2},  {2, 3},  {3, 4},  {4, 5},  {7, 5},  {8, 6},
                                        {25, 6}, {9, 7},  {10, 7}, {12, 7}, {51, 7}, {5, 8},  {11, 8},
                                        {17, 8}, {26, 9}, {27, 9}, {13, 9}, {-1, 9}};
    for (auto [m, b] : buckets) EXPECT_EQ(method_type_to_bucket(static_cast<METHOD_TYPE>(m)), b) << m;

    // With no counter set, the answer is the easiest method. The counters below pile up, so each
    // check also shows that the harder method wins over those already set.
    int counters[kTechniqueCount] = {};
    EXPECT_EQ(hardest_method_used(counters), NAKED_SINGLES);
    counters[0] = counters[1] = counters[7] = 1;
    EXPECT_EQ(hardest_method_used(counters), X_WING);
    counters[51] = 1;  // W-wing outranks anything below its level
    EXPECT_EQ(hardest_method_used(counters), W_WING);
    // 11 beats 51 although its id is smaller, because the position in the level order decides.
    counters[11] = 1;
    EXPECT_EQ(hardest_method_used(counters), XY_CHAIN);
    counters[19] = 1;  // not a level of its own: ranks above all
    EXPECT_EQ(hardest_method_used(counters), DOUBLE_FINNED_FISH);
}

// Every level index gets its name and description: a scripted ladder fixes all
// open cells at the level under test.
TEST(Classify, NameAndDescriptionOfEveryLevel) {
    // Indexed by level: 0 to 15 are the logic levels and 16 is the search. Neighbouring levels may
    // share a name, and the descriptions tell them apart.
    const char* names[17] = {"easy",     "moderately_easy", "moderate", "moderately_hard", "hard",     "hard",
                             "vicious",  "vicious",         "fiendish", "fiendish",        "fiendish", "fiendish",
                             "hell",     "hell",            "hell",     "beyond_hell",     "beyond_hell"};
    const char* descriptions[17] = {
        "Easy \u2014 Naked Singles only",     "Moderately Easy \u2014 Hidden Singles",
        "Moderate \u2014 Locked Candidates / Naked Pair", "Moderately Hard \u2014 Hidden/Naked Triple-Quad",
        "Hard \u2014 Double Restriction",     "Hard \u2014 X-Wing",
        "Vicious \u2014 Swordfish",           "Vicious \u2014 Turbot family",
        "Fiendish \u2014 XY-Wing / XYZ-Wing", "Fiendish \u2014 W-Wing",
        "Fiendish \u2014 Jellyfish",          "Fiendish \u2014 X-Chain",
        "Hell \u2014 XY-Chain",               "Hell \u2014 ALS",
        "Hell \u2014 Franken Fish",           "Beyond Hell \u2014 Forcing Net",
        "Beyond Hell \u2014 Brute Force"};
    // 23 clues, unique: below the quickie threshold, and the count finds one solution.
    const std::string clues = "...5.7.8..5.1......2......4........94.....3.5..9.3.6....3.28.9.7....5...8....1.2.";
    std::vector<int> open;
    for (int i = 0; i < 81; ++i)
        if (clues[i] == '.') open.push_back(i);
    Grids g = grids(clues, kBox);
    for (int li = 0; li <= kNSolveLevels; ++li) {
        SCOPED_TRACE(li);
        Script s;
        s.solution = kBoxSolution;
        // One method fixes all open cells at once, so the grid is completed at exactly the level
        // under test.
        if (li < kNSolveLevels) s.cells[kSolveLevels[li]] = open;  // at 16 logic fixes nothing: the count does
        g_script = &s;
        set_classify_ladder(&scripted);
        int t = -1;
        // This call tries the grid as given first, which keeps the script's cell numbers valid.
        ClassifyResult r = classify_puzzle_best_orientation(MAP_SQUARE, ADJACENCY_REGULAR, g.clues, g.groups, 0, &t);
        set_classify_ladder(nullptr);
        EXPECT_EQ(r.li, li);
        EXPECT_STREQ(r.name, names[li]);
        EXPECT_STREQ(r.description, descriptions[li]);
        EXPECT_EQ(solution_of(r), kBoxSolution);
        // The script sets no counters, so the cell is credited with the level's own method id, or
        // with BRUTE_FORCE at 16.
        EXPECT_EQ(r.cellTechniques[open[0]], li < kNSolveLevels ? kSolveLevels[li] : BRUTE_FORCE);
    }
}

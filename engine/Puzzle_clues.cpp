// Clue removal and grading: turn a complete solution into a puzzle of the
// wanted level by placing clues at random, checking with the solving ladder,
// thinning the clues out and keeping the best-rated attempt.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Puzzle.h"
#include "comb_util.h"
#include "digit_swap.h"
#include "glibc_compat.h"
#include "matrix_engine.h"
#include "rand_utils.h"

namespace {

// Offsets inside a clue-parameter block and inside one atom.
constexpr int kAtomBase = 9;
// Slot 0 of a block holds the atom count and slots 1 to 8 the atom indices, which is why atoms
// start at 9. An atom has eight fields and sixteen weights, 24 in all, so eight atoms fill 9 + 24
// * 8 = 201 entries, the block size used in the table.
constexpr int kAtomSize = 24;
enum AtomField { A_MIN = 0, A_MAX = 1, A_TECH = 2, A_COEF = 3, A_EXACT = 4, A_TRIES = 5, A_WEIGHTS = 8 };

// Under rotation only the middle cell has no separate partner, while the mirror leaves the whole
// of column 4 in place; set_center relies on this when a symmetric puzzle needs an odd clue.
constexpr int kSymMirror = 0;
constexpr int kSymRotation = 1;
constexpr int kSymNone = 2;

// One level and kind of the parameter table: the techniques of its atoms (the
// last one is the active atom) and the active atom's own fields.
struct LevelRow {
    // The last two are 0 or 1 and serve as table indices: mapType 1 is the irregular map,
    // adjacency 1 the X variant with diagonals.
    int level, mapType, adjacency;
    int nAtoms;
    int techniques[8];
    // A nonzero exact lets make_puzzle stop at the first rated puzzle that has exactly the target
    // number of clues; with 0 it goes on looking for a better rating.
    int minClues, maxClues, technique, coefficients, exact;
    // Attempts allowed for each UI_QUALITY value, used as the index. A 0, as in the first two
    // entries of levels 0 and 1, means no attempt is made and make_puzzle returns -3.
    int tries[3];
    // Running thresholds for a random draw, not single weights. Entry maxClues - minClues is the
    // upper bound of the draw, so a row needs at least that many plus one, and sixteen entries
    // limit the range to a width of 15.
    int weights[16];
};

constexpr LevelRow kRows[] = {
    // level 0
    {0, 0, 0, 1, {0}, 34, 38, 0, 0, 1, {0, 0, 100}, {15, 31, 31, 31, 31}},
    {0, 0, 1, 1, {0}, 32, 36, 0, 0, 1, {0, 0, 100}, {2, 6, 10, 14, 17}},
    {0, 1, 0, 1, {0}, 31, 35, 0, 0, 1, {0, 0, 100}, {2, 6, 10, 14, 18}},
    {0, 1, 1, 1, {0}, 28, 32, 0, 0, 1, {0, 0, 100}, {2, 6, 10, 14, 18}},
    // level 1
    {1, 0, 0, 1, {0}, 29, 33, 0, 0, 1, {0, 0, 100}, {2, 6, 10, 14, 17}},
    {1, 0, 1, 1, {0}, 27, 31, 0, 0, 1, {0, 0, 100}, {2, 6, 10, 14, 17}},
    {1, 1, 0, 1, {0}, 28, 32, 0, 0, 1, {0, 0, 100}, {2, 6, 10, 14, 18}},
    {1, 1, 1, 1, {0}, 25, 29, 0, 0, 1, {0, 0, 100}, {2, 6, 10, 14, 18}},
    // level 2
    {2, 0, 0, 1, {1}, 28, 31, 1, 1, 0, {100, 100, 100}, {3, 7, 11, 15}},
    {2, 0, 1, 1, {1}, 27, 30, 1, 1, 0, {100, 100, 100}, {3, 7, 11, 15}},
    {2, 1, 0, 1, {1}, 29, 32, 1, 1, 0, {100, 100, 100}, {3, 7, 11, 15}},
    {2, 1, 1, 1, {1}, 28, 31, 1, 1, 0, {100, 100, 100}, {3, 10, 11, 21}},
    // level 3
    {3, 0, 0, 1, {2}, 27, 30, 2, 1, 0, {100, 100, 100}, {3, 7, 11, 15}},
    {3, 0, 1, 1, {2}, 26, 29, 2, 1, 0, {100, 100, 100}, {3, 7, 11, 15}},
    {3, 1, 0, 1, {2}, 28, 31, 2, 1, 0, {100, 100, 100}, {3, 7, 11, 15}},
    {3, 1, 1, 1, {2}, 27, 30, 2, 1, 0, {100, 100, 100}, {3, 10, 11, 21}},
    // level 4
    {4, 0, 0, 1, {3}, 23, 26, 3, 1, 0, {100, 200, 2000}, {3, 7, 11, 15}},
    {4, 0, 1, 1, {3}, 23, 26, 3, 1, 0, {100, 200, 200}, {3, 7, 11, 15}},
    {4, 1, 0, 1, {3}, 23, 26, 3, 1, 0, {100, 200, 200}, {3, 7, 11, 15}},
    {4, 1, 1, 1, {3}, 23, 26, 3, 1, 0, {100, 200, 200}, {3, 7, 11, 15}},
    // level 5
    {5, 0, 0, 1, {7}, 24, 27, 7, 1, 0, {100, 200, 2000}, {3, 7, 11, 15}},
    {5, 0, 1, 1, {7}, 24, 27, 7, 1, 0, {100, 200, 200}, {3, 7, 11, 15}},
    {5, 1, 0, 1, {7}, 24, 27, 7, 1, 0, {100, 200, 200}, {3, 7, 11, 15}},
    {5, 1, 1, 1, {7}, 24, 27, 7, 1, 0, {100, 200, 200}, {3, 7, 11, 15}},
    // level 6
    {6, 0, 0, 3, {3, 4, 7}, 21, 33, 7, 2, 0, {100, 500, 2000}, {15, 31, 32, 33, 34, 34, 34, 34, 34, 34, 34, 34, 34}},
    {6, 0, 1, 3, {3, 4, 7}, 20, 23, 7, 1, 0, {100, 200, 2000}, {13, 27, 33, 33}},
    {6, 1, 0, 3, {3, 4, 7}, 19, 23, 7, 3, 0, {100, 200, 2000}, {13, 27, 33, 39, 34}},
    {6, 1, 1, 3, {3, 4, 7}, 18, 22, 7, 4, 0, {100, 200, 2000}, {13, 27, 34, 40, 34}},
    // level 7
    {7, 0, 0, 3, {3, 4, 7}, 22, 34, 7, 2, 0, {100, 500, 2000}, {15, 31, 32, 33, 34, 34, 34, 34, 34, 34, 34, 34, 34}},
    {7, 0, 1, 3, {3, 4, 7}, 21, 24, 7, 1, 0, {100, 200, 2000}, {13, 27, 33, 33}},
    {7, 1, 0, 3, {3, 4, 7}, 20, 24, 7, 3, 0, {100, 200, 2000}, {13, 27, 33, 39, 34}},
    {7, 1, 1, 3, {3, 4, 7}, 19, 23, 7, 4, 0, {100, 200, 2000}, {13, 27, 34, 40, 34}},
    // level 8
    {8, 0, 0, 7, {12, 10, 11, 5, 5, 17, 18}, 20, 26, 18, 1, 0, {100, 200, 20000}, {15, 31, 32, 33, 34, 34, 34}},
    {8, 0, 1, 7, {12, 10, 11, 5, 5, 17, 18}, 18, 24, 18, 6, 0, {100, 200, 2000}, {15, 31, 32, 33, 34, 34, 34}},
    {8, 1, 0, 7, {12, 10, 11, 5, 5, 17, 18}, 17, 23, 18, 7, 0, {100, 200, 2000}, {15, 31, 32, 33, 34, 34, 34}},
    {8, 1, 1, 7, {12, 10, 11, 5, 5, 17, 18}, 13, 16, 18, 5, 0, {100, 200, 2000}, {15, 31, 32, 33}},
    // level 9
    {9, 0, 0, 7, {12, 10, 11, 5, 5, 17, 26}, 18, 24, 26, 1, 0, {100, 200, 20000}, {15, 31, 32, 33, 34, 34, 34}},
    {9, 0, 1, 7, {12, 10, 11, 5, 5, 17, 26}, 16, 22, 26, 1, 0, {100, 200, 20000}, {15, 31, 32, 33, 34, 34, 34}},
    {9, 1, 0, 7, {12, 10, 11, 5, 5, 17, 26}, 15, 21, 26, 7, 0, {100, 200, 20000}, {15, 31, 32, 33, 34, 34, 34}},
    {9, 1, 1, 7, {12, 10, 11, 5, 5, 17, 26}, 11, 15, 26, 5, 0, {100, 200, 20000}, {15, 31, 32, 33, 34}},
};
// Ten levels times two map types times two adjacencies. The count alone does not show that each
// combination occurs: a repeated key would overwrite the earlier row's block and leave another
// block all zero.
static_assert(sizeof kRows / sizeof kRows[0] == 40);

struct ClueTable {
    int32_t v[10][2][2][201];
};

// Expands the compact rows into fixed-size blocks. For three atoms with techniques 3, 4 and 7,
// these land at entries 11, 35 and 59, and the active atom starts at 9 + 24 * 2 = 57. The other
// atoms get a technique only; their remaining fields stay 0 and must not be used as ranges or
// tries.
constexpr ClueTable build_clue_table() {
    ClueTable t{};
    for (const LevelRow& row : kRows) {
        int32_t* b = t.v[row.level][row.mapType][row.adjacency];
        b[0] = row.nAtoms;
        for (int a = 0; a < row.nAtoms; ++a) {
            b[1 + a] = a;
            b[kAtomBase + kAtomSize * a + A_TECH] = row.techniques[a];
        }
        int32_t* atom = b + kAtomBase + kAtomSize * (row.nAtoms - 1);
        atom[A_MIN] = row.minClues;
        atom[A_MAX] = row.maxClues;
        atom[A_TECH] = row.technique;
        atom[A_COEF] = row.coefficients;
        atom[A_EXACT] = row.exact;
        for (int q = 0; q < 3; ++q) atom[A_TRIES + q] = row.tries[q];
        for (int i = 0; i < 16; ++i) atom[A_WEIGHTS + i] = row.weights[i];
    }
    return t;
}

constexpr ClueTable kClueTable = build_clue_table();


}  // namespace

// Bound to a table computed at compile time, so it can be read during the start-up of other static
// objects too.
const int32_t (&Puzzle::clue_parameters)[10][2][2][201] = kClueTable.v;

// Each row is picked by an atom's A_COEF. Entry 0 weighs the clues below 40 and entry i + 1 weighs
// counter i, so the columns are shifted by one against the counters. Inserting a technique means
// moving the columns in all eight rows.
const int32_t Puzzle::rating_coefficients[8][28] = {
    //  clues   c0  c1   c2   c3     c4  c5    c6     c7     c8      c9   c10    c11 c12   c13     c14     c15 c16
    //     c17     c18     c19    c20     c21     c22     c23 c24 c25 c26
    {100000, 0, -1, -10, -10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {90000, 0, 1, 10, 500, 500, 0, 1000, 4000, 6000, 10000, 400, 50, 0, 100, 50000, 300000, 0,
     330000, -2500, 260000, 1800, 310000, 280000, 310000, 0, 0, 0},
    {100000, 0, 1, 10, 100, 10000, 0, 0, 2000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {100000, 0, 1, 10, 100, 30, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {100000, 0, 1, 10, 100, 100, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {90000, 0, 1, 10, 500, 100, 0, 1000, 50000, 80000, 150000, 1000, 10000, 0, 5000, 60000, 300000, 0,
     10, -40000, 150000, 40000, 310000, 300000, 310000, 0, 0, 0},
    {90000, 0, 1, 10, 500, 0, 0, 0, 17000, 30000, 60000, 0, 10, 0, -400, 10000, 300000, 0,
     300000, -10000, 180000, 2500, 310000, 290000, 310000, 0, 0, 0},
    {90000, 0, 1, 10, 500, 100, 0, 1000, 15000, 25000, 50000, 400, 50, 0, 500, 100000, 330000, 0,
     10000, -30000, 200000, 1800, 310000, 280000, 310000, 0, 0, 0},
};

// ---- parameters and rating ----

const int32_t* Puzzle::active_atom() const {
    const int32_t* block = clue_parameters[level][mapType == MAP_IRREGULAR][adjacency == ADJACENCY_X];
    // block[0] is the atom count, so block[block[0]] is the last index slot. With three atoms it
    // reads slot 3, which holds 2, and the result points at entry 57.
    return block + kAtomBase + kAtomSize * block[block[0]];
}

// Higher is better, and 0 means unusable because the puzzle has more clues than the level allows.
// With coefficient row 1, a puzzle of 25 clues starts at 15 * 90000 = 1350000, and a counter 3 of
// 2 adds 2 * 500. Negative weights can pull the result below zero, so callers compare with 0.
int Puzzle::rate_puzzle(const int32_t* c) const {
    const int32_t* atom = active_atom();
    const int clues = c[29];
    if (clues > atom[A_MAX]) return 0;
    const int32_t* w = rating_coefficients[atom[A_COEF]];
    // 32-bit arithmetic that wraps like the stored ratings always have.
    uint32_t rating = static_cast<uint32_t>(40 - clues) * static_cast<uint32_t>(w[0]);
    for (int i = 0; i <= 26; ++i) rating += static_cast<uint32_t>(c[i]) * static_cast<uint32_t>(w[i + 1]);
    return static_cast<int32_t>(rating);
}

// Any atom's technique is enough, not just the active one: a level with techniques 3, 4 and 7
// accepts a solve that used only 4. It says nothing about whether the solve finished; counters[28]
// has to be checked for that.
bool Puzzle::at_least_one_technique_for_difficulty(const int32_t* c) const {
    const int32_t* block = clue_parameters[level][mapType == MAP_IRREGULAR][adjacency == ADJACENCY_X];
    for (int i = 1; i <= block[0]; ++i)
        if (c[block[kAtomBase + kAtomSize * block[i] + A_TECH]] != 0) return true;
    return false;
}

bool Puzzle::try_all_parameter_atoms() {
    const int32_t* block = clue_parameters[level][mapType == MAP_IRREGULAR][adjacency == ADJACENCY_X];
    for (int i = 1; i <= block[0]; ++i) {
        const int t = block[kAtomBase + kAtomSize * block[i] + A_TECH];
        // Every try has to start from the bare clues, since the previous solve has already worked
        // on the marks. The board is left as the last solve made it, not reset.
        apply_mask();
        solve(t);
        if (counters[28] == 0 && counters[t] != 0) return true;
    }
    return false;
}

// ---- clue masks ----

void Puzzle::apply_mask() {
    // Rebuilds the board from bit 0 of given and the stored solution. A digit is kept as a single
    // bit, so a 5 is 1 << 5 and can be copied straight into marks as the only candidate. Other
    // bits of given are dropped here.
    for (PUZZLE_CELL& c : cells) {
        if (c.given & 1) {
            c.given = 1;
            c.marks = static_cast<uint32_t>(c.digit);
        } else {
            c.given = 0;
            c.marks = kAllMarks;
        }
    }
}

int Puzzle::count_mask() const {
    int n = 0;
    for (const PUZZLE_CELL& c : cells) n += c.given & 1;
    return n;
}

// Overwrites the solution under the open cells with bit 0, which belongs to none of the digits 1
// to 9. The test is for given being exactly 0, so any extra bits must have been cleared first, as
// apply_mask and construct_puzzle do.
void Puzzle::destroy_solution_if_no_mask() {
    for (PUZZLE_CELL& c : cells)
        if (c.given == 0) c.digit = 1;
}

// Despite the name, the clues need not be adjacent: the total per row, column and, for X, diagonal
// is counted, and 8 or 9 clues in one of them is too many.
bool Puzzle::long_run_of_clues() const {
    const int dims = adjacency == ADJACENCY_X ? DIM_COUNT : DIM_COL + 1;
    for (int k = 0; k < dims; ++k) {
        const int houses = k >= DIM_MAIN_DIAG ? 1 : 9;
        for (int h = 0; h < houses; ++h) {
            const PUZZLE_CELL* first = firstInDim[k][h];
            const PUZZLE_CELL* c = first;
            int n = 0;
            do {
                n += c->given & 1;
                c = c->next(k);
            } while (c != first);
            if (n > 7) return true;
        }
    }
    return false;
}

void Puzzle::fill_house_meets_group() {
    std::memset(houseMeetsGroup, 0, sizeof houseMeetsGroup);
    const bool x = adjacency == ADJACENCY_X;
    for (const PUZZLE_CELL& c : cells) {
        houseMeetsGroup[0][c.row][c.group] = 1;
        houseMeetsGroup[1][c.col][c.group] = 1;
        if (x && c.mainDiagonal == 0) houseMeetsGroup[2][0][c.group] = 1;
        if (x && c.antiDiagonal == 0) houseMeetsGroup[3][0][c.group] = 1;
    }
}

// ---- symmetry and the clue order ----

void Puzzle::set_symmetry() {
    // One chance in eight for no symmetry, one in eight for the mirror and six in eight for
    // rotation.
    const uint32_t v = arc4random_uniform(8);
    symmetry = v == 0 ? kSymNone : v == 1 ? kSymMirror : kSymRotation;
}

// Each pair enters once, through its lower index. Cells that are their own partner fail the strict
// comparison and stay out, so they are neither drawn, added nor removed later.
void Puzzle::build_sym_pool() {
    symPoolCount = 0;
    for (int i = 0; i < kCells; ++i)
        if (i < partner_of(i)) symPool[symPoolCount++] = i;
}

// Draws the target from the active atom's range. With 28 to 31 clues and thresholds 3, 7, 11, 15,
// r runs from 0 to 15 and each count gets four of the sixteen values; r = 9 passes 3 and 7, stops
// at 11 and gives 30. From level 4 on, low quality takes the maximum without a draw.
void Puzzle::set_n_clues(UI_QUALITY quality) {
    const int32_t* atom = active_atom();
    const int lo = atom[A_MIN];
    if (quality == QUALITY_LOW && level >= 4) {
        targetClues = atom[A_MAX];
        return;
    }
    const int span = atom[A_MAX] - lo;
    const int32_t* w = atom + A_WEIGHTS;
    const uint32_t r = arc4random_uniform(static_cast<uint32_t>(w[span]) + 1);
    int i = 0;
    while (i < span && static_cast<uint32_t>(w[i]) < r) ++i;
    targetClues = lo + i;
    // Moves the two hardest counts up, for example 23 to 25 and 24 to 26 in a 23 to 26 range. The
    // ranges from level 4 on are at least three wide, so the result stays within the maximum.
    if (quality == QUALITY_MEDIUM && level >= 4 && targetClues <= lo + 1) targetClues += 2;
}

// Pairs always add up to an even number, so an odd target needs one clue that is its own partner:
// the middle cell under rotation, a random cell of column 4 under the mirror.
void Puzzle::set_center() {
    if (symmetry == kSymNone || !(targetClues & 1)) return;
    const int e = symmetry == kSymRotation ? 4 : static_cast<int>(arc4random_uniform(9));
    PUZZLE_CELL& c = cells[e * 9 + 4];
    c.given = 1;
    c.marks = static_cast<uint32_t>(c.digit);
}

void Puzzle::init_mask() {
    for (PUZZLE_CELL& c : cells) {
        c.given = 0;
        c.marks = kAllMarks;
    }
    set_center();
}

// Draws n clues and the order in which more may follow. With symmetry and n = 27, thirteen pairs
// are chosen and the centre clue from init_mask makes up the rest. Only given is set for the drawn
// cells, so apply_mask must run before a solve. Above 63 clues, seven per column, no draw could
// pass the check and the loop would not end.
void Puzzle::set_initial_clues(int n) {
    const bool sym = symmetry != kSymNone;
    const int units = sym ? n / 2 : n;
    const int b = sym ? symPoolCount : kCells;
    initialClueUnits = units;
    int order[kCells];
    do {
        // Inside the loop, so that a rejected draw leaves no clues behind and a mirrored puzzle
        // also gets a new centre row.
        init_mask();
        std::memset(clueOrder, 0, sizeof clueOrder);
        initialize_comb(b, order);
        const int* shuffled = random_combination(b, b, order);
        for (int i = 0; i < b; ++i) {
            const int index = sym ? symPool[shuffled[i]] : shuffled[i];
            clueOrder[i] = &cells[index];
            if (i < units) {
                cells[index].given = 1;
                if (sym) cells[partner_of(index)].given = 1;
            }
        }
    } while (long_run_of_clues());
    clueOrderBegin = clueOrder;
    // Entries before this point are clues already, those from it on are still open.
    // add_a_clue_or_two advances it by one for each cell or pair.
    clueOrderNext = clueOrder + units;
}

// The caller must check that clueOrderNext is not past the end. The marks are set along with the
// flag, so the next solve can carry on from the present board without apply_mask.
void Puzzle::add_a_clue_or_two() {
    PUZZLE_CELL* c = *clueOrderNext;
    c->given = 1;
    c->marks = static_cast<uint32_t>(c->digit);
    if (symmetry != kSymNone) {
        PUZZLE_CELL& p = cells[partner_of(static_cast<int>(c - cells))];
        p.given = 1;
        p.marks = static_cast<uint32_t>(p.digit);
    }
    ++clueOrderNext;
}

// ---- the attempt ----

namespace {

// Nodes the uniqueness check before a solve may take; past them the solve
// decides as before.
constexpr long kPrecheckNodes = 20000;

// Whether the clues may have one completion only: false when a known second
// completion or the completion count shows another one. Logic cannot finish
// a grid with two completions, so a solve of it would only fail slower.
bool may_be_unique(const Puzzle& p) {
    // Kept between calls on a thread, so pairs of completions found in one attempt can reject clue
    // sets of later attempts without a new count. It is told the current solution and groups
    // before each query because the board may have changed.
    thread_local KnownOpenings known;
    {
        int solution[kCells], groups[kCells];
        for (int i = 0; i < kCells; ++i) {
            solution[i] = __builtin_ctz(static_cast<uint32_t>(p.cells[i].digit));
            groups[i] = p.cells[i].group;
        }
        known.track(solution, groups, p.adjacency == ADJACENCY_X);
    }
    DigitSwapParts::CellSet clues = 0;
    for (int i = 0; i < kCells; ++i)
        if (p.cells[i].given & 1) clues |= DigitSwapParts::CellSet{1} << i;
    if (known.open(clues)) return false;
    int groups[9][9];
    matrix_engine::Vec all, placed;
    for (int i = 0; i < kCells; ++i) {
        groups[i / 9][i % 9] = p.cells[i].group;
        if (p.cells[i].given & 1) placed.set(matrix_engine::candidate_index(i, __builtin_ctz(p.cells[i].digit)));
    }
    for (int i = 0; i < matrix_engine::kCandidateCount; ++i) all.set(i);
    const matrix_engine::OpsHandle ops = matrix_engine::compile(p.adjacency == ADJACENCY_X, groups);
    int solutions[2][81];
    long budget = kPrecheckNodes;
    // Counting stops at two, since more completions change nothing. Both grids are then stored for
    // the cheaper test above.
    if (matrix_engine::count_completions_collect(*ops, all, placed, 2, solutions, 0, budget) != 2) return true;
    known.add(solutions[0]);
    known.add(solutions[1]);
    return false;
}

}  // namespace

int Puzzle::make_solvable_puzzle() {
    const int t = active_atom()[A_TECH];
    const bool sym = symmetry != kSymNone;
    // From SUBSETS on, the puzzle starts at its final clue count. Easier levels start near 40 and
    // are thinned out later. The start must match the target's parity when clues go in pairs: from
    // 41 a target of 29 is met after six removals, while 40 would step from 30 to 28.
    const int n = t >= SUBSETS ? targetClues : (sym && (targetClues & 1) ? 41 : 40);
    set_initial_clues(n);
    apply_mask();
    if (t >= SUBSETS) {
        // Most random clue sets of these levels have many completions: the
        // count rules them out in microseconds where the ladder would take
        // milliseconds to get stuck. Such an attempt ends as a failed solve
        // that used no technique.
        if (!may_be_unique(*this)) {
            // Fills in what the caller reads: the clue count and the unsolved flag. With all
            // techniques at 0, remove_clues_returning_rating returns 0 and the attempt counts as
            // one with the wrong technique.
            std::memset(counters, 0, sizeof counters);
            counters[29] = count_mask();
            counters[28] = 1;
            return 1;
        }
        return solve(t);
    }
    // The clue order holds every cell (or pool cell) once; past its end
    // every cell is a clue and nothing is left to add.
    PUZZLE_CELL** const end = clueOrder + (sym ? symPoolCount : kCells);
    // The marks are not reset between rounds. All clues come from the same solution, so
    // eliminations already made still hold after another clue is added.
    for (;;) {
        const int r = solve(t);
        if (counters[28] == 0 || clueOrderNext >= end) return r;
        add_a_clue_or_two();
    }
}

namespace {

// Puts a removed clue (and its partner) back.
void set_clue_flags(Puzzle& p, PUZZLE_CELL* c, int32_t given) {
    // Serves for removing (0) as well as restoring (1). The marks stay as they are, so apply_mask
    // has to follow before the next solve.
    c->given = given;
    if (p.symmetry != kSymNone) p.cells[p.partner_of(static_cast<int>(c - p.cells))].given = given;
}

}  // namespace

// Takes clues away one unit at a time, keeping a removal only if the ladder still solves the
// board, and returns the best rating or 0. On success cells and counters hold the rated puzzle. On
// 0 they hold whatever the last step left, which make_puzzle uses for its statistics.
int Puzzle::remove_clues_returning_rating(long deadline, int passes) {
    // Puzzles that started at their target count end here: nothing is removed, and the solve just
    // made is rated if it finished and used a technique of the level.
    if (counters[29] <= targetClues) {
        if (counters[28] != 0 || !at_least_one_technique_for_difficulty(counters)) return 0;
        return std::max(rate_puzzle(), 0);
    }
    const int t = active_atom()[A_TECH];
    const bool sym = symmetry != kSymNone;
    // Only the units of the first draw are candidates for removal. A centre clue and clues added
    // by add_a_clue_or_two are not among them.
    const int units = initialClueUnits;
    int order[kCells];
    for (int k = 0; k < units; ++k) order[k] = k;

    int best = 0;
    bool haveBest = false;
    PUZZLE_CELL bestCells[kCells];
    int32_t bestCounters[kTechniqueCount];
    PUZZLE_CELL passCells[kCells];
    int32_t passCounters[kTechniqueCount];

    for (int p = 0; p < passes; ++p) {
        if (p > 0) random_combination(units, units, order);
        bool removedAny = false;
        std::memset(passCounters, 0, sizeof passCounters);
        for (int k = 0; k < units; ++k) {
            if (counters[29] <= targetClues) break;
            // Gives up the whole call, including a best result from an earlier pass.
            if (static_cast<long>(std::time(nullptr)) > deadline) return 0;
            PUZZLE_CELL* c = clueOrder[order[k]];
            set_clue_flags(*this, c, 0);
            const int removed = sym ? 2 : 1;
            counters[29] -= removed;
            apply_mask();
            solve(t);
            if (counters[28] != 0) {
                set_clue_flags(*this, c, 1);
                // The count is put back by hand along with the flags, because the loop condition
                // and the next removal depend on it.
                counters[29] += removed;
                continue;
            }
            removedAny = true;
            const bool uses = at_least_one_technique_for_difficulty(counters);
            // The pass starts with zeroed counters, so the first removal that works is always
            // saved. After that, a board without a required technique can replace only one that
            // also lacks it, while one that has it and rates above 0 replaces any. Clues only get
            // fewer, so the latest such board wins without comparing ratings.
            if ((uses && rate_puzzle() > 0) || !at_least_one_technique_for_difficulty(passCounters)) {
                std::memcpy(passCells, cells, sizeof cells);
                std::memcpy(passCounters, counters, sizeof counters);
            }
        }
        if (removedAny && at_least_one_technique_for_difficulty(passCounters)) {
            const int r = rate_puzzle(passCounters);
            if (r > best) {
                best = r;
                haveBest = true;
                std::memcpy(bestCells, passCells, sizeof bestCells);
                std::memcpy(bestCounters, passCounters, sizeof bestCounters);
            }
        }
    }
    if (haveBest) {
        std::memcpy(cells, bestCells, sizeof cells);
        std::memcpy(counters, bestCounters, sizeof counters);
    }
    return best;
}

// Repeats random attempts on one fixed solution and keeps the best-rated board. Returns
// targetClues on success, even if the puzzle has more clues, -4 if cancelled and the result is
// discarded, and -3 if no attempt rated above 0, which includes a cancel before the first success.
int Puzzle::make_puzzle(UI_QUALITY quality, int64_t attemptsUntilMs) {
    const int32_t* atom = active_atom();
    const int tries = atom[A_TRIES + static_cast<int>(quality)];
    const long start = static_cast<long>(std::time(nullptr));
    int best = 0;
    int nclues = 0;
    int itries = 0;
    int smallest = kCells;
    int tooMany[kCells] = {};
    int wrongTechnique = 0;
    int noRemovable = 0;
    static constexpr int kTotalIds[6] = {SUBSETS, DOUBLE_RESTRICTION, X_WING, X_CHAIN, XY_CHAIN, ALS};
    int totals[6] = {};
    PUZZLE_CELL savedCells[kCells];
    int32_t savedCounters[kTechniqueCount];

    while (tries >= 1) {
        if (is_cancelled()) break;
        make_solvable_puzzle();
        // A limit of 600 seconds for this one attempt's removals, apart from the limit on the
        // whole series.
        const int r = remove_clues_returning_rating(static_cast<long>(std::time(nullptr)) + 600, 1);
        if (r > best) {
            std::memcpy(savedCells, cells, sizeof cells);
            std::memcpy(savedCounters, counters, sizeof counters);
            nclues = counters[29];
            best = r;
            if (atom[A_EXACT] && nclues == targetClues) break;
        } else {
            // Also reached by usable puzzles that merely did not beat the best one, so these
            // tallies count more than failures. They feed only the message printed when nothing
            // was found.
            const int clues = counters[29];
            smallest = std::min(smallest, clues);
            if (clues > atom[A_MAX]) {
                if (clues >= 0 && clues < kCells) ++tooMany[clues];
            } else if (at_least_one_technique_for_difficulty(counters)) {
                ++noRemovable;
            } else {
                ++wrongTechnique;
            }
            for (int i = 0; i < 6; ++i) totals[i] += counters[kTotalIds[i]];
        }
        if (++itries == tries) break;
        // Tested after an attempt, so at least one is made even if the time has already passed.
        // Zero or a negative value means no time limit.
        if (attemptsUntilMs > 0 && steady_ms() >= attemptsUntilMs) break;
    }

    const long elapsed = static_cast<long>(std::time(nullptr)) - start;
    if (best > 0) {
        // Below level 7 a cancel always discards the result. From level 7 on it is kept if the
        // search ran for at least 595 seconds or the puzzle is within two clues of the target:
        // with a target of 22, 24 clues are kept early and 25 are not.
        if (is_cancelled() && (level < 7 || (elapsed < 595 && nclues > targetClues + 2))) return -4;
        std::memcpy(cells, savedCells, sizeof cells);
        std::memcpy(counters, savedCounters, sizeof counters);
        counters[29] = nclues;
        std::fprintf(stderr, "make_puzzle: itries=%d/%d rating=%d nclues=%d x_wing=%d\n", itries, tries, best, nclues,
                     counters[X_WING]);
        return targetClues;
    }
    std::fprintf(stderr,
                 "make_puzzle FAILED -3: itries=%d/%d timeout=%s technique=%d difficulty=%d too_many_clues={ ", itries,
                 tries, elapsed > 1190 ? "yes" : "no", atom[A_TECH], level);
    for (int n = 0; n < kCells; ++n)
        if (tooMany[n] > 0) std::fprintf(stderr, "%d:%d ", n, tooMany[n]);
    std::fprintf(stderr, "} wrong_technique=%d no_removable=%d min_clues=%d max_allowed=%d\n", wrongTechnique,
                 noRemovable, smallest, atom[A_MAX]);
    std::fprintf(stderr, "  technique_totals: by_mult=%d dbl_restr=%d x_wing=%d x_chain=%d xy_chain=%d als=%d\n",
                 totals[0], totals[1], totals[2], totals[3], totals[4], totals[5]);
    return -3;
}

// Needs a complete solution in the digits and level, mapType and adjacency set on the object, as
// the two unnamed arguments are not used. The neighbour table is built first because solving reads
// it, and the symmetry must be known before the pool is built.
int Puzzle::construct_puzzle(UI_QUALITY, MAP_TYPE, int64_t attemptsUntilMs) {
    define_are_neighbors_array();
    const int32_t* atom = active_atom();
    {
        const int span = atom[A_MAX] - atom[A_MIN];
        const int32_t* w = atom + A_WEIGHTS;
        const uint32_t r = arc4random_uniform(static_cast<uint32_t>(w[span]) + 1);
        int i = 0;
        while (i < span && static_cast<uint32_t>(w[i]) < r) ++i;
        // The same draw as in set_n_clues, but without its adjustments for lower quality, in line
        // with the fixed QUALITY_HIGH below.
        targetClues = atom[A_MIN] + i;
    }
    set_symmetry();
    if (symmetry != kSymNone) build_sym_pool();
    fill_house_meets_group();
    const int result = make_puzzle(QUALITY_HIGH, attemptsUntilMs);
    // Leaves just the clue flag, so that open cells compare equal to 0 for later users of the
    // board.
    for (PUZZLE_CELL& c : cells) c.given &= 1;
    // The table lives only for this call, whatever the result. Code that reads it, such as
    // brute_force, needs define_are_neighbors_array to be run again first.
    std::free(are_neighbors_array);
    are_neighbors_array = nullptr;
    return result;
}

// The C interface: puzzle handles, play operations and puzzle bytes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Filenames_cli.h"
#include "Puzzle.h"
#include "gridcore.h"
#include "sudoku_ffi_internal.h"
#include "sudoku_combinations.h"

// Exposes the engine to C callers through a Puzzle handle whose 81 cells run row by row, so cell
// (r, c) has index r * 9 + c. The play calls edit those cells in place, and the state calls
// recount from them. Puzzle bytes come in through check_bytes, which tests the fields and compares
// the layout with one freshly set up. Loading takes two steps: sudoku_set_puzzle_bytes copies the
// cells, then sudoku_setup_loaded sets the kind of puzzle and the tables derived from it. Handles
// and cell indexes are mostly used unchecked, so callers keep them valid.
static_assert(sizeof(_SudokuCellNative) == 36);

namespace {

inline bool shows_answer(const PUZZLE_CELL& c) { return c.answer != 0; }

// Strike the cell's marks from its houses, after setting them to one digit.
void place_and_eliminate(Puzzle* p, PUZZLE_CELL* c, int d) {
    // Bit d of marks stands for digit d, so 5 leaves 0x20. Any earlier marks of the cell are lost.
    c->marks = 1u << d;
    p->simplify_by_elimination_using_cell(c);
}

// Boards here come from calloc, so they go back through free, not delete. Only the struct is
// released; sudoku_free also releases the neighbour array.
struct FreeDeleter {
    void operator()(Puzzle* p) const { std::free(p); }
};

// Puzzle bytes arrive from files in the user's folder; everything the
// engine later uses as an index or a shift must be in range, and the layout
// (rows, columns, diagonal flags, rings) must be exactly the one set-up
// writes, or ring walks would leave the board. On failure `why` and `cell`
// name the first fault.
bool puzzle_bytes_ok(const PUZZLE_CELL* cells, const char*& why, int& cell) {
    int groupSize[9] = {0};
    for (int i = 0; i < kCells; ++i) {
        const PUZZLE_CELL& c = cells[i];
        cell = i;
        if (c.group < 0 || c.group > 8) return why = "group out of range", false;
        if (c.row != i / 9) return why = "row out of place", false;
        if (c.col != i % 9) return why = "column out of place", false;
        if (c.digit < 0 || c.digit > 9) return why = "digit out of range", false;
        if (c.answer < 0 || c.answer > 9) return why = "answer out of range", false;
        // The range test above must come first, as the group is an array index here.
        ++groupSize[c.group];
    }
    for (int g = 0; g < 9; ++g)
        if (groupSize[g] != 9) return cell = -1, why = "a region of other than nine cells", false;
    // Set-up runs on a scratch copy, and its diagonal flags and rings are then compared with the
    // incoming ones, which stay unchanged.
    std::unique_ptr<Puzzle, FreeDeleter> ref(static_cast<Puzzle*>(std::calloc(1, sizeof(Puzzle))));
    if (!ref) return cell = -1, why = "memory", false;
    std::memcpy(ref->cells, cells, kPuzzleBytes);
    ref->setup_with_grp_set();
    for (int i = 0; i < kCells; ++i) {
        const PUZZLE_CELL& a = cells[i];
        const PUZZLE_CELL& b = ref->cells[i];
        cell = i;
        if (a.mainDiagonal != b.mainDiagonal || a.antiDiagonal != b.antiDiagonal) return why = "wrong diagonal flag", false;
        if (std::memcmp(a.nextInDim, b.nextInDim, sizeof a.nextInDim) != 0) return why = "broken ring", false;
    }
    return true;
}

}  // namespace

bool check_bytes(const char* caller, const PUZZLE_CELL* cells) {
    const char* why = "";
    int cell = -1;
    if (puzzle_bytes_ok(cells, why, cell)) return true;
    // A fault of the whole board, such as a region of ten cells, has no cell to name and arrives
    // as -1.
    if (cell >= 0)
        std::fprintf(stderr, "%s: bad puzzle bytes at cell %d (%s)\n", caller, cell, why);
    else
        std::fprintf(stderr, "%s: bad puzzle bytes (%s)\n", caller, why);
    return false;
}

namespace {

// Where the cell (r, c) goes under each of the eight grid symmetries.
int transformed_index(unsigned type, int r, int c) {
    // Type 6, for example, sends (0, 2) to row 2, column 8, which is index 26.
    int nr = r, nc = c;
    switch (type) {
        case 0: break;
        case 1: nr = 8 - r; break;
        case 2: nc = 8 - c; break;
        case 3: nr = 8 - r, nc = 8 - c; break;
        case 4: nr = c, nc = r; break;
        case 5: nr = 8 - c, nc = 8 - r; break;
        case 6: nr = c, nc = 8 - r; break;
        default: nr = 8 - c, nc = r; break;
    }
    return nr * 9 + nc;
}

}  // namespace

// ---- lifecycle ----

void sudoku_set_group_maps_dir(const char* dir) { set_group_maps_dir(dir); }

Puzzle* sudoku_new(void) {
    initialize_comb_routine();
    // Zero-filled: an unloaded handle's cells are a (refused) empty layout.
    return static_cast<Puzzle*>(std::calloc(1, sizeof(Puzzle)));
}

void sudoku_free(Puzzle* p) {
    if (!p) return;
    // A handle that was never set up still has a null pointer here, which free accepts.
    std::free(p->are_neighbors_array);
    std::free(p);
}

void sudoku_cancel(Puzzle* p) {
    // Both flags are raised, and the generating calls clear both when they start, so a cancel sent
    // before such a call is forgotten.
    p->set_cancelled(1);
    p->set_timed_out(1);
}

void sudoku_set_deadline_ms(Puzzle* p, int ms) {
    if (ms > 0) {
        // Stored as a point on the steady clock: 500 ms asked for at 10000 gives 10500.
        p->deadlineMs = steady_ms() + ms;
    } else {
        p->deadlineMs = 0;
    }
}

// ---- reading the board ----

void sudoku_get_cell(Puzzle* p, int i, _SudokuCellNative* out) {
    const PUZZLE_CELL& c = p->cells[i];
    out->digit = c.digit;
    out->given = c.given;
    out->marks = static_cast<int32_t>(c.marks);
    out->answer = c.answer;
    out->small = c.small;
    out->spare = c.spare;
    out->group = c.group;
    out->row = c.row;
    out->col = c.col;
}

void sudoku_get_color_map(Puzzle* p, int out[9]) {
    for (int g = 0; g < 9; ++g) out[g] = p->colorMap[g];
}

int sudoku_same_group_right(Puzzle* p, int i) {
    // Without this, cell 8 would be compared with cell 9, the start of the next row.
    if (i % 9 == 8) return 0;
    return p->cells[i].group == p->cells[i + 1].group ? 1 : 0;
}

int sudoku_same_group_below(Puzzle* p, int i) {
    // 71 is the last cell of row 7; from 72 on, i + 9 would pass the end of the board.
    if (i > 71) return 0;
    return p->cells[i].group == p->cells[i + 9].group ? 1 : 0;
}

int sudoku_are_neighbors(Puzzle* p, int i, int j) { return p->are_neighbors(&p->cells[i], &p->cells[j]) ? 1 : 0; }

// ---- playing ----

void sudoku_set_user_answer(Puzzle* p, int i, int digit, int oldDigit, int assist) {
    PUZZLE_CELL* c = &p->cells[i];
    c->answer = digit;
    if (!assist) return;
    // The old digit is undone before the new one is struck. Changing 3 to 7 reverses bit 0x08,
    // then places 7; a new digit of 0 only undoes.
    if (oldDigit) p->reverse_elimination_for_cell_and_digit(c, 1u << oldDigit);
    if (digit) place_and_eliminate(p, c, digit);
}

void sudoku_toggle_elim_bit(Puzzle* p, int i, int d) {
    PUZZLE_CELL& c = p->cells[i];
    if (d)
        c.marks ^= 1u << d;
    else
        c.marks = 0;
}

int sudoku_toggle_small_mode(Puzzle* p, int i) {
    PUZZLE_CELL& c = p->cells[i];
    c.small = c.small ? 0 : 1;
    return c.small;
}

void sudoku_digit_assistant_all(Puzzle* p) {
    // All refilling is done before the second loop strikes anything, or a later refill would bring
    // struck marks back. A small cell loses its answer here, so that answer strikes nothing.
    for (PUZZLE_CELL& c : p->cells) {
        if (c.small || (!c.given && !shows_answer(c))) {
            c.small = 1;
            c.marks = kAllMarks;
            c.answer = 0;
        }
    }
    for (PUZZLE_CELL& c : p->cells) {
        if (c.given)
            place_and_eliminate(p, &c, c.digit);
        else if (shows_answer(c))
            place_and_eliminate(p, &c, c.answer);
        else
            c.small = 1;
    }
}

void sudoku_digit_assistant_update(Puzzle* p) {
    for (PUZZLE_CELL& c : p->cells) {
        if (c.given || shows_answer(c)) continue;
        // Tested before small is set, since afterwards it could not hold. Cells already small keep
        // their marks, even when the player has emptied them.
        if (!c.small && c.marks == 0) c.marks = kAllMarks;
        c.small = 1;
    }
    for (PUZZLE_CELL& c : p->cells) {
        if (c.given)
            place_and_eliminate(p, &c, c.digit);
        else if (shows_answer(c))
            place_and_eliminate(p, &c, c.answer);
    }
}

void sudoku_digit_assistant_hide(Puzzle* p) {
    // The marks themselves stay, so a later update can show them again.
    for (PUZZLE_CELL& c : p->cells)
        if (!c.given && !shows_answer(c)) c.small = 0;
}

int sudoku_get_state(Puzzle* p, int counts[10]) {
    for (int d = 0; d < 10; ++d) counts[d] = 0;
    int open = 81, wrong = 0;
    for (const PUZZLE_CELL& c : p->cells) {
        if (c.given) {
            ++counts[c.digit];
            --open;
        } else if (!c.small && c.answer) {
            ++counts[c.answer];
            if (c.answer == c.digit)
                --open;
            else
                ++wrong;
        }
    }
    // Tested first because a solved board also has open equal to wrong, both 0. With 30 givens, 49
    // right answers and 2 wrong ones, open and wrong are both 2 and the result is 2; if one of
    // those two cells were empty, wrong would be 1 and the result 0.
    if (open == 0) return 1;
    if (open == wrong) return 2;
    return 0;
}

int sudoku_distance(Puzzle* p) {
    int done = 0;
    // Wrong answers and small cells still count as distance, so 0 comes exactly when
    // sudoku_get_state returns 1.
    for (const PUZZLE_CELL& c : p->cells)
        if (c.given || (!c.small && c.answer && c.answer == c.digit)) ++done;
    return 81 - done;
}

void sudoku_maxed_digits(Puzzle* p, int out[10]) {
    int count[10] = {0};
    for (const PUZZLE_CELL& c : p->cells) {
        if (c.given)
            ++count[c.digit];
        else if (!c.small && c.answer)
            ++count[c.answer];
    }
    out[0] = 0;
    // Wrong answers count too, and a tenth copy of a digit turns its flag off again.
    for (int d = 1; d <= 9; ++d) out[d] = count[d] == 9 ? 1 : 0;
}

void sudoku_restart(Puzzle* p) {
    for (PUZZLE_CELL& c : p->cells) {
        // The digit is kept, so the solution survives a restart.
        c.marks = c.given ? 1u << c.digit : 0u;
        c.answer = 0;
        c.small = 0;
        c.spare = 0;
    }
}

// ---- puzzle bytes ----

int sudoku_puzzle_byte_size(void) { return kPuzzleBytes; }

void sudoku_get_puzzle_bytes(Puzzle* p, uint8_t* dst) { std::memcpy(dst, p->cells, kPuzzleBytes); }

int sudoku_set_puzzle_bytes(Puzzle* p, const uint8_t* src) {
    // Checking a local copy leaves the board untouched when the bytes are refused.
    PUZZLE_CELL incoming[kCells];
    std::memcpy(incoming, src, kPuzzleBytes);
    if (!check_bytes("sudoku_set_puzzle_bytes", incoming)) return 0;
    std::memcpy(p->cells, incoming, kPuzzleBytes);
    return 1;
}

int sudoku_setup_loaded(Puzzle* p, int map, int adj) {
    // A fresh handle is refused here: its cell 1 has column 0 where 1 is expected.
    if (!check_bytes("sudoku_setup_loaded", p->cells)) return 0;
    p->mapType = map == 1 ? MAP_IRREGULAR : MAP_SQUARE;
    p->adjacency = adj == 1 ? ADJACENCY_X : ADJACENCY_REGULAR;
    p->define_are_neighbors_array();
    p->setup_ptrs_first_in_dims();
    return 1;
}

int sudoku_transform_puzzle(uint8_t* bytes, unsigned type, const int perm[9]) {
    if (!bytes || !perm || type > 7) return 0;
    bool seen[10] = {false};
    for (int k = 0; k < 9; ++k) {
        // The range test guards the index into seen. A repeated digit is refused because it would
        // merge two digits into one.
        if (perm[k] < 1 || perm[k] > 9 || seen[perm[k]]) return 0;
        seen[perm[k]] = true;
    }
    // The work is done on scratch boards and bytes is written only at the end, so a refusal leaves
    // it as it was.
    std::unique_ptr<Puzzle, FreeDeleter> src(static_cast<Puzzle*>(std::calloc(1, sizeof(Puzzle))));
    std::unique_ptr<Puzzle, FreeDeleter> dst(static_cast<Puzzle*>(std::calloc(1, sizeof(Puzzle))));
    if (!src || !dst) return 0;
    std::memcpy(src->cells, bytes, kPuzzleBytes);
    if (!check_bytes("sudoku_transform_puzzle", src->cells)) return 0;
    for (int i = 0; i < kCells; ++i) {
        PUZZLE_CELL& c = dst->cells[transformed_index(type, i / 9, i % 9)];
        c = src->cells[i];
        // The offsets belong to the cell's old position; set-up below writes the rings for the new
        // one.
        for (int& off : c.nextInDim) off = 0;
        if (c.digit >= 1 && c.digit <= 9) c.digit = perm[c.digit - 1];
        if (c.answer >= 1 && c.answer <= 9) c.answer = perm[c.answer - 1];
        // Built in a fresh mask so that no moved bit is moved twice: with 1 and 2 swapped, 0x02
        // becomes 0x04. Bits outside 1..9 are dropped.
        uint32_t marks = 0;
        for (int d = 1; d <= 9; ++d)
            if (c.marks & (1u << d)) marks |= 1u << perm[d - 1];
        c.marks = marks;
    }
    dst->setup_with_grp_set();
    std::memcpy(bytes, dst->cells, kPuzzleBytes);
    return 1;
}

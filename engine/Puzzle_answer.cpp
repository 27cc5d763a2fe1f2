// Solution construction: a randomised depth-first fill whose cell order is
// fixed up front (most constrained group first, then always the cell that sees
// most of the cells already ordered), so the search never looks for its next
// cell and a failed try is undone by copying one saved row of marks.
#include <chrono>
#include <cstdlib>

#include "Puzzle.h"
#include "comb_util.h"
#include "glibc_compat.h"
#include "insertion_sort.h"
#include "matrix_engine.h"
#include "rand_utils.h"

namespace {

constexpr int kDepthRow = 72;  // cells filled by the search, one saved row per depth

int count_bits(uint32_t marks) { return __builtin_popcount(marks & kAllMarks); }

// The (r+1)-th set bit of marks, counting from bit 1 upwards.
uint32_t nth_bit(uint32_t marks, int r) {
    for (int d = 1; d <= 9; ++d)
        if (marks & (1u << d)) {
            if (r == 0) return 1u << d;
            --r;
        }
    return 0;
}


// On jigsaw maps the fill now and then strays into a dead subtree that takes
// it seconds to leave. It keeps its own order for this long (so its results
// stay where it finishes quickly) and then hands over to a search that
// propagates (see Puzzle::finish_fill_by_search).
constexpr auto kPlainFillTime = std::chrono::microseconds(2000);
struct PlainFill {
    std::chrono::steady_clock::time_point until{};  // zero: no limit
    uint32_t steps = 0;
    bool over = false;
};
thread_local PlainFill t_plainFill;

// Per position of the fill order, the later positions whose cells see it
// (in order): the fill strikes a digit from those alone, and a failed try
// has only them and the next position to put back.
struct FillLinks {
    const Puzzle* owner = nullptr;
    uint8_t count[kCells + 1];
    uint8_t next[kCells + 1][kCells];
};
thread_local FillLinks t_fillLinks;

}  // namespace

int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Puzzle::set_value(PUZZLE_CELL* cell) {
    const int n = count_bits(cell->marks);
    if (n == 0) return false;
    cell->digit = static_cast<int32_t>(nth_bit(cell->marks, static_cast<int>(arc4random_uniform(n))));
    return true;
}

bool Puzzle::exclude_value_from_future_cell(const PUZZLE_CELL* a, PUZZLE_CELL* b) {
    if (!are_neighbors(a, b)) return true;
    b->marks &= ~static_cast<uint32_t>(a->digit);
    return b->marks != 0;
}

bool Puzzle::exclude_value_from_future_cells(const PUZZLE_CELL* a, PUZZLE_CELL** list) {
    for (; *list; ++list)
        if (!exclude_value_from_future_cell(a, *list)) return false;
    return true;
}

bool Puzzle::disallow_in_future_neighbors(PUZZLE_CELL* a) {
    for (PUZZLE_CELL* b = a + 1; b < cells + kCells; ++b) {
        if (!are_neighbors(a, b)) continue;
        b->marks &= ~a->marks;
        if (b->marks == 0) return false;
    }
    return true;
}

void Puzzle::order_groups_by_restriction() {
    // A group that shares many cells with one row, column or (X) diagonal
    // restricts the rest of the board most; it is filled first.
    int score[9];
    for (int g = 0; g < 9; ++g) {
        int inRow[9] = {}, inCol[9] = {}, inMain = 0, inAnti = 0;
        const PUZZLE_CELL* first = firstInDim[DIM_GROUP][g];
        const PUZZLE_CELL* c = first;
        do {
            ++inRow[c->row];
            ++inCol[c->col];
            if (c->mainDiagonal == 0) ++inMain;
            if (c->antiDiagonal == 0) ++inAnti;
            c = c->next(DIM_GROUP);
        } while (c != first);
        int best = 0;
        for (int h = 0; h < 9; ++h) {
            if (inRow[h] > best) best = inRow[h];
            if (inCol[h] > best) best = inCol[h];
        }
        if (adjacency == ADJACENCY_X) {
            if (inMain > best) best = inMain;
            if (inAnti > best) best = inAnti;
        }
        score[g] = best;
    }
    sort_by_insertion(score, 9, reinterpret_cast<void**>(firstInDim[DIM_GROUP]));
}

void Puzzle::initialize_ordered_ptrs() {
    int k = 0;
    for (int g = 0; g < 9; ++g) {
        PUZZLE_CELL* first = firstInDim[DIM_GROUP][g];
        PUZZLE_CELL* c = first;
        do {
            ordered[k++] = c;
            c = c->next(DIM_GROUP);
        } while (c != first && k < kCells);
    }
}

void Puzzle::compare_to_first_group() {
    for (int i = 9; i < kCells; ++i)
        for (int k = 0; k < 9; ++k)
            if (are_neighbors(ordered[i], ordered[k])) ++ordered[i]->given;
}

void Puzzle::sort_ordered_ptrs() {
    int keys[kCells];
    for (int i = 9; i < kCells - 1; ++i) {
        const int n = kCells - i;
        for (int j = 0; j < n; ++j) keys[j] = ordered[i + j]->given;
        sort_by_insertion(keys, n, reinterpret_cast<void**>(&ordered[i]));
        for (int j = i + 1; j < kCells; ++j)
            if (are_neighbors(ordered[j], ordered[i])) ++ordered[j]->given;
    }
    ordered[kCells] = nullptr;
}

void Puzzle::initialize_first_group() {
    int values[9];
    initialize_comb(9, values);
    random_combination(9, 9, values);
    for (int k = 0; k < 9; ++k) {
        ordered[k]->digit = 1 << (values[k] + 1);
        ordered[k]->marks = 1u << (values[k] + 1);
        ordered[k]->given = 0;
    }
}

bool Puzzle::initialize_rest_of_array() {
    for (int k = 9; k < kCells; ++k) {
        PUZZLE_CELL* c = ordered[k];
        c->digit = 0;
        c->given = 0;
        c->marks = kAllMarks;
        for (int f = 0; f < 9; ++f)
            if (are_neighbors(c, ordered[f])) c->marks &= ~static_cast<uint32_t>(ordered[f]->digit);
        if (c->marks == 0) return false;
    }
    return true;
}

// The fill's stop tests, in this order: a cancel or time-out already seen, the
// plain fill's own time slice, the deadline.
bool Puzzle::fill_must_stop() {
    if (is_timed_out()) return true;
    PlainFill& plain = t_plainFill;
    if (plain.over) return true;
    if (plain.until.time_since_epoch().count() != 0 && ++plain.steps % 256 == 0 &&
        std::chrono::steady_clock::now() >= plain.until) {
        plain.over = true;
        return true;
    }
    if (deadlineMs > 0 && ++fillCalls % 1024 == 0 && steady_ms() >= deadlineMs) {
        set_timed_out(1);
        return true;
    }
    return false;
}

bool Puzzle::recursively_fill_cells(PUZZLE_CELL** list, uint32_t* saved) {
    FillLinks& links = t_fillLinks;
    if (links.owner == this && list >= ordered + 9 && list < ordered + kCells) return fill_from(list - ordered, saved);
    if (fill_must_stop()) return false;
    if (!list[0]) return false;
    int len = 0;
    for (; list[len]; ++len) saved[len] = list[len]->marks;
    PUZZLE_CELL* first = list[0];
    if (len == 1) {
        first->digit = static_cast<int32_t>(first->marks);
        return true;
    }
    auto restore_later = [&] {
        for (int j = 1; j < len; ++j) list[j]->marks = saved[j];
    };
    int n = count_bits(first->marks);
    while (n > 0) {
        const uint32_t bit = nth_bit(first->marks, static_cast<int>(arc4random_uniform(n)));
        first->digit = static_cast<int32_t>(bit);
        bool dead = false;
        for (int j = 1; j < len && !dead; ++j) {
            if (!are_neighbors(list[j], first)) continue;
            list[j]->marks &= ~bit;
            dead = list[j]->marks == 0;
        }
        if (!dead && recursively_fill_cells(list + 1, saved + kDepthRow)) return true;
        first->marks &= ~bit;
        restore_later();
        n = count_bits(first->marks);
    }
    return false;
}

// recursively_fill_cells from position pos of the fill order, taking the same
// random draws and the same turns; it touches only the cells a try changes.
bool Puzzle::fill_from(long pos, uint32_t* saved) {
    if (fill_must_stop()) return false;
    PUZZLE_CELL* first = ordered[pos];
    if (pos == kCells - 1) {
        first->digit = static_cast<int32_t>(first->marks);
        return true;
    }
    const FillLinks& links = t_fillLinks;
    const int nLinks = links.count[pos];
    const uint8_t* later = links.next[pos];
    PUZZLE_CELL* after = ordered[pos + 1];
    // saved[0]: the next position; saved[1 + k]: the k-th later neighbour.
    saved[0] = after->marks;
    for (int k = 0; k < nLinks; ++k) saved[1 + k] = ordered[later[k]]->marks;
    int n = count_bits(first->marks);
    while (n > 0) {
        const uint32_t bit = nth_bit(first->marks, static_cast<int>(arc4random_uniform(n)));
        first->digit = static_cast<int32_t>(bit);
        bool dead = false;
        for (int k = 0; k < nLinks && !dead; ++k) {
            PUZZLE_CELL* c = ordered[later[k]];
            c->marks &= ~bit;
            dead = c->marks == 0;
        }
        if (!dead && fill_from(pos + 1, saved + kDepthRow)) return true;
        first->marks &= ~bit;
        after->marks = saved[0];
        for (int k = 0; k < nLinks; ++k) ordered[later[k]]->marks = saved[1 + k];
        n = count_bits(first->marks);
    }
    return false;
}

bool Puzzle::construct_solution() {
    order_groups_by_restriction();
    initialize_ordered_ptrs();
    compare_to_first_group();
    sort_ordered_ptrs();
    initialize_first_group();
    bool ok = initialize_rest_of_array();
    if (ok) {
        auto* work = static_cast<uint32_t*>(std::calloc(kDepthRow * kDepthRow, sizeof(uint32_t)));
        PlainFill& plain = t_plainFill;
        plain = PlainFill{};
        if (mapType == MAP_IRREGULAR) plain.until = std::chrono::steady_clock::now() + kPlainFillTime;
        FillLinks& links = t_fillLinks;
        links.owner = nullptr;
        bool linked = ordered[kCells] == nullptr;
        for (int a = 9; a < kCells && linked; ++a) {
            linked = ordered[a] != nullptr;
            links.count[a] = 0;
            for (int b = a + 1; b < kCells && linked; ++b)
                if (are_neighbors(ordered[b], ordered[a])) links.next[a][links.count[a]++] = static_cast<uint8_t>(b);
        }
        if (linked) links.owner = this;
        ok = work && recursively_fill_cells(&ordered[9], work);
        links.owner = nullptr;
        const bool handOver = !ok && plain.over;
        plain = PlainFill{};
        std::free(work);
        if (handOver) ok = finish_fill_by_search();
    }
    setup_ptrs_first_in_dims();
    return ok;
}

// Completes the fill from the first group's digits with the constraint
// matrix search in a random order, which propagates singles and restarts
// instead of backtracking through a dead subtree. Honours the deadline and
// the cancel flag like the fill.
bool Puzzle::finish_fill_by_search() {
    if (is_timed_out()) return false;
    int groups[9][9];
    for (int i = 0; i < kCells; ++i) groups[i / 9][i % 9] = cells[i].group;
    matrix_engine::OpsHandle ops = matrix_engine::compile(adjacency == ADJACENCY_X, groups);
    matrix_engine::Vec candidates, placed;
    for (int i = 0; i < matrix_engine::kCandidateCount; ++i) candidates.set(i);
    for (int k = 0; k < 9; ++k) {
        const PUZZLE_CELL* c = ordered[k];
        placed.set(matrix_engine::candidate_index(static_cast<int>(c - cells), __builtin_ctz(c->digit)));
    }
    const auto deadline = deadlineMs > 0 ? matrix_engine::Clock::time_point(std::chrono::milliseconds(deadlineMs))
                                         : matrix_engine::Clock::time_point::max();
    long budget = 1L << 62;
    int digits[kCells];
    if (!matrix_engine::random_completion(*ops, candidates, placed, arc4random(), digits, budget, deadline,
                                          &timedOut)) {
        if (deadlineMs > 0 && steady_ms() >= deadlineMs) set_timed_out(1);
        return false;
    }
    for (int i = 0; i < kCells; ++i) {
        cells[i].digit = 1 << digits[i];
        cells[i].marks = static_cast<uint32_t>(cells[i].digit);
        cells[i].given = 0;
    }
    return true;
}

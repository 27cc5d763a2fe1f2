#include "generator.h"

#include <chrono>
#include <cstring>
#include <utility>

#include "Puzzle.h"
#include "digit_swap.h"
#include "glibc_compat.h"
#include "matrix_engine.h"
#include "gridcore.h"
#include "puzzle_classify.h"

namespace {

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using Grid = int[9][9];

// One complete solution grid through the engine's own C interface; false
// when it could not be built (in time).
bool build_solution(const GenParams& gp, Grid solution, int32_t groups[81], int32_t* colorMap) {
    Puzzle* p = sudoku_new();
    if (!p) return false;
    if (gp.solutionDeadlineMs > 0) sudoku_set_deadline_ms(p, gp.solutionDeadlineMs);
    if (!sudoku_generate_solution(p, gp.mapType == 1 ? 1 : 0, gp.adjacency == 1 ? 1 : 0)) {
        sudoku_free(p);
        return false;
    }
    for (int i = 0; i < 81; ++i) {
        _SudokuCellNative c;
        sudoku_get_cell(p, i, &c);
        solution[i / 9][i % 9] = c.digit;
        groups[i] = c.group;
    }
    if (colorMap) sudoku_get_color_map(p, colorMap);
    sudoku_free(p);
    return true;
}

int count_clues(const Grid g) {
    int n = 0;
    for (int i = 0; i < 81; ++i) n += g[i / 9][i % 9] != 0;
    return n;
}

// Nodes a completion count before a classification may take; past them the
// classification decides alone.
constexpr long kOpenCountNodes = 2000;

struct Classifier {
    MAP_TYPE map;
    ADJACENCY_TYPE adj;
    Grid groups;
    int64_t calls = 0;
    matrix_engine::OpsHandle ops;

    Classifier(const GenParams& gp, const int32_t g[81])
        : map(gp.mapType == 1 ? MAP_IRREGULAR : MAP_SQUARE), adj(gp.adjacency == 1 ? ADJACENCY_X : ADJACENCY_REGULAR) {
        for (int i = 0; i < 81; ++i) groups[i / 9][i % 9] = g[i];
        ops = matrix_engine::compile(adj == ADJACENCY_X, groups);
    }
    // Whether the clues have a second completion, by a short count: such a
    // grid never passes the ladder, and the count settles it in a fraction
    // of the ladder's time.
    bool two_completions(const Grid clues) const { return count(clues) == 2; }
    // The same for the grid that stands with `cell` (which held `digit`)
    // just taken off. When the grid before had a single completion and the
    // clues left force the digit back into the cell (all eight others seen
    // from it, or no other open cell of one of its houses can hold it), the
    // completions are the same, so the count is skipped: it could only have
    // found one. keep() takes the answer's grid as the one that stands.
    bool two_completions_without(const Grid clues, int cell, int digit) {
        if (standsUnique && (forced_back(clues, cell, digit) || forced_by_logic(clues, cell, digit))) {
            nextUnique = true;
            return false;
        }
        const int r = count(clues);
        nextUnique = r == 1;
        return r == 2;
    }
    void keep() { standsUnique = nextUnique; }

   private:
    bool standsUnique = true;  // a full grid to begin with
    bool nextUnique = false;

    bool forced_back(const Grid clues, int cell, int digit) const {
        matrix_engine::CellSet byDigit[10] = {};
        matrix_engine::CellSet open = 0;
        for (int i = 0; i < 81; ++i) {
            const int v = clues[i / 9][i % 9];
            if (v)
                byDigit[v] |= matrix_engine::cell_bit(i);
            else
                open |= matrix_engine::cell_bit(i);
        }
        unsigned seen = 0;
        for (int d = 1; d <= 9; ++d)
            if (ops->peers[cell] & byDigit[d]) seen |= 1u << d;
        if ((seen | 1u << digit) == 0x3FEu) return true;
        for (uint32_t u = ops->cellUnits[cell]; u; u &= u - 1) {
            const matrix_engine::CellSet unit = ops->units[__builtin_ctz(u)];
            // only a full house must hold every digit
            if (__builtin_popcountll(uint64_t(unit)) + __builtin_popcountll(uint64_t(unit >> 64)) != 9) continue;
            const matrix_engine::CellSet others = unit & open & ~matrix_engine::cell_bit(cell);
            bool alone = true;
            for (int e = 0; e < 81 && alone; ++e)
                if ((others & matrix_engine::cell_bit(e)) && !(ops->peers[e] & byDigit[digit])) alone = false;
            if (alone) return true;
        }
        return false;
    }

    // The same through singles and locked candidates: every other digit in
    // the cell runs into a contradiction.
    bool forced_by_logic(const Grid clues, int cell, int digit) const {
        matrix_engine::Vec placed;
        for (int i = 0; i < 81; ++i)
            if (clues[i / 9][i % 9]) placed.set(matrix_engine::candidate_index(i, clues[i / 9][i % 9]));
        return matrix_engine::forced_by_propagation(*ops, placed, cell, digit);
    }

   public:
    int count(const Grid clues) const {
        matrix_engine::Vec all, placed;
        for (int k = 0; k < matrix_engine::kVecWords; ++k) all.w[k] = ~uint64_t{0};
        all.w[matrix_engine::kVecWords - 1] = (uint64_t{1} << (matrix_engine::kCandidateCount - 704)) - 1;
        for (int i = 0; i < 81; ++i)
            if (clues[i / 9][i % 9]) placed.set(matrix_engine::candidate_index(i, clues[i / 9][i % 9]));
        int solutions[2][81];
        long budget = kOpenCountNodes;
        return matrix_engine::count_completions_collect(*ops, all, placed, 2, solutions, 0, budget);
    }
    // The bucket of a grid that logic alone solves uniquely, else -1; only
    // buckets up to `highest` are told apart, higher ones give -1 too. The
    // completion count never changes the answer (a grid that logic does not
    // finish gives -1 whatever it counts), so it is skipped.
    int bucket_by_logic(const Grid clues, int highest) {
        ++calls;
        return classify_bucket_by_logic(map, adj, clues, groups, highest);
    }
    // The same from the full verdict.
    int bucket(const Grid clues, int64_t budget) {
        ++calls;
        ClassifyResult r = classify_puzzle(map, adj, clues, groups, long(budget));
        if (!r.unique || r.li >= kNSolveLevels) return -1;
        return gen_bucket_index(r.name);
    }
};

// The digit exchanges of a solution grid: a removal that leaves one of them
// without a clue leaves two completions, which logic never finishes, so
// its classification can be skipped.
struct Swaps {
    DigitSwapParts parts;
    DigitSwapParts::CellSet clues = 0;
    Swaps(const Grid solution, const int32_t groups[81], const GenParams& gp) {
        int sol[81], g[81];
        for (int i = 0; i < 81; ++i) {
            sol[i] = solution[i / 9][i % 9];
            g[i] = groups[i];
            if (sol[i]) clues |= DigitSwapParts::CellSet{1} << i;
        }
        parts.build(sol, g, gp.adjacency == 1);
    }
    // Whether taking the clue off `cell` leaves a second completion.
    bool opens(int cell) const { return parts.clue_free(clues & ~(DigitSwapParts::CellSet{1} << cell)); }
    void remove(int cell) { clues &= ~(DigitSwapParts::CellSet{1} << cell); }
};

}  // namespace

uint32_t xorshift32(uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

void shuffle_visit_order(uint32_t& state, int order[81]) {
    for (int i = 0; i < 81; ++i) order[i] = i;
    for (int i = 80; i >= 1; --i) {
        uint32_t j = xorshift32(state) % uint32_t(i + 1);
        std::swap(order[i], order[j]);
    }
}

HarvestResult generate_harvest(const GenParams& gp) {
    HarvestResult res{};
    const int64_t start = now_ms();
    Grid work;
    if (!build_solution(gp, work, res.groups, res.colorMap)) {
        res.elapsedMs = now_ms() - start;
        return res;
    }
    res.ok = 1;
    for (int i = 0; i < 81; ++i) res.solution[i] = work[i / 9][i % 9];
    uint32_t state = gp.seed ? gp.seed : kHarvestDefaultSeed;
    int order[81];
    shuffle_visit_order(state, order);
    Classifier cls(gp, res.groups);
    Swaps swaps(work, res.groups, gp);
    for (int cell : order) {
        if (gp.totalMs > 0 && now_ms() - start > gp.totalMs) break;
        int& clue = work[cell / 9][cell % 9];
        if (clue == 0 || swaps.opens(cell)) continue;
        const int kept = clue;
        clue = 0;
        const int b = cls.two_completions_without(work, cell, kept) ? -1 : cls.bucket_by_logic(work, 9);
        if (b < 0) {
            clue = kept;
            continue;
        }
        cls.keep();
        swaps.remove(cell);
        std::memcpy(res.clues[b], work, sizeof work);
        res.hasBucket[b] = 1;
        res.clueCount[b] = count_clues(work);
    }
    res.classifyCalls = cls.calls;
    res.elapsedMs = now_ms() - start;
    return res;
}

namespace {

// One removal pass of the targeted generator over a solution grid: cells in a
// new visiting order, a removal kept while the bucket stays at or below the
// target, the grid returning to the last snapshot on the target. Leaves the
// result in work and returns its bucket from a classification without a
// budget (-1 when it is not solved uniquely by logic). `stop` (may be null)
// ends the pass early, like the time limit.
int targeted_pass(const GenParams& gp, const Grid solution, const int32_t groups[81], uint32_t& state, int64_t start,
                  Grid work, int64_t& calls, const uint8_t* stop) {
    std::memcpy(work, solution, sizeof(Grid));
    int order[81];
    shuffle_visit_order(state, order);
    Classifier cls(gp, groups);
    Swaps swaps(solution, groups, gp);
    Grid snapshot;
    bool haveSnapshot = false;
    for (int cell : order) {
        if (gp.totalMs > 0 && now_ms() - start > gp.totalMs) break;
        if (stop && __atomic_load_n(stop, __ATOMIC_RELAXED)) break;
        int& clue = work[cell / 9][cell % 9];
        if (clue == 0 || swaps.opens(cell)) continue;
        const int kept = clue;
        clue = 0;
        const int b = cls.two_completions_without(work, cell, kept) ? -1 : cls.bucket_by_logic(work, gp.targetBucket);
        if (b < 0 || b > gp.targetBucket) {
            clue = kept;
            continue;
        }
        cls.keep();
        swaps.remove(cell);
        if (b == gp.targetBucket) {
            std::memcpy(snapshot, work, sizeof snapshot);
            haveSnapshot = true;
        }
    }
    if (haveSnapshot) std::memcpy(work, snapshot, sizeof snapshot);
    const int h = cls.bucket(work, 0);
    calls += cls.calls;
    return h;
}

}  // namespace

TargetedResult generate_targeted(const GenParams& gp) {
    TargetedResult res{};
    res.bucket = -1;
    const int64_t start = now_ms();
    if (gp.maxTries < 0) {
        res.elapsedMs = now_ms() - start;
        return res;
    }
    uint32_t state = gp.seed ? gp.seed : kTargetedDefaultSeed;
    int bestDistance = 0x40000000;
    int64_t calls = 0;
    for (int attempt = 0;; ++attempt) {
        if (gp.totalMs > 0 && now_ms() - start > gp.totalMs) break;
        res.attempt = uint32_t(attempt);
        Grid work, solution;
        int32_t groups[81];
        if (build_solution(gp, solution, groups, nullptr)) {
            const int h = targeted_pass(gp, solution, groups, state, start, work, calls, nullptr);
            auto store = [&] {
                for (int i = 0; i < 81; ++i) {
                    res.clues[i] = work[i / 9][i % 9];
                    res.solution[i] = solution[i / 9][i % 9];
                    res.groups[i] = groups[i];
                }
                res.clueCount = count_clues(work);
                res.bucket = h;
            };
            if (h == gp.targetBucket) {
                store();
                res.ok = 1;
                break;
            }
            const int distance = h > gp.targetBucket ? h - gp.targetBucket : gp.targetBucket - h;
            if (h >= 0 && distance < bestDistance) {
                store();
                bestDistance = distance;
            }
        }
        if (attempt >= gp.maxTries) break;
    }
    res.classifyCalls = calls;
    res.elapsedMs = now_ms() - start;
    return res;
}

int generate_targeted_on_board(Puzzle& p, int targetBucket, int64_t classifyBudget, int64_t* classifyCalls) {
    GenParams gp{};
    gp.mapType = p.mapType == MAP_IRREGULAR ? 1 : 0;
    gp.adjacency = p.adjacency == ADJACENCY_X ? 1 : 0;
    gp.targetBucket = targetBucket;
    gp.classifyBudget = classifyBudget;
    int32_t groups[81];
    Matrix<int, 9> map{};
    for (int i = 0; i < 81; ++i) map[i / 9][i % 9] = groups[i] = p.cells[i].group;
    // Every request its own puzzle: the visiting order starts from a random value.
    uint32_t state = arc4random() | 1u;
    int64_t calls = 0;
    const int64_t start = now_ms();
    // The board's own solution first, if it still holds one.
    bool haveSolution = true;
    for (const PUZZLE_CELL& c : p.cells) haveSolution &= c.digit > 1 && (c.digit & (c.digit - 1)) == 0;
    for (;;) {
        if (p.is_cancelled()) break;
        if (!haveSolution) {
            p.setup(map);
            p.define_are_neighbors_array();
            p.setup_ptrs_first_in_dims();
            if (!p.construct_solution()) {
                if (p.is_timed_out()) break;
                continue;
            }
        }
        haveSolution = false;
        Grid solution, work;
        for (int i = 0; i < 81; ++i) solution[i / 9][i % 9] = __builtin_ctz(p.cells[i].digit);
        const int h = targeted_pass(gp, solution, groups, state, start, work, calls, &p.cancelled);
        if (h != targetBucket || p.is_cancelled()) continue;
        int clues = 0;
        for (int i = 0; i < 81; ++i) {
            PUZZLE_CELL& c = p.cells[i];
            c.digit = 1 << solution[i / 9][i % 9];
            c.marks = static_cast<uint32_t>(c.digit);
            c.given = work[i / 9][i % 9] != 0 ? 1 : 0;
            clues += c.given;
        }
        p.counters[29] = clues;
        if (classifyCalls) *classifyCalls = calls;
        return clues;
    }
    if (classifyCalls) *classifyCalls = calls;
    return 0;
}

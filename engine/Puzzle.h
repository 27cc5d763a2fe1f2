// The engine's board: 81 cell records (the puzzle bytes), the PuzzleData
// queue-record image, and the in-memory state of generation and solving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "utility.h"

enum DIMENSION { DIM_GROUP = 0, DIM_ROW = 1, DIM_COL = 2, DIM_MAIN_DIAG = 3, DIM_ANTI_DIAG = 4, DIM_COUNT = 5 };
enum MAP_TYPE { MAP_SQUARE = 0, MAP_IRREGULAR = 1 };
enum ADJACENCY_TYPE { ADJACENCY_REGULAR = 0, ADJACENCY_X = 1 };

// Technique identifiers of the solving ladder; the values double as indexes of
// Puzzle::counters.
enum METHOD_TYPE : int {
    NAKED_SINGLES = 0,
    HIDDEN_SINGLES = 1,
    LOCKED_CANDIDATES = 2,
    SUBSETS = 3,
    DOUBLE_RESTRICTION = 4,
    ALS = 5,
    SINGLE_DIGIT_FISH = 6,
    X_WING = 7,
    SWORDFISH = 8,
    JELLYFISH = 9,
    X_CHAIN = 10,
    XY_CHAIN = 11,
    XY_XYZ_WING = 12,
    LARGE_FISH = 15,
    FRANKEN_FISH = 17,
    FINNED_FISH = 18,
    DOUBLE_FINNED_FISH = 19,
    TURBOT = 25,
    FORCING_NET = 26,
    BRUTE_FORCE = 27,
    W_WING = 51,
};

// The steady clock in milliseconds: the clock of every deadline of a Puzzle.
int64_t steady_ms();

constexpr int kCells = 81;
constexpr int kPuzzleBytes = 5184;
constexpr int kPuzzleDataBytes = 5232;
constexpr int kNeighborBytes = kCells * kCells;
constexpr int kTechniqueCount = 54;
constexpr uint32_t kAllMarks = 0x3FE;

struct PUZZLE_CELL {
    int32_t group;
    int32_t row;
    int32_t col;
    int32_t mainDiagonal;  // 0 = on the main diagonal, -1 otherwise
    int32_t antiDiagonal;  // 0 = on the anti-diagonal, -1 otherwise
    int32_t nextInDim[DIM_COUNT];
    int32_t digit;
    int32_t given;
    uint32_t marks;
    int32_t answer;
    uint8_t small;
    uint8_t reserved[3];
    int32_t spare;

    PUZZLE_CELL* next(int dim) { return this + nextInDim[dim]; }
    const PUZZLE_CELL* next(int dim) const { return this + nextInDim[dim]; }
};

static_assert(sizeof(PUZZLE_CELL) == 64);
static_assert(offsetof(PUZZLE_CELL, group) == 0);
static_assert(offsetof(PUZZLE_CELL, row) == 4);
static_assert(offsetof(PUZZLE_CELL, col) == 8);
static_assert(offsetof(PUZZLE_CELL, mainDiagonal) == 12);
static_assert(offsetof(PUZZLE_CELL, antiDiagonal) == 16);
static_assert(offsetof(PUZZLE_CELL, nextInDim) == 20);
static_assert(offsetof(PUZZLE_CELL, digit) == 40);
static_assert(offsetof(PUZZLE_CELL, given) == 44);
static_assert(offsetof(PUZZLE_CELL, marks) == 48);
static_assert(offsetof(PUZZLE_CELL, answer) == 52);
static_assert(offsetof(PUZZLE_CELL, small) == 56);
static_assert(offsetof(PUZZLE_CELL, spare) == 60);

// The queue-data record: the first 5232 bytes of a Puzzle.
struct PuzzleData {
    PUZZLE_CELL cells[kCells];
    int32_t colorMap[9];
    int32_t mapType;
    int32_t adjacency;
    int32_t level;
};

static_assert(sizeof(PuzzleData) == kPuzzleDataBytes);
static_assert(offsetof(PuzzleData, colorMap) == kPuzzleBytes);
static_assert(offsetof(PuzzleData, mapType) == 5220);
static_assert(offsetof(PuzzleData, adjacency) == 5224);
static_assert(offsetof(PuzzleData, level) == 5228);

// An almost locked set: `count` cells of one house holding count + 1 digits.
struct ALMOST_LOCKED_SET {
    uint32_t mask;            // union of the members' candidates
    int32_t count;            // members in use
    PUZZLE_CELL* cells[9];    // 0 and 1: the seed cells; the rest added by the search
};

// A two-candidate cell as a node of an XY-chain, with its house kinds.
struct CHAIN_NODE {
    int64_t cell;             // 0..80
    int32_t dimCount;         // 0 = no node
    DIMENSION dims[DIM_COUNT];
};

struct Puzzle {
    // --- the PuzzleData image: layout fixed ---
    PUZZLE_CELL cells[kCells];
    int32_t colorMap[9];
    int32_t mapType;
    int32_t adjacency;
    int32_t level;

    // --- in-memory state ---
    // Written by sudoku_cancel from another thread: access only through the
    // atomic helpers below (plain bytes keep Puzzle trivially copyable).
    uint8_t cancelled;
    uint8_t timedOut;
    int64_t deadlineMs;
    int32_t fillCalls;
    uint8_t houseMeetsGroup[4][9][9];
    int32_t counters[kTechniqueCount];
    PUZZLE_CELL* ordered[82];
    uint8_t* are_neighbors_array;
    int32_t symmetry;
    int32_t targetClues;
    int32_t symPool[40];
    int32_t symPoolCount;
    PUZZLE_CELL* clueOrder[81];
    PUZZLE_CELL** clueOrderBegin;
    PUZZLE_CELL** clueOrderNext;
    int32_t initialClueUnits;
    int32_t bruteSolutions;
    int64_t bruteBudget;
    int64_t bruteNodes;
    uint8_t bruteBudgetHit;
    PUZZLE_CELL* firstInDim[DIM_COUNT][9];
    // Where the last stuck solve ended, for the next solve on the same board
    // (null: not kept). Owned by whoever sets it; see Puzzle_solver.cpp.
    struct LadderMemo* ladderMemo;

    // --- board set-up (Puzzle.cpp) ---
    void setup(const Matrix<int, 9>& groups);
    void setup_with_grp_set();
    void setup_ptrs_first_in_dims();
    void define_are_neighbors_array();
    void to_play_state();
    bool are_neighbors(const PUZZLE_CELL* a, const PUZZLE_CELL* b) const {
        return are_neighbors_array[(a->row * 9 + a->col) * kCells + b->row * 9 + b->col] != 0;
    }
    bool is_cancelled() const { return __atomic_load_n(&cancelled, __ATOMIC_RELAXED) != 0; }
    bool is_timed_out() const { return __atomic_load_n(&timedOut, __ATOMIC_RELAXED) != 0; }
    void set_cancelled(uint8_t v) { __atomic_store_n(&cancelled, v, __ATOMIC_RELAXED); }
    void set_timed_out(uint8_t v) { __atomic_store_n(&timedOut, v, __ATOMIC_RELAXED); }
    PuzzleData* data() { return reinterpret_cast<PuzzleData*>(this); }
    const PuzzleData* data() const { return reinterpret_cast<const PuzzleData*>(this); }

    // --- singles and cell eliminations (Puzzle_singles.cpp) ---
    // Solving state (digits and candidates as bits 1..9 of marks):
    bool exhaustive_simple_elimination();
    bool one_round_of_elimination();
    void simplify_by_elimination_using_cell(PUZZLE_CELL* cell);  // also play state
    void eliminate_in_dimension_using_cell(PUZZLE_CELL* cell, int dim);
    bool simplify_cell_using_digits(PUZZLE_CELL* cell);
    bool simplify_by_digits_in_dimension(PUZZLE_CELL* cell, uint32_t bit, int dim);
    bool restriction_for_cell_and_dim(PUZZLE_CELL* cell, int dim);
    bool restriction_for_cell_dims_and_digit(PUZZLE_CELL* cell, uint32_t bit, int dimA, int dimB);
    bool simplify_cell_by_restriction(PUZZLE_CELL* cell);
    // Play state (digit 1..9, answer 0..9, marks = pencil marks):
    void reverse_elimination_for_cell_and_digit(PUZZLE_CELL* cell, uint32_t oldBit);
    void alt_eliminate_in_cell_for_digit(PUZZLE_CELL* cell, uint32_t bit);
    void reverse_eliminate_in_dimension_for_cell_and_old_bit_digit(PUZZLE_CELL* cell, int dim, uint32_t oldBit);
    bool digit_found_elsewhere_for_cell_dim_and_digit(const PUZZLE_CELL* cell, int dim, uint32_t bit) const;
    // The houses of a cell in walk order (group, row, column, then the
    // diagonals it lies on in the X variant); returns how many.
    int house_dims_of(const PUZZLE_CELL* cell, int dims[DIM_COUNT]) const;

    // --- locked candidates, subsets, house restrictions (Puzzle_subsets.cpp) ---
    // ladder steps
    bool cell_form_restriction_once();
    bool simplify_once_over_dim(METHOD_TYPE m);
    bool double_restriction();
    bool double_restriction_for_lines_and_groups(int k, int line1, int line2, int group1, int group2);
    // house operations of the fish techniques
    int determine_unsolved_houses_for_digit(DIMENSION k, int* out, unsigned bit);
    bool remove_from_elim_bits_in_other_dim(int count, unsigned bit, int k, int* houses, int* keep);
    // further house operations
    bool multi_digits(PUZZLE_CELL** cells, int* digits, int n, int* combination, int k);
    void transform_comb(int count, int* combination, int* out, int* list);
    int digit_pattern_for_dims(unsigned bit, int k, int house, int j, int key1, int key2);
    void remove_from_house_if_not_in_other_houses(unsigned bit, int k, int house, int j, int key1, int key2);
    bool simplify_by_restriction_for_digit_and_dims(unsigned bit, DIMENSION a, DIMENSION b);
    bool cell_sees_all_X_candidates(unsigned bit, PUZZLE_CELL* cell, DIMENSION k, int house);
    bool common_pair_elim_for_digit_and_dims(unsigned bit, DIMENSION a, int houseA, DIMENSION b, int houseB);
    bool common_pair_elim_for_digit_and_dim(unsigned bit, int k, int line);
    bool common_pair_elim();
    int find_unsolved_houses_for_digit_in_dim(int* out, unsigned bit, DIMENSION k);
    uint32_t find_unsolved_digits_in_unsolved_cells(PUZZLE_CELL** cells, int n);
    int find_unsolved_cells_across_dim(int k, int house, PUZZLE_CELL** out);
    bool check_if_cell_in_houses(PUZZLE_CELL* cell, DIMENSION k, int* houses, int n, int* combination);
    bool check_elim_bits_against_soln();
    void check_elim_bits_over_dims();
    // a cell's value in dimension k: group, row, column, or the diagonal flags (0 = on it)
    static int dim_value(const PUZZLE_CELL* cell, int k) {
        switch (k) {
            case DIM_GROUP: return cell->group;
            case DIM_ROW: return cell->row;
            case DIM_COL: return cell->col;
            case DIM_MAIN_DIAG: return cell->mainDiagonal;
            default: return cell->antiDiagonal;
        }
    }
    // number of houses of dimension k (the diagonals have house 0 only)
    static int houses_in_dim(int k) { return k >= DIM_MAIN_DIAG ? 1 : 9; }
    // dimensions the solver walks: group, row, column, and the diagonals in the X variant
    int solver_dims() const { return adjacency == ADJACENCY_X ? 5 : 3; }

    // --- brute force (Puzzle_bruteforce.cpp) ---
    bool solve_by_brute_force(FILE* out, long budget);
    void brute_force(PUZZLE_CELL* from, long deadline, FILE* out);
    uint32_t add_elim_bits();

    // --- cell forcing net (Puzzle_forcing.cpp) ---
    bool simplify_cell_forcing_net();
    bool simplify_cell_forcing_net_by_steps();
    bool some_digit_has_no_home();

    // --- fish (Puzzle_fish.cpp) ---
    // Base and cover set sizes of one franken shape.
    struct FRANKEN_PATTERN {
        int32_t baseLines;
        int32_t baseGroups;
        int32_t coverLines;
        int32_t coverGroups;
    };
    bool simplify_once_fish_methods(METHOD_TYPE m);
    bool simplify_once_rows_and_cols_for_digit(METHOD_TYPE m, unsigned bit, int nRows, int nCols, int* rows,
                                               int* cols);
    void sort_unsolved_digits(int* digits, int* counts);
    void sort_unsolved_digits(int* digits, int* counts, int house);
    // Franken fish (Puzzle_fish_franken.cpp): lists are indexed by DIMENSION
    // (groups, rows, columns).
    bool simplify_once_franken_fish_for_digit(unsigned bit, int nLines, int nGroups, int lists[3][9]);
    bool simplify_franken_defining_lines_only(unsigned bit, int nLines, int nGroups, int lists[3][9],
                                              FRANKEN_PATTERN pattern, DIMENSION d);
    bool simplify_franken_secondary_lines_only(unsigned bit, int nLines, int nGroups, int lists[3][9],
                                               FRANKEN_PATTERN pattern, DIMENSION d);
    // Finned fish (Puzzle_fish_finned.cpp).
    bool simplify_fins_rows_cols();
    void find_fin_candidates(int group, int* digits, int*& first, int*& firstOfThree);
    bool fins_rows_cols(DIMENSION d, unsigned bit, PUZZLE_CELL* finA, PUZZLE_CELL* finB);
    bool fins_rows_cols(unsigned bit, PUZZLE_CELL* finA);
    bool rows_and_cols_with_fins_for_digit(unsigned bit, DIMENSION baseKind, int nBase, int* base,
                                           DIMENSION coverKind, int nCover, int* cover, int finGroup);
    bool move_required_house_to_0_position(int house, int n, int* list);
    void remove_disallowed_house(int house, int& n, int* list);
    bool move_houses_intersecting_required_group_to_low_positions(int group, DIMENSION kind, int& n, int* list);
    int find_cells_with_candidate(unsigned bits, PUZZLE_CELL** out, int group);

    // --- almost locked sets (Puzzle_als.cpp) ---
    bool simplify_almost_locked_sets();
    bool als3();
    bool als3(PUZZLE_CELL* cell, PUZZLE_CELL* other);
    bool simplify_ALS_XZ(PUZZLE_CELL* p);
    bool do_ALS_in_dim_with_restricted_common_in_grp(DIMENSION kind, PUZZLE_CELL* p, PUZZLE_CELL* q);
    bool remove_from_elim_bits_in_neighbors(unsigned z, PUZZLE_CELL* p, ALMOST_LOCKED_SET& set);
    bool simplify_ALS_XZ(PUZZLE_CELL* q, PUZZLE_CELL* r);
    bool do_ALS_in_dim_with_restricted_common_in_grp(DIMENSION kind, PUZZLE_CELL* q, PUZZLE_CELL* r,
                                                     ALMOST_LOCKED_SET& set);
    bool remove_from_elim_bits_in_neighbors(DIMENSION kind, PUZZLE_CELL* q, PUZZLE_CELL* r, ALMOST_LOCKED_SET& set);
    bool cell_sees_all_z_candidates(unsigned z, const PUZZLE_CELL* cell, const ALMOST_LOCKED_SET& set) const;
    static bool cell_not_in_als(const PUZZLE_CELL* cell, const ALMOST_LOCKED_SET& set);

    // --- wings (Puzzle_wings.cpp) ---
    // The XY/XYZ-wing pass counts 13 or 14 itself; the ladder counts 12.
    bool simplify_XY_XYZ_wing();
    bool simplify_XY_wing(PUZZLE_CELL* pivot);
    bool simplify_XYZ_wing(PUZZLE_CELL* pivot);
    bool remove_from_elim_bits_in_neighbors(unsigned bits, PUZZLE_CELL* a, PUZZLE_CELL* b);
    bool simplify_w_wing();

    // --- chains (Puzzle_chains.cpp) ---
    // Searches mark the chain's cells in `answer` and leave every `answer` 0.
    bool simplify_x_chain_tarnel(int maxLength);
    bool x_chain_extend(unsigned bit, int kinds, int length, PUZZLE_CELL* start, PUZZLE_CELL* current, bool anyLink,
                        int maxLength, DIMENSION firstKind);
    bool simplify_x_xy_chain(METHOD_TYPE m);
    void find_possible_nodes(CHAIN_NODE nodes[kCells]);
    bool do_xy_chain(const CHAIN_NODE& a, const CHAIN_NODE& b);
    bool do_next_xy_chain_link(int length, bool first, bool looseLink, unsigned startDigit, const CHAIN_NODE& start,
                               unsigned linkDigit, const CHAIN_NODE& current);
    bool are_strongly_linked(unsigned bit, const CHAIN_NODE& node, const PUZZLE_CELL* cell) const;
    int get_dimensions_for_cell(const PUZZLE_CELL* cell, bool withGroup, DIMENSION* out) const;

    // --- solver driver (Puzzle_solver.cpp) ---
    // Bit counts of 0..1023; the candidates of a mask are set_bit_array[marks >> 1].
    static const int32_t set_bit_array[1024];
    // The ladder level tried before m (the next easier technique).
    static int lower_level(int m);
    // Runs the ladder up to and including technique m: 0 solved, 1 or 2
    // stuck, 5 cancelled; counters[] describe this solve (28: unfinished,
    // 29: clue count). An id the dispatcher does not know ends the process
    // with status 5 once the ladder reaches it.
    int solve(int m);
    int solve_by_recursion(int m);
    // One application of technique m; true when it removed a candidate.
    bool simplify(int m);
    // simplify(m), unless ladderMemo shows that m already failed on this
    // very board.
    bool simplify_remembered(int m);
    bool simplify_once_by_cells(int m);
    void reset_solver();
    bool puzzle_is_solved() const;

    // --- solution construction (Puzzle_answer.cpp) ---
    // Fills a freshly laid-out board with a random complete solution (solving
    // state); false when the search fails, is cancelled or passes deadlineMs.
    bool construct_solution();
    bool recursively_fill_cells(PUZZLE_CELL** list, uint32_t* saved);
    bool fill_from(long pos, uint32_t* saved);
    bool fill_must_stop();
    bool finish_fill_by_search();
    bool initialize_rest_of_array();
    void initialize_ordered_ptrs();
    void compare_to_first_group();
    void order_groups_by_restriction();
    void sort_ordered_ptrs();
    void initialize_first_group();
    bool set_value(PUZZLE_CELL* cell);
    bool exclude_value_from_future_cell(const PUZZLE_CELL* a, PUZZLE_CELL* b);
    bool exclude_value_from_future_cells(const PUZZLE_CELL* a, PUZZLE_CELL** list);
    bool disallow_in_future_neighbors(PUZZLE_CELL* a);

    // --- clue removal and grading (Puzzle_clues.cpp) ---
    // Column of the tries table; generation always works with QUALITY_HIGH.
    enum UI_QUALITY : int { QUALITY_LOW = 0, QUALITY_MEDIUM = 1, QUALITY_HIGH = 2 };
    // [level][map type][adjacency]: atom count, atom list, then 8 atoms of 24
    // values (min, max, technique, coefficient set, exact, tries x3, weights x16).
    static const int32_t (&clue_parameters)[10][2][2][201];
    // [set]: weight of (40 - clues), then of counters 0..26.
    static const int32_t rating_coefficients[8][28];
    // The active parameter atom of this puzzle's level and kind (24 values).
    const int32_t* active_atom() const;
    // Puzzle of `level` from the solution in the cells (solving state); both
    // arguments are ignored. Returns the target clue count, -3 when no attempt
    // rated above 0, -4 when cancelled. Frees the neighbour matrix.
    // attemptsUntilMs (steady clock, 0 for none): no new attempt starts past
    // it; the best puzzle so far stands, or -3 when there is none.
    int construct_puzzle(UI_QUALITY quality, MAP_TYPE map, int64_t attemptsUntilMs = 0);
    int make_puzzle(UI_QUALITY quality, int64_t attemptsUntilMs = 0);
    int make_solvable_puzzle();
    void set_initial_clues(int n);
    int remove_clues_returning_rating(long deadline, int passes);
    int rate_puzzle(const int32_t* c) const;
    int rate_puzzle() const { return rate_puzzle(counters); }
    void apply_mask();
    int count_mask() const;
    bool at_least_one_technique_for_difficulty(const int32_t* c) const;
    bool try_all_parameter_atoms();
    void set_symmetry();
    void build_sym_pool();
    void set_n_clues(UI_QUALITY quality);
    void add_a_clue_or_two();
    void set_center();
    void init_mask();
    bool long_run_of_clues() const;
    void destroy_solution_if_no_mask();
    void fill_house_meets_group();
    // Symmetric partner of a cell index under `symmetry` (rotation when none).
    int partner_of(int index) const { return symmetry == 0 ? index - index % 9 + 8 - index % 9 : 80 - index; }
};

static_assert(offsetof(Puzzle, colorMap) == kPuzzleBytes);
static_assert(offsetof(Puzzle, mapType) == 5220);
static_assert(offsetof(Puzzle, adjacency) == 5224);
static_assert(offsetof(Puzzle, level) == 5228);
static_assert(offsetof(Puzzle, cancelled) == kPuzzleDataBytes);

// The end of the last solve that got stuck: every technique of the ladder up
// to the solve's own (rank topRank) failed on these cells without changing
// them. A technique's result depends on the cells alone, so a later solve
// that meets the same cells skips those searches.
struct LadderMemo {
    bool valid;      // marks/given hold such an end
    bool armed;      // this solve has not yet left that board
    bool dirty;      // a failed search of this solve changed the board
    int32_t topRank;
    uint32_t marks[kCells];
    int32_t given[kCells];
    // Per digit, the cells holding it and the open ones among them where the
    // franken fish search for it last failed: the search reads nothing else
    // of the board, so it fails again on the same cells.
    uint16_t frankenFailed;
    __extension__ unsigned __int128 frankenHolds[10];
    __extension__ unsigned __int128 frankenOpen[10];
    // The same for the X-chain search of a digit (by the cells holding it),
    // [0] for turbots (length 4), [1] for the long chains.
    uint16_t chainFailed[2];
    __extension__ unsigned __int128 chainHolds[2][10];
};

// Digit number (1..9) of a single-bit solving-state digit; 0 for 0.
inline int digit_of_bit(uint32_t bit) { return bit ? __builtin_ctz(bit) : 0; }

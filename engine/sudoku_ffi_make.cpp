// The C interface for making puzzles: generation, batches, building from
// known clues, queue data, classification and recognition.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "GroupMap.h"
#include "Puzzle.h"
#include "generator.h"
#include "gridcore.h"
#include "ocr.h"
#include "puzzle_classify.h"
#include "queue_data.h"
#include "sudoku_combinations.h"
#include "sudoku_ffi_internal.h"

static_assert(sizeof(_SudokuClassifyResultNative) == 1076);
static_assert(offsetof(_SudokuClassifyResultNative, cellTechniques) == 24);
static_assert(offsetof(_SudokuClassifyResultNative, solution) == 348);
static_assert(offsetof(_SudokuClassifyResultNative, isClue) == 672);
static_assert(offsetof(_SudokuClassifyResultNative, levelName) == 996);
static_assert(offsetof(_SudokuClassifyResultNative, description) == 1012);

// The classifier's level names and their accepted aliases.
int level_name_bucket(const char* name) {
    static const struct {
        const char* name;
        int bucket;
    } table[] = {
        {"quickie", 0},  {"easy", 1},        {"moderately_easy", 2}, {"moderate", 3},    {"medium", 3},
        {"moderately_hard", 4}, {"hard", 5}, {"vicious", 6},         {"fiendish", 7},    {"expert", 7},
        {"hell", 8},     {"ultimate", 8},    {"beyond_hell", 9},     {"bruteforce", 9},
    };
    if (!name) return -1;
    for (const auto& e : table)
        if (std::strcmp(name, e.name) == 0) return e.bucket;
    return -1;
}

namespace {

// The last batch run on each thread; zero until the thread runs one.
thread_local HarvestResult t_lastHarvest{};

// Node budget of every classification in the generate fallback: unique
// puzzles need far fewer, and it keeps a cancel answered within 100 ms.
constexpr int64_t kFallbackClassifyBudget = 20000;

// The attempt loop maximises its own rating over thousands of attempts; at
// the hardest levels that can take many seconds, where the bucket search
// finds a puzzle of the level in a fraction of one. No attempt starts after
// this long; the best one so far stands, or the bucket search takes over.
constexpr int64_t kAttemptsMs = 1500;

constexpr int kDesiredDepth[2][10] = {
    {3, 3, 3, 3, 4, 5, 6, 7, 9, 11},
    {3, 3, 3, 3, 4, 6, 7, 8, 10, 12},
};

// Region ids come from imports and photos: each must be 0..8 and every
// region must have nine cells, or set-up would walk off the board.
bool groups_ok(const int groups[81]) {
    int size[9] = {0};
    for (int i = 0; i < 81; ++i) {
        if (groups[i] < 0 || groups[i] > 8) return false;
        ++size[groups[i]];
    }
    for (int g = 0; g < 9; ++g)
        if (size[g] != 9) return false;
    return true;
}

bool digits_ok(const int v[81], int lo, int hi) {
    for (int i = 0; i < 81; ++i)
        if (v[i] < lo || v[i] > hi) return false;
    return true;
}

// The pixel buffer's checks shared by the recognition exports; bytes receives
// w * h * bpp, refused when it does not fit in size_t.
bool picture_ok(const uint8_t* px, int w, int h, int bpp, size_t& bytes) {
    if (!px || bpp < 1 || bpp > 4 || w < 27 || h < 27) return false;
    size_t pixels = 0;
    if (__builtin_mul_overflow(size_t(w), size_t(h), &pixels)) return false;
    return !__builtin_mul_overflow(pixels, size_t(bpp), &bytes);
}

// Steps shared by the generating exports: forget an earlier cancel, draw the
// region map and lay out the board. False when an irregular map was asked
// for but the loader fell back to square boxes (it has printed why): filing
// such a puzzle as irregular would be wrong.
bool lay_out_random_map(Puzzle* p, int map, int adj, int32_t level) {
    p->set_cancelled(0);
    p->set_timed_out(0);
    GroupMap gm{};
    gm.mapType = map == 1 ? MAP_IRREGULAR : MAP_SQUARE;
    gm.initMap();
    if (map == 1 && gm.fellBackToSquare) return false;
    p->mapType = gm.mapType;
    p->adjacency = adj == 1 ? ADJACENCY_X : ADJACENCY_REGULAR;
    p->level = level;
    p->setup(gm.groups);
    std::memcpy(p->colorMap, gm.colorMap, sizeof p->colorMap);
    p->define_are_neighbors_array();
    p->setup_ptrs_first_in_dims();
    return true;
}

// Node bound of the check of a generated puzzle: the classification's own
// default, without its clock, so that a seed always gives the same answer.
constexpr long kGeneratedCheckNodes = 40000;

// The level the classifier gives the board's clues, as sudoku_classify_clues
// reads them; -1 for a board it does not find unique.
int classified_level(const Puzzle& p) {
    int clues[9][9], groups[9][9];
    for (int i = 0; i < 81; ++i) {
        const PUZZLE_CELL& c = p.cells[i];
        clues[i / 9][i % 9] = (c.given & 1) && c.digit > 1 ? __builtin_ctz(static_cast<unsigned>(c.digit)) : 0;
        groups[i / 9][i % 9] = c.group;
    }
    initialize_comb_routine();
    const ClassifyResult r = classify_puzzle(MAP_TYPE(p.mapType), ADJACENCY_TYPE(p.adjacency), clues, groups,
                                             kGeneratedCheckNodes);
    return r.unique ? level_name_bucket(r.name) : -1;
}

void copy_text(char* dst, size_t room, const char* src) {
    std::memset(dst, 0, room);
    if (src) std::strncpy(dst, src, room - 1);
}

}  // namespace

// ---- making puzzles ----

int sudoku_generate(Puzzle* p, int map, int adj, unsigned level, int) {
    if (!lay_out_random_map(p, map, adj, level >= 10 ? 1 : int32_t(level))) return 0;
    if (!p->construct_solution()) {
        std::fputs("sudoku_generate: construct_solution failed\n", stderr);
        return 0;
    }
    if (p->is_cancelled() || p->is_timed_out()) return 0;
    int made = p->construct_puzzle(Puzzle::QUALITY_HIGH, MAP_TYPE(p->mapType), steady_ms() + kAttemptsMs);
    // The attempts rate by the techniques of their own table, which at some
    // levels and kinds differ from the classifier's ladder: a puzzle the
    // classifier puts at another level is not what the player asked for.
    if (made > 0 && !p->is_cancelled()) {
        const int rated = classified_level(*p);
        if (rated != p->level) {
            std::fprintf(stderr, "sudoku_generate: the attempt rates at level %d, not %d\n", rated, p->level);
            made = -3;
        }
    }
    if (made <= 0) {
        std::fputs("sudoku_generate: construct_puzzle failed\n", stderr);
        if (made != -3 || p->is_cancelled()) return 0;
        // The attempts came back empty: the batch generator's search aims at
        // the level's bucket on the same map until it has one or is cancelled.
        const auto t0 = std::chrono::steady_clock::now();
        int64_t calls = 0;
        const int clues = generate_targeted_on_board(*p, p->level, kFallbackClassifyBudget, &calls);
        if (clues <= 0) return 0;
        std::fprintf(stderr, "sudoku_generate: fallback delivered level %d with %d clues (%lld classifications, %lld ms)\n",
                     p->level, clues, static_cast<long long>(calls),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - t0)
                                                .count()));
    }
    if (p->is_cancelled()) return 0;
    p->to_play_state();
    p->define_are_neighbors_array();
    return 1;
}

int sudoku_generate_solution(Puzzle* p, int map, int adj) {
    if (!lay_out_random_map(p, map, adj, 1)) return 0;
    if (!p->construct_solution()) {
        std::fputs("sudoku_generate_solution: construct_solution failed\n", stderr);
        return 0;
    }
    if (p->is_cancelled() || p->is_timed_out()) return 0;
    p->to_play_state();
    p->define_are_neighbors_array();
    return 1;
}

int sudoku_build_from_clues(Puzzle* p, int map, int adj, unsigned level, const int clues[81], const int solution[81],
                            const int groups[81], const int colorMap[9]) {
    if (!p || !clues || !solution || !groups || !colorMap) return 0;
    if (!groups_ok(groups) || !digits_ok(clues, 0, 9) || !digits_ok(solution, 1, 9)) return 0;
    p->mapType = map == 1 ? MAP_IRREGULAR : MAP_SQUARE;
    p->adjacency = adj == 1 ? ADJACENCY_X : ADJACENCY_REGULAR;
    p->level = level >= 10 ? 1 : int32_t(level);
    Matrix<int, 9> m{};
    for (int i = 0; i < 81; ++i) m[i / 9][i % 9] = groups[i];
    p->setup(m);
    std::memcpy(p->colorMap, colorMap, sizeof p->colorMap);
    for (int i = 0; i < 81; ++i) {
        p->cells[i].digit = 1 << solution[i];
        p->cells[i].given = clues[i] != 0 ? 1 : 0;
    }
    p->setup_ptrs_first_in_dims();
    p->to_play_state();
    p->define_are_neighbors_array();
    return 1;
}

// ---- batches ----

int sudoku_generate_harvest(void*, int map, int adj, int classifyBudget, int solutionDeadlineMs, unsigned seed) {
    GenParams gp{};
    gp.mapType = map == 1 ? 1 : 0;
    gp.adjacency = adj == 1 ? 1 : 0;
    gp.classifyBudget = classifyBudget;
    gp.solutionDeadlineMs = solutionDeadlineMs;
    gp.seed = seed;
    t_lastHarvest = generate_harvest(gp);
    if (!t_lastHarvest.ok) return 0;
    int mask = 0;
    for (int b = 0; b < 10; ++b)
        if (t_lastHarvest.hasBucket[b]) mask |= 1 << b;
    return mask;
}

void sudoku_harvest_solution(int out[81]) { std::memcpy(out, t_lastHarvest.solution, sizeof t_lastHarvest.solution); }

void sudoku_harvest_groupmap(int out[81]) { std::memcpy(out, t_lastHarvest.groups, sizeof t_lastHarvest.groups); }

void sudoku_harvest_colormap(int out[9]) { std::memcpy(out, t_lastHarvest.colorMap, sizeof t_lastHarvest.colorMap); }

int sudoku_harvest_clues(unsigned bucket, int out[81]) {
    if (bucket > 9 || !t_lastHarvest.hasBucket[bucket]) return -1;
    std::memcpy(out, t_lastHarvest.clues[bucket], sizeof t_lastHarvest.clues[bucket]);
    return t_lastHarvest.clueCount[bucket];
}

// ---- queue data ----

queue_data* sudoku_queue_load(const uint8_t* bytes, size_t len) { return queue_data::from_data(bytes, len); }

void sudoku_queue_free(queue_data* q) { delete q; }

int sudoku_queue_game_count(queue_data* q) { return int(q->game_count()); }

int sudoku_queue_get_game(queue_data* q, int i, uint8_t cells[5184], int colorMap[9], int* map, int* adj, int* level) {
    if (i < 0 || uint32_t(i) >= q->game_count()) return 0;
    const PuzzleData* r = q->game(uint32_t(i));
    // Records come from a file: refuse one whose fields the app would use
    // as indexes when they are out of range.
    bool fieldsOk = (r->mapType == 0 || r->mapType == 1) && (r->adjacency == 0 || r->adjacency == 1) &&
                    r->level >= 0 && r->level <= 9;
    for (int g = 0; g < 9 && fieldsOk; ++g) fieldsOk = r->colorMap[g] >= 0 && r->colorMap[g] <= 3;
    if (!fieldsOk) {
        std::fprintf(stderr, "sudoku_queue_get_game: bad record %d (map, variant, level or colour out of range)\n", i);
        return 0;
    }
    if (!check_bytes("sudoku_queue_get_game", r->cells)) return 0;
    std::memcpy(cells, r->cells, kPuzzleBytes);
    std::memcpy(colorMap, r->colorMap, sizeof r->colorMap);
    *map = r->mapType;
    *adj = r->adjacency;
    *level = r->level;
    return 1;
}

int sudoku_desired_queue_depth(unsigned map, unsigned adj, unsigned bucket) {
    if (map > 1 || adj > 1 || bucket > 9) return 3;
    return kDesiredDepth[map][bucket];
}

// ---- classification ----

int sudoku_classify_clues(const int clues[81], const int groups[81], int map, int adj,
                          _SudokuClassifyResultNative* out) {
    if (!clues || !groups || !out) return 0;
    if (!groups_ok(groups) || !digits_ok(clues, 0, 9)) return 0;
    initialize_comb_routine();
    int c[9][9], g[9][9];
    std::memcpy(c, clues, sizeof c);
    std::memcpy(g, groups, sizeof g);
    const ClassifyResult r = classify_puzzle(map == 1 ? MAP_IRREGULAR : MAP_SQUARE,
                                             adj == 1 ? ADJACENCY_X : ADJACENCY_REGULAR, c, g, 0);
    out->bucket = level_name_bucket(r.name);
    out->solveLevel = r.li;
    out->hasSolution = r.hasSolution ? 1 : 0;
    out->unique = r.unique ? 1 : 0;
    out->complete = r.complete ? 1 : 0;
    out->clueCount = r.clueCount;
    for (int i = 0; i < 81; ++i) {
        out->cellTechniques[i] = r.cellTechniques[i];
        out->solution[i] = r.solution[i];
        out->isClue[i] = r.isClue[i] ? 1 : 0;
    }
    copy_text(out->levelName, sizeof out->levelName, r.name);
    copy_text(out->description, sizeof out->description, r.description);
    return 1;
}

int sudoku_classify_handle(Puzzle* p, int map, int adj, _SudokuClassifyResultNative* out) {
    if (!p || !out) return 0;
    int clues[81], groups[81];
    for (int i = 0; i < 81; ++i) {
        clues[i] = p->cells[i].given == 1 ? p->cells[i].digit : 0;
        groups[i] = p->cells[i].group;
    }
    return sudoku_classify_clues(clues, groups, map, adj, out);
}

int sudoku_candidate_state_handle(Puzzle* p, int map, int adj, int method, int out[81]) {
    if (!p || !out) return 0;
    int clues[9][9], groups[9][9];
    for (int i = 0; i < 81; ++i) {
        clues[i / 9][i % 9] = p->cells[i].given == 1 ? p->cells[i].digit : 0;
        groups[i / 9][i % 9] = p->cells[i].group;
    }
    if (!groups_ok(&groups[0][0]) || !digits_ok(&clues[0][0], 0, 9)) return 0;
    initialize_comb_routine();
    return candidate_state_at_level(map == 1 ? MAP_IRREGULAR : MAP_SQUARE, adj == 1 ? ADJACENCY_X : ADJACENCY_REGULAR,
                                    clues, groups, METHOD_TYPE(method), out);
}

// ---- recognition ----

int sudoku_ocr_recognize(const uint8_t* px, int w, int h, int bpp, int out[81]) {
    size_t bytes = 0;
    if (!out || !picture_ok(px, w, h, bpp, bytes)) return 0;
    return ocr_recognize(px, w, h, bpp, out) ? 1 : 0;
}

int sudoku_ocr_locate(const uint8_t* px, int w, int h, int bpp, int out[4]) {
    size_t bytes = 0;
    if (!out || !picture_ok(px, w, h, bpp, bytes)) return 0;
    const size_t pixels = bytes / size_t(bpp);
    std::unique_ptr<uint8_t[], decltype(&std::free)> grey(static_cast<uint8_t*>(std::malloc(pixels)), &std::free);
    if (!grey) return 0;
    for (size_t k = 0; k < pixels; ++k) {
        const uint8_t* q = px + k * size_t(bpp);
        grey[k] = bpp < 3 ? q[0] : uint8_t((299 * q[0] + 587 * q[1] + 114 * q[2]) / 1000);
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!ocr_locate_grid(grey.get(), w, h, &left, &top, &right, &bottom)) return 0;
    out[0] = left;
    out[1] = top;
    out[2] = right;
    out[3] = bottom;
    return 1;
}

int sudoku_ocr_regions(const uint8_t* px, int w, int h, int bpp, int out[81]) {
    size_t bytes = 0;
    if (!out || !picture_ok(px, w, h, bpp, bytes)) return 0;
    return ocr_detect_regions(px, w, h, bpp, out) ? 1 : 0;
}

int sudoku_ocr_upright_turns(const uint8_t* px, int w, int h, int bpp) {
    size_t bytes = 0;
    if (!picture_ok(px, w, h, bpp, bytes)) return 0;
    return ocr_upright_turns(px, w, h, bpp);
}

int sudoku_ocr_detect_x(const uint8_t* px, int w, int h, int bpp) {
    size_t bytes = 0;
    if (!picture_ok(px, w, h, bpp, bytes)) return 0;
    return ocr_detect_x(px, w, h, bpp) ? 1 : 0;
}

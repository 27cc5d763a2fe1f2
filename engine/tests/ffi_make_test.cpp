// The C interface for making puzzles, called through the built library:
// building from clues, queue data, queue depths, harvest readers and the
// argument checks of classification and recognition.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "gridcore_so.h"
#include "queue_data.h"
#include "sudoku_ffi_internal.h"

using namespace testso;

namespace {

// Tests the calls that create, classify, queue and recognise puzzles, mostly by their return codes
// and by what they leave in the output buffers. The Grids fixture supplies one valid puzzle, which
// tests use as it is or damage in one place, and queue_blob turns it into serialized queue bytes
// through the library's own builder. Output buffers are often filled with a marker first, so that
// a value written by the call can be told from one left alone.
const std::string kClues = "..3.2.6..9..3.5..1..18.64....81.29..7.......8..67.82....26.95..8..2.3..9..5.1.3..";
const std::string kSolution = testboard::reference_solve(kClues);

// A fresh set of valid arguments for sudoku_build_from_clues, built anew wherever a test wants to
// change one entry without affecting the next case.
struct Grids {
    int clues[81], solution[81], groups[81], colors[9];
    Grids() {
        for (int i = 0; i < 81; ++i) {
            clues[i] = kClues[i] == '.' ? 0 : kClues[i] - '0';
            solution[i] = kSolution[i] - '0';
            // Numbers the 3x3 boxes row by row: cell 40 gives 40 / 27 * 3 = 3 plus 40 % 9 / 3 = 1,
            // so box 4.
            groups[i] = i / 27 * 3 + i % 9 / 3;
        }
        for (int g = 0; g < 9; ++g) colors[g] = g % 2;
    }
};

// A queue blob of play-state games made with the library itself.
std::vector<uint8_t> queue_blob(int games, int level) {
    Grids g;
    queue_data w(0, 0, unsigned(games));
    Puzzle* p = so().sudoku_new();
    // EXPECT is used because the ASSERT macros return without a value, which does not compile in a
    // function that returns a vector.
    EXPECT_EQ(so().sudoku_build_from_clues(p, 0, 0, unsigned(level), g.clues, g.solution, g.groups, g.colors), 1);
    // Every slot gets the same game, so the records differ only in their position.
    for (int i = 0; i < games; ++i) w.set_game(*p->data(), i);
    so().sudoku_free(p);
    size_t len = 0;
    const uint8_t* b = w.as_data(len);
    // The bytes are copied out while w still exists, so the result does not depend on its
    // lifetime.
    return std::vector<uint8_t>(b, b + len);
}

}  // namespace

TEST(FfiMake, BuildFromCluesMakesAPlayStatePuzzle) {
    auto& L = so();
    Grids g;
    Puzzle* p = L.sudoku_new();
    // Map type 7 is out of range and is stored as 0, and level 12 becomes 1. Neither makes the
    // build fail, unlike a bad grid.
    ASSERT_EQ(L.sudoku_build_from_clues(p, 7, 1, 12, g.clues, g.solution, g.groups, g.colors), 1);
    EXPECT_EQ(p->mapType, 0);
    EXPECT_EQ(p->adjacency, 1);
    EXPECT_EQ(p->level, 1);  // 10 or more becomes 1
    _SudokuCellNative c;
    L.sudoku_get_cell(p, 2, &c);
    EXPECT_EQ(c.digit, 3);
    EXPECT_EQ(c.given, 1);
    // Marks hold one bit per digit, so a given 3 carries 1 << 3 = 8.
    EXPECT_EQ(c.marks, 8);
    L.sudoku_get_cell(p, 0, &c);
    // An open cell also stores its solution digit; only given and the empty marks tell it from a
    // clue.
    EXPECT_EQ(c.digit, g.solution[0]);
    EXPECT_EQ(c.given, 0);
    EXPECT_EQ(c.marks, 0);
    EXPECT_EQ(L.sudoku_are_neighbors(p, 0, 80), 1);  // X: the main diagonal
    int colors[9];
    L.sudoku_get_color_map(p, colors);
    EXPECT_EQ(colors[1], 1);
    int counts[10];
    EXPECT_EQ(L.sudoku_get_state(p, counts), 0);

    // clues all 0: no clues, digits from the solution
    int none[81] = {0};
    ASSERT_EQ(L.sudoku_build_from_clues(p, 0, 0, 3, none, g.solution, g.groups, g.colors), 1);
    // With no clue given, all 81 cells still have to be filled.
    EXPECT_EQ(L.sudoku_distance(p), 81);
    L.sudoku_get_cell(p, 2, &c);
    EXPECT_EQ(c.given, 0);
    EXPECT_EQ(c.digit, 3);
    L.sudoku_free(p);
}

TEST(FfiMake, BuildAndClassifyRefuseBadGrids) {
    auto& L = so();
    Puzzle* p = L.sudoku_new();
    _SudokuClassifyResultNative out;
    // Names one entry to spoil. The field function picks the array inside the Grids it is passed,
    // so the same case can be applied to a fresh grid each time.
    struct Case {
        const char* what;
        int cell;
        int* (*field)(Grids&);
        int value;
    };
    // In the region case, cell 5 moves from box 1 to box 0. The number 0 is valid in itself, but
    // box 0 then has ten cells and box 1 eight.
    const Case cases[] = {
        {"group 9", 5, [](Grids& g) { return g.groups; }, 9},
        {"group -1", 5, [](Grids& g) { return g.groups; }, -1},
        {"region of ten cells", 5, [](Grids& g) { return g.groups; }, 0},
        {"clue 10", 7, [](Grids& g) { return g.clues; }, 10},
        {"clue -1", 7, [](Grids& g) { return g.clues; }, -1},
        {"solution 0", 7, [](Grids& g) { return g.solution; }, 0},
        {"solution 10", 7, [](Grids& g) { return g.solution; }, 10},
    };
    for (const Case& c : cases) {
        Grids g;
        c.field(g)[c.cell] = c.value;
        EXPECT_EQ(L.sudoku_build_from_clues(p, 0, 0, 1, g.clues, g.solution, g.groups, g.colors), 0) << c.what;
        // Classification takes no solution, so the cases that spoil the solution array do not
        // apply to it.
        if (c.field(g) != g.solution)
            EXPECT_EQ(L.sudoku_classify_clues(g.clues, g.groups, 0, 0, &out), 0) << c.what;
    }
    Grids g;
    EXPECT_EQ(L.sudoku_build_from_clues(p, 0, 0, 1, nullptr, g.solution, g.groups, g.colors), 0);
    EXPECT_EQ(L.sudoku_classify_clues(nullptr, g.groups, 0, 0, &out), 0);
    EXPECT_EQ(L.sudoku_classify_clues(g.clues, nullptr, 0, 0, &out), 0);
    EXPECT_EQ(L.sudoku_classify_clues(g.clues, g.groups, 0, 0, nullptr), 0);
    EXPECT_EQ(L.sudoku_classify_handle(nullptr, 0, 0, &out), 0);
    EXPECT_EQ(L.sudoku_classify_handle(p, 0, 0, nullptr), 0);
    int masks[81];
    EXPECT_EQ(L.sudoku_candidate_state_handle(nullptr, 0, 0, 1, masks), 0);
    EXPECT_EQ(L.sudoku_candidate_state_handle(p, 0, 0, 1, nullptr), 0);
    // a fresh handle holds no layout: every cell in region 0
    Puzzle* fresh = L.sudoku_new();
    // Cells that all share region 0 fail the rule of nine cells per region, so classification
    // returns 0.
    EXPECT_EQ(L.sudoku_classify_handle(fresh, 0, 0, &out), 0);
    L.sudoku_free(fresh);
    L.sudoku_free(p);
}

TEST(FfiMake, DesiredQueueDepth) {
    auto& L = so();
    const int square[10] = {3, 3, 3, 3, 4, 5, 6, 7, 9, 11};
    const int irregular[10] = {3, 3, 3, 3, 4, 6, 7, 8, 10, 12};
    // The depth depends on the map type and the bucket; both adjacency values share the same
    // table.
    for (unsigned adj = 0; adj < 2; ++adj)
        for (unsigned b = 0; b < 10; ++b) {
            EXPECT_EQ(L.sudoku_desired_queue_depth(0, adj, b), square[b]);
            EXPECT_EQ(L.sudoku_desired_queue_depth(1, adj, b), irregular[b]);
        }
    EXPECT_EQ(L.sudoku_desired_queue_depth(1, 0, 9), 12);
    EXPECT_EQ(L.sudoku_desired_queue_depth(0, 1, 9), 11);
    // A map type or adjacency above 1, or a bucket above 9, falls back to 3, the smallest depth in
    // the tables.
    EXPECT_EQ(L.sudoku_desired_queue_depth(2, 0, 0), 3);
    EXPECT_EQ(L.sudoku_desired_queue_depth(0, 2, 9), 3);
    EXPECT_EQ(L.sudoku_desired_queue_depth(0, 0, 10), 3);
}

TEST(FfiMake, QueueLoadAndGames) {
    auto& L = so();
    auto b = queue_blob(2, 4);
    queue_data* q = L.sudoku_queue_load(b.data(), b.size());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(L.sudoku_queue_game_count(q), 2);
    // The 0xEE bytes and the -1 values below show whether a refused index leaves the outputs
    // alone.
    std::vector<uint8_t> cells(5184, 0xEE);
    int colors[9] = {0}, map = -1, adj = -1, level = -1;
    // Valid indexes run from 0 to count - 1, so with two games both 2 and -1 are refused.
    EXPECT_EQ(L.sudoku_queue_get_game(q, 2, cells.data(), colors, &map, &adj, &level), 0);
    EXPECT_EQ(L.sudoku_queue_get_game(q, -1, cells.data(), colors, &map, &adj, &level), 0);
    EXPECT_EQ(level, -1);
    EXPECT_EQ(cells[0], 0xEE);
    ASSERT_EQ(L.sudoku_queue_get_game(q, 1, cells.data(), colors, &map, &adj, &level), 1);
    EXPECT_EQ(map, 0);
    EXPECT_EQ(adj, 0);
    EXPECT_EQ(level, 4);
    EXPECT_EQ(colors[1], 1);
    // The blob is an 80-byte header followed by records of 5232 bytes, so game 1 starts at byte
    // 5312. Its first 5184 bytes are the 81 cells of 64 bytes.
    EXPECT_EQ(std::memcmp(cells.data(), b.data() + 80 + 5232, 5184), 0);
    L.sudoku_queue_free(q);
    L.sudoku_queue_free(nullptr);
    // A blob that is one byte short is refused as a whole at load time.
    b.pop_back();
    EXPECT_EQ(L.sudoku_queue_load(b.data(), b.size()), nullptr);
}

TEST(FfiMake, QueueRecordsOutOfRangeAreRefused) {
    auto& L = so();
    struct Case {
        const char* what;
        size_t offset;  // within the record
        int32_t value;
    };
    // Offsets follow the record layout: cells fill bytes 0 to 5183, nine colour ints follow up to
    // 5219, then come map type at 5220, variant at 5224 and level at 5228.
    const Case cases[] = {
        {"group 9", 0, 9},        {"digit 12", 40, 12},  {"colour 4", 5184, 4},
        {"map type 2", 5220, 2},  {"variant -1", 5224, -1}, {"level 10", 5228, 10},
    };
    for (const Case& c : cases) {
        auto b = queue_blob(1, 2);
        std::memcpy(b.data() + 80 + c.offset, &c.value, 4);
        queue_data* q = L.sudoku_queue_load(b.data(), b.size());
        ASSERT_NE(q, nullptr) << c.what;  // records are checked when taken out
        std::vector<uint8_t> cells(5184);
        int colors[9], map, adj, level;
        testing::internal::CaptureStderr();
        EXPECT_EQ(L.sudoku_queue_get_game(q, 0, cells.data(), colors, &map, &adj, &level), 0) << c.what;
        EXPECT_NE(testing::internal::GetCapturedStderr(), "") << c.what;
        L.sudoku_queue_free(q);
    }
}

TEST(FfiMake, HarvestReadersOnAThreadWithoutABatch) {
    auto& L = so();
    // A new thread is used so that no batch has been run on it before the readers are called.
    std::thread t([&] {
        int out[81];
        // Filling with 0x55 first proves that the zeros seen afterwards were written by the
        // reader.
        std::memset(out, 0x55, sizeof out);
        L.sudoku_harvest_solution(out);
        for (int v : out) EXPECT_EQ(v, 0);
        std::memset(out, 0x55, sizeof out);
        L.sudoku_harvest_groupmap(out);
        for (int v : out) EXPECT_EQ(v, 0);
        int colors[9];
        std::memset(colors, 0x55, sizeof colors);
        L.sudoku_harvest_colormap(colors);
        for (int v : colors) EXPECT_EQ(v, 0);
        std::memset(out, 0x55, sizeof out);
        // Without a batch, valid buckets and out-of-range ones alike give -1. Unlike the readers
        // above, this one leaves the buffer as it was.
        for (unsigned b : {0u, 9u, 10u, unsigned(-1)}) EXPECT_EQ(L.sudoku_harvest_clues(b, out), -1);
        EXPECT_EQ(out[0], 0x55555555);
    });
    // The thread must be joined before t is destroyed, since destroying a joinable std::thread
    // ends the program.
    t.join();
}

TEST(FfiMake, RecognitionArgumentChecks) {
    auto& L = so();
    // Sized for four bytes per pixel, so the same all-white buffer is also large enough for the
    // smaller formats tried below.
    std::vector<uint8_t> px(100 * 100 * 4, 255);
    int out[81];
    int box[4] = {-7, -7, -7, -7};
    struct Case {
        int w, h, bpp;
    };
    // Each entry has one bad argument: a side of 26 pixels, a negative width, or a pixel size
    // outside 1 to 4.
    const Case refused[] = {{26, 100, 4}, {100, 26, 4}, {100, 100, 5}, {100, 100, 0}, {100, 100, -1}, {-100, 100, 4}};
    for (const Case& c : refused) {
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(L.sudoku_ocr_recognize(px.data(), c.w, c.h, c.bpp, out), 0);
        EXPECT_EQ(out[0], 0x55555555);
        EXPECT_EQ(L.sudoku_ocr_locate(px.data(), c.w, c.h, c.bpp, box), 0);
        EXPECT_EQ(L.sudoku_ocr_regions(px.data(), c.w, c.h, c.bpp, out), 0);
        EXPECT_EQ(out[0], 0x55555555);
        EXPECT_EQ(L.sudoku_ocr_detect_x(px.data(), c.w, c.h, c.bpp), 0);
    }
    EXPECT_EQ(L.sudoku_ocr_recognize(nullptr, 100, 100, 4, out), 0);
    EXPECT_EQ(L.sudoku_ocr_recognize(px.data(), 100, 100, 4, nullptr), 0);
    EXPECT_EQ(L.sudoku_ocr_locate(px.data(), 100, 100, 4, nullptr), 0);
    EXPECT_EQ(L.sudoku_ocr_regions(px.data(), 100, 100, 4, nullptr), 0);
    EXPECT_EQ(L.sudoku_ocr_detect_x(nullptr, 100, 100, 4), 0);
    // a blank picture: valid input in which nothing is found
    for (int bpp = 1; bpp <= 4; ++bpp) {
        std::memset(out, 0x55, sizeof out);
        // Recognition succeeds on a blank picture and reports 81 zeros, whereas locating the grid
        // returns 0 and leaves the box unchanged.
        EXPECT_EQ(L.sudoku_ocr_recognize(px.data(), 100, 100, bpp, out), 1);
        for (int v : out) EXPECT_EQ(v, 0);
        EXPECT_EQ(L.sudoku_ocr_locate(px.data(), 100, 100, bpp, box), 0);
        EXPECT_EQ(box[0], -7);
        std::memset(out, 0x55, sizeof out);
        // The return value is 0 as for refused arguments, but here the output has been cleared; a
        // refusal leaves it untouched.
        EXPECT_EQ(L.sudoku_ocr_regions(px.data(), 100, 100, bpp, out), 0);
        for (int v : out) EXPECT_EQ(v, 0);
        EXPECT_EQ(L.sudoku_ocr_detect_x(px.data(), 100, 100, bpp), 0);
    }
}

TEST(FfiMake, LevelNamesToBuckets) {
    struct Case {
        const char* name;
        int bucket;
    };
    // Several buckets have two names, such as moderate and medium for 3. An unknown name or a null
    // pointer gives -1, which is no bucket.
    const Case cases[] = {{"quickie", 0},     {"easy", 1},      {"moderately_easy", 2}, {"moderate", 3},
                          {"medium", 3},      {"moderately_hard", 4}, {"hard", 5},      {"vicious", 6},
                          {"fiendish", 7},    {"expert", 7},    {"hell", 8},            {"ultimate", 8},
                          {"beyond_hell", 9}, {"bruteforce", 9}, {"unsolvable", -1},    {"", -1},
                          {nullptr, -1}};
    for (const Case& c : cases) EXPECT_EQ(level_name_bucket(c.name), c.bucket) << (c.name ? c.name : "null");
}

TEST(FfiMake, ClassificationRecord) {
    auto& L = so();
    Grids g;
    _SudokuClassifyResultNative r;
    // The marker bytes make the later padding checks meaningful: the rest of each text field must
    // have been zeroed, not just ended with one terminator.
    std::memset(&r, 0x55, sizeof r);
    // every cell given: trivially complete and unique
    ASSERT_EQ(L.sudoku_classify_clues(g.solution, g.groups, 0, 0, &r), 1);
    EXPECT_EQ(r.bucket, 0);
    EXPECT_EQ(r.solveLevel, -1);
    EXPECT_EQ(r.hasSolution, 1);
    EXPECT_EQ(r.unique, 1);
    EXPECT_EQ(r.complete, 1);
    EXPECT_EQ(r.clueCount, 81);
    EXPECT_EQ(r.cellTechniques[5], -2);
    EXPECT_EQ(r.solution[5], g.solution[5]);
    EXPECT_EQ(r.isClue[5], 1);
    EXPECT_STREQ(r.levelName, "quickie");
    EXPECT_STREQ(r.description, "Trivial (all given)");
    for (size_t k = std::strlen(r.levelName); k < sizeof r.levelName; ++k) EXPECT_EQ(r.levelName[k], 0);
    for (size_t k = std::strlen(r.description); k < sizeof r.description; ++k) EXPECT_EQ(r.description[k], 0);

    // a repeated digit: no solution, and the clues come back as the solution
    g.clues[0] = g.clues[2];
    // Cells 0 and 2 share a row and now both hold 3. The call still returns 1, because an
    // unsolvable grid is a valid result and not a bad argument.
    ASSERT_EQ(L.sudoku_classify_clues(g.clues, g.groups, 0, 0, &r), 1);
    EXPECT_EQ(r.bucket, -1);
    EXPECT_STREQ(r.levelName, "unsolvable");
    EXPECT_EQ(r.hasSolution, 0);
    EXPECT_EQ(r.unique, 0);
    EXPECT_EQ(r.solution[0], g.clues[2]);
    // The record is reused from the first call, where every cell was a clue, so a 0 here shows
    // that the flags are written afresh.
    EXPECT_EQ(r.isClue[1], 0);

    // through a handle: its clues and regions
    Grids h;
    Puzzle* p = L.sudoku_new();
    // Using the solution as clues makes all 81 cells given, so the handle must classify like the
    // full grid above.
    ASSERT_EQ(L.sudoku_build_from_clues(p, 0, 0, 1, h.solution, h.solution, h.groups, h.colors), 1);
    ASSERT_EQ(L.sudoku_classify_handle(p, 0, 0, &r), 1);
    EXPECT_EQ(r.clueCount, 81);
    EXPECT_EQ(r.bucket, 0);
    int masks[81];
    ASSERT_EQ(L.sudoku_candidate_state_handle(p, 0, 0, 1, masks), 1);
    // A filled cell has its own digit as its only candidate: a 3 gives mask 8.
    for (int i = 0; i < 81; ++i) EXPECT_EQ(masks[i], 1 << h.solution[i]) << i;
    L.sudoku_free(p);
}

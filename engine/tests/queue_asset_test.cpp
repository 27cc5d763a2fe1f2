// The shipped queue asset: loads through the library, holds at least the
// desired depth of every kind, every game re-classifies as unique in its
// bucket, and no two games share a canonical form.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gridcore_so.h"
#include "puzzle_canonical.h"
#include "puzzle_classify.h"

using namespace testso;

namespace {

// An empty result is the one failure signal: a missing or empty file, a failed init and a damaged
// stream all return it, and the test asserts on it.
std::vector<uint8_t> inflate_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> z((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> out;
    if (z.empty()) return out;
    // Zeroed because inflateInit reads the allocator fields; null ones select zlib's own
    // allocator.
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return out;
    s.next_in = z.data();
    s.avail_in = uInt(z.size());
    uint8_t chunk[1 << 16];
    int rc = Z_OK;
    // A truncated file cannot spin here: once input runs out with no progress possible, inflate
    // returns Z_BUF_ERROR, which ends the loop.
    while (rc == Z_OK) {
        s.next_out = chunk;
        s.avail_out = sizeof chunk;
        rc = inflate(&s, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - s.avail_out));
    }
    inflateEnd(&s);
    // Bytes inflated before an error are dropped, so a partial asset never reaches the loader.
    if (rc != Z_STREAM_END) out.clear();
    return out;
}

}  // namespace

TEST(QueueAsset, EveryKindFullUniqueAndDistinct) {
    auto& L = so();
    std::vector<uint8_t> blob = inflate_file(QUEUE_ASSET_PATH);
    ASSERT_FALSE(blob.empty()) << QUEUE_ASSET_PATH;
    queue_data* q = L.sudoku_queue_load(blob.data(), blob.size());
    ASSERT_NE(q, nullptr);
    const int n = L.sudoku_queue_game_count(q);
    int count[2][2][10] = {};
    std::set<std::string> keys;
    std::vector<uint8_t> cells(5184);
    for (int i = 0; i < n; ++i) {
        int colors[9], map = -1, adj = -1, level = -1;
        ASSERT_EQ(L.sudoku_queue_get_game(q, i, cells.data(), colors, &map, &adj, &level), 1) << i;
        // The three values index directly, so map and adj must be 0 or 1 and level 0 to 9.
        ++count[map][adj][level];
        const PUZZLE_CELL* c = reinterpret_cast<const PUZZLE_CELL*>(cells.data());
        int clues[81], groups[81], square = 0;
        for (int k = 0; k < 81; ++k) {
            // play state: clues carry their own digit's mark, open cells are blank
            clues[k] = c[k].given == 1 ? c[k].digit : 0;
            groups[k] = c[k].group;
            EXPECT_EQ(c[k].marks, c[k].given ? 1u << c[k].digit : 0u) << i;
            EXPECT_EQ(c[k].answer, 0);
            EXPECT_EQ(c[k].small, 0);
            // The right side is the 3x3 box number: k = 40 gives 40 / 27 * 3 + 4 / 3 = 3 + 1 = 4.
            // A sum of 81 means every cell's group is its box.
            square += c[k].group == k / 27 * 3 + k % 9 / 3;
        }
        // Checked both ways: map type 0 must have the plain boxes, and type 1 must differ from
        // them in at least one cell.
        EXPECT_EQ(square == 81, map == 0) << "game " << i << " region map does not fit its map type";
        _SudokuClassifyResultNative r;
        ASSERT_EQ(L.sudoku_classify_clues(clues, groups, map, adj, &r), 1);
        EXPECT_EQ(r.unique, 1) << "game " << i;
        EXPECT_EQ(r.bucket, level) << "game " << i << " " << r.levelName;
        int cc[9][9], gg[9][9], oc[9][9], og[9][9];
        for (int k = 0; k < 81; ++k) cc[k / 9][k % 9] = clues[k], gg[k / 9][k % 9] = groups[k];
        canonical_form(cc, gg, oc, og, nullptr, nullptr);
        // The length is passed explicitly because the ints contain zero bytes. Appending the
        // groups keeps equal digits on different region maps apart.
        std::string key(reinterpret_cast<const char*>(oc), sizeof oc);
        key.append(reinterpret_cast<const char*>(og), sizeof og);
        EXPECT_TRUE(keys.insert(key).second) << "game " << i << " repeats an earlier one";
    }
    L.sudoku_queue_free(q);
    // Surplus games are fine; only a combination below its desired depth fails.
    for (int map = 0; map < 2; ++map)
        for (int adj = 0; adj < 2; ++adj)
            for (int b = 0; b < 10; ++b)
                EXPECT_GE(count[map][adj][b], L.sudoku_desired_queue_depth(map, adj, b))
                    << map << "/" << adj << " bucket " << b;
}

/*
 * Checks how a packed map record becomes a full 9 by 9 region map and how its regions are
 * coloured. Records are built by hand with two labels per byte, random draws are fixed in advance,
 * and the result is compared with maps worked out cell by cell. Unpacking completes the stored
 * part by symmetry, turns it, and renumbers the labels from 0; colouring then merges symmetric
 * partners and colours the merged graph. The loading tests write small map files to a temporary
 * directory and compare the exact text on stderr. The group-maps directory is process-wide state,
 * so tests that set it put it back to null.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

#include "Filenames_cli.h"
#include "FourColorMap.h"
#include "GroupMap.h"
#include "board_helpers.h"
#include "glibc_compat.h"

using testboard::box_map;
using testboard::map_from_string;

namespace {

// Pins the next arc4random_uniform draws (small bounds take a word modulo
// the bound): draws happen in the order given.
void pin_draws(std::vector<uint32_t> draws) {
    // The pool hands out its last word first, so the draws are stored in reverse to come out in
    // the order given.
    std::vector<uint32_t> words(draws.rbegin(), draws.rend());
    arc4random_pool_inject(words.data(), static_cast<int>(words.size()));
}

std::string map_string(const Matrix<int, 9>& m) {
    std::string s;
    for (auto& row : m)
        for (int v : row) s += static_cast<char>('0' + v);
    return s;
}

// Packs cells 1..2n of a label string (labels '1'..'9', or any nibble as hex).
void pack(GroupMap& g, const std::string& labels, int n) {
    // Cell 0 is left out because unpacking takes it as label 1. Byte i holds cell 2i+1 in the high
    // half and cell 2i+2 in the low half: for the box map below, cells 5 and 6 are 3 and 5, giving
    // 0x35.
    g.compressize = n;
    // Reading a label as hex lets a test pack values that are no label, such as 0 or c.
    auto nib = [&](int i) { return std::stoi(std::string(1, labels[i]), nullptr, 16); };
    for (int i = 0; i < n; ++i) g.packed[i] = static_cast<uint8_t>(nib(2 * i + 1) << 4 | nib(2 * i + 2));
}

// The box map stored as "ROT": label 9 for the centre, pairs 1/2, 3/4, 5/6, 7/8.
const std::string kBoxRot =
    "111333555"
    "111333555"
    "111333555"
    "777999888"
    "777999888"
    "777999888"
    "666444222"
    "666444222"
    "666444222";

}  // namespace

// With 20 bytes the record stops at cell 40. Cell 40 + k is filled from cell 40 - k with the
// partner label, and the finished map is then renumbered in reading order, which is why it equals
// box_map() exactly.
TEST(GroupMapExpand, RotationCompletionGivesPartnerLabels) {
    GroupMap g{};
    g.symmetry = 1;
    pack(g, kBoxRot, 20);
    pin_draws({0});  // no turn
    ASSERT_TRUE(g.binaryToIntegerMap());
    EXPECT_EQ(g.groups, box_map());
    EXPECT_TRUE(g.mapIsSquareBoxes());

    // Before relabelling: 9 stays 9, 1 and 2 swap, 7 and 8 swap.
    GroupMap h{};
    // Calling the completion step directly keeps labels 1 to 9 visible. Cell 42, for example,
    // takes its label from cell 38, where 7 becomes 8.
    h.symmetry = 1;
    for (int i = 0; i <= 40; ++i) h.groups[i / 9][i % 9] = kBoxRot[i] - '0';
    // The completion also draws a turn, so it has to be pinned here too.
    pin_draws({0});
    h.fillOutRotationalMap(41);
    for (int i = 41; i < 81; ++i) EXPECT_EQ(h.groups[i / 9][i % 9], kBoxRot[i] - '0') << i;
}

TEST(GroupMapExpand, RotationTurns) {
    // A half-turn symmetric map that no turn leaves unchanged.
    const std::string stored =
        "111133335"
        "111333555"
        "117735556"
        "777799558"
        "889999977";
    // Draws 0 to 3 mean: leave as is, turn clockwise, transpose, swap left and right. A half turn
    // would give a half-turn symmetric map its own partition back, so these four cover all eight
    // turns and reflections of it.
    for (uint32_t t = 0; t < 4; ++t) {
        GroupMap g{};
        g.symmetry = 1;
        for (int i = 0; i <= 40; ++i) g.groups[i / 9][i % 9] = stored[i] - '0';
        pin_draws({0});
        g.fillOutRotationalMap(41);
        const Matrix<int, 9> before = g.groups;
        pin_draws({t});
        // With 81 cells already set there is nothing to complete, so this call only applies the
        // turn.
        g.fillOutRotationalMap(81);
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) {
                int from = t == 0 ? before[r][c] : t == 1 ? before[8 - c][r] : t == 2 ? before[c][r] : before[r][8 - c];
                ASSERT_EQ(g.groups[r][c], from) << "turn " << t << " at " << r << "," << c;
            }
    }
}

// Calls fillOutMirrorMap directly, so only the label arithmetic and the turn are tested; the
// nine-cells-per-region check in binaryToIntegerMap plays no part.
TEST(GroupMapExpand, MirrorCompletionAndQuarterTurn) {
    // Rows 0..4 stored; the labels of row 4 (1, 3, 5) are their own image,
    // any other label L becomes L + 1 in rows 5..8.
    const std::string stored =
        "111111222"
        "113322222"
        "113334444"
        "333554444"
        "333555111";
    GroupMap g{};
    g.symmetry = 0;
    pack(g, stored, 22);
    // The argument 45 below promises that rows 0 to 4 are already in place.
    for (int i = 0; i < 45; ++i) g.groups[i / 9][i % 9] = stored[i] - '0';
    pin_draws({0});  // clockwise
    g.fillOutMirrorMap(45);
    // Before the turn row 8 - r mirrors row r; turned clockwise, new (r, c)
    // comes from old (8 - c, r).
    Matrix<int, 9> unturned{};
    for (int i = 0; i < 45; ++i) unturned[i / 9][i % 9] = stored[i] - '0';
    for (int r = 5; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            // A region that reaches row 4 lies across the mirror line and keeps its label. Row 5
            // comes from row 3, so 333554444 turns into 333555555.
            int L = unturned[8 - r][c];
            unturned[r][c] = (L == 1 || L == 3 || L == 5) ? L : L + 1;
        }
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) EXPECT_EQ(g.groups[r][c], unturned[8 - c][r]);
    // Counter-clockwise: new (r, c) from old (c, 8 - r).
    GroupMap h{};
    // The same half map is completed again, because the first call has already turned g.
    for (int i = 0; i < 45; ++i) h.groups[i / 9][i % 9] = stored[i] - '0';
    pin_draws({1});
    h.fillOutMirrorMap(45);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) EXPECT_EQ(h.groups[r][c], unturned[c][8 - r]);
}

TEST(GroupMapExpand, NonRecordIsOnlyTurned) {
    GroupMap g{};
    g.symmetry = 2;
    std::string labels;
    for (int i = 0; i < 81; ++i) labels += kBoxRot[i];
    // 40 bytes carry cells 1 to 80, so with cell 0 the map is complete and symmetry 2 has no
    // partner rule to apply.
    pack(g, labels, 40);
    pin_draws({1});
    ASSERT_TRUE(g.binaryToIntegerMap());
    // The box partition looks the same after any turn or reflection, so this holds whatever the
    // draw selects.
    EXPECT_TRUE(g.mapIsSquareBoxes());
}

TEST(GroupMapExpand, RenumberAndBoxTest) {
    Matrix<int, 9> m = box_map();
    // Ids are renumbered by first appearance in reading order: 4 is met first and becomes 0, then
    // 2 becomes 1.
    m[0][0] = 4, m[0][1] = 4, m[0][2] = 2;
    GroupMap::renumberGroupMap(m);
    EXPECT_EQ(m[0][0], 0);
    EXPECT_EQ(m[0][1], 0);
    EXPECT_EQ(m[0][2], 1);

    GroupMap g{};
    // The box test has to compare partitions and not ids, so reversed numbering must still count
    // as the box map.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) g.groups[r][c] = 8 - box_map()[r][c];  // other ids, same partition
    EXPECT_TRUE(g.mapIsSquareBoxes());
    // Swaps a cell of box 0 with one of box 1. Both regions keep nine cells, so only a test of
    // shape can notice the change.
    std::swap(g.groups[0][2], g.groups[0][3]);
    EXPECT_FALSE(g.mapIsSquareBoxes());
}

TEST(GroupMapExpand, BadRecordsAreRefused) {
    struct Case {
        const char* what;
        std::string labels;  // hex nibbles, cells 0..40 (cell 0 is always 1)
    };
    std::string zero = kBoxRot, high = kBoxRot, unbalanced = kBoxRot;
    zero[5] = '0';
    high[7] = 'c';
    // Cell 30 moves from label 9 to label 1, and completion copies the change to cell 50 as label
    // 2. Labels 1 and 2 then have ten cells and label 9 has seven.
    unbalanced[30] = '1';
    const Case cases[] = {{"nibble 0", zero}, {"label 12", high}, {"unbalanced", unbalanced}};
    for (const Case& k : cases) {
        GroupMap g{};
        g.symmetry = 1;
        pack(g, k.labels, 20);
        EXPECT_FALSE(g.binaryToIntegerMap()) << k.what;
    }
    // A record too short for its symmetry leaves cells unset.
    GroupMap g{};
    g.symmetry = 0;
    // Five bytes reach cell 10 only, while the mirror rule reads all of rows 0 to 4.
    pack(g, kBoxRot, 5);
    EXPECT_FALSE(g.binaryToIntegerMap());
}

TEST(GroupMapExpand, ReduceAndAdjacency) {
    // Half-turn rule: boxes 0/8, 1/7, 2/6, 3/5 merge, 4 stays: five groups.
    GroupMap g{};
    g.symmetry = 1;
    Matrix<int, 9> m = box_map();
    g.reduceGroupMap(m);
    // Merging leaves holes in the ids, so the count of nodes as largest id plus one is right only
    // after renumbering.
    GroupMap::renumberGroupMap(m);
    int nodes = 0;
    for (auto& row : m)
        for (int v : row) nodes = std::max(nodes, v + 1);
    EXPECT_EQ(nodes, 5);
    EXPECT_EQ(m[0][0], m[8][8]);
    EXPECT_EQ(m[3][0], m[3][8]);
    // Mirror rule: 0/2, 3/5, 6/8 merge.
    g.symmetry = 0;
    m = box_map();
    g.reduceGroupMap(m);
    // Without renumbering, the ids themselves mean nothing here; only equality between cells is
    // compared.
    EXPECT_EQ(m[0][0], m[0][8]);
    EXPECT_EQ(m[8][0], m[8][8]);
    EXPECT_NE(m[0][0], m[8][0]);

    bool adj[9][9];
    GroupMap::fillAdjacencyMatrix(adj, box_map());
    EXPECT_TRUE(adj[0][1] && adj[1][0] && adj[0][3]);
    EXPECT_FALSE(adj[0][4]);  // corner contact only
    // A region must not count as its own neighbour, or no colouring could exist.
    EXPECT_FALSE(adj[4][4]);
}

TEST(GroupMapInit, SquareMapReadsNoFile) {
    GroupMap g{};
    g.mapType = 0;
    // A directory that does not exist turns any attempt to read a file into a line on stderr,
    // which the silence check below would catch.
    set_group_maps_dir("/nonexistent-dir-for-tests");
    testing::internal::CaptureStderr();
    g.initMap();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g.groups, box_map());
    std::vector<int> cm(g.colorMap, g.colorMap + 9);
    // Both checkerboards are accepted because the starting colour is drawn at random.
    EXPECT_TRUE(cm == std::vector<int>({1, 0, 1, 0, 1, 0, 1, 0, 1}) || cm == std::vector<int>({0, 1, 0, 1, 0, 1, 0, 1, 0}));
    set_group_maps_dir(nullptr);
}

namespace {

// Writes all 15 map files into dir, each holding the one record given.
void write_map_files(const std::string& dir, const char* word, int compressize, const std::vector<uint8_t>& record) {
    char header[81];
    std::snprintf(header, sizeof header, "SGM0.001%s%2d%10d", word, compressize, 1);
    // Tag 8, word 3, size 2 and count 10 characters make 23. The header is then padded to 80
    // bytes, where the records begin.
    std::string raw(header, 23);
    raw.resize(80, ' ');
    raw.append(record.begin(), record.end());
    uLongf zlen = compressBound(raw.size());
    std::vector<uint8_t> z(zlen);
    ASSERT_EQ(compress2(z.data(), &zlen, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9), Z_OK);
    // All files get the same content, so the outcome does not depend on which one the draw
    // selects.
    for (const char* stem : jigsawGroupMapFilenames) {
        FILE* f = std::fopen((dir + "/" + stem + ".z").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(z.data(), 1, zlen, f);
        std::fclose(f);
    }
}

std::string temp_dir(const char* name) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    // The caller removes it.
    auto d = std::filesystem::temp_directory_path() / (std::string("gridcore_") + name + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d.string();
}

}  // namespace

TEST(GroupMapInit, FallsBackToTheBoxesAfterFourLostAttempts) {
    struct Case {
        const char* what;
        std::string labels;
        const char* line;
    };
    std::string bad = kBoxRot;
    // Cell 9 is the high half of byte 4; label 0 there makes unpacking fail.
    bad[9] = '0';
    const Case cases[] = {
        {"box map", kBoxRot, "GroupMap: loaded map %d is the square box map; retrying\n"},
        {"bad labels", bad, "GroupMap: loaded map %d is not nine regions of nine cells; retrying\n"},
    };
    for (const Case& k : cases) {
        // Both names start with b, so the second letter decides: o for the box map, a for bad
        // labels.
        const std::string dir = temp_dir(k.what[0] == 'b' && k.what[1] == 'o' ? "box" : "bad");
        GroupMap packer{};
        pack(packer, k.labels, 20);
        write_map_files(dir, "ROT", 20, std::vector<uint8_t>(packer.packed, packer.packed + 20));
        set_group_maps_dir(dir.c_str());
        GroupMap g{};
        g.mapType = 1;
        testing::internal::CaptureStderr();
        g.initMap();
        std::string err = testing::internal::GetCapturedStderr();
        std::string expected;
        char line[200];
        // Attempts are numbered 0 to 3 in the printed lines, and k.line serves as the format
        // string.
        for (int a = 0; a < 4; ++a) {
            std::snprintf(line, sizeof line, k.line, a);
            expected += line;
        }
        expected +=
            "GroupMap: *** could not load an irregular map after 4 attempts; falling back to the SQUARE box map. "
            "Any puzzle generated now is a SQUARE puzzle and must not be filed as irregular. ***\n";
        EXPECT_EQ(err, expected) << k.what;
        EXPECT_EQ(g.groups, box_map());
        EXPECT_EQ(g.fellBackToSquare, 1);
        // mapType still says irregular after the fallback, so fellBackToSquare is the field that
        // tells a caller the map is square.
        EXPECT_EQ(g.mapType, 1);
        EXPECT_EQ(g.symmetry, 1);
        // Boxes coloured the irregular way, partners by the half-turn rule.
        EXPECT_EQ(g.colorMap[0], g.colorMap[8]);
        EXPECT_EQ(g.colorMap[1], g.colorMap[7]);
        EXPECT_EQ(g.colorMap[3], g.colorMap[5]);
        std::filesystem::remove_all(dir);
    }
    set_group_maps_dir(nullptr);
}

TEST(FourColorMap, ColoursSmallGraphs) {
    bool adj[9][9] = {};
    // Four nodes that all touch need four colours, so three must fail. Nodes 4 to 8 lie beyond the
    // count passed in.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) adj[a][b] = a != b;  // four nodes all touching
    int colors[9];
    FourColorMap f{};
    EXPECT_FALSE(f.mapColorsToNodes(3, 4, colors, adj));
    ASSERT_TRUE(f.mapColorsToNodes(4, 4, colors, adj));
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) EXPECT_NE(colors[a], colors[b]);
    EXPECT_FALSE(f.mapColorsToNodes(0, 4, colors, adj));
}

TEST(FourColorMap, SquareCheckerboard) {
    int seen[2] = {};
    // With a fair draw, 40 runs that all start with the same colour would come up about once in
    // 2^39.
    for (int run = 0; run < 40; ++run) {
        GroupMap g{};
        g.mapType = 0;
        g.groups = box_map();
        g.makeColorMap();
        // Boxes that share a side have ids 1 or 3 apart, so one is odd and the other even; parity
        // alone gives the checkerboard.
        for (int r = 0; r < 9; ++r) ASSERT_EQ(g.colorMap[r], (r % 2 == 0) ? g.colorMap[0] : 1 - g.colorMap[0]);
        ++seen[g.colorMap[0]];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

TEST(FourColorMap, PartnersShareAColourAndTouchingRegionsDiffer) {
    // Box map under the half-turn rule: five nodes.
    for (int run = 0; run < 40; ++run) {
        GroupMap g{};
        g.mapType = 1;
        g.symmetry = 1;
        g.groups = box_map();
        g.makeIrregColorMap();
        EXPECT_EQ(g.colorMap[0], g.colorMap[8]);
        EXPECT_EQ(g.colorMap[1], g.colorMap[7]);
        EXPECT_EQ(g.colorMap[2], g.colorMap[6]);
        EXPECT_EQ(g.colorMap[3], g.colorMap[5]);
        bool adj[9][9];
        // Checked on the nine separate boxes: the colour found for a merged pair must still differ
        // from the neighbours of both partners.
        GroupMap::fillAdjacencyMatrix(adj, g.groups);
        for (int a = 0; a < 9; ++a) {
            ASSERT_GE(g.colorMap[a], 0);
            ASSERT_LE(g.colorMap[a], 3);
            for (int b = 0; b < 9; ++b)
                if (adj[a][b]) EXPECT_NE(g.colorMap[a], g.colorMap[b]);
        }
    }
}

// A map using only colours 0 to 2 gains colour 3. In the first case colour 0 lies on regions 0, 2,
// 4 and 8; recolouring the partners 0 and 8 leaves it on two. With 3/3/3 the centre changes alone,
// since it is its own partner under the half turn.
TEST(FourColorMap, FourthColourGoesToCornersOrCentre) {
    struct Case {
        int symmetry;
        int colours[9];
        int expectChanged[2];  // regions that take the missing colour (-1: none)
    };
    // Box map: region of cell 0 is 0, of cell 8 is 2, of cell 80 is 8, of cell 40 is 4.
    const Case cases[] = {
        {1, {0, 1, 0, 1, 0, 1, 2, 2, 0}, {0, 8}},   // colour 0 on four regions, half turn
        {0, {0, 1, 0, 1, 0, 1, 2, 2, 0}, {0, 2}},   // mirror: cells 0 and 8
        {1, {0, 1, 2, 0, 1, 2, 0, 1, 2}, {4, -1}},  // 3/3/3: the centre
    };
    for (const Case& k : cases) {
        GroupMap g{};
        g.symmetry = k.symmetry;
        g.groups = box_map();
        std::copy(k.colours, k.colours + 9, g.colorMap);
        g.change_3_color_map_to_4();
        for (int r = 0; r < 9; ++r) {
            bool changed = r == k.expectChanged[0] || r == k.expectChanged[1];
            EXPECT_EQ(g.colorMap[r], changed ? 3 : k.colours[r]) << "region " << r;
        }
    }
    // All four present: nothing changes.
    GroupMap g{};
    g.groups = box_map();
    const int full[9] = {0, 1, 2, 3, 0, 1, 2, 3, 0};
    std::copy(full, full + 9, g.colorMap);
    g.change_3_color_map_to_4();
    EXPECT_TRUE(std::equal(full, full + 9, g.colorMap));
}

TEST(FourColorMap, TooManyNodesGivesTheFixedPattern) {
    GroupMap g{};
    g.symmetry = 2;
    // Adjacency tables are 9 by 9, so ids up to 80 would have no row there. The count has to be
    // refused before one is filled, and the colours become region number modulo 4.
    for (int i = 0; i < 81; ++i) g.groups[i / 9][i % 9] = i;  // a damaged map: 81 ids
    testing::internal::CaptureStderr();
    g.makeIrregColorMap();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GroupMap::makeIrregColorMap: nNodes=81 > GAMESIZE=9 \u2014 bad map\n");
    const int pattern[9] = {0, 1, 2, 3, 0, 1, 2, 3, 0};
    EXPECT_TRUE(std::equal(pattern, pattern + 9, g.colorMap));
}

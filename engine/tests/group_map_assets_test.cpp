// The shipped group-map files, read record by record through the engine's own
// reader and unpacking. Solvability is checked on every 100th record (the tool
// that writes the files checks every one); all other properties on all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "Filenames_cli.h"
#include "FourColorMap.h"
#include "GroupMap.h"
#include "board_helpers.h"
#include "zipinput.h"

namespace {

// Largest unpacked size accepted; get_zipped_file_contents returns null for a file that inflates
// beyond it.
constexpr int kCapacity = 230000;
constexpr int kSolveEvery = 100;

// Flood-fills each label from its first cell in reading order and demands that the fill reach
// exactly nine cells. Nine joined cells plus a stray tenth would pass for that label, but the
// labels share 81 cells, so another label then comes up short and fails.
bool connected_regions(const Matrix<int, 9>& m) {
    for (int g = 0; g < 9; ++g) {
        bool seen[81] = {};
        int stack[81], top = 0, start = -1, reached = 0;
        for (int i = 0; i < 81 && start < 0; ++i)
            if (m[i / 9][i % 9] == g) start = i;
        if (start < 0) return false;
        stack[top++] = start;
        seen[start] = true;
        while (top) {
            int i = stack[--top];
            ++reached;
            int r = i / 9, c = i % 9;
            const int nb[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
            for (auto& n : nb) {
                if (n[0] < 0 || n[0] > 8 || n[1] < 0 || n[1] > 8) continue;
                int j = n[0] * 9 + n[1];
                // Cells are marked when pushed, not when popped, so no cell enters the stack twice
                // and 81 slots are enough.
                if (!seen[j] && m[n[0]][n[1]] == g) {
                    seen[j] = true;
                    stack[top++] = j;
                }
            }
        }
        if (reached != 9) return false;
    }
    return true;
}

// The partition is unchanged by the cell map (r, c) -> image(r, c).
template <class F>
bool invariant(const Matrix<int, 9>& m, F image) {
    // to[a] is the label that region a lands on. Its first cell fixes it and each later cell must
    // agree, so a region spread over two images fails.
    int to[9];
    std::memset(to, -1, sizeof to);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            auto [ir, ic] = image(r, c);
            int a = m[r][c], b = m[ir][ic];
            if (to[a] < 0) to[a] = b;
            if (to[a] != b) return false;
        }
    return true;
}

// Gives one string for all turned, reflected or relabelled forms of a map: the smallest of its
// eight images, each with labels renumbered by first appearance. Cases 0 to 3 keep rows as rows, 4
// to 7 swap rows and columns.
std::string canonical(const Matrix<int, 9>& m) {
    std::string best;
    for (int t = 0; t < 8; ++t) {
        std::string s(81, 0);
        int id[9];
        std::memset(id, -1, sizeof id);
        int next = 0;
        for (int i = 0; i < 81; ++i) {
            int r = i / 9, c = i % 9, sr = r, sc = c;
            switch (t) {
                case 1: sr = 8 - r; break;
                case 2: sc = 8 - c; break;
                case 3: sr = 8 - r, sc = 8 - c; break;
                case 4: sr = c, sc = r; break;
                case 5: sr = 8 - c, sc = 8 - r; break;
                case 6: sr = c, sc = 8 - r; break;
                case 7: sr = 8 - c, sc = r; break;
                default: break;
            }
            int v = m[sr][sc];
            if (id[v] < 0) id[v] = next++;
            s[i] = static_cast<char>('0' + id[v]);
        }
        if (best.empty() || s < best) best = s;
    }
    return best;
}

}  // namespace

TEST(GroupMapAssets, EveryRecordOfEveryFile) {
    // Outlives the file loop, so a map repeated in a different file fails as well.
    std::unordered_set<std::string> seen;
    for (const char* stem : jigsawGroupMapFilenames) {
        SCOPED_TRACE(stem);
        const bool rot = std::strncmp(stem, "rot", 3) == 0;
        size_t length = 0;
        uint8_t* data = get_zipped_file_contents(std::string(GROUP_MAPS_ASSET_DIR) + "/" + stem + ".z", length, kCapacity);
        ASSERT_NE(data, nullptr);
        GroupMap header{};
        ASSERT_TRUE(header.parseHeader(data));
        EXPECT_EQ(header.symmetry, rot ? 1 : 0);
        // Two labels fit in a byte and cell 0 is not stored. So 20 bytes reach cell 40, the
        // centre, and 22 bytes reach cell 44, the end of row 4; symmetry supplies the rest.
        EXPECT_EQ(header.compressize, rot ? 20 : 22);
        EXPECT_GE(header.nMaps, 1000);
        // Records start at byte 80. This bound keeps the memcpy below inside the inflated buffer.
        ASSERT_LE(80 + static_cast<size_t>(header.nMaps) * header.compressize, length);
        for (int k = 0; k < header.nMaps; ++k) {
            GroupMap g = header;
            g.mapType = 1;
            std::memcpy(g.packed, data + 80 + k * header.compressize, header.compressize);
            ASSERT_TRUE(g.binaryToIntegerMap()) << "record " << k;
            ASSERT_FALSE(g.mapIsSquareBoxes()) << "record " << k;
            ASSERT_TRUE(connected_regions(g.groups)) << "record " << k;
            // Unpacking turns a mirror record by a quarter, so its reflection swaps columns rather
            // than rows. Half-turn symmetry survives every turn and needs no such care.
            if (rot)
                ASSERT_TRUE(invariant(g.groups, [](int r, int c) { return std::pair{8 - r, 8 - c}; })) << k;
            else
                ASSERT_TRUE(invariant(g.groups, [](int r, int c) { return std::pair{r, 8 - c}; })) << k;
            ASSERT_TRUE(seen.insert(canonical(g.groups)).second) << "record " << k << " repeats a map";

            // The symmetric pairs take four colours, and partners never touch,
            // so the colour map tells every two touching regions apart.
            Matrix<int, 9> merged = g.groups;
            // Partners become one node, then renumbering closes the gaps in the ids, so the
            // largest id plus one is the node count.
            g.reduceGroupMap(merged);
            GroupMap::renumberGroupMap(merged);
            int nNodes = 0;
            for (auto& row : merged)
                for (int v : row) nNodes = std::max(nNodes, v + 1);
            bool adj[9][9];
            GroupMap::fillAdjacencyMatrix(adj, merged);
            int colours[9];
            FourColorMap fcm{};
            ASSERT_TRUE(fcm.mapColorsToNodes(4, nNodes, colours, adj)) << "record " << k;
            g.makeColorMap();
            // The adjacency is rebuilt from the nine unmerged regions, because colorMap is indexed
            // by region and not by merged node.
            GroupMap::fillAdjacencyMatrix(adj, g.groups);
            for (int a = 0; a < 9; ++a) {
                ASSERT_TRUE(g.colorMap[a] >= 0 && g.colorMap[a] <= 3);
                for (int b = 0; b < 9; ++b)
                    if (adj[a][b]) ASSERT_NE(g.colorMap[a], g.colorMap[b]) << "record " << k;
            }

            if (k % kSolveEvery == 0) {
                // A solution with the diagonals serves without them too; the
                // reference solver confirms it fits the map.
                std::string x = testboard::solve_empty_grid(g.groups, true);
                if (x.empty()) x = testboard::solve_empty_grid(g.groups, true, 1000, 100000);  // a rare long tail
                ASSERT_NE(x, "") << "record " << k << " with X";
                EXPECT_EQ(testboard::reference_solve(x, g.groups, true), x);
                EXPECT_EQ(testboard::reference_solve(x, g.groups, false), x);
            }
        }
        // The inflated buffer belongs to the caller and comes from malloc, hence free.
        std::free(data);
    }
}

TEST(GroupMapAssets, IrregularDrawsNeverFallBack) {
    set_group_maps_dir(GROUP_MAPS_ASSET_DIR);
    testing::internal::CaptureStderr();
    for (int run = 0; run < 60; ++run) {
        GroupMap g{};
        g.mapType = 1;
        g.initMap();
        EXPECT_EQ(g.fellBackToSquare, 0);
        EXPECT_FALSE(g.mapIsSquareBoxes());
    }
    // initMap prints a line for each failed attempt, so silence means that all 60 draws succeeded
    // at the first try.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    set_group_maps_dir(nullptr);
}

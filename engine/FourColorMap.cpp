// Colour maps: a checkerboard of the boxes for square puzzles, and for
// irregular ones a four-colouring in which symmetric partner regions share a
// colour, so that the colouring shows the map's symmetry.
#include "FourColorMap.h"

#include <cstdio>

#include "GroupMap.h"
#include "comb_util.h"
#include "glibc_compat.h"
#include "rand_utils.h"

// Keeps the caller's array in colors and colours from the highest node down to 0. On failure the
// array holds leftovers of the search, not a usable colouring.
bool FourColorMap::mapColorsToNodes(int nColors_, int nNodes_, int* colors_, bool adj[9][9]) {
    nColors = nColors_;
    nNodes = nNodes_;
    colors = colors_;
    for (int i = 0; i < nNodes; ++i) colors[i] = 0;
    return colorGroupRecursion(nNodes - 1, adj);
}

bool FourColorMap::colorGroupRecursion(int node, bool adj[9][9]) {
    if (nColors <= 0) return false;
    if (node < 0) return true;  // an empty graph needs no colour
    int order[GAMESIZE];
    const int n = nColors < GAMESIZE ? nColors : GAMESIZE;
    initialize_comb(n, order);
    random_combination(n, n, order);
    for (int k = 0; k < n; ++k) {
        colors[node] = order[k];
        // A clash moves on to the next colour. When all colours fail, the false return makes the
        // caller, one node higher, change its own colour.
        if (!checkValidity(node, adj)) continue;
        if (node == 0 || colorGroupRecursion(node - 1, adj)) return true;
    }
    return false;
}

bool FourColorMap::checkValidity(int node, bool adj[9][9]) const {
    // Only higher nodes are compared, because the recursion runs downwards and lower nodes have no
    // settled colour yet.
    for (int j = node + 1; j < nNodes; ++j)
        if (adj[node][j] && colors[j] == colors[node]) return false;
    return true;
}

void GroupMap::makeColorMap() {
    if (mapType != 1) {
        const int c = static_cast<int>(arc4random_uniform(2));
        // Three boxes per row is an odd number, so the parity of the box id alternates both across
        // and down. With c = 1, boxes 0, 2, 4, 6 and 8 get colour 0 and the others colour 1.
        for (int r = 0; r < 9; ++r) colorMap[r] = (r % 2 == 0) ? 1 - c : c;
        return;
    }
    makeIrregColorMap();
}

void GroupMap::makeIrregColorMap() {
    Matrix<int, 9> merged = groups;
    reduceGroupMap(merged);
    // Merging partners leaves gaps in the ids, while the colouring needs nodes numbered
    // 0..nNodes-1 without gaps.
    renumberGroupMap(merged);
    int nNodes = 0;
    for (const auto& row : merged)
        for (int v : row)
            if (v + 1 > nNodes) nNodes = v + 1;
    if (nNodes > GAMESIZE) {
        std::fprintf(stderr, "GroupMap::makeIrregColorMap: nNodes=%d > GAMESIZE=%d \u2014 bad map\n", nNodes, GAMESIZE);
        static const int32_t pattern[9] = {0, 1, 2, 3, 0, 1, 2, 3, 0};
        for (int r = 0; r < 9; ++r) colorMap[r] = pattern[r];
        return;
    }
    bool adj[9][9];
    fillAdjacencyMatrix(adj, merged);
    FourColorMap fcm{};
    if (fcm.mapColorsToNodes(4, nNodes, colorMap, adj)) {
        int perm[4];
        initialize_comb(4, perm);
        random_combination(4, 4, perm);
        int nodeColor[9] = {};
        // colorMap holds node colours at this point. They are copied out first because the next
        // loop overwrites the same array with region colours.
        for (int n = 0; n < nNodes; ++n) nodeColor[n] = perm[colorMap[n]];
        for (int r = 0; r < 9; ++r) {
            int node = 0;
            bool found = false;
            // The first cell of region r leads to its node, since merged has the same cell layout
            // as groups.
            for (int i = 0; i < 81 && !found; ++i)
                if (groups[i / 9][i % 9] == r) {
                    node = merged[i / 9][i % 9];
                    found = true;
                }
            colorMap[r] = found ? nodeColor[node] : 0;
        }
        if (arc4random_uniform(4) != 0) change_3_color_map_to_4();
        return;
    }
    // The merged pairs admit no four-colouring: colour the nine regions alone.
    fillAdjacencyMatrix(adj, groups);
    if (!fcm.mapColorsToNodes(3, 9, colorMap, adj)) fcm.mapColorsToNodes(4, 9, colorMap, adj);
}

// Brings in the first unused colour, if there is one. As no region has it yet, the recoloured
// regions cannot clash with the rest.
void GroupMap::change_3_color_map_to_4() {
    int used[4] = {};
    for (int r = 0; r < 9; ++r)
        if (colorMap[r] >= 0 && colorMap[r] < 4) ++used[colorMap[r]];
    int u = -1;
    for (int c = 0; c < 4 && u < 0; ++c)
        if (used[c] == 0) u = c;
    if (u < 0) return;
    bool fourOfOne = false;
    for (int c = 0; c < 4; ++c) fourOfOne = fourOfOne || used[c] == 4;
    // The two corners are images of each other, left-right for symmetry 0 and by a half turn
    // otherwise, so partners still match. The centre cell used in the other branch is its own
    // image under both.
    if (fourOfOne) {
        colorMap[groups[0][0]] = u;
        colorMap[symmetry == 0 ? groups[0][8] : groups[8][8]] = u;
    } else {
        colorMap[groups[4][4]] = u;
    }
}

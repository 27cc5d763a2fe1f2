// Backtracking colouring of a graph of at most nine nodes (the regions of a
// map, or their symmetric pairs).
#pragma once

#include <cstdint>

constexpr int GAMESIZE = 9;

struct FourColorMap {
    int32_t* colors;  // caller's node colours, written in place
    int32_t nNodes;
    int32_t nColors;

    // Colours nodes 0..nNodes-1 with colours 0..nColors-1 so that touching
    // nodes differ; false when no such colouring exists.
    bool mapColorsToNodes(int nColors, int nNodes, int* colors, bool adj[9][9]);
    bool colorGroupRecursion(int node, bool adj[9][9]);
    bool checkValidity(int node, bool adj[9][9]) const;
};

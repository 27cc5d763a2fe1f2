// The region map of one puzzle: drawn from the group-map files (irregular) or
// the 3x3 boxes (square), and its colour map.
#pragma once

#include <cstdint>

#include "utility.h"

// Box id of every cell: (row / 3) * 3 + column / 3.
extern const Matrix<int, 9> square_group_map;

struct GroupMap {
    Matrix<int, 9> groups;  // region id of each cell, row by row
    int32_t colorMap[9];    // colour index 0..3 of each region
    int32_t mapType;        // MAP_TYPE, set by the creator before initMap
    uint8_t fellBackToSquare;
    int32_t symmetry;  // of the last file read: 0 "MIR", 1 "ROT", 2 "NON"
    int32_t compressize;
    int32_t nMaps;
    uint8_t packed[40];

    // --- map files (GroupMap.cpp) ---
    bool parseHeader(const uint8_t* data);
    bool get_random_compressed_group_map();

    // --- region maps (GroupMap_expand.cpp) ---
    // Fills groups and colorMap for mapType; falls back to the boxes after four
    // lost attempts.
    void initMap();
    // Unpacks packed into groups (completed, turned, relabelled). False when the
    // record does not describe nine labels 1..9 of nine cells each; groups then
    // holds no usable map.
    bool binaryToIntegerMap();
    void fillOutRotationalMap(int first);
    void fillOutMirrorMap(int first);
    static void renumberGroupMap(Matrix<int, 9>& m);
    bool mapIsSquareBoxes() const;
    void reduceGroupMap(Matrix<int, 9>& m) const;
    static void fillAdjacencyMatrix(bool adj[9][9], const Matrix<int, 9>& m);

    // --- colour maps (FourColorMap.cpp) ---
    void makeColorMap();
    void makeIrregColorMap();
    void change_3_color_map_to_4();
};

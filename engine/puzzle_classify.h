// Classification: the verdict on a clue grid (level, uniqueness, the technique
// behind each cell, the solution), and the level and bucket name tables.
#pragma once

#include <cstdint>

#include "Puzzle.h"

constexpr int kNSolveLevels = 16;
// The technique each solve level adds, in ladder order.
extern const int32_t kSolveLevels[kNSolveLevels];
extern const char* const kPoolBucketNames[10];
extern const char* const kMapNames[2];
extern const char* const kAdjNames[2];

struct ClassifyResult {
    const char* name;         // a bucket name or "unsolvable" (static)
    const char* description;  // English level description (static)
    int32_t li;               // last level that determined a cell: -1 none, 0..15, 16 search
    uint8_t complete;
    uint8_t hasSolution;
    uint8_t unique;
    uint8_t budgetExceeded;
    int32_t cellTechniques[81];  // -2 clue or undetermined, else a technique id
    int32_t solution[81];
    uint8_t isClue[81];
    int32_t clueCount;
};

// Full classification: consistency check, canonical form, levels, mapped back
// to the caller's orientation and digits. budget < 1: no node budget.
ClassifyResult classify_puzzle(MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9],
                               long budget);
// The easiest verdict over the eight orientations (no renaming); orientation
// may be null.
ClassifyResult classify_puzzle_best_orientation(MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9],
                                                const int groups[9][9], long budget, int* orientation);
// The bucket of a grid that logic alone solves uniquely, from a ladder that
// stops after the last level of highestBucket; -1 when it does not finish by
// then (the full verdict would be a higher bucket, or not solved by logic).
// Agrees with classify_puzzle wherever that verdict is unique with li < 16.
int classify_bucket_by_logic(MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9],
                             int highestBucket);
const char* classify_puzzle_for_pool(MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9],
                                     long budget);
// Candidate masks of all cells just before `method` would apply; 0 when out is null.
int candidate_state_at_level(MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9],
                             METHOD_TYPE method, int* out);

METHOD_TYPE hardest_method_used(const int* counters);
int method_type_to_bucket(METHOD_TYPE m);
const char* gen_map_name(int map);
const char* gen_adj_name(int adj);
const char* gen_bucket_name(int bucket);
int gen_bucket_index(const char* name);

// The logical solver the classifier drives, one call per level: solve as far
// as the ladder up to `method` allows (0 solved, 1 or 2 stuck, 5 cancelled).
using ClassifyLadder = int (*)(Puzzle& p, METHOD_TYPE method);
// Tests put their own ladder in; null restores the engine's.
void set_classify_ladder(ClassifyLadder ladder);

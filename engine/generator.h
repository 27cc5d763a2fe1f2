// Batch generation: many puzzles of one kind from a single solution grid
// (the harvest), and a generator aimed at one difficulty bucket.
#pragma once

#include <cstdint>

struct GenParams {
    int32_t mapType;        // 1 irregular, anything else square
    int32_t adjacency;      // 1 X, anything else regular
    int32_t targetBucket;   // generate_targeted only
    int64_t classifyBudget; // nodes per classification; below 1: none
    int32_t maxTries;       // highest attempt index of generate_targeted; negative: none
    int32_t solutionDeadlineMs;
    int64_t totalMs;        // limit of the clue-removal work since the start; 0 or less: none
    uint32_t seed;          // visiting-order start value; 0: the entry point's default
};

struct HarvestResult {
    uint8_t ok;
    int32_t solution[81];
    int32_t groups[81];
    int32_t colorMap[9];
    uint8_t hasBucket[10];
    int32_t clues[10][81];
    int32_t clueCount[10];
    int64_t classifyCalls;
    int64_t elapsedMs;
};

struct TargetedResult {
    uint8_t ok;
    int32_t clues[81];
    int32_t solution[81];
    int32_t groups[81];
    int32_t clueCount;
    int32_t bucket;
    uint32_t attempt;
    int64_t classifyCalls;
    int64_t elapsedMs;
};

constexpr uint32_t kHarvestDefaultSeed = 0x85EBCA6Bu;
constexpr uint32_t kTargetedDefaultSeed = 0x9E3779B9u;

// The xorshift generator of the visiting order, and one shuffle of the 81
// cell indices driven by it (state carries over between shuffles).
uint32_t xorshift32(uint32_t& x);
void shuffle_visit_order(uint32_t& state, int order[81]);

HarvestResult generate_harvest(const GenParams& params);
TargetedResult generate_targeted(const GenParams& params);

struct Puzzle;
// The targeted generator on a laid-out board, for its own region map and
// variant: starts from the solution the board holds (if any), then builds new
// ones on the same map, until a puzzle of targetBucket is made or the board's
// cancel flag is set. On success the cells hold it in solving state (every
// digit the solution bit, given = clue) and the clue count is returned; 0
// when cancelled. classifyBudget bounds every classification of the removal.
int generate_targeted_on_board(Puzzle& p, int targetBucket, int64_t classifyBudget, int64_t* classifyCalls);

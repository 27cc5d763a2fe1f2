// The technique moves of the step solver and the small functions they share.
//
// A move's find(grid) yields its eliminations in a fixed search order to a
// sink; the solver takes the whole sequence of each move it tries, and the
// order decides which deduction the player is shown first. Moves never change
// the grid they are given: trial work happens on clones.
#pragma once

#include <bit>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hints/CandidateGrid.h"
#include "hints/SolverRecords.h"

using EliminationSink = std::function<void(const Elimination&)>;

class Move {
public:
    virtual ~Move() = default;
    virtual std::string name() const = 0;
    virtual int difficulty() const = 0;
    virtual void find(const CandidateGrid& grid, const EliminationSink& yield) const = 0;
};

// --- shared functions -------------------------------------------------------

inline int popcount(int x) { return std::popcount(static_cast<unsigned>(x)); }

// The digits 1..9 set in mask, ascending.
std::vector<int> maskDigits(int mask);

// Calls f(indices) for every k-element selection of 0..n-1 in lexicographic
// order; f gets a pointer to k ascending indices. Nothing when n < k.
template <typename F>
void forEachCombo(int n, int k, F&& f) {
    if (k <= 0 || n < k) return;
    int idx[16];
    for (int i = 0; i < k; ++i) idx[i] = i;
    for (;;) {
        f(static_cast<const int*>(idx));
        int i = k - 1;
        while (i >= 0 && idx[i] == n - k + i) --i;
        if (i < 0) return;
        ++idx[i];
        for (int j = i + 1; j < k; ++j) idx[j] = idx[j - 1] + 1;
    }
}

// All k-element selections of items, each keeping the items' order.
template <typename T>
std::vector<std::vector<T>> combos(const std::vector<T>& items, int k) {
    std::vector<std::vector<T>> out;
    forEachCombo(static_cast<int>(items.size()), k, [&](const int* idx) {
        std::vector<T> pick;
        for (int i = 0; i < k; ++i) pick.push_back(items[idx[i]]);
        out.push_back(std::move(pick));
    });
    return out;
}

// The first naked single (cells ascending), else the first hidden single
// (units in order, digits ascending), else nothing.
std::optional<Confirmation> findSingle(const CandidateGrid& grid);
// The same search without building a record: unit is -1 for a naked single.
bool findSingleCell(const CandidateGrid& grid, int& cell, int& digit, int& unit);

JustificationPtr makeJustification(std::string technique, std::vector<Literal> pattern,
                                   std::optional<std::vector<Literal>> chain = std::nullopt,
                                   std::vector<int> baseUnits = {}, std::vector<int> coverUnits = {});

// --- the moves, in the solver's order ---------------------------------------

class LockedCandidates : public Move {
public:
    std::string name() const override { return "Locked Candidates"; }
    int difficulty() const override { return 3; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
};

class LockedCandidatesCommonPeer : public Move {
public:
    std::string name() const override { return "Locked Candidates (Common Peer)"; }
    int difficulty() const override { return 3; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
};

class NakedSubset : public Move {
public:
    explicit NakedSubset(int size) : size(size) {}
    std::string name() const override;
    int difficulty() const override { return size == 2 ? 5 : size == 3 ? 8 : 11; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
    const int size;
};

class HiddenSubset : public Move {
public:
    explicit HiddenSubset(int size) : size(size) {}
    std::string name() const override;
    int difficulty() const override { return size == 2 ? 6 : size == 3 ? 9 : 12; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
    const int size;
};

class Fish : public Move {
public:
    explicit Fish(int size) : size(size) {}
    std::string name() const override;
    int difficulty() const override { return size == 2 ? 7 : size == 3 ? 10 : 13; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
    const int size;
};

class XYWing : public Move {
public:
    std::string name() const override { return "XY-Wing"; }
    int difficulty() const override { return 11; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
};

class XYZWing : public Move {
public:
    std::string name() const override { return "XYZ-Wing"; }
    int difficulty() const override { return 11; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
};

class WWing : public Move {
public:
    std::string name() const override { return "W-Wing"; }
    int difficulty() const override { return 11; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
};

class EmptyRectangle : public Move {
public:
    std::string name() const override { return "Empty Rectangle"; }
    int difficulty() const override { return 11; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
};

class FinnedFish : public Move {
public:
    explicit FinnedFish(int size) : size(size) {}
    std::string name() const override;
    int difficulty() const override { return size == 4 ? 13 : 12; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
    const int size;
};

class XChain : public Move {
public:
    std::string name() const override { return "X-Chain"; }
    int difficulty() const override { return 12; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
};

class XYChain : public Move {
public:
    std::string name() const override { return "XY-Chain"; }
    int difficulty() const override { return 13; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
};

class AlsXz : public Move {
public:
    std::string name() const override { return "Almost Locked Set"; }
    int difficulty() const override { return 14; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
};

class CellForcingNet : public Move {
public:
    std::string name() const override { return "Forcing Net"; }
    int difficulty() const override { return 20; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
};

class BruteForceElim : public Move {
public:
    // Without a solution each candidate gets a backtracking search of at most
    // kNodeBudget nodes, and one find all of them at most kTotalBudget; a
    // search cut short erases nothing, so a grid in contradiction cannot hold
    // the solver up.
    static constexpr int kNodeBudget = 50000;
    static constexpr int kTotalBudget = 1000000;
    std::string name() const override { return "Brute Force"; }
    int difficulty() const override { return 27; }
    void find(const CandidateGrid& grid, const EliminationSink& yield) const override;
};

// Trial helpers of the forcing net and brute force (exposed for tests).
bool propagateSingles(CandidateGrid& g);  // true on a contradiction
bool hasContradiction(const CandidateGrid& g);
// A forcing net's walk-through: the supposed candidate, every placement the
// contradiction needs in the order made, then the contradiction (a cell left
// without a candidate, or a unit left without a place for a digit); each
// entry's causes are indices of earlier entries.
struct NetPath {
    std::vector<Literal> chain;
    std::vector<std::vector<int>> causes;
    // Per entry, the unit the reason names, -1 for the cell's last candidate
    // (and for the supposition); see Justification::chainUnits.
    std::vector<int> units;
};
std::optional<NetPath> forcingPath(const CandidateGrid& grid, int cell, int digit);
// The same net cut down where it is longer than kNetShortEnough entries: a
// placement it shows is left out where the contradiction is still reached
// without it. Dearer; for the net a card shows.
inline constexpr size_t kNetShortEnough = 6;
std::optional<NetPath> shortenedForcingPath(const CandidateGrid& grid, int cell, int digit);

// Small builders of candidate grids for the hint solver's tests.
#pragma once

#include <array>
#include <initializer_list>

#include "hints/CandidateGrid.h"

namespace hints_test {

// An empty square board: every cell holds all nine candidates.
inline CandidateGrid emptyGrid(bool isX = false) {
    return CandidateGrid(std::array<int, 81>{}, BoardGeometry::squareRegionIds(), isX);
}

// A valid full square grid (a shifted pattern).
inline std::array<int, 81> patternSolution() {
    std::array<int, 81> v{};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) v[r * 9 + c] = (r * 3 + r / 3 + c) % 9 + 1;
    return v;
}

inline void setCandidates(CandidateGrid& g, int cell, std::initializer_list<int> digits) {
    g.masks[cell] = 0;
    for (int d : digits) g.masks[cell] |= 1 << d;
}

// Clears the digit from every cell of the list.
inline void clearDigit(CandidateGrid& g, int digit, std::initializer_list<int> cells) {
    for (int c : cells) g.masks[c] &= ~(1 << digit);
}

// Clears the digit from the unit's cells except those listed.
inline void keepDigitOnly(CandidateGrid& g, int unit, int digit, std::initializer_list<int> keep) {
    for (int c : g.units()[unit]) {
        bool kept = false;
        for (int k : keep) kept = kept || k == c;
        if (!kept) g.masks[c] &= ~(1 << digit);
    }
}

template <typename M>
std::vector<Elimination> collect(const M& move, const CandidateGrid& g) {
    std::vector<Elimination> out;
    move.find(g, [&](const Elimination& e) { out.push_back(e); });
    return out;
}

inline std::vector<std::pair<int, int>> cellsAndDigits(const std::vector<Elimination>& es) {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : es) out.emplace_back(e.cell, e.digit);
    return out;
}

}  // namespace hints_test

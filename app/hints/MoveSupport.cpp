/*
 * Holds the search for singles and the record building that moves share. Candidates are bit masks
 * in which bit d stands for digit d, and findSingle wraps the result of findSingleCell in a
 * Confirmation.
 */
#include "hints/Move.h"

std::vector<int> maskDigits(int mask) {
    std::vector<int> out;
    for (int d = 1; d <= 9; ++d)
        if ((mask >> d) & 1) out.push_back(d);
    return out;
}

// The three outputs are written only when the result is true.
bool findSingleCell(const CandidateGrid& grid, int& cell, int& digit, int& unit) {
    for (int c = 0; c < 81; ++c) {
        if (grid.values[c] != 0 || popcount(grid.masks[c]) != 1) continue;
        cell = c;
        // With one bit set, the count of trailing zeros is the digit itself.
        digit = std::countr_zero(static_cast<unsigned>(grid.masks[c]));
        unit = -1;
        return true;
    }
    const auto& units = grid.units();
    for (int u = 0; u < static_cast<int>(units.size()); ++u) {
        // Digits with exactly one empty holder in the unit.
        int once = 0, twice = 0;
        for (int cell : units[u]) {
            if (grid.values[cell] != 0) continue;
            // Must run before once takes in this cell, or each digit would count as repeated at
            // its first holder. Masks {2,5}, {5,7}, {5,7} end with once {2,5,7} and twice {5,7},
            // leaving 2 as the single.
            twice |= once & grid.masks[cell];
            once |= grid.masks[cell];
        }
        const int single = once & ~twice & CandidateGrid::kAllDigits;
        if (!single) continue;
        const int d = std::countr_zero(static_cast<unsigned>(single));
        for (int c : units[u])
            if (grid.values[c] == 0 && grid.has(c, d)) {
                cell = c;
                digit = d;
                unit = u;
                return true;
            }
    }
    return false;
}

std::optional<Confirmation> findSingle(const CandidateGrid& grid) {
    int cell = 0, digit = 0, unit = 0;
    if (!findSingleCell(grid, cell, digit, unit)) return std::nullopt;
    if (unit < 0) return Confirmation{cell, digit, "Naked Single", {{cell, digit}}, grid.geometry().unitsOfCell(cell)};
    return Confirmation{cell, digit, "Hidden Single", {{cell, digit}}, {unit}};
}

JustificationPtr makeJustification(std::string technique, std::vector<Literal> pattern,
                                   std::optional<std::vector<Literal>> chain, std::vector<int> baseUnits,
                                   std::vector<int> coverUnits) {
    // Initialized by position, so the order must match the fields of Justification; chainCauses,
    // chainUnits, sets and linkDigit start empty or zero.
    return std::make_shared<const Justification>(Justification{std::move(technique), std::move(pattern),
                                                               std::move(chain), std::move(baseUnits),
                                                               std::move(coverUnits), {}, {}, {}, 0});
}

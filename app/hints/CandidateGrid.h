// The step solver's board: placed digits and the candidate marks of every
// cell over a shared board geometry.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "hints/BoardGeometry.h"

class CandidateGrid {
public:
    static constexpr int kAllDigits = 1022;

    // Every empty cell starts with all nine candidates less its peers' digits.
    // Values outside 0..9 are read as empty.
    CandidateGrid(const std::array<int, 81>& values, const std::array<int, 81>& regionIds, bool isX);
    CandidateGrid(const std::array<int, 81>& values, BoardGeometryPtr geometry);

    // A grid from outside input (saved or imported cells): refused when the
    // lists are not 81 long, a value is outside 0..9, or the region map is
    // not nine regions of nine cells.
    static std::optional<CandidateGrid> fromCells(const std::vector<int>& values, const std::vector<int>& regionIds,
                                                  bool isX);

    // Bit d set when digit d is still possible; a filled cell holds only its digit.
    std::array<int, 81> masks{};
    // Placed digit, 0 when empty.
    std::array<int, 81> values{};
    // 81 solution digits (0 where unknown), shared read-only with clones; only
    // the brute-force move reads it.
    std::shared_ptr<const std::array<int, 81>> solution;

    const BoardGeometry& geometry() const { return *geometry_; }
    const BoardGeometryPtr& geometryPtr() const { return geometry_; }
    const std::vector<std::vector<int>>& units() const { return geometry_->unitCells(); }

    bool has(int cell, int digit) const { return (masks[cell] >> digit) & 1; }
    // Places the digit and clears it from every empty peer.
    void set(int cell, int digit);
    // Empty cell: false unless the digit is a candidate, else places it.
    // Filled cell: true exactly when it holds the digit.
    bool confirm(int cell, int digit);
    // Own masks and values; geometry and solution shared.
    CandidateGrid clone() const { return *this; }
    const std::vector<int>& peers(int cell) const { return geometry_->peers(cell); }
    bool sees(int a, int b) const { return geometry_->sees(a, b); }

    bool isComplete() const;
    // The empty cells that hold the digit as a candidate.
    CellBits digitCells(int digit) const;
    CellBits emptyCells() const;

private:
    BoardGeometryPtr geometry_;
};

/*
 * Keeps placed digits and candidate masks in step. set() does the placing and clears the digit
 * from empty peers; the constructor replays its starting digits through it, and confirm() guards
 * it with a candidate check. fromCells() validates outside lists before a grid is built.
 */
#include "hints/CandidateGrid.h"

CandidateGrid::CandidateGrid(const std::array<int, 81>& values, const std::array<int, 81>& regionIds, bool isX)
    : CandidateGrid(values, std::make_shared<const BoardGeometry>(regionIds, isX)) {}

CandidateGrid::CandidateGrid(const std::array<int, 81>& initial, BoardGeometryPtr geometry)
    : geometry_(std::move(geometry)) {
    // Masks start full (bits 1 to 9, which sum to 1022) because set() only takes candidates away
    // from peers.
    masks.fill(kAllDigits);
    values.fill(0);
    for (int cell = 0; cell < 81; ++cell)
        if (initial[cell] >= 1 && initial[cell] <= 9) set(cell, initial[cell]);
}

std::optional<CandidateGrid> CandidateGrid::fromCells(const std::vector<int>& values, const std::vector<int>& regionIds,
                                                      bool isX) {
    if (values.size() != 81) return std::nullopt;
    auto geometry = BoardGeometry::make(regionIds, isX);
    if (!geometry) return std::nullopt;
    std::array<int, 81> v{};
    for (int cell = 0; cell < 81; ++cell) {
        if (values[cell] < 0 || values[cell] > 9) return std::nullopt;
        v[cell] = values[cell];
    }
    return CandidateGrid(v, std::move(geometry));
}

void CandidateGrid::set(int cell, int digit) {
    values[cell] = digit;
    masks[cell] = 1 << digit;
    const int bit = ~(1 << digit);
    // Filled peers are skipped, so their masks keep their own digit even when starting values
    // clash.
    for (int p : geometry_->peers(cell))
        if (values[p] == 0) masks[p] &= bit;
}

bool CandidateGrid::confirm(int cell, int digit) {
    // A filled cell is only compared, never overwritten.
    if (values[cell] != 0) return values[cell] == digit;
    if (!has(cell, digit)) return false;
    set(cell, digit);
    return true;
}

bool CandidateGrid::isComplete() const {
    for (int v : values)
        if (v == 0) return false;
    return true;
}

CellBits CandidateGrid::digitCells(int digit) const {
    CellBits b;
    // The value test matters because a filled cell's mask still carries its digit.
    for (int cell = 0; cell < 81; ++cell)
        if (values[cell] == 0 && ((masks[cell] >> digit) & 1)) b.set(cell);
    return b;
}

CellBits CandidateGrid::emptyCells() const {
    CellBits b;
    for (int cell = 0; cell < 81; ++cell)
        if (values[cell] == 0) b.set(cell);
    return b;
}

// Locked candidates: a digit's places in one unit that all lie in another
// unit (or all see one cell) keep it out of the rest of that unit (or cell).
#include "hints/Move.h"

namespace {

// The empty cells of the unit that hold the digit, in the unit's order.
void digitCellsOfUnit(const CandidateGrid& grid, const std::vector<int>& unit, int d, std::vector<int>& out,
                      CellBits& bits) {
    out.clear();
    bits = CellBits{};
    for (int cell : unit)
        if (grid.values[cell] == 0 && grid.has(cell, d)) {
            out.push_back(cell);
            bits.set(cell);
        }
}

std::vector<Literal> literalsOf(const std::vector<int>& cells, int d) {
    std::vector<Literal> out;
    out.reserve(cells.size());
    for (int c : cells) out.push_back({c, d});
    return out;
}

}  // namespace

void LockedCandidates::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const auto& units = grid.units();
    const auto& geo = grid.geometry();
    const int n = static_cast<int>(units.size());
    std::vector<int> cells;
    CellBits bits;
    for (int i = 0; i < n; ++i) {
        for (int d = 1; d <= 9; ++d) {
            digitCellsOfUnit(grid, units[i], d, cells, bits);
            if (cells.size() < 2 || cells.size() > 3) continue;
            for (int j = 0; j < n; ++j) {
                if (j == i || (bits & geo.unitBits(j)) != bits) continue;
                JustificationPtr just;
                for (int cell : units[j]) {
                    if (bits.test(cell) || grid.values[cell] != 0 || !grid.has(cell, d)) continue;
                    if (!just) just = makeJustification(name(), literalsOf(cells, d), std::nullopt, {i}, {j});
                    yield({cell, d, just});
                }
            }
        }
    }
}

void LockedCandidatesCommonPeer::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const auto& units = grid.units();
    const auto& geo = grid.geometry();
    const int n = static_cast<int>(units.size());
    std::vector<int> cells;
    CellBits bits;
    for (int i = 0; i < n; ++i) {
        for (int d = 1; d <= 9; ++d) {
            digitCellsOfUnit(grid, units[i], d, cells, bits);
            if (cells.size() < 2) continue;
            // Cells that see every place of the digit in the unit.
            CellBits common = geo.peerBits(cells[0]);
            for (size_t k = 1; k < cells.size(); ++k) common &= geo.peerBits(cells[k]);
            if (common.empty()) continue;
            JustificationPtr just;
            for (int c : grid.peers(cells[0])) {
                if (grid.values[c] != 0 || !grid.has(c, d) || geo.unitBits(i).test(c)) continue;
                if (!common.test(c)) continue;
                if (!just) just = makeJustification(name(), literalsOf(cells, d), std::nullopt, {i}, {});
                yield({c, d, just});
            }
        }
    }
}

// ALS-XZ: two almost locked sets (k cells, k + 1 digits) joined by a
// restricted common digit x; any other common digit z is then in one of them.
#include <array>

#include "hints/Move.h"

namespace {

// Bit d of mask stands for digit d. The two per-digit arrays are filled only for digits in mask
// and stay empty for the others.
struct Als {
    std::vector<int> cells;
    int mask = 0;
    CellBits bits;
    std::array<CellBits, 10> digitCells{};    // the set's cells holding each digit
    std::array<CellBits, 10> seesAllOfDigit{};  // cells that see every one of them
};

}  // namespace

// If z were in neither set, each would have k digits left for k cells and so need x, but the link
// lets only one of them have it. For example, A is a cell {3,7} and B the cells {3,5} and {5,7}:
// with x = 3 linked, z = 7 leaves every outside cell that sees both 7-cells.
void AlsXz::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const auto& geo = grid.geometry();
    std::vector<Als> sets;
    std::vector<int> open;
    for (const auto& unit : grid.units()) {
        open.clear();
        for (int cell : unit)
            if (grid.values[cell] == 0) open.push_back(cell);
        const int m = static_cast<int>(open.size());
        // Size 1 is a cell with two candidates. Nine open cells give 9 + 36 + 84 = 129
        // combinations, and the pair loop grows with the square of the sets kept.
        for (int k = 1; k <= 3 && k < m; ++k)
            forEachCombo(m, k, [&](const int* idx) {
                int mask = 0;
                for (int i = 0; i < k; ++i) mask |= grid.masks[open[idx[i]]];
                if (popcount(mask) != k + 1) return;
                Als als;
                als.mask = mask;
                for (int i = 0; i < k; ++i) {
                    als.cells.push_back(open[idx[i]]);
                    als.bits.set(open[idx[i]]);
                }
                for (int d = 1; d <= 9; ++d) {
                    if (!((mask >> d) & 1)) continue;
                    CellBits seen = ~CellBits{};
                    for (int c : als.cells)
                        if (grid.has(c, d)) {
                            als.digitCells[d].set(c);
                            seen &= geo.peerBits(c);
                        }
                    als.seesAllOfDigit[d] = seen;
                }
                sets.push_back(std::move(als));
            });
    }
    std::array<CellBits, 10> digitCells;
    for (int d = 1; d <= 9; ++d) digitCells[d] = grid.digitCells(d);
    const std::string n = name();
    for (size_t i = 0; i < sets.size(); ++i) {
        const Als& A = sets[i];
        // Both orders of a pair are tried, and a set lying in two units is stored for each, so the
        // sink can receive the same elimination repeatedly.
        for (size_t j = 0; j < sets.size(); ++j) {
            if (i == j) continue;
            const Als& B = sets[j];
            if ((A.bits & B.bits).any()) continue;
            const int common = A.mask & B.mask;
            if (popcount(common) < 2) continue;
            for (int x = 1; x <= 9; ++x) {
                if (!((common >> x) & 1)) continue;
                // Restricted: every x-cell of A sees every x-cell of B.
                if ((B.digitCells[x] & A.seesAllOfDigit[x]) != B.digitCells[x]) continue;
                for (int z = 1; z <= 9; ++z) {
                    if (z == x || !((common >> z) & 1)) continue;
                    // It is not known which set holds z, so a target must see the z-cells of both.
                    CellBits targets = digitCells[z] & A.seesAllOfDigit[z] & B.seesAllOfDigit[z];
                    targets &= ~(A.bits | B.bits);
                    if (targets.empty()) continue;
                    std::vector<Literal> pattern;
                    for (int c : A.cells)
                        if (grid.has(c, z)) pattern.push_back({c, z});
                    for (int c : B.cells)
                        if (grid.has(c, z)) pattern.push_back({c, z});
                    // The justification is copied so that the sets and link can be added; all
                    // targets of this x and z then share it.
                    auto named = std::make_shared<Justification>(*makeJustification(n, std::move(pattern)));
                    named->sets = {A.cells, B.cells};
                    named->linkDigit = x;
                    JustificationPtr just = std::move(named);
                    targets.forEach([&](int t) { yield({t, z, just}); });
                }
            }
        }
    }
}

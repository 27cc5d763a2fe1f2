// Naked and hidden subsets: n cells of a unit holding only n digits between
// them, or n digits with only n places in a unit.
#include <array>

#include "hints/Move.h"

namespace {
constexpr std::array<const char*, 3> kSizeNames{"Pair", "Triple", "Quad"};
}  // namespace

std::string NakedSubset::name() const { return std::string("Naked ") + kSizeNames[size - 2]; }
std::string HiddenSubset::name() const { return std::string("Hidden ") + kSizeNames[size - 2]; }

void NakedSubset::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const int k = size;
    std::vector<int> empties;
    for (const auto& unit : grid.units()) {
        empties.clear();
        for (int cell : unit)
            if (grid.values[cell] == 0) empties.push_back(cell);
        const int m = static_cast<int>(empties.size());
        forEachCombo(m, k, [&](const int* idx) {
            int uni = 0;
            for (int i = 0; i < k; ++i) uni |= grid.masks[empties[idx[i]]];
            if (popcount(uni) != k) return;
            // One justification for the whole subset, so that one hint erases
            // every digit its card names; the pattern holds the candidates the
            // subset's cells really have.
            JustificationPtr subset;
            int pos = 0;
            for (int j = 0; j < m; ++j) {
                if (pos < k && idx[pos] == j) {
                    ++pos;
                    continue;
                }
                const int cell = empties[j];
                for (int d = 1; d <= 9; ++d) {
                    if (!((uni >> d) & 1) || !grid.has(cell, d)) continue;
                    if (!subset) {
                        std::vector<Literal> pattern;
                        for (int i = 0; i < k; ++i)
                            for (int e = 1; e <= 9; ++e)
                                if (grid.has(empties[idx[i]], e)) pattern.push_back({empties[idx[i]], e});
                        subset = makeJustification(name(), std::move(pattern));
                    }
                    yield({cell, d, subset});
                }
            }
        });
    }
}

void HiddenSubset::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const int k = size;
    std::vector<int> empties;
    std::vector<int> digits;
    for (int unitIndex = 0; unitIndex < static_cast<int>(grid.units().size()); ++unitIndex) {
        const auto& unit = grid.units()[static_cast<size_t>(unitIndex)];
        empties.clear();
        int present = 0;
        for (int cell : unit)
            if (grid.values[cell] == 0) {
                empties.push_back(cell);
                present |= grid.masks[cell];
            }
        digits = maskDigits(present);
        forEachCombo(static_cast<int>(digits.size()), k, [&](const int* idx) {
            int sel = 0;
            for (int i = 0; i < k; ++i) sel |= 1 << digits[idx[i]];
            int holders = 0;
            for (int cell : empties)
                if (grid.masks[cell] & sel) ++holders;
            if (holders != k) return;
            for (int cell : empties) {
                if (!(grid.masks[cell] & sel)) continue;
                const int others = grid.masks[cell] & ~sel;
                if (!others) continue;
                std::vector<Literal> pattern;
                for (int i = 0; i < k; ++i) pattern.push_back({cell, digits[idx[i]]});
                // The unit rides along as the base so the hint can name the
                // house and show the whole subset; grouping reads only the pattern.
                auto just = makeJustification(name(), std::move(pattern), std::nullopt, {unitIndex});
                for (int x = 1; x <= 9; ++x)
                    if ((others >> x) & 1) yield({cell, x, just});
            }
        });
    }
}

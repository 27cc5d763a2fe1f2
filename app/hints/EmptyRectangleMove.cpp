// Empty rectangle: a digit's places in a region confined to one row and one
// column, combined with a strong link outside the region.
#include <algorithm>

#include "hints/Move.h"

// Takes each row and column the digit touches inside a region as a possible crossing, keeps the
// pairs that cover every place with an arm on both, then scans the lines outside for a two-place
// link that meets the crossing row or column. Two links can yield the same target.
void EmptyRectangle::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const auto& units = grid.units();
    const auto& regions = grid.geometry().regionIds();
    auto open = [&](int cell, int d) { return grid.values[cell] == 0 && grid.has(cell, d); };
    for (int d = 1; d <= 9; ++d) {
        for (int j = 0; j < 9; ++j) {
            std::vector<int> P;
            // Units run rows 0..8, columns 9..17, regions 18..26; base below uses the same
            // numbers.
            for (int cell : units[18 + j])
                if (open(cell, d)) P.push_back(cell);
            // In a 3x3 box one row and one column cover 3 + 3 - 1 = 5 cells; a single place cannot
            // form two arms.
            if (P.size() < 2 || P.size() > 5) continue;
            std::vector<int> rowsOf, colsOf;
            for (int cell : P) {
                if (std::find(rowsOf.begin(), rowsOf.end(), cell / 9) == rowsOf.end()) rowsOf.push_back(cell / 9);
                if (std::find(colsOf.begin(), colsOf.end(), cell % 9) == colsOf.end()) colsOf.push_back(cell % 9);
            }
            for (int r : rowsOf)
                for (int c : colsOf) {
                    bool all = true, rowArm = false, colArm = false;
                    for (int cell : P) {
                        const int pr = cell / 9, pc = cell % 9;
                        if (pr != r && pc != c) all = false;
                        if (pr == r && pc != c) rowArm = true;
                        if (pc == c && pr != r) colArm = true;
                    }
                    // A place on the crossing itself fits but counts for neither arm. Places at
                    // cells 1 and 9 pass for r = 0, c = 0 and again for r = 1, c = 1.
                    if (!all || !rowArm || !colArm) continue;
                    std::vector<Literal> regionPart;
                    for (int cell : P) regionPart.push_back({cell, d});
                    const std::vector<int> base{18 + j, r, 9 + c};
                    auto yieldLink = [&](int target, int linkNear, int linkFar) {
                        auto pattern = regionPart;
                        pattern.push_back({linkNear, d});
                        pattern.push_back({linkFar, d});
                        yield({target, d, makeJustification(name(), std::move(pattern), std::nullopt, base, {})});
                    };
                    // Strong links along rows, then along columns.
                    for (int l = 0; l < 9; ++l) {
                        if (l == r || regions[l * 9 + c] == j) continue;
                        int places[2], n = 0;
                        for (int x = 0; x < 9 && n <= 2; ++x)
                            if (open(l * 9 + x, d)) {
                                if (n < 2) places[n] = x;
                                ++n;
                            }
                        if (n != 2 || (places[0] != c && places[1] != c)) continue;
                        const int e = places[0] == c ? places[1] : places[0];
                        // With r = c = 0, places 1 and 9, and row 4 open at columns 0 and 6: if 42
                        // holds the digit, 6 loses it by column; if 36 does, 9 is out, 1 holds it
                        // and 6 loses it by row.
                        const int target = r * 9 + e;
                        if (regions[target] == j || !open(target, d)) continue;
                        yieldLink(target, l * 9 + c, l * 9 + e);
                    }
                    for (int l = 0; l < 9; ++l) {
                        if (l == c || regions[r * 9 + l] == j) continue;
                        int places[2], n = 0;
                        for (int x = 0; x < 9 && n <= 2; ++x)
                            if (open(x * 9 + l, d)) {
                                if (n < 2) places[n] = x;
                                ++n;
                            }
                        if (n != 2 || (places[0] != r && places[1] != r)) continue;
                        const int e = places[0] == r ? places[1] : places[0];
                        // Mirrored: the link stands in column l, its end on row r blocks the row
                        // arm, and the target sits where column c meets the other end's row.
                        const int target = e * 9 + c;
                        if (regions[target] == j || !open(target, d)) continue;
                        yieldLink(target, r * 9 + l, e * 9 + l);
                    }
                }
        }
    }
}

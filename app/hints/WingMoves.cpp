// XY-Wing, XYZ-Wing and W-Wing: bivalue (and trivalue) cells whose digits
// force one digit into one of two or three cells.
#include <array>

#include "hints/Move.h"

namespace {

// Lists the empty cells with exactly this many candidates in ascending cell order, so the searches
// below visit pivots in a repeatable order.
std::vector<int> cellsWithCount(const CandidateGrid& grid, int count) {
    std::vector<int> out;
    for (int cell = 0; cell < 81; ++cell)
        if (grid.values[cell] == 0 && popcount(grid.masks[cell]) == count) out.push_back(cell);
    return out;
}

// Bivalue cells other than the pivot with exactly this mask that see the pivot.
std::vector<int> wings(const CandidateGrid& grid, const std::vector<int>& bivalues, int pivot, int mask) {
    std::vector<int> out;
    for (int c : bivalues)
        if (c != pivot && grid.masks[c] == mask && grid.sees(c, pivot)) out.push_back(c);
    return out;
}

}  // namespace

// With a pivot {x,y} and wings {x,z} and {y,z}, one wing must be z: the first if the pivot is x,
// the second if it is y. A cell that sees both wings can therefore not be z. For example, pivot
// {2,5} with wings {2,7} and {5,7} removes 7.
void XYWing::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const auto& geo = grid.geometry();
    const auto bivalues = cellsWithCount(grid, 2);
    for (int pivot : bivalues) {
        const auto xy = maskDigits(grid.masks[pivot]);
        const int x = xy[0], y = xy[1];
        // Only z varies; swapping x and y as well would find the same three cells again.
        for (int z = 1; z <= 9; ++z) {
            if (z == x || z == y) continue;
            // Masks carry digit d at bit d, so x = 2 and z = 7 ask for 4 + 128 = 132, matched
            // against the whole mask.
            const auto wx = wings(grid, bivalues, pivot, (1 << x) | (1 << z));
            if (wx.empty()) continue;
            const auto wy = wings(grid, bivalues, pivot, (1 << y) | (1 << z));
            if (wy.empty()) continue;
            const CellBits zCells = grid.digitCells(z);
            for (int a : wx)
                for (int b : wy) {
                    CellBits targets = zCells & geo.peerBits(a) & geo.peerBits(b);
                    targets.reset(pivot);
                    if (targets.empty()) continue;
                    // Pivot, then the wing sharing x, then the one sharing y, each cell's two
                    // candidates in order: the card names and rings all three cells.
                    const auto pair = [](int cell, int d1, int d2) {
                        return std::array<Literal, 2>{Literal{cell, std::min(d1, d2)}, Literal{cell, std::max(d1, d2)}};
                    };
                    std::vector<Literal> pattern;
                    for (const auto& two : {pair(pivot, x, y), pair(a, x, z), pair(b, y, z)})
                        pattern.insert(pattern.end(), two.begin(), two.end());
                    auto just = makeJustification(name(), pattern);
                    targets.forEach([&](int t) { yield({t, z, just}); });
                }
        }
    }
}

// Here the pivot {p,q,z} may itself be z. If it is p or q instead, the wing sharing that digit is
// left with z, so one of the three cells holds z and a target must see all three. That is why the
// pivot's peers also narrow zCells.
void XYZWing::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const auto& geo = grid.geometry();
    const auto bivalues = cellsWithCount(grid, 2);
    const auto trivalues = cellsWithCount(grid, 3);
    for (int pivot : trivalues) {
        const auto ds = maskDigits(grid.masks[pivot]);
        for (int j = 0; j < 3; ++j) {
            // Gives each of the three digits the role of z once. With ds holding 2, 5, 7 the
            // rounds set z, p, q to 2, 5, 7, then 5, 7, 2, then 7, 2, 5. The roles follow no
            // numeric order, hence the min and max when the wing literals are added.
            const int z = ds[j], p = ds[(j + 1) % 3], q = ds[(j + 2) % 3];
            const auto wp = wings(grid, bivalues, pivot, (1 << p) | (1 << z));
            if (wp.empty()) continue;
            const auto wq = wings(grid, bivalues, pivot, (1 << q) | (1 << z));
            const CellBits zCells = grid.digitCells(z) & geo.peerBits(pivot);
            for (int a : wp)
                for (int b : wq) {
                    const CellBits targets = zCells & geo.peerBits(a) & geo.peerBits(b);
                    if (targets.empty()) continue;
                    // The pivot's three candidates, then each wing's two: the card names them.
                    std::vector<Literal> pattern;
                    for (int d : ds) pattern.push_back({pivot, d});
                    pattern.push_back({a, std::min(p, z)});
                    pattern.push_back({a, std::max(p, z)});
                    pattern.push_back({b, std::min(q, z)});
                    pattern.push_back({b, std::max(q, z)});
                    auto just = makeJustification(name(), pattern);
                    targets.forEach([&](int t) { yield({t, z, just}); });
                }
        }
    }
}

// Cells c and d share the same two candidates, and some unit has just two places for the link
// digit, one seen by c and the other by d. One place must take the link digit, so c or d loses it
// and becomes the other digit, which no cell seeing both can then be.
void WWing::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const auto& geo = grid.geometry();
    const auto& units = grid.units();
    const auto bivalues = cellsWithCount(grid, 2);
    // Groups by mask, in the order of their first cell.
    std::vector<int> groupMasks;
    std::vector<std::vector<int>> groups;
    for (int c : bivalues) {
        size_t g = 0;
        while (g < groupMasks.size() && groupMasks[g] != grid.masks[c]) ++g;
        if (g == groupMasks.size()) {
            groupMasks.push_back(grid.masks[c]);
            groups.emplace_back();
        }
        groups[g].push_back(c);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        const auto& cells = groups[g];
        if (cells.size() < 2) continue;
        const auto lohi = maskDigits(groupMasks[g]);
        for (size_t i = 0; i < cells.size(); ++i)
            for (size_t k = i + 1; k < cells.size(); ++k) {
                const int c = cells[i], d = cells[k];
                if (grid.sees(c, d)) continue;
                // Either digit can be the link, so both are tried: the first round links on
                // lohi[1] and eliminates lohi[0], the second does the reverse.
                for (int which = 1; which >= 0; --which) {
                    const int link = lohi[which], other = lohi[1 - which];
                    CellBits targets = grid.digitCells(other) & geo.peerBits(c) & geo.peerBits(d);
                    // The targets do not depend on the unit, so a pair with nothing to remove
                    // skips the scan over units.
                    if (targets.empty()) continue;
                    for (int u = 0; u < static_cast<int>(units.size()); ++u) {
                        int ends[2], ne = 0;
                        for (int e : units[u]) {
                            if (e == c || e == d || grid.values[e] != 0 || !grid.has(e, link)) continue;
                            // A third place breaks the link: ne jumps to 3, which the test after
                            // the loop rejects along with 0 and 1.
                            if (ne == 2) {
                                ne = 3;
                                break;
                            }
                            ends[ne++] = e;
                        }
                        if (ne != 2) continue;
                        const int e1 = ends[0], e2 = ends[1];
                        // The ends come in the unit's cell order, so either may belong to c. Each
                        // end must see one of the two cells and not the other.
                        const bool straight = grid.sees(e1, c) && grid.sees(e2, d) && !grid.sees(e1, d) &&
                                              !grid.sees(e2, c);
                        const bool crossed = grid.sees(e1, d) && grid.sees(e2, c) && !grid.sees(e1, c) &&
                                             !grid.sees(e2, d);
                        if (!straight && !crossed) continue;
                        // Both bivalue cells' two candidates, then the link's two places: the
                        // card names the cells and the linking digit.
                        auto just = makeJustification(name(),
                                                      {{c, lohi[0]}, {c, lohi[1]}, {d, lohi[0]}, {d, lohi[1]},
                                                       {e1, link}, {e2, link}},
                                                      std::nullopt, {u}, {});
                        targets.forEach([&](int t) { yield({t, other, just}); });
                    }
                }
            }
    }
}

// X-Chains (one digit, strong and weak links alternating) and XY-Chains
// (paths of bivalue cells). Depth first, at most eight cells, no cell twice.
#include <array>

#include "hints/Move.h"

namespace {

constexpr int kMaxChain = 8;

// For one digit, links cells that are its only two places in some unit: if one end is not the
// digit, the other is. keys keeps the order of discovery, so searches run in a repeatable order.
struct StrongLinks {
    std::array<std::vector<int>, 81> partners;
    std::vector<int> keys;  // insertion order
    CellBits hasEntry;
};

StrongLinks strongLinks(const CandidateGrid& grid, int d) {
    StrongLinks links;
    for (const auto& unit : grid.units()) {
        int pair[2], n = 0;
        for (int cell : unit)
            if (grid.values[cell] == 0 && grid.has(cell, d)) {
                // Counting stops at three, and only the first two cells are stored, so pair never
                // overflows.
                if (n < 2) pair[n] = cell;
                if (++n > 2) break;
            }
        if (n != 2) continue;
        // Recorded in both directions. Two cells that form such a pair in both a row and a box are
        // listed once per unit, so the same chain can be yielded more than once.
        for (int side = 0; side < 2; ++side) {
            const int from = pair[side], to = pair[1 - side];
            if (!links.hasEntry.test(from)) {
                links.hasEntry.set(from);
                links.keys.push_back(from);
            }
            links.partners[from].push_back(to);
        }
    }
    return links;
}

// Cells sit in chain as strong pairs, 0-1, 2-3 and so on, with weak links between them. Length is
// therefore even and both end links are strong.
struct XChainSearch {
    const CandidateGrid& grid;
    const BoardGeometry& geo;
    const StrongLinks& links;
    const CellBits candidates;
    const int d;
    const std::string& name;
    const EliminationSink& yield;
    int chain[kMaxChain] = {};
    int length = 0;
    CellBits inChain;

    void extend() {
        const int first = chain[0], last = chain[length - 1];
        // If the first cell is not d, the alternating links force d into the last one. One end
        // holds d either way, so a cell that sees both cannot.
        CellBits targets = candidates & geo.peerBits(first) & geo.peerBits(last);
        targets &= ~inChain;
        if (targets.any()) {
            std::vector<Literal> lits;
            for (int i = 0; i < length; ++i) lits.push_back({chain[i], d});
            auto just = makeJustification(name, {{first, d}, {last, d}}, std::move(lits));
            targets.forEach([&](int x) { yield({x, d, just}); });
        }
        // Lengths run 2, 4, 6, 8, so a search that passes this test has room for the two cells
        // added below.
        if (length >= kMaxChain) return;
        // A weak link needs only a shared unit, but the cell reached must have a strong link of
        // its own to carry the chain on.
        CellBits weak = candidates & geo.peerBits(last) & links.hasEntry;
        weak &= ~inChain;
        weak.forEach([&](int w) {
            for (int n : links.partners[w]) {
                // w is already known to be outside the chain; its partner needs its own test.
                if (inChain.test(n)) continue;
                chain[length] = w;
                chain[length + 1] = n;
                length += 2;
                inChain.set(w);
                inChain.set(n);
                extend();
                // Undone so the next partner starts from the same state. Old chain entries may
                // stay, since length bounds what is read.
                inChain.reset(w);
                inChain.reset(n);
                length -= 2;
            }
        });
    }
};

struct XYChainSearch {
    const CandidateGrid& grid;
    const BoardGeometry& geo;
    const std::vector<int>& bivalues;
    const std::string& name;
    const EliminationSink& yield;
    int start = 0, z = 0;
    int path[kMaxChain] = {};
    int length = 0;
    CellBits inPath;
    std::vector<Literal> chain;
    CellBits zCells;

    // Assumes start is not z, which makes the last path cell hold carry. A neighbour containing
    // carry must then take its other digit.
    void walk(int carry) {
        // The closing cell is never stored in path, so a call with seven cells can still close on
        // the eighth.
        if (length >= kMaxChain) return;
        const int last = path[length - 1];
        for (int c : bivalues) {
            if (inPath.test(c) || !geo.sees(last, c) || !grid.has(c, carry)) continue;
            // For candidates 3 and 7 the mask is 8 + 128 = 136; removing carry 3 leaves 128, whose
            // lowest set bit is 7.
            const int e = std::countr_zero(static_cast<unsigned>(grid.masks[c] & ~(1 << carry)));
            chain.push_back({c, carry});
            chain.push_back({c, e});
            // A cell whose other digit is z closes the chain and is not extended further.
            if (e != z) {
                path[length++] = c;
                inPath.set(c);
                walk(e);
                inPath.reset(c);
                --length;
            } else {
                // Either start holds z or the chain forces it into c, so z can go from the cells
                // that see both.
                CellBits targets = zCells & geo.peerBits(start) & geo.peerBits(c);
                targets &= ~inPath;
                if (targets.any()) {
                    auto just = makeJustification(name, {{start, z}, {c, z}}, chain);
                    targets.forEach([&](int t) { yield({t, z, just}); });
                }
            }
            // Matches the two literals pushed for c, restoring the chain for the next candidate
            // cell.
            chain.pop_back();
            chain.pop_back();
        }
    }
};

}  // namespace

void XChain::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const std::string n = name();
    for (int d = 1; d <= 9; ++d) {
        const StrongLinks links = strongLinks(grid, d);
        if (links.keys.empty()) continue;
        // Rebuilt for each digit because its candidates and d are constant members. It refers to
        // links and n, which must outlive it.
        XChainSearch search{grid, grid.geometry(), links, grid.digitCells(d), d, n, yield, {}, 0, {}};
        for (int s : links.keys)
            for (int t : links.partners[s]) {
                // Each strong link seeds a search from either end, with the whole chain state set
                // anew.
                search.chain[0] = s;
                search.chain[1] = t;
                search.length = 2;
                search.inChain = CellBits::of(s) | CellBits::of(t);
                search.extend();
            }
    }
}

void XYChain::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const std::string n = name();
    std::vector<int> bivalues;
    for (int cell = 0; cell < 81; ++cell)
        if (grid.values[cell] == 0 && popcount(grid.masks[cell]) == 2) bivalues.push_back(cell);
    XYChainSearch search{grid, grid.geometry(), bivalues, n, yield, 0, 0, {}, 0, {}, {}, {}};
    for (int start : bivalues) {
        // Each of the two digits takes a turn as z, the one to erase, while the other is carried
        // onward. A start of 3 and 7 is walked once for each.
        const auto xy = maskDigits(grid.masks[start]);
        for (int side = 0; side < 2; ++side) {
            search.start = start;
            search.z = xy[side];
            const int carry = xy[1 - side];
            search.zCells = grid.digitCells(search.z);
            search.path[0] = start;
            search.length = 1;
            search.inPath = CellBits::of(start);
            // Opens with the same two literals per cell that walk() adds, so a chain of four cells
            // has eight.
            search.chain = {{start, search.z}, {start, carry}};
            search.walk(carry);
        }
    }
}

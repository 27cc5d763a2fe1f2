// Row and column fish of one digit, plain and with one or two fins in one
// region.
#include <array>

#include "hints/Move.h"

namespace {

// Indexed by size - 2, so the name() methods need a size of 2 to 4.
constexpr std::array<const char*, 3> kFishNames{"X-Wing", "Swordfish", "Jellyfish"};

// For columns, line is the column and pos the row: cellAt(false, 2, 5) is 2 + 45 = 47.
int cellAt(bool rows, int line, int pos) { return rows ? line * 9 + pos : line + pos * 9; }

// Positions along each line (9-bit mask) where the digit is an empty cell's candidate.
std::array<int, 9> linePositions(const CandidateGrid& grid, int d, bool rows) {
    std::array<int, 9> out{};
    for (int line = 0; line < 9; ++line)
        for (int pos = 0; pos < 9; ++pos) {
            const int cell = cellAt(rows, line, pos);
            if (grid.values[cell] == 0 && grid.has(cell, d)) out[line] |= 1 << pos;
        }
    return out;
}

// The union of the selected lines' positions in first-seen order.
int unionInOrder(const std::array<int, 9>& pos, const int* lines, int n, int* order) {
    // order needs room for nine entries, and only the first count are written. Lines with
    // positions {2, 7} and {4, 7} give 2, 7, 4 and return 3.
    int seen = 0, count = 0;
    for (int i = 0; i < n; ++i)
        for (int p = 0; p < 9; ++p)
            if (((pos[lines[i]] >> p) & 1) && !((seen >> p) & 1)) {
                seen |= 1 << p;
                order[count++] = p;
            }
    return count;
}

// Takes every place of the digit in the base lines, so a finned pattern includes its fins.
std::vector<Literal> basePattern(bool rows, const std::array<int, 9>& pos, const int* lines, int n, int d) {
    std::vector<Literal> pattern;
    for (int i = 0; i < n; ++i)
        for (int p = 0; p < 9; ++p)
            if ((pos[lines[i]] >> p) & 1) pattern.push_back({cellAt(rows, lines[i], p), d});
    return pattern;
}

}  // namespace

std::string Fish::name() const { return kFishNames[size - 2]; }
std::string FinnedFish::name() const { return std::string("Finned ") + kFishNames[size - 2]; }

// If n lines have places in exactly n positions between them, they must fill each of those
// positions once, so the digit can go from the other lines there. Runs once with rows as the base
// and once with columns.
void Fish::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const int n = size;
    for (int d = 1; d <= 9; ++d) {
        for (bool rows : {true, false}) {
            const auto pos = linePositions(grid, d, rows);
            int eligible[9], ne = 0;
            // A line with more than n places could not fit in n positions, and one with a single
            // place is left out.
            for (int line = 0; line < 9; ++line)
                if (popcount(pos[line]) >= 2 && popcount(pos[line]) <= n) eligible[ne++] = line;
            forEachCombo(ne, n, [&](const int* idx) {
                int lines[4];
                int selected = 0;
                for (int i = 0; i < n; ++i) {
                    lines[i] = eligible[idx[i]];
                    selected |= 1 << lines[i];
                }
                int order[9];
                // Past this test order[0..n) is filled, which the loops below rely on.
                if (unionInOrder(pos, lines, n, order) != n) return;
                JustificationPtr just;
                for (int line = 0; line < 9; ++line) {
                    if ((selected >> line) & 1) continue;
                    for (int i = 0; i < n; ++i) {
                        const int cell = cellAt(rows, line, order[i]);
                        if (grid.values[cell] != 0 || !grid.has(cell, d)) continue;
                        // Built at the first real elimination and shared by the rest, so a
                        // combination that erases nothing builds none.
                        if (!just) {
                            std::vector<int> base, cover;
                            for (int b = 0; b < n; ++b) base.push_back(rows ? lines[b] : 9 + lines[b]);
                            for (int c = 0; c < n; ++c) cover.push_back(rows ? 9 + order[c] : order[c]);
                            just = makeJustification(name(), basePattern(rows, pos, lines, n, d), std::nullopt,
                                                     std::move(base), std::move(cover));
                        }
                        yield({cell, d, just});
                    }
                }
            });
        }
    }
}

// Picks n base lines, then n of their positions as cover; the base places left over are the fins.
// Either a fin holds the digit or the plain fish does, so a cell is erased only if it lies in a
// cover position, outside the base lines, and in the fins' region, where it sees them all.
void FinnedFish::find(const CandidateGrid& grid, const EliminationSink& yield) const {
    const int n = size;
    const auto& regions = grid.geometry().regionIds();
    for (int d = 1; d <= 9; ++d) {
        for (bool rows : {true, false}) {
            const auto pos = linePositions(grid, d, rows);
            int qualified[9], nq = 0;
            // Both fins may sit in one line beside n cover places, hence n + 2.
            for (int line = 0; line < 9; ++line)
                if (popcount(pos[line]) >= 2 && popcount(pos[line]) <= n + 2) qualified[nq++] = line;
            if (nq < n) continue;
            forEachCombo(nq, n, [&](const int* idx) {
                int lines[4];
                int selected = 0;
                for (int i = 0; i < n; ++i) {
                    lines[i] = qualified[idx[i]];
                    selected |= 1 << lines[i];
                }
                int order[9];
                const int u = unionInOrder(pos, lines, n, order);
                // Each position beyond the cover brings at least one fin, so more than n + 2 would
                // mean three.
                if (u < n || u > n + 2) return;
                std::vector<Literal> pattern;  // shared by every cover choice of these lines
                forEachCombo(u, n, [&](const int* cidx) {
                    int cover = 0;
                    for (int i = 0; i < n; ++i) cover |= 1 << order[cidx[i]];
                    // Fins: base cells outside the cover positions, all in one region.
                    int fins = 0, region = -1;
                    bool oneRegion = true;
                    for (int i = 0; i < n && oneRegion; ++i)
                        for (int p = 0; p < 9; ++p)
                            if (((pos[lines[i]] >> p) & 1) && !((cover >> p) & 1)) {
                                const int r = regions[cellAt(rows, lines[i], p)];
                                // The first fin sets the region. Take rows 0 {1, 7, 8} and 4 {1,
                                // 7} with 3x3 boxes: cover {1, 7} leaves one fin, cell 8, so 16
                                // and 25 in its box can go; cover {7, 8} leaves cells 1 and 37 in
                                // different boxes and fails.
                                if (fins++ == 0) region = r;
                                else if (r != region) oneRegion = false;
                            }
                    // No fins means a plain fish, which Fish::find reports.
                    if (!oneRegion || fins < 1 || fins > 2) return;
                    JustificationPtr just;
                    for (int line = 0; line < 9; ++line) {
                        if ((selected >> line) & 1) continue;
                        for (int i = 0; i < n; ++i) {
                            const int cell = cellAt(rows, line, order[cidx[i]]);
                            if (regions[cell] != region || grid.values[cell] != 0 || !grid.has(cell, d)) continue;
                            if (!just) {
                                // Depends only on the base lines, so it is filled once and then
                                // passed without a move, leaving it whole for the next cover
                                // choice.
                                if (pattern.empty()) pattern = basePattern(rows, pos, lines, n, d);
                                std::vector<int> base, coverUnits;
                                for (int b = 0; b < n; ++b) base.push_back(rows ? lines[b] : 9 + lines[b]);
                                for (int c = 0; c < n; ++c)
                                    coverUnits.push_back(rows ? 9 + order[cidx[c]] : order[cidx[c]]);
                                just = makeJustification(name(), pattern, std::nullopt, std::move(base),
                                                         std::move(coverUnits));
                            }
                            yield({cell, d, just});
                        }
                    }
                });
            });
        }
    }
}

#include "digit_swap.h"

void DigitSwapParts::build(const int solution[81], const int groups[81], bool x) {
    const int houses = x ? 29 : 27;
    uint8_t where[29][10] = {};  // [house][digit]: the cell holding it
    uint8_t slot[81];            // a cell's rank among the cells of its digit
    int seen[10] = {};
    for (int i = 0; i < 81; ++i) {
        const int d = solution[i] >= 1 && solution[i] <= 9 ? solution[i] : 0;
        const int g = groups[i] >= 0 && groups[i] <= 8 ? groups[i] : 0;
        slot[i] = static_cast<uint8_t>(seen[d]++ % 9);
        where[i / 9][d] = where[9 + i % 9][d] = where[18 + g][d] = static_cast<uint8_t>(i);
        if (x && i / 9 == i % 9) where[27][d] = static_cast<uint8_t>(i);
        if (x && i / 9 + i % 9 == 8) where[28][d] = static_cast<uint8_t>(i);
    }
    count = 0;
    for (int a = 1; a <= 9; ++a)
        for (int b = a + 1; b <= 9; ++b) {
            // Nodes 0..8 are a's cells, 9..17 b's, each by its slot.
            uint8_t parent[18];
            for (int k = 0; k < 18; ++k) parent[k] = static_cast<uint8_t>(k);
            auto root = [&](int k) {
                while (parent[k] != k) k = parent[k] = parent[parent[k]];
                return k;
            };
            for (int h = 0; h < houses; ++h) {
                const int u = root(slot[where[h][a]]), v = root(9 + slot[where[h][b]]);
                if (u != v) parent[u] = static_cast<uint8_t>(v);
            }
            CellSet byRoot[18] = {};
            for (int h = 0; h < 9; ++h) {
                const int ca = where[h][a], cb = where[h][b];
                byRoot[root(slot[ca])] |= CellSet{1} << ca;
                byRoot[root(9 + slot[cb])] |= CellSet{1} << cb;
            }
            for (const CellSet& s : byRoot)
                if (s) part[count++] = s;
        }
}

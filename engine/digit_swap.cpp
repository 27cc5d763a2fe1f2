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

void KnownOpenings::track(const int solution[81], const int groups[81], bool x) {
    int k[2 * 81 + 1];
    for (int i = 0; i < 81; ++i) {
        k[i] = solution[i];
        k[81 + i] = groups[i];
    }
    k[2 * 81] = x ? 1 : 0;
    if (valid && __builtin_memcmp(k, key, sizeof key) == 0) return;
    __builtin_memcpy(key, k, sizeof key);
    swaps.build(key, key + 81, x);
    nFound = nextFound = 0;
    valid = true;
}

// Within every house a part takes exactly the digits it gives up, so the
// solution with any one part changed is a completion too; smaller parts miss
// the clues more often than the whole difference.
void KnownOpenings::add(const int completion[81]) {
    const int* solution = key;
    const int* groups = key + 81;
    const bool x = key[2 * 81] == 1;
    uint8_t parent[81];
    for (int i = 0; i < 81; ++i) parent[i] = static_cast<uint8_t>(i);
    auto root = [&](int k) {
        while (parent[k] != k) k = parent[k] = parent[parent[k]];
        return k;
    };
    // A changed cell joins the cell of each of its houses that held its new digit.
    for (int i = 0; i < 81; ++i) {
        if (completion[i] == solution[i]) continue;
        for (int j = 0; j < 81; ++j) {
            if (j == i || solution[j] != completion[i]) continue;
            const bool shares = j / 9 == i / 9 || j % 9 == i % 9 || groups[j] == groups[i] ||
                                (x && i / 9 == i % 9 && j / 9 == j % 9) ||
                                (x && i / 9 + i % 9 == 8 && j / 9 + j % 9 == 8);
            if (!shares) continue;
            const int u = root(i), v = root(j);
            if (u != v) parent[u] = static_cast<uint8_t>(v);
        }
    }
    CellSet byRoot[81] = {};
    for (int i = 0; i < 81; ++i)
        if (completion[i] != solution[i]) byRoot[root(i)] |= CellSet{1} << i;
    for (const CellSet& part : byRoot) {
        if (!part) continue;
        found[nextFound] = part;
        nextFound = (nextFound + 1) % kFoundRoom;
        if (nFound < kFoundRoom) ++nFound;
    }
}

// Region maps: unpacking a stored record, completing it by its symmetry,
// relabelling, the box test, partner merging and region adjacency, and the
// choice of a puzzle's region map.
#include <cstdio>
#include <cstring>

#include "GroupMap.h"
#include "glibc_compat.h"

namespace {

Matrix<int, 9> make_square_group_map() {
    Matrix<int, 9> m{};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) m[r][c] = r / 3 * 3 + c / 3;
    return m;
}

int& at(Matrix<int, 9>& m, int i) { return m[i / 9][i % 9]; }
int at(const Matrix<int, 9>& m, int i) { return m[i / 9][i % 9]; }

constexpr int kAttempts = 4;

}  // namespace

const Matrix<int, 9> square_group_map = make_square_group_map();

bool GroupMap::binaryToIntegerMap() {
    // Cells the record does not reach and the completion cannot fill stay 0,
    // which is no valid label; stale ids of an earlier attempt must not leak in.
    for (auto& row : groups) row.fill(0);
    // The record does not store the first cell; its label is 1 by convention.
    groups[0][0] = 1;
    int n = compressize;
    if (n < 0) n = 0;
    if (n > 40) n = 40;
    // Each byte holds two labels, high half first: byte 0 fills cells 1 and 2, and byte 39 fills
    // cells 79 and 80. The limit of 40 therefore keeps the writes inside the grid.
    for (int i = 0; i < n; ++i) {
        at(groups, 2 * i + 1) = packed[i] >> 4;
        at(groups, 2 * i + 2) = packed[i] & 0x0F;
    }
    // This is the first cell the record did not reach. A 22-byte record covers cells 0..44, the
    // top five rows, so completion starts at 45.
    const int first = 2 * n + 1;
    if (symmetry == 1)
        fillOutRotationalMap(first);
    else
        fillOutMirrorMap(first);

    // Nine labels 1..9 of nine cells each, or the record is unusable.
    int count[9] = {};
    bool ok = true;
    for (auto& row : groups)
        for (int& v : row) {
            // Labels become ids 0..8. A cell left at 0 turns negative and fails the record here.
            v -= 1;
            if (v < 0 || v > 8)
                ok = false;
            else
                ++count[v];
        }
    for (int k : count) ok = ok && k == 9;
    renumberGroupMap(groups);
    return ok;
}

// Cell i takes its label from cell 80 - i, its half-turn image. Labels pair up as 1-2, 3-4, 5-6
// and 7-8, and 9 is its own image: if cell 35 has label 3, cell 45 gets 4.
void GroupMap::fillOutRotationalMap(int first) {
    for (int i = first; i < 81; ++i) {
        int L = at(groups, 80 - i);
        at(groups, i) = L == 9 ? 9 : (L & 1) ? L + 1 : L - 1;
    }
    const Matrix<int, 9> old = groups;
    // Each of these orientations keeps the half-turn symmetry, which reduceGroupMap relies on
    // later to find partners.
    switch (arc4random_uniform(4)) {
        case 1:  // quarter turn clockwise
            for (int r = 0; r < 9; ++r)
                for (int c = 0; c < 9; ++c) groups[r][c] = old[8 - c][r];
            break;
        case 2:  // reflection in the main diagonal
            for (int r = 0; r < 9; ++r)
                for (int c = 0; c < 9; ++c) groups[r][c] = old[c][r];
            break;
        case 3:  // left to right
            for (int r = 0; r < 9; ++r)
                for (int c = 0; c < 9; ++c) groups[r][c] = old[r][8 - c];
            break;
        default:
            break;
    }
}

void GroupMap::fillOutMirrorMap(int first) {
    // A region with a cell in the middle row meets its own reflection there, so it keeps its label
    // below. Any other label L becomes L + 1 in the lower half. Row 4 must already be filled by
    // the record.
    bool selfImage[16] = {};
    for (int c = 0; c < 9; ++c) {
        int L = groups[4][c];
        if (L >= 0 && L < 16) selfImage[L] = true;
    }
    for (int i = first; i < 81; ++i) {
        int L = groups[8 - i / 9][i % 9];
        bool self = L >= 0 && L < 16 && selfImage[L];
        at(groups, i) = self ? L : L + 1;
    }
    const Matrix<int, 9> old = groups;
    // Either quarter turn changes the top-bottom symmetry into a left-right one, the form
    // reduceGroupMap expects for symmetry 0. Maps with symmetry 2 come through here too; a 40-byte
    // record makes first 81, so they are only turned.
    if (arc4random_uniform(2) == 0) {
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) groups[r][c] = old[8 - c][r];
    } else {
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) groups[r][c] = old[c][8 - r];
    }
}

void GroupMap::renumberGroupMap(Matrix<int, 9>& m) {
    // Ids by first appearance in row-major order. A done-flag per cell instead
    // of offsetting the values keeps any input (even negative) well defined.
    bool done[81] = {};
    int next = 0;
    for (int i = 0; i < 81; ++i) {
        if (done[i]) continue;
        const int v = at(m, i);
        // Starting at i is enough, because every earlier cell is already done.
        for (int j = i; j < 81; ++j)
            if (!done[j] && at(m, j) == v) {
                at(m, j) = next;
                done[j] = true;
            }
        ++next;
    }
}

// Compares which pairs of cells share a region, not the ids themselves, so the numbering does not
// matter.
bool GroupMap::mapIsSquareBoxes() const {
    for (int i = 0; i < 81; ++i)
        for (int j = i + 1; j < 81; ++j)
            if ((at(groups, i) == at(groups, j)) != (at(square_group_map, i) == at(square_group_map, j)))
                return false;
    return true;
}

// Gives a region and its symmetric partner one id, so they become a single node for colouring. Ids
// must be 0..8 on entry, and the partner's id disappears from m.
void GroupMap::reduceGroupMap(Matrix<int, 9>& m) const {
    bool done[9] = {};
    for (int d = 0; d < 9; ++d) {
        if (done[d]) continue;
        int first = -1;
        for (int i = 0; i < 81 && first < 0; ++i)
            if (at(m, i) == d) first = i;
        if (first < 0) continue;
        const int r = first / 9, c = first % 9;
        // One cell is enough to find the partner: the region covering the image of the first cell
        // of d. Getting d itself means the region is its own image.
        const int p = symmetry == 0 ? m[r][8 - c] : m[8 - r][8 - c];
        done[d] = true;
        if (p == d || p < 0 || p > 8) continue;
        done[p] = true;
        for (auto& row : m)
            for (int& v : row)
                if (v == p) v = d;
    }
}

void GroupMap::fillAdjacencyMatrix(bool adj[9][9], const Matrix<int, 9>& m) {
    // adj is a pointer inside this function, so sizeof adj would not give the size of the matrix.
    std::memset(adj, 0, sizeof(bool) * 81);
    auto mark = [&](int a, int b) {
        if (a == b || a < 0 || a > 8 || b < 0 || b > 8) return;
        adj[a][b] = adj[b][a] = true;
    };
    // Right and lower neighbours are enough because mark sets both directions. Regions meeting
    // only at a corner do not count as touching.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            if (c < 8) mark(m[r][c], m[r][c + 1]);
            if (r < 8) mark(m[r][c], m[r + 1][c]);
        }
}

void GroupMap::initMap() {
    if (mapType != 1) {
        groups = square_group_map;
        makeColorMap();
        return;
    }
    bool taken = false;
    for (int attempt = 0; attempt < kAttempts && !taken; ++attempt) {
        // A failed read uses up an attempt, just like a rejected map.
        if (!get_random_compressed_group_map()) continue;
        if (!binaryToIntegerMap()) {
            std::fprintf(stderr, "GroupMap: loaded map %d is not nine regions of nine cells; retrying\n", attempt);
            continue;
        }
        if (mapIsSquareBoxes()) {
            std::fprintf(stderr, "GroupMap: loaded map %d is the square box map; retrying\n", attempt);
            continue;
        }
        taken = true;
    }
    if (!taken) {
        // A rejected attempt may have left unusable ids in groups, so they are replaced whole.
        // mapType stays 1, so makeColorMap still takes the irregular path for these boxes.
        groups = square_group_map;
        fellBackToSquare = 1;
        std::fprintf(stderr,
                     "GroupMap: *** could not load an irregular map after %d attempts; falling back to the SQUARE box "
                     "map. Any puzzle generated now is a SQUARE puzzle and must not be filed as irregular. ***\n",
                     kAttempts);
    }
    makeColorMap();
}

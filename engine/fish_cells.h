// Cell sets of one digit's fish search: 81-bit masks (bit = cell index) of
// the cells of every group, row and column and of the cells that hold the digit, plus the subset
// tables as position masks, so that the searches test a subset with a few
// mask operations and touch the board only when they eliminate.
#pragma once

#include <array>
#include <vector>

#include "Puzzle.h"
#include "sudoku_combinations.h"

namespace fish {

__extension__ using CellSet = unsigned __int128;

struct DigitMap {
    CellSet house[3][9];  // by DIMENSION: groups, rows, columns
    CellSet holds;        // cells whose marks hold the digit
};

inline int cell_index(const Puzzle& p, const PUZZLE_CELL* c) { return static_cast<int>(c - p.cells); }

struct LineTable {
    CellSet rows[9], cols[9];
    LineTable() {
        for (int h = 0; h < 9; ++h) {
            rows[h] = cols[h] = 0;
            for (int i = 0; i < 9; ++i) {
                rows[h] |= CellSet(1) << (h * 9 + i);
                cols[h] |= CellSet(1) << (i * 9 + h);
            }
        }
    }
};

// One pass over the cells: their groups and whether they hold the digit.
inline void map_digit(const Puzzle& p, unsigned bit, DigitMap& m) {
    static const LineTable lines;
    m.holds = 0;
    for (int h = 0; h < 9; ++h) {
        m.house[DIM_GROUP][h] = 0;
        m.house[DIM_ROW][h] = lines.rows[h];
        m.house[DIM_COL][h] = lines.cols[h];
    }
    for (int i = 0; i < kCells; ++i) {
        const CellSet one = CellSet(1) << i;
        m.house[DIM_GROUP][p.cells[i].group] |= one;
        if (p.cells[i].marks & bit) m.holds |= one;
    }
}

// Removes the digit from every cell of the set; true when the set was not empty.
inline bool clear_digit(Puzzle& p, CellSet cells, unsigned bit) {
    if (!cells) return false;
    for (int i = 0; i < kCells; ++i)
        if ((cells >> i) & 1) p.cells[i].marks &= ~bit;
    return true;
}

// The line of the given kind (row or column) through a cell.
inline int line_of(const PUZZLE_CELL& c, int kind) { return kind == DIM_ROW ? c.row : c.col; }

// The k-subsets of n list positions as bit masks, in the order of the
// combination tables (lexicographic). k = 0 gives the one empty subset.
struct Subsets {
    const uint16_t* masks;
    int count;
    const uint16_t* begin() const { return masks; }
    const uint16_t* end() const { return masks + count; }
};

struct SubsetTable {
    std::vector<uint16_t> masks[10][10];
    SubsetTable() {
        for (int n = 0; n <= 9; ++n)
            for (int k = 0; k <= n; ++k) {
                const int count = n_combinations(n, k);
                for (int i = 0; i < count; ++i) {
                    const int* v = combination_for_combnumber(n, k, i);
                    uint16_t m = 0;
                    for (int j = 0; j < k; ++j) m |= static_cast<uint16_t>(1u << v[j]);
                    masks[n][k].push_back(m);
                }
            }
    }
};

inline Subsets subsets(int n, int k) {
    static const SubsetTable table;
    if (k < 0 || k > n || n > 9) return {nullptr, 0};
    return {table.masks[n][k].data(), static_cast<int>(table.masks[n][k].size())};
}

// Union of the listed houses at the positions of a mask.
inline CellSet union_at(const CellSet* houses, const int* list, uint32_t positions) {
    CellSet s = 0;
    for (; positions; positions &= positions - 1) s |= houses[list[__builtin_ctz(positions)]];
    return s;
}

// The positions of the listed houses that share a cell with `cells`; false
// when some of `cells` lies in none of the listed houses.
inline bool positions_touching(const CellSet* houses, const int* list, int n, CellSet cells, uint32_t& positions) {
    positions = 0;
    CellSet covered = 0;
    for (int i = 0; i < n; ++i) {
        const CellSet h = houses[list[i]];
        if (cells & h) {
            positions |= 1u << i;
            covered |= h;
        }
    }
    return !(cells & ~covered);
}

// The positions whose house holds some cell of `cells`.
inline uint32_t positions_meeting(const CellSet* houses, const int* list, int n, CellSet cells) {
    uint32_t positions = 0;
    for (int i = 0; i < n; ++i)
        if (houses[list[i]] & cells) positions |= 1u << i;
    return positions;
}

// Number of positions in a mask of list positions (bits 0..8); a table, as
// the portable builds have no popcount instruction.
inline int count_positions(uint32_t positions) {
    static constexpr auto table = [] {
        std::array<uint8_t, 512> t{};
        for (int i = 1; i < 512; ++i) t[i] = static_cast<uint8_t>(t[i >> 1] + (i & 1));
        return t;
    }();
    return table[positions & 511];
}

inline bool contains(uint32_t set, uint32_t part) { return (set & part) == part; }

// Unions of nine values over any nine-bit mask of their indexes, by two
// table look-ups.
struct UnionTable {
    uint32_t low[32], high[16];
    explicit UnionTable(const uint32_t* v) {
        low[0] = high[0] = 0;
        for (uint32_t m = 1; m < 32; ++m) low[m] = low[m & (m - 1)] | v[__builtin_ctz(m)];
        for (uint32_t m = 1; m < 16; ++m) high[m] = high[m & (m - 1)] | v[5 + __builtin_ctz(m)];
    }
    uint32_t operator()(uint32_t m) const { return low[m & 31] | high[(m >> 5) & 15]; }
};

// Maps nine-bit masks of house numbers to masks of their positions in a list
// (unlisted houses give nothing), by two table look-ups.
struct PositionMap {
    uint32_t low[32], high[16];
    uint32_t listed = 0;  // house numbers in the list
    PositionMap(const int* list, int n) {
        uint32_t at[9] = {};
        for (int i = 0; i < n; ++i) {
            at[list[i]] |= 1u << i;
            listed |= 1u << list[i];
        }
        low[0] = high[0] = 0;
        for (uint32_t m = 1; m < 32; ++m) low[m] = low[m & (m - 1)] | at[__builtin_ctz(m)];
        for (uint32_t m = 1; m < 16; ++m) high[m] = high[m & (m - 1)] | at[5 + __builtin_ctz(m)];
    }
    uint32_t operator()(uint32_t houses) const { return low[houses & 31] | high[(houses >> 5) & 15]; }
};

}  // namespace fish

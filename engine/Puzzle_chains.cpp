// Chains: single-digit X-chains (turbot family under length 4) and XY-chains
// over two-candidate cells. The cells of the chain being built are marked with
// answer = 1 and unmarked on the way back, success included.
#include "Puzzle.h"
#include "ring_walk.h"

using ring_walk::count_of;
using ring_walk::strike;

namespace {

constexpr int kDefaultChainLimit = 10;
constexpr int kXyChainMaxCells = 9;

int chain_limit(int maxLength) { return maxLength > 0 ? maxLength : kDefaultChainLimit; }

// Marks a cell as on the chain for the lifetime of the guard.
struct OnChain {
    PUZZLE_CELL* cell;
    explicit OnChain(PUZZLE_CELL* c) : cell(c) { cell->answer = 1; }
    ~OnChain() { cell->answer = 0; }
    OnChain(const OnChain&) = delete;
    OnChain& operator=(const OnChain&) = delete;
};

bool is_line(int kind) { return kind == DIM_ROW || kind == DIM_COL; }

// What an X-chain search reads again and again while the board stands still:
// the cells holding the digit, and per cell the cells that see it, as 81-bit
// sets, so that closing the chain tests one set instead of every cell.
__extension__ using CellBits = unsigned __int128;
inline CellBits cell_bit(long i) { return CellBits(1) << i; }

struct XChainSight {
    const Puzzle* p = nullptr;
    CellBits holds = 0;
    CellBits known = 0;
    CellBits seen[kCells];
    uint8_t ringKnown[kCells] = {};
    uint8_t ringOrdered[kCells] = {};
    CellBits rings[kCells][DIM_COUNT];
    // The cells of c's ring in dimension k, c included.
    CellBits ring(const PUZZLE_CELL* c, int k) {
        const long i = c - p->cells;
        if (!(ringKnown[i] & (1u << k))) {
            CellBits s = cell_bit(i);
            // Whether the ring runs through its cells in ascending order,
            // wrapping once: then its order is the order of the set's bits.
            long prev = i;
            int descents = 0;
            for (const PUZZLE_CELL* y = c->next(k); y != c; y = y->next(k)) {
                const long j = y - p->cells;
                s |= cell_bit(j);
                descents += j < prev;
                prev = j;
            }
            descents += i < prev;
            rings[i][k] = s;
            ringKnown[i] |= static_cast<uint8_t>(1u << k);
            if (descents <= 1) ringOrdered[i] |= static_cast<uint8_t>(1u << k);
        }
        return rings[i][k];
    }
    bool ordered(const PUZZLE_CELL* c, int k) {
        ring(c, k);
        return ringOrdered[c - p->cells] & (1u << k);
    }
    // The cells y with are_neighbors(y, c).
    CellBits seeing(const PUZZLE_CELL* c) {
        const long i = c - p->cells;
        if (!(known & cell_bit(i))) {
            CellBits s = 0;
            for (int y = 0; y < kCells; ++y)
                if (p->are_neighbors(&p->cells[y], c)) s |= cell_bit(y);
            seen[i] = s;
            known |= cell_bit(i);
        }
        return seen[i];
    }
};
thread_local XChainSight* t_sight = nullptr;

struct SightScope {
    explicit SightScope(XChainSight* s) { t_sight = s; }
    ~SightScope() { t_sight = nullptr; }
};

}  // namespace

int Puzzle::get_dimensions_for_cell(const PUZZLE_CELL* cell, bool withGroup, DIMENSION* out) const {
    int n = 0;
    if (withGroup) out[n++] = DIM_GROUP;
    out[n++] = DIM_ROW;
    out[n++] = DIM_COL;
    if (adjacency == ADJACENCY_X) {
        if (cell->mainDiagonal == 0) out[n++] = DIM_MAIN_DIAG;
        if (cell->antiDiagonal == 0) out[n++] = DIM_ANTI_DIAG;
    }
    return n;
}

// --- X-chains ---

bool Puzzle::simplify_x_chain_tarnel(int maxLength) {
    const int limit = chain_limit(maxLength);
    const int kinds = adjacency == ADJACENCY_X ? 5 : 3;
    XChainSight sight;
    sight.p = this;
    SightScope scope(&sight);
    for (int d = 1; d <= 9; ++d) {
        const unsigned bit = 1u << d;
        sight.holds = 0;
        for (int i = 0; i < kCells; ++i)
            if (cells[i].marks & bit) sight.holds |= cell_bit(i);
        // A digit's search reads only the cells holding it.
        LadderMemo* memo = ladderMemo;
        const int slot = maxLength == 4 ? 0 : maxLength == -1 ? 1 : -1;
        if (memo && slot >= 0 && (memo->chainFailed[slot] & bit) && memo->chainHolds[slot][d] == sight.holds) continue;
        for (int kind = 0; kind < kinds; ++kind) {
            const int houses = kind < DIM_MAIN_DIAG ? 9 : 1;
            for (int h = 0; h < houses; ++h) {
                PUZZLE_CELL* first = firstInDim[kind][h];
                if (!first) continue;
                PUZZLE_CELL* ends[2];
                int found = 0;
                PUZZLE_CELL* c = first;
                do {
                    if ((c->marks & bit) && found++ < 2) ends[found - 1] = c;
                    c = c->next(kind);
                } while (c != first);
                if (found != 2) continue;
                for (int way = 0; way < 2; ++way) {
                    PUZZLE_CELL* start = ends[way];
                    PUZZLE_CELL* cur = ends[1 - way];
                    OnChain m1(start), m2(cur);
                    if (x_chain_extend(bit, kinds, 2, start, cur, true, limit, static_cast<DIMENSION>(kind)))
                        return true;
                }
            }
        }
        if (memo && slot >= 0) {
            memo->chainFailed[slot] |= static_cast<uint16_t>(bit);
            memo->chainHolds[slot][d] = sight.holds;
        }
    }
    return false;
}

// The chain runs start = c2 - c3 = ... ; it always leaves `current` by a weak
// link when anyLink is set and by a strong link otherwise. Closing with a strong
// link makes the digit true at the start or at the new end.
bool Puzzle::x_chain_extend(unsigned bit, int kinds, int length, PUZZLE_CELL* start, PUZZLE_CELL* current,
                            bool anyLink, int maxLength, DIMENSION firstKind) {
    if (length >= chain_limit(maxLength)) return false;
    DIMENSION dims[DIM_COUNT];
    const int n = get_dimensions_for_cell(current, true, dims);

    XChainSight* sight = t_sight;
    if (anyLink) {
        for (int i = 0; i < n; ++i) {
            if (sight && sight->ordered(current, dims[i])) {
                // The ring's cells holding the digit in ring order: those
                // after the current cell, then those before it.
                const long at = current - cells;
                const CellBits others = sight->holds & sight->ring(current, dims[i]) & ~cell_bit(at);
                const CellBits upTo = (cell_bit(at) << 1) - 1;
                for (CellBits part : {others & ~upTo, others & upTo})
                    for (; part; part &= part - 1) {
                        const uint64_t lo = static_cast<uint64_t>(part);
                        PUZZLE_CELL* p =
                            &cells[lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(static_cast<uint64_t>(part >> 64))];
                        if (p->answer) continue;
                        OnChain mark(p);
                        if (x_chain_extend(bit, kinds, length + 1, start, p, false, maxLength, firstKind)) return true;
                    }
                continue;
            }
            for (PUZZLE_CELL* p = current->next(dims[i]); p != current; p = p->next(dims[i])) {
                if (!(p->marks & bit) || p->answer) continue;
                OnChain mark(p);
                if (x_chain_extend(bit, kinds, length + 1, start, p, false, maxLength, firstKind)) return true;
            }
        }
        return false;
    }

    for (int i = 0; i < n; ++i) {
        PUZZLE_CELL* p = nullptr;
        if (sight) {
            // The one other cell of the house that holds the digit, if only one does.
            const CellBits others = sight->holds & sight->ring(current, dims[i]) & ~cell_bit(current - cells);
            if (!others || (others & (others - 1))) continue;
            const uint64_t lo = static_cast<uint64_t>(others);
            p = &cells[lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(static_cast<uint64_t>(others >> 64))];
            if (p->answer) continue;
        } else {
            int others = 0;
            for (PUZZLE_CELL* y = current->next(dims[i]); y != current; y = y->next(dims[i]))
                if (y->marks & bit) ++others, p = y;
            if (others != 1 || p->answer) continue;
        }

        bool changed = false;
        if (sight) {
            // Every cell of the set holds the digit, so each strike removes it.
            const CellBits targets = sight->holds & sight->seeing(start) & sight->seeing(p) &
                                     ~cell_bit(start - cells) & ~cell_bit(p - cells);
            for (int y = 0; y < kCells; ++y)
                if (targets & cell_bit(y)) changed |= strike(&cells[y], bit);
        } else {
            for (PUZZLE_CELL& y : cells)
                if (&y != start && &y != p && (y.marks & bit) && are_neighbors(&y, start) && are_neighbors(&y, p))
                    changed |= strike(&y, bit);
        }
        if (changed) {
            if (length == 3) {
                const int last = dims[i];
                if (is_line(firstKind) && is_line(last))
                    ++counters[firstKind == last ? 42 : 43];
                else
                    ++counters[44];
            }
            return true;
        }
        OnChain mark(p);
        if (x_chain_extend(bit, kinds, length + 1, start, p, true, maxLength, firstKind)) return true;
    }
    return false;
}

// --- XY-chains ---

void Puzzle::find_possible_nodes(CHAIN_NODE nodes[kCells]) {
    for (int i = 0; i < kCells; ++i) {
        if (count_of(cells[i].marks) != 2) continue;
        nodes[i].cell = i;
        nodes[i].dimCount = get_dimensions_for_cell(&cells[i], true, nodes[i].dims);
    }
}

bool Puzzle::simplify_x_xy_chain(METHOD_TYPE) {
    CHAIN_NODE nodes[kCells] = {};
    find_possible_nodes(nodes);
    for (int i = 0; i < kCells - 1; ++i) {
        if (!nodes[i].dimCount) continue;
        OnChain mi(&cells[i]);
        for (int j = i + 1; j < kCells; ++j) {
            if (!nodes[j].dimCount) continue;
            if (!are_neighbors(&cells[i], &cells[j]) || !(cells[i].marks & cells[j].marks)) continue;
            OnChain mj(&cells[j]);
            if (do_xy_chain(nodes[i], nodes[j]) || do_xy_chain(nodes[j], nodes[i])) return true;
        }
    }
    return false;
}

bool Puzzle::do_xy_chain(const CHAIN_NODE& a, const CHAIN_NODE& b) {
    const uint32_t am = cells[a.cell].marks;
    const uint32_t bm = cells[b.cell].marks;
    for (int d = 1; d <= 9; ++d) {
        const uint32_t bit = 1u << d;
        if (!(am & bm & bit)) continue;
        if (do_next_xy_chain_link(2, true, false, am & ~bit, a, bm & ~bit, b)) return true;
    }
    return false;
}

// If the start is not startDigit, `current` is linkDigit. A chain that ends in a
// cell whose other digit is startDigit has that digit at one of its two ends.
bool Puzzle::do_next_xy_chain_link(int length, bool first, bool looseLink, unsigned startDigit,
                                   const CHAIN_NODE& start, unsigned linkDigit, const CHAIN_NODE& current) {
    if (length >= kXyChainMaxCells || current.dimCount == 0) return false;
    PUZZLE_CELL* cur = &cells[current.cell];
    PUZZLE_CELL* st = &cells[start.cell];
    for (int i = 0; i < current.dimCount; ++i) {
        const DIMENSION kind = current.dims[i];
        for (PUZZLE_CELL* q = cur->next(kind); q != cur; q = q->next(kind)) {
            if (q->answer || !(q->marks & linkDigit) || count_of(q->marks) != 2) continue;
            if (!looseLink && !are_strongly_linked(linkDigit, current, q)) continue;
            const uint32_t other = q->marks & ~linkDigit;

            if (!first && looseLink && other == startDigit) {
                bool changed = false;
                DIMENSION qdims[DIM_COUNT];
                const int qn = get_dimensions_for_cell(q, true, qdims);
                for (int k = 0; k < qn; ++k)
                    for (PUZZLE_CELL* y = q->next(qdims[k]); y != q; y = y->next(qdims[k]))
                        if (y != st && (y->marks & startDigit) && are_neighbors(y, st))
                            changed |= strike(y, startDigit);
                if (changed) return true;
            }

            CHAIN_NODE next{};
            next.cell = q - cells;
            next.dimCount = get_dimensions_for_cell(q, true, next.dims);
            OnChain mark(q);
            if (do_next_xy_chain_link(length + 1, false, !looseLink, startDigit, start, other, next)) return true;
        }
    }
    return false;
}

// Decided by the first house (in the node's order) that holds both cells.
bool Puzzle::are_strongly_linked(unsigned bit, const CHAIN_NODE& node, const PUZZLE_CELL* cell) const {
    const PUZZLE_CELL* nc = &cells[node.cell];
    for (int i = 0; i < node.dimCount; ++i) {
        const DIMENSION kind = node.dims[i];
        if (!ring_walk::same_house(nc, cell, kind)) continue;
        int others = 0;
        for (const PUZZLE_CELL* y = nc->next(kind); y != nc; y = y->next(kind))
            if (y->marks & bit) ++others;
        return others == 1;
    }
    return false;
}

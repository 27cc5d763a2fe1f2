// Finned fish: a row/column fish of size 3 to 5 that holds once one or two
// fin cells of one group are taken away. The fish is searched on the board
// with the fins' candidate struck for the search; only its eliminations inside
// the fins' group are kept, since only those cells see every fin.
#include <algorithm>

#include "Puzzle.h"
#include "fish_cells.h"

using fish::CellSet;
using fish::line_of;

namespace {

// A fin cell other than a and b outside both their rows and both their columns.
bool third_fin_apart(PUZZLE_CELL* const* fins, int n, const PUZZLE_CELL* a, const PUZZLE_CELL* b) {
    for (int i = 0; i < n; ++i) {
        const PUZZLE_CELL* f = fins[i];
        if (f == a || f == b) continue;
        if (f->row != a->row && f->row != b->row && f->col != a->col && f->col != b->col) return true;
    }
    return false;
}

}  // namespace

int Puzzle::find_cells_with_candidate(unsigned bits, PUZZLE_CELL** out, int group) {
    int n = 0;
    PUZZLE_CELL* first = firstInDim[DIM_GROUP][group];
    PUZZLE_CELL* c = first;
    do {
        if (c->marks & bits) out[n++] = c;
        c = c->next(DIM_GROUP);
    } while (c != first);
    return n;
}

bool Puzzle::move_required_house_to_0_position(int house, int n, int* list) {
    for (int i = 0; i < n; ++i)
        if (list[i] == house) {
            std::swap(list[0], list[i]);
            return true;
        }
    return false;
}

void Puzzle::remove_disallowed_house(int house, int& n, int* list) {
    for (int i = 0; i < n; ++i)
        if (list[i] == house) {
            for (int j = i + 1; j < n; ++j) list[j - 1] = list[j];
            --n;
            return;
        }
}

bool Puzzle::move_houses_intersecting_required_group_to_low_positions(int group, DIMENSION kind, int& n,
                                                                        int* list) {
    int front = 0;
    for (int i = 0; i < n; ++i)
        if (houseMeetsGroup[kind - 1][list[i]][group]) std::swap(list[front++], list[i]);
    return front > 0;
}

void Puzzle::find_fin_candidates(int group, int* digits, int*& first, int*& firstOfThree) {
    int counts[9] = {};
    sort_unsolved_digits(digits, counts, group);
    int i = 0;
    while (digits[i] != 0 && counts[i] < 2) ++i;
    first = digits + i;
    while (digits[i] != 0 && counts[i] < 3) ++i;
    firstOfThree = digits + i;
}

bool Puzzle::rows_and_cols_with_fins_for_digit(unsigned bit, DIMENSION baseKind, int nBase, int* base,
                                               DIMENSION coverKind, int nCover, int* cover, int finGroup) {
    const int maxSize = std::min({nBase, nCover, 5});
    if (maxSize < 3) return false;
    uint32_t meetsFinGroup = 0;
    for (int i = 0; i < nCover; ++i)
        if (houseMeetsGroup[coverKind - 1][cover[i]][finGroup]) meetsFinGroup |= 1u << i;
    const int leadingFinLines = __builtin_ctz(~meetsFinGroup);
    if (leadingFinLines == 0) return false;  // every subset's first line misses the group

    // Per base line, the cover lines (by house number) where it holds the
    // digit, and per cover house its position bit in the list (0: unlisted):
    // a base choice's needed and losing cover lines come from nine-bit masks.
    uint32_t crossHeld[9] = {};
    for (int i = 0; i < kCells; ++i)
        if (cells[i].marks & bit) {
            const int row = i / 9, col = i % 9;
            if (baseKind == DIM_ROW)
                crossHeld[row] |= 1u << col;
            else
                crossHeld[col] |= 1u << row;
        }
    const fish::PositionMap coverPosition(cover, nCover);
    // The same per base list position, and each position's house as a bit.
    uint32_t heldAt[9] = {}, houseAt[9] = {};
    for (int i = 0; i < nBase; ++i) {
        heldAt[i] = crossHeld[base[i]];
        houseAt[i] = 1u << base[i];
    }
    const fish::UnionTable heldByPosition(heldAt), housesByPosition(houseAt), heldByHouse(crossHeld);

    for (int s = 3; s <= maxSize; ++s) {
        const fish::Subsets coverSubsets = fish::subsets(nCover, s);
        // The first base line (the fin's line when it is still open) is in every fish.
        for (const uint16_t rest : fish::subsets(nBase - 1, s - 1)) {
            const uint32_t basePick = 1u | (uint32_t(rest) << 1);
            const uint32_t chosen = housesByPosition(basePick);
            const uint32_t heldIn = heldByPosition(basePick);
            // Cover lines that must all be chosen; none when a candidate lies
            // on an unlisted one.
            if (heldIn & ~coverPosition.listed) continue;
            const uint32_t need = coverPosition(heldIn);
            if (fish::count_positions(need) > s) continue;
            // Cover lines holding the digit off the chosen base lines.
            const uint32_t losing = coverPosition(heldByHouse(~chosen & 511));
            // The loop below takes a subset that holds `need`, meets `losing`
            // and starts inside the run of lines through the fin group; when
            // no subset can, it is skipped.
            if (!(need & losing) && (fish::count_positions(need) >= s || !(losing & ~need))) continue;
            if (need && __builtin_ctz(need) >= leadingFinLines && fish::count_positions(need) >= s) continue;
            for (const uint16_t coverPick : coverSubsets) {
                // Cover lines through the fin group stand first; once the lowest
                // chosen line misses the group, so do all later subsets.
                if (!(meetsFinGroup & (1u << __builtin_ctz(coverPick)))) break;
                if (!fish::contains(coverPick, need) || !(coverPick & losing)) continue;
                fish::DigitMap map;
                fish::map_digit(*this, bit, map);
                const CellSet lines = fish::union_at(map.house[baseKind], base, basePick);
                const CellSet* coverCells = map.house[coverKind];
                return fish::clear_digit(*this, fish::union_at(coverCells, cover, coverPick) & map.holds & ~lines, bit);
            }
        }
    }
    return false;
}

bool Puzzle::fins_rows_cols(DIMENSION d, unsigned bit, PUZZLE_CELL* finA, PUZZLE_CELL* finB) {
    const DIMENSION c = d == DIM_ROW ? DIM_COL : DIM_ROW;
    const int a = fish::cell_index(*this, finA);
    const int b = finB ? fish::cell_index(*this, finB) : -1;

    // The search runs on this board without the fins' candidate; every
    // change it makes outside the fins' group is undone afterwards.
    uint32_t before[kCells];
    for (int i = 0; i < kCells; ++i) before[i] = cells[i].marks;
    finA->marks &= ~bit;
    if (finB) finB->marks &= ~bit;

    int base[9], cover[9];
    int nBase = determine_unsolved_houses_for_digit(d, base, bit);
    move_required_house_to_0_position(line_of(*finA, d), nBase, base);
    int nCover = determine_unsolved_houses_for_digit(c, cover, bit);
    remove_disallowed_house(line_of(*finA, c), nCover, cover);
    if (finB) remove_disallowed_house(line_of(*finB, c), nCover, cover);
    move_houses_intersecting_required_group_to_low_positions(finA->group, c, nCover, cover);
    const bool found = rows_and_cols_with_fins_for_digit(bit, d, nBase, base, c, nCover, cover, finA->group);
    if (found) {
        CellSet group = 0;
        PUZZLE_CELL* x = finA;
        do {
            group |= CellSet(1) << fish::cell_index(*this, x);
            x = x->next(DIM_GROUP);
        } while (x != finA);
        for (int i = 0; i < kCells; ++i)
            if (!((group >> i) & 1)) cells[i].marks = before[i];
    }
    finA->marks = before[a];
    if (finB) finB->marks = before[b];
    if (!found) return false;

    bool changed = false;
    for (int i = 0; i < kCells && !changed; ++i) changed = before[i] != cells[i].marks;
    if (finB && changed) ++counters[DOUBLE_FINNED_FISH];
    return changed;
}

bool Puzzle::fins_rows_cols(unsigned bit, PUZZLE_CELL* finA) {
    return fins_rows_cols(DIM_ROW, bit, finA, nullptr) || fins_rows_cols(DIM_COL, bit, finA, nullptr);
}

bool Puzzle::simplify_fins_rows_cols() {
    int digits[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    int counts[9] = {};
    sort_unsolved_digits(digits, counts);
    int finDigits[10];
    int n = 0;
    for (int i = 0; i < 9; ++i)
        if (counts[i] > 5) finDigits[n++] = digits[i];
    finDigits[n] = 0;
    if (n == 0) return false;

    for (int g = 0; g < 9; ++g) {
        int list[10];
        std::copy(finDigits, finDigits + n + 1, list);
        int* first;
        int* firstOfThree;
        find_fin_candidates(g, list, first, firstOfThree);
        for (const int* digit = first; *digit != 0; ++digit) {
            const unsigned bit = 1u << *digit;
            PUZZLE_CELL* fins[9];
            const int nFins = find_cells_with_candidate(bit, fins, g);
            for (int i = 0; i < nFins; ++i) {
                PUZZLE_CELL* A = fins[i];
                bool singlesMade = false;
                for (int j = 0; j < nFins; ++j) {
                    if (j == i) continue;
                    PUZZLE_CELL* B = fins[j];
                    // A pair of fins needs a third fin cell away from both, and is
                    // tried once, with the later cell as B.
                    const auto pairWorthTrying = [&] { return nFins >= 3 && B > A && third_fin_apart(fins, nFins, A, B); };
                    if (A->row == B->row) {
                        if (pairWorthTrying() && fins_rows_cols(DIM_ROW, bit, A, B)) return true;
                    } else if (A->col == B->col || singlesMade) {
                        if (pairWorthTrying() && fins_rows_cols(DIM_COL, bit, A, B)) return true;
                    } else {
                        if (fins_rows_cols(bit, A)) return true;
                        singlesMade = true;
                    }
                }
            }
        }
    }
    return false;
}

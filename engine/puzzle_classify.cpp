/*
 * Rates a clue grid by running a logical solver up a ladder of techniques, one level at a time,
 * and noting for each cell the level that settled it. classify_puzzle checks the clues, brings the
 * grid to canonical form, hands it to classify_impl and maps the per-cell results back to the
 * caller's cells and digits. When logic stalls, classify_impl can turn to a bounded search that
 * tells no, one or several solutions apart. The level index li ties the tables together: it
 * selects the technique, the description and the bucket name. The ladder function is shared
 * process-wide state and can be swapped at run time.
 */
#include "puzzle_classify.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "matrix_engine.h"
#include "puzzle_canonical.h"

// The position here is the li used throughout. name_for, atom_counts_at, kLastLevelOfBucket and
// the switch in candidate_state_at_level rely on this order, so a change here has to be carried
// into them.
const int32_t kSolveLevels[kNSolveLevels] = {
    NAKED_SINGLES, HIDDEN_SINGLES, LOCKED_CANDIDATES, SUBSETS, DOUBLE_RESTRICTION, X_WING, SWORDFISH, TURBOT,
    XY_XYZ_WING,   W_WING,         JELLYFISH,         X_CHAIN, XY_CHAIN,           ALS,    FRANKEN_FISH, FORCING_NET,
};
// A name's position is its bucket number, easiest first. gen_bucket_index compares text, so the
// strings returned by name_for must match these exactly.
const char* const kPoolBucketNames[10] = {"quickie",  "easy", "moderately_easy", "moderate", "moderately_hard",
                                          "hard",     "vicious", "fiendish",     "hell",     "beyond_hell"};
const char* const kMapNames[2] = {"square", "irregular"};
const char* const kAdjNames[2] = {"regular", "x"};

namespace {

constexpr const char* kUnsolvable = "unsolvable";

// Indexed by li + 1: entry 0 is for li -1 (no cell left to determine, or none determined) and
// entry 17 for li 16, the search.
const char* const kDescriptions[18] = {
    "Trivial (all given)",
    "Easy \u2014 Naked Singles only",
    "Moderately Easy \u2014 Hidden Singles",
    "Moderate \u2014 Locked Candidates / Naked Pair",
    "Moderately Hard \u2014 Hidden/Naked Triple-Quad",
    "Hard \u2014 Double Restriction",
    "Hard \u2014 X-Wing",
    "Vicious \u2014 Swordfish",
    "Vicious \u2014 Turbot family",
    "Fiendish \u2014 XY-Wing / XYZ-Wing",
    "Fiendish \u2014 W-Wing",
    "Fiendish \u2014 Jellyfish",
    "Fiendish \u2014 X-Chain",
    "Hell \u2014 XY-Chain",
    "Hell \u2014 ALS",
    "Hell \u2014 Franken Fish",
    "Beyond Hell \u2014 Forcing Net",
    "Beyond Hell \u2014 Brute Force",
};
constexpr const char* kQuickieDescription = "Quickie \u2014 Naked Singles only";
constexpr const char* kContradictDescription = "No solution \u2014 the given digits contradict";

int engine_ladder(Puzzle& p, METHOD_TYPE m) { return p.solve(m); }

// Null stands for engine_ladder, so nothing has to be installed before the first classification.
std::atomic<ClassifyLadder> g_ladder{nullptr};

int run_ladder(Puzzle& p, METHOD_TYPE m) {
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread swaps the ladder in between.
    ClassifyLadder f = g_ladder.load(std::memory_order_acquire);
    return f ? f(p, m) : engine_ladder(p, m);
}

// The puzzle comes from calloc and owns its neighbour array, so both go back through free. The
// array goes first because its pointer is stored inside the puzzle.
struct PuzzleDeleter {
    void operator()(Puzzle* p) const {
        if (!p) return;
        std::free(p->are_neighbors_array);
        std::free(p);
    }
};
using PuzzlePtr = std::unique_ptr<Puzzle, PuzzleDeleter>;

// Zeroed memory gives are_neighbors_array a null start, which setup_for_classify then carries
// over. The result is null when memory runs out, and callers test for that.
PuzzlePtr new_puzzle() { return PuzzlePtr(static_cast<Puzzle*>(std::calloc(1, sizeof(Puzzle)))); }

void setup_for_classify(Puzzle& p, MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9]) {
    uint8_t* neighbours = p.are_neighbors_array;  // keep the allocation, it is refilled below
    // Clears whatever an earlier use left behind, including the neighbour pointer, which is why
    // that was saved above and is put back next.
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    p.are_neighbors_array = neighbours;
    p.mapType = map == MAP_IRREGULAR ? 1 : 0;
    p.adjacency = adj == ADJACENCY_X ? 1 : 0;
    Matrix<int, 9> g{};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) g[r][c] = groups[r][c];
    p.setup(g);
    for (int i = 0; i < 81; ++i) {
        int d = clues[i / 9][i % 9];
        // Digit d is stored as bit d, so a 5 becomes 1 << 5 = 32. Values outside 1..9 leave the
        // cell open.
        if (d >= 1 && d <= 9) {
            p.cells[i].given = 1;
            p.cells[i].digit = 1 << d;
        }
    }
    p.apply_mask();
    p.define_are_neighbors_array();
    // The first index is the kind of house: 0 rows, 1 columns, 2 main diagonal, 3 anti-diagonal.
    // Each diagonal kind has a single house, hence the fixed second index 0. An entry is 1 when
    // the house shares at least one cell with the region.
    std::memset(p.houseMeetsGroup, 0, sizeof p.houseMeetsGroup);
    for (const PUZZLE_CELL& cell : p.cells) {
        p.houseMeetsGroup[0][cell.row][cell.group] = 1;
        p.houseMeetsGroup[1][cell.col][cell.group] = 1;
        if (p.adjacency == ADJACENCY_X) {
            // A diagonal value of 0 means the cell lies on that diagonal.
            if (cell.mainDiagonal == 0) p.houseMeetsGroup[2][0][cell.group] = 1;
            if (cell.antiDiagonal == 0) p.houseMeetsGroup[3][0][cell.group] = 1;
        }
    }
}

// The level at which a fine atom may be credited; -1 never. Atom 36 counts
// at level 2 and at level 3.
bool atom_counts_at(int atom, int li) {
    switch (atom) {
        case 30: case 31: return li == 0;
        case 32: case 33: return li == 1;
        case 34: case 35: case 53: return li == 2;
        case 36: return li == 2 || li == 3;
        case 37: case 38: case 39: case 40: case 41: return li == 3;
        case 42: case 43: case 44: case 45: return li == 7;
        case 52: return li == 8;
        case 51: return li == 9;
        case 49: case 50: return li == 14;
        default: return false;
    }
}

// A cell is settled when it is given or has one candidate left. The shift drops bit 0, which is no
// digit: marks 32 becomes 16, one bit, so it is settled. An empty mask does not count.
bool determined(const PUZZLE_CELL& c) {
    return (c.given & 1) || (c.marks > 1 && __builtin_popcount(c.marks >> 1) == 1);
}

// The lowest clue count at which a naked-singles grid is called quickie rather than easy. It
// depends on the variant: 31 clues suffice on an irregular map without X, but a square one needs
// 34.
int quickie_threshold(MAP_TYPE map, ADJACENCY_TYPE adj) {
    if (map == MAP_IRREGULAR) return adj == ADJACENCY_X ? 28 : 31;
    return adj == ADJACENCY_X ? 32 : 34;
}

const char* name_for(int li, int clueCount, MAP_TYPE map, ADJACENCY_TYPE adj) {
    // Solved grids with li -1 land here too: with every cell given, no level determines anything.
    if (li <= 0) return clueCount >= quickie_threshold(map, adj) ? "quickie" : "easy";
    if (li == 1) return "moderately_easy";
    if (li == 2) return "moderate";
    if (li == 3) return "moderately_hard";
    if (li <= 5) return "hard";
    if (li <= 7) return "vicious";
    if (li <= 11) return "fiendish";
    if (li <= 14) return "hell";
    return "beyond_hell";
}

// A count asked for without a node budget (the C interface's classification
// of whatever the user types or draws) still ends soon: within this many
// nodes, and once the classification has used this much CPU time. Logic-made puzzles
// need a few hundred nodes at most; past the bound the verdict says the
// budget ran out instead of guessing.
constexpr long kDefaultCountNodes = 40000;
constexpr auto kDefaultCountTime = std::chrono::milliseconds(60);

// Logic runs levels 0..lastLevel; withCount: when logic does not finish,
// count completions as the verdict asks (else that verdict is left at "no
// solution known").
ClassifyResult classify_impl(MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9],
                             long budget, int lastLevel = kNSolveLevels - 1, bool withCount = true) {
    // Read before the ladder starts, so time spent on logic also counts towards the default CPU
    // limit of the search below.
    const int64_t startedCpu = matrix_engine::thread_cpu_ns();
    ClassifyResult res{};
    res.li = -1;
    for (int i = 0; i < 81; ++i) {
        int v = clues[i / 9][i % 9];
        res.isClue[i] = v != 0;
        res.solution[i] = v;
        // -2 also marks a cell as still uncredited. The level loop and the search both test for
        // it, so the first technique to settle a cell keeps the credit.
        res.cellTechniques[i] = -2;
        res.clueCount += v != 0;
    }

    PuzzlePtr p = new_puzzle();
    if (p) {
        setup_for_classify(*p, map, adj, clues, groups);
        // Each level's solve starts where the last one got stuck; the memo
        // spares it the searches that already failed there.
        LadderMemo memo{};
        // The puzzle outlives memo, which ends with this block, so the pointer is cleared again
        // after the loop.
        p->ladderMemo = &memo;
        bool before[81];
        for (int i = 0; i < 81; ++i) before[i] = res.isClue[i];
        for (int li = 0; li <= lastLevel && li < kNSolveLevels; ++li) {
            const METHOD_TYPE m = static_cast<METHOD_TYPE>(kSolveLevels[li]);
            // The return value is not used; progress is read from the cells instead.
            run_ladder(*p, m);

            bool now[81];
            int count = 0;
            for (int i = 0; i < 81; ++i) {
                now[i] = determined(p->cells[i]);
                count += now[i];
                // Credits cells that became settled during this level. Since li rises, res.li ends
                // as the last level that settled something, not the last one run: if level 5
                // settles a cell and 6 to 15 settle none, it stays 5.
                if (now[i] && !before[i] && res.cellTechniques[i] == -2) {
                    res.cellTechniques[i] = m;
                    // Turns the single remaining bit back into a digit: marks 32 shifts to 16,
                    // which has 4 trailing zeros, and adding 1 gives 5.
                    res.solution[i] = __builtin_ctz(p->cells[i].marks >> 1) + 1;
                    res.li = li;
                }
            }

            // Looks for a finer name for this level's technique. fineAtoms counts the different
            // atoms that may be credited at this level, and turbot is the one of 42..44 with the
            // highest counter, the lower id winning a tie: counters 2, 5, 5 pick 43.
            int fineAtoms = 0, firstAtom = -1, turbot = -1;
            for (int atom = 30; atom < kTechniqueCount; ++atom) {
                if (p->counters[atom] <= 0 || !atom_counts_at(atom, li)) continue;
                ++fineAtoms;
                if (firstAtom < 0) firstAtom = atom;
                if (atom >= 42 && atom <= 44 && (turbot < 0 || p->counters[atom] > p->counters[turbot])) turbot = atom;
            }
            // With this environment variable set, each level writes one line to stderr. Atoms
            // tagged [cascade] have a positive counter but are not credited at this level.
            if (std::getenv("SUDOKU_CLASSIFY_DEBUG")) {
                std::fprintf(stderr, "level li=%d L=%d fine_atoms=%d:", li, static_cast<int>(m), fineAtoms);
                for (int atom = 30; atom < kTechniqueCount; ++atom)
                    if (p->counters[atom] > 0)
                        std::fprintf(stderr, " atom%d(+%d)%s", atom, p->counters[atom],
                                     atom_counts_at(atom, li) ? "" : "[cascade]");
                std::fputc('\n', stderr);
            }
            // With exactly one atom in play, the cells credited to this level can only owe it to
            // that atom, so they take its id. With several, the cells keep the level's general id,
            // except at the Turbot level, where the most frequent of 42..44 stands for all.
            if (fineAtoms == 1) {
                for (int32_t& t : res.cellTechniques)
                    if (t == m) t = firstAtom;
            } else if (li == 7 && turbot >= 0) {
                for (int32_t& t : res.cellTechniques)
                    if (t == TURBOT) t = turbot;
            }

            // Clues count as settled, so 81 means a full grid, and harder levels are not tried.
            if (count == 81) {
                res.complete = 1;
                break;
            }
            std::memcpy(before, now, sizeof before);
        }
        // Detach the memo before it goes out of scope, then release the puzzle, since the search
        // works from the clues and needs neither.
        p->ladderMemo = nullptr;
        p.reset();
    }

    // A grid finished by logic is reported as unique without a count.
    if (res.complete) {
        res.hasSolution = res.unique = 1;
    } else if (withCount) {
        matrix_engine::OpsHandle ops = matrix_engine::compile(adj == ADJACENCY_X, groups);
        matrix_engine::Vec candidates, placed;
        // The search starts from the clues alone, with every candidate open; what the ladder found
        // is not passed on. It also runs when the puzzle could not be allocated.
        for (int i = 0; i < matrix_engine::kCandidateCount; ++i) candidates.set(i);
        for (int i = 0; i < 81; ++i) {
            int d = clues[i / 9][i % 9];
            if (d >= 1 && d <= 9) placed.set(matrix_engine::candidate_index(i, d));
        }
        int solutions[2][81] = {};
        long nodes = budget >= 1 ? budget : kDefaultCountNodes;
        // A deadline is computed only when the caller gave no node budget. With a budget it is 0,
        // and the node count is the limit.
        const int64_t cpuUntil =
            budget >= 1 ? 0 : startedCpu + std::chrono::duration_cast<std::chrono::nanoseconds>(kDefaultCountTime).count();
        // Asks for at most 2 completions, since a second one already disproves uniqueness.
        int g = matrix_engine::count_completions_collect(*ops, candidates, placed, 2, solutions, 0, nodes,
                                                         matrix_engine::Clock::time_point::max(), cpuUntil);
        // A negative count means the search stopped early. Nothing is known about solutions then,
        // so both flags stay 0 and budgetExceeded tells this apart from a proven lack of
        // solutions.
        if (g < 0) {
            res.budgetExceeded = 1;
            res.hasSolution = res.unique = 0;
        } else {
            res.budgetExceeded = 0;
            res.hasSolution = g > 0;
            res.unique = g == 1;
            // Cells that logic settled keep their technique; the rest take their digit from the
            // search. Setting li to 16 leads to the name beyond_hell. With two solutions this is
            // skipped, so the grid stays incomplete and is named unsolvable.
            if (g == 1) {
                for (int i = 0; i < 81; ++i)
                    if (!res.isClue[i] && res.cellTechniques[i] == -2) {
                        res.solution[i] = solutions[0][i];
                        res.cellTechniques[i] = BRUTE_FORCE;
                    }
                res.li = kNSolveLevels;
                res.complete = 1;
            }
        }
    }

    const bool solved = res.complete && res.unique;
    res.name = solved ? name_for(res.li, res.clueCount, map, adj) : kUnsolvable;
    // The description follows li even for an unsolvable grid, so it then tells how far logic got.
    // Quickie has its own text because it shares level 0 with easy.
    res.description = res.li == 0 && std::strcmp(res.name, "quickie") == 0 ? kQuickieDescription
                                                                            : kDescriptions[res.li + 1];
    return res;
}

// Per-cell arrays of the oriented verdict back to the caller's cells.
void map_back(const ClassifyResult& oriented, int t, const int* labelToDigit, ClassifyResult& out) {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            int r2, c2;
            orient_cell(t, r, c, r2, c2);
            // orient_cell tells where the caller's cell went, so reading there and writing here
            // undoes the orientation. With t = 1, cell (0, 3) went to (8, 3), so entry 75 is
            // copied to entry 3.
            int from = r2 * 9 + c2, to = r * 9 + c;
            out.isClue[to] = oriented.isClue[from];
            out.cellTechniques[to] = oriented.cellTechniques[from];
            int v = oriented.solution[from];
            // A null labelToDigit means the digits were never renamed. Zeros and values outside
            // 1..9 pass through unchanged.
            out.solution[to] = labelToDigit && v >= 1 && v <= 9 ? labelToDigit[v] : v;
        }
}

// The verdict for clues that clash. The zeroed flags already say incomplete, without solution and
// not unique, and no solver runs. Its own description keeps it apart from the li -1 text in the
// table.
ClassifyResult contradicting(const int clues[9][9]) {
    ClassifyResult res{};
    res.name = kUnsolvable;
    res.description = kContradictDescription;
    res.li = -1;
    for (int i = 0; i < 81; ++i) {
        int v = clues[i / 9][i % 9];
        res.isClue[i] = v > 0;
        res.solution[i] = v > 0 ? v : 0;
        res.cellTechniques[i] = -2;
        res.clueCount += v > 0;
    }
    return res;
}

}  // namespace

// The release store pairs with the acquire load in run_ladder, so whatever was prepared before the
// swap is visible to a thread that picks up the new ladder.
void set_classify_ladder(ClassifyLadder ladder) { g_ladder.store(ladder, std::memory_order_release); }

ClassifyResult classify_puzzle(MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9],
                               long budget) {
    if (!clues_are_consistent(adj, clues, groups)) return contradicting(clues);
    int cc[9][9], cg[9][9];
    CanonicalMapping m = canonicalize(clues, groups, cc, cg);
    ClassifyResult canon = classify_impl(map, adj, cc, cg, budget);
    // Start from a full copy, because map_back writes just the per-cell arrays. Name, li, flags
    // and clue count do not depend on orientation.
    ClassifyResult res = canon;
    map_back(canon, m.transform, m.labelToDigit, res);
    return res;
}

ClassifyResult classify_puzzle_best_orientation(MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9],
                                                const int groups[9][9], long budget, int* orientation) {
    if (clues_are_consistent(adj, clues, groups)) {
        ClassifyResult best{};
        int bestT = -1, bestBucket = 0;
        for (int t = 0; t < kOrientations; ++t) {
            int oc[9][9], og[9][9];
            orient_grid(t, clues, oc);
            orient_grid(t, groups, og);
            ClassifyResult r = classify_impl(map, adj, oc, og, budget);
            // Orientations without a proven unique solution are passed over, including those where
            // the search ran out of budget.
            if (!r.hasSolution || !r.unique || r.budgetExceeded) continue;
            int bucket = gen_bucket_index(r.name);
            // The lower bucket wins, then the lower li: levels 4 and 5 are both bucket 5, and 4 is
            // preferred. On a full tie the earlier orientation stays.
            if (bestT < 0 || bucket < bestBucket || (bucket == bestBucket && r.li < best.li)) {
                best = r;
                bestT = t;
                bestBucket = bucket;
            }
        }
        if (bestT >= 0) {
            ClassifyResult res = best;
            map_back(best, bestT, nullptr, res);
            if (orientation) *orientation = bestT;
            return res;
        }
    }
    // Reached when the clues clash or no orientation gave a unique verdict. The canonical
    // classification then answers, and orientation 0 is reported.
    if (orientation) *orientation = 0;
    return classify_puzzle(map, adj, clues, groups, budget);
}

int classify_bucket_by_logic(MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9],
                             int highestBucket) {
    // The last li each bucket can contain, in step with name_for. Buckets 0 and 1 both end at
    // level 0, since only the clue count separates them, so a limit of 0 can still return bucket
    // 1.
    static constexpr int kLastLevelOfBucket[10] = {0, 0, 1, 2, 3, 5, 7, 11, 14, 15};
    if (highestBucket < 0) return -1;
    if (!clues_are_consistent(adj, clues, groups)) return -1;
    int cc[9][9], cg[9][9];
    // The mapping is dropped because the bucket is the same in the caller's orientation and
    // digits.
    canonicalize(clues, groups, cc, cg);
    const int last = kLastLevelOfBucket[highestBucket > 9 ? 9 : highestBucket];
    const ClassifyResult r = classify_impl(map, adj, cc, cg, 0, last, false);
    if (!r.complete || !r.unique || r.li >= kNSolveLevels) return -1;
    return gen_bucket_index(r.name);
}

const char* classify_puzzle_for_pool(MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9],
                                     long budget) {
    return classify_puzzle(map, adj, clues, groups, budget).name;
}

int candidate_state_at_level(MAP_TYPE map, ADJACENCY_TYPE adj, const int clues[9][9], const int groups[9][9],
                             METHOD_TYPE method, int* out) {
    if (!out) return 0;
    PuzzlePtr p = new_puzzle();
    if (!p) return 0;
    // Works on the caller's own grid, not the canonical one, so the masks need no mapping back.
    // The clues are not checked for clashes here.
    setup_for_classify(*p, map, adj, clues, groups);
    METHOD_TYPE before;
    // Picks the level before method in kSolveLevels order, so the ladder stops just short of it.
    // For X_WING it runs up to DOUBLE_RESTRICTION.
    switch (static_cast<int>(method)) {
        case HIDDEN_SINGLES: before = NAKED_SINGLES; break;
        case LOCKED_CANDIDATES: before = HIDDEN_SINGLES; break;
        case SUBSETS: before = LOCKED_CANDIDATES; break;
        case DOUBLE_RESTRICTION: before = SUBSETS; break;
        case X_WING: before = DOUBLE_RESTRICTION; break;
        case SWORDFISH: before = X_WING; break;
        case TURBOT: before = SWORDFISH; break;
        case XY_XYZ_WING: before = TURBOT; break;
        case W_WING: before = XY_XYZ_WING; break;
        case JELLYFISH: before = W_WING; break;
        case X_CHAIN: before = JELLYFISH; break;
        case XY_CHAIN: before = X_CHAIN; break;
        case ALS: before = XY_CHAIN; break;
        case FRANKEN_FISH: before = ALS; break;
        case FORCING_NET: before = FRANKEN_FISH; break;
        // A positive id that is not listed, such as a fine atom, gets the state after the whole
        // ladder.
        default: before = static_cast<int>(method) <= 0 ? NAKED_SINGLES : FORCING_NET; break;
    }
    run_ladder(*p, before);
    // Bit d stands for digit d, so a cell that can still be 3 or 5 has 8 + 32 = 40.
    for (int i = 0; i < 81; ++i) out[i] = static_cast<int>(p->cells[i].marks);
    return 1;
}

// Ranks methods by their place in kSolveLevels, not by id. A used id below 28 that is not on the
// ladder gets rank 16 and so outranks every level. The caller must supply at least 28 counters,
// and W_WING must also be a valid index.
METHOD_TYPE hardest_method_used(const int* counters) {
    int best = 0, bestRank = 0;
    for (int m = 0; m < 28; ++m) {
        if (counters[m] <= 0) continue;
        int rank = 16;
        for (int li = 0; li < kNSolveLevels; ++li)
            if (kSolveLevels[li] == m) rank = li;
        if (rank > bestRank) best = m, bestRank = rank;
    }
    if (bestRank < 9 && counters[W_WING] > 0) return W_WING;
    return static_cast<METHOD_TYPE>(best);
}

// Follows the bounds in name_for. Bucket 1 is never returned, because telling quickie from easy
// takes the clue count, which a method alone does not give. Ids not listed, FORCING_NET among
// them, fall into bucket 9.
int method_type_to_bucket(METHOD_TYPE m) {
    switch (static_cast<int>(m)) {
        case NAKED_SINGLES: return 0;
        case HIDDEN_SINGLES: return 2;
        case LOCKED_CANDIDATES: return 3;
        case SUBSETS: return 4;
        case DOUBLE_RESTRICTION: case X_WING: return 5;
        case SWORDFISH: case TURBOT: return 6;
        case JELLYFISH: case X_CHAIN: case XY_XYZ_WING: case W_WING: return 7;
        case ALS: case XY_CHAIN: case FRANKEN_FISH: return 8;
        default: return 9;
    }
}

const char* gen_map_name(int map) { return map == 0 || map == 1 ? kMapNames[map] : ""; }
const char* gen_adj_name(int adj) { return adj == 0 || adj == 1 ? kAdjNames[adj] : ""; }
const char* gen_bucket_name(int bucket) { return bucket >= 0 && bucket <= 9 ? kPoolBucketNames[bucket] : ""; }

// Returns -1 for null and for names outside the table, "unsolvable" included.
int gen_bucket_index(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < 10; ++i)
        if (std::strcmp(name, kPoolBucketNames[i]) == 0) return i;
    return -1;
}

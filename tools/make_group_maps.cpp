// Writes the 15 shipped group-map files ("SGM0.001" map lists, zlib-compressed).
//
//   make_group_maps [--seed N] [--out DIR] [--mir-count N] [--rot-count N] [--jobs N]
//
// Every map is a random walk over symmetric jigsaw partitions: a move hands a
// cell from one region to a touching one and takes a cell back along a cycle of
// two ("2grp") or three ("3grp") regions, mirrored onto the symmetric partner
// cells; it is kept only when all regions still hold nine connected cells and
// the partition keeps its symmetry. "mir" files hold maps symmetric about the
// middle row as stored (the reader turns them a quarter turn, so the player
// sees a left-right mirror); "rot" files hold maps unchanged by a half turn.
// A sampled map is shipped only when it is not the box partition, is new
// (under all eight turns and reflections, across all files), has a solution
// with and without the X diagonals, and its symmetric pairs can be coloured
// with four colours by the engine's colouring, partners never touching.
// Output depends only on the seed.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "FourColorMap.h"
#include "GroupMap.h"

namespace {

using Map = std::array<int8_t, 81>;

// splitmix64: small, fast and fully determined by its seed.
struct Rng {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

enum class Sym { Mirror, Rotation };

int image(Sym s, int i) { return s == Sym::Rotation ? 80 - i : (8 - i / 9) * 9 + i % 9; }

struct Neighbours {
    int8_t cell[81][4];
    int8_t count[81];
    Neighbours() {
        for (int i = 0; i < 81; ++i) {
            int r = i / 9, c = i % 9, n = 0;
            if (r > 0) cell[i][n++] = static_cast<int8_t>(i - 9);
            if (r < 8) cell[i][n++] = static_cast<int8_t>(i + 9);
            if (c > 0) cell[i][n++] = static_cast<int8_t>(i - 1);
            if (c < 8) cell[i][n++] = static_cast<int8_t>(i + 1);
            count[i] = static_cast<int8_t>(n);
        }
    }
};
const Neighbours kNb;

int neighbours(int i, int out[4]) {
    for (int k = 0; k < kNb.count[i]; ++k) out[k] = kNb.cell[i][k];
    return kNb.count[i];
}

bool touches(const Map& a, int cell, int region) {
    for (int k = 0; k < kNb.count[cell]; ++k)
        if (a[kNb.cell[cell][k]] == region) return true;
    return false;
}

bool connected_and_balanced(const Map& a) {
    int count[9] = {};
    for (int v : a) {
        if (v < 0 || v > 8) return false;
        ++count[v];
    }
    for (int k : count)
        if (k != 9) return false;
    bool seen[81] = {};
    for (int g = 0; g < 9; ++g) {
        int start = -1;
        for (int i = 0; i < 81 && start < 0; ++i)
            if (a[i] == g) start = i;
        int stack[81], top = 0, reached = 0;
        stack[top++] = start;
        seen[start] = true;
        while (top) {
            int i = stack[--top];
            ++reached;
            int nb[4];
            int n = neighbours(i, nb);
            for (int k = 0; k < n; ++k)
                if (!seen[nb[k]] && a[nb[k]] == g) {
                    seen[nb[k]] = true;
                    stack[top++] = nb[k];
                }
        }
        if (reached != 9) return false;
    }
    return true;
}

// Region of the image of each region's first cell; valid only for a symmetric map.
std::array<int, 9> partners(const Map& a, Sym s) {
    std::array<int, 9> p{};
    for (int g = 0; g < 9; ++g)
        for (int i = 0; i < 81; ++i)
            if (a[i] == g) {
                p[g] = a[image(s, i)];
                break;
            }
    return p;
}

bool symmetric(const Map& a, Sym s, const std::array<int, 9>& p) {
    for (int i = 0; i < 81; ++i)
        if (a[image(s, i)] != p[a[i]]) return false;
    return true;
}

// Random cell of region `from` (other than `skip`) that touches region `to`.
int pick_touching(const Map& a, int from, int to, int skip, Rng& rng) {
    int cand[81], n = 0;
    for (int i = 0; i < 81; ++i)
        if (a[i] == from && i != skip && touches(a, i, to)) cand[n++] = i;
    return n ? cand[rng.below(n)] : -1;
}

// One move of the walk along a cycle of `k` regions (2 or 3); false when the
// result breaks a region or the symmetry (the map is then unchanged).
bool try_move(Map& a, Sym s, const std::array<int, 9>& p, int k, Rng& rng) {
    Map b = a;
    int moved[3], n = 0;
    const int x = rng.below(81);
    const int A = a[x];
    int nb[4];
    int cnt = neighbours(x, nb), others[4], no = 0;
    for (int j = 0; j < cnt; ++j)
        if (a[nb[j]] != A) others[no++] = a[nb[j]];
    if (!no) return false;
    const int B = others[rng.below(no)];
    b[x] = static_cast<int8_t>(B);
    moved[n++] = x;
    if (k == 2) {
        int y = pick_touching(b, B, A, x, rng);
        if (y < 0) return false;
        b[y] = static_cast<int8_t>(A);
        moved[n++] = y;
    } else {
        const int C = rng.below(9);
        if (C == A || C == B) return false;
        int y = pick_touching(b, B, C, x, rng);
        if (y < 0) return false;
        b[y] = static_cast<int8_t>(C);
        moved[n++] = y;
        int z = pick_touching(b, C, A, y, rng);
        if (z < 0) return false;
        b[z] = static_cast<int8_t>(A);
        moved[n++] = z;
    }
    for (int j = 0; j < n; ++j) b[image(s, moved[j])] = static_cast<int8_t>(p[b[moved[j]]]);
    if (!symmetric(b, s, p) || !connected_and_balanced(b)) return false;
    a = b;
    return true;
}

bool partners_touch(const Map& a, const std::array<int, 9>& p) {
    for (int i = 0; i < 81; ++i) {
        if (p[a[i]] == a[i]) continue;
        if (touches(a, i, p[a[i]])) return true;
    }
    return false;
}

bool is_box_map(const Map& a) {
    for (int i = 0; i < 81; ++i)
        for (int j = i + 1; j < 81; ++j)
            if ((a[i] == a[j]) != (square_group_map[i / 9][i % 9] == square_group_map[j / 9][j % 9])) return false;
    return true;
}

// Smallest relabelled form over the eight turns and reflections.
std::string canonical(const Map& a) {
    std::string best;
    for (int t = 0; t < 8; ++t) {
        std::string s(81, 0);
        int8_t id[9];
        std::memset(id, -1, sizeof id);
        int next = 0;
        for (int i = 0; i < 81; ++i) {
            int r = i / 9, c = i % 9, sr = r, sc = c;
            switch (t) {
                case 1: sr = 8 - r; break;
                case 2: sc = 8 - c; break;
                case 3: sr = 8 - r, sc = 8 - c; break;
                case 4: sr = c, sc = r; break;
                case 5: sr = 8 - c, sc = 8 - r; break;
                case 6: sr = c, sc = 8 - r; break;
                case 7: sr = 8 - c, sc = r; break;
                default: break;
            }
            int v = a[sr * 9 + sc];
            if (id[v] < 0) id[v] = static_cast<int8_t>(next++);
            s[i] = static_cast<char>('0' + id[v]);
        }
        if (best.empty() || s < best) best = s;
    }
    return best;
}

// Search for one solution of the empty grid: singles are propagated to a
// fixpoint, then the search branches on a cell with fewest candidates, in a
// rotated digit order. Short restarts with other rotations cut the long tails
// of unlucky orders; a map still unsettled after them is not shipped.
struct Board {
    uint16_t cand[81];
    int8_t grid[81];
};

struct Solver {
    int units[29][9];
    int nUnits;
    int peers[81][40];  // row, column, region and both diagonals: at most 40
    int nPeers[81];
    long nodes = 0;
    long budget = 0;
    Rng* rng = nullptr;
    Board result{};

    Solver(const Map& a, bool x) {
        int fill[29] = {};
        bool peer[81][81] = {};
        nUnits = x ? 29 : 27;
        for (int i = 0; i < 81; ++i) {
            int r = i / 9, c = i % 9;
            units[r][fill[r]++] = i;
            units[9 + c][fill[9 + c]++] = i;
            units[18 + a[i]][fill[18 + a[i]]++] = i;
            if (x && r == c) units[27][fill[27]++] = i;
            if (x && r + c == 8) units[28][fill[28]++] = i;
        }
        for (int u = 0; u < nUnits; ++u)
            for (int i : units[u])
                for (int j : units[u])
                    if (i != j) peer[i][j] = true;
        for (int i = 0; i < 81; ++i) {
            nPeers[i] = 0;
            for (int j = 0; j < 81; ++j)
                if (peer[i][j]) peers[i][nPeers[i]++] = j;
        }
    }
    void place(Board& b, int i, int d) const {
        b.grid[i] = static_cast<int8_t>(d);
        b.cand[i] = 0;
        const uint16_t off = static_cast<uint16_t>(~(1u << d));
        for (int k = 0; k < nPeers[i]; ++k) b.cand[peers[i][k]] &= off;
    }
    // False on a contradiction.
    bool propagate(Board& b) const {
        for (bool changed = true; changed;) {
            changed = false;
            for (int i = 0; i < 81; ++i) {
                if (b.grid[i]) continue;
                uint16_t m = b.cand[i];
                if (!m) return false;
                if (!(m & (m - 1))) {
                    place(b, i, std::countr_zero(m));
                    changed = true;
                }
            }
            for (int u = 0; u < nUnits; ++u) {
                uint16_t once = 0, twice = 0, placed = 0;
                for (int i : units[u]) {
                    if (b.grid[i]) {
                        placed |= static_cast<uint16_t>(1u << b.grid[i]);
                        continue;
                    }
                    twice |= once & b.cand[i];
                    once |= b.cand[i];
                }
                const uint16_t need = static_cast<uint16_t>(0x3FEu & ~placed);
                if (need & ~once) return false;
                uint16_t single = once & ~twice & need;
                while (single) {
                    int d = std::countr_zero(single);
                    single &= single - 1;
                    for (int i : units[u])
                        if (!b.grid[i] && (b.cand[i] & (1u << d))) {
                            place(b, i, d);
                            break;
                        }
                    changed = true;
                }
            }
        }
        return true;
    }
    // 1 solved (into result), 0 no solution, -1 budget spent.
    int search(Board b) {
        if (++nodes > budget) return -1;
        if (!propagate(b)) return 0;
        int best = -1, bestCount = 10;
        for (int i = 0; i < 81; ++i) {
            if (b.grid[i]) continue;
            int n = std::popcount(b.cand[i]);
            if (n < bestCount) best = i, bestCount = n;
        }
        if (best < 0) {
            result = b;
            return 1;
        }
        const int shift = rng->below(9);
        for (int k = 0; k < 9; ++k) {
            int d = 1 + (k + shift) % 9;
            if (!(b.cand[best] & (1u << d))) continue;
            Board next = b;
            place(next, best, d);
            int r = search(next);
            if (r != 0) return r;
        }
        return 0;
    }
};

constexpr int kRestarts = 20;
constexpr long kRestartBudget = 300;

// A solution of the empty grid under `a` (with the X diagonals when `x`), or
// false when the search proves there is none or gives up.
bool find_solution(const Map& a, bool x, Rng& rng, Map& sol) {
    Solver s(a, x);
    s.rng = &rng;
    Board empty{};
    for (auto& m : empty.cand) m = 0x3FE;
    for (int attempt = 0; attempt < kRestarts; ++attempt) {
        s.nodes = 0;
        s.budget = kRestartBudget;
        int r = s.search(empty);
        if (r == 0) return false;
        if (r == 1) {
            for (int i = 0; i < 81; ++i) sol[i] = s.result.grid[i];
            return true;
        }
    }
    return false;
}

// `sol` fills rows, columns and regions (and both diagonals when `x`) with
// nine digits each.
bool is_solution(const Map& a, const Map& sol, bool x) {
    uint32_t rows[9] = {}, cols[9] = {}, regions[9] = {}, main = 0, anti = 0;
    for (int i = 0; i < 81; ++i) {
        int r = i / 9, c = i % 9;
        if (sol[i] < 1 || sol[i] > 9) return false;
        rows[r] |= 1u << sol[i];
        cols[c] |= 1u << sol[i];
        regions[a[i]] |= 1u << sol[i];
        if (r == c) main |= 1u << sol[i];
        if (r + c == 8) anti |= 1u << sol[i];
    }
    for (int k = 0; k < 9; ++k)
        if (rows[k] != 0x3FEu || cols[k] != 0x3FEu || regions[k] != 0x3FEu) return false;
    return !x || (main == 0x3FEu && anti == 0x3FEu);
}

// Labels of the stored record: 1 for the region of cell 0; a pair takes L and
// L + 1 with L on its stored (first) member; "ROT" gives its self-image 9.
std::array<int, 9> record_labels(const Map& a, Sym s, const std::array<int, 9>& p) {
    std::array<int, 9> label{};
    int next = 1;
    for (int i = 0; i < 81; ++i) {
        int g = a[i];
        if (label[g]) continue;
        if (p[g] == g) {
            label[g] = s == Sym::Rotation ? 9 : next++;
        } else {
            label[g] = next;
            label[p[g]] = next + 1;
            next += 2;
        }
    }
    return label;
}

std::vector<uint8_t> pack(const Map& a, Sym s, const std::array<int, 9>& p, int compressize) {
    std::array<int, 9> label = record_labels(a, s, p);
    std::vector<uint8_t> rec(compressize);
    for (int i = 0; i < compressize; ++i)
        rec[i] = static_cast<uint8_t>(label[a[2 * i + 1]] << 4 | label[a[2 * i + 2]]);
    return rec;
}

// The engine's own unpacking, turn and colouring must accept the record.
bool engine_accepts(const std::vector<uint8_t>& rec, Sym s, const std::string& canon) {
    GroupMap g{};
    g.mapType = 1;
    g.symmetry = s == Sym::Rotation ? 1 : 0;
    g.compressize = static_cast<int32_t>(rec.size());
    std::memcpy(g.packed, rec.data(), rec.size());
    if (!g.binaryToIntegerMap() || g.mapIsSquareBoxes()) return false;
    Map back{};
    for (int i = 0; i < 81; ++i) back[i] = static_cast<int8_t>(g.groups[i / 9][i % 9]);
    if (canonical(back) != canon) return false;
    Matrix<int, 9> merged = g.groups;
    g.reduceGroupMap(merged);
    GroupMap::renumberGroupMap(merged);
    int nNodes = 0;
    for (auto& row : merged)
        for (int v : row) nNodes = v + 1 > nNodes ? v + 1 : nNodes;
    bool adj[9][9];
    GroupMap::fillAdjacencyMatrix(adj, merged);
    int colours[9];
    FourColorMap fcm{};
    return nNodes <= 9 && fcm.mapColorsToNodes(4, nNodes, colours, adj);
}

Map box_start() {
    Map a{};
    for (int i = 0; i < 81; ++i) a[i] = static_cast<int8_t>(square_group_map[i / 9][i % 9]);
    return a;
}


struct FileSpec {
    const char* stem;
    Sym sym;
    int cycle;  // regions per move: 2, 3, or 0 for both at random
};

constexpr FileSpec kFiles[15] = {
    {"mir01", Sym::Mirror, 0},      {"mir02", Sym::Mirror, 0},      {"mir03", Sym::Mirror, 0},
    {"mir04", Sym::Mirror, 0},      {"mir05", Sym::Mirror, 0},      {"mir06", Sym::Mirror, 0},
    {"mir07", Sym::Mirror, 0},      {"mir08", Sym::Mirror, 0},      {"mir09", Sym::Mirror, 0},
    {"mir10", Sym::Mirror, 0},      {"rot_2grp01", Sym::Rotation, 2}, {"rot_3grp01", Sym::Rotation, 0},
    {"rot_3grp02", Sym::Rotation, 0}, {"rot_3grp03", Sym::Rotation, 0}, {"rot_3grp04", Sym::Rotation, 0},
};

constexpr int kInflatedLimit = 230000;
constexpr int kHeader = 80;
constexpr int kBurnIn = 4000;        // accepted moves before the first sample
constexpr int kBetweenSamples = 12;  // accepted moves between samples

struct Stats {
    long moves = 0, samples = 0, box = 0, dup = 0, touch = 0, unsolvable = 0, uncolourable = 0;
    void add(const Stats& o) {
        moves += o.moves, samples += o.samples, box += o.box, dup += o.dup, touch += o.touch;
        unsolvable += o.unsolvable, uncolourable += o.uncolourable;
    }
};

struct FileResult {
    std::vector<std::vector<uint8_t>> records;
    std::vector<std::string> canons;
    Stats stats;
};

// One file's maps; depends only on the file's seed.
FileResult make_file(const FileSpec& f, uint64_t seed, int count) {
    FileResult res;
    Stats& st = res.stats;
    Rng rng{seed};
    Rng solverRng{seed ^ 0xA5A5A5A5A5A5A5A5ull};
    Map a = box_start();  // the boxes have both symmetries
    const std::array<int, 9> p = partners(a, f.sym);
    const int compressize = f.sym == Sym::Rotation ? 20 : 22;
    std::unordered_set<std::string> seen;
    auto walk = [&](int accepted) {
        for (int done = 0; done < accepted;) {
            int k = f.cycle ? f.cycle : 2 + rng.below(2);
            ++st.moves;
            if (try_move(a, f.sym, p, k, rng)) ++done;
        }
    };
    walk(kBurnIn);
    while (static_cast<int>(res.records.size()) < count) {
        walk(kBetweenSamples);
        if (++st.samples % 20000 == 0)
            std::fprintf(stderr, "  %s: %zu maps from %ld samples (box %ld, repeated %ld, partners touching %ld, "
                                 "unsolvable %ld, not colourable %ld)\n",
                         f.stem, res.records.size(), st.samples, st.box, st.dup, st.touch, st.unsolvable,
                         st.uncolourable);
        if (is_box_map(a)) {
            ++st.box;
            continue;
        }
        std::string canon = canonical(a);
        if (seen.count(canon)) {
            ++st.dup;
            continue;
        }
        if (f.sym == Sym::Rotation && partners_touch(a, p)) {
            ++st.touch;
            continue;
        }
        // A solution with the diagonals is one without them too; both are
        // checked on the grid the search returns.
        Map sol{};
        if (!find_solution(a, true, solverRng, sol) || !is_solution(a, sol, true) || !is_solution(a, sol, false)) {
            ++st.unsolvable;
            continue;
        }
        std::vector<uint8_t> rec = pack(a, f.sym, p, compressize);
        if (!engine_accepts(rec, f.sym, canon)) {
            ++st.uncolourable;
            continue;
        }
        seen.insert(canon);
        res.canons.push_back(std::move(canon));
        res.records.push_back(std::move(rec));
    }
    return res;
}

bool write_file(const std::string& path, const FileSpec& f, uint64_t seed,
                const std::vector<std::vector<uint8_t>>& recs) {
    const int compressize = static_cast<int>(recs.front().size());
    std::string header(kHeader, ' ');
    char buf[128];
    std::snprintf(buf, sizeof buf, "SGM0.001%s%2d%10d", f.sym == Sym::Rotation ? "ROT" : "MIR", compressize,
                  static_cast<int>(recs.size()));
    std::memcpy(header.data(), buf, 23);
    std::snprintf(buf, sizeof buf, "seed %llu %s", static_cast<unsigned long long>(seed), f.stem);
    std::memcpy(header.data() + 24, buf, std::strlen(buf));
    header[kHeader - 1] = '\n';
    std::vector<uint8_t> raw(header.begin(), header.end());
    for (const auto& r : recs) raw.insert(raw.end(), r.begin(), r.end());
    if (raw.size() > static_cast<size_t>(kInflatedLimit)) {
        std::fprintf(stderr, "%s: %zu bytes inflated, over %d\n", f.stem, raw.size(), kInflatedLimit);
        return false;
    }
    uLongf zlen = compressBound(raw.size());
    std::vector<uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), raw.size(), 9) != Z_OK) return false;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        return false;
    }
    bool ok = std::fwrite(z.data(), 1, zlen, out) == zlen;
    ok = (std::fclose(out) == 0) && ok;
    std::printf("%-11s %s %5zu maps, %6zu bytes inflated, %6lu compressed\n", f.stem,
                f.sym == Sym::Rotation ? "ROT" : "MIR", recs.size(), raw.size(), static_cast<unsigned long>(zlen));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 2016;
    std::string dir = "app/assets/group_maps";
    int mirCount = 2500, rotCount = 3000, jobs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i];
        if (k == "--seed")
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (k == "--out")
            dir = argv[i + 1];
        else if (k == "--mir-count")
            mirCount = std::atoi(argv[i + 1]);
        else if (k == "--rot-count")
            rotCount = std::atoi(argv[i + 1]);
        else if (k == "--jobs")
            jobs = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: %s [--seed N] [--out DIR] [--mir-count N] [--rot-count N] [--jobs N]\n", argv[0]);
            return 2;
        }
    }
    if ((argc - 1) % 2) {
        std::fprintf(stderr, "usage: %s [--seed N] [--out DIR] [--mir-count N] [--rot-count N] [--jobs N]\n", argv[0]);
        return 2;
    }
    const int mirMax = (kInflatedLimit - kHeader) / 22, rotMax = (kInflatedLimit - kHeader) / 20;
    if (mirCount < 1 || mirCount > mirMax || rotCount < 1 || rotCount > rotMax) {
        std::fprintf(stderr, "counts must be 1..%d (mir) and 1..%d (rot)\n", mirMax, rotMax);
        return 2;
    }
    // Files are made in parallel, each from its own seed; a map that an
    // earlier file already holds is then dropped, so the output depends only
    // on the seed, never on the scheduling.
    std::vector<FileResult> results(15);
    std::vector<std::thread> pool;
    std::atomic<int> nextFile{0};
    for (int t = 0; t < jobs; ++t)
        pool.emplace_back([&] {
            for (int i; (i = nextFile++) < 15;) {
                const FileSpec& f = kFiles[i];
                const int count = f.sym == Sym::Rotation ? rotCount : mirCount;
                results[i] = make_file(f, seed * 1000003ull + static_cast<uint64_t>(i), 2 * count);
            }
        });
    for (auto& t : pool) t.join();
    std::unordered_set<std::string> seen;
    Stats st;
    for (int i = 0; i < 15; ++i) {
        FileResult& r = results[i];
        std::vector<std::vector<uint8_t>> kept;
        for (size_t k = 0; k < r.records.size(); ++k) {
            if (!seen.insert(r.canons[k]).second) {
                ++r.stats.dup;
                continue;
            }
            kept.push_back(std::move(r.records[k]));
        }
        const int count = kFiles[i].sym == Sym::Rotation ? rotCount : mirCount;
        if (static_cast<int>(kept.size()) < count) {
            std::fprintf(stderr, "%s: only %zu new maps\n", kFiles[i].stem, kept.size());
            return 1;
        }
        kept.resize(count);
        st.add(r.stats);
        if (!write_file(dir + "/" + kFiles[i].stem + ".z", kFiles[i], seed * 1000003ull + static_cast<uint64_t>(i), kept))
            return 1;
    }
    std::printf("moves tried %ld, samples %ld: box %ld, repeated %ld, partners touching %ld, unsolvable %ld, "
                "not colourable %ld\n",
                st.moves, st.samples, st.box, st.dup, st.touch, st.unsolvable, st.uncolourable);
    return 0;
}

// Locating the grid by its lattice of ten horizontal and ten vertical lines.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>

#include "ocr.h"
#include "ocr_internal.h"

namespace {

typedef uint8_t U16 __attribute__((vector_size(16)));

// Pixels of p[0 .. n) below k (1 <= k <= 255).
int count_below(const uint8_t* p, int n, uint8_t k) {
    const U16 kv = U16{} + k;
    int count = 0, x = 0;
    while (n - x >= 16) {
        // Byte lanes count at most 255 blocks before they are summed.
        U16 acc = {};
        for (int b = 0; b < 255 && n - x >= 16; ++b, x += 16) {
            U16 v;
            std::memcpy(&v, p + x, 16);
            acc -= U16(v < kv);
        }
        for (int j = 0; j < 16; ++j) count += acc[j];
    }
    for (; x < n; ++x) count += p[x] < k;
    return count;
}

// counts[x] += 1 for each pixel of p[0 .. n) below k (1 <= k <= 255).
void add_below(const uint8_t* p, int n, uint8_t k, uint8_t* counts) {
    const U16 kv = U16{} + k;
    int x = 0;
    for (; n - x >= 16; x += 16) {
        U16 v, c;
        std::memcpy(&v, p + x, 16);
        std::memcpy(&c, counts + x, 16);
        c -= U16(v < kv);
        std::memcpy(counts + x, &c, 16);
    }
    for (; x < n; ++x) counts[x] += p[x] < k;
}

// Pixels below `below` (0 .. 256) in each row (rows) or each column.
std::vector<int> dark_counts(const uint8_t* grey, int w, int h, bool rows, int below) {
    const int n = rows ? h : w, len = rows ? w : h;
    std::vector<int> dark(size_t(n), 0);
    if (below >= 256) {
        std::fill(dark.begin(), dark.end(), len);
    } else if (below > 0 && rows) {
        for (int y = 0; y < h; ++y) dark[size_t(y)] = count_below(grey + size_t(y) * size_t(w), w, uint8_t(below));
    } else if (below > 0) {
        // Column counts gather in bytes for up to 255 rows at a time.
        std::vector<uint8_t> part(size_t(w), 0);
        for (int y = 0; y < h; ++y) {
            add_below(grey + size_t(y) * size_t(w), w, uint8_t(below), part.data());
            if (y % 255 == 254 || y == h - 1) {
                for (int x = 0; x < w; ++x) dark[size_t(x)] += part[size_t(x)];
                std::fill(part.begin(), part.end(), 0);
            }
        }
    }
    return dark;
}

}  // namespace

std::vector<int> line_runs(const uint8_t* grey, int w, int h, bool rows, float threshold) {
    const int n = rows ? h : w, len = rows ? w : h;
    // A grey value v is dark when threshold > float(v): exactly the values
    // below `below`, so the pixels are compared as bytes.
    int below = 0;
    while (below < 256 && threshold > float(below)) ++below;
    const std::vector<int> dark = dark_counts(grey, w, h, rows, below);
    std::vector<int> out;
    const float need = 0.35f * float(len);
    int s = -1;
    for (int i = 0; i < n; ++i) {
        const bool line = float(dark[i]) > need;
        if (line && s < 0) s = i;
        if (!line && s >= 0) {
            out.push_back((s + i - 1) / 2);
            s = -1;
        }
    }
    if (s >= 0) out.push_back((s + n - 1) / 2);
    return out;
}

std::vector<int> line_positions(const uint8_t* grey, int w, int h, bool rows) {
    return line_runs(grey, w, h, rows, 128.0f);
}

namespace {

// Prefix counts of line positions, so "some line within t of e" is O(1).
struct LineIndex {
    std::vector<int> prefix;  // prefix[x] = lines at positions < x
    explicit LineIndex(const std::vector<int>& lines, int extent) : prefix(size_t(extent) + 1, 0) {
        for (int p : lines)
            if (p >= 0 && p < extent) ++prefix[size_t(p) + 1];
        for (int x = 0; x < extent; ++x) prefix[size_t(x) + 1] += prefix[size_t(x)];
    }
    bool near(int e, int t) const {
        const int n = int(prefix.size()) - 1;
        const int a = std::max(0, e - t), b = std::min(n - 1, e + t);
        return a <= b && prefix[size_t(b) + 1] - prefix[size_t(a)] > 0;
    }
};

// Best column pair per column span for one tolerance: value c + 1000 * count,
// the first pair met (left index, then right index ascending) on ties.
struct SpanBest {
    int value = -1;
    int li = 0, ri = 0;
};

}  // namespace

// The search visits every (upper, lower) row pair and every (left, right)
// column pair. The row part and the column part of a candidate's score are
// independent once the tolerance (taken from the row span) is fixed, so for
// each tolerance the best column pair of every column span is tabulated once;
// a row pair then only looks at the spans its size admits. Ties resolve as
// in the plain nested loops: a later candidate needs a strictly greater score.
namespace {

// Tolerance of a lattice line around its expected place, from the row span.
int tolerance(int g, float share) { return int(float(g) * share) + 2; }

// The lattice search with the tolerance share * span + 2.
bool lattice_search(const std::vector<int>& R, const std::vector<int>& Cl, int w, int h, float share, int& left,
                    int& top, int& right, int& bottom) {
    const int minSpan = std::min(w, h) / 3;
    const LineIndex rowIx(R, h), colIx(Cl, w);
    // Column pairs grouped by span, each group in the order of the plain
    // loops (left index, then right index), so a span's best pair is found
    // from its own pairs alone, and only for the spans a row pair asks for.
    std::vector<std::vector<std::pair<int, int>>> bySpan(size_t(w) + 1);
    for (size_t li = 0; li < Cl.size(); ++li)
        for (size_t ri = li + 1; ri < Cl.size(); ++ri) {
            const int c = Cl[ri] - Cl[li];
            if (c < minSpan || c > w) continue;
            bySpan[size_t(c)].emplace_back(int(li), int(ri));
        }
    struct Table {
        std::vector<SpanBest> best;
        std::vector<char> done;
    };
    std::map<int, Table> tables;
    auto tableFor = [&](int t) -> Table& {
        Table& tab = tables[t];
        if (tab.best.empty()) {
            tab.best.resize(size_t(w) + 1);
            tab.done.assign(size_t(w) + 1, 0);
        }
        return tab;
    };
    auto entry = [&](Table& tab, int t, int c) -> const SpanBest& {
        SpanBest& b = tab.best[size_t(c)];
        if (tab.done[size_t(c)]) return b;
        tab.done[size_t(c)] = 1;
        for (const auto& [li, ri] : bySpan[size_t(c)]) {
            const int lft = Cl[size_t(li)];
            if (!colIx.near(lft + c / 3, t) || !colIx.near(lft + 2 * c / 3, t)) continue;
            int count = 0;
            for (int k = 1; k <= 8; ++k) count += colIx.near(lft + k * c / 9, t);
            const int value = c + 1000 * count;
            if (value > b.value) b = SpanBest{value, li, ri};
        }
        return b;
    };

    // The pick of every row span met so far.
    std::vector<const SpanBest*> pickOf;
    std::vector<char> pickDone;
    long bestScore = 0;
    bool found = false;
    for (size_t ui = 0; ui < R.size(); ++ui)
        for (size_t di = ui + 1; di < R.size(); ++di) {
            const int upper = R[ui], g = R[di] - upper;
            if (g < minSpan) continue;
            const int t = tolerance(g, share);
            if (!rowIx.near(upper + g / 3, t) || !rowIx.near(upper + 2 * g / 3, t)) continue;
            int rowCount = 0;
            for (int k = 1; k <= 8; ++k) rowCount += rowIx.near(upper + k * g / 9, t);
            // Best admissible column span for this row span, first met on
            // ties: it depends on the row span alone, so it is found once.
            if (size_t(g) >= pickDone.size()) {
                pickOf.resize(size_t(g) + 1, nullptr);
                pickDone.resize(size_t(g) + 1, 0);
            }
            if (!pickDone[size_t(g)]) {
                pickDone[size_t(g)] = 1;
                Table& tab = tableFor(t);
                const SpanBest* pick = nullptr;
                const int cLo = std::max(minSpan, int(float(g) * 0.85f)), cHi = std::min(w, int(float(g) * 1.2f) + 1);
                for (int c = cLo; c <= cHi; ++c) {
                    const SpanBest& b = entry(tab, t, c);
                    if (b.value < 0) continue;
                    if (!(float(std::abs(g - c)) <= 0.12f * float(std::max(g, c)))) continue;
                    if (!pick || b.value > pick->value ||
                        (b.value == pick->value && (b.li < pick->li || (b.li == pick->li && b.ri < pick->ri))))
                        pick = &b;
                }
                pickOf[size_t(g)] = pick;
            }
            const SpanBest* pick = pickOf[size_t(g)];
            if (!pick) continue;
            const long score = long(g) + long(pick->value) + 1000L * rowCount;
            if (score > bestScore) {
                bestScore = score;
                found = true;
                top = upper;
                bottom = R[di];
                left = Cl[size_t(pick->li)];
                right = Cl[size_t(pick->ri)];
            }
        }
    return found;
}

// How many of the 16 inner lines of a box lie within share * span + 2.
int tight_count(const std::vector<int>& R, const std::vector<int>& Cl, int left, int top, int right, int bottom,
                float share = 0.02f) {
    const int g = bottom - top, c = right - left, t = tolerance(g, share);
    auto near = [t](const std::vector<int>& lines, int e) {
        for (int p : lines)
            if (std::abs(p - e) <= t) return true;
        return false;
    };
    int count = 0;
    for (int k = 1; k <= 8; ++k) count += near(R, top + k * g / 9) + near(Cl, left + k * c / 9);
    return count;
}

}  // namespace

bool lattice_from_lines(const std::vector<int>& R, const std::vector<int>& Cl, int w, int h, int& left, int& top,
                        int& right, int& bottom) {
    return lattice_search(R, Cl, w, h, 0.06f, left, top, right, bottom);
}

// The search's tolerance of 6 % of the span lets a block of six cells pass
// as a whole lattice (its lines fall a third of a cell from the real ones),
// and it wins as soon as one line of the real grid is missing. A winner
// whose lines do not sit where a lattice puts them is checked against the
// search with a tolerance of 2 %, which only a true lattice passes; the more
// regular box is kept.
bool lattice_regular(const std::vector<int>& R, const std::vector<int>& Cl, int w, int h, int& left, int& top,
                     int& right, int& bottom) {
    int b[4];
    if (!lattice_search(R, Cl, w, h, 0.06f, b[0], b[1], b[2], b[3])) return false;
    const int loose = tight_count(R, Cl, b[0], b[1], b[2], b[3]);
    int t[4];
    if (loose < 14 && lattice_search(R, Cl, w, h, 0.02f, t[0], t[1], t[2], t[3]) &&
        tight_count(R, Cl, t[0], t[1], t[2], t[3]) > loose)
        std::copy(t, t + 4, b);
    // A line of text or a page edge about a cell beyond the grid makes a
    // box of the same count but a slightly larger span, and the larger span
    // wins the tie although its lines drift from the lattice's places. A
    // box whose lines are not all within 1 % of the span is checked against
    // the search at that tolerance; a box clearly more regular replaces it.
    const int fine = tight_count(R, Cl, b[0], b[1], b[2], b[3], 0.01f);
    if (fine < 16 && lattice_search(R, Cl, w, h, 0.01f, t[0], t[1], t[2], t[3])) {
        const int other = tight_count(R, Cl, t[0], t[1], t[2], t[3], 0.01f);
        if (other >= 14 && other > fine + 1) std::copy(t, t + 4, b);
    }
    left = b[0]; top = b[1]; right = b[2]; bottom = b[3];
    return true;
}

float lattice_threshold(const uint8_t* grey, int w, int h, bool adaptive) {
    float thr = 128.0f;
    if (adaptive) {
        const size_t n = size_t(w) * size_t(h);
        // The sums over the pixels taken from their histogram: the same integers.
        uint64_t hist[256] = {};
        for (size_t k = 0; k < n; ++k) ++hist[grey[k]];
        uint64_t sum = 0;
        for (int v = 0; v < 256; ++v) sum += uint64_t(v) * hist[v];
        const float m = float(double(sum) / double(n));
        uint64_t sD = 0, sL = 0, nD = 0, nL = 0;
        for (int v = 0; v < 256; ++v) {
            if (float(v) < m) { sD += uint64_t(v) * hist[v]; nD += hist[v]; }
            else { sL += uint64_t(v) * hist[v]; nL += hist[v]; }
        }
        if (nD && nL) thr = (float(double(sL) / double(nL)) + float(double(sD) / double(nD))) * 0.5f;
    }
    return thr;
}

bool locate_lattice(const uint8_t* grey, int w, int h, int& left, int& top, int& right, int& bottom, bool adaptive) {
    const float thr = lattice_threshold(grey, w, h, adaptive);
    const std::vector<int> R = line_runs(grey, w, h, true, thr);
    const std::vector<int> C = line_runs(grey, w, h, false, thr);
    int l = 0, t = 0, r = 0, b = 0;
    if (!lattice_regular(R, C, w, h, l, t, r, b)) return false;
    left = l; top = t; right = r; bottom = b;
    return true;
}

bool locate_lattice_either(const uint8_t* grey, int w, int h, int& left, int& top, int& right, int& bottom,
                           std::vector<int>& rows, std::vector<int>& cols) {
    int f[4], a[4];
    std::vector<int> R = line_runs(grey, w, h, true, 128.0f), C = line_runs(grey, w, h, false, 128.0f);
    const bool fixed = lattice_regular(R, C, w, h, f[0], f[1], f[2], f[3]);
    const int fixedTight = fixed ? tight_count(R, C, f[0], f[1], f[2], f[3]) : -1;
    rows = R;
    cols = C;
    const int* pick = fixed ? f : nullptr;
    if (fixedTight < 14) {
        const float thr = lattice_threshold(grey, w, h, true);
        R = line_runs(grey, w, h, true, thr);
        C = line_runs(grey, w, h, false, thr);
        // The adaptive lattice must hold the fixed one: lines of text or a
        // page edge seen only at the adaptive level can shift a lattice by a
        // cell, and the fixed one's outer and box lines are then the real ones.
        auto holds = [&]() {
            if (!fixed) return true;
            const int t = tolerance(f[3] - f[1], 0.02f);
            return a[0] <= f[0] + t && a[1] <= f[1] + t && a[2] >= f[2] - t && a[3] >= f[3] - t;
        };
        if (lattice_regular(R, C, w, h, a[0], a[1], a[2], a[3]) && holds() &&
            tight_count(R, C, a[0], a[1], a[2], a[3]) > fixedTight) {
            pick = a;
            rows.swap(R);
            cols.swap(C);
        }
    }
    if (!pick) return false;
    left = pick[0]; top = pick[1]; right = pick[2]; bottom = pick[3];
    return true;
}

int comb_of_box(const uint8_t* grey, int w, int h, int left, int top, int right, int bottom) {
    if (left < 0 || top < 0 || right >= w || bottom >= h || right - left < 26 || bottom - top < 26) return -1;
    const int bw = right - left + 1, bh = bottom - top + 1;
    Bytes crop(size_t(bw) * size_t(bh));
    for (int y = 0; y < bh; ++y)
        std::copy_n(grey + size_t(top + y) * size_t(w) + size_t(left), bw, crop.begin() + std::ptrdiff_t(y) * bw);
    return comb_score(crop.data(), bw, bh);
}

void grid_box(const uint8_t* grey, int w, int h, int& left, int& top, int& right, int& bottom) {
    const std::vector<int> rowDark = dark_counts(grey, w, h, true, 128), colDark = dark_counts(grey, w, h, false, 128);
    int l = 0, t = 0, r = w - 1, b = h - 1;
    auto rowLine = [&](int y) { return float(rowDark[y]) / float(w) > 0.35f; };
    auto colLine = [&](int x) { return float(colDark[x]) / float(h) > 0.35f; };
    for (int y = 0; y < h; ++y) if (rowLine(y)) { t = y; break; }
    for (int y = h - 1; y >= 0; --y) if (rowLine(y)) { b = y; break; }
    for (int x = 0; x < w; ++x) if (colLine(x)) { l = x; break; }
    for (int x = w - 1; x >= 0; --x) if (colLine(x)) { r = x; break; }
    if (!(r - l >= w / 3 && b - t >= h / 3)) { l = 0; t = 0; r = w - 1; b = h - 1; }
    left = l; top = t; right = r; bottom = b;
}

void repair_span(const uint8_t* grey, int w, int h, bool rows, const std::vector<int>& lines, int& lo, int& hi) {
    if (lines.size() < 2) return;
    std::vector<int> gaps;
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
        const int p = lines[k], n = lines[k + 1];
        if (p >= lo - 2 && n <= hi + 2 && n - p > 2) gaps.push_back(n - p);
    }
    int pitch = 0;
    if (gaps.size() >= 5) {
        std::sort(gaps.begin(), gaps.end());
        pitch = gaps[gaps.size() / 2];
        size_t agree = 0;
        for (int g : gaps)
            if (float(std::abs(g - pitch)) <= 0.15f * float(pitch)) ++agree;
        if (4 * agree < 3 * gaps.size()) pitch = 0;
    }
    if (pitch < 4) return;
    const float r = float(hi - lo) / float(pitch);
    const int n = round_half_away(r);
    if (!((n == 8 || n == 10) && std::fabs(r - float(n)) <= 0.2f)) return;
    const int span = round_half_away(9.0f * float(pitch));
    const int extent = rows ? h : w, len = rows ? w : h;
    // Dark pixels per line over the five lines around an end: an end line
    // cut by the picture's edge has fewer lines to count, and a plain sum
    // would call it the lighter end and move the real outer line away.
    auto darkness = [&](int e) {
        long count = 0;
        const int a = std::max(0, e - 2), b = std::min(e + 2, extent - 1);
        for (int l = a; l <= b; ++l)
            for (int k = 0; k < len; ++k) {
                const uint8_t v = rows ? grey[size_t(l) * size_t(w) + size_t(k)] : grey[size_t(k) * size_t(w) + size_t(l)];
                count += v < 128;
            }
        return b >= a ? double(count) / double(b - a + 1) : 0.0;
    };
    const double dLo = darkness(lo), dHi = darkness(hi);
    bool moveLo = dLo < dHi;
    // An outer line at the very edge of a straightened picture is half cut
    // off and can look lighter than an inner line. When moving the lighter
    // end would push the box a good half pitch out of the picture while
    // moving the other end keeps it (nearly) inside, the other end moves.
    const float overLo = float(-(hi - span)), overHi = float(lo + span - (extent - 1));
    const float ownOver = moveLo ? overLo : overHi, otherOver = moveLo ? overHi : overLo;
    if (ownOver > 0.5f * float(pitch) && otherOver <= 0.25f * float(pitch)) moveLo = !moveLo;
    const int newEnd = moveLo ? hi - span : lo + span;
    const float over = moveLo ? float(-newEnd) : float(newEnd - (extent - 1));
    if (over > 1.5f * float(pitch)) {
        if (g_dbg) std::printf("repair: refused (n=%d pitch=%.1f over=%.1f)\n", n, double(pitch), double(over));
        return;
    }
    const int oldLo = lo, oldHi = hi;
    (moveLo ? lo : hi) = newEnd;
    if (g_dbg) std::printf("repair: [%d,%d] n=%d pitch=%.1f -> [%d,%d]\n", oldLo, oldHi, n, double(pitch), lo, hi);
}

bool ocr_locate_grid(const uint8_t* grey, int w, int h, int* left, int* top, int* right, int* bottom) {
    if (w < 27 || h < 27 || !grey || !left || !top || !right || !bottom) return false;
    try {
        const size_t n = size_t(w) * size_t(h);
        // The box of the outline recognition reads through, when it shows
        // the grid's inner lines.
        Outline o;
        const bool inkDark = ink_is_dark(grey, w, h, &o);
        if (o.found && o.lines >= kOutlineAccept) {
            float x0, y0, x1, y1;
            outline_box(o, x0, y0, x1, y1);
            *left = std::clamp(int(std::lround(x0)), 0, w - 1);
            *top = std::clamp(int(std::lround(y0)), 0, h - 1);
            *right = std::clamp(int(std::lround(x1)), 0, w - 1);
            *bottom = std::clamp(int(std::lround(y1)), 0, h - 1);
            if (g_dbg) std::printf("grid box %d,%d-%d,%d (the outline's)\n", *left, *top, *right, *bottom);
            return true;
        }
        Bytes inv;
        const uint8_t* g = grey;
        if (!inkDark) {
            inv.resize(n);
            for (size_t k = 0; k < n; ++k) inv[k] = uint8_t(255 - grey[k]);
            g = inv.data();
        }
        int b1[4], b2[4];
        const bool f1 = locate_lattice(g, w, h, b1[0], b1[1], b1[2], b1[3], false);
        const bool f2 = locate_lattice(g, w, h, b2[0], b2[1], b2[2], b2[3], true);
        const int* pick = nullptr;
        if (f1 && f2) {
            const int c1 = comb_of_box(g, w, h, b1[0], b1[1], b1[2], b1[3]);
            const int c2 = comb_of_box(g, w, h, b2[0], b2[1], b2[2], b2[3]);
            pick = c2 > c1 ? b2 : b1;
        } else if (f1) {
            pick = b1;
        } else if (f2) {
            if (comb_of_box(g, w, h, b2[0], b2[1], b2[2], b2[3]) >= 14) pick = b2;
        }
        if (!pick) return false;
        *left = pick[0]; *top = pick[1]; *right = pick[2]; *bottom = pick[3];
        if (g_dbg) std::printf("grid box %d,%d-%d,%d (the lattice's)\n", *left, *top, *right, *bottom);
        return true;
    } catch (...) {
        return false;
    }
}

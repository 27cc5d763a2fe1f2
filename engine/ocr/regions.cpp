// Jigsaw regions: every wall between neighbouring cells is measured by its
// darkness and by the colour change across it, and a wall threshold is
// searched that cuts the board into nine connected regions of nine cells.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ocr.h"
#include "ocr_internal.h"

namespace {

template <int kBpp>
void grey_loop(const uint8_t* px, size_t n, uint8_t* grey) {
    size_t k = 0;
#if defined(__SSE2__)
    if constexpr (kBpp == 4) {
        // Four pixels at a time: 299 R + 587 G + 114 B by pairwise products,
        // then / 1000 as (s >> 3) / 125 with the division by 125 done as
        // (y * 33555) >> 22, exact for every y up to 255000 >> 3.
        const __m128i zero = _mm_setzero_si128(), weights = _mm_setr_epi16(299, 587, 114, 0, 299, 587, 114, 0);
        const __m128i magic = _mm_set1_epi16(int16_t(33555));
        for (; k + 4 <= n; k += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + k * 4));
            const __m128 lo = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weights));
            const __m128 hi = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weights));
            const __m128i sum = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))),
                                              _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))));
            const __m128i y = _mm_srli_epi32(sum, 3);
            const __m128i y16 = _mm_packs_epi32(y, y);
            const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(y16, magic), 6);
            const int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(q, q));
            std::memcpy(grey + k, &word, 4);
        }
    }
#endif
    for (; k < n; ++k) {
        const uint8_t* q = px + k * kBpp;
        grey[k] = uint8_t((299 * q[0] + 587 * q[1] + 114 * q[2]) / 1000);
    }
}

}  // namespace

void grey_of(const uint8_t* px, int w, int h, int bpp, Bytes& grey) {
    const size_t n = size_t(w) * size_t(h);
    grey.resize(n);
    // The pixel size fixed at compile time, so the loops run without a test per pixel.
    if (bpp == 4) grey_loop<4>(px, n, grey.data());
    else if (bpp == 3) grey_loop<3>(px, n, grey.data());
    else
        for (size_t k = 0; k < n; ++k) grey[k] = px[k * size_t(bpp)];
}

const uint8_t* ink_dark_color(const uint8_t* px, int w, int h, int bpp, Bytes& store) {
    const size_t n = size_t(w) * size_t(h);
    size_t dark = 0;
    for (size_t k = 0; k < n; ++k) {
        const uint8_t* q = px + k * size_t(bpp);
        const long s = bpp < 3 ? 1000L * q[0] : 299L * q[0] + 587L * q[1] + 114L * q[2];
        dark += s < 128000;
    }
    if (2 * dark <= n) return px;
    store.resize(n * size_t(bpp));
    for (size_t k = 0; k < store.size(); ++k) store[k] = uint8_t(255 - px[k]);
    return store.data();
}

bool warp_colour(const uint8_t* px, int w, int h, int bpp, Bytes& out, int& size, const uint8_t* grey) {
    const size_t n = size_t(w) * size_t(h);
    Bytes own;
    if (!grey) {
        grey_of(px, w, h, bpp, own);
        grey = own.data();
    }
    float xs[4], ys[4];
    bool found = false;
    if (bpp >= 3) {
        Bytes weak(n);
        size_t k = 0;
#if defined(__SSE2__)
        if (bpp == 4) {
            // Four pixels at a time: the low byte of each lane holds the
            // largest and the smallest of R, G and B; 255 - 3 (max - min)
            // saturates to 0 when packed, as the test below clears it.
            const __m128i low = _mm_set1_epi32(255);
            for (; k + 4 <= n; k += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + k * 4));
                const __m128i g = _mm_srli_epi32(v, 8), b = _mm_srli_epi32(v, 16);
                const __m128i hi = _mm_and_si128(_mm_max_epu8(_mm_max_epu8(v, g), b), low);
                const __m128i lo = _mm_and_si128(_mm_min_epu8(_mm_min_epu8(v, g), b), low);
                const __m128i d = _mm_sub_epi32(hi, lo);
                const __m128i val = _mm_sub_epi32(low, _mm_add_epi32(d, _mm_slli_epi32(d, 1)));
                const __m128i w16 = _mm_packs_epi32(val, val);
                const int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(w16, w16));
                std::memcpy(weak.data() + k, &word, 4);
            }
        }
#endif
        for (; k < n; ++k) {
            const uint8_t* q = px + k * size_t(bpp);
            const int spread = 3 * (std::max({q[0], q[1], q[2]}) - std::min({q[0], q[1], q[2]}));
            weak[k] = spread >= 255 ? 0 : uint8_t(255 - spread);
        }
        found = find_quad_pol(weak.data(), w, h, xs, ys, true);
    }
    if (!found) found = find_quad_pol(grey, w, h, xs, ys, true);
    if (!found) return false;
    float H[9];
    if (!solve_homography(xs, ys, H)) return false;
    size = warp_size(w, h);
    warp_quad_channels(px, w, h, bpp, H, out, size);
    return true;
}

void box_for(const uint8_t* grey, int w, int h, bool warped, int& left, int& top, int& right, int& bottom,
             bool* lattice) {
    if (lattice) *lattice = true;
    if (warped) {
        left = 0; top = 0; right = w - 1; bottom = h - 1;
        return;
    }
    // As the cell reader places its grid: the adaptive level also when the
    // fixed threshold's lattice is irregular, and the repair against the
    // lines of the level that gave the box.
    std::vector<int> rows, cols;
    if (!locate_lattice_either(grey, w, h, left, top, right, bottom, rows, cols)) {
        grid_box(grey, w, h, left, top, right, bottom);
        if (lattice) *lattice = false;
    }
    repair_span(grey, w, h, true, rows, top, bottom);
    repair_span(grey, w, h, false, cols, left, right);
}

bool fit_lines(const std::vector<float>& profile, float start, float pitch, float& fittedStart, float& fittedPitch) {
    if (pitch < 4) return false;
    const int n = int(profile.size());
    // Strength of a line at c: the greatest profile value within two pixels,
    // tabulated for every c a candidate can reach (an empty window gives 0).
    const int lo = -4, hi = n + 4;
    std::vector<float> strength(size_t(hi - lo + 1), 0.0f);
    for (int c = lo; c <= hi; ++c) {
        const int a = std::max(c - 2, 0), b = std::min(c + 2, n - 1);
        float s = 0;
        bool any = false;
        for (int x = a; x <= b; ++x)
            if (!any || profile[size_t(x)] > s) { s = profile[size_t(x)]; any = true; }
        strength[size_t(c - lo)] = any ? s : 0.0f;
    }
    float bestScore = -1, bestO = 0, bestP = 0;
    const float pHi = 1.32f * pitch, oLo = start - 1.5f * pitch, oHi = start + 1.5f * pitch;
    for (int pi = 0;; ++pi) {
        const float p = 0.82f * pitch + 0.25f * float(pi);
        if (p > pHi) break;
        for (int oi = 0;; ++oi) {
            const float o = oLo + 0.5f * float(oi);
            if (o > oHi) break;
            if (o < -2 || o + 9 * p > float(n + 2)) continue;
            float score = 0;
            for (int k = 0; k <= 9; ++k) {
                const int c = round_half_away(o + float(k) * p);
                score += (c >= lo && c <= hi) ? strength[size_t(c - lo)] : 0.0f;
            }
            if (score > bestScore) { bestScore = score; bestO = o; bestP = p; }
        }
    }
    if (!(bestScore > 0)) return false;
    fittedStart = bestO;
    fittedPitch = bestP;
    return true;
}

bool walls_to_map(const float colWalls[9][8], const float rowWalls[8][9], int* out) {
    std::vector<float> v;
    v.reserve(144);
    for (int r = 0; r < 9; ++r) for (int c = 0; c < 8; ++c) v.push_back(colWalls[r][c]);
    for (int r = 0; r < 8; ++r) for (int c = 0; c < 9; ++c) v.push_back(rowWalls[r][c]);
    std::sort(v.begin(), v.end());
    std::vector<std::pair<float, float>> cand;  // gap, midpoint
    for (size_t k = 0; k + 1 < v.size(); ++k) {
        const float gap = v[k + 1] - v[k];
        if (gap > 0.000001f) cand.push_back({gap, (v[k] + v[k + 1]) * 0.5f});
    }
    if (cand.empty()) return false;
    std::stable_sort(cand.begin(), cand.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    int lab[81];
    int stack[81];
    for (const auto& [gap, mid] : cand) {
        std::fill(lab, lab + 81, -1);
        int regions = 0;
        bool ok = true;
        for (int s = 0; s < 81 && ok; ++s) {
            if (lab[s] >= 0) continue;
            if (regions == 9) { ok = false; break; }
            const int id = regions++;
            int sp = 0, size = 0;
            lab[s] = id;
            stack[sp++] = s;
            while (sp) {
                const int k = stack[--sp];
                ++size;
                const int r = k / 9, c = k % 9;
                auto visit = [&](int q, float wall) {
                    if (lab[q] < 0 && !(wall > mid)) { lab[q] = id; stack[sp++] = q; }
                };
                if (c > 0) visit(k - 1, colWalls[r][c - 1]);
                if (c < 8) visit(k + 1, colWalls[r][c]);
                if (r > 0) visit(k - 9, rowWalls[r - 1][c]);
                if (r < 8) visit(k + 9, rowWalls[r][c]);
            }
            if (size != 9) ok = false;
        }
        if (ok && regions == 9) {
            std::copy(lab, lab + 81, out);
            return true;
        }
    }
    return false;
}

bool wall_tables(const uint8_t* px, int w, int h, int bpp, const uint8_t* grey, float x0, float y0, float pX, float pY,
                 WallTables& t, BoardLooks* memo) {
    auto& darkC = t.darkC;
    auto& darkR = t.darkR;
    auto& colC = t.colC;
    auto& colR = t.colR;
    Look* looks = t.looks;
    BoardLook own;
    if (!memo) board_look(px, w, h, bpp, x0, y0, pX, pY, own);
    const BoardLook& board = memo ? memo->get(px, w, h, bpp, x0, y0, pX, pY) : own;
    if (!board.ok) return false;
    std::copy(board.looks, board.looks + 81, looks);
    int* pal = t.pal;
    std::copy(board.pal, board.pal + 81, pal);

    auto lookDistance = [&](int a, int b) {
        const float d0 = looks[a].light - looks[b].light, d1 = looks[a].rChroma - looks[b].rChroma,
                    d2 = looks[a].gChroma - looks[b].gChroma;
        return d0 * d0 + d1 * d1 + d2 * d2;
    };
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 8; ++c) t.lookC[r][c] = lookDistance(r * 9 + c, r * 9 + c + 1);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 9; ++c) t.lookR[r][c] = lookDistance(r * 9 + c, r * 9 + c + 9);
    auto colour = [&](int a, int b) {
        if (pal[a] >= 0 && pal[b] >= 0) return pal[a] == pal[b] ? 0.0f : 1000.0f;
        const float d0 = looks[a].light - looks[b].light, d1 = looks[a].rChroma - looks[b].rChroma,
                    d2 = looks[a].gChroma - looks[b].gChroma;
        return d0 * d0 + d1 * d1 + d2 * d2;
    };
    for (int row = 0; row < 9; ++row)
        for (int c = 0; c < 8; ++c) {
            const float top = float(row) * pY + y0, bottom = float(row + 1) * pY + y0, q = (bottom - top) * 0.25f;
            const int ya = round_half_away(top + q), yb = round_half_away(bottom - q);
            float dark = 0, side = 0;
            if (yb - ya >= 2) {
                const float ref = (looks[row * 9 + c].light + looks[row * 9 + c + 1].light) * 0.5f;
                const float x = float(c + 1) * pX + x0, hw = std::max(1.0f, 0.18f * pX);
                float sum = 0, sumSide = 0;
                for (int xx = round_half_away(x - hw); xx <= round_half_away(x + hw); ++xx) {
                    if (xx < 0 || xx >= w) continue;
                    const float own = looks[row * 9 + c + (float(xx) < x ? 0 : 1)].light;
                    float s = 0, s2 = 0;
                    int cnt = 0;
                    for (int y = ya; y <= yb; ++y) {
                        if (y < 0 || y >= h) continue;
                        s += std::max(0.0f, ref - float(grey[size_t(y) * w + xx]));
                        s2 += std::max(0.0f, own - float(grey[size_t(y) * w + xx]));
                        ++cnt;
                    }
                    if (cnt) { sum += s / float(cnt); sumSide += s2 / float(cnt); }
                }
                dark = sum / 255.0f;
                side = sumSide / 255.0f;
            }
            darkC[row][c] = dark;
            t.sideC[row][c] = side;
            colC[row][c] = colour(row * 9 + c, row * 9 + c + 1);
        }
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 9; ++col) {
            const float left = float(col) * pX + x0, right = float(col + 1) * pX + x0, q = (right - left) * 0.25f;
            const int xa = round_half_away(left + q), xb = round_half_away(right - q);
            float dark = 0, side = 0;
            if (xb - xa >= 2) {
                const float ref = (looks[r * 9 + col].light + looks[(r + 1) * 9 + col].light) * 0.5f;
                const float y = float(r + 1) * pY + y0, hw = std::max(1.0f, 0.18f * pY);
                float sum = 0, sumSide = 0;
                for (int yy = round_half_away(y - hw); yy <= round_half_away(y + hw); ++yy) {
                    if (yy < 0 || yy >= h) continue;
                    const float own = looks[(r + (float(yy) < y ? 0 : 1)) * 9 + col].light;
                    float s = 0, s2 = 0;
                    int cnt = 0;
                    for (int x = xa; x <= xb; ++x) {
                        if (x < 0 || x >= w) continue;
                        s += std::max(0.0f, ref - float(grey[size_t(yy) * w + x]));
                        s2 += std::max(0.0f, own - float(grey[size_t(yy) * w + x]));
                        ++cnt;
                    }
                    if (cnt) { sum += s / float(cnt); sumSide += s2 / float(cnt); }
                }
                dark = sum / 255.0f;
                side = sumSide / 255.0f;
            }
            darkR[r][col] = dark;
            t.sideR[r][col] = side;
            colR[r][col] = colour(r * 9 + col, (r + 1) * 9 + col);
        }
    return true;
}

namespace {

// Coloured regions under shaded X diagonals: the shade hides the region
// colour of the 17 diagonal cells. When they share one palette colour that
// the other cells hardly carry, each diagonal cell is given the colour of one
// of its neighbours, and the one assignment (if only one) that cuts the board
// into nine connected regions of nine cells by colour is taken.
struct ShadeSearch {
    int colour[81];
    int diag[17];
    int solutions = 0;
    int found[81];
    long steps = 0, budget = 20000;
    bool aborted = false;

    // Regions by colour; true when nine regions of nine cells.
    bool partition(int* lab) const {
        std::fill(lab, lab + 81, -1);
        int regions = 0, stack[81];
        for (int s = 0; s < 81; ++s) {
            if (lab[s] >= 0) continue;
            if (regions == 9) return false;
            int sp = 0, size = 0;
            lab[s] = regions;
            stack[sp++] = s;
            while (sp) {
                const int k = stack[--sp];
                ++size;
                const int r = k / 9, c = k % 9;
                const int nb[4] = {c > 0 ? k - 1 : -1, c < 8 ? k + 1 : -1, r > 0 ? k - 9 : -1, r < 8 ? k + 9 : -1};
                for (int q : nb)
                    if (q >= 0 && lab[q] < 0 && colour[q] == colour[k]) { lab[q] = regions; stack[sp++] = q; }
            }
            if (size != 9) return false;
            ++regions;
        }
        return regions == 9;
    }
    // The same-colour group of cell s among decided cells: false when it is
    // larger than nine, or can no longer grow (no open cell beside it) and
    // is not nine.
    bool group_ok(int s) const {
        bool seen[81] = {};
        int stack[81], sp = 0, size = 0;
        bool open = false;
        seen[s] = true;
        stack[sp++] = s;
        while (sp) {
            const int k = stack[--sp];
            ++size;
            const int r = k / 9, c = k % 9;
            const int nb[4] = {c > 0 ? k - 1 : -1, c < 8 ? k + 1 : -1, r > 0 ? k - 9 : -1, r < 8 ? k + 9 : -1};
            for (int q : nb) {
                if (q < 0 || seen[q]) continue;
                if (colour[q] < 0) open = true;
                else if (colour[q] == colour[k]) { seen[q] = true; stack[sp++] = q; }
            }
        }
        return size <= 9 && (open || size == 9);
    }
    void search(int next) {
        if (solutions > 1 || aborted) return;
        if (++steps > budget) { aborted = true; return; }
        if (next == 17) {
            int lab[81];
            if (partition(lab)) {
                if (solutions++ == 0) std::copy(lab, lab + 81, found);
            }
            return;
        }
        const int d = diag[next], r = d / 9, c = d % 9;
        const int nb[4] = {c > 0 ? d - 1 : -1, c < 8 ? d + 1 : -1, r > 0 ? d - 9 : -1, r < 8 ? d + 9 : -1};
        int tried[4], n = 0;
        for (int q : nb) {
            if (q < 0 || colour[q] < 0) continue;
            const int k = colour[q];
            if (std::find(tried, tried + n, k) != tried + n) continue;
            tried[n++] = k;
            colour[d] = k;
            bool ok = group_ok(d);
            for (int e : nb)
                if (ok && e >= 0 && colour[e] >= 0 && colour[e] != k) ok = group_ok(e);
            if (ok) search(next + 1);
            colour[d] = -1;
        }
    }
};

bool fill_diagonals(const int colour[81], int* out, long* budget = nullptr);

bool regions_under_shade(const int pal[81], int* out) {
    int count[10] = {}, offCount[10] = {};
    for (int i = 0; i < 81; ++i) {
        if (pal[i] < 0) continue;
        const int r = i / 9, c = i % 9;
        ++(r == c || r + c == 8 ? count : offCount)[pal[i]];
    }
    const int shade = int(std::max_element(count, count + 10) - count);
    if (count[shade] < 13 || offCount[shade] > 4) return false;
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, c = i % 9;
        // A plain cell must have a colour of its own.
        if (r != c && r + c != 8 && (pal[i] < 0 || pal[i] == shade)) return false;
    }
    return fill_diagonals(pal, out);
}

// The search itself: the plain cells' colours as given, the diagonal cells
// open; true with the single assignment that gives nine regions of nine.
bool fill_diagonals(const int colour[81], int* out, long* budget) {
    ShadeSearch s;
    if (budget) s.budget = *budget;
    int nd = 0;
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, c = i % 9;
        const bool d = r == c || r + c == 8;
        s.colour[i] = d ? -1 : colour[i];
        if (d) s.diag[nd++] = i;
    }
    s.search(0);
    if (budget) *budget -= s.steps;
    if (s.aborted || s.solutions != 1) return false;
    std::copy(s.found, s.found + 81, out);
    return true;
}

// The same when the palette took two fills close in hue for one: the plain
// cells are grouped by their own appearance instead, at each of the widest
// gaps between the appearance differences of neighbouring plain cells.
bool regions_under_shade_by_look(const Look looks[81], const float lookC[9][8], const float lookR[8][9], int* out) {
    auto plain = [](int i) { return i / 9 != i % 9 && i / 9 + i % 9 != 8; };
    std::vector<float> v;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 8; ++c)
            if (plain(r * 9 + c) && plain(r * 9 + c + 1)) v.push_back(lookC[r][c]);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 9; ++c)
            if (plain(r * 9 + c) && plain(r * 9 + c + 9)) v.push_back(lookR[r][c]);
    std::sort(v.begin(), v.end());
    std::vector<std::pair<float, float>> cand;  // gap, threshold
    for (size_t k = 0; k + 1 < v.size(); ++k)
        if (v[k + 1] - v[k] > 0.000001f) cand.push_back({v[k + 1] - v[k], (v[k] + v[k + 1]) * 0.5f});
    std::stable_sort(cand.begin(), cand.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (cand.size() > 6) cand.resize(6);
    long budget = 20000;  // search steps over all thresholds together
    auto dist = [&](int a, int b) {
        const float d0 = looks[a].light - looks[b].light, d1 = looks[a].rChroma - looks[b].rChroma,
                    d2 = looks[a].gChroma - looks[b].gChroma;
        return d0 * d0 + d1 * d1 + d2 * d2;
    };
    for (const auto& [gap, tau] : cand) {
        // Plain cells within tau of each other share a colour (chained).
        int parent[81];
        for (int i = 0; i < 81; ++i) parent[i] = i;
        auto find = [&](int x) {
            while (parent[x] != x) x = parent[x] = parent[parent[x]];
            return x;
        };
        for (int a = 0; a < 81; ++a)
            for (int b = a + 1; b < 81; ++b)
                if (plain(a) && plain(b) && dist(a, b) <= tau) parent[find(a)] = find(b);
        int colour[81], ids[81], n = 0;
        std::fill(ids, ids + 81, -1);
        for (int i = 0; i < 81; ++i) {
            colour[i] = -1;
            if (!plain(i)) continue;
            int& id = ids[find(i)];
            if (id < 0) id = n++;
            colour[i] = id;
        }
        if (n < 2 || n > 9) continue;
        if (fill_diagonals(colour, out, &budget)) return true;
        if (budget <= 0) break;
    }
    return false;
}

// Each wall as the larger of its darkness and its colour difference, each
// measured in units of its median over the 144 walls.
bool combined_walls(const float darkC[9][8], const float darkR[8][9], const float colC[9][8], const float colR[8][9],
                    int* out) {
    std::vector<float> dv, cv;
    for (int r = 0; r < 9; ++r) for (int c = 0; c < 8; ++c) { dv.push_back(darkC[r][c]); cv.push_back(colC[r][c]); }
    for (int r = 0; r < 8; ++r) for (int c = 0; c < 9; ++c) { dv.push_back(darkR[r][c]); cv.push_back(colR[r][c]); }
    std::sort(dv.begin(), dv.end());
    std::sort(cv.begin(), cv.end());
    const float medDark = std::max(dv[72], 0.001f), medColour = std::max(cv[72], 0.001f);
    float combC[9][8], combR[8][9];
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 8; ++c) combC[r][c] = std::max(darkC[r][c] / medDark, colC[r][c] / medColour);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 9; ++c) combR[r][c] = std::max(darkR[r][c] / medDark, colR[r][c] / medColour);
    return walls_to_map(combC, combR, out);
}

}  // namespace

bool regions_at(const uint8_t* px, int w, int h, int bpp, const uint8_t* grey, float x0, float y0, float pX, float pY,
                int* out, BoardLooks* memo) {
    if (pX < 6 || pY < 6) return false;
    WallTables t;
    if (!wall_tables(px, w, h, bpp, grey, x0, y0, pX, pY, t, memo)) return false;
    const auto& darkC = t.darkC;
    const auto& darkR = t.darkR;
    const auto& colC = t.colC;
    const auto& colR = t.colR;
    if (walls_to_map(darkC, darkR, out)) return true;
    if (walls_to_map(colC, colR, out)) return true;
    if (combined_walls(darkC, darkR, colC, colR, out)) return true;
    // Two pastel fills close in hue fall into one palette colour, and the
    // regions they fill run together. Only when every measure above fails:
    // the cells' own appearance, and then that with the darkness.
    // A shaded diagonal or a darker fill on one side makes a thin line look
    // like a wall against the two cells' mean paper: the darkness against
    // each side's own paper.
    if (walls_to_map(t.lookC, t.lookR, out)) return true;
    if (combined_walls(darkC, darkR, t.lookC, t.lookR, out)) return true;
    if (walls_to_map(t.sideC, t.sideR, out)) return true;
    if (combined_walls(t.sideC, t.sideR, t.lookC, t.lookR, out)) return true;
    return regions_under_shade(t.pal, out) || regions_under_shade_by_look(t.looks, t.lookC, t.lookR, out);
}

bool regions_from_box(const uint8_t* px, int w, int h, int bpp, const Bytes& G, int left, int top, int right,
                      int bottom, int* out, BoardLooks* memo) {
    const float pX = float(right - left + 1) / 9.0f, pY = float(bottom - top + 1) / 9.0f;
    if (pX < 6 || pY < 6) return false;
    const size_t n = G.size();
    // The sums over the pixels taken from their histogram: the same integers.
    uint64_t hist[256] = {};
    for (uint8_t v : G) ++hist[v];
    uint64_t sum = 0;
    for (int v = 0; v < 256; ++v) sum += uint64_t(v) * hist[v];
    const float m = float(double(sum) / double(n));
    uint64_t sL = 0, nL = 0;
    for (int v = 0; v < 256; ++v)
        if (float(v) >= m) { sL += uint64_t(v) * hist[v]; nL += hist[v]; }
    const float L = nL ? float(double(sL) / double(nL)) : 255.0f;
    const int l0 = std::max(left, 0), r0 = std::min(right, w - 1), t0 = std::max(top, 0), b0 = std::min(bottom, h - 1);
    float inkOf[256];
    for (int v = 0; v < 256; ++v) inkOf[v] = std::max(0.0f, L - float(v));
    auto ink = [&](int x, int y) { return inkOf[G[size_t(y) * w + x]]; };
    std::vector<float> colP(size_t(w), 0.0f), rowP(size_t(h), 0.0f);
    if (t0 <= b0) {
        // Row by row, so each column's sum still runs down its rows in order.
        for (int y = t0; y <= b0; ++y)
            for (int x = 0; x < w; ++x) colP[size_t(x)] += ink(x, y);
        for (int x = 0; x < w; ++x) colP[size_t(x)] /= float(b0 - t0 + 1);
    }
    if (l0 <= r0)
        for (int y = 0; y < h; ++y) {
            float s = 0;
            for (int x = l0; x <= r0; ++x) s += ink(x, y);
            rowP[size_t(y)] = s / float(r0 - l0 + 1);
        }
    float fx0, fpx, fy0, fpy;
    if (fit_lines(colP, float(left), pX, fx0, fpx) && fit_lines(rowP, float(top), pY, fy0, fpy) && fpx >= 6 &&
        fpy >= 6 && regions_at(px, w, h, bpp, G.data(), fx0, fy0, fpx, fpy, out, memo))
        return true;
    return regions_at(px, w, h, bpp, G.data(), float(left), float(top), pX, pY, out, memo);
}

namespace {

// A map read where no lattice placed the grid (the fallback box or the
// whole picture) is held back while a later try (sheared, warped) may still
// read the grid at its lattice: on a turned grid such a map can cut nine
// regions of nine that are not the drawn ones. It is used when no later try
// succeeds.
struct RegionsTry {
    int* out = nullptr;
    int held[81] = {};
    bool haveHeld = false;
};

bool regions_attempt(const TryView& v, RegionsTry& ctx) {
    const int* b = v.box;
    bool lattice = v.lattice;
    int map[81];
    bool ok = regions_from_box(v.px, v.w, v.h, v.bpp, v.grey, b[0], b[1], b[2], b[3], map, &v.looks);
    if (!ok && !v.warped) {
        ok = regions_from_box(v.px, v.w, v.h, v.bpp, v.grey, 0, 0, v.w - 1, v.h - 1, map, &v.looks);
        lattice = false;
    }
    if (!ok) return false;
    if (lattice) {
        std::copy(map, map + 81, ctx.out);
        return true;
    }
    if (!ctx.haveHeld) {
        std::copy(map, map + 81, ctx.held);
        ctx.haveHeld = true;
    }
    return false;
}


}  // namespace

TryViews::TryViews(const uint8_t* px, int w, int h, int bpp, const uint8_t* grey, bool inverted)
    : px_(px), w_(w), h_(h), bpp_(bpp), grey_(grey), inverted_(inverted) {}

void TryViews::finish(TryView& v, const uint8_t* q, int W, int H, bool warped, const uint8_t* grey) {
    v.px = q;
    v.w = W;
    v.h = H;
    v.bpp = bpp_;
    v.warped = warped;
    if (grey) v.grey.assign(grey, grey + size_t(W) * size_t(H));
    else grey_of(q, W, H, bpp_, v.grey);
    box_for(v.grey.data(), W, H, warped, v.box[0], v.box[1], v.box[2], v.box[3], &v.lattice);
}

const TryView* TryViews::view(int k) {
    if (state_[k] == 0) {
        // Marked only once made or known not to exist: a failure midway
        // (out of memory) leaves it to be tried again.
        int made = -1;
        if (k == 0) {
            if (!grey_) {
                finish(views_[0], ink_dark_color(px_, w_, h_, bpp_, store_), w_, h_, false);
            } else if (inverted_) {
                // Mostly dark, as the grey copy already told: the inverted colours.
                store_.resize(size_t(w_) * size_t(h_) * size_t(bpp_));
                for (size_t i = 0; i < store_.size(); ++i) store_[i] = uint8_t(255 - px_[i]);
                finish(views_[0], store_.data(), w_, h_, false);
            } else {
                // Not inverted: the grey copy is the grey of the picture as it comes.
                finish(views_[0], px_, w_, h_, false, grey_);
            }
            made = 1;
        } else if (const TryView* first = view(0); k == 1) {
            const float a = estimate_skew_deg(first->grey.data(), w_, h_);
            if (std::fabs(a) >= 0.9f) {
                shear_pixels(first->px, w_, h_, bpp_, a, sheared_);
                finish(views_[1], sheared_.data(), w_, h_, false);
                made = 1;
            }
        } else {
            int size = 0;
            if (warp_colour(first->px, w_, h_, bpp_, warped_, size, first->grey.data())) {
                finish(views_[2], warped_.data(), size, size, true);
                made = 1;
            }
        }
        state_[k] = made;
    }
    return state_[k] > 0 ? &views_[k] : nullptr;
}

// Shared by the region and the diagonal detection: the picture as it comes,
// then shear-corrected when visibly rotated, then perspective-warped.
bool three_tries(TryViews& views, bool (*attempt)(const TryView&, void*), void* ctx) {
    for (int k = 0; k < 3; ++k) {
        const TryView* v = views.view(k);
        if (v && attempt(*v, ctx)) return true;
    }
    return false;
}

bool detect_regions_in(TryViews& views, int out[81]) {
    std::memset(out, 0, 81 * sizeof(int));
    try {
        auto attempt = [](const TryView& v, void* ctx) { return regions_attempt(v, *static_cast<RegionsTry*>(ctx)); };
        RegionsTry ctx;
        ctx.out = out;
        if (three_tries(views, attempt, &ctx)) return true;
        if (ctx.haveHeld) {
            std::copy(ctx.held, ctx.held + 81, out);
            return true;
        }
    } catch (...) {
    }
    std::memset(out, 0, 81 * sizeof(int));
    return false;
}

bool ocr_detect_regions(const uint8_t* px, int w, int h, int bpp, int out[81]) {
    std::memset(out, 0, 81 * sizeof(int));
    if (!px || bpp < 1 || bpp > 4 || w < 27 || h < 27) return false;
    TryViews views(px, w, h, bpp);
    return detect_regions_in(views, out);
}

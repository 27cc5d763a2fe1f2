// What a cell's paper looks like apart from its digit, and the few
// background colours of a board.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ocr_internal.h"

namespace {

struct Pix {
    int r, g, b;
    long sum;  // 299 R + 587 G + 114 B
};

// The pixel at q of a picture with kBpp bytes per pixel.
template <int kBpp>
inline Pix pixel_at(const uint8_t* q) {
    if constexpr (kBpp < 3) return {q[0], q[0], q[0], 1000L * q[0]};
    else return {q[0], q[1], q[2], 299L * q[0] + 587L * q[1] + 114L * q[2]};
}

// Calls visit(pixel) for every pixel of the rectangle [xa, xb] x [ya, yb]
// (inclusive), row by row, with the pixel size fixed at compile time.
template <class Visit>
inline void each_pixel(const uint8_t* px, int w, int bpp, int xa, int xb, int ya, int yb, Visit&& visit) {
    auto rows = [&](auto size) {
        constexpr int kBpp = decltype(size)::value;
        for (int y = ya; y <= yb; ++y) {
            const uint8_t* q = px + (size_t(y) * size_t(w) + size_t(xa)) * kBpp;
            for (int x = xa; x <= xb; ++x, q += kBpp) visit(pixel_at<kBpp>(q));
        }
    };
    switch (bpp) {
        case 1: rows(std::integral_constant<int, 1>{}); break;
        case 2: rows(std::integral_constant<int, 2>{}); break;
        case 3: rows(std::integral_constant<int, 3>{}); break;
        default: rows(std::integral_constant<int, 4>{}); break;
    }
}

// Inclusive pixel range of the inner part [a, b] of one cell on one axis.
void inner_range(float origin, float pitch, int index, float a, float b, int limit, int& lo, int& hi) {
    lo = round_half_away((float(index) + a) * pitch + origin);
    hi = round_half_away((float(index) + b) * pitch + origin);
    lo = std::clamp(lo, 0, limit - 1);
    hi = std::clamp(hi, 0, limit - 1);
}

// ceil(2^32 / s) for s = 1 .. 765: (n * kRecip[s]) >> 32 equals n / s for
// every n up to 255 * 765 (checked over that whole range), so the shares
// below need no division.
struct Reciprocals {
    uint64_t v[766] = {};
    Reciprocals() {
        for (uint64_t s = 1; s <= 765; ++s) v[s] = ((uint64_t(1) << 32) + s - 1) / s;
    }
};
const Reciprocals kRecip;

inline int share(int n, int s) { return int((uint64_t(n) * kRecip.v[s]) >> 32); }

void chroma(int r, int g, int b, int c[3]) {
    const int s = r + g + b;
    if (s == 0) { c[0] = c[1] = c[2] = 0; return; }
    c[0] = share(r * 255, s); c[1] = share(g * 255, s); c[2] = share(b * 255, s);
}

}  // namespace

// The value std::nth_element would put at v[k] (the k-th smallest), for
// finite values >= 0: their bit patterns order like the values, so a
// histogram of the high bits finds the stretch holding the k-th value and
// only that stretch is selected in. v is reordered.
float kth_smallest(float* v, size_t n, size_t k) {
    uint32_t lo = UINT32_MAX, hi = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t b;
        std::memcpy(&b, &v[i], 4);
        lo = b < lo ? b : lo;
        hi = b > hi ? b : hi;
    }
    if (lo == hi) return v[0];
    if ((hi >> 31) != 0) {  // a negative value: no shortcut
        std::nth_element(v, v + k, v + n);
        return v[k];
    }
    int shift = 0;
    while (((hi - lo) >> shift) >= 1024) ++shift;
    uint32_t count[4][1024] = {};  // four tallies, so equal neighbours do not wait on each other
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (int j = 0; j < 4; ++j) {
            uint32_t b;
            std::memcpy(&b, &v[i + size_t(j)], 4);
            ++count[j][(b - lo) >> shift];
        }
    for (; i < n; ++i) {
        uint32_t b;
        std::memcpy(&b, &v[i], 4);
        ++count[0][(b - lo) >> shift];
    }
    uint32_t bucket = 0;
    size_t below = 0;
    for (;; ++bucket) {
        const size_t c = size_t(count[0][bucket]) + count[1][bucket] + count[2][bucket] + count[3][bucket];
        if (below + c > k) break;
        below += c;
    }
    // Gather the bucket's values to the front (never overtaking the reading).
    size_t m = 0;
    for (i = 0; i < n; ++i) {
        uint32_t b;
        std::memcpy(&b, &v[i], 4);
        v[m] = v[i];
        m += ((b - lo) >> shift) == bucket;
    }
    if (shift == 0) return v[0];  // a bucket holds one bit pattern: all its values are equal
    std::nth_element(v, v + (k - below), v + m);
    return v[k - below];
}

namespace {

int chroma_dist(const int a[3], const int b[3]) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
    return d;
}

}  // namespace

bool cell_look(const uint8_t* px, int w, int h, int bpp, float x0, float y0, float pX, float pY, int row, int col,
               Look& look) {
    int xa, xb, ya, yb;
    inner_range(x0, pX, col, 0.2f, 0.8f, w, xa, xb);
    inner_range(y0, pY, row, 0.2f, 0.8f, h, ya, yb);
    // Grey values are whole numbers 120..255: their quartiles come from a
    // histogram; the medians of the shares need only a selection, not a sort.
    int hist[256] = {};
    const size_t most = xb >= xa && yb >= ya ? size_t(xb - xa + 1) * size_t(yb - ya + 1) : 0;
    // Filled before they are read: no need to clear them first.
    const std::unique_ptr<float[]> rBuf(new float[std::max<size_t>(most, 1)]), gBuf(new float[std::max<size_t>(most, 1)]);
    float* const rs = rBuf.get();
    float* const gs = gBuf.get();
    size_t n = 0;
    auto take = [&](const Pix& p) {
        if (p.sum < 120000) return;
        const float s = float(p.r + p.g + p.b);
        ++hist[p.sum / 1000];
        rs[n] = float(p.r * 255) / s;
        gs[n] = float(p.g * 255) / s;
        ++n;
    };
#if defined(__SSE2__)
    if (bpp == 4 && most > 0) {
        // Four pixels at a time: the same integer sums and the same single
        // divisions, lane by lane; the medians and quartiles do not depend
        // on the order the values are gathered in.
        const __m128i zero = _mm_setzero_si128(), bytes = _mm_set1_epi32(255),
                      weights = _mm_setr_epi16(299, 587, 114, 0, 299, 587, 114, 0), paper = _mm_set1_epi32(119999);
        alignas(16) int32_t sums[4];
        alignas(16) float rq[4], gq[4];
        for (int y = ya; y <= yb; ++y) {
            const uint8_t* q = px + (size_t(y) * size_t(w) + size_t(xa)) * 4;
            int x = xa;
            for (; x + 3 <= xb; x += 4, q += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                const __m128 lo = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weights));
                const __m128 hi = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weights));
                const __m128i sum = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))),
                                                  _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))));
                const int keep = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(sum, paper)));
                if (!keep) continue;
                const __m128i r = _mm_and_si128(v, bytes), g = _mm_and_si128(_mm_srli_epi32(v, 8), bytes),
                              b = _mm_and_si128(_mm_srli_epi32(v, 16), bytes);
                const __m128 total = _mm_cvtepi32_ps(_mm_add_epi32(_mm_add_epi32(r, g), b));
                _mm_store_ps(rq, _mm_div_ps(_mm_cvtepi32_ps(_mm_sub_epi32(_mm_slli_epi32(r, 8), r)), total));
                _mm_store_ps(gq, _mm_div_ps(_mm_cvtepi32_ps(_mm_sub_epi32(_mm_slli_epi32(g, 8), g)), total));
                _mm_store_si128(reinterpret_cast<__m128i*>(sums), sum);
                for (int j = 0; j < 4; ++j)
                    if (keep & (1 << j)) {
                        ++hist[sums[j] / 1000];
                        rs[n] = rq[j];
                        gs[n] = gq[j];
                        ++n;
                    }
            }
            for (; x <= xb; ++x, q += 4) take(pixel_at<4>(q));
        }
    } else
#endif
        each_pixel(px, w, bpp, xa, xb, ya, yb, take);
    if (n < 9) return false;
    auto quantile = [&](size_t index) {
        size_t acc = 0;
        for (int v = 0; v < 256; ++v) {
            acc += size_t(hist[v]);
            if (acc > index) return float(v);
        }
        return 255.0f;
    };
    look.light = quantile((3 * n) / 4);
    look.lowLight = quantile(n / 4);
    look.rChroma = kth_smallest(rs, n, n / 2);
    look.gChroma = kth_smallest(gs, n, n / 2);
    return true;
}

void board_palette(const uint8_t* px, int w, int h, int bpp, float x0, float y0, float pX, float pY,
                   std::vector<Rgb>& palette) {
    // Colour bins of 8 x 8 x 8 levels; only the bins hit are kept, in order
    // of first hit, with the first pixel that hit each as its representative.
    struct Bin {
        long count = 0;
        Rgb rep;
        int c[3] = {};
        bool taken = false;
    };
    constexpr uint16_t kNone = 0xffff;
    std::vector<uint16_t> slot(32768, kNone);
    std::vector<Bin> bins;
    long total = 0;
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 9; ++col) {
            int xa, xb, ya, yb;
            inner_range(x0, pX, col, 0.15f, 0.85f, w, xa, xb);
            inner_range(y0, pY, row, 0.15f, 0.85f, h, ya, yb);
            each_pixel(px, w, bpp, xa, xb, ya, yb, [&](const Pix& p) {
                if (p.sum < 120000) return;
                const int k = ((p.r >> 3) << 10) | ((p.g >> 3) << 5) | (p.b >> 3);  // channels are 0 .. 255
                uint16_t& sl = slot[size_t(k)];
                if (sl == kNone) {
                    sl = uint16_t(bins.size());
                    Bin b;
                    b.rep = {p.r, p.g, p.b};
                    chroma(p.r, p.g, p.b, b.c);
                    bins.push_back(b);
                }
                ++bins[sl].count;
                ++total;
            });
        }
    if (total == 0) return;
    for (int pass = 0; pass < 9; ++pass) {
        int seed = -1;
        for (size_t k = 0; k < bins.size(); ++k)  // order of first hit: equal counts keep the earlier bin
            if (!bins[k].taken && (seed < 0 || bins[k].count > bins[size_t(seed)].count)) seed = int(k);
        if (seed < 0) break;
        const int sc[3] = {bins[size_t(seed)].c[0], bins[size_t(seed)].c[1], bins[size_t(seed)].c[2]};
        long count = 0;
        double sr = 0, sg = 0, sb = 0;
        for (Bin& b : bins) {
            if (b.taken) continue;
            if (chroma_dist(b.c, sc) > 99) continue;
            b.taken = true;
            count += b.count;
            sr += double(b.rep.r) * double(b.count);
            sg += double(b.rep.g) * double(b.count);
            sb += double(b.rep.b) * double(b.count);
        }
        if (count >= total / 20)
            palette.push_back({int(sr / double(count)), int(sg / double(count)), int(sb / double(count))});
    }
}

int cell_palette_index(const uint8_t* px, int w, int h, int bpp, float x0, float y0, float pX, float pY, int row,
                       int col, const std::vector<Rgb>& palette) {
    if (palette.empty()) return -1;
    std::vector<int> pc(palette.size() * 3);
    for (size_t k = 0; k < palette.size(); ++k) chroma(palette[k].r, palette[k].g, palette[k].b, &pc[k * 3]);
    std::vector<long> votes(palette.size(), 0);
    int xa, xb, ya, yb;
    inner_range(x0, pX, col, 0.12f, 0.88f, w, xa, xb);
    inner_range(y0, pY, row, 0.12f, 0.88f, h, ya, yb);
    each_pixel(px, w, bpp, xa, xb, ya, yb, [&](const Pix& p) {
        if (p.sum < 120000) return;
        int c[3];
        chroma(p.r, p.g, p.b, c);
        int best = -1, bestD = 0, second = -1;
        for (size_t k = 0; k < palette.size(); ++k) {
            const int d = chroma_dist(c, &pc[k * 3]);
            if (best < 0 || d < bestD) {
                second = best < 0 ? -1 : bestD;
                best = int(k);
                bestD = d;
            } else if (second < 0 || d < second) {
                second = d;
            }
        }
        // With one colour there is no runner-up: it always wins the pixel.
        if (second < 0 || second >= 3 * bestD) ++votes[size_t(best)];
    });
    int win = -1;
    for (size_t k = 0; k < votes.size(); ++k)
        if (votes[k] > 0 && (win < 0 || votes[k] > votes[size_t(win)])) win = int(k);
    return win;
}

void board_look(const uint8_t* px, int w, int h, int bpp, float x0, float y0, float pX, float pY, BoardLook& out) {
    out = BoardLook{};
    for (int i = 0; i < 81; ++i)
        if (!cell_look(px, w, h, bpp, x0, y0, pX, pY, i / 9, i % 9, out.looks[i])) return;
    out.ok = true;
    board_palette(px, w, h, bpp, x0, y0, pX, pY, out.palette);
    std::fill(out.pal, out.pal + 81, -1);
    if (out.palette.size() >= 2)
        for (int i = 0; i < 81; ++i)
            out.pal[i] = cell_palette_index(px, w, h, bpp, x0, y0, pX, pY, i / 9, i % 9, out.palette);
}

const BoardLook& BoardLooks::get(const uint8_t* px, int w, int h, int bpp, float x0, float y0, float pX, float pY) {
    for (const Entry& e : entries_)
        if (e.px == px && e.w == w && e.h == h && e.bpp == bpp && e.x0 == x0 && e.y0 == y0 && e.pX == pX &&
            e.pY == pY)
            return *e.look;
    auto look = std::make_unique<BoardLook>();
    board_look(px, w, h, bpp, x0, y0, pX, pY, *look);
    entries_.push_back({px, w, h, bpp, x0, y0, pX, pY, std::move(look)});
    return *entries_.back().look;
}

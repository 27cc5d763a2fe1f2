// Geometry of a photographed grid: the outline of the largest blob, the
// projective map of the unit square onto it, the warp, the comb of inner
// lines, and a small-rotation estimate with its two-shear correction.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ocr_internal.h"

// Supplies the geometric steps for turning a photographed grid into a straight one. The blob
// search thresholds a reduced copy of the picture and returns four corners in source pixels,
// ordered top-left, top-right, bottom-right, bottom-left, which is the order the homography solver
// expects. The solved map runs from the unit square to the source, so the warp visits output
// pixels and looks up where each one comes from. The comb score rates how well a picture's dark
// lines fall on ninths of its sides. Separately, the skew estimate finds the angle whose column
// shifts line dark pixels up in rows, and the shear functions apply shifts of the same sign.
const bool g_dbg = std::getenv("OCR_DEBUG") != nullptr;

namespace {

// Nearest-neighbour reduction to at most cap x cap, rounding down.
void downsample(const uint8_t* grey, int w, int h, int dw, int dh, Bytes& small) {
    small.resize(size_t(dw) * size_t(dh));
    for (int i = 0; i < dh; ++i) {
        // The 64-bit product cannot overflow, and flooring keeps the index below h. With h = 1000
        // and dh = 400, rows 0, 1, 2 read source rows 0, 2, 5 and row 399 reads 997.
        const uint8_t* row = grey + size_t(int64_t(i) * h / dh) * size_t(w);
        for (int j = 0; j < dw; ++j) small[size_t(i) * dw + j] = row[int64_t(j) * w / dw];
    }
}

float dist(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Level 1 puts the threshold exactly halfway between the dark and light means.
bool find_quad_pol(const uint8_t* grey, int w, int h, float* xs, float* ys, bool dark) {
    return find_quad_level(grey, w, h, xs, ys, dark, 1.0f);
}

// Corners go to xs and ys before the final shape test, so they are overwritten even when that test
// returns false; the earlier failures leave them untouched. A level below 1 moves the threshold
// towards the dark mean, which leaves fewer pixels counted as dark.
bool find_quad_level(const uint8_t* grey, int w, int h, float* xs, float* ys, bool dark, float level, bool pooled) {
    // The two sides are capped independently, so the reduction can change the aspect ratio; the
    // separate sx and sy factors undo that at the end.
    const int dw = std::min(w, 400), dh = std::min(h, 400);
    if (dw < 40 || dh < 40) return false;
    Bytes s;
    if (pooled) {
        // Each reduced pixel the darkest (or brightest) of its block, so a
        // line thinner than a block still joins up.
        s.assign(size_t(dw) * size_t(dh), dark ? 255 : 0);
        for (int y = 0; y < h; ++y) {
            // As dh never exceeds h, every reduced row receives at least one source row. With h =
            // 1000 and dh = 400, rows 0 to 2 fall into row 0 and rows 3 and 4 into row 1.
            const int i = int(int64_t(y) * dh / h);
            const uint8_t* row = grey + size_t(y) * size_t(w);
            uint8_t* out = &s[size_t(i) * dw];
            for (int x = 0; x < w; ++x) {
                uint8_t& o = out[int64_t(x) * dw / w];
                o = dark ? std::min(o, row[x]) : std::max(o, row[x]);
            }
        }
    } else {
        downsample(grey, w, h, dw, dh, s);
    }
    const size_t n = s.size();
    uint64_t sum = 0;
    for (uint8_t v : s) sum += v;
    const float m = float(double(sum) / double(n));
    uint64_t sumD = 0, sumL = 0, nD = 0, nL = 0;
    for (uint8_t v : s) {
        if (float(v) < m) { sumD += v; ++nD; }
        else { sumL += v; ++nL; }
    }
    // A uniform picture has no value below its own mean, so one class is empty and its average
    // would divide by zero.
    if (nD == 0 || nL == 0) return false;
    const float darkMean = float(double(sumD) / double(nD));
    const float mid = (float(double(sumL) / double(nL)) + darkMean) * 0.5f;
    // With a dark mean of 40 and a light mean of 200, mid is 120, and level 0.5 gives 40 + 80 *
    // 0.5 = 80. Level 1 takes mid directly, so no rounding creeps in from subtracting and adding
    // back.
    const float T = level == 1.0f ? mid : darkMean + (mid - darkMean) * level;

    // 4-connected components with an explicit stack; labels 1, 2, ...
    std::vector<int> label(n, 0);
    std::vector<int> stack;
    auto fg = [&](size_t k) { return dark ? float(s[k]) < T : float(s[k]) >= T; };
    int next = 0, best = 0, bestSize = 0;
    for (size_t start = 0; start < n; ++start) {
        // Label 0 means not yet visited, so each foreground pixel can start or join only one
        // component.
        if (label[start] || !fg(start)) continue;
        const int id = ++next;
        int size = 0;
        label[start] = id;
        stack.assign(1, int(start));
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            ++size;
            const int x = k % dw, y = k / dw;
            // The edge checks give -1 in place of a neighbour; without them k - 1 or k + 1 would
            // wrap onto the adjacent row.
            const int nb[4] = {x > 0 ? k - 1 : -1, x + 1 < dw ? k + 1 : -1, y > 0 ? k - dw : -1,
                               y + 1 < dh ? k + dw : -1};
            for (int q : nb)
                if (q >= 0 && !label[q] && fg(size_t(q))) {
                    // Labelling on push rather than on pop keeps a pixel from entering the stack
                    // twice, so size counts it once.
                    label[q] = id;
                    stack.push_back(q);
                }
        }
        // The strict comparison keeps the first component found when two have equal size.
        if (size > bestSize) { bestSize = size; best = id; }
    }
    // The blob must cover about 2% of the reduced picture, roughly 3200 pixels at 400 x 400.
    if (best == 0 || bestSize < int(float(dw * dh) * 0.02f)) return false;

    // Corners are the blob pixels with extreme x + y and x - y. For a square from (10, 10) to (90,
    // 90), the sums at the four corners are 20, 100, 180, 100 and the differences 0, 80, 0, -80,
    // so the smallest sum is top-left and the largest difference top-right.
    float tl = 1e9f, tr = -1e9f, br = -1e9f, bl = 1e9f;
    int c[4][2] = {};
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            if (label[size_t(y) * dw + x] != best) continue;
            const float sp = float(x + y), df = float(x - y);
            if (sp < tl) { tl = sp; c[0][0] = x; c[0][1] = y; }
            if (df > tr) { tr = df; c[1][0] = x; c[1][1] = y; }
            if (sp > br) { br = sp; c[2][0] = x; c[2][1] = y; }
            if (df < bl) { bl = df; c[3][0] = x; c[3][1] = y; }
        }
    const float sx = float(w) / float(dw), sy = float(h) / float(dh);
    for (int k = 0; k < 4; ++k) {
        xs[k] = float(c[k][0]) * sx;
        ys[k] = float(c[k][1]) * sy;
    }
    const float top = dist(xs[1], ys[1], xs[0], ys[0]), right = dist(xs[2], ys[2], xs[1], ys[1]);
    const float bottom = dist(xs[2], ys[2], xs[3], ys[3]), left = dist(xs[3], ys[3], xs[0], ys[0]);
    const float lo = std::min(std::min(top, right), std::min(bottom, left));
    const float hi = std::max(std::max(top, right), std::max(bottom, left));
    // The shortest side must reach a quarter of the smaller picture side, and the longest may be
    // at most 2.2 times the shortest. In an 800 x 600 picture that means at least 150, and a
    // shortest side of 200 allows up to 440.
    return lo >= 0.25f * float(std::min(w, h)) && hi <= 2.2f * lo;
}

// Solves for H[0..7] with H[8] fixed at 1. Each corner gives two linear equations, obtained by
// multiplying x = (H0 u + H1 v + H2) / (H6 u + H7 v + 1), and its counterpart for y, by the
// denominator. H is left untouched on failure.
bool solve_homography(const float* xs, const float* ys, float* H) {
    // These are the unit-square positions of the corners, so the k-th entry must belong to the
    // same corner as xs[k] and ys[k].
    static const float U[4] = {0, 1, 1, 0}, V[4] = {0, 0, 1, 1};
    float a[8][9];
    for (int k = 0; k < 4; ++k) {
        const float u = U[k], v = V[k], x = xs[k], y = ys[k];
        float* rx = a[2 * k];
        float* ry = a[2 * k + 1];
        const float ex[9] = {u, v, 1, 0, 0, 0, -u * x, -v * x, x};
        const float ey[9] = {0, 0, 0, u, v, 1, -u * y, -v * y, y};
        std::copy(ex, ex + 9, rx);
        std::copy(ey, ey + 9, ry);
    }
    for (int c = 0; c < 8; ++c) {
        int piv = c;
        for (int r = c + 1; r < 8; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        // Even the largest remaining entry is almost zero, so the system has no usable unique
        // solution and dividing by it would blow up.
        if (std::fabs(a[piv][c]) < 1e-9f) return false;
        if (piv != c)
            for (int k = 0; k < 9; ++k) std::swap(a[piv][k], a[c][k]);
        // Rows above the pivot are cleared as well as those below, which leaves a diagonal system
        // and needs no back substitution.
        for (int r = 0; r < 8; ++r) {
            if (r == c) continue;
            const float f = a[r][c] / a[c][c];
            if (f == 0.0f) continue;
            for (int k = c; k < 9; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int i = 0; i < 8; ++i) H[i] = a[i][8] / a[i][i];
    H[8] = 1;
    return true;
}

namespace {

// Arithmetic on these vector types works lane by lane, and a comparison yields an integer lane of
// all ones or zero, which is why results can be used directly as bit masks.
typedef float F4 __attribute__((vector_size(16)));
typedef int I4 __attribute__((vector_size(16)));

// Bilinear blend of four neighbours, lane by lane in the order of the scalar
// expression p00 (1 - fx)(1 - fy) + p10 fx (1 - fy) + p01 (1 - fx) fy + p11 fx fy.
inline F4 blend(F4 a, F4 b, F4 c, F4 d, F4 fx, F4 fy) {
    // The four weights sum to 1: fx = 0.25 and fy = 0.5 give 0.375, 0.125, 0.375 and 0.125.
    const F4 one = {1, 1, 1, 1};
    return a * (one - fx) * (one - fy) + b * fx * (one - fy) + c * (one - fx) * fy + d * fx * fy;
}

inline I4 to_byte(F4 val) {
    const F4 half = {0.5f, 0.5f, 0.5f, 0.5f};
    // The conversion truncates, so adding one half first rounds non-negative values to the nearest
    // integer: 254.6 becomes 255.
    return __builtin_convertvector(val + half, I4);
}

// p[0] + 256 p[1].
inline int pair_at(const uint8_t* p) { return int(p[0]) | (int(p[1]) << 8); }

// Four bytes as four floats, and four values 0 .. 255 back to bytes.
#if defined(__SSE2__)
inline F4 bytes_to_f4(const uint8_t* q) {
    int32_t word;
    // The copy allows q to have any alignment.
    std::memcpy(&word, q, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    return F4(_mm_cvtepi32_ps(v));
}
inline void store_bytes(I4 v, uint8_t* t) {
    // Both packing steps saturate, so values within 0 .. 255 pass through unchanged.
    const __m128i w16 = _mm_packs_epi32(__m128i(v), __m128i(v));
    const int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(w16, w16));
    std::memcpy(t, &word, 4);
}
#else
inline F4 bytes_to_f4(const uint8_t* q) { return F4{float(q[0]), float(q[1]), float(q[2]), float(q[3])}; }
inline void store_bytes(I4 v, uint8_t* t) {
    for (int k = 0; k < 4; ++k) t[k] = uint8_t(v[k]);
}
#endif

}  // namespace

// Each output pixel is computed exactly as the plain per-pixel expressions
// would (same operations in the same order, no contraction); the work is
// only arranged so that four output pixels go through them at once.
void warp_quad_channels(const uint8_t* px, int w, int h, int bpp, const float* H, Bytes& out, int N) {
    // Pixels whose source lies outside the picture are skipped later and keep this white. As out
    // is refilled before px is read, px must not point into it.
    out.assign(size_t(N) * size_t(N) * size_t(bpp), 255);
    // The column count is rounded up to a multiple of four, 450 to 452, so the last four-lane load
    // stays inside us. The spare lanes are computed but never stored.
    const size_t n = size_t(N), padded = (n + 3) & ~size_t(3);
    std::vector<float> us(padded, 0.5f);
    // Sampling happens at pixel centres, so column 0 of 450 has u = 0.5 / 450.
    for (int c = 0; c < N; ++c) us[size_t(c)] = (float(c) + 0.5f) / float(N);
    const size_t stride = size_t(w) * size_t(bpp);
    // Adding a scalar to a zero vector copies it into all four lanes.
    const F4 h0 = F4{} + H[0], h2 = F4{} + H[2], h3 = F4{} + H[3], h5 = F4{} + H[5], h6 = F4{} + H[6],
             h8 = F4{} + H[8];
    const F4 zero = {}, tiny = F4{} + 1e-9f, xEnd = F4{} + float(w - 1), yEnd = F4{} + float(h - 1);
    const I4 absMask = I4{} + 0x7fffffff, ixEnd = I4{} + (w - 1), iyEnd = I4{} + (h - 1);
    // Pixel offsets fit in int lanes unless the picture is very large.
    const bool smallPicture = uint64_t(h) * stride < (uint64_t(1) << 31);
    for (int r = 0; r < N; ++r) {
        const float v = (float(r) + 0.5f) / float(N);
        // Products that do not depend on the column, in the same order of
        // operations as the full expressions.
        const float d1 = H[7] * v, x1 = H[1] * v, y1 = H[4] * v;
        const F4 d1v = F4{} + d1, x1v = F4{} + x1, y1v = F4{} + y1;
        uint8_t* o = out.data() + size_t(r) * size_t(N) * size_t(bpp);
        for (size_t c = 0; c < padded; c += 4) {
            F4 u;
            std::memcpy(&u, &us[c], sizeof u);
            const F4 d = h6 * u + d1v + h8;
            // A lane with a near-zero denominator may become infinite or NaN here; the mask below
            // drops it before any conversion to int.
            const F4 x = (h0 * u + x1v + h2) / d;
            const F4 y = (h3 * u + y1v + h5) / d;
            const F4 absD = F4(I4(d) & absMask);
            // Compare before converting: a far-away point must not overflow int.
            I4 ok = ~(absD < tiny) & (x >= zero) & (y >= zero) & (x < xEnd) & (y < yEnd);
            // Lanes left out read pixel (0, 0) and are not written.
            const F4 xs = F4(I4(x) & ok), ys = F4(I4(y) & ok);
            // Masked coordinates are never negative, so truncation equals rounding down.
            const I4 ix = __builtin_convertvector(xs, I4), iy = __builtin_convertvector(ys, I4);
            // The blend also reads the pixel to the right and the one below, so ix and iy must
            // stop one short of the last column and row.
            ok &= (ix < ixEnd) & (iy < iyEnd);
            // Beyond saving work, this guards the reads: one accepted lane proves that w and h are
            // at least 2, so rejected lanes can read pixel (0, 0) and its neighbours inside the
            // picture.
            if (!(ok[0] | ok[1] | ok[2] | ok[3])) continue;
            const F4 fx = xs - __builtin_convertvector(ix, F4), fy = ys - __builtin_convertvector(iy, F4);
            // The mask is applied again because the integer test may have rejected further lanes.
            const I4 ixs = ix & ok, iys = iy & ok;
            const uint8_t* p[4];
            if (smallPicture) {
                const I4 off = iys * int(stride) + ixs * bpp;
                for (int j = 0; j < 4; ++j) p[j] = px + off[j];
            } else {
                for (int j = 0; j < 4; ++j) p[j] = px + size_t(iys[j]) * stride + size_t(ixs[j]) * size_t(bpp);
            }
            // Counts the lanes that are real columns: for N = 450 the last group starts at c = 448
            // and has 2.
            const size_t lanes = std::min<size_t>(4, n - std::min(n, c));
            const bool whole = lanes == 4 && (ok[0] & ok[1] & ok[2] & ok[3]);
            if (bpp == 1) {
                // Each pixel and its right neighbour in one two-byte load.
                const I4 top = {pair_at(p[0]), pair_at(p[1]), pair_at(p[2]), pair_at(p[3])},
                         low = {pair_at(p[0] + stride), pair_at(p[1] + stride), pair_at(p[2] + stride),
                                pair_at(p[3] + stride)};
                const I4 byte = I4{} + 255;
                const I4 q = to_byte(blend(__builtin_convertvector(top & byte, F4), __builtin_convertvector(top >> 8, F4),
                                           __builtin_convertvector(low & byte, F4), __builtin_convertvector(low >> 8, F4),
                                           fx, fy));
                // Storing four bytes at once is allowed only when every lane is a valid column, or
                // white pixels and the next row would be overwritten.
                if (whole) {
                    store_bytes(q, o + c);
                } else {
                    for (size_t j = 0; j < lanes; ++j)
                        if (ok[j]) o[c + j] = uint8_t(q[j]);
                }
                continue;
            }
            for (size_t j = 0; j < lanes; ++j) {
                if (!ok[j]) continue;
                uint8_t* t = o + (c + j) * size_t(bpp);
                const uint8_t* q = p[j];
                // Here the vector holds the four channels of one pixel, so fx and fy of that pixel
                // are spread over all lanes.
                if (bpp == 4) {
                    store_bytes(to_byte(blend(bytes_to_f4(q), bytes_to_f4(q + 4), bytes_to_f4(q + stride),
                                              bytes_to_f4(q + stride + 4), F4{} + fx[j], F4{} + fy[j])),
                                t);
                    continue;
                }
                const float fxj = fx[j], fyj = fy[j];
                for (int ch = 0; ch < bpp; ++ch) {
                    const float val = float(q[ch]) * (1 - fxj) * (1 - fyj) + float(q[ch + bpp]) * fxj * (1 - fyj) +
                                      float(q[stride + size_t(ch)]) * (1 - fxj) * fyj +
                                      float(q[stride + size_t(ch + bpp)]) * fxj * fyj;
                    t[ch] = uint8_t(int(val + 0.5f));
                }
            }
        }
    }
}

void warp_quad(const uint8_t* grey, int w, int h, const float* H, Bytes& out, int N) {
    warp_quad_channels(grey, w, h, 1, H, out, N);
}

namespace {

// Counts how many of the eight inner ninths of len have a profile peak nearby, giving 0 .. 8.
int comb_axis(const std::vector<float>& prof, int len) {
    const int n = int(prof.size());
    if (n < 3) return 0;
    float mean = 0;
    for (float p : prof) mean += p;
    mean /= float(n);
    float var = 0;
    for (float p : prof) var += (p - mean) * (p - mean);
    const float sd = std::sqrt(var / float(n));
    // A peak has to stand 0.6 standard deviations above the mean, which drops small ripples.
    const float thr = mean + 0.6f * sd;
    std::vector<int> lines;
    for (int i = 1; i <= n - 2; ++i)
        if (prof[i] >= prof[i - 1] && prof[i] >= prof[i + 1] && prof[i] > thr) lines.push_back(i);
    // For len = 450 the tolerance is 11 and the targets are 50, 100, ... 400, so a peak at 108
    // counts for 100.
    const int tol = std::max(3, len / 40);
    int score = 0;
    for (int k = 1; k <= 8; ++k) {
        const int target = k * len / 9;
        // Stopping at the first match makes each target score once, even when a flat peak yields
        // several neighbouring entries.
        for (int l : lines)
            if (std::abs(l - target) <= tol) { ++score; break; }
    }
    return score;
}

}  // namespace

// Adds the row and column scores, so the result is 0 .. 16. The averages are negated to turn dark
// lines into peaks.
int comb_score(const uint8_t* img, int w, int h) {
    std::vector<float> rows(static_cast<size_t>(h)), cols(static_cast<size_t>(w));
    std::vector<uint64_t> colSum(size_t(w), 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = img + size_t(y) * size_t(w);
        uint64_t s = 0;
        for (int x = 0; x < w; ++x) { s += p[x]; colSum[x] += p[x]; }
        rows[y] = -float(s) / float(w);
    }
    for (int x = 0; x < w; ++x) cols[x] = -float(colSum[x]) / float(h);
    return comb_axis(rows, h) + comb_axis(cols, w);
}

// Tries -6 to 6 degrees in half-degree steps. At the right angle dark lines collapse into few
// rows, so the per-row dark counts vary most.
float estimate_skew_deg(const uint8_t* grey, int w, int h) {
    const int dw = std::min(w, 256), dh = std::min(h, 256);
    Bytes s;
    downsample(grey, w, h, dw, dh, s);
    double bestScore = -1;
    float best = 0;
    std::vector<int> cnt(static_cast<size_t>(dh));
    // Dark flags column by column, so each column's shifted run is contiguous.
    std::vector<uint8_t> darkT(size_t(dw) * size_t(dh));
    for (int y = 0; y < dh; ++y)
        for (int j = 0; j < dw; ++j) darkT[size_t(j) * dh + y] = s[size_t(y) * dw + j] < 128;
    for (int ai = 0; ai < 25; ++ai) {
        const float a = -6.0f + 0.5f * float(ai);
        const float t = std::tan(a * 3.1415927f / 180.0f);
        std::fill(cnt.begin(), cnt.end(), 0);
        for (int j = 0; j < dw; ++j) {
            // For 6 degrees the tangent is about 0.105, so column 255 is shifted by 26 rows.
            const int off = int(float(j) * t);
            // Rows i with 0 <= i + off < dh.
            const int i0 = std::max(0, -off), i1 = std::min(dh, dh - off);
            const uint8_t* col = darkT.data() + size_t(j) * dh;
            for (int i = i0; i < i1; ++i) cnt[size_t(i)] += col[i + off];
        }
        double mean = 0;
        for (int c : cnt) mean += c;
        mean /= dh;
        double score = 0;
        // The sum is not divided by dh, which is the same for every angle and cannot change the
        // ranking.
        for (int c : cnt) score += (c - mean) * (c - mean);
        // On equal scores the smaller angle wins, so a picture with no dark pixels ends at 0
        // instead of the first angle tried, -6.
        if (score > bestScore || (score == bestScore && std::fabs(a) < std::fabs(best))) {
            bestScore = score;
            best = a;
        }
    }
    return best;
}

namespace {

// shear_pixels with the pixel size fixed at compile time.
template <size_t B>
void shear_fixed(const uint8_t* px, int w, int h, float t, Bytes& out) {
    const size_t rowBytes = size_t(w) * B;
    // Pixels shifted in from outside stay white. px must not point into out, which is overwritten
    // here before it is read.
    out.assign(rowBytes * size_t(h), 255);
    // Each column moves by its own offset; walked row by row so that
    // reading and writing run along the rows.
    std::vector<int> colOff(static_cast<size_t>(w));
    for (int j = 0; j < w; ++j) colOff[size_t(j)] = round_half_away(float(j) * t);
    for (int i = 0; i < h; ++i) {
        uint8_t* o = out.data() + size_t(i) * rowBytes;
        for (int j = 0; j < w; ++j) {
            // With t = 0.0349, about 2 degrees, column 100 takes its pixels from 3 rows further
            // down.
            const int y = i + colOff[size_t(j)];
            if (y >= 0 && y < h) std::memcpy(o + size_t(j) * B, px + size_t(y) * rowBytes + size_t(j) * B, B);
        }
    }
    // Then each row moves by its own offset.
    Bytes row(rowBytes);
    for (int i = 0; i < h; ++i) {
        // The sign is opposite to the column step, so the two shears together approximate a small
        // rotation rather than a slant.
        const int off = round_half_away(float(i) * -t);
        uint8_t* o = out.data() + size_t(i) * rowBytes;
        // The row is shifted within out itself, so it is read from a copy; otherwise pixels
        // already overwritten would be read again.
        std::memcpy(row.data(), o, rowBytes);
        for (int j = 0; j < w; ++j) {
            const int x = j + off;
            if (x >= 0 && x < w) std::memcpy(o + size_t(j) * B, row.data() + size_t(x) * B, B);
            else std::memset(o + size_t(j) * B, 255, B);
        }
    }
}

}  // namespace

// A positive deg shifts columns the same way as in estimate_skew_deg, so its result can be passed
// on without a change of sign. Any bpp other than 1, 2 or 3 is handled as 4 bytes per pixel.
void shear_pixels(const uint8_t* px, int w, int h, int bpp, float deg, Bytes& out) {
    const float t = std::tan(deg * 3.1415927f / 180.0f);
    switch (bpp) {
        case 1: shear_fixed<1>(px, w, h, t, out); break;
        case 2: shear_fixed<2>(px, w, h, t, out); break;
        case 3: shear_fixed<3>(px, w, h, t, out); break;
        default: shear_fixed<4>(px, w, h, t, out); break;
    }
}

void shear_correct(const uint8_t* grey, int w, int h, float deg, Bytes& out) { shear_pixels(grey, w, h, 1, deg, out); }

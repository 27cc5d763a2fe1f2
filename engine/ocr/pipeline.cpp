// Reading the clues of a photographed grid: grey copy with dark ink,
// straightening by warp or shear, cell reading with fallbacks, and the
// referee when the reading breaks the rules.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ocr.h"
#include "ocr_internal.h"

int warp_size(int w, int h) {
    const long s = long(w) + long(h);
    if (s < 362) return 180;
    return int(std::min(s / 2, 1200L));
}

bool normalised_grey(const uint8_t* px, int w, int h, int bpp, Bytes& grey, Outline* outline) {
    grey_of(px, w, h, bpp, grey);
    if (ink_is_dark(grey.data(), w, h, outline)) return false;
    for (uint8_t& v : grey) v = uint8_t(255 - v);
    return true;
}

void first_view(const uint8_t* grey, int w, int h, FirstView& v, const Outline* known) {
    v = FirstView{};
    const int M = warp_size(w, h);
    float xs[4], ys[4];
    const Outline o = known ? *known : find_grid_outline(grey, w, h);
    if (o.found && o.lines >= kOutlineAccept && solve_homography(o.xs, o.ys, v.H)) {
        if (g_dbg)
            std::printf("outline ACCEPTED (%.0f,%.0f) (%.0f,%.0f) (%.0f,%.0f) (%.0f,%.0f), %d of 16 inner lines\n",
                        double(o.xs[0]), double(o.ys[0]), double(o.xs[1]), double(o.ys[1]), double(o.xs[2]),
                        double(o.ys[2]), double(o.xs[3]), double(o.ys[3]), o.lines);
        warp_quad(grey, w, h, v.H, v.pixels, M);
        v.kind = 1;
        v.exact = true;
        v.comb = o.lines;
        v.width = v.height = M;
        return;
    }
    const bool outline = find_quad_pol(grey, w, h, xs, ys, true);
    if (outline) {
        const float top = std::hypot(xs[1] - xs[0], ys[1] - ys[0]);
        const float left = std::hypot(xs[3] - xs[0], ys[3] - ys[0]);
        float tilt = std::fabs(ys[1] - ys[0]) / std::max(top, 1.0f) + std::fabs(xs[3] - xs[0]) / std::max(left, 1.0f);
        // A keystoned grid can have a square top-left corner: its bottom and
        // right sides are measured the same way, and the larger tilt counts.
        const float bottom = std::hypot(xs[2] - xs[3], ys[2] - ys[3]);
        const float right = std::hypot(xs[2] - xs[1], ys[2] - ys[1]);
        tilt = std::max(tilt, std::fabs(ys[2] - ys[3]) / std::max(bottom, 1.0f) +
                                  std::fabs(xs[2] - xs[1]) / std::max(right, 1.0f));
        if (tilt > 0.02f && solve_homography(xs, ys, v.H)) {
            warp_quad(grey, w, h, v.H, v.pixels, M);
            v.comb = comb_score(v.pixels.data(), M, M);
        }
    }
    // Inner lines missing from an accepted warp: the blob often took in a
    // shaded corner of the page, or thin lines broke apart in the reduced
    // copy and the blob is only part of the grid. The outline is looked for
    // once more with a darker threshold, then in a reduced copy that keeps
    // thin lines; the warp that shows the most lines is kept.
    for (int again = 0; again < 2 && v.comb >= 4 && v.comb < 16; ++again) {
        float H2[9];
        Bytes second;
        const bool found = again == 0 ? find_quad_level(grey, w, h, xs, ys, true, 0.5f)
                                      : find_quad_level(grey, w, h, xs, ys, true, 1.0f, true);
        if (found && solve_homography(xs, ys, H2)) {
            warp_quad(grey, w, h, H2, second, M);
            const int comb = comb_score(second.data(), M, M);
            if (comb > v.comb) {
                v.comb = comb;
                std::copy(H2, H2 + 9, v.H);
                v.pixels.swap(second);
            }
        }
    }
    if (g_dbg) std::printf("warp %s (comb=%d)\n", v.comb >= 4 ? "ACCEPTED" : "rejected", v.comb);
    if (v.comb >= 4) {
        v.kind = 1;
        v.width = v.height = M;
        return;
    }
    v.pixels.clear();
    v.width = w;
    v.height = h;
    const float a = estimate_skew_deg(grey, w, h);
    if (std::fabs(a) >= 0.9f) {
        v.kind = 2;
        v.deg = a;
        shear_correct(grey, w, h, a, v.pixels);
    }
    if (!outline) {
        // Thin lines break apart in the outline finder's reduced copy, and a
        // grid turned by a degree is then read without any lattice. Only then:
        // the outline once more from a reduced copy that keeps thin lines.
        int l, t, r, b;
        std::vector<int> rows, cols;
        if (locate_lattice_either(v.kind == 2 ? v.pixels.data() : grey, w, h, l, t, r, b, rows, cols)) return;
        float H2[9];
        Bytes warped;
        if (!find_quad_level(grey, w, h, xs, ys, true, 1.0f, true) || !solve_homography(xs, ys, H2)) return;
        warp_quad(grey, w, h, H2, warped, M);
        const int comb = comb_score(warped.data(), M, M);
        if (g_dbg) std::printf("warp of the thin outline %s (comb=%d)\n", comb >= 4 ? "ACCEPTED" : "rejected", comb);
        if (comb < 4) return;
        v.kind = 1;
        v.comb = comb;
        std::copy(H2, H2 + 9, v.H);
        v.deg = 0;
        v.pixels.swap(warped);
        v.width = v.height = M;
    }
}

void turn_square(const Bytes& in, int M, int quarters, Bytes& out) {
    out.resize(in.size());
    const size_t m = size_t(M);
    for (size_t y = 0; y < m; ++y)
        for (size_t x = 0; x < m; ++x) {
            // Clockwise once: the pixel at (x, y) moves to (M - 1 - y, x).
            size_t tx = x, ty = y;
            for (int q = 0; q < (quarters & 3); ++q) {
                const size_t nx = m - 1 - ty, ny = tx;
                tx = nx;
                ty = ny;
            }
            out[ty * m + tx] = in[y * m + x];
        }
}

namespace {

// The cells of an accepted warp, the square turned by the quarter turns the
// network reads most surely when the upright reading is doubtful (a photo
// taken sideways or upside down). turns receives the quarter turns used.
int read_upright(const Bytes& square, int M, int out[81], int& turns) {
    const GridPlacement g{0, 0, M - 1, M - 1};
    Sureness sure;
    int n = read_grid_at(square.data(), M, M, g, out, &sure);
    turns = 0;
    // Upright print reads nearly every mark at high probability; a turned
    // grid leaves many marks unread or barely read, or fails the shape rules
    // before the network sees them, leaving fewer digits than any puzzle has.
    const bool doubtful = n < 17 || sure.sum < 0.85f * float(sure.marks);
    if (g_dbg) std::printf("upright reading: %d marks, sureness %.2f%s\n", sure.marks, double(sure.sum),
                           doubtful ? " (doubtful: trying the other turns)" : "");
    if (!doubtful) return n;
    float best = sure.sum;
    Bytes turned;
    for (int q = 1; q < 4; ++q) {
        turn_square(square, M, q, turned);
        int tmp[81];
        Sureness s;
        const int k = read_grid_at(turned.data(), M, M, g, tmp, &s);
        if (g_dbg) std::printf("turned %d degrees: sureness %.2f\n", 90 * q, double(s.sum));
        if (s.sum > best) {
            best = s.sum;
            n = k;
            turns = q;
            std::memcpy(out, tmp, sizeof tmp);
        }
    }
    return n;
}

void inverted_attempt(const uint8_t* p, int w, int h, int& n, int out[81]) {
    Bytes inv(size_t(w) * size_t(h));
    for (size_t k = 0; k < inv.size(); ++k) inv[k] = uint8_t(255 - p[k]);
    int tmp[81];
    const int k = read_grid(inv.data(), w, h, tmp);
    if (k > n) {
        std::memcpy(out, tmp, sizeof tmp);
        n = k;
    }
}

bool recognize(const uint8_t* px, int w, int h, int bpp, int out[81], RecognizeRoute* route) {
    int turns = 0;
    Bytes grey;
    Outline outline;
    const bool inverted = normalised_grey(px, w, h, bpp, grey, &outline);
    const int M = warp_size(w, h);
    FirstView v;
    first_view(grey.data(), w, h, v, &outline);
    if (v.kind == 1) {
        int n = v.exact ? read_upright(v.pixels, M, out, turns) : read_grid(v.pixels.data(), M, M, out);
        if (n < 8) {
            int tmp[81];
            const int k = read_grid(grey.data(), w, h, tmp);
            if (k > n) {
                std::memcpy(out, tmp, sizeof tmp);
                n = k;
            }
            if (n <= 7) inverted_attempt(grey.data(), w, h, n, out);
        }
    } else {
        const uint8_t* pic = v.kind == 2 ? v.pixels.data() : grey.data();
        int n = read_grid(pic, w, h, out);
        if (n < 8) inverted_attempt(pic, w, h, n, out);
    }
    v.pixels = Bytes{};
    if (route) route->turns = turns;
    // The referee reads the picture as it lies: a turned reading is final.
    if (turns != 0 || ocr_unit_conflicts(out, nullptr, false) == 0) return true;
    if (route) route->referee = true;
    referee_stage(grey.data(), w, h, M, px, bpp, out, route ? &route->rules : nullptr, inverted ? 1 : 0);
    return true;
}

}  // namespace

bool ocr_recognize(const uint8_t* px, int w, int h, int bpp, int out[81]) {
    return recognize_routed(px, w, h, bpp, out, nullptr);
}

int ocr_upright_turns(const uint8_t* px, int w, int h, int bpp) {
    int out[81];
    RecognizeRoute route;
    return recognize_routed(px, w, h, bpp, out, &route) ? route.turns : 0;
}

bool recognize_routed(const uint8_t* px, int w, int h, int bpp, int out[81], RecognizeRoute* route) {
    if (route) *route = RecognizeRoute{};
    std::memset(out, 0, 81 * sizeof(int));
    if (!px || w < 27 || h < 27 || bpp < 1 || bpp > 4) return false;
    try {
        return recognize(px, w, h, bpp, out, route);
    } catch (...) {
        // Out of memory (or any other failure) reads as nothing recognised.
        std::memset(out, 0, 81 * sizeof(int));
        return false;
    }
}

// The fast forms of the recognition's inner loops give exactly what the
// plain per-pixel formulas give.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "ocr_internal.h"

namespace {

// The warp written out pixel by pixel.
void plain_warp(const uint8_t* px, int w, int h, int bpp, const float* H, Bytes& out, int N) {
    // Output starts as 255 throughout, so a pixel passed over by a `continue` below stays white in
    // all its channels. The fast warp has to leave the same bytes there for the comparison to
    // hold.
    out.assign(size_t(N) * size_t(N) * size_t(bpp), 255);
    const size_t stride = size_t(w) * size_t(bpp);
    for (int r = 0; r < N; ++r) {
        // Samples sit at the centres of the output pixels in the unit square: with N = 64, row 0
        // gives v = 0.0078125 and row 63 gives 0.9921875.
        const float v = (float(r) + 0.5f) / float(N);
        for (int c = 0; c < N; ++c) {
            const float u = (float(c) + 0.5f) / float(N);
            const float d = H[6] * u + H[7] * v + H[8];
            // A denominator this close to zero has no usable source point, so the pixel is skipped
            // before the divisions.
            if (std::fabs(d) < 1e-9f) continue;
            const float x = (H[0] * u + H[1] * v + H[2]) / d;
            const float y = (H[3] * u + H[4] * v + H[5]) / d;
            // Written as a negated "all inside" test so that a NaN coordinate, which fails every
            // comparison, is skipped before the cast to int. The upper bound is w - 1 because the
            // right-hand neighbour is read too: with w = 123, ix is at most 121 and column 122 is
            // the last one touched.
            if (!(x >= 0.0f && y >= 0.0f && x < float(w - 1) && y < float(h - 1))) continue;
            const int ix = int(x), iy = int(y);
            if (ix >= w - 1 || iy >= h - 1) continue;
            const float fx = x - float(ix), fy = y - float(iy);
            const uint8_t* p = px + size_t(iy) * stride + size_t(ix) * size_t(bpp);
            for (int ch = 0; ch < bpp; ++ch) {
                // Bilinear blend of four neighbours: fx = 0.25 and fy = 0.5 give the weights
                // 0.375, 0.125, 0.375 and 0.125. Float sums depend on their order and on fused
                // operations, so rearranging these terms could change a byte and break the exact
                // comparison.
                const float val = float(p[ch]) * (1 - fx) * (1 - fy) + float(p[ch + bpp]) * fx * (1 - fy) +
                                  float(p[stride + size_t(ch)]) * (1 - fx) * fy +
                                  float(p[stride + size_t(ch + bpp)]) * fx * fy;
                // Adding 0.5 before the cast, which truncates, rounds to the nearest level: 99.5
                // becomes 100 and 99.4 becomes 99.
                out[(size_t(r) * size_t(N) + size_t(c)) * size_t(bpp) + size_t(ch)] = uint8_t(int(val + 0.5f));
            }
        }
    }
}

}  // namespace

TEST(OcrSpeed, WarpMatchesThePlainFormulaForEveryPixelSize) {
    const int w = 123, h = 97;
    std::mt19937 rng(5);
    // Corners partly outside the picture, so rows mix pixels inside and out;
    // output sides that are and are not multiples of four.
    const float quads[2][2][4] = {{{-10.5f, 130.2f, 118.0f, 3.25f}, {-6.0f, 9.5f, 105.0f, 90.75f}},
                                  {{20.0f, 100.0f, 95.5f, 25.0f}, {15.0f, 18.0f, 80.0f, 77.0f}}};
    for (int bpp = 1; bpp <= 4; ++bpp) {
        std::vector<uint8_t> px(size_t(w) * h * size_t(bpp));
        for (uint8_t& b : px) b = uint8_t(rng());
        for (const auto& q : quads) {
            // The mapping is solved once per quad, from its four x values and its four y values,
            // and both warps use the same H, so a difference can only come from the sampling.
            float H[9];
            ASSERT_TRUE(solve_homography(q[0], q[1], H));
            // Taken four at a time, 61 leaves one pixel over, 64 none and 130 two.
            for (int N : {61, 64, 130}) {
                Bytes fast, plain;
                warp_quad_channels(px.data(), w, h, bpp, H, fast, N);
                plain_warp(px.data(), w, h, bpp, H, plain, N);
                ASSERT_EQ(fast, plain) << "bpp " << bpp << " N " << N;
            }
        }
    }
}

TEST(OcrSpeed, GreyCopyMatchesTheFormula) {
    // Every grey level on each channel alone, then random colours; widths
    // that leave a remainder after groups of four pixels.
    std::vector<uint8_t> colours;
    // This gives 256 * 3 = 768 colours; with the 60000 random ones below, n is 60768.
    for (int v = 0; v < 256; ++v)
        for (int ch = 0; ch < 3; ++ch) {
            uint8_t c[3] = {0, 0, 0};
            c[ch] = uint8_t(v);
            colours.insert(colours.end(), c, c + 3);
        }
    std::mt19937 rng(11);
    for (int k = 0; k < 60000; ++k)
        for (int ch = 0; ch < 3; ++ch) colours.push_back(uint8_t(rng()));
    // The height is rounded up so that all colours fit: 60768 / 333 gives 183 rows, which leaves
    // 171 pixels at the end without a colour.
    const int n = int(colours.size() / 3), w = 333, h = (n + w - 1) / w;
    for (int bpp : {3, 4}) {
        // The fill of 255 covers those spare pixels and, for four-byte pixels, the last byte,
        // which the copy loop never writes.
        std::vector<uint8_t> px(size_t(w) * h * size_t(bpp), 255);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 3; ++ch) px[size_t(i) * bpp + size_t(ch)] = colours[size_t(i) * 3 + size_t(ch)];
        Bytes grey;
        grey_of(px.data(), w, h, bpp, grey);
        for (size_t i = 0; i < grey.size(); ++i) {
            const uint8_t* q = &px[i * size_t(bpp)];
            // The weights add up to 1000 and the division truncates: (255, 0, 0) gives 76245 /
            // 1000 = 76, while white stays exactly 255.
            ASSERT_EQ(grey[i], uint8_t((299 * q[0] + 587 * q[1] + 114 * q[2]) / 1000)) << bpp << " " << i;
        }
    }
}

TEST(OcrSpeed, RoundingHalfAwayMatchesLround) {
    // 0.49999997f is the largest float below one half. Adding 0.5 to it in float gives 1.0, so a
    // plain "add and truncate" would answer 1 where lround answers 0. 8388607.5f is the largest
    // float that still has a fraction.
    std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 0.49999997f, -0.49999997f,
                                 8388607.5f, -8388607.5f, 16777216.0f, 1073741824.0f, -3e9f, 3e9f, NAN, INFINITY};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> any(-5000.0f, 5000.0f);
    for (int k = 0; k < 100000; ++k) values.push_back(any(rng));
    for (int k = -4000; k <= 4000; ++k) {
        // k + 0.5 is exact in float over this range, so each value is a true tie: 2.5 goes to 3
        // and -2.5 to -3.
        const float half = float(k) + 0.5f;
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0f));
        values.push_back(std::nextafter(half, 10000.0f));
    }
    for (float v : values) EXPECT_EQ(round_half_away(v), int(std::lround(v))) << v;
}

TEST(OcrSpeed, LineRunsMatchPlainCounting) {
    // Taller than 255 rows (column counts gather in bytes per 255 rows) and
    // thresholds between, on and beyond the grey levels.
    const int w = 77, h = 600;
    std::mt19937 rng(9);
    Bytes grey(size_t(w) * h);
    // Every seventh row and every fifth column holds only levels below 90, so they count as lines
    // at thresholds where the rest of the picture does not.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) grey[size_t(y) * w + x] = uint8_t(y % 7 == 0 || x % 5 == 0 ? rng() % 90 : rng());
    // Darkness is a strict comparison, so -1 and 0 make no pixel dark, while 255.5 and 300 make
    // all of them dark.
    for (float t : {-1.0f, 0.0f, 0.5f, 89.5f, 128.0f, 128.25f, 200.0f, 255.0f, 255.5f, 300.0f}) {
        for (bool rows : {true, false}) {
            const int n = rows ? h : w, len = rows ? w : h;
            std::vector<int> dark(size_t(n), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) dark[size_t(rows ? y : x)] += t > float(grey[size_t(y) * w + x]);
            std::vector<int> want;
            int s = -1;
            for (int i = 0; i < n; ++i) {
                // A row or column is a line when more than 35 % of its pixels are dark: a row of
                // 77 needs at least 27, since 0.35 * 77 is 26.95.
                const bool line = float(dark[size_t(i)]) > 0.35f * float(len);
                if (line && s < 0) s = i;
                if (!line && s >= 0) {
                    want.push_back((s + i - 1) / 2);
                    s = -1;
                }
            }
            // A run that reaches the last line has no lighter line after it to close it. With
            // everything dark the rows give (0 + 600 - 1) / 2 = 299.
            if (s >= 0) want.push_back((s + n - 1) / 2);
            EXPECT_EQ(line_runs(grey.data(), w, h, rows, t), want) << t << " " << rows;
        }
    }
}

TEST(OcrSpeed, CellLooksOfFourBytePixelsMatchThreeBytePixels) {
    // Four-byte pixels take a four-at-a-time path; three-byte ones the plain one.
    const int w = 211, h = 190;
    std::mt19937 rng(21);
    std::vector<uint8_t> rgba(size_t(w) * h * 4), rgb(size_t(w) * h * 3);
    for (size_t k = 0; k < size_t(w) * h; ++k) {
        // Mostly light paper with some dark ink and some colour.
        const int base = rng() % 5 == 0 ? int(rng() % 120) : 150 + int(rng() % 106);
        for (int ch = 0; ch < 3; ++ch) {
            // Each channel is shifted on its own by -20 to 19, which makes the channels differ and
            // gives the chroma fields something to measure.
            const uint8_t v = uint8_t(std::clamp(base + int(rng() % 40) - 20, 0, 255));
            rgba[k * 4 + size_t(ch)] = v;
            rgb[k * 3 + size_t(ch)] = v;
        }
        // The fourth byte is random and has no counterpart in the three-byte picture, so a result
        // that depended on it would show up as a mismatch.
        rgba[k * 4 + 3] = uint8_t(rng());
    }
    // Nine pitches of 20.5 span 184.5 pixels and fit in the 190 rows; nine of 22 span 198, so the
    // grid runs past the picture's edge.
    for (float pitch : {20.5f, 22.0f}) {
        for (int i = 0; i < 81; ++i) {
            Look a, b;
            const bool okA = cell_look(rgba.data(), w, h, 4, 3.0f, 1.5f, pitch, pitch, i / 9, i % 9, a);
            const bool okB = cell_look(rgb.data(), w, h, 3, 3.0f, 1.5f, pitch, pitch, i / 9, i % 9, b);
            ASSERT_EQ(okA, okB) << i;
            // The looks are compared only when both calls succeed; after a shared refusal there is
            // nothing to compare.
            if (!okA) continue;
            EXPECT_EQ(a.light, b.light) << i;
            EXPECT_EQ(a.lowLight, b.lowLight) << i;
            EXPECT_EQ(a.rChroma, b.rChroma) << i;
            EXPECT_EQ(a.gChroma, b.gChroma) << i;
        }
    }
}

TEST(OcrSpeed, KthSmallestMatchesNthElement) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> wide(0.0f, 255.0f);
    for (int round = 0; round < 300; ++round) {
        const size_t n = 1 + rng() % 5000;
        std::vector<float> v(n);
        // The rounds cycle through four kinds of data, 75 rounds each; three of them can hold many
        // equal values, which is hard on partitioning.
        const int kind = round % 4;
        for (float& x : v) {
            if (kind == 0) x = wide(rng);                                           // spread out
            else if (kind == 1) x = 85.0f + float(rng() % 7) * 0.125f;              // few values
            else if (kind == 2) x = float(rng() % 256) * 255.0f / float(1 + rng() % 765);  // shares
            else x = rng() % 3 == 0 ? 0.0f : 120.0f;                                // zeros and one value
        }
        const size_t k = rng() % n;
        // Each selection gets its own copy, because nth_element reorders its input and
        // kth_smallest is handed a writable buffer. k counts from zero and is below n, so k = 0
        // asks for the minimum.
        std::vector<float> a = v, b = v;
        std::nth_element(a.begin(), a.begin() + std::ptrdiff_t(k), a.end());
        ASSERT_EQ(kth_smallest(b.data(), n, k), a[k]) << round;
    }
}

TEST(OcrSpeed, ColourShearMatchesEachChannelShearedAlone) {
    const int w = 143, h = 121;
    std::mt19937 rng(23);
    for (int bpp = 2; bpp <= 4; ++bpp) {
        std::vector<uint8_t> px(size_t(w) * h * size_t(bpp));
        for (uint8_t& b : px) b = uint8_t(rng());
        for (float deg : {-4.5f, 1.0f, 6.0f}) {
            Bytes all, one;
            shear_pixels(px.data(), w, h, bpp, deg, all);
            std::vector<uint8_t> plane(size_t(w) * h);
            for (int ch = 0; ch < bpp; ++ch) {
                // Channel ch is pulled out into a packed one-byte plane, so the single-channel
                // shear sees the same values at the same positions as the interleaved one.
                for (size_t k = 0; k < plane.size(); ++k) plane[k] = px[k * size_t(bpp) + size_t(ch)];
                shear_correct(plane.data(), w, h, deg, one);
                for (size_t k = 0; k < one.size(); ++k)
                    ASSERT_EQ(all[k * size_t(bpp) + size_t(ch)], one[k]) << bpp << " " << deg << " " << k;
            }
        }
    }
}

/*
 * Checks how a grid is found from its straight lines, starting with the search over bare line
 * coordinates and ending with the repair of a box that is one cell short. The search is compared
 * with a slow reference on random line sets, and both must agree on the box as well as on success.
 * The other tests draw pictures with known line positions and expect those coordinates back. Boxes
 * are given as left, top, right, bottom, and both ends belong to them.
 */
#include <gtest/gtest.h>

#include <random>

#include "ocr.h"
#include "ocr_internal.h"
#include "ocr_test_pictures.h"

namespace {

// The lattice search written as plain nested loops over all line pairs.
bool naive_lattice(const std::vector<int>& R, const std::vector<int>& C, int w, int h, int box[4]) {
    // A box must span at least a third of the shorter side in each direction, for example 86
    // pixels in a 300 x 260 picture.
    const int minSpan = std::min(w, h) / 3;
    auto near = [](const std::vector<int>& lines, int e, int t) {
        for (int l : lines)
            if (std::abs(l - e) <= t) return true;
        return false;
    };
    long best = 0;
    for (size_t a = 0; a < R.size(); ++a)
        for (size_t b = a + 1; b < R.size(); ++b) {
            const int g = R[b] - R[a];
            if (g < minSpan) continue;
            // A line may miss its expected place by 6 % of the span, rounded down, plus 2 pixels:
            // a span of 216 allows 12 + 2 = 14.
            const int t = int(float(g) * 0.06f) + 2;
            for (size_t c = 0; c < C.size(); ++c)
                for (size_t d = c + 1; d < C.size(); ++d) {
                    const int s = C[d] - C[c];
                    // The box must be nearly square, its sides differing by at most 12 % of the
                    // longer: 216 goes with 191 but not with 190.
                    if (s < minSpan || !(float(std::abs(g - s)) <= 0.12f * float(std::max(g, s)))) continue;
                    // The lines at one and two thirds, the borders of the 3 x 3 boxes, are
                    // required; the other inner lines only add to the score.
                    if (!near(R, R[a] + g / 3, t) || !near(R, R[a] + 2 * g / 3, t) || !near(C, C[c] + s / 3, t) ||
                        !near(C, C[c] + 2 * s / 3, t))
                        continue;
                    int count = 0;
                    // Multiplying before dividing keeps rounding errors from adding up along the
                    // grid. The thirds come up again at k = 3 and 6, so count runs from 4 to 16.
                    for (int k = 1; k <= 8; ++k) count += near(R, R[a] + k * g / 9, t) + near(C, C[c] + k * s / 9, t);
                    // One more matched line outweighs any gain in span, since the sides tested
                    // here stay below 400 and g + s below 800. A full grid of span 216 scores
                    // 16,432.
                    const long score = g + s + 1000L * count;
                    // On equal scores the first box in loop order stays, and the fast search has
                    // to settle ties the same way because the test compares coordinates.
                    if (score > best) {
                        best = score;
                        box[0] = C[c]; box[1] = R[a]; box[2] = C[d]; box[3] = R[b];
                    }
                }
        }
    return best > 0;
}

}  // namespace

TEST(OcrLattice, FastSearchMatchesTheExhaustiveOne) {
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        const int w = 100 + int(rng() % 300), h = 100 + int(rng() % 300);
        auto lines = [&](int extent) {
            std::vector<int> v;
            if (rng() % 2) {  // a lattice plus noise
                const int pitch = 8 + int(rng() % 25), start = int(rng() % 40);
                // Each line is left out one time in eight and otherwise shifted by 0 to 2 pixels,
                // which gives incomplete and uneven lattices.
                for (int k = 0; k <= 9; ++k)
                    if (start + k * pitch < extent && rng() % 8) v.push_back(start + k * pitch + int(rng() % 3));
            }
            const int extra = int(rng() % 30);
            for (int k = 0; k < extra; ++k) v.push_back(int(rng() % unsigned(extent)));
            // The reference takes R[b] - R[a] as a positive span for b > a, so the coordinates
            // must ascend.
            std::sort(v.begin(), v.end());
            v.erase(std::unique(v.begin(), v.end()), v.end());
            return v;
        };
        const std::vector<int> R = lines(h), C = lines(w);
        int a[4] = {-1, -1, -1, -1}, b[4] = {-1, -1, -1, -1};
        const bool fa = naive_lattice(R, C, w, h, a);
        const bool fb = lattice_from_lines(R, C, w, h, b[0], b[1], b[2], b[3]);
        ASSERT_EQ(fa, fb) << round;
        if (fa)
            for (int k = 0; k < 4; ++k) ASSERT_EQ(a[k], b[k]) << round;
    }
}

TEST(OcrLattice, LineRunsNeedMoreThan35Percent) {
    TestPicture p = blank_picture(100, 60);
    fill_rect(p, 0, 10, 34, 10, 0);   // exactly 35 %: no line
    fill_rect(p, 0, 20, 35, 21, 0);   // 36 %: a run of two rows, middle 20
    fill_rect(p, 0, 57, 99, 59, 0);   // reaches the last row
    // The run of rows 20 and 21 has its middle at 20.5, rounded down; the run ending at the last
    // row must still be closed and reported.
    const std::vector<int> rows = line_positions(p.px.data(), 100, 60, true);
    EXPECT_EQ(rows, (std::vector<int>{20, 58}));
}

TEST(OcrLattice, LocatesADrawnGrid) {
    TestPicture p = blank_picture(300, 260);
    draw_grid(p, 40, 20, 24, 1, 3);
    int l, t, r, b;
    ASSERT_TRUE(ocr_locate_grid(p.px.data(), 300, 260, &l, &t, &r, &b));
    EXPECT_NEAR(l, 40, 1); EXPECT_NEAR(t, 20, 1);
    EXPECT_NEAR(r, 40 + 216, 1); EXPECT_NEAR(b, 20 + 216, 1);

    // The same grid light on dark is inverted first.
    for (uint8_t& v : p.px) v = uint8_t(255 - v);
    int l2, t2, r2, b2;
    ASSERT_TRUE(ocr_locate_grid(p.px.data(), 300, 260, &l2, &t2, &r2, &b2));
    EXPECT_EQ(l2, l); EXPECT_EQ(b2, b);

    TestPicture blank = blank_picture(300, 260);
    // A failed search must leave the caller's values alone.
    l = -5;
    EXPECT_FALSE(ocr_locate_grid(blank.px.data(), 300, 260, &l, &t, &r, &b));
    EXPECT_EQ(l, -5);
    EXPECT_FALSE(ocr_locate_grid(p.px.data(), 26, 260, &l, &t, &r, &b));
    EXPECT_FALSE(ocr_locate_grid(nullptr, 300, 260, &l, &t, &r, &b));
}

TEST(OcrLattice, GridBoxFallback) {
    TestPicture blank = blank_picture(90, 60);
    int l, t, r, b;
    grid_box(blank.px.data(), 90, 60, l, t, r, b);
    // With no ink to go by, the box is the whole picture, up to its last column and row.
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({0, 0, 89, 59}));
    TestPicture box = blank_picture(90, 60);
    // A bare frame has no lines at its thirds, so the lattice rule cannot be met and the box must
    // come from the frame itself.
    fill_rect(box, 10, 5, 80, 5, 0);
    fill_rect(box, 10, 50, 80, 50, 0);
    fill_rect(box, 10, 5, 10, 50, 0);
    fill_rect(box, 80, 5, 80, 50, 0);
    grid_box(box.px.data(), 90, 60, l, t, r, b);
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({10, 5, 80, 50}));
}

TEST(OcrLattice, SpanRepair) {
    // Lines every 20 pixels; the span measured as 8 pitches grows by one at
    // the lighter end, and is left alone at 9 pitches or 8.3.
    TestPicture p = blank_picture(400, 300);
    std::vector<int> lines;
    for (int k = 0; k <= 9; ++k) lines.push_back(40 + 20 * k);
    for (int y : lines) fill_rect(p, 0, y, 399, y, 0);
    // A span one pitch short has an inner line at one end. The outer border is usually the darker,
    // so the lighter end is the one to move, here from 200 to 220.
    fill_rect(p, 0, 38, 399, 42, 0);  // the top line is darker
    int lo = 40, hi = 200;
    repair_span(p.px.data(), 400, 300, true, lines, lo, hi);
    EXPECT_EQ(lo, 40);
    EXPECT_EQ(hi, 220);
    lo = 40; hi = 220;
    repair_span(p.px.data(), 400, 300, true, lines, lo, hi);
    EXPECT_EQ(hi, 220);
    lo = 40; hi = 206;  // 8.3 pitches
    repair_span(p.px.data(), 400, 300, true, lines, lo, hi);
    EXPECT_EQ(hi, 206);
    // Equal darkness moves hi; an overshoot beyond 1.5 pitches is refused.
    TestPicture q = blank_picture(400, 230);
    for (int y : lines) fill_rect(q, 0, y, 399, y, 0);
    lo = 40; hi = 200;
    repair_span(q.px.data(), 400, 230, true, lines, lo, hi);
    EXPECT_EQ(hi, 220);
    std::vector<int> tight;
    for (int k = 0; k <= 8; ++k) tight.push_back(8 + 20 * k);
    TestPicture r = blank_picture(400, 180);
    for (int y : tight) fill_rect(r, 0, y, 399, y, 0);
    // The thicker top line keeps lo in place, so the missing pitch has to be added at hi.
    fill_rect(r, 0, 6, 399, 10, 0);
    lo = 8; hi = 168;  // hi would move to 188: 9 pixels outside, allowed
    repair_span(r.px.data(), 400, 180, true, tight, lo, hi);
    EXPECT_EQ(hi, 188);
}

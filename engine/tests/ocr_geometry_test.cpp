/*
 * Checks the steps that find a tilted or skewed grid and straighten it, on small drawn pictures
 * whose right answer can be worked out by hand. Corners run top-left, top-right, bottom-right,
 * bottom-left throughout; solve_homography turns them into the nine numbers of H, which the warps
 * then use to sample the picture. The tests share no state, and several preset their outputs to
 * see what a failed call leaves behind.
 */
#include <gtest/gtest.h>

#include "ocr_internal.h"
#include "ocr_test_pictures.h"

TEST(OcrGeometry, HomographyOfAxisParallelSquare) {
    const float xs[4] = {10, 100, 100, 10}, ys[4] = {10, 10, 100, 100};
    float H[9];
    ASSERT_TRUE(solve_homography(xs, ys, H));
    // H is stored by rows and maps the unit square onto the corners: (0, 0) goes to (10, 10), and
    // (1, 1) to (90 + 10, 90 + 10) = (100, 100).
    const float want[9] = {90, 0, 10, 0, 90, 10, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(H[k], want[k], 1e-4) << k;
}

TEST(OcrGeometry, DegenerateCornersGiveNoMapAndLeaveItUntouched) {
    float H[9];
    for (float& v : H) v = 7;
    const float lineX[4] = {5, 5, 5, 5}, lineY[4] = {0, 10, 20, 30};
    EXPECT_FALSE(solve_homography(lineX, lineY, H));
    // Three of the four corners coincide here, while the case above puts all four on one line.
    const float pointX[4] = {0, 50, 50, 50}, pointY[4] = {0, 50, 50, 50};
    EXPECT_FALSE(solve_homography(pointX, pointY, H));
    for (float v : H) EXPECT_EQ(v, 7);
}

TEST(OcrGeometry, WarpLeavesSamplesOutsideThePictureWhite) {
    // The quad is twice the picture: output column c samples x = 2c + 1.
    TestPicture p = blank_picture(50, 50, 0);
    const float xs[4] = {0, 100, 100, 0}, ys[4] = {0, 0, 100, 100};
    float H[9];
    ASSERT_TRUE(solve_homography(xs, ys, H));
    Bytes out;
    warp_quad(p.px.data(), 50, 50, H, out, 50);
    ASSERT_EQ(out.size(), 2500u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[23], 0);            // x = 47
    // Column 49 belongs to the picture, yet a sample exactly on it already counts as outside.
    EXPECT_EQ(out[24], 255);          // x = 49, the last column
    EXPECT_EQ(out[24 * 50 + 3], 255); // y = 49, the last row
}

TEST(OcrGeometry, CombScore) {
    TestPicture white = blank_picture(200, 200);
    EXPECT_EQ(comb_score(white.px.data(), 200, 200), 0);
    // Origin 1 and pitch 20 put the outer lines at 1 and 181, so the grid fills the picture. Its
    // eight inner lines each way make the expected 16.
    TestPicture g = blank_picture(182, 182);
    draw_grid(g, 1, 1, 20, 1, 3);
    EXPECT_EQ(comb_score(g.px.data(), 182, 182), 16);
}

TEST(OcrGeometry, SkewAndShear) {
    TestPicture white = blank_picture(120, 90);
    EXPECT_EQ(estimate_skew_deg(white.px.data(), 120, 90), 0.0f);
    // Lines falling to the right by 3 degrees.
    TestPicture p = blank_picture(200, 200);
    // The slope is about 0.052, so a line drops 10 rows over the width and stays clear of the next
    // one, 20 rows below.
    const float t = std::tan(3.0f * 3.1415927f / 180.0f);
    for (int k = 0; k < 8; ++k)
        for (int x = 0; x < 200; ++x) fill_rect(p, x, 20 + 20 * k + int(x * t), x, 21 + 20 * k + int(x * t), 0);
    EXPECT_EQ(estimate_skew_deg(p.px.data(), 200, 200), 3.0f);
    Bytes out;
    // A zero angle must return the picture byte for byte.
    shear_correct(p.px.data(), 200, 200, 0.0f, out);
    EXPECT_EQ(out, p.px);
}

TEST(OcrGeometry, QuadFinder) {
    float xs[4] = {-1, -1, -1, -1}, ys[4] = {-1, -1, -1, -1};
    TestPicture narrow = blank_picture(39, 100);
    fill_rect(narrow, 5, 5, 30, 90, 0);
    EXPECT_FALSE(find_quad_pol(narrow.px.data(), 39, 100, xs, ys, true));
    TestPicture flat = blank_picture(100, 100, 90);
    EXPECT_FALSE(find_quad_pol(flat.px.data(), 100, 100, xs, ys, true));

    // A dark square: its corners, at scale 1.
    TestPicture sq = blank_picture(200, 200);
    fill_rect(sq, 30, 40, 150, 160, 0);
    ASSERT_TRUE(find_quad_pol(sq.px.data(), 200, 200, xs, ys, true));
    EXPECT_EQ(xs[0], 30); EXPECT_EQ(ys[0], 40);
    EXPECT_EQ(xs[2], 150); EXPECT_EQ(ys[2], 160);

    // A thin bar fails the shape test but its corners are written.
    TestPicture bar = blank_picture(200, 200);
    fill_rect(bar, 10, 90, 190, 150, 0);
    xs[0] = -1;
    // Written corners are therefore no sign of success; only the return value is.
    EXPECT_FALSE(find_quad_pol(bar.px.data(), 200, 200, xs, ys, true));
    EXPECT_EQ(xs[0], 10);

    // Squares touching only at a corner are two blobs; the first found wins a tie.
    TestPicture two = blank_picture(200, 200);
    fill_rect(two, 20, 20, 79, 79, 0);
    fill_rect(two, 80, 80, 139, 139, 0);
    ASSERT_TRUE(find_quad_pol(two.px.data(), 200, 200, xs, ys, true));
    // If diagonal neighbours counted as connected, both squares would form one blob and this
    // corner would be 139.
    EXPECT_EQ(xs[2], 79);
}

TEST(OcrGeometry, LargeBlobNeedsNoDeepRecursion) {
    // 400 x 400 working picture, one blob of almost all its pixels.
    TestPicture p = blank_picture(400, 400);
    // The blob has 398 x 398 = 158,404 pixels; a fill that called itself for each neighbour could
    // nest about that deep and exhaust the stack.
    fill_rect(p, 1, 1, 398, 398, 0);
    float xs[4], ys[4];
    EXPECT_TRUE(find_quad_pol(p.px.data(), 400, 400, xs, ys, true));
    TestPicture big = blank_picture(1600, 1200);
    fill_rect(big, 4, 4, 1590, 1190, 0);
    EXPECT_TRUE(find_quad_pol(big.px.data(), 1600, 1200, xs, ys, true));
}

TEST(OcrGeometry, ColourWarpMatchesEachChannelWarpedAlone) {
    const int w = 90, h = 70, bpp = 3;
    std::vector<uint8_t> px(size_t(w) * h * bpp);
    // Neighbouring bytes differ by 138 or 113 (0, 138, 25, ...), so a mixed-up channel shows at
    // once.
    for (size_t k = 0; k < px.size(); ++k) px[k] = uint8_t((k * 7919) % 251);
    // Uneven, fractional corners bring in perspective and samples that fall between pixels.
    const float xs[4] = {5.5f, 80.2f, 85.0f, 3.0f}, ys[4] = {4.0f, 8.0f, 66.0f, 60.5f};
    float H[9];
    ASSERT_TRUE(solve_homography(xs, ys, H));
    Bytes all, one;
    warp_quad_channels(px.data(), w, h, bpp, H, all, 64);
    std::vector<uint8_t> plane(size_t(w) * h);
    for (int ch = 0; ch < bpp; ++ch) {
        for (size_t k = 0; k < plane.size(); ++k) plane[k] = px[k * bpp + size_t(ch)];
        warp_quad(plane.data(), w, h, H, one, 64);
        for (size_t k = 0; k < one.size(); ++k) ASSERT_EQ(all[k * bpp + size_t(ch)], one[k]) << ch << " " << k;
    }
}

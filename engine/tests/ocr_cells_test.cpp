#include <gtest/gtest.h>

#include "ocr_internal.h"
#include "ocr_test_pictures.h"

namespace {

GridPlacement box(int l, int t, int r, int b) {
    GridPlacement g;
    g.left = l; g.top = t; g.right = r; g.bottom = b;
    return g;
}

}  // namespace

TEST(OcrCells, BlankPictureReadsNothing) {
    TestPicture p = blank_picture(300, 300);
    int out[81];
    std::fill(out, out + 81, 7);
    EXPECT_EQ(read_grid(p.px.data(), 300, 300, out), 0);
    for (int v : out) EXPECT_EQ(v, 0);
}

TEST(OcrCells, GlyphIsScaledAndFramed) {
    // One cell of 100 x 100 (crop 84 x 84 after the 8 % inset); a 10 x 40 bar.
    TestPicture p = blank_picture(900, 900);
    fill_rect(p, 45, 30, 54, 69, 0);
    float in[576];
    int crop[4];
    ASSERT_EQ(prepare_cell(p.px.data(), 900, 900, box(0, 0, 899, 899), 0, 0, in, crop), CellStatus::Ready);
    EXPECT_EQ(crop[0], 8); EXPECT_EQ(crop[2], 92);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool inside = x >= 9 && x <= 13 && y >= 2 && y <= 21;
            EXPECT_EQ(in[y * 24 + x], inside ? 1.0f : 0.0f) << x << "," << y;
        }
}

TEST(OcrCells, RejectionRules) {
    float in[576];
    int crop[4];
    struct Case {
        const char* what;
        int x0, y0, x1, y1;  // ink rectangle inside cell (0, 0) of a 100-pixel pitch
        CellStatus want;
    };
    const Case cases[] = {
        {"too short", 40, 40, 50, 60, CellStatus::Rejected},
        {"23 wide, 20 high passes the width rule", 30, 30, 52, 49, CellStatus::Rejected},  // but too short
        {"24 wide, 40 high", 30, 30, 53, 69, CellStatus::Ready},
        {"too wide", 20, 30, 70, 69, CellStatus::Rejected},
    };
    for (const Case& c : cases) {
        TestPicture p = blank_picture(900, 900);
        fill_rect(p, c.x0, c.y0, c.x1, c.y1, 0);
        EXPECT_EQ(prepare_cell(p.px.data(), 900, 900, box(0, 0, 899, 899), 0, 0, in, crop), c.want) << c.what;
    }
    // Two tall marks in one cell.
    TestPicture two = blank_picture(900, 900);
    fill_rect(two, 30, 30, 35, 69, 0);
    fill_rect(two, 60, 30, 65, 69, 0);
    EXPECT_EQ(prepare_cell(two.px.data(), 900, 900, box(0, 0, 899, 899), 0, 0, in, crop), CellStatus::Rejected);
    // A dark crop (median 45 or below) has no ink.
    TestPicture dark = blank_picture(900, 900, 40);
    fill_rect(dark, 45, 30, 54, 69, 0);
    EXPECT_EQ(prepare_cell(dark.px.data(), 900, 900, box(0, 0, 899, 899), 0, 0, in, crop), CellStatus::Rejected);
    // A crop under 6 pixels is skipped.
    TestPicture tiny = blank_picture(60, 60);
    EXPECT_EQ(prepare_cell(tiny.px.data(), 60, 60, box(0, 0, 44, 44), 0, 0, in, crop), CellStatus::Skipped);
    EXPECT_NE(prepare_cell(tiny.px.data(), 60, 60, box(0, 0, 53, 53), 0, 0, in, crop), CellStatus::Skipped);
}

TEST(OcrCells, JoinedMarksBridgeFaintJointsButNotLinesOrSolidPatches) {
    float in[576];
    int crop[4];
    const GridPlacement cell = box(0, 0, 899, 899);
    auto paint = [](TestPicture& p, int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) p.at(x, y) = v;
    };
    // A stroke whose blurred joint stays above the ink threshold (115 on
    // paper 160): two short pieces apart, one tall mark joined.
    TestPicture broken = blank_picture(900, 900, 160);
    paint(broken, 45, 30, 54, 45, 60);
    paint(broken, 45, 46, 54, 52, 130);
    paint(broken, 45, 53, 54, 69, 60);
    EXPECT_EQ(prepare_cell(broken.px.data(), 900, 900, cell, 0, 0, in, crop), CellStatus::Rejected);
    EXPECT_EQ(prepare_cell(broken.px.data(), 900, 900, cell, 0, 0, in, crop, true), CellStatus::Ready);
    // The same joint along the crop's side is a grid line's remnant.
    TestPicture side = blank_picture(900, 900, 160);
    paint(side, 10, 30, 13, 45, 60);
    paint(side, 10, 46, 13, 52, 130);
    paint(side, 10, 53, 13, 69, 60);
    EXPECT_EQ(prepare_cell(side.px.data(), 900, 900, cell, 0, 0, in, crop, true), CellStatus::Rejected);
    // A solid patch (a shadow grown through its half-tones) is no stroke.
    TestPicture patch = blank_picture(900, 900, 160);
    paint(patch, 35, 30, 64, 69, 60);
    EXPECT_EQ(prepare_cell(patch.px.data(), 900, 900, cell, 0, 0, in, crop, true), CellStatus::Rejected);
}

TEST(OcrCells, NetworkGivesAProbabilityDistribution) {
    float in[576] = {};
    float p = -1;
    const int k = classify_digit(in, &p);
    EXPECT_GE(k, 0);
    EXPECT_LE(k, 9);
    EXPECT_GT(p, 0.0f);
    EXPECT_LE(p, 1.0f);
}

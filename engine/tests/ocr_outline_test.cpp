// The outline search and the polarity decision on what real photos show:
// a dim page, marks crossing the grid's border, a neighbouring puzzle
// touching it; and the cell cut on faint ink and a shadow's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ocr_internal.h"
#include "ocr_test_pictures.h"

namespace {

// Paper and ink levels remapped: 255 -> paper, 0 -> ink.
void relevel(TestPicture& p, uint8_t paper, uint8_t ink) {
    for (uint8_t& v : p.px) v = v > 127 ? paper : ink;
}

void expect_corners(const Outline& o, float l, float t, float r, float b, float tol) {
    ASSERT_TRUE(o.found);
    const float xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(o.xs[k], xs[k], tol) << "corner " << k;
        EXPECT_NEAR(o.ys[k], ys[k], tol) << "corner " << k;
    }
}

}  // namespace

TEST(OcrOutline, DimPagesKeepTheirInkAndNegativesAreTurned) {
    // Mostly below 128 overall, yet dark lines on lighter paper.
    TestPicture dim = blank_picture(400, 360);
    draw_grid(dim, 60, 40, 30, 2, 4);
    relevel(dim, 110, 40);
    Outline o;
    EXPECT_TRUE(ink_is_dark(dim.px.data(), dim.w, dim.h, &o));
    EXPECT_GE(o.lines, kOutlineAccept);
    expect_corners(o, 60, 40, 330, 310, 4);
    // The same grid as a negative: light lines on a dark screen.
    TestPicture neg = dim;
    for (uint8_t& v : neg.px) v = uint8_t(255 - v);
    EXPECT_FALSE(ink_is_dark(neg.px.data(), neg.w, neg.h));
}

TEST(OcrOutline, MarksAcrossTheBorderAndANeighbourDoNotMoveTheCorners) {
    TestPicture p = blank_picture(700, 420);
    draw_grid(p, 40, 60, 30, 2, 4);
    // Handwriting that runs out over the top-left corner and the left side.
    fill_rect(p, 20, 30, 48, 36, 0);
    fill_rect(p, 26, 30, 32, 80, 0);
    fill_rect(p, 10, 200, 45, 206, 0);
    // A crossword touching the grid's right side, of the same height.
    const int right = 40 + 270;
    for (int k = 0; k <= 13; ++k) {
        const int pos = right + k * 270 / 13;
        fill_rect(p, pos, 60, pos + 1, 330, 0);
        fill_rect(p, right, 60 + k * 270 / 13, right + 270, 61 + k * 270 / 13, 0);
    }
    for (int i = 0; i < 169; i += 7) {
        const int x = right + (i % 13) * 270 / 13, y = 60 + (i / 13) * 270 / 13;
        fill_rect(p, x, y, x + 270 / 13, y + 270 / 13, 0);
    }
    const Outline o = find_grid_outline(p.px.data(), p.w, p.h);
    EXPECT_GE(o.lines, kOutlineAccept);
    expect_corners(o, 40, 60, 310, 330, 5);
}

TEST(OcrOutline, FaintInkIsReadAndAShadowEdgeIsNot) {
    float in[576];
    int crop[4];
    const GridPlacement cell{0, 0, 899, 899};
    // A bar 40 levels below grey paper: under the old fixed threshold of 45
    // it vanished.
    TestPicture faint = blank_picture(900, 900, 140);
    draw_bar(faint, 50, 50, 25, 5);
    for (uint8_t& v : faint.px) v = v == 0 ? 100 : v;
    EXPECT_EQ(prepare_cell(faint.px.data(), 900, 900, cell, 0, 0, in, crop), CellStatus::Ready);
    // The end of a shadow in the cell: an upright patch 30 levels darker
    // with soft edges, shaped like a 1 but no ink.
    TestPicture shadow = blank_picture(900, 900, 175);
    for (int y = 15; y <= 85; ++y)
        for (int x = 40; x <= 64; ++x) {
            const int inside = std::min(std::min(x - 40, 64 - x), std::min(y - 15, 85 - y));
            shadow.at(x, y) = uint8_t(175 - 30 * std::min(inside, 8) / 8);
        }
    EXPECT_EQ(prepare_cell(shadow.px.data(), 900, 900, cell, 0, 0, in, crop), CellStatus::Rejected);
}

TEST(OcrOutline, QuarterTurnsOfASquare) {
    // 3 x 3: 0 1 2 / 3 4 5 / 6 7 8; clockwise once: 6 3 0 / 7 4 1 / 8 5 2.
    const Bytes sq = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    Bytes out;
    turn_square(sq, 3, 1, out);
    EXPECT_EQ(out, (Bytes{6, 3, 0, 7, 4, 1, 8, 5, 2}));
    turn_square(sq, 3, 2, out);
    EXPECT_EQ(out, (Bytes{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    turn_square(sq, 3, 4, out);
    EXPECT_EQ(out, sq);
}

TEST(OcrOutline, AHardShadowAcrossTheGridKeepsItsOutline) {
    // The phone's shadow over the lower left of the page: a sharp edge
    // through the grid, the paper beyond it 90 levels darker.
    TestPicture p = blank_picture(420, 400, 230);
    draw_grid(p, 60, 50, 32, 2, 4);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            if (x + 2 * y < 560) continue;
            uint8_t& v = p.at(x, y);
            v = v == 0 ? 0 : 140;
        }
    Outline o;
    EXPECT_TRUE(ink_is_dark(p.px.data(), p.w, p.h, &o));
    EXPECT_GE(o.lines, kOutlineAccept);
    expect_corners(o, 60, 50, 348, 338, 5);
}

TEST(OcrOutline, PaperBesideTheLinesIsPlainUnlessTextured) {
    // A grid of 40-pixel cells, each holding a digit-sized mark, upright or
    // turned a quarter (a photo taken sideways), then the same over cloth.
    const float xs[4] = {40, 400, 400, 40}, ys[4] = {40, 40, 400, 400};
    for (bool sideways : {false, true}) {
        TestPicture p = blank_picture(440, 440);
        draw_grid(p, 40, 40, 40, 2, 4);
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) {
                const int cx = 40 + c * 40 + 20, cy = 40 + r * 40 + 20;
                // 12 by 26 pixels: the quarter-turned one reaches 0.18 of a cell from the lines.
                if (sideways) fill_rect(p, cx - 13, cy - 6, cx + 13, cy + 6, 0);
                else fill_rect(p, cx - 6, cy - 13, cx + 6, cy + 13, 0);
            }
        EXPECT_LT(outline_paper_busy(p.px.data(), p.w, p.h, xs, ys), 0.1f) << sideways;
    }
    TestPicture cloth = blank_picture(440, 440);
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 440; ++x) cloth.at(x, y) = ((x / 3 + y / 3) % 2) ? 200 : 120;
    draw_grid(cloth, 40, 40, 40, 2, 4);
    EXPECT_GT(outline_paper_busy(cloth.px.data(), cloth.w, cloth.h, xs, ys), 0.25f);
}

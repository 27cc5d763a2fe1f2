// The second tries that run where a recognition stage's first result fails
// a consistency test, each on the kind of picture it was made for.
#include <gtest/gtest.h>

#include "ocr.h"
#include "ocr_internal.h"
#include "ocr_test_pictures.h"

namespace {

bool diagonal(int r, int c) { return r == c || r + c == 8; }

// A 270 x 270 RGB board of 30-pixel cells, each filled by colour(r, c).
template <class F>
std::vector<uint8_t> rgb_board(F colour) {
    std::vector<uint8_t> px(270 * 270 * 3);
    for (int y = 0; y < 270; ++y)
        for (int x = 0; x < 270; ++x) {
            const Rgb c = colour(y / 30, x / 30);
            uint8_t* q = &px[size_t(y * 270 + x) * 3];
            q[0] = uint8_t(c.r); q[1] = uint8_t(c.g); q[2] = uint8_t(c.b);
        }
    return px;
}

}  // namespace

TEST(OcrSecondTries, XDiagonalsInAColourOfTheirOwn) {
    // The shade becomes a palette colour that no plain cell carries.
    const auto x = rgb_board([](int r, int c) { return diagonal(r, c) ? Rgb{190, 220, 250} : Rgb{250, 248, 240}; });
    EXPECT_TRUE(x_marked(x.data(), 270, 270, 3, 0, 0, 269, 269));
    EXPECT_TRUE(ocr_detect_x(x.data(), 270, 270, 3));
    const auto plain = rgb_board([](int, int) { return Rgb{250, 248, 240}; });
    EXPECT_FALSE(ocr_detect_x(plain.data(), 270, 270, 3));
    // Coloured regions alone are no X.
    const auto boxes = rgb_board([](int r, int c) {
        return (r / 3 + c / 3) % 2 ? Rgb{250, 220, 220} : Rgb{220, 240, 250};
    });
    EXPECT_FALSE(ocr_detect_x(boxes.data(), 270, 270, 3));
}

TEST(OcrSecondTries, XShadingUnderUnevenLight) {
    // Light falls off across the page by far more than the shading differs.
    auto paper = [](int r, int c) { return 200 + 4 * c + 2 * r; };
    TestPicture x = blank_picture(270, 270), plain = blank_picture(270, 270);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            fill_rect(plain, c * 30, r * 30, c * 30 + 29, r * 30 + 29, uint8_t(paper(r, c)));
            fill_rect(x, c * 30, r * 30, c * 30 + 29, r * 30 + 29, uint8_t(paper(r, c) - (diagonal(r, c) ? 20 : 0)));
        }
    EXPECT_TRUE(x_marked(x.px.data(), 270, 270, 1, 0, 0, 269, 269));
    EXPECT_FALSE(x_marked(plain.px.data(), 270, 270, 1, 0, 0, 269, 269));
}

TEST(OcrSecondTries, SixCellBlockDoesNotWinOverTheGrid) {
    // A grid of pitch 100 with one inner row line missing: within 6 % of its
    // span, the block of the first six cells has every line of a lattice.
    std::vector<int> rows, cols;
    for (int k = 0; k <= 9; ++k) {
        if (k != 8) rows.push_back(50 + 100 * k);
        cols.push_back(50 + 100 * k);
    }
    int box[4];
    ASSERT_TRUE(lattice_from_lines(rows, cols, 1000, 1000, box[0], box[1], box[2], box[3]));
    EXPECT_EQ(std::vector<int>(box, box + 4), std::vector<int>({50, 50, 650, 650}));
    ASSERT_TRUE(lattice_regular(rows, cols, 1000, 1000, box[0], box[1], box[2], box[3]));
    EXPECT_EQ(std::vector<int>(box, box + 4), std::vector<int>({50, 50, 950, 950}));
    // A complete grid is left as the search found it.
    rows.insert(rows.begin() + 8, 850);
    ASSERT_TRUE(lattice_regular(rows, cols, 1000, 1000, box[0], box[1], box[2], box[3]));
    EXPECT_EQ(std::vector<int>(box, box + 4), std::vector<int>({50, 50, 950, 950}));
}

TEST(OcrSecondTries, LinesBelowTheGridDoNotStretchTheBox) {
    // Lines of a photographed grid (pitch about 110) and two more below it:
    // with 6 % of its span, the box down to the last of them has as many
    // lines and a larger span.
    const std::vector<int> rows = {29, 138, 248, 358, 468, 578, 688, 798, 908, 1018, 1120, 1146};
    const std::vector<int> cols = {82, 191, 300, 411, 521, 631, 741, 851, 960, 1070};
    int box[4];
    ASSERT_TRUE(lattice_from_lines(rows, cols, 1185, 1185, box[0], box[1], box[2], box[3]));
    EXPECT_EQ(std::vector<int>(box, box + 4), std::vector<int>({82, 29, 1070, 1146}));
    ASSERT_TRUE(lattice_regular(rows, cols, 1185, 1185, box[0], box[1], box[2], box[3]));
    EXPECT_EQ(std::vector<int>(box, box + 4), std::vector<int>({82, 29, 1070, 1018}));
}

TEST(OcrSecondTries, GreyLinesArePlacedAtTheAdaptiveLevel) {
    // Lines of grey 150 on white: none is a line under the fixed threshold.
    TestPicture p = blank_picture(300, 300);
    for (int k = 0; k <= 9; ++k) {
        fill_rect(p, 15 + 30 * k - 1, 14, 15 + 30 * k + 1, 286, 150);
        fill_rect(p, 14, 15 + 30 * k - 1, 286, 15 + 30 * k + 1, 150);
    }
    int l, t, r, b;
    EXPECT_FALSE(locate_lattice(p.px.data(), 300, 300, l, t, r, b, false));
    const GridPlacement g = place_grid(p.px.data(), 300, 300);
    EXPECT_NEAR(g.left, 15, 1);
    EXPECT_NEAR(g.top, 15, 1);
    EXPECT_NEAR(g.right, 285, 1);
    EXPECT_NEAR(g.bottom, 285, 1);
}

TEST(OcrSecondTries, SpanRepairKeepsAnOuterLineCutByTheEdge) {
    // Lines every 20 pixels from 21; the bottom border at 181 is cut by the
    // picture's edge (3 of its 5 rows inside), the first inner line at 21 is
    // 3 rows thick. Counted per row, the border is the darker end and stays.
    TestPicture p = blank_picture(300, 182);
    std::vector<int> lines;
    for (int k = 0; k <= 8; ++k) lines.push_back(21 + 20 * k);
    for (int y : lines) fill_rect(p, 0, y, 299, y, 0);
    fill_rect(p, 0, 20, 299, 22, 0);
    fill_rect(p, 0, 179, 299, 181, 0);
    int lo = 21, hi = 181;
    repair_span(p.px.data(), 300, 182, true, lines, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 181);
}

TEST(OcrSecondTries, SpanRepairKeepsTheBoxInsideThePicture) {
    // The top border at row 1 is half cut off by the picture's edge and
    // looks lighter than the thick inner line at 161; moving the top would
    // put it a pitch above the picture, moving the bottom stays inside.
    TestPicture p = blank_picture(300, 182);
    std::vector<int> lines;
    for (int k = 0; k <= 8; ++k) lines.push_back(1 + 20 * k);
    for (int y : lines) fill_rect(p, 0, y, 299, y, 0);
    fill_rect(p, 0, 160, 299, 162, 0);
    int lo = 1, hi = 161;
    repair_span(p.px.data(), 300, 182, true, lines, lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 181);
}

TEST(OcrSecondTries, DigitBesideALineRemnantIsRead) {
    // Cell (0, 0) of pitch 100; its crop runs from 8 to 92. A grid line left
    // inside the crop along its top and left edges, and a digit-like bar.
    TestPicture p = blank_picture(900, 900);
    fill_rect(p, 8, 8, 80, 9, 0);
    fill_rect(p, 8, 8, 9, 80, 0);
    fill_rect(p, 45, 30, 54, 69, 0);
    GridPlacement g;
    g.right = g.bottom = 899;
    float in[576];
    int crop[4];
    ASSERT_EQ(prepare_cell(p.px.data(), 900, 900, g, 0, 0, in, crop), CellStatus::Ready);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool inside = x >= 9 && x <= 13 && y >= 2 && y <= 21;
            EXPECT_EQ(in[y * 24 + x], inside ? 1.0f : 0.0f) << x << "," << y;
        }
    // Without a mark clear of the edges the cell stays rejected.
    TestPicture lone = blank_picture(900, 900);
    fill_rect(lone, 8, 8, 80, 9, 0);
    fill_rect(lone, 8, 8, 9, 80, 0);
    EXPECT_EQ(prepare_cell(lone.px.data(), 900, 900, g, 0, 0, in, crop), CellStatus::Rejected);
}

TEST(OcrSecondTries, RegionsOfFillsCloseInHue) {
    // The nine boxes filled alternately with two pale colours that the
    // palette takes for one, thin lines only.
    auto px = rgb_board([](int r, int c) {
        return (r / 3 + c / 3) % 2 ? Rgb{250, 232, 232} : Rgb{232, 232, 250};
    });
    for (int k = 0; k <= 9; ++k)
        for (int i = 0; i < 270; ++i)
            for (int y : {std::min(30 * k, 269)}) {
                uint8_t* a = &px[size_t(y * 270 + i) * 3];
                uint8_t* b = &px[size_t(i * 270 + y) * 3];
                std::fill(a, a + 3, 40);
                std::fill(b, b + 3, 40);
            }
    std::vector<Rgb> pal;
    board_palette(px.data(), 270, 270, 3, 0, 0, 30, 30, pal);
    EXPECT_EQ(pal.size(), 1u);
    Bytes grey;
    grey_of(px.data(), 270, 270, 3, grey);
    int out[81];
    ASSERT_TRUE(regions_at(px.data(), 270, 270, 3, grey.data(), 0, 0, 30, 30, out));
    for (int i = 0; i < 81; ++i) EXPECT_EQ(out[i], (i / 27) * 3 + (i % 9) / 3) << i;
}

TEST(OcrSecondTries, RegionsUnderShadedDiagonals) {
    // Boxes in two colours, neighbours different; the grey X shade hides
    // the colour of the diagonal cells, which the search gives back.
    auto px = rgb_board([&](int r, int c) {
        return diagonal(r, c) ? Rgb{170, 170, 170} : (r / 3 + c / 3) % 2 ? Rgb{250, 200, 200} : Rgb{200, 200, 250};
    });
    Bytes grey;
    grey_of(px.data(), 270, 270, 3, grey);
    int out[81];
    ASSERT_TRUE(regions_at(px.data(), 270, 270, 3, grey.data(), 0, 0, 30, 30, out));
    for (int i = 0; i < 81; ++i) EXPECT_EQ(out[i], (i / 27) * 3 + (i % 9) / 3) << i;
}

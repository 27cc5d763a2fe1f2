#include <gtest/gtest.h>

#include "ocr.h"
#include "ocr_internal.h"
#include "ocr_test_pictures.h"

TEST(OcrRules, UnitConflicts) {
    int d[81] = {};
    EXPECT_EQ(ocr_unit_conflicts(d, nullptr, false), 0);
    d[0] = d[4] = d[8] = 5;  // three times in row 0: 2
    EXPECT_EQ(ocr_unit_conflicts(d, nullptr, false), 2);
    int e[81] = {};
    e[0] = 3; e[40] = 3; e[80] = 3;  // main diagonal, centre in both
    EXPECT_EQ(ocr_unit_conflicts(e, nullptr, false), 0);
    EXPECT_EQ(ocr_unit_conflicts(e, nullptr, true), 2);
    int f[81] = {};
    f[8] = 4; f[72] = 4; f[40] = 4;  // anti-diagonal
    EXPECT_EQ(ocr_unit_conflicts(f, nullptr, true), 2);
    // Regions replace boxes; an id outside 0..8 skips the region test only.
    int regions[81];
    for (int i = 0; i < 81; ++i) regions[i] = i % 9;  // columns as regions
    int g[81] = {};
    g[0] = 1; g[10] = 1;  // same box, different columns
    EXPECT_EQ(ocr_unit_conflicts(g, nullptr, false), 1);
    EXPECT_EQ(ocr_unit_conflicts(g, regions, false), 0);
    int h[81] = {};
    h[0] = 2; h[9] = 2;  // same column
    regions[9] = 12;
    EXPECT_EQ(ocr_unit_conflicts(h, regions, false), 1);
}

TEST(OcrRules, BestOpinion) {
    int first[81] = {};
    first[0] = first[1] = 5;  // one repeat, 2 digits
    first[20] = 7;
    int alt[3][81] = {};
    EXPECT_EQ(best_opinion(first, alt, nullptr, false), -1);  // empty alternatives never win
    // Alternative 0 with no repeats and as many digits wins.
    alt[0][0] = 5; alt[0][1] = 6; alt[0][20] = 7;
    EXPECT_EQ(best_opinion(first, alt, nullptr, false), 0);
    // One digit fewer never wins.
    alt[0][20] = 0;
    EXPECT_EQ(best_opinion(first, alt, nullptr, false), -1);
    // Alternative 2 needs strictly fewer repeats than the current best.
    int first2[81] = {};
    first2[0] = first2[1] = first2[2] = 5;  // 2 repeats
    int alt2[3][81] = {};
    alt2[0][0] = alt2[0][1] = 5; alt2[0][2] = 6;  // 1 repeat
    alt2[2][0] = alt2[2][1] = 5; alt2[2][2] = 7;  // 1 repeat too
    EXPECT_EQ(best_opinion(first2, alt2, nullptr, false), 0);
    alt2[2][1] = 8;  // no repeat
    EXPECT_EQ(best_opinion(first2, alt2, nullptr, false), 2);
}

TEST(OcrRules, WallsToMap) {
    // Box borders stronger than the other walls: the nine boxes.
    float col[9][8], row[8][9];
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 8; ++c) col[r][c] = (c == 2 || c == 5) ? 5.0f : 1.0f;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 9; ++c) row[r][c] = (r == 2 || r == 5) ? 5.0f : 1.0f;
    int out[81];
    ASSERT_TRUE(walls_to_map(col, row, out));
    for (int i = 0; i < 81; ++i) EXPECT_EQ(out[i], (i / 27) * 3 + (i % 9) / 3) << i;
    // Equal walls: no threshold.
    for (auto& r : col) for (float& v : r) v = 2;
    for (auto& r : row) for (float& v : r) v = 2;
    std::fill(out, out + 81, 9);
    EXPECT_FALSE(walls_to_map(col, row, out));
    EXPECT_EQ(out[0], 9);
    // Walls cutting rows apart give nine regions of nine cells: the rows.
    for (auto& r : col) for (float& v : r) v = 0;
    for (auto& r : row) for (float& v : r) v = 3;
    ASSERT_TRUE(walls_to_map(col, row, out));
    for (int i = 0; i < 81; ++i) EXPECT_EQ(out[i], i / 9);
}

TEST(OcrRules, FitLinesFindsTheDrawnLattice) {
    std::vector<float> profile(300, 0.0f);
    for (int k = 0; k <= 9; ++k) profile[size_t(20 + 25 * k)] = 10.0f;
    float start = 0, pitch = 0;
    ASSERT_TRUE(fit_lines(profile, 23.0f, 24.0f, start, pitch));
    EXPECT_NEAR(start, 20.0f, 2.0f);
    EXPECT_NEAR(pitch, 25.0f, 0.5f);
    EXPECT_FALSE(fit_lines(profile, 23.0f, 3.9f, start, pitch));
    std::vector<float> flat(300, 0.0f);
    EXPECT_FALSE(fit_lines(flat, 23.0f, 24.0f, start, pitch));
}

TEST(OcrRules, LookAndPalette) {
    // Grey pictures: shares 85 and at most one palette colour.
    TestPicture p = blank_picture(270, 270, 230);
    Look look;
    ASSERT_TRUE(cell_look(p.px.data(), 270, 270, 1, 0, 0, 30, 30, 4, 4, look));
    EXPECT_EQ(look.light, 230);
    EXPECT_EQ(look.rChroma, 85);
    std::vector<Rgb> pal;
    board_palette(p.px.data(), 270, 270, 1, 0, 0, 30, 30, pal);
    EXPECT_EQ(pal.size(), 1u);
    // A cell with no bright pixels has no look.
    fill_rect(p, 120, 120, 149, 149, 20);
    EXPECT_FALSE(cell_look(p.px.data(), 270, 270, 1, 0, 0, 30, 30, 4, 4, look));

    // Two colours in RGB: the palette finds both and the cells vote.
    std::vector<uint8_t> rgb(270 * 270 * 3);
    for (int y = 0; y < 270; ++y)
        for (int x = 0; x < 270; ++x) {
            uint8_t* q = &rgb[size_t(y * 270 + x) * 3];
            const bool pink = x < 135;
            q[0] = 250; q[1] = pink ? 200 : 250; q[2] = pink ? 220 : 180;
        }
    pal.clear();
    board_palette(rgb.data(), 270, 270, 3, 0, 0, 30, 30, pal);
    ASSERT_EQ(pal.size(), 2u);
    const int a = cell_palette_index(rgb.data(), 270, 270, 3, 0, 0, 30, 30, 0, 0, pal);
    const int b = cell_palette_index(rgb.data(), 270, 270, 3, 0, 0, 30, 30, 0, 8, pal);
    EXPECT_NE(a, b);
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
}

TEST(OcrRules, UniformBoardIsNotAnXPuzzle) {
    TestPicture p = blank_picture(270, 270, 235);
    EXPECT_FALSE(x_marked(p.px.data(), 270, 270, 1, 0, 0, 269, 269));
    // Shaded diagonals are.
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, c = i % 9;
        if (r == c || r + c == 8) fill_rect(p, c * 30, r * 30, c * 30 + 29, r * 30 + 29, 200);
    }
    EXPECT_TRUE(x_marked(p.px.data(), 270, 270, 1, 0, 0, 269, 269));
    EXPECT_TRUE(ocr_detect_x(p.px.data(), 270, 270, 1));
}

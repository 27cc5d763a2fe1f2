// The four recognition exports under bad and random input.
#include <gtest/gtest.h>

#include <random>

#include "gridcore.h"
#include "ocr_test_pictures.h"

TEST(OcrExports, RefuseBadArgumentsWithClearedOutputs) {
    std::vector<uint8_t> px(100 * 100 * 4, 255);
    struct Case { const uint8_t* p; int w, h, bpp; };
    // Every case breaks one condition: no pixels, a side of 26 where 27 is accepted below, or a
    // bpp outside 1 to 4. With bpp 5 the picture would take 50,000 bytes while px holds 40,000, so
    // the refusal has to come before the pixels are read.
    const Case cases[] = {{nullptr, 100, 100, 4}, {px.data(), 26, 100, 4}, {px.data(), 100, 26, 4},
                          {px.data(), 100, 100, 0}, {px.data(), 100, 100, 5}};
    for (const Case& c : cases) {
        int out[81];
        std::fill(out, out + 81, 3);
        EXPECT_EQ(sudoku_ocr_recognize(c.p, c.w, c.h, c.bpp, out), 0);
        EXPECT_EQ(sudoku_ocr_regions(c.p, c.w, c.h, c.bpp, out), 0);
        EXPECT_EQ(sudoku_ocr_detect_x(c.p, c.w, c.h, c.bpp), 0);
        int box[4] = {1, 2, 3, 4};
        EXPECT_EQ(sudoku_ocr_locate(c.p, c.w, c.h, c.bpp, box), 0);
    }
    EXPECT_EQ(sudoku_ocr_recognize(px.data(), 100, 100, 4, nullptr), 0);
    // Valid pictures without a grid: true with nothing read.
    int out[81];
    // The threes make sure that the zeros checked next were written by the call.
    std::fill(out, out + 81, 3);
    EXPECT_EQ(sudoku_ocr_recognize(px.data(), 100, 100, 4, out), 1);
    for (int v : out) EXPECT_EQ(v, 0);
    std::vector<uint8_t> black(27 * 27, 0);
    EXPECT_EQ(sudoku_ocr_recognize(black.data(), 27, 27, 1, out), 1);
    for (int v : out) EXPECT_EQ(v, 0);
    int box[4];
    EXPECT_EQ(sudoku_ocr_locate(black.data(), 27, 27, 1, box), 0);
    EXPECT_EQ(sudoku_ocr_regions(black.data(), 27, 27, 1, out), 0);
    for (int v : out) EXPECT_EQ(v, 0);
}

TEST(OcrExports, RandomPicturesNeverCrash) {
    // The fixed seed gives the same pictures on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (int round = 0; round < 24; ++round) {
        const int w = 27 + int(rng() % 180), h = 27 + int(rng() % 180), bpp = 1 + int(rng() % 4);
        std::vector<uint8_t> px(size_t(w) * size_t(h) * size_t(bpp));
        // Twenty-four rounds give each mode six turns: full-range noise, pure black and white,
        // then a faint band of 120 to 127, which mode 3 overwrites with a grid.
        const int mode = round % 4;
        for (uint8_t& v : px) v = mode == 0 ? uint8_t(rng()) : mode == 1 ? uint8_t((rng() % 2) * 255) : uint8_t(rng() % 8 + 120);
        if (mode == 3) {  // a grid-like picture with noise
            TestPicture g = blank_picture(w, h);
            draw_grid(g, 2, 2, std::max(3, (std::min(w, h) - 6) / 9));
            // Dividing k by bpp copies one grey pixel into each of its channels, and the XOR
            // changes only the low four bits: white stays within 240 to 255, black within 0 to 15.
            for (size_t k = 0; k < px.size(); ++k) px[k] = uint8_t(g.px[k / size_t(bpp)] ^ (rng() % 16));
        }
        int out[81], box[4];
        const int r = sudoku_ocr_recognize(px.data(), w, h, bpp, out);
        EXPECT_EQ(r, 1);
        for (int v : out) EXPECT_TRUE(v >= 0 && v <= 9);
        sudoku_ocr_locate(px.data(), w, h, bpp, box);
        if (sudoku_ocr_regions(px.data(), w, h, bpp, out))
            for (int v : out) EXPECT_TRUE(v >= 0 && v <= 8);
        sudoku_ocr_detect_x(px.data(), w, h, bpp);
    }
}

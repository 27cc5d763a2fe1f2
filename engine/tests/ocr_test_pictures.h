// Small synthetic pictures for the recognition tests.
#pragma once

#include <cstdint>
#include <vector>

struct TestPicture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // grey, one byte per pixel
    uint8_t& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

inline TestPicture blank_picture(int w, int h, uint8_t v = 255) { return TestPicture{w, h, std::vector<uint8_t>(size_t(w) * size_t(h), v)}; }

inline void fill_rect(TestPicture& p, int x0, int y0, int x1, int y1, uint8_t v) {  // inclusive
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (x >= 0 && y >= 0 && x < p.w && y < p.h) p.at(x, y) = v;
}

// A 9 x 9 grid with outer lines at left/top and left + 9 * pitch: thin lines
// of `thin` pixels, box lines and the border of `thick`.
inline void draw_grid(TestPicture& p, int left, int top, int pitch, int thin = 1, int thick = 3) {
    for (int k = 0; k <= 9; ++k) {
        const int t = (k % 3 == 0) ? thick : thin;
        const int pos = k * pitch;
        fill_rect(p, left + pos - t / 2, top - thick / 2, left + pos - t / 2 + t - 1, top + 9 * pitch + thick / 2, 0);
        fill_rect(p, left - thick / 2, top + pos - t / 2, left + 9 * pitch + thick / 2, top + pos - t / 2 + t - 1, 0);
    }
}

// A blocky "1": a vertical bar in the cell's middle.
inline void draw_bar(TestPicture& p, int cx, int cy, int halfH, int halfW) {
    fill_rect(p, cx - halfW, cy - halfH, cx + halfW, cy + halfH, 0);
}

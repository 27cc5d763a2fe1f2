// Photo grid recognition. Callers have checked 1 <= bpp <= 4, w >= 27,
// h >= 27, non-null pointers and that w * h * bpp fits in size_t.
#pragma once

#include <cstdint>

// out[i]: digit read in cell i, 0 for an empty or unreadable cell. False
// (out all 0) only for input the checks above refuse.
bool ocr_recognize(const uint8_t* px, int w, int h, int bpp, int out[81]);
// grey: one byte per pixel. True with the grid box when one was found.
bool ocr_locate_grid(const uint8_t* grey, int w, int h, int* left, int* top, int* right, int* bottom);
// True with out = region id of each cell when nine regions of nine cells were found.
bool ocr_detect_regions(const uint8_t* px, int w, int h, int bpp, int out[81]);
// True when both long diagonals are marked.
bool ocr_detect_x(const uint8_t* px, int w, int h, int bpp);
// Quarter turns clockwise that make the grid upright (0 when none is found).
int ocr_upright_turns(const uint8_t* px, int w, int h, int bpp);

// Photo grid recognition. The recognisers are not built yet: each one
// reports that it found nothing.
#include "ocr.h"

#include <cstring>

namespace {

bool input_ok(const uint8_t* px, int w, int h, int bpp) { return px && bpp >= 1 && bpp <= 4 && w >= 27 && h >= 27; }

}  // namespace

bool ocr_recognize(const uint8_t* px, int w, int h, int bpp, int out[81]) {
    std::memset(out, 0, 81 * sizeof(int));
    return input_ok(px, w, h, bpp);
}

bool ocr_locate_grid(const uint8_t*, int, int, int*, int*, int*, int*) { return false; }

bool ocr_detect_regions(const uint8_t*, int, int, int, int out[81]) {
    std::memset(out, 0, 81 * sizeof(int));
    return false;
}

bool ocr_detect_x(const uint8_t*, int, int, int) { return false; }

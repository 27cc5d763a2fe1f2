// When the first reading repeats a digit in a house, three other routes read
// the picture again and the one that breaks the rules least may replace it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ocr.h"
#include "ocr_internal.h"

namespace {

// The index is shared: the which passed to read_warped, the rows of alt in referee_stage and the
// loop in judge all count the routes in this order, so reordering the names means reordering all
// of them.
const char* const kAltNames[3] = {"radial corners", "bright-region corners", "other polarity"};

int digit_count(const int* d) {
    int n = 0;
    for (int i = 0; i < 81; ++i) n += d[i] >= 1 && d[i] <= 9;
    return n;
}

// Corners of the dark pixels farthest from their centroid, one per quadrant.
bool radial_corners(const uint8_t* grey, int w, int h, float* xs, float* ys) {
    const int dw = std::min(w, 400), dh = std::min(h, 400);
    if (dw < 40 || dh < 40) return false;
    Bytes s(size_t(dw) * size_t(dh));
    uint64_t sum = 0;
    for (int i = 0; i < dh; ++i)
        for (int j = 0; j < dw; ++j) {
            // Nearest-pixel sampling, with the product in 64 bits so it cannot overflow. With w =
            // 1000 and dw = 400, j = 399 reads column 997, so the index stays inside the picture.
            const uint8_t v = grey[size_t(int64_t(i) * h / dh) * size_t(w) + size_t(int64_t(j) * w / dw)];
            s[size_t(i) * dw + j] = v;
            sum += v;
        }
    const float m = float(double(sum) / double(s.size()));
    double sx = 0, sy = 0;
    long count = 0;
    for (int i = 0; i < dh; ++i)
        for (int j = 0; j < dw; ++j)
            if (float(s[size_t(i) * dw + j]) < m) { sx += j; sy += i; ++count; }
    // The test against the mean is strict, so a picture of one even grey has no dark pixels and
    // ends here.
    if (count < 100) return false;
    const double cx = sx / double(count), cy = sy / double(count);
    // Starting at -1 lets a pixel lying exactly on the centroid (distance 0) still claim its
    // quadrant; at equal distances the first one in row order stays.
    float best[4] = {-1, -1, -1, -1};
    int bx[4] = {-1, -1, -1, -1}, by[4] = {-1, -1, -1, -1};
    for (int i = 0; i < dh; ++i)
        for (int j = 0; j < dw; ++j) {
            if (!(float(s[size_t(i) * dw + j]) < m)) continue;
            // Bit 0 means right of the centroid and bit 1 below it: 0 top-left, 1 top-right, 2
            // bottom-left, 3 bottom-right. The order table below swaps the last two so that the
            // corners run round the quad.
            const int q = (j >= cx ? 1 : 0) + (i >= cy ? 2 : 0);
            const float d = float((j - cx) * (j - cx) + (i - cy) * (i - cy));
            if (d > best[q]) { best[q] = d; bx[q] = j; by[q] = i; }
        }
    for (int q = 0; q < 4; ++q)
        if (bx[q] < 0) return false;
    const int order[4] = {0, 1, 3, 2};  // top-left, top-right, bottom-right, bottom-left
    const float rx = float(w) / float(dw), ry = float(h) / float(dh);
    for (int k = 0; k < 4; ++k) {
        xs[k] = float(bx[order[k]]) * rx;
        ys[k] = float(by[order[k]]) * ry;
    }
    return true;
}

// On refusal alt is left untouched. Its caller passes a zeroed row, which counts as a reading
// without digits.
void read_warped(const uint8_t* grey, int w, int h, int M, const float* xs, const float* ys, int which, int* alt) {
    float H[9];
    // Stays -1 when no homography can be solved, so that case takes the same exit as a warp
    // showing too few lines.
    int comb = -1;
    Bytes warped;
    if (solve_homography(xs, ys, H)) {
        warp_quad(grey, w, h, H, warped, M);
        comb = comb_score(warped.data(), M, M);
    }
    if (comb <= 3) {
        if (g_dbg) std::printf("referee: %s refused (comb=%d)\n", kAltNames[which], comb);
        return;
    }
    read_grid(warped.data(), M, M, alt);
}

}  // namespace

// Counts each repeat once per house it occurs in: three 5s in a row give 2, and two 5s sharing
// both a row and a box also give 2. Values outside 1..9 count as empty. Null regions means the 3x3
// boxes; with a map, a cell whose region is outside 0..8 is checked in no region.
int ocr_unit_conflicts(const int* digits, const int* regions, bool diagonals) {
    bool row[9][10] = {}, col[9][10] = {}, reg[9][10] = {}, dia[2][10] = {};
    int count = 0;
    for (int i = 0; i < 81; ++i) {
        const int d = digits[i];
        if (d < 1 || d > 9) continue;
        const int r = i / 9, c = i % 9;
        auto see = [&](bool* seen) {
            if (seen[d]) ++count;
            seen[d] = true;
        };
        see(row[r]);
        see(col[c]);
        if (regions) {
            if (regions[i] >= 0 && regions[i] <= 8) see(reg[regions[i]]);
        } else {
            see(reg[(r / 3) * 3 + c / 3]);
        }
        if (diagonals) {
            // Two separate tests, because the centre cell lies on both diagonals.
            if (r == c) see(dia[0]);
            if (c == 8 - r) see(dia[1]);
        }
    }
    return count;
}

namespace {

// The judgement of best_opinion, printing nothing when trace is false.
int judge(const int* first, const int (*alternatives)[81], const int* regions, bool diagonals, bool trace) {
    const int F = ocr_unit_conflicts(first, regions, diagonals), J = digit_count(first);
    int best = F, choice = -1;
    for (int a = 0; a < 3; ++a) {
        const int R = ocr_unit_conflicts(alternatives[a], regions, diagonals), D = digit_count(alternatives[a]);
        if (trace) std::printf("referee: %s repeats %d, digits %d\n", kAltNames[a], R, D);
        // Fewer repeats must not be bought by reading fewer digits than the first reading. If that
        // has 4 repeats and 30 digits, 2 repeats with 28 digits is refused and 1 with 30 is taken;
        // a later route with 1 and 35 does not replace it, since ties keep the earlier route. An
        // all-zero row cannot win: beating F needs F > 0, which takes at least two digits.
        if (R < best && D >= J) {
            best = R;
            choice = a;
        }
    }
    return choice;
}

}  // namespace

int best_opinion(const int* first, const int (*alternatives)[81], const int* regions, bool diagonals) {
    return judge(first, alternatives, regions, diagonals, g_dbg);
}

// Judges twice: first by the plain 3x3 rules, then, if some route wins, by the rules found in the
// picture. out keeps the first reading until the last line.
void referee_stage(const uint8_t* grey, int w, int h, int M, const uint8_t* px, int bpp, int out[81],
                   bool* rulesLooked, int greyInverted) {
    if (g_dbg)
        std::printf("referee: first reading repeats %d, digits %d\n", ocr_unit_conflicts(out, nullptr, false),
                    digit_count(out));
    int alt[3][81] = {};
    float xs[4], ys[4];
    if (radial_corners(grey, w, h, xs, ys)) read_warped(grey, w, h, M, xs, ys, 0, alt[0]);
    if (find_quad_pol(grey, w, h, xs, ys, false)) read_warped(grey, w, h, M, xs, ys, 1, alt[1]);
    {
        Bytes inv(size_t(w) * size_t(h));
        for (size_t k = 0; k < inv.size(); ++k) inv[k] = uint8_t(255 - grey[k]);
        read_grid(inv.data(), w, h, alt[2]);
    }
    int choice = best_opinion(out, alt, nullptr, false);
    if (choice < 0) {
        if (g_dbg) std::printf("referee: %s\n", "first reading kept");
        return;
    }
    if (rulesLooked) *rulesLooked = true;
    bool diagonals = false;
    int map[81];
    bool haveMap = false;
    if (g_dbg) {
        // Traced: each detection on its own, as ocr_detect_x and
        // ocr_detect_regions would run, so their trace lines all appear.
        TryViews forX(px, w, h, bpp), forRegions(px, w, h, bpp);
        diagonals = detect_x_in(forX);
        haveMap = detect_regions_in(forRegions, map);
    } else {
        // Both detections try the same views of the picture: make them once.
        // The diagonals are looked for only when they can change the judgement.
        TryViews views(px, w, h, bpp, greyInverted >= 0 ? grey : nullptr, greyInverted == 1);
        haveMap = detect_regions_in(views, map);
        const int* rules = haveMap ? map : nullptr;
        // A false here may just mean that the diagonals were not looked for: when both judgements
        // pick the same route, the final choice is the same either way.
        if (judge(out, alt, rules, true, false) != judge(out, alt, rules, false, false)) diagonals = detect_x_in(views);
    }
    if (g_dbg)
        std::printf("referee: the picture's rules are %s%s\n", haveMap ? "its drawn regions" : "the 3x3 boxes",
                    diagonals ? " and both diagonals" : "");
    // This can return to the first reading: a correctly read jigsaw may repeat digits in the 3x3
    // boxes but none in its drawn regions, and no route can have fewer than 0.
    choice = best_opinion(out, alt, haveMap ? map : nullptr, diagonals);
    if (g_dbg) std::printf("referee: %s\n", choice < 0 ? "first reading kept" : kAltNames[choice]);
    if (choice >= 0) std::memcpy(out, alt[choice], sizeof(int) * 81);
}

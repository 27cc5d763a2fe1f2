// X puzzles: do the 17 cells of the two long diagonals look different from
// the 64 others, along one common direction of appearance?
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ocr.h"
#include "ocr_internal.h"

namespace {

bool on_diagonal(int i) {
    const int r = i / 9, c = i % 9;
    return r == c || c == 8 - r;
}

// The decision on feature vectors: the diagonal cells' mean gives the
// direction; the 4th lowest diagonal score must clear the 6th highest
// off-diagonal one by twice the noise of the plain cells.
bool decide(const float feat[81][4], const char* tag, int left, int top, int right, int bottom, size_t pal) {
    float d[4] = {};
    for (int i = 0; i < 81; ++i)
        if (on_diagonal(i))
            for (int k = 0; k < 4; ++k) d[k] += feat[i][k];
    for (float& v : d) v /= 17.0f;
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3]);
    if (len < 1.5f) return false;
    for (float& v : d) v /= len;
    std::vector<float> diag, off, offAbs;
    for (int i = 0; i < 81; ++i) {
        const float s = feat[i][0] * d[0] + feat[i][1] * d[1] + feat[i][2] * d[2] + feat[i][3] * d[3];
        if (on_diagonal(i)) diag.push_back(s);
        else { off.push_back(s); offAbs.push_back(std::fabs(s)); }
    }
    std::sort(diag.begin(), diag.end());
    std::sort(off.begin(), off.end());
    std::sort(offAbs.begin(), offAbs.end());
    const float diagLow = diag[3], offHigh = off[58], noise = std::max(1.0f, offAbs[offAbs.size() / 2]);
    const bool x = diagLow > offHigh && diagLow - offHigh > 2 * noise && diagLow > 3;
    if (g_dbg)
        std::printf("%s box %d,%d..%d,%d pal %zu |dir| %.2f diagLow %.2f offHigh %.2f noise %.2f -> %s\n", tag, left,
                    top, right, bottom, pal, double(len), double(diagLow), double(offHigh), double(noise),
                    x ? "X" : "plain");
    return x;
}

}  // namespace

bool x_marked(const uint8_t* px, int w, int h, int bpp, int left, int top, int right, int bottom, BoardLooks* memo) {
    const float pX = float(right - left + 1) / 9.0f, pY = float(bottom - top + 1) / 9.0f;
    if (pX < 6 || pY < 6) return false;
    const float x0 = float(left), y0 = float(top);
    BoardLook own;
    if (!memo) board_look(px, w, h, bpp, x0, y0, pX, pY, own);
    const BoardLook& board = memo ? memo->get(px, w, h, bpp, x0, y0, pX, pY) : own;
    if (!board.ok) return false;
    const Look* looks = board.looks;
    const std::vector<Rgb>& palette = board.palette;
    int colour[81] = {};
    if (palette.size() >= 2)
        for (int i = 0; i < 81; ++i) colour[i] = std::max(0, board.pal[i]);

    // Field-by-field median Look of the off-diagonal cells of one colour
    // (c < 0: of all 64); false when there are none.
    auto reference = [&](int c, float ref[4]) {
        std::vector<float> f[4];
        for (int i = 0; i < 81; ++i)
            if ((c < 0 || colour[i] == c) && !on_diagonal(i)) {
                f[0].push_back(looks[i].light);
                f[1].push_back(looks[i].lowLight);
                f[2].push_back(looks[i].rChroma);
                f[3].push_back(looks[i].gChroma);
            }
        if (f[0].empty()) return false;
        for (int k = 0; k < 4; ++k) {
            std::sort(f[k].begin(), f[k].end());
            ref[k] = f[k][f[k].size() / 2];
        }
        return true;
    };
    // A colour that only diagonal cells carry is the very mark of an X
    // drawn in a colour of its own: such cells are measured against all the
    // off-diagonal cells, since a zero vector would hide that mark.
    float feat[81][4] = {};
    float common[4];
    reference(-1, common);
    for (int c = 0; c < 9; ++c) {
        float own[4];
        const bool hasOwn = reference(c, own);
        const float* ref = hasOwn ? own : common;
        for (int i = 0; i < 81; ++i)
            if (colour[i] == c) {
                feat[i][0] = looks[i].light - ref[0];
                feat[i][1] = looks[i].lowLight - ref[1];
                feat[i][2] = looks[i].rChroma - ref[2];
                feat[i][3] = looks[i].gChroma - ref[3];
            }
    }
    const char* const tag = "x_marked";
    bool x = decide(feat, tag, left, top, right, bottom, palette.size());
    if (!x) {
        // Uneven light or a shadow across the page spreads the plain cells so
        // far that a clear shading can drown in that spread. Second look, only
        // for a board judged plain: each cell measured against the median of
        // the off-diagonal cells of its colour around it (5 x 5 cells, itself
        // left out), which follows the light as it changes over the page.
        float local[81][4];
        for (int i = 0; i < 81; ++i) {
            const int r = i / 9, c = i % 9;
            std::vector<float> f[4];
            for (int rr = std::max(0, r - 2); rr <= std::min(8, r + 2); ++rr)
                for (int cc = std::max(0, c - 2); cc <= std::min(8, c + 2); ++cc) {
                    const int j = rr * 9 + cc;
                    if (j == i || on_diagonal(j) || colour[j] != colour[i]) continue;
                    f[0].push_back(looks[j].light);
                    f[1].push_back(looks[j].lowLight);
                    f[2].push_back(looks[j].rChroma);
                    f[3].push_back(looks[j].gChroma);
                }
            if (f[0].size() < 3) {
                std::copy(feat[i], feat[i] + 4, local[i]);
                continue;
            }
            const float own[4] = {looks[i].light, looks[i].lowLight, looks[i].rChroma, looks[i].gChroma};
            for (int k = 0; k < 4; ++k) {
                std::sort(f[k].begin(), f[k].end());
                local[i][k] = own[k] - f[k][f[k].size() / 2];
            }
        }
        x = decide(local, "x_marked local", left, top, right, bottom, palette.size());
    }
    return x;
}

namespace {

bool x_attempt(const TryView& v, void*) {
    const int* b = v.box;
    if (x_marked(v.px, v.w, v.h, v.bpp, b[0], b[1], b[2], b[3], &v.looks)) return true;
    return !v.warped && x_marked(v.px, v.w, v.h, v.bpp, 0, 0, v.w - 1, v.h - 1, &v.looks);
}

}  // namespace

bool detect_x_in(TryViews& views) {
    try {
        return three_tries(views, x_attempt, nullptr);
    } catch (...) {
        return false;
    }
}

bool ocr_detect_x(const uint8_t* px, int w, int h, int bpp) {
    if (!px || bpp < 1 || bpp > 4 || w < 27 || h < 27) return false;
    TryViews views(px, w, h, bpp);
    return detect_x_in(views);
}

// Reading the 81 cells: cut each cell, keep one ink component as the digit,
// reject shapes no printed digit has, frame it 24 x 24 and classify it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ocr_internal.h"

namespace {

struct InkComponent {
    int area = 0;
    int strict = 0;  // pixels below the ink threshold itself
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool spans = false;
    bool touches = false;  // reaches any edge of the crop
};

typedef uint8_t U16 __attribute__((vector_size(16)));

// Whether one of the 16 bytes at p is below thr.
bool has_ink16(const uint8_t* p, int thr) {
    if (thr <= 0) return false;
    if (thr > 255) return true;
    U16 v;
    std::memcpy(&v, p, 16);
    const U16 ink = U16(v < (U16{} + uint8_t(thr)));
    uint64_t half[2];
    std::memcpy(half, &ink, 16);
    return (half[0] | half[1]) != 0;
}

void trace_crop(const uint8_t* crop, int cw, int ch, int thr) {
    const int sx = std::max(1, cw / 20), sy = std::max(1, ch / 20);
    for (int y = 0; y < ch; y += sy) {
        for (int x = 0; x < cw; x += sx) std::fputc(crop[size_t(y) * cw + x] < thr ? '#' : ' ', stdout);
        std::fputc('\n', stdout);
    }
}

}  // namespace

GridPlacement place_grid(const uint8_t* grey, int w, int h) {
    GridPlacement g;
    // Grey lines on grey paper stay above the fixed threshold, and faint
    // lines missing there can let a block of six cells win: a lattice that
    // is missing or irregular at the fixed threshold is looked for at the
    // level between paper and ink too, the more regular one kept, and the
    // span is repaired against the lines of the level that gave the box.
    std::vector<int> rows, cols;
    if (!locate_lattice_either(grey, w, h, g.left, g.top, g.right, g.bottom, rows, cols))
        grid_box(grey, w, h, g.left, g.top, g.right, g.bottom);
    repair_span(grey, w, h, true, rows, g.top, g.bottom);
    repair_span(grey, w, h, false, cols, g.left, g.right);
    return g;
}

CellStatus prepare_cell(const uint8_t* grey, int w, int h, const GridPlacement& g, int R, int C, float input[576],
                        int cropBox[4], bool joined) {
    const float pitchX = float(g.right - g.left + 1) / 9.0f, pitchY = float(g.bottom - g.top + 1) / 9.0f;
    const int x0 = round_half_away(float(g.left) + float(C) * pitchX);
    const int x1 = round_half_away(float(g.left) + float(C + 1) * pitchX);
    const int y0 = round_half_away(float(g.top) + float(R) * pitchY);
    const int y1 = round_half_away(float(g.top) + float(R + 1) * pitchY);
    const int ix = int(float(x1 - x0) * 0.08f), iy = int(float(y1 - y0) * 0.08f);
    const int cx0 = std::max(0, x0 + ix), cx1 = std::min(x1 - ix, w);
    const int cy0 = std::max(0, y0 + iy), cy1 = std::min(y1 - iy, h);
    cropBox[0] = cx0; cropBox[1] = cy0; cropBox[2] = cx1; cropBox[3] = cy1;
    const int cw = cx1 - cx0, ch = cy1 - cy0;
    if (cw < 6 || ch < 6) return CellStatus::Skipped;

    const size_t n = size_t(cw) * size_t(ch);
    Bytes crop(n);
    int hist[256] = {};
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const uint8_t v = grey[size_t(cy0 + y) * size_t(w) + size_t(cx0 + x)];
            crop[size_t(y) * cw + x] = v;
            ++hist[v];
        }
    size_t acc = 0;
    int median = 255;
    for (int v = 0; v < 256; ++v) {
        acc += size_t(hist[v]);
        if (acc > n / 2) { median = v; break; }
    }
    // Ink darker than the paper by 45 levels, or by half the cell's own
    // contrast when its print is fainter (a dim photo, grey ink), never by
    // less than 20 so that paper grain and JPEG noise stay paper.
    size_t low = 0;
    int darkest = 0;
    for (int v = 0; v < 256; ++v) {
        low += size_t(hist[v]);
        if (low * 100 > n) { darkest = v; break; }
    }
    // A crop whose paper is this dark (a shaded cell, the page's edge) holds no ink.
    const int thr = median <= 45 ? 0 : median - std::clamp((median - darkest) / 2, 20, 45);
    // Joined: a mark grows through pixels halfway between paper and the
    // ink threshold, so a blurred thin stroke keeps the digit in one piece;
    // it starts only from ink, so paper grain never makes a mark.
    const int grow = joined && thr > 0 ? median - std::max(12, (median - thr) / 2) : thr;
    if (g_dbg)
        std::printf("cell r%d c%d: paper %d, darkest %d, ink below %d%s\n", R, C, median, darkest, thr,
                    joined ? " (joined)" : "");

    std::vector<int> label(n, 0);
    std::vector<InkComponent> comps(1);
    std::vector<int> stack;
    for (size_t start = 0; start < n; ++start) {
        // A stretch of 16 pixels without ink holds no start: skip it whole.
        if (start % 16 == 0 && start + 16 <= n && !has_ink16(crop.data() + start, thr)) {
            start += 15;
            continue;
        }
        if (label[start] || int(crop[start]) >= thr) continue;
        const int id = int(comps.size());
        InkComponent c;
        c.minX = c.maxX = int(start % size_t(cw));
        c.minY = c.maxY = int(start / size_t(cw));
        bool l = false, r = false, t = false, b = false;
        label[start] = id;
        stack.assign(1, int(start));
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            const int x = k % cw, y = k / cw;
            ++c.area;
            c.strict += int(crop[size_t(k)]) < thr;
            c.minX = std::min(c.minX, x); c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, y); c.maxY = std::max(c.maxY, y);
            l |= x == 0; r |= x == cw - 1; t |= y == 0; b |= y == ch - 1;
            if (x > 0 && y > 0 && x < cw - 1 && y < ch - 1) {
                // Inside the crop all eight neighbours exist: same visits, no bounds tests.
                const int around[8] = {-cw - 1, -cw, -cw + 1, -1, 1, cw - 1, cw, cw + 1};
                for (int d : around) {
                    const int q = k + d;
                    if (!label[q] && int(crop[q]) < grow) {
                        label[q] = id;
                        stack.push_back(q);
                    }
                }
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx | dy) == 0 || nx < 0 || ny < 0 || nx >= cw || ny >= ch) continue;
                    const int q = ny * cw + nx;
                    if (!label[q] && int(crop[q]) < grow) {
                        label[q] = id;
                        stack.push_back(q);
                    }
                }
        }
        c.spans = (l && r) || (t && b);
        c.touches = l || r || t || b;
        comps.push_back(c);
    }

    // Joined, the pieces of a grid line left along a side of the crop grow
    // into one upright bar that reads as 1: a thin mark hugging a side is no digit.
    auto sideBar = [&](const InkComponent& c) {
        return joined && (c.maxX - c.minX + 1) * 4 < cw &&
               (c.minX * 8 < cw || (cw - 1 - c.maxX) * 8 < cw);
    };
    int chosen = 0;
    for (size_t k = 1; k < comps.size(); ++k)
        if (!comps[k].spans && !sideBar(comps[k]) && (chosen == 0 || comps[k].area > comps[size_t(chosen)].area))
            chosen = int(k);
    if (joined && chosen == 0) return CellStatus::Rejected;
    if (chosen == 0)
        for (size_t k = 1; k < comps.size(); ++k)
            if (chosen == 0 || comps[k].area > comps[size_t(chosen)].area) chosen = int(k);

    // The shape rules on a chosen component; inner: only components clear
    // of the crop's edges take part.
    int bw = 0, bh = 0;
    auto rejected = [&](int pick, bool inner) {
        if (pick == 0) return true;
        const InkComponent& c = comps[size_t(pick)];
        const int A = c.area;
        bw = c.maxX - c.minX + 1;
        bh = c.maxY - c.minY + 1;
        if (A < std::max(6, int(float(cw * ch) * 0.006f)) || float(bh) < 0.4f * float(ch) ||
            float(bw) > 1.15f * float(bh) || float(A) < (float(bh) * 0.1f) * float(bw))
            return true;
        for (size_t k = 1; k < comps.size(); ++k) {
            if (int(k) == pick || comps[k].spans || (inner && comps[k].touches)) continue;
            const int oh = comps[k].maxY - comps[k].minY + 1;
            if (float(oh) >= 0.8f * float(bh) && float(oh) >= 0.4f * float(ch)) return true;
        }
        return false;
    };
    bool reject = rejected(chosen, false);
    if (reject) {
        // A piece of a grid line or wall left inside the crop (an L along two
        // edges, a wall stub) can be the largest mark or a second tall one
        // and hide a clear digit. Second try for a rejected cell only: marks
        // that reach the crop's edge are left out.
        int inner = 0;
        for (size_t k = 1; k < comps.size(); ++k)
            if (!comps[k].touches && (inner == 0 || comps[k].area > comps[size_t(inner)].area)) inner = int(k);
        if (inner != 0 && inner != chosen && !rejected(inner, true)) {
            chosen = inner;
            reject = false;
        } else if (inner != 0 && inner == chosen && !rejected(inner, true)) {
            reject = false;
        }
        if (reject) rejected(chosen, false);  // bw, bh of the first choice again
    }
    if (!reject && thr > median - 45) {
        // Under a lowered threshold a shadow's edge can pass for ink: a
        // printed mark, however faint, has a core well below the threshold,
        // a shadow only a plateau just under it.
        const InkComponent& m = comps[size_t(chosen)];
        const int core = thr - (median - thr) / 2;
        int n = 0;
        for (int y = m.minY; y <= m.maxY; ++y)
            for (int x = m.minX; x <= m.maxX; ++x) {
                const size_t k = size_t(y) * size_t(cw) + size_t(x);
                n += label[k] == chosen && int(crop[k]) < core;
            }
        reject = n * 4 < m.strict;
    }
    if (!reject && joined) {
        // Grown through half-tones, a shadow's edge becomes a solid wedge:
        // print is strokes, and no stroke is a fifth of a cell thick both ways.
        const InkComponent& m = comps[size_t(chosen)];
        const int d = std::max(2, cw / 11);
        auto inMark = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < cw && y < ch && label[size_t(y) * size_t(cw) + size_t(x)] == chosen;
        };
        int deep = 0;
        for (int y = m.minY; y <= m.maxY; ++y)
            for (int x = m.minX; x <= m.maxX; ++x)
                deep += inMark(x, y) && inMark(x - d, y) && inMark(x + d, y) && inMark(x, y - d) && inMark(x, y + d);
        if (g_dbg) std::printf("joined mark: area %d, strict %d, deep %d\n", m.area, m.strict, deep);
        reject = deep * 20 > m.area;
    }
    if (reject) {
        if (g_dbg) {
            std::printf("\ncell r%d c%d -> REJECTED (raw %dx%d):\n", R, C, cw, ch);
            trace_crop(crop.data(), cw, ch, grow);
        }
        return CellStatus::Rejected;
    }

    const InkComponent& c = comps[size_t(chosen)];
    const float s = 20.0f / float(std::max(bw, bh));
    const int nw = std::max(1, round_half_away(float(bw) * s)), nh = std::max(1, round_half_away(float(bh) * s));
    std::fill(input, input + 576, 0.0f);
    const int ox0 = (24 - nw) / 2, oy0 = (24 - nh) / 2;
    for (int oy = 0; oy < nh; ++oy) {
        const int sy0 = (oy * bh) / nh;
        int sy1 = ((oy + 1) * bh + nh - 1) / nh;
        sy1 = std::min(std::max(sy1, sy0 + 1), bh);
        for (int ox = 0; ox < nw; ++ox) {
            const int sx0 = (ox * bw) / nw;
            int sx1 = ((ox + 1) * bw + nw - 1) / nw;
            sx1 = std::min(std::max(sx1, sx0 + 1), bw);
            float sum = 0;
            int cnt = 0;
            for (int y = sy0; y < sy1; ++y)
                for (int x = sx0; x < sx1; ++x) {
                    sum += label[size_t(c.minY + y) * cw + size_t(c.minX + x)] == chosen ? 1.0f : 0.0f;
                    ++cnt;
                }
            const int ty = oy0 + oy, tx = ox0 + ox;
            if (ty >= 0 && ty < 24 && tx >= 0 && tx < 24) input[ty * 24 + tx] = cnt ? sum / float(cnt) : 0.0f;
        }
    }
    return CellStatus::Ready;
}

int read_grid(const uint8_t* grey, int w, int h, int out[81]) {
    return read_grid_at(grey, w, h, place_grid(grey, w, h), out);
}

int read_grid_at(const uint8_t* grey, int w, int h, const GridPlacement& g, int out[81], Sureness* sure) {
    std::fill(out, out + 81, 0);
    if (sure) *sure = Sureness{};
    if (g_dbg) std::printf("reading the cells of box %d,%d-%d,%d in %dx%d\n", g.left, g.top, g.right, g.bottom, w, h);
    int count = 0;
    float input[576];
    int box[4];
    for (int R = 0; R < 9; ++R)
        for (int C = 0; C < 9; ++C) {
            const bool ready = prepare_cell(grey, w, h, g, R, C, input, box) == CellStatus::Ready;
            float p = 0;
            int k = ready ? classify_digit(input, &p) : 0;
            if (!ready || k == 0 || p < 0.55f) {
                // A digit whose thin strokes broke apart at the ink threshold
                // is rejected, read unsurely or read as no digit: once more
                // with its pieces joined.
                float p2 = 0;
                float joined[576];
                if (prepare_cell(grey, w, h, g, R, C, joined, box, true) == CellStatus::Ready) {
                    const int k2 = classify_digit(joined, &p2);
                    if (k2 >= 1 && k2 <= 9 && p2 >= 0.55f && (!ready || p2 > p || k == 0)) {
                        k = k2;
                        p = p2;
                        std::memcpy(input, joined, sizeof joined);
                    } else if (!ready) {
                        continue;
                    }
                } else if (!ready) {
                    continue;
                }
            }
            if (sure) ++sure->marks;
            if (g_dbg) {
                std::printf("\ncell r%d c%d -> %d (conf %.2f)\n", R, C, k, double(p));
                for (int y = 0; y < 24; ++y) {
                    for (int x = 0; x < 24; ++x) {
                        const float v = input[y * 24 + x];
                        std::fputc(v > 0.5f ? '#' : v > 0.15f ? '.' : ' ', stdout);
                    }
                    std::fputc('\n', stdout);
                }
            }
            if (k >= 1 && k <= 9 && p >= 0.55f) {
                out[R * 9 + C] = k;
                ++count;
                if (sure) sure->sum += p;
            }
        }
    return count;
}

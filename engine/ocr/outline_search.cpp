// Finding a photographed grid's outline: ink marked against each pixel's own
// neighbourhood (light falls unevenly on a page), candidate quadrilaterals
// from the largest marks and from the cluster of cell-sized holes, each
// scored by the inner lines its straightened square shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ocr_internal.h"

namespace {

constexpr int kWorkSide = 640;  // longer side of the reduced copy searched

// Area-average reduction: a thin line survives as a grey line rather than
// vanishing between the samples.
void reduce(const uint8_t* grey, int w, int h, int dw, int dh, Bytes& out) {
    std::vector<uint32_t> sum(size_t(dw) * size_t(dh), 0), cnt(size_t(dw) * size_t(dh), 0);
    std::vector<int> colOf(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) colOf[size_t(x)] = int(int64_t(x) * dw / w);
    for (int y = 0; y < h; ++y) {
        const size_t base = size_t(int64_t(y) * dh / h) * size_t(dw);
        const uint8_t* row = grey + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            sum[base + size_t(colOf[size_t(x)])] += row[x];
            ++cnt[base + size_t(colOf[size_t(x)])];
        }
    }
    out.resize(sum.size());
    for (size_t k = 0; k < sum.size(); ++k) out[k] = uint8_t(cnt[k] ? (sum[k] + cnt[k] / 2) / cnt[k] : 255);
}

// Mean of the (2r + 1)^2 window around each pixel, cut at the edges.
void local_mean(const Bytes& s, int w, int h, int r, std::vector<float>& mean) {
    std::vector<uint32_t> ii(size_t(w + 1) * size_t(h + 1), 0);
    for (int y = 0; y < h; ++y) {
        uint32_t run = 0;
        for (int x = 0; x < w; ++x) {
            run += s[size_t(y) * size_t(w) + size_t(x)];
            ii[size_t(y + 1) * size_t(w + 1) + size_t(x + 1)] = ii[size_t(y) * size_t(w + 1) + size_t(x + 1)] + run;
        }
    }
    mean.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
            const uint32_t a = ii[size_t(y1) * size_t(w + 1) + size_t(x1)] - ii[size_t(y0) * size_t(w + 1) + size_t(x1)] -
                               ii[size_t(y1) * size_t(w + 1) + size_t(x0)] + ii[size_t(y0) * size_t(w + 1) + size_t(x0)];
            mean[size_t(y) * size_t(w) + size_t(x)] = float(a) / float((x1 - x0) * (y1 - y0));
        }
    }
}

// Running extreme over a window of 2r + 1 along rows (step 1) or columns
// (step w): the brightest when bright, else the darkest.
void run_extreme(const Bytes& in, Bytes& out, int w, int h, int r, bool rows, bool bright) {
    out.resize(in.size());
    const int n = rows ? w : h, lines = rows ? h : w;
    const size_t step = rows ? 1 : size_t(w), next = rows ? size_t(w) : 1;
    for (int l = 0; l < lines; ++l) {
        const uint8_t* src = in.data() + size_t(l) * next;
        uint8_t* dst = out.data() + size_t(l) * next;
        for (int i = 0; i < n; ++i) {
            const int a = std::max(0, i - r), b = std::min(n - 1, i + r);
            uint8_t e = src[size_t(a) * step];
            for (int j = a + 1; j <= b; ++j) {
                const uint8_t v = src[size_t(j) * step];
                e = bright ? std::max(e, v) : std::min(e, v);
            }
            dst[size_t(i) * step] = e;
        }
    }
}

// The paper as it would look without marks narrower than 2r + 1: the
// brightest around, then the darkest of that (a closing). Light and shadow
// keep their edges; lines and print vanish.
void paper_of(const Bytes& px, int w, int h, int r, Bytes& paper) {
    Bytes a, b;
    run_extreme(px, a, w, h, r, true, true);
    run_extreme(a, b, w, h, r, false, true);
    run_extreme(b, a, w, h, r, true, false);
    run_extreme(a, paper, w, h, r, false, false);
}

struct Reduced {
    int w = 0, h = 0;
    float scale = 1;  // full-size pixels per reduced pixel
    Bytes px;
    std::vector<float> mean;
    Bytes paper;  // paper_of(px), made when first needed
};

void make_reduced(const uint8_t* grey, int w, int h, Reduced& r) {
    const float s = std::max(1.0f, float(std::max(w, h)) / float(kWorkSide));
    r.w = std::max(1, int(float(w) / s));
    r.h = std::max(1, int(float(h) / s));
    r.scale = float(w) / float(r.w);
    reduce(grey, w, h, r.w, r.h, r.px);
    local_mean(r.px, r.w, r.h, std::max(3, std::max(r.w, r.h) / 48), r.mean);
}

void make_paper(Reduced& r) {
    if (r.paper.empty()) paper_of(r.px, r.w, r.h, std::max(2, std::max(r.w, r.h) / 160), r.paper);
}

// Ink: clearly darker than its neighbourhood, or (onPaper) than the paper
// it lies on, which keeps a hard shadow's edge from reading as a line.
inline bool ink_at(const Reduced& r, size_t k, bool onPaper) {
    if (onPaper) {
        const float p = float(r.paper[k]);
        return float(r.px[k]) < p - std::max(8.0f, 0.12f * p);
    }
    const float m = r.mean[k];
    return float(r.px[k]) < m - std::max(6.0f, 0.08f * m);
}

struct Quad {
    float xs[4], ys[4];
    float score = -1;
    float area = 0;
};

float quad_area(const Quad& q) {
    float a = 0;
    for (int k = 0; k < 4; ++k) a += q.xs[k] * q.ys[(k + 1) % 4] - q.xs[(k + 1) % 4] * q.ys[k];
    return std::fabs(a) * 0.5f;
}

bool plausible(const Quad& q, int w, int h) {
    float lo = 1e9f, hi = 0;
    for (int k = 0; k < 4; ++k) {
        const float d = std::hypot(q.xs[(k + 1) % 4] - q.xs[k], q.ys[(k + 1) % 4] - q.ys[k]);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return lo >= 0.12f * float(std::min(w, h)) && hi <= 2.2f * lo;
}

// Corners of a point set: the extremes of x + y and x - y, so a grid turned
// by less than 45 degrees keeps its corners in order.
struct Extremes {
    float tl = 1e9f, tr = -1e9f, br = -1e9f, bl = 1e9f;
    int c[4][2] = {};
    bool any = false;
    void add(int x, int y) {
        any = true;
        const float sp = float(x + y), df = float(x - y);
        if (sp < tl) { tl = sp; c[0][0] = x; c[0][1] = y; }
        if (df > tr) { tr = df; c[1][0] = x; c[1][1] = y; }
        if (sp > br) { br = sp; c[2][0] = x; c[2][1] = y; }
        if (df < bl) { bl = df; c[3][0] = x; c[3][1] = y; }
    }
    Quad quad(float grow) const {
        Quad q;
        for (int k = 0; k < 4; ++k) {
            q.xs[k] = float(c[k][0]);
            q.ys[k] = float(c[k][1]);
        }
        // Holes end inside the border line: move each corner out by grow
        // pixels along the diagonal.
        static const float dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            q.xs[k] += dx[k] * grow;
            q.ys[k] += dy[k] * grow;
        }
        return q;
    }
};

struct Component {
    int id = 0, size = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool edge = false;
    float cx = 0, cy = 0;
};

// 8-connected (ink) or 4-connected (holes) labelling of fg.
std::vector<Component> label_components(const std::vector<uint8_t>& fg, int w, int h, bool eight,
                                        std::vector<int>& label) {
    const size_t n = size_t(w) * size_t(h);
    label.assign(n, 0);
    std::vector<Component> comps(1);
    std::vector<int> stack;
    for (size_t start = 0; start < n; ++start) {
        if (label[start] || !fg[start]) continue;
        Component c;
        c.id = int(comps.size());
        c.minX = c.maxX = int(start % size_t(w));
        c.minY = c.maxY = int(start / size_t(w));
        double sx = 0, sy = 0;
        label[start] = c.id;
        stack.assign(1, int(start));
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            const int x = k % w, y = k / w;
            ++c.size;
            sx += x;
            sy += y;
            c.minX = std::min(c.minX, x); c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, y); c.maxY = std::max(c.maxY, y);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) c.edge = true;
            if (x > 0 && y > 0 && x < w - 1 && y < h - 1) {
                // Inside the picture every neighbour exists: no bounds tests.
                const int around8[8] = {-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1};
                const int around4[4] = {-w, -1, 1, w};
                const int* around = eight ? around8 : around4;
                for (int d = 0; d < (eight ? 8 : 4); ++d) {
                    const int q = k + around[d];
                    if (!label[size_t(q)] && fg[size_t(q)]) {
                        label[size_t(q)] = c.id;
                        stack.push_back(q);
                    }
                }
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx | dy) == 0 || (!eight && dx != 0 && dy != 0)) continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int q = ny * w + nx;
                    if (!label[q] && fg[size_t(q)]) {
                        label[q] = c.id;
                        stack.push_back(q);
                    }
                }
        }
        c.cx = float(sx / c.size);
        c.cy = float(sy / c.size);
        comps.push_back(c);
    }
    return comps;
}

// Inner lines the quadrilateral's straightened square shows, each judged
// cell by cell so that a row of digits or handwriting cannot pass for a
// line: a line counts when at least six of its nine pieces are darker than
// the paper beside them. The fraction adds the pieces found, for ranking.
// narrow: a line must also be a narrow dark ridge, darker than the paper
// just beyond its tolerance on both sides; the paper between the lines of a
// negative is a broad ridge and fails this.
float line_score(const uint8_t* sq, int S, bool narrow = false) {
    const float pitch = float(S) / 9.0f;
    const int tol = std::max(2, int(pitch * 0.12f));
    const int side = narrow ? tol + std::max(2, int(pitch * 0.08f)) : std::max(tol + 2, int(pitch * 0.3f));
    float score = 0;
    for (int axis = 0; axis < 2; ++axis)
        for (int k = 1; k <= 8; ++k) {
            const int t = int(float(k) * pitch + 0.5f);
            int pieces = 0;
            for (int j = 0; j < 9; ++j) {
                const int a = int(float(j) * pitch + pitch * 0.2f), b = int(float(j + 1) * pitch - pitch * 0.2f);
                // Mean across the piece at offset d from the expected line.
                auto at = [&](int d) {
                    const int l = std::clamp(t + d, 0, S - 1);
                    uint32_t sum = 0;
                    for (int u = a; u < b; ++u) sum += axis == 0 ? sq[size_t(l) * size_t(S) + size_t(u)] : sq[size_t(u) * size_t(S) + size_t(l)];
                    return float(sum) / float(std::max(1, b - a));
                };
                float inside = 255;
                for (int d = -tol; d <= tol; ++d) inside = std::min(inside, at(d));
                const float paper = narrow ? std::min(at(-side), at(side)) : std::max(at(-side), at(side));
                pieces += paper - inside > std::max(4.0f, 0.06f * paper);
            }
            if (pieces >= 6) score += 1;
            score += float(pieces) / 1000.0f;
        }
    return score;
}

// How busy the paper beside the lines is: in each cell, the share of the
// pixels in the strips just inside two facing lines (where no printed digit
// reaches: left and right for a grid upright, top and bottom for one turned
// a quarter, the quieter pair) that stand off the strips' median; the median
// over the cells. A grid's paper is plain there; a woven cloth or a printed
// texture that lines up with a quadrilateral is busy everywhere.
float paper_busy(const Reduced& r, const Quad& q) {
    constexpr int S = 270;
    float H[9];
    if (!solve_homography(q.xs, q.ys, H)) return 0;
    Bytes sq;
    warp_quad(r.px.data(), r.w, r.h, H, sq, S);
    const float p = float(S) / 9.0f;
    std::vector<float> share;
    std::vector<uint8_t> v, sorted;
    auto busy = [&]() {
        sorted = v;
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        const float m = sorted[sorted.size() / 2];
        int off = 0;
        for (uint8_t x : v) off += std::fabs(float(x) - m) > std::max(10.0f, 0.1f * m);
        return float(off) / float(v.size());
    };
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 9; ++col) {
            float least = 1;
            for (int across = 0; across < 2; ++across) {
                // across 0: strips by the left and right lines; 1: by the top and bottom.
                const int a0 = int(float(across ? col : row) * p + 0.3f * p);
                const int a1 = int(float((across ? col : row) + 1) * p - 0.3f * p);
                const int base = across ? row : col;
                v.clear();
                for (int side = 0; side < 2; ++side) {
                    const float b0 = side == 0 ? float(base) * p + 0.12f * p : float(base + 1) * p - 0.22f * p;
                    for (int a = a0; a < a1; ++a)
                        for (int b = int(b0); b < int(b0 + 0.1f * p); ++b)
                            v.push_back(across ? sq[size_t(b) * S + size_t(a)] : sq[size_t(a) * S + size_t(b)]);
                }
                if (!v.empty()) least = std::min(least, busy());
            }
            share.push_back(least);
        }
    std::nth_element(share.begin(), share.begin() + std::ptrdiff_t(share.size() / 2), share.end());
    return share[share.size() / 2];
}

// S: side of the straightened square the lines are looked for in.
float score_quad(const Reduced& r, const Quad& q, bool narrow = false, int S = 270) {
    float H[9];
    if (!solve_homography(q.xs, q.ys, H)) return 0;
    Bytes sq;
    warp_quad(r.px.data(), r.w, r.h, H, sq, S);
    return line_score(sq.data(), S, narrow);
}

// A line through points, robust to a few far ones (a digit written across
// the border, a mark touching it): least squares, then again without the
// points far from the first fit. along: the points' free coordinate.
bool fit_side(std::vector<std::pair<float, float>>& pts, float& a, float& b) {
    for (int round = 0; round < 3; ++round) {
        if (pts.size() < 8) return false;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (auto [x, y] : pts) { sx += x; sy += y; sxx += double(x) * x; sxy += double(x) * y; }
        const double n = double(pts.size()), den = n * sxx - sx * sx;
        if (std::fabs(den) < 1e-9) return false;
        a = float((n * sxy - sx * sy) / den);
        b = float((sy - double(a) * sx) / n);
        std::vector<float> res;
        for (auto [x, y] : pts) res.push_back(std::fabs(y - (a * x + b)));
        std::vector<float> sorted = res;
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        const float keep = std::max(1.5f, 2.5f * sorted[sorted.size() / 2]);
        std::vector<std::pair<float, float>> kept;
        for (size_t k = 0; k < pts.size(); ++k)
            if (res[k] <= keep) kept.push_back(pts[k]);
        if (kept.size() == pts.size()) break;
        pts.swap(kept);
    }
    return true;
}

// The outer border of a mark fitted side by side: the outermost pixel of
// each row or column along the middle of each side, one robust line per
// side, corners where they meet.
bool border_fit(const Component& c, const std::vector<int>& label, int w, const Quad& rough, Quad& q) {
    // Side k runs from corner k to corner k + 1: top, right, bottom, left.
    float la[4], lb[4];
    for (int side = 0; side < 4; ++side) {
        const int k0 = side, k1 = (side + 1) % 4;
        const bool horizontal = side == 0 || side == 2;
        // Middle 70% of the side's extent along its free coordinate.
        float lo = horizontal ? std::min(rough.xs[k0], rough.xs[k1]) : std::min(rough.ys[k0], rough.ys[k1]);
        float hi = horizontal ? std::max(rough.xs[k0], rough.xs[k1]) : std::max(rough.ys[k0], rough.ys[k1]);
        const float cut = 0.15f * (hi - lo);
        lo += cut;
        hi -= cut;
        std::vector<std::pair<float, float>> pts;
        for (int t = int(lo); t <= int(hi); ++t) {
            int best = -1;
            if (horizontal) {
                if (t < c.minX || t > c.maxX) continue;
                if (side == 0) {
                    for (int y = c.minY; y <= c.maxY; ++y)
                        if (label[size_t(y) * size_t(w) + size_t(t)] == c.id) { best = y; break; }
                } else {
                    for (int y = c.maxY; y >= c.minY; --y)
                        if (label[size_t(y) * size_t(w) + size_t(t)] == c.id) { best = y; break; }
                }
            } else {
                if (t < c.minY || t > c.maxY) continue;
                const int* row = label.data() + size_t(t) * size_t(w);
                if (side == 3) {
                    for (int x = c.minX; x <= c.maxX; ++x)
                        if (row[x] == c.id) { best = x; break; }
                } else {
                    for (int x = c.maxX; x >= c.minX; --x)
                        if (row[x] == c.id) { best = x; break; }
                }
            }
            if (best >= 0) pts.push_back({float(t), float(best)});
        }
        if (!fit_side(pts, la[side], lb[side])) return false;
    }
    // Corner k: where side k - 1 meets side k. Horizontal sides are
    // y = a x + b, vertical ones x = a y + b.
    for (int k = 0; k < 4; ++k) {
        const int hs = (k == 0 || k == 1) ? 0 : 2;  // top for corners 0, 1; bottom for 2, 3
        const int vs = (k == 0 || k == 3) ? 3 : 1;  // left for corners 0, 3; right for 1, 2
        // y = ah x + bh, x = av y + bv  ->  y = ah (av y + bv) + bh
        const float den = 1 - la[hs] * la[vs];
        if (std::fabs(den) < 1e-6f) return false;
        const float y = (la[hs] * lb[vs] + lb[hs]) / den;
        q.xs[k] = la[vs] * y + lb[vs];
        q.ys[k] = y;
    }
    return true;
}

// Clusters of cell-sized holes: the grid's 81 cells are light holes of
// about one size, side by side, whatever else touches the grid's border. A
// textured table or a page of print has holes of its own sizes, so every
// size shared by enough holes gives a candidate.
void hole_clusters(const std::vector<Component>& holes, const std::vector<int>& label, int w, int h,
                   std::vector<Quad>& out) {
    struct Hole {
        const Component* c;
        float side;
    };
    std::vector<Hole> cand;
    for (size_t k = 1; k < holes.size(); ++k) {
        const Component& c = holes[k];
        const int bw = c.maxX - c.minX + 1, bh = c.maxY - c.minY + 1;
        // Roughly square, at least 5 px, at most a sixth of the picture's
        // shorter side, and mostly filled (a cell, not a ring).
        if (c.edge || bw < 5 || bh < 5 || bw > 2 * bh || bh > 2 * bw) continue;
        if (float(std::max(bw, bh)) > float(std::min(w, h)) / 6.0f) continue;
        if (float(c.size) < 0.45f * float(bw * bh)) continue;
        cand.push_back({&c, std::sqrt(float(c.size))});
    }
    std::sort(cand.begin(), cand.end(), [](const Hole& a, const Hole& b) { return a.side < b.side; });
    std::vector<char> member(holes.size(), 0);
    float lastBand = 0;
    for (size_t i = 0, j = 0; i < cand.size(); ++i) {
        // The band [side, 2.2 side) starting at each hole, bands 1.25 apart.
        if (cand[i].side < lastBand * 1.25f) continue;
        while (j < cand.size() && cand[j].side < cand[i].side * 2.2f) ++j;
        const size_t count = j - i;
        if (count < 30 || count > 400) continue;
        lastBand = cand[i].side;
        const float pitch = std::sqrt(cand[i].side * cand[j - 1].side);
        const float reach = 1.9f * pitch;
        // Neighbours: centres within about two pitches; the largest group wins.
        std::vector<int> group(count, -1);
        int best = -1, bestSize = 0, groups = 0;
        for (size_t s = 0; s < count; ++s) {
            if (group[s] >= 0) continue;
            std::vector<size_t> st{s};
            group[s] = groups;
            int size = 0;
            while (!st.empty()) {
                const size_t a = st.back();
                st.pop_back();
                ++size;
                for (size_t b = 0; b < count; ++b)
                    if (group[b] < 0 && std::fabs(cand[i + a].c->cx - cand[i + b].c->cx) < reach &&
                        std::fabs(cand[i + a].c->cy - cand[i + b].c->cy) < reach) {
                        group[b] = groups;
                        st.push_back(b);
                    }
            }
            if (size > bestSize) { bestSize = size; best = groups; }
            ++groups;
        }
        if (bestSize < 30) continue;
        std::fill(member.begin(), member.end(), 0);
        int minX = w, maxX = 0, minY = h, maxY = 0;
        for (size_t k = 0; k < count; ++k)
            if (group[k] == best) {
                const Component* c = cand[i + k].c;
                member[size_t(c->id)] = 1;
                minX = std::min(minX, c->minX); maxX = std::max(maxX, c->maxX);
                minY = std::min(minY, c->minY); maxY = std::max(maxY, c->maxY);
            }
        Extremes e;
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x) {
                const int l = label[size_t(y) * size_t(w) + size_t(x)];
                if (l && member[size_t(l)]) e.add(x, y);
            }
        if (e.any) out.push_back(e.quad(std::max(1.0f, 0.06f * pitch)));
    }
}

float pieces_of(const Quad& q) { return 1000.0f * (q.score - std::floor(q.score)); }

// Whether an outline shows its grid: 12 inner lines, or (a curled page
// bends some lines out of their cell's tolerance) six pieces in ten along
// the inner lines.
bool accepts(const Quad& q) { return int(q.score) >= kOutlineAccept || pieces_of(q) >= 90.0f; }

// Ranking of candidates. Among outlines that show 12 lines or more, the one showing
// more line pieces wins: a part of the grid (its right half, say) can line
// up a whole line more than the grid itself while showing fewer pieces.
bool better(const Quad& a, const Quad& b) {
    if (int(a.score) >= kOutlineAccept && int(b.score) >= kOutlineAccept && pieces_of(a) != pieces_of(b))
        return pieces_of(a) > pieces_of(b);
    return a.score > b.score || (a.score == b.score && a.area > b.area);
}

// The best candidate outline in a reduced copy; false when none is plausible.
bool search_outline(const Reduced& r, Quad& out, bool onPaper = false) {
    const size_t n = r.px.size();
    std::vector<uint8_t> ink(n), paper(n);
    for (size_t k = 0; k < n; ++k) {
        ink[k] = ink_at(r, k, onPaper);
        paper[k] = !ink[k];
    }
    std::vector<Quad> quads;
    std::vector<int> label;
    auto marks = label_components(ink, r.w, r.h, true, label);
    std::vector<const Component*> big;
    for (size_t k = 1; k < marks.size(); ++k) {
        const Component& c = marks[k];
        if (float(c.maxX - c.minX) >= 0.12f * float(std::min(r.w, r.h)) &&
            float(c.maxY - c.minY) >= 0.12f * float(std::min(r.w, r.h)))
            big.push_back(&c);
    }
    std::sort(big.begin(), big.end(), [](const Component* a, const Component* b) {
        return (a->maxX - a->minX) * (a->maxY - a->minY) > (b->maxX - b->minX) * (b->maxY - b->minY);
    });
    if (big.size() > 6) big.resize(6);
    for (const Component* c : big) {
        Extremes e;
        for (int y = c->minY; y <= c->maxY; ++y)
            for (int x = c->minX; x <= c->maxX; ++x)
                if (label[size_t(y) * size_t(r.w) + size_t(x)] == c->id) e.add(x, y);
        quads.push_back(e.quad(0));
        Quad fitted;
        if (border_fit(*c, label, r.w, quads.back(), fitted)) quads.push_back(fitted);
    }
    auto holes = label_components(paper, r.w, r.h, false, label);
    hole_clusters(holes, label, r.w, r.h, quads);
    // A neighbouring puzzle or crossword that touches the grid joins it into
    // one oblong outline: the squares at either end of an oblong are tried too.
    const size_t found = quads.size();
    for (size_t k = 0; k < found; ++k) {
        const Quad q = quads[k];
        const float wide = 0.5f * (std::hypot(q.xs[1] - q.xs[0], q.ys[1] - q.ys[0]) +
                                   std::hypot(q.xs[2] - q.xs[3], q.ys[2] - q.ys[3]));
        const float tall = 0.5f * (std::hypot(q.xs[3] - q.xs[0], q.ys[3] - q.ys[0]) +
                                   std::hypot(q.xs[2] - q.xs[1], q.ys[2] - q.ys[1]));
        if (wide > 1.3f * tall || tall > 1.3f * wide) {
            const bool across = wide > tall;
            const float f = across ? tall / wide : wide / tall;
            // Along the long sides: corner pairs (0, 1) and (3, 2) across, (0, 3) and (1, 2) down.
            const int a0 = 0, a1 = across ? 1 : 3, b0 = across ? 3 : 1, b1 = 2;
            for (int end = 0; end < 2; ++end) {
                const float t0 = end == 0 ? 0.0f : 1.0f - f, t1 = end == 0 ? f : 1.0f;
                Quad sub = q;
                auto at = [&](int p0, int p1, float t, float& x, float& y) {
                    x = q.xs[p0] + t * (q.xs[p1] - q.xs[p0]);
                    y = q.ys[p0] + t * (q.ys[p1] - q.ys[p0]);
                };
                at(a0, a1, t0, sub.xs[a0], sub.ys[a0]);
                at(a0, a1, t1, sub.xs[a1], sub.ys[a1]);
                at(b0, b1, t0, sub.xs[b0], sub.ys[b0]);
                at(b0, b1, t1, sub.xs[b1], sub.ys[b1]);
                quads.push_back(sub);
            }
        }
    }

    Quad* best = nullptr;
    for (Quad& q : quads) {
        if (!plausible(q, r.w, r.h)) continue;
        q.score = score_quad(r, q);
        // A grid cut by the picture's edge (a neighbouring puzzle half in
        // view) cannot be read whole: it yields to one inside the picture.
        int atEdge = 0;
        for (int k = 0; k < 4; ++k)
            atEdge += q.xs[k] <= 1 || q.ys[k] <= 1 || q.xs[k] >= float(r.w - 2) || q.ys[k] >= float(r.h - 2);
        if (atEdge >= 2) q.score -= 4;
        q.area = quad_area(q);
        if (g_dbg)
            std::printf("outline candidate (%.0f,%.0f) (%.0f,%.0f) (%.0f,%.0f) (%.0f,%.0f): %.3f inner lines\n",
                        double(q.xs[0] * r.scale), double(q.ys[0] * r.scale), double(q.xs[1] * r.scale),
                        double(q.ys[1] * r.scale), double(q.xs[2] * r.scale), double(q.ys[2] * r.scale),
                        double(q.xs[3] * r.scale), double(q.ys[3] * r.scale), double(q.score));
        if (!best || better(q, *best)) best = &q;
    }
    if (!best) return false;
    out = *best;
    // Close to a grid but short of its lines: a corner a little off moves the
    // lines near it out of their tolerance. Each corner is nudged while the
    // line pieces found keep growing.
    if (out.score >= 6.0f && out.score < float(kOutlineAccept)) {
        static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (float step : {3.0f, 2.0f, 1.0f}) {
            bool moved = true;
            for (int round = 0; round < 3 && moved; ++round) {
                moved = false;
                for (int k = 0; k < 4; ++k)
                    for (const auto& d : dirs) {
                        Quad t = out;
                        t.xs[k] += step * float(d[0]);
                        t.ys[k] += step * float(d[1]);
                        const float sc = score_quad(r, t);
                        if (sc > out.score) {
                            t.score = sc;
                            out = t;
                            moved = true;
                        }
                    }
            }
        }
        if (g_dbg) std::printf("outline nudged to %.3f inner lines\n", double(out.score));
    }
    return true;
}

}  // namespace

namespace {

Outline to_outline(const Quad& q, const Reduced& r) {
    Outline o;
    o.found = true;
    for (int k = 0; k < 4; ++k) {
        // Reduced pixel centres to full-size pixel positions.
        o.xs[k] = (q.xs[k] + 0.5f) * r.scale - 0.5f;
        o.ys[k] = (q.ys[k] + 0.5f) * r.scale - 0.5f;
    }
    o.lines = accepts(q) ? std::max(int(q.score), kOutlineAccept) : int(q.score);
    return o;
}

// A dark-ink grid not found against the neighbourhood is looked for against
// the paper's own level: a hard shadow across the page makes a false line
// along its edge at the neighbourhood's level.
// allLines: looked for unless every inner line already shows.
bool shadow_retry(Reduced& r, Quad& q, bool found, bool allLines = false) {
    if (found && accepts(q) && (!allLines || q.score >= 16.0f)) return true;
    make_paper(r);
    Quad p;
    if (g_dbg) std::printf("outline: looked for against the paper's level\n");
    if (search_outline(r, p, true) && (!found || p.score > q.score)) {
        q = p;
        return true;
    }
    return found;
}

// An outline may have a corner on a shadow's edge or the page's corner, or
// take in a column of handwriting beside a grid whose cells are all filled,
// and still line up many lines. Looked for again in the square around it, a
// cell's width wider on every side (the outline may have missed a row), the
// page beyond no longer joins the grid; the outline found there replaces it
// when it shows more lines, or as many with more of their pieces.
// r: the reduced copy q lies in; dark: ink is dark in grey.
void second_look(const uint8_t* grey, int w, int h, bool dark, const Reduced& r, Quad& q) {
    if (q.score < 4.0f) return;
    float x0, y0, x1, y1;
    outline_box(to_outline(q, r), x0, y0, x1, y1);
    const float side = std::max(x1 - x0, y1 - y0) * 1.25f;
    const int l = std::max(0, int((x0 + x1 - side) / 2)), t = std::max(0, int((y0 + y1 - side) / 2));
    const int rt = std::min(w, int((x0 + x1 + side) / 2) + 1), b = std::min(h, int((y0 + y1 + side) / 2) + 1);
    const int cw = rt - l, ch = b - t;
    // Nothing to leave out when the square is nearly the whole picture.
    if (cw < 40 || ch < 40 || float(cw) * float(ch) > 0.9f * float(w) * float(h)) return;
    Bytes crop(size_t(cw) * size_t(ch));
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const uint8_t v = grey[size_t(t + y) * size_t(w) + size_t(l + x)];
            crop[size_t(y) * size_t(cw) + size_t(x)] = dark ? v : uint8_t(255 - v);
        }
    Reduced rc;
    make_reduced(crop.data(), cw, ch, rc);
    Quad c;
    if (g_dbg) std::printf("outline: second look in %d,%d-%d,%d\n", l, t, rt, b);
    if (!shadow_retry(rc, c, search_outline(rc, c), true)) return;
    if (!(int(c.score) > int(q.score) || (int(c.score) == int(q.score) && pieces_of(c) > pieces_of(q)))) return;
    // A part of a grid whose cells are all filled can line up digits' strokes
    // for lines; the grid itself is not much smaller than the first outline.
    const float area = quad_area(c) * rc.scale * rc.scale / (quad_area(q) * r.scale * r.scale);
    if (g_dbg) std::printf("second look: %.3f inner lines, area %.2f of the first\n", double(c.score), double(area));
    if (area < 0.75f) return;
    // Crop's reduced pixels to the picture's, then to r's.
    for (int k = 0; k < 4; ++k) {
        q.xs[k] = ((c.xs[k] + 0.5f) * rc.scale + float(l)) / r.scale - 0.5f;
        q.ys[k] = ((c.ys[k] + 0.5f) * rc.scale + float(t)) / r.scale - 0.5f;
    }
    q.score = c.score;
    q.area = quad_area(q);
}

}  // namespace

float outline_paper_busy(const uint8_t* grey, int w, int h, const float xs[4], const float ys[4]) {
    Reduced r;
    make_reduced(grey, w, h, r);
    Quad q;
    for (int k = 0; k < 4; ++k) {
        q.xs[k] = (xs[k] + 0.5f) / r.scale - 0.5f;
        q.ys[k] = (ys[k] + 0.5f) / r.scale - 0.5f;
    }
    return paper_busy(r, q);
}

Outline find_grid_outline(const uint8_t* grey, int w, int h) {
    if (w < 40 || h < 40) return {};
    Reduced r;
    make_reduced(grey, w, h, r);
    Quad best;
    if (!shadow_retry(r, best, search_outline(r, best))) return {};
    return to_outline(best, r);
}

bool ink_is_dark(const uint8_t* grey, int w, int h, Outline* outline) {
    if (outline) *outline = Outline{};
    if (w < 40 || h < 40) return true;
    Reduced r;
    make_reduced(grey, w, h, r);
    // The grid's thin lines are ink: the polarity whose outline shows more
    // inner lines wins.
    Quad dark, light;
    bool fd = search_outline(r, dark);
    Reduced inv = r;
    for (uint8_t& v : inv.px) v = uint8_t(255 - v);
    for (float& m : inv.mean) m = 255.0f - m;
    // Nearly every line of a grid dark on light: a negative never shows
    // that many, so the other way is not searched.
    bool fl = fd && dark.score >= 15.0f ? false : search_outline(inv, light);
    if (!(fd && accepts(dark)) && !(fl && accepts(light))) fd = shadow_retry(r, dark, fd);
    if (fd) second_look(grey, w, h, true, r, dark);
    if (fl) second_look(grey, w, h, false, inv, light);
    // Lines over busy paper are a texture's (cloth under the page), not a grid's.
    auto plain = [](const Reduced& rr, const Quad& q, const char* way) {
        const float busy = paper_busy(rr, q);
        if (g_dbg) std::printf("paper beside the lines: %.3f busy %s\n", double(busy), way);
        return busy <= 0.25f;
    };
    fd = fd && plain(r, dark, "dark on light");
    fl = fl && plain(inv, light, "light on dark");
    const float sd = fd ? dark.score : 0, sl = fl ? light.score : 0;
    if (g_dbg) std::printf("polarity: outline with %.3f lines dark on light, %.3f light on dark\n", double(sd), double(sl));
    bool isDark;
    if (sd >= float(kOutlineAccept - 1) && sl >= float(kOutlineAccept - 1)) {
        // Both ways show a grid (a tight crop, where the cells' paper makes
        // a lattice of its own): the way whose lines are narrow ridges wins.
        const float nd = score_quad(r, dark, true), nl = score_quad(inv, light, true);
        if (g_dbg) std::printf("polarity: narrow lines %.3f dark on light, %.3f light on dark\n", double(nd), double(nl));
        isDark = nd >= nl;
    } else if (sd >= float(kOutlineAccept) || sl >= float(kOutlineAccept) || std::fabs(sd - sl) >= 2.0f) {
        isDark = sd >= sl;
    } else {
        // No grid stands out either way: ink is the rarer tail, pixels much
        // darker than their neighbourhood on paper, much lighter on a screen.
        size_t nd = 0, nl = 0;
        for (size_t k = 0; k < r.px.size(); ++k) {
            const float m = r.mean[k], v = float(r.px[k]);
            const float d = std::max(12.0f, 0.12f * std::max(m, 255.0f - m));
            nd += v < m - d;
            nl += v > m + d;
        }
        if (g_dbg) std::printf("polarity: %zu pixels darker, %zu lighter than around them\n", nd, nl);
        isDark = nl <= nd;
    }
    if (outline && (isDark ? fd : fl)) *outline = to_outline(isDark ? dark : light, isDark ? r : inv);
    return isDark;
}

// Renders photographs and screenshots of Sudoku grids with their truth, for
// training and testing the recogniser. Deterministic from the seed (on one
// machine with one set of fonts): picture i uses the seed (seed, i).
//
//   ocr_make_pictures OUTDIR [--seed S] [--count N] [--start K]
//                     [--fonts train|held|all] [--min-side A] [--max-side B] [--clean 1] [--jpeg 1]
//                     [--real 1]
//
// --real 1 adds what real photos show, each picture some of it: defocus and
// motion blur, dim light, ink close to the paper's grey, JPEG quality 30, a
// small noisy sensor, a page of text around the grid, a neighbouring puzzle
// or crossword touching it, strong keystone and page curl, coloured print.
// Those choices come from a stream of their own, so the other pictures of a
// seed stay as they were.
//
// Writes OUTDIR/p<seed>_<i>.{png,jpg} and .json with the clues, region map,
// X flag, grid corners and font.
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace {

// The random stream behind every choice in a picture. Each call advances g, so adding, removing or
// reordering draws changes all that is drawn after them from the same stream.
struct Rng {
    std::mt19937_64 g;
    explicit Rng(uint64_t s) : g(s) {}
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result can be 0 but never reaches 1, so chance(0) is always false and chance(1) always true.
    double uni() { return double(g() >> 11) * 0x1.0p-53; }
    double uni(double a, double b) { return a + (b - a) * uni(); }
    // Needs a <= b. range(0, 3) takes the remainder by 4 and so gives 0, 1, 2 or 3.
    int range(int a, int b) { return a + int(g() % uint64_t(b - a + 1)); }  // inclusive
    bool chance(double p) { return uni() < p; }
    double normal() {  // Box-Muller
        // The floor of 1e-12 keeps the logarithm finite when uni returns 0; it also limits the
        // result to about 7.4 either way.
        const double u = std::max(uni(), 1e-12), v = uni();
        return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
    }
};

struct FontChoice {
    const char* family;
    bool held;
};
// Print faces from Debian's font packages. The held-out faces never reach the
// trainer; the evaluation reports them apart.
const FontChoice kFonts[] = {
    {"DejaVu Sans", false}, {"DejaVu Serif", false}, {"DejaVu Sans Mono", false}, {"DejaVu Sans Condensed", false},
    {"Liberation Sans", false}, {"Liberation Serif", false}, {"Liberation Mono", false}, {"FreeSans", false},
    {"FreeSerif", false}, {"FreeMono", false}, {"Carlito", false}, {"Open Sans", false},
    {"Linux Libertine O", false}, {"Noto Sans CJK SC", false}, {"Noto Serif CJK SC", false},
    {"DejaVu Serif Condensed", false},
    {"Lato", true}, {"Caladea", true}, {"Linux Biolinum O", true}, {"Cantarell", true},
};
// The drawing helpers pick faces by an index below this number, so the first 16 entries of kFonts
// must be the ones not held out. Keep the count and the order in step when adding a font.
constexpr int kTrainFonts = 16;

// ---- puzzles ----

using Grid = std::array<int, 81>;

// Random connected regions of nine cells: start from the boxes and swap
// neighbouring cells between regions while both stay connected.
bool connected(const Grid& reg, int id) {
    // Counts the region's cells and remembers the first, then floods from there through side
    // neighbours. The region is in one piece when the flood reaches as many cells as were counted.
    int start = -1, total = 0;
    for (int i = 0; i < 81; ++i)
        if (reg[size_t(i)] == id) { ++total; if (start < 0) start = i; }
    // A region without cells counts as not connected.
    if (start < 0) return false;
    bool seen[81] = {};
    int stack[81], sp = 0, n = 0;
    // Cells are marked as seen when pushed, not when popped, so each enters the stack at most once
    // and 81 places are enough.
    stack[sp++] = start;
    seen[start] = true;
    while (sp) {
        const int k = stack[--sp];
        ++n;
        const int r = k / 9, c = k % 9;
        // -1 stands for a neighbour beyond the edge. The column test stops a wrap to the previous
        // row: cell 9 is at column 0, so cell 8 is not its neighbour.
        const int nb[4] = {c > 0 ? k - 1 : -1, c < 8 ? k + 1 : -1, r > 0 ? k - 9 : -1, r < 8 ? k + 9 : -1};
        for (int q : nb)
            if (q >= 0 && !seen[q] && reg[size_t(q)] == id) { seen[q] = true; stack[sp++] = q; }
    }
    return n == total;
}

Grid random_regions(Rng& rng, int swaps) {
    Grid reg;
    // Numbers the boxes 0 to 8 from the top left: cell 40 gives (40 / 27) * 3 + 4 / 3 = 3 + 1 = 4,
    // the centre box.
    for (int i = 0; i < 81; ++i) reg[size_t(i)] = (i / 27) * 3 + (i % 9) / 3;
    // swaps counts down with each success while s counts attempts, so the limit shrinks too: 10
    // swaps start with 400 attempts and after one success have 360 in total. With 0 swaps the
    // plain boxes come back and nothing is drawn from rng.
    for (int s = 0; s < swaps * 40 && swaps > 0; ++s) {
        const int a = rng.range(0, 80);
        const int r = a / 9, c = a % 9;
        const int nb[4] = {c > 0 ? a - 1 : -1, c < 8 ? a + 1 : -1, r > 0 ? a - 9 : -1, r < 8 ? a + 9 : -1};
        // A direction that leaves the grid or stays in the same region uses up the attempt.
        const int b = nb[rng.range(0, 3)];
        if (b < 0 || reg[size_t(b)] == reg[size_t(a)]) continue;
        const int A = reg[size_t(a)], B = reg[size_t(b)];
        // Give a to B and some other cell of B (bordering A) to A.
        std::vector<int> cand;
        // b is left out of the candidates, and touching a does not count as touching A, since a is
        // about to leave that region.
        for (int k = 0; k < 81; ++k) {
            if (reg[size_t(k)] != B || k == b) continue;
            const int kr = k / 9, kc = k % 9;
            const int kn[4] = {kc > 0 ? k - 1 : -1, kc < 8 ? k + 1 : -1, kr > 0 ? k - 9 : -1, kr < 8 ? k + 9 : -1};
            for (int q : kn)
                if (q >= 0 && q != a && reg[size_t(q)] == A) { cand.push_back(k); break; }
        }
        if (cand.empty()) continue;
        const int d = cand[size_t(rng.range(0, int(cand.size()) - 1))];
        // Both moves are made on a copy and tested together, because either region may only be
        // whole after the exchange. One cell goes each way, so both regions keep nine cells.
        Grid t = reg;
        t[size_t(a)] = B;
        t[size_t(d)] = A;
        if (connected(t, A) && connected(t, B)) { reg = t; --swaps; }
    }
    return reg;
}

// Fills an empty grid with a random valid solution by backtracking. The masks hold one bit per
// digit already placed in each row, column, region and diagonal, and must agree with g, so cells
// are changed through set alone. make_picture initialises the leading fields by position, so their
// order matters, and the region map is a reference that has to outlive the solver.
struct Solver {
    const Grid& reg;
    bool diag;
    Grid g{};
    long nodes = 0;
    Rng& rng;
    int row[9] = {}, col[9] = {}, box[9] = {}, dia[2] = {};
    int used(int i) const {
        // Joins the masks of all units the cell belongs to; bit d is set if digit d is taken. The
        // centre, cell 40, has r = c = 4 and r + c = 8 and so obeys both diagonals.
        const int r = i / 9, c = i % 9;
        int m = row[r] | col[c] | box[reg[size_t(i)]];
        if (diag && r == c) m |= dia[0];
        if (diag && r + c == 8) m |= dia[1];
        return m;
    }
    void set(int i, int d, bool on) {
        // Places or removes a digit in the grid and its masks together. Removal clears the bit
        // without looking at the cell, so it must be given the digit that was placed there.
        const int r = i / 9, c = i % 9, bit = 1 << d;
        auto f = [&](int& m) { m = on ? (m | bit) : (m & ~bit); };
        f(row[r]); f(col[c]); f(box[reg[size_t(i)]]);
        if (diag && r == c) f(dia[0]);
        if (diag && r + c == 8) f(dia[1]);
        g[size_t(i)] = on ? d : 0;
    }
    bool fill() {
        // Bounds the search. nodes is never reset, so once past the limit every further call fails
        // at once, the whole search unwinds and the caller tries new regions.
        if (++nodes > 200000) return false;
        int best = -1, bestN = 10, bestMask = 0;
        for (int i = 0; i < 81; ++i) {
            if (g[size_t(i)]) continue;
            // 0x3fe has bits 1 to 9 set. With digits 1 to 7 taken, mask 0xfe, the result is 0x300:
            // 8 and 9 are left.
            const int free = ~used(i) & 0x3fe;
            const int n = __builtin_popcount(unsigned(free));
            // An empty cell with no digit left makes this branch hopeless, so it ends before
            // anything more is placed.
            if (n == 0) return false;
            // Branches on the cell with the fewest digits left, which keeps the search tree small;
            // on a tie the first cell wins.
            if (n < bestN) { bestN = n; best = i; bestMask = free; }
        }
        if (best < 0) return true;
        int opts[9], n = 0;
        for (int d = 1; d <= 9; ++d)
            if (bestMask & (1 << d)) opts[n++] = d;
        // Shuffles the candidates in place. Without it the digits would be tried in rising order
        // and the solutions would lose their variety.
        for (int k = n - 1; k > 0; --k) std::swap(opts[k], opts[rng.range(0, k)]);
        for (int k = 0; k < n; ++k) {
            set(best, opts[k], true);
            // Success returns without undoing anything, so g holds the full solution; only failed
            // digits are taken back.
            if (fill()) return true;
            set(best, opts[k], false);
        }
        return false;
    }
};

// ---- drawing helpers ----

QColor jitter(Rng& rng, QColor c, int amount) {
    auto j = [&](int v) { return std::clamp(v + rng.range(-amount, amount), 0, 255); };
    return QColor(j(c.red()), j(c.green()), j(c.blue()));
}

const char* kWords[] = {"Sudoku", "puzzle", "Monday", "solution", "page", "daily", "easy", "hard", "fiendish",
                        "crossword", "the", "and", "of", "weather", "sport", "news", "No.", "2024", "Fill",
                        "every", "row", "column", "box", "digits", "1", "to", "9", "once", "tomorrow", "answers"};

void draw_clutter(QPainter& p, Rng& rng, double S, QColor ink) {
    // Text lines, rules and boxes around the grid, in grid coordinates.
    const int blocks = rng.range(0, 5);
    for (int b = 0; b < blocks; ++b) {
        QFont f(kFonts[rng.range(0, kTrainFonts - 1)].family);
        f.setPixelSize(int(S * rng.uni(0.025, 0.07)));
        f.setBold(rng.chance(0.3));
        p.setFont(f);
        p.setPen(jitter(rng, ink, 30));
        const int side = rng.range(0, 3);
        // Line spacing follows the font size. For text above the grid, the start is raised by the
        // whole height of the block, so the last baseline still stays clear of the top edge.
        const double lh = f.pixelSize() * 1.3;
        const int lines = rng.range(1, 6);
        double x0, y0;
        switch (side) {
            case 0: x0 = rng.uni(-0.3, 0.6) * S; y0 = -rng.uni(0.04, 0.35) * S - lines * lh; break;
            case 1: x0 = rng.uni(-0.3, 0.6) * S; y0 = S + rng.uni(0.04, 0.3) * S; break;
            case 2: x0 = -rng.uni(0.5, 1.0) * S; y0 = rng.uni(0, 0.8) * S; break;
            default: x0 = S + rng.uni(0.04, 0.1) * S; y0 = rng.uni(0, 0.8) * S; break;
        }
        const QFontMetricsF fm(f);
        // The grid with a margin of 3 percent on every side; a line of text whose box touches it
        // is left out whole.
        const QRectF grid(-0.03 * S, -0.03 * S, 1.06 * S, 1.06 * S);
        for (int l = 0; l < lines; ++l) {
            std::string s;
            const int words = rng.range(2, 9);
            for (int k = 0; k < words; ++k) {
                // Words are drawn from the stream before the line's place is tested, so a line
                // that is left out uses as many values as one that is printed.
                s += kWords[rng.range(0, int(sizeof kWords / sizeof *kWords) - 1)];
                s += ' ';
            }
            const QString text = QString::fromStdString(s);
            const double tw = fm.horizontalAdvance(text);
            // Left-hand text ends before the grid; nothing is printed over it.
            const double x = side == 2 ? -0.04 * S - tw : x0;
            const QRectF r(x, y0 + l * lh - fm.ascent(), tw, fm.height());
            if (r.intersects(grid)) continue;
            p.drawText(QPointF(x, y0 + l * lh), text);
        }
    }
    // A rule across the page; the app's crop usually cuts such lines off.
    if (rng.chance(0.15)) {
        p.setPen(QPen(jitter(rng, ink, 20), S * rng.uni(0.002, 0.008)));
        const double y = rng.chance(0.5) ? -rng.uni(0.12, 0.3) * S : S + rng.uni(0.12, 0.3) * S;
        p.drawLine(QPointF(-rng.uni(0, 0.5) * S, y), QPointF(S * rng.uni(1.0, 1.5), y));
    }
    if (rng.chance(0.25)) {
        p.setPen(QPen(jitter(rng, ink, 20), S * rng.uni(0.002, 0.006)));
        const double x = S + rng.uni(0.05, 0.15) * S;
        p.drawRect(QRectF(x, rng.uni(0, 0.5) * S, S * rng.uni(0.2, 0.5), S * rng.uni(0.2, 0.5)));
    }
}

// A page of text: rows of words all around the grid, none over it.
void draw_text_page(QPainter& p, Rng& rng, double S, QColor ink) {
    QFont f(kFonts[rng.range(0, kTrainFonts - 1)].family);
    f.setPixelSize(int(S * rng.uni(0.025, 0.045)));
    p.setFont(f);
    p.setPen(ink);
    const QFontMetricsF fm(f);
    const double lh = f.pixelSize() * 1.35, gap = S * rng.uni(0.02, 0.06);
    // The grid widened by the gap. A word touching it is not printed, but x still moves on by its
    // width, so the row continues on the far side as if it ran behind the grid.
    const QRectF keepOut(-gap, -gap, S + 2 * gap, S + 2 * gap);
    // The rows reach 1.3 grid sides beyond each edge, enough to surround a grid that fills less
    // than half the picture; the painter clips what falls outside.
    for (double y = -1.3 * S; y < 2.3 * S; y += lh) {
        double x = -1.3 * S;
        while (x < 2.3 * S) {
            const QString word = QString::fromLatin1(kWords[rng.range(0, int(sizeof kWords / sizeof *kWords) - 1)]);
            const double tw = fm.horizontalAdvance(word);
            const QRectF r(x, y - fm.ascent(), tw, fm.height());
            if (!r.intersects(keepOut)) p.drawText(QPointF(x, y), word);
            x += tw + fm.horizontalAdvance(QLatin1Char(' '));
        }
    }
}

// Another puzzle beside the grid, touching it or nearly: a 9 x 9 grid with
// a few digits, or a crossword with black squares.
void draw_neighbour(QPainter& p, Rng& rng, double S, QColor ink, QColor lineCol, const QFont& font) {
    // Half of the neighbours share an edge with the grid, with no gap at all; the rest stand 0.5
    // to 4 percent of its side away.
    const double gap = rng.chance(0.5) ? 0.0 : S * rng.uni(0.005, 0.04);
    const int side = rng.range(0, 3);
    // Sides 0 to 3 are right, left, below and above. With S = 900 and a gap of 18, side 1 moves
    // the origin to x = -918, so the neighbour ends 18 units before the grid.
    const double dx = side == 0 ? S + gap : side == 1 ? -S - gap : 0, dy = side == 2 ? S + gap : side == 3 ? -S - gap : 0;
    const bool crossword = rng.chance(0.5);
    const int n = crossword ? rng.range(11, 15) : 9;
    const double c = S / n;
    // save and restore confine the shifted origin, the pens and the font to this function; the
    // caller goes on drawing in grid coordinates.
    p.save();
    p.translate(dx, dy);
    if (crossword)
        for (int i = 0; i < n * n; ++i)
            if (rng.chance(0.18)) p.fillRect(QRectF((i % n) * c, (i / n) * c, c, c), ink);
    p.setPen(QPen(lineCol, S * rng.uni(0.002, 0.004)));
    for (int k = 0; k <= n; ++k) {
        p.drawLine(QPointF(k * c, 0), QPointF(k * c, S));
        p.drawLine(QPointF(0, k * c), QPointF(S, k * c));
    }
    p.setPen(QPen(lineCol, S * rng.uni(0.006, 0.012)));
    p.drawRect(QRectF(0, 0, S, S));
    if (!crossword) {
        QFont f = font;
        f.setPixelSize(int(c * 0.7));
        p.setFont(f);
        p.setPen(ink);
        for (int i = 0; i < 81; ++i)
            if (rng.chance(0.3))
                p.drawText(QRectF((i % 9) * c, (i / 9) * c, c, c), Qt::AlignCenter, QString::number(rng.range(1, 9)));
    }
    p.restore();
}

// Motion blur: a box along one direction only.
void line_blur(QImage& img, int radius, bool horizontal) {
    if (radius <= 0) return;
    const int w = img.width(), h = img.height();
    // The sums read from a copy, since pixels already blurred in img would otherwise feed into the
    // next ones.
    QImage src = img.copy();
    for (int y = 0; y < h; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int sum[3] = {0, 0, 0}, n = 0;
            for (int k = -radius; k <= radius; ++k) {
                // Positions past the edge repeat the border pixel, so n is always 2 * radius + 1
                // and the edges do not darken.
                const int xx = horizontal ? std::clamp(x + k, 0, w - 1) : x, yy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                const uint32_t v = reinterpret_cast<const uint32_t*>(src.constScanLine(yy))[xx];
                sum[0] += (v >> 16) & 255; sum[1] += (v >> 8) & 255; sum[2] += v & 255; ++n;
            }
            out[x] = 0xff000000u | uint32_t(sum[0] / n) << 16 | uint32_t(sum[1] / n) << 8 | uint32_t(sum[2] / n);
        }
    }
}

// Averages over a square in two passes, across and then down, which gives nearly the same result
// for far fewer reads: at radius 3, 14 per pixel instead of 49. A radius of 0 or less leaves the
// image alone.
void box_blur(QImage& img, int radius) {
    if (radius <= 0) return;
    const int w = img.width(), h = img.height();
    std::vector<uint32_t> tmp(size_t(w) * h);
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y) {
            const uint32_t* src = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                int s[3] = {0, 0, 0}, n = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int xx = std::clamp(pass == 0 ? x + k : x, 0, w - 1);
                    const int yy = std::clamp(pass == 0 ? y : y + k, 0, h - 1);
                    const uint32_t v = pass == 0 ? src[xx] : reinterpret_cast<const uint32_t*>(img.constScanLine(yy))[x];
                    s[0] += (v >> 16) & 255; s[1] += (v >> 8) & 255; s[2] += v & 255; ++n;
                }
                tmp[size_t(y) * w + x] = 0xff000000u | uint32_t(s[0] / n) << 16 | uint32_t(s[1] / n) << 8 | uint32_t(s[2] / n);
            }
        }
        // Copied back only when the pass is complete: the rows of a pass must all read unblurred
        // input, and the second pass must read the output of the first.
        for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), &tmp[size_t(y) * w], size_t(w) * 4);
    }
}

struct Options {
    std::string out;
    uint64_t seed = 1;
    int count = 10, start = 0;
    std::string fonts = "train";
    int minSide = 600, maxSide = 1400;
    bool clean = false;  // flat light, square to the camera, no noise, blur or bend
    bool jpeg = false;   // every picture as JPEG (small files for fixtures)
    bool real = false;   // what real photos show (see the top of the file)
};

// The real-photo effects of one picture.
struct RealLook {
    // Every flag starts off, so a default RealLook changes nothing and make_picture can test the
    // fields without asking whether --real was given.
    bool on = false, lowContrast = false, coloured = false, textPage = false, neighbour = false, keystone = false,
         dim = false, defocus = false, motion = false, q30 = false, sensor = false;
    double curl = 0;
};

RealLook real_look(const Options& o, int index, bool screen, Rng& rr) {
    RealLook l;
    // Screens and clean pictures get no effects, and this return takes no value from rr.
    if (!o.real || screen || o.clean) return l;
    l.on = true;
    l.lowContrast = rr.chance(0.2);
    // Low contrast rules out coloured print, as defocus rules out motion blur below. The second
    // draw is skipped when the first effect is on, so the number of values used varies from
    // picture to picture.
    l.coloured = !l.lowContrast && rr.chance(0.15);
    l.textPage = rr.chance(0.4);
    l.neighbour = rr.chance(0.3);
    l.keystone = rr.chance(0.3);
    l.dim = rr.chance(0.3);
    l.defocus = rr.chance(0.25);
    l.motion = !l.defocus && rr.chance(0.15);
    l.q30 = rr.chance(0.3);
    l.sensor = rr.chance(0.2);
    l.curl = rr.chance(0.5) ? rr.uni(-0.03, 0.03) : 0.0;
    (void)index;
    return l;
}

// Makes one picture from start to end: kind, solution and clues, then the placement of the grid,
// the drawing in grid coordinates, the camera effects on the pixels, and last the image and its
// truth file. The order is fixed by the random stream and by the data: corners are taken after
// drawing and moved with the bend, and pixels are only edited once the painter has ended.
void make_picture(const Options& o, int index) {
    // The seed depends on nothing but the run's seed and the index, so --start can remake one
    // picture without those before it.
    Rng rng(o.seed * 1000003ULL + uint64_t(index) * 7919ULL + 17);
    // Kind: classic, jigsaw, x, jigsaw_x.
    const double kr = rng.uni();
    // One draw settles both flags: below 0.5 classic, up to 0.75 jigsaw, up to 0.9 x, and the rest
    // both. A draw of 0.8 gives an x picture with plain boxes.
    const bool jigsaw = kr >= 0.5 && kr < 0.75 ? true : kr >= 0.9;
    const bool xk = (kr >= 0.75);
    const std::string kind = jigsaw ? (xk ? "jigsaw_x" : "jigsaw") : (xk ? "x" : "classic");
    const bool screen = rng.chance(0.12);
    const bool clean = o.clean;
    // Holds the --real choices. Values for a new effect belong in this stream, so that pictures
    // made without the option do not change.
    Rng rr(o.seed * 7777ULL + uint64_t(index) * 31ULL + 5);
    const RealLook look = real_look(o, index, screen, rr);

    Grid reg;
    Grid sol{};
    // Repeats with fresh regions until a solution is found, since some region maps, above all with
    // diagonals, may have none within the solver's limit.
    for (int attempt = 0;; ++attempt) {
        reg = jigsaw ? random_regions(rng, rng.range(8, 30)) : random_regions(rng, 0);
        Solver s{reg, xk, {}, 0, rng};
        if (s.fill()) { sol = s.g; break; }
    }
    Grid clues{};
    // Each cell keeps its digit with this chance, so between about 18 and 36 clues are expected.
    // They need not lead to a single solution; the recogniser only has to read them.
    const double density = rng.uni(0.22, 0.45);
    for (int i = 0; i < 81; ++i)
        if (rng.chance(density)) clues[size_t(i)] = sol[size_t(i)];

    // Font.
    std::vector<int> pool;
    // Comparing the two truths picks both sets with one test: held takes the faces marked true,
    // train those marked false.
    for (int k = 0; k < int(sizeof kFonts / sizeof *kFonts); ++k)
        if (o.fonts == "all" || (o.fonts == "held") == kFonts[k].held) pool.push_back(k);
    const FontChoice& fc = kFonts[pool[size_t(rng.range(0, int(pool.size()) - 1))]];
    QFont font(fc.family);
    font.setBold(rng.chance(0.4));
    font.setItalic(rng.chance(0.15));
    font.setHintingPreference(QFont::PreferNoHinting);

    // Picture size and grid placement. The app reads the square the user
    // frames over just the grid ("tighter is better"), so pictures are
    // square with a small margin around a grid that may be turned or
    // foreshortened inside it.
    const int drawnSide = rng.range(o.minSide, o.maxSide);
    const int side = look.sensor ? rr.range(480, 640) : drawnSide;
    const int W = side, H = side;
    // Everything is drawn on a grid 900 units wide, 100 to a cell, whatever the picture's size; T
    // takes these units to pixels.
    const double S = 900.0;
    const double rot = screen || clean ? 0.0 : (rng.chance(0.3) ? 0.0 : std::clamp(rng.normal() * 2.0, -5.0, 5.0)) * M_PI / 180.0;
    // The drawn values are taken from rng even where a real effect replaces them below, so the
    // replacement itself does not shift the draws that follow.
    const double drawnPersp = screen || clean ? 0.0 : (rng.chance(0.35) ? 0.0 : rng.uni(0.0, 0.03));
    const double drawnFill = screen ? rng.uni(0.86, 0.98) : rng.uni(0.8, 0.97);
    // A whole photo rather than the framed square: the page shows around the grid.
    const double persp = look.keystone ? rr.uni(0.04, 0.09) : drawnPersp;
    const double fill = look.on ? rr.uni(0.45, 0.8) : drawnFill;
    // A turned square needs |cos| + |sin| times its side, and the corner shifts may add persp on
    // both ends, so g is the largest side that keeps to the fill. A side of 1000 with fill 0.9
    // gives 900 when square to the camera, and about 849 with persp 0.03.
    const double g = side * fill / (std::fabs(std::cos(rot)) + std::fabs(std::sin(rot)) + 2 * persp);
    const double slack = side - g * (std::fabs(std::cos(rot)) + std::fabs(std::sin(rot)) + 2 * persp);
    // The slack is the room left over, and the centre moves by at most half of it, so the corners
    // stay inside the picture.
    const double cx = W * 0.5 + rng.uni(-0.5, 0.5) * slack, cy = H * 0.5 + rng.uni(-0.5, 0.5) * slack;
    QPolygonF quad;
    // Clockwise from the top left, the order squareToQuad expects; the truth corners below use the
    // same table.
    const double base[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    for (auto& b : base) {
        double x = b[0] * g, y = b[1] * g;
        const double xr = x * std::cos(rot) - y * std::sin(rot), yr = x * std::sin(rot) + y * std::cos(rot);
        quad << QPointF(cx + xr + rng.uni(-1, 1) * persp * g, cy + yr + rng.uni(-1, 1) * persp * g);
    }
    QTransform sq;
    QTransform::squareToQuad(quad, sq);
    // Qt applies the left factor first: grid units shrink to the unit square, which then goes to
    // the four corners.
    const QTransform T = QTransform::fromScale(1.0 / S, 1.0 / S) * sq;

    // Colours.
    const int paperLevel = rng.range(228, 255);
    QColor paper = screen ? QColor(rng.range(15, 50), rng.range(15, 50), rng.range(20, 60))
                          : QColor(paperLevel, paperLevel - rng.range(0, 8), paperLevel - rng.range(0, 20));
    QColor ink = screen ? QColor(rng.range(200, 255), rng.range(200, 255), rng.range(200, 255))
                        : (rng.chance(0.8) ? QColor(rng.range(0, 50), rng.range(0, 50), rng.range(0, 50))
                                           : QColor(rng.range(0, 40), rng.range(0, 40), rng.range(60, 120)));
    QColor lineCol = screen ? QColor(rng.range(120, 220), rng.range(120, 220), rng.range(120, 220))
                            : jitter(rng, ink, 20);
    // These looks replace the paper or ink chosen above and draw from rr. They come before
    // anything is painted, as the page, text, digits and lines all use the colours.
    if (look.lowContrast) {
        // Grey ink on grey paper: 95 to 110 on about 140.
        const int pl = rr.range(132, 150), il = rr.range(95, 110);
        paper = QColor(pl, pl, pl - rr.range(0, 6));
        ink = QColor(il, il, il);
        lineCol = jitter(rr, ink, 6);
    } else if (look.coloured) {
        ink = QColor::fromHsvF(rr.uni(0, 1), rr.uni(0.6, 1.0), rr.uni(0.3, 0.55));
        lineCol = jitter(rr, ink, 15);
    }

    // In this format a pixel is one 32-bit word, 0xffRRGGBB; the blur, bend and noise steps read
    // and write the rows as such words.
    QImage img(W, H, QImage::Format_RGB32);
    // A table or desk around the page: dim and only slightly coloured.
    img.fill(screen ? paper : jitter(rng, QColor::fromRgb(0x808080).darker(100 + rng.range(-40, 150)), 12));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setTransform(T);
    // The page: larger than the grid, perhaps running off the picture.
    if (!screen) {
        const double m = rng.uni(0.15, 0.5);
        // The left and top edges lie m to m + 0.3 grid sides outside the grid. The extra 0.6 in
        // the size then leaves at least m + 0.3 on the right and below, so the paper always
        // surrounds the grid.
        const QRectF page(-m * S - rng.uni(0, 0.3) * S, -m * S - rng.uni(0, 0.3) * S, S * (1 + 2 * m + 0.6),
                          S * (1 + 2 * m + 0.6));
        // Real photos show the grid smaller, so the page grows by a grid side all round to reach
        // further across the picture.
        p.fillRect(look.on ? page.adjusted(-S, -S, S, S) : page, paper);
        if (look.textPage) draw_text_page(p, rr, S, ink);
        else draw_clutter(p, rng, S, ink);
        if (look.neighbour) draw_neighbour(p, rr, S, ink, lineCol, font);
    }
    const double cs = S / 9.0;
    // Cell fills: region colours, X shading.
    const bool colourRegions = jigsaw && rng.chance(0.5);
    // A jigsaw without region colours always gets walls, so at least one of the two cues shows its
    // regions.
    const bool wallRegions = jigsaw && (!colourRegions || rng.chance(0.6));
    if (colourRegions) {
        // Four pastel colours, neighbouring regions different.
        QColor pal[4];
        for (auto& c : pal) {
            const double hue = rng.uni(0, 360);
            c = QColor::fromHsvF(hue / 360.0, screen ? rng.uni(0.4, 0.7) : rng.uni(0.12, 0.35),
                                 screen ? rng.uni(0.25, 0.4) : rng.uni(0.9, 1.0));
        }
        int col[9];
        // Regions are coloured in rising order, and only neighbours with a lower number are looked
        // at, since the others have no colour yet.
        for (int r = 0; r < 9; ++r) {
            bool used[4] = {};
            for (int i = 0; i < 81; ++i) {
                if (reg[size_t(i)] != r) continue;
                const int ri = i / 9, ci = i % 9;
                const int nb[4] = {ci > 0 ? i - 1 : -1, ci < 8 ? i + 1 : -1, ri > 0 ? i - 9 : -1, ri < 8 ? i + 9 : -1};
                for (int q : nb)
                    if (q >= 0 && reg[size_t(q)] < r) used[col[reg[size_t(q)]]] = true;
            }
            int c = rng.range(0, 3);
            // Starts at a random colour and steps past those in use, wrapping around: with 3 and 0
            // taken, a start at 3 ends on 1.
            for (int k = 0; k < 4 && used[c]; ++k) c = (c + 1) % 4;
            col[r] = c;
        }
        for (int i = 0; i < 81; ++i)
            p.fillRect(QRectF((i % 9) * cs, (i / 9) * cs, cs, cs), pal[col[reg[size_t(i)]]]);
    }
    std::string xShade = "none";
    if (xk) {
        const bool greyShade = !screen && rng.chance(0.5);
        xShade = screen ? "screen" : greyShade ? "grey" : "colour";
        QColor shade = screen ? paper.lighter(rng.range(150, 220))
                              : (greyShade ? QColor(rng.range(195, 225), rng.range(195, 225), rng.range(195, 225))
                                           : QColor::fromHsvF(rng.uni(0, 1), rng.uni(0.2, 0.45), rng.uni(0.8, 0.95)));
        // Painted after the region colours and before marks, digits and lines, so the shade covers
        // the diagonal cells without hiding what is printed on them.
        for (int i = 0; i < 81; ++i) {
            const int r = i / 9, c = i % 9;
            if (r == c || r + c == 8) p.fillRect(QRectF(c * cs, r * cs, cs, cs), shade);
        }
    }
    // Pencil marks in some empty cells.
    if (!screen && rng.chance(0.25)) {
        QFont pf(kFonts[rng.range(0, kTrainFonts - 1)].family);
        pf.setPixelSize(int(cs * rng.uni(0.2, 0.3)));
        p.setFont(pf);
        p.setPen(QColor(rng.range(90, 150), rng.range(90, 150), rng.range(90, 150)));
        for (int i = 0; i < 81; ++i) {
            if (clues[size_t(i)] || !rng.chance(0.25)) continue;
            const int n = rng.range(1, 4);
            for (int k = 0; k < n; ++k) {
                // The marks sit in two columns and two rows, k % 2 across and k / 2 down. With
                // cells of 100 units, the fourth mark, k = 3, starts 77 across with its baseline
                // 90 down.
                const double px = (i % 9) * cs + cs * (0.15 + 0.7 * (k % 2)) - cs * 0.08;
                const double py = (i / 9) * cs + cs * (0.3 + 0.6 * (k / 2));
                p.drawText(QPointF(px, py), QString::number(rng.range(1, 9)));
            }
        }
    }
    // Digits.
    // Printed clues fill about half to two thirds of the cell height.
    font.setPixelSize(int(cs * rng.uni(0.64, 0.9)));
    p.setFont(font);
    p.setPen(ink);
    const QFontMetricsF fm(font);
    for (int i = 0; i < 81; ++i) {
        if (!clues[size_t(i)]) continue;
        const QString s = QString::number(clues[size_t(i)]);
        // The box of the glyph's own ink, relative to the baseline start. Subtracting its centre
        // puts the visible digit in the cell's middle whatever the font's side bearings and line
        // height, apart from a shift of up to 5 percent.
        const QRectF tb = fm.tightBoundingRect(s);
        const double ccx = (i % 9 + 0.5) * cs + rng.uni(-0.05, 0.05) * cs;
        const double ccy = (i / 9 + 0.5) * cs + rng.uni(-0.05, 0.05) * cs;
        p.drawText(QPointF(ccx - tb.center().x(), ccy - tb.center().y()), s);
    }
    // Lines.
    // At least about one picture pixel wide: a thinner line would print as
    // a faint grey trace that no threshold of ink can see.
    const double thin = std::max(cs * (screen ? rng.uni(0.012, 0.03) : rng.uni(0.012, 0.04)), 1.3 * S / g);
    // In 15 percent of pictures the box lines are no heavier than the cell lines, so the
    // recogniser cannot count on a difference.
    const double thick = rng.chance(0.15) ? thin : cs * rng.uni(0.04, 0.09);
    const double wall = cs * rng.uni(0.06, 0.12);
    QColor thinCol = rng.chance(0.15) && !screen ? QColor(rng.range(40, 90), rng.range(40, 90), rng.range(40, 90))
                                                 : lineCol;
    p.setPen(QPen(thinCol, thin, Qt::SolidLine, Qt::FlatCap));
    for (int k = 1; k < 9; ++k) {
        if (!jigsaw && k % 3 == 0) continue;
        p.drawLine(QPointF(k * cs, 0), QPointF(k * cs, S));
        p.drawLine(QPointF(0, k * cs), QPointF(S, k * cs));
    }
    if (!jigsaw) {
        p.setPen(QPen(lineCol, thick, Qt::SolidLine, Qt::FlatCap));
        for (int k = 3; k < 9; k += 3) {
            p.drawLine(QPointF(k * cs, 0), QPointF(k * cs, S));
            p.drawLine(QPointF(0, k * cs), QPointF(S, k * cs));
        }
    }
    if (wallRegions) {
        p.setPen(QPen(lineCol, wall, Qt::SolidLine, Qt::SquareCap));
        // Looks only right and down, so each edge between two regions is drawn once. The square
        // caps reach past the ends and close the corners where walls meet.
        for (int i = 0; i < 81; ++i) {
            const int r = i / 9, c = i % 9;
            if (c < 8 && reg[size_t(i)] != reg[size_t(i + 1)])
                p.drawLine(QPointF((c + 1) * cs, r * cs), QPointF((c + 1) * cs, (r + 1) * cs));
            if (r < 8 && reg[size_t(i)] != reg[size_t(i + 9)])
                p.drawLine(QPointF(c * cs, (r + 1) * cs), QPointF((c + 1) * cs, (r + 1) * cs));
        }
    }
    // The frame is at least as heavy as the heaviest line meant for the inside, walls included for
    // jigsaws.
    const double border = std::max(thick, jigsaw ? wall : thick) * rng.uni(1.0, 1.5);
    p.setPen(QPen(lineCol, border, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0, 0, S, S));
    // The painter must let go of the image before its pixels are changed directly.
    p.end();

    // Truth corners: the outer line centres.
    float corners[4][2];
    for (int k = 0; k < 4; ++k) {
        // Uses the transform the grid was drawn with, so the truth matches the drawing exactly;
        // the bend below still has to be added.
        const QPointF q = T.map(QPointF(base[k][0] < 0 ? 0 : S, base[k][1] < 0 ? 0 : S));
        corners[k][0] = float(q.x());
        corners[k][1] = float(q.y());
    }

    if (!screen) {
        // Paper bend: columns shift vertically along a smooth curve.
        const double drawnBend = !clean && rng.chance(0.4) ? rng.uni(-0.012, 0.012) * H : 0.0;
        const double bend = look.curl != 0.0 ? look.curl * H : drawnBend;
        if (bend != 0.0) {
            QImage src = img.copy();
            for (int x = 0; x < W; ++x) {
                // The shift is zero at the left and right edges and full in the middle. A positive
                // bend moves the content down, because each pixel is fetched from d rows above it.
                const double d = bend * std::sin(M_PI * x / W);
                for (int y = 0; y < H; ++y) {
                    const int sy = std::clamp(int(std::lround(y - d)), 0, H - 1);
                    reinterpret_cast<uint32_t*>(img.scanLine(y))[x] = reinterpret_cast<const uint32_t*>(src.constScanLine(sy))[x];
                }
            }
            // The corners take the same shift as their column. The bend leaves x alone, so it can
            // be read from the corner itself.
            for (auto& c : corners) c[1] += float(bend * std::sin(M_PI * c[0] / W));
        }
        // Uneven light, a shadow, blur and noise.
        const double lightAmount = clean ? 0.0 : 1.0;
        const double gx = lightAmount * rng.uni(-0.12, 0.12), gy = lightAmount * rng.uni(-0.12, 0.12),
                     drawnBase = clean ? 1.0 : rng.uni(0.82, 1.05);
        const double base0 = look.dim ? rr.uni(0.4, 0.65) : drawnBase;
        const bool shadow = !clean && rng.chance(0.15);
        const double sa = rng.uni(0, 2 * M_PI), sd = rng.uni(-0.3, 0.3), sdepth = rng.uni(0.85, 0.94);
        const double drawnNoise = clean ? 0.0 : rng.uni(0, 9);
        const double noise = look.sensor ? rr.uni(8, 16) : drawnNoise;
        // The usual radius grows with the picture: at 1000 pixels it lies between 1 and 1000 / 500
        // + 1 = 3. Defocus gives 3 to 5 at that size.
        const int drawnBlur = clean || rng.chance(0.5) ? 0 : rng.range(1, std::max(1, std::min(W, H) / 500 + 1));
        const int blur = look.defocus ? std::max(2, std::min(W, H) / rr.range(180, 320)) : drawnBlur;
        // Blur comes before light and noise, so the grain stays sharp from pixel to pixel as it
        // does in a camera, where the lens acts before the sensor.
        box_blur(img, blur);
        if (look.motion) line_blur(img, rr.range(2, std::max(3, std::min(W, H) / 200)), rr.chance(0.5));
        // Noise from a table of normal values, drawn by a cheap generator.
        std::vector<float> normals(65536);
        for (float& v : normals) v = float(rng.normal());
        // The xorshift steps below would stay at zero forever from a zero state; setting the
        // lowest bit rules that out.
        uint64_t state = rng.g() | 1;
        for (int y = 0; y < H; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
            for (int x = 0; x < W; ++x) {
                // Measured from the middle of the picture, so the light gradients brighten one
                // side as much as they darken the other.
                const double u = double(x) / W - 0.5, v = double(y) / H - 0.5;
                double f = base0 + gx * u + gy * v;
                if (shadow) {
                    const double t = (u * std::cos(sa) + v * std::sin(sa) - sd) * 25;
                    // k * k * (3 - 2 * k) eases the shadow in without a hard edge. Halfway, with k
                    // = 0.5 and sdepth 0.9, the light is multiplied by 0.95; deep inside the
                    // shadow it is 0.9.
                    const double k = std::clamp(t * 0.25 + 0.5, 0.0, 1.0);
                    f *= 1 - (1 - sdepth) * k * k * (3 - 2 * k);
                }
                state ^= state << 13; state ^= state >> 7; state ^= state << 17;
                // The low 16 bits index the table of 65536 values, so no bounds check is needed.
                // One value serves all three channels, which makes the noise grey.
                const double n = noise * normals[state & 65535];
                int c[3] = {int((row[x] >> 16) & 255), int((row[x] >> 8) & 255), int(row[x] & 255)};
                for (int& cc : c) cc = std::clamp(int(std::lround(cc * f + n)), 0, 255);
                row[x] = 0xff000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
            }
        }
    }
    const bool jpeg = o.jpeg || look.q30 || rng.chance(screen ? 0.3 : 0.75);
    const int drawnQuality = clean ? 90 : rng.range(40, 90);
    // Quality only applies to JPEG; for PNG the save below passes -1, Qt's default.
    const int quality = look.q30 ? 30 : drawnQuality;
    char name[64];
    std::snprintf(name, sizeof name, "p%llu_%05d", (unsigned long long)o.seed, index);
    const std::string stem = o.out + "/" + name;
    img.save(QString::fromStdString(stem + (jpeg ? ".jpg" : ".png")), jpeg ? "JPG" : "PNG", jpeg ? quality : -1);

    nlohmann::ordered_json j;
    j["kind"] = kind;
    std::string cs81, rs81;
    // One character per cell, row by row: 0 marks a blank in the clues, while in the regions it is
    // the first region's number.
    for (int i = 0; i < 81; ++i) {
        cs81 += char('0' + clues[size_t(i)]);
        rs81 += char('0' + reg[size_t(i)]);
    }
    j["clues"] = cs81;
    j["regions"] = rs81;
    j["x"] = xk;
    j["x_shade"] = xShade;
    j["jigsaw"] = jigsaw;
    j["corners"] = nlohmann::ordered_json::array();
    for (auto& c : corners) j["corners"].push_back({c[0], c[1]});
    // The weight and slant come from the font object, so the text names the face as it was asked
    // for, with the family first.
    j["font"] = std::string(fc.family) + (font.bold() ? " Bold" : "") + (font.italic() ? " Italic" : "");
    j["held_out"] = fc.held;
    j["style"] = screen ? "screen" : "photo";
    j["clean"] = clean || screen;
    if (look.on) j["real"] = true;
    j["width"] = W;
    j["height"] = H;
    j["image"] = std::string(name) + (jpeg ? ".jpg" : ".png");
    std::FILE* f = std::fopen((stem + ".json").c_str(), "w");
    if (f) {
        const std::string s = j.dump(1);
        std::fwrite(s.data(), 1, s.size(), f);
        std::fclose(f);
    }
}

}  // namespace

// Parses the options, checks them, prepares the output folder and makes the pictures from start to
// start + count - 1 one after another. The application object has to exist before any font is
// looked up or text drawn.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Options o;
    if (argc < 2) {
        std::fprintf(stderr, "usage: ocr_make_pictures OUTDIR [--seed S] [--count N] [--start K] "
                             "[--fonts train|held|all] [--min-side A] [--max-side B] [--clean 1] [--jpeg 1] "
                             "[--real 1]\n");
        return 2;
    }
    o.out = argv[1];
    // Every option takes a value, the switches too, which turn on only for the text 1; the loop
    // can therefore go forward in pairs.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--seed") o.seed = std::stoull(v);
        else if (k == "--count") o.count = std::stoi(v);
        else if (k == "--start") o.start = std::stoi(v);
        else if (k == "--fonts") o.fonts = v;
        else if (k == "--min-side") o.minSide = std::stoi(v);
        else if (k == "--max-side") o.maxSide = std::stoi(v);
        else if (k == "--clean") o.clean = v == "1";
        else if (k == "--jpeg") o.jpeg = v == "1";
        else if (k == "--real") o.real = v == "1";
        else { std::fprintf(stderr, "unknown option %s\n", k.c_str()); return 2; }
    }
    if (o.fonts != "train" && o.fonts != "held" && o.fonts != "all") { std::fprintf(stderr, "bad --fonts\n"); return 2; }
    // Rng::range needs its lower bound no higher than its upper one, so the side limits are
    // checked before the first picture draws from them.
    if (o.minSide < 100 || o.maxSide < o.minSide) { std::fprintf(stderr, "bad sides\n"); return 2; }
    std::filesystem::create_directories(o.out);
    const QStringList fams = QFontDatabase::families();
    // A missing face is only a warning. Qt then draws with a substitute, while the truth file
    // still names the face that was asked for.
    for (const FontChoice& f : kFonts)
        if (!fams.contains(QString::fromLatin1(f.family))) std::fprintf(stderr, "warning: font %s missing\n", f.family);
    for (int i = o.start; i < o.start + o.count; ++i) make_picture(o, i);
    return 0;
}

// Building blocks of photo grid recognition, shared by the stages in this
// folder and by the tools and tests that exercise them. Nothing here leaves
// the library.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Set once at load time from the presence of OCR_DEBUG; read-only afterwards.
extern const bool g_dbg;

// ---- outline, warp, skew, comb ----
bool find_quad_pol(const uint8_t* grey, int w, int h, float* xs, float* ys, bool dark);
// The same with the threshold moved towards the dark class's mean:
// darkMean + level * (midpoint - darkMean); level 1 is find_quad_pol.
// pooled: the reduced copy takes the darkest (bright blob: brightest) pixel
// of each block instead of the nearest one.
bool find_quad_level(const uint8_t* grey, int w, int h, float* xs, float* ys, bool dark, float level,
                     bool pooled = false);
bool solve_homography(const float* xs, const float* ys, float* H);
// A grid outline: corners top-left, top-right, bottom-right, bottom-left,
// and the inner lines its straightened square shows (0..16).
struct Outline {
    bool found = false;
    float xs[4] = {}, ys[4] = {};
    int lines = 0;
};
// The bounding box of an outline's corners.
inline void outline_box(const Outline& o, float& x0, float& y0, float& x1, float& y1) {
    x0 = x1 = o.xs[0];
    y0 = y1 = o.ys[0];
    for (int k = 1; k < 4; ++k) {
        x0 = o.xs[k] < x0 ? o.xs[k] : x0; x1 = o.xs[k] > x1 ? o.xs[k] : x1;
        y0 = o.ys[k] < y0 ? o.ys[k] : y0; y1 = o.ys[k] > y1 ? o.ys[k] : y1;
    }
}
// Whether ink is darker than paper, judged from the picture's own marks.
// outline, when given, receives the best outline in that polarity.
bool ink_is_dark(const uint8_t* grey, int w, int h, Outline* outline = nullptr);
// The candidate outline whose straightened square shows the most inner grid
// lines (grey with dark ink).
Outline find_grid_outline(const uint8_t* grey, int w, int h);
// How busy the paper just inside the lines of an outline is (0..1): a
// grid's is plain, a texture's that lines up like one is not.
float outline_paper_busy(const uint8_t* grey, int w, int h, const float xs[4], const float ys[4]);
// Inner lines an outline must show to be read at the exact ninths of its square.
constexpr int kOutlineAccept = 12;
void warp_quad(const uint8_t* grey, int w, int h, const float* H, Bytes& out, int N);
// The warp of every channel of a picture at once, each channel exactly as
// warp_quad would straighten it on its own plane.
void warp_quad_channels(const uint8_t* px, int w, int h, int bpp, const float* H, Bytes& out, int N);
int comb_score(const uint8_t* img, int w, int h);
float estimate_skew_deg(const uint8_t* grey, int w, int h);
void shear_correct(const uint8_t* grey, int w, int h, float deg, Bytes& out);
// The same shear of every channel of a picture with bpp bytes per pixel, each
// channel exactly as shear_correct would move it on its own plane.
void shear_pixels(const uint8_t* px, int w, int h, int bpp, float deg, Bytes& out);

// ---- lattice ----
std::vector<int> line_runs(const uint8_t* grey, int w, int h, bool rows, float threshold);
std::vector<int> line_positions(const uint8_t* grey, int w, int h, bool rows);
// The lattice search over given line lists (rows: y positions, cols: x positions).
bool lattice_from_lines(const std::vector<int>& rowLines, const std::vector<int>& colLines, int w, int h,
                        int& left, int& top, int& right, int& bottom);
// The same search with a second, tighter one when its winner is irregular.
bool lattice_regular(const std::vector<int>& rowLines, const std::vector<int>& colLines, int w, int h, int& left,
                     int& top, int& right, int& bottom);
// The lattice threshold: 128, or the level between the picture's two classes.
float lattice_threshold(const uint8_t* grey, int w, int h, bool adaptive);
bool locate_lattice(const uint8_t* grey, int w, int h, int& left, int& top, int& right, int& bottom, bool adaptive);
// The lattice at the fixed threshold, or at the adaptive level when none is
// found there or its lines sit irregularly and the adaptive lattice is more
// regular. rows and cols receive the lines of the level that gave the box
// (those of the fixed threshold when no lattice is found).
bool locate_lattice_either(const uint8_t* grey, int w, int h, int& left, int& top, int& right, int& bottom,
                           std::vector<int>& rows, std::vector<int>& cols);
int comb_of_box(const uint8_t* grey, int w, int h, int left, int top, int right, int bottom);
void grid_box(const uint8_t* grey, int w, int h, int& left, int& top, int& right, int& bottom);
void repair_span(const uint8_t* grey, int w, int h, bool rows, const std::vector<int>& lines, int& lo, int& hi);

// ---- cells and network ----
struct GridPlacement {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// Box of the grid as read_grid places it (lattice, fallback box, span repair).
GridPlacement place_grid(const uint8_t* grey, int w, int h);

enum class CellStatus { Skipped, Rejected, Ready };
// Cuts cell (R, C) out of the placed grid and prepares the 24 x 24 network
// input. crop receives the cell's crop rectangle [x0, x1) x [y0, y1).
// joined: marks started by ink also take in the fainter pixels around them
// (a thin stroke that broke apart at the ink threshold).
CellStatus prepare_cell(const uint8_t* grey, int w, int h, const GridPlacement& g, int R, int C, float input[576],
                        int crop[4], bool joined = false);
// Network forward pass: class 0..9 and its probability.
int classify_digit(const float input[576], float* prob);
int read_grid(const uint8_t* grey, int w, int h, int out[81]);
// How sure a reading is: marks the network was shown, and the sum of the
// probabilities of the digits it read.
struct Sureness {
    int marks = 0;
    float sum = 0;
};
// The same with the grid's box given; sure, when given, receives how sure
// the reading is.
int read_grid_at(const uint8_t* grey, int w, int h, const GridPlacement& g, int out[81], Sureness* sure = nullptr);
// The M x M square turned clockwise by quarter turns.
void turn_square(const Bytes& in, int M, int quarters, Bytes& out);

extern const float kOcrW1[576][96];
extern const float kOcrB1[96];
extern const float kOcrW2[96][10];
extern const float kOcrB2[10];

// ---- appearance and palette ----
struct Look {
    float light = 0, lowLight = 0, rChroma = 0, gChroma = 0;
};
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
bool cell_look(const uint8_t* px, int w, int h, int bpp, float x0, float y0, float pX, float pY, int row, int col,
               Look& look);
void board_palette(const uint8_t* px, int w, int h, int bpp, float x0, float y0, float pX, float pY,
                   std::vector<Rgb>& palette);
int cell_palette_index(const uint8_t* px, int w, int h, int bpp, float x0, float y0, float pX, float pY, int row,
                       int col, const std::vector<Rgb>& palette);
// What std::nth_element(v, v + k, v + n) leaves at v[k]; v is reordered.
float kth_smallest(float* v, size_t n, size_t k);
// The looks of all 81 cells of a board placed at (x0, y0) with pitches pX, pY
// (ok false when a cell has too little paper to judge; the rest is then
// empty), its palette, and each cell's palette index when the palette has two
// colours or more (else -1).
struct BoardLook {
    bool ok = false;
    Look looks[81];
    std::vector<Rgb> palette;
    int pal[81] = {};
};
void board_look(const uint8_t* px, int w, int h, int bpp, float x0, float y0, float pX, float pY, BoardLook& out);
// Board looks of one unchanging picture, each placement measured once.
class BoardLooks {
public:
    const BoardLook& get(const uint8_t* px, int w, int h, int bpp, float x0, float y0, float pX, float pY);

private:
    struct Entry {
        const uint8_t* px;
        int w, h, bpp;
        float x0, y0, pX, pY;
        std::unique_ptr<BoardLook> look;
    };
    std::vector<Entry> entries_;
};

// ---- regions and diagonals ----
void grey_of(const uint8_t* px, int w, int h, int bpp, Bytes& grey);
const uint8_t* ink_dark_color(const uint8_t* px, int w, int h, int bpp, Bytes& store);
// grey, when given, is grey_of(px) already made.
bool warp_colour(const uint8_t* px, int w, int h, int bpp, Bytes& out, int& size, const uint8_t* grey = nullptr);
// lattice (optional): false when no lattice placed the box (fallback box).
void box_for(const uint8_t* grey, int w, int h, bool warped, int& left, int& top, int& right, int& bottom,
             bool* lattice = nullptr);
// grey: grey_of(px).
// memo, when given, keeps the board looks measured in px.
bool regions_from_box(const uint8_t* px, int w, int h, int bpp, const Bytes& grey, int left, int top, int right,
                      int bottom, int* out, BoardLooks* memo = nullptr);
bool fit_lines(const std::vector<float>& profile, float start, float pitch, float& fittedStart, float& fittedPitch);
// The wall tables of a placed grid: darkness and colour difference.
struct WallTables {
    float darkC[9][8], darkR[8][9], colC[9][8], colR[8][9];
    float lookC[9][8], lookR[8][9];  // appearance distance alone, without the palette
    float sideC[9][8], sideR[8][9];  // darkness against each side's own paper
    int pal[81];                     // palette colour of each cell, -1 for none
    Look looks[81];
};
bool wall_tables(const uint8_t* px, int w, int h, int bpp, const uint8_t* grey, float x0, float y0, float pX, float pY,
                 WallTables& t, BoardLooks* memo = nullptr);
bool regions_at(const uint8_t* px, int w, int h, int bpp, const uint8_t* grey, float x0, float y0, float pX, float pY,
                int* out, BoardLooks* memo = nullptr);
bool walls_to_map(const float colWalls[9][8], const float rowWalls[8][9], int* out);
// One picture region and diagonal detection look at: ink-dark colour pixels,
// their grey copy and the grid box found in it (the whole picture when warped).
struct TryView {
    const uint8_t* px = nullptr;
    int w = 0, h = 0, bpp = 0;
    bool warped = false;
    Bytes grey;
    int box[4] = {};
    bool lattice = true;  // false when no lattice placed the box
    mutable BoardLooks looks;
};
// The views of one picture in the order they are tried: 0 the picture as it
// comes, 1 shear-corrected when rotated by 1 degree or more, 2 perspective-
// warped. Each is made on first use and kept, so the region and the diagonal
// detection of one picture share them.
class TryViews {
public:
    // grey, when given, is the grey copy of px made ink-dark as
    // normalised_grey makes it, and inverted says whether it was inverted.
    TryViews(const uint8_t* px, int w, int h, int bpp, const uint8_t* grey = nullptr, bool inverted = false);
    // Null when the view does not exist (no visible rotation, no outline).
    const TryView* view(int k);

private:
    void finish(TryView& v, const uint8_t* q, int W, int H, bool warped, const uint8_t* grey = nullptr);
    const uint8_t* px_;
    int w_, h_, bpp_;
    const uint8_t* grey_;
    bool inverted_;
    Bytes store_, sheared_, warped_;
    TryView views_[3];
    int state_[3] = {};  // 0 not made yet, 1 made, -1 does not exist
};
// True as soon as one attempt succeeds, trying the views in order.
bool three_tries(TryViews& views, bool (*attempt)(const TryView&, void*), void* ctx);
// ocr_detect_regions and ocr_detect_x on views already (partly) made.
bool detect_regions_in(TryViews& views, int out[81]);
bool detect_x_in(TryViews& views);
bool x_marked(const uint8_t* px, int w, int h, int bpp, int left, int top, int right, int bottom,
              BoardLooks* memo = nullptr);

// ---- referee ----
int ocr_unit_conflicts(const int* digits, const int* regions, bool diagonals);
int best_opinion(const int* first, const int (*alternatives)[81], const int* regions, bool diagonals);
// rulesLooked, when given, is set when the picture's own rules were detected.
// greyInverted: 1 when normalised_grey inverted the grey copy, 0 when not,
// -1 when not known.
void referee_stage(const uint8_t* grey, int w, int h, int M, const uint8_t* px, int bpp, int out[81],
                   bool* rulesLooked = nullptr, int greyInverted = -1);

// ---- pipeline ----
int warp_size(int w, int h);
// The picture the pipeline reads first: the accepted warp, else the picture
// after skew correction. kind: 0 unchanged, 1 warped, 2 sheared. H and deg
// describe the transform. grey must already be ink-dark.
struct FirstView {
    int kind = 0;
    int width = 0, height = 0;
    float H[9] = {};
    float deg = 0;
    int comb = -1;
    bool exact = false;  // warped from an outline that showed its inner lines: cells at the ninths
    Bytes pixels;
};
// known: the outline already found in grey, when it was looked for.
void first_view(const uint8_t* grey, int w, int h, FirstView& v, const Outline* known = nullptr);
// ocr_recognize telling which stages ran (for the benchmark).
struct RecognizeRoute {
    bool referee = false;  // the first reading broke the rules
    bool rules = false;    // the referee looked for the picture's own rules
    int turns = 0;         // quarter turns clockwise that made the grid upright
};
bool recognize_routed(const uint8_t* px, int w, int h, int bpp, int out[81], RecognizeRoute* route);
// Grey copy with ink dark; true when inverted. outline, when given,
// receives the grid outline found on the way.
bool normalised_grey(const uint8_t* px, int w, int h, int bpp, Bytes& grey, Outline* outline = nullptr);

// Nearest integer, halves away from zero: int(std::lround(v)), computed
// inline for the values it meets (the fraction v - trunc(v) is exact).
inline int round_half_away(float v) {
    if (!(std::fabs(v) < 1073741824.0f)) return int(std::lround(v));
    int i = int(v);
    const float frac = v - float(i);
    if (frac >= 0.5f) ++i;
    else if (frac <= -0.5f) --i;
    return i;
}

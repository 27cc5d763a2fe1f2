// Measures photo recognition on real photos laid out as a folder of
// images/NAME.jpg, labels/NAME.txt (nine rows of nine classes: 0 blank,
// 1-9 a digit, 10 candidates) and metadata.csv (the grid's labelled corners
// in pixels). DIR may also hold several such folders (train, val, test).
//
//   ocr_real_eval DIR [--printed FILE] [--turn 0|90|180|270|all] [--list] [--limit N] [--only TEXT]
//                     [--save-wrong OUT]   each cell read wrong, cut from the labelled grid,
//                                          as OUT/SPLIT_NAME_rRcC_READ_CROPREAD_TRUTH.png,
//                                          and each photo whose outline is wrong, the labelled
//                                          outline in green and the accepted one in red
//   ocr_real_eval DIR --ink [--make-printed FILE]   per digit cell: contrast of its ink
//   ocr_real_eval DIR --printed FILE --dump-cells OUT
//                                      the network inputs of printed and blank
//                                      cells, as ocr_dump_cells writes them
//                                      (photos outside "train" flagged held out)
//
// Photos are decoded as the app decodes them (bounded to about 4 MP).
// --printed names a file of masks that tell printed digits from handwritten
// ones: lines "SPLIT/PUZZLE" followed by nine rows of nine characters,
// 'p' printed, '.' anything else. Without it every digit cell counts.
// Handwritten digits and candidate cells are not judged.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gridcore.h"
#include "ocr_internal.h"

namespace fs = std::filesystem;

namespace {

// Corners start out in the pixels of the file on disk. decode_photo and turn then change them in
// place, so callers work on a copy and the listed photo stays as read for the next pass.
struct Photo {
    std::string split, name, puzzle, image;
    // Row by row, so cell r, c is at r * 9 + c; printed, the masks and recognition's output use
    // the same index.
    std::array<int, 81> labels{};
    std::array<bool, 81> printed{};  // judged cells holding a digit (all digits without masks)
    float cx[4] = {}, cy[4] = {};  // corners top-left, top-right, bottom-right, bottom-left (pixels)
};

// A plain split at commas, with no notion of quotes. An empty last field gives no cell: "a,b,"
// yields two, which the length check in add_folder then sees as a short row.
std::vector<std::string> split_csv(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) out.push_back(cell);
    return out;
}

// Reads 81 numbers separated by any white space, so the line breaks carry no meaning. On false
// (file missing, too short, or a value outside 0 to 10) labels may be partly filled, and
// add_folder drops the photo.
bool read_labels(const fs::path& path, std::array<int, 81>& labels) {
    std::ifstream in(path);
    for (int& v : labels)
        if (!(in >> v) || v < 0 || v > 10) return false;
    return true;
}

// Appends the folder's usable rows to out in csv order. Columns are found by their header names,
// so their order is free. A row without all its corners or without a readable label file is left
// out silently.
void add_folder(const fs::path& dir, std::vector<Photo>& out) {
    std::ifstream meta(dir / "metadata.csv");
    std::string line;
    if (!std::getline(meta, line)) return;
    const auto head = split_csv(line);
    // Exact match on the header text; -1 when the column is absent, to be checked before it is
    // used as an index.
    auto col = [&](const char* key) {
        for (size_t k = 0; k < head.size(); ++k)
            if (head[k] == key) return int(k);
        return -1;
    };
    // The order must stay that of Photo's corners, clockwise from the top-left: mean_side, turn
    // and the homography all rely on neighbours being next to each other.
    const char* keys[4][2] = {{"x_topleft_absolute", "y_topleft_absolute"},
                              {"x_topright_absolute", "y_topright_absolute"},
                              {"x_bottomright_absolute", "y_bottomright_absolute"},
                              {"x_bottomleft_absolute", "y_bottomleft_absolute"}};
    const int nameCol = col("Name"), puzzleCol = col("Puzzle");
    if (nameCol < 0) return;
    while (std::getline(meta, line)) {
        const auto cells = split_csv(line);
        // Guards the indexing below: every column number found in the header is then valid for
        // this row too.
        if (cells.size() < head.size()) continue;
        Photo p;
        p.split = dir.filename().string();
        p.name = cells[size_t(nameCol)];
        // Must have the form of the keys in the mask file, such as "train/12". Without a Puzzle
        // column the photo's own name serves, and each photo then counts as its own puzzle.
        p.puzzle = p.split + "/" + (puzzleCol >= 0 ? cells[size_t(puzzleCol)] : p.name);
        p.image = (dir / "images" / p.name).string();
        bool ok = true;
        for (int k = 0; k < 4; ++k) {
            const int a = col(keys[k][0]), b = col(keys[k][1]);
            if (a < 0 || b < 0) { ok = false; break; }
            p.cx[k] = std::stof(cells[size_t(a)]);
            p.cy[k] = std::stof(cells[size_t(b)]);
        }
        // "a.jpg" in images is paired with "a.txt" in labels.
        auto label = dir / "labels" / fs::path(p.name).replace_extension(".txt");
        if (ok && read_labels(label, p.labels)) out.push_back(p);
    }
}

// A metadata.csv directly in dir settles it: subfolders are looked at only when there is none.
std::vector<Photo> list_photos(const fs::path& dir) {
    std::vector<Photo> out;
    if (fs::exists(dir / "metadata.csv")) add_folder(dir, out);
    else {
        std::vector<fs::path> subs;
        // With the error code a folder that can't be opened gives an empty list instead of an
        // exception, and main reports that there are no photos.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.is_directory() && fs::exists(e.path() / "metadata.csv")) subs.push_back(e.path());
        // Directory order is not defined, so sorting keeps the list, and with it what --limit
        // picks, the same from run to run.
        std::sort(subs.begin(), subs.end());
        for (const auto& s : subs) add_folder(s, out);
    }
    return out;
}

// Key and rows are read as words, so neither may contain blanks. If a key comes twice, the later
// mask replaces the earlier one.
std::map<std::string, std::array<bool, 81>> read_masks(const std::string& path) {
    std::map<std::string, std::array<bool, 81>> out;
    std::ifstream in(path);
    std::string key, row;
    while (in >> key) {
        // Drops the rest of a comment line, such as the two that ink_report writes at the top of
        // its file.
        if (key.empty() || key[0] == '#') {
            std::getline(in, row);
            continue;
        }
        std::array<bool, 81> m{};
        // Cells a short row doesn't reach stay false, that is, not printed; characters past the
        // ninth are ignored.
        for (int r = 0; r < 9 && in >> row; ++r)
            for (int c = 0; c < 9 && c < int(row.size()); ++c) m[size_t(r * 9 + c)] = row[size_t(c)] == 'p';
        out[key] = m;
    }
    return out;
}

// The app's decoding: at most about 4 MP, the scale returned.
QImage decode_bounded(const std::string& path, double& scale) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    constexpr double kMaxPixels = 4.2e6;
    scale = 1;
    if (full.isValid() && double(full.width()) * full.height() > kMaxPixels) {
        // The square root, because the area shrinks with the square of the side. 4000 x 3000 is 12
        // million pixels, so the scale is about 0.592 and the size 2366 x 1774; rounding down
        // keeps it within the bound.
        scale = std::sqrt(kMaxPixels / (double(full.width()) * full.height()));
        // Has to be set before read(), so that the reader delivers the picture already reduced.
        reader.setScaledSize(QSize(int(full.width() * scale), int(full.height() * scale)));
    }
    QImage img = reader.read();
    if (!img.isNull() && full.isValid()) scale = double(img.width()) / full.width();
    // This format has the bytes in the order R, G, B, A on every machine, which rgba_of copies as
    // they are. A null image stays null here, and callers test for that.
    return img.convertToFormat(QImage::Format_RGBA8888);
}

// The photo decoded as the app decodes it, its labelled corners scaled to
// match; null when unreadable.
QImage decode_photo(Photo& p) {
    double scale = 1;
    QImage img = decode_bounded(p.image, scale);
    // Scaling in place means a Photo may pass through here only once; a second call would shrink
    // its corners again.
    for (int k = 0; k < 4; ++k) {
        p.cx[k] *= float(scale);
        p.cy[k] *= float(scale);
    }
    return img;
}

// The labelled grid's mean side.
float mean_side(const Photo& p) {
    // The % 4 closes the outline from the last corner back to the first. A grid 300 wide and 200
    // high gives 250.
    float side = 0;
    for (int k = 0; k < 4; ++k) side += 0.25f * std::hypot(p.cx[(k + 1) % 4] - p.cx[k], p.cy[(k + 1) % 4] - p.cy[k]);
    return side;
}

// Whether corners found lie within 3% of the grid's side of the labels.
bool corners_right(const Photo& p, const float xs[4], const float ys[4]) {
    // Corners are compared index by index and all four must fit. With a side of 1000 pixels each
    // may be off by 30. The right outline started from another corner is therefore wrong, as its
    // cells would be numbered differently.
    const float side = mean_side(p);
    for (int k = 0; k < 4; ++k)
        if (std::hypot(xs[k] - p.cx[k], ys[k] - p.cy[k]) > 0.03f * side) return false;
    return true;
}

// The map from the unit square to the labelled grid.
bool labelled_homography(const Photo& p, float H[9]) {
    float xs[4], ys[4];
    for (int k = 0; k < 4; ++k) { xs[k] = p.cx[k]; ys[k] = p.cy[k]; }
    return solve_homography(xs, ys, H);
}

// The corners of the warp recognition read through, in picture pixels.
void warp_corners(const FirstView& v, float xs[4], float ys[4]) {
    // The unit square's corners in the order of Photo's, so that the result can go straight to
    // corners_right.
    static const float U[4] = {0, 1, 1, 0}, V[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        // The perspective divisor, which differs from corner to corner when the grid is seen at an
        // angle. For the corner (0, 0) it is just H[8], and x comes out as H[2] / H[8].
        const float d = v.H[6] * U[k] + v.H[7] * V[k] + v.H[8];
        xs[k] = (v.H[0] * U[k] + v.H[1] * V[k] + v.H[2]) / d;
        ys[k] = (v.H[3] * U[k] + v.H[4] * V[k] + v.H[5]) / d;
    }
}

// Copies line by line, so the result is packed at width * 4 bytes per row whatever the image's own
// stride. The image must already have four bytes per pixel.
std::vector<uint8_t> rgba_of(const QImage& img) {
    std::vector<uint8_t> px(size_t(img.width()) * size_t(img.height()) * 4);
    for (int y = 0; y < img.height(); ++y)
        std::copy_n(img.constScanLine(y), size_t(img.width()) * 4, px.begin() + std::ptrdiff_t(y) * img.width() * 4);
    return px;
}

// The photo and its corners turned clockwise by quarter turns. The cells'
// truth stays: recognition reads the grid upright whichever way it lies.
void turn(QImage& img, Photo& p, int quarters) {
    for (int q = 0; q < quarters; ++q) {
        // Taken afresh in each round and before the image is replaced, as a quarter turn swaps
        // width and height.
        const float H = float(img.height());
        QTransform t;
        t.rotate(90);
        img = img.transformed(t);
        // Clockwise: (x, y) -> (H - y, x); the top-left corner becomes the
        // old bottom-left.
        float nx[4], ny[4];
        for (int k = 0; k < 4; ++k) {
            nx[k] = H - p.cy[k];
            ny[k] = p.cx[k];
        }
        // nx and ny are still indexed by the old corners, so new corner 0 takes old corner 3. In a
        // picture 200 high, an old bottom-left at (10, 180) becomes the top-left at (20, 10).
        for (int k = 0; k < 4; ++k) {
            p.cx[k] = nx[(k + 3) % 4];
            p.cy[k] = ny[(k + 3) % 4];
        }
    }
}

// Sums for one turn of all photos. The names ending in Crop belong to the reading of the guide's
// square, their counterparts to the whole photo.
struct Tally {
    long photos = 0, quadRight = 0, guideCovers = 0, fully = 0, fullyCrop = 0;
    long printed = 0, printedRight = 0, printedMissed = 0, blanks = 0, blankAsDigit = 0;
    long printedRightCrop = 0, blankAsDigitCrop = 0;
    // The lists can differ in length: decodeMs also has photos that are then skipped, cropMs only
    // those where a grid was located.
    std::vector<double> ms, decodeMs, locateMs, cropMs;
};

// Takes its own copy to sort, so the caller's order is kept. With an even count it gives the upper
// of the two middle values: 3 for 1, 2, 3, 4.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double pct(long a, long b) { return b ? 100.0 * double(a) / double(b) : 0.0; }

// Contrast of each digit cell's ink against its paper in the labelled grid.
void ink_report(const std::vector<Photo>& photos, const std::string& maskPath) {
    // Photos of the same puzzle are pooled here, each cell collecting one contrast per photo. A
    // cell without a digit keeps an empty list.
    std::map<std::string, std::array<std::vector<float>, 81>> byPuzzle;
    std::map<std::string, std::array<int, 81>> labels;
    for (const Photo& p0 : photos) {
        Photo p = p0;
        const QImage img = decode_photo(p);
        if (img.isNull()) continue;
        const auto px = rgba_of(img);
        Bytes grey, warped;
        grey_of(px.data(), img.width(), img.height(), 4, grey);
        float H[9];
        if (!labelled_homography(p, H)) continue;
        constexpr int N = 450, P = N / 9;
        warp_quad(grey.data(), img.width(), img.height(), H, warped, N);
        labels[p.puzzle] = p.labels;
        for (int i = 0; i < 81; ++i) {
            if (p.labels[size_t(i)] < 1 || p.labels[size_t(i)] > 9) continue;
            std::vector<float> v;
            // P is 50, so m is 8 and the inner 34 x 34 pixels are measured, which keeps the grid
            // lines out of the sample.
            const int r = i / 9, c = i % 9, m = P / 6;
            for (int y = r * P + m; y < (r + 1) * P - m; ++y)
                for (int x = c * P + m; x < (c + 1) * P - m; ++x) v.push_back(warped[size_t(y) * N + size_t(x)]);
            std::sort(v.begin(), v.end());
            // Ink covers less than half of a cell, so the median is paper. Of the 1156 sorted
            // values number 23 stands for ink, rather than the very darkest, so a few stray dark
            // pixels don't decide.
            const float paper = v[v.size() / 2], ink = v[v.size() / 50];
            // Relative to the paper, so that dim and bright photos compare: paper 200 and ink 50
            // give 0.75. The floor of 1 avoids dividing by zero on a black cell.
            byPuzzle[p.puzzle][size_t(i)].push_back((paper - ink) / std::max(paper, 1.0f));
        }
    }
    std::FILE* masks = maskPath.empty() ? nullptr : std::fopen(maskPath.c_str(), "w");
    if (masks)
        std::fprintf(masks, "# Printed digits (p) of each puzzle, told from handwriting by ink contrast\n"
                            "# (ocr_real_eval DIR --ink --make-printed FILE), then checked by eye.\n");
    for (const auto& [key, cells] : byPuzzle) {
        // Printed ink is the darker class: Otsu's split of the cells' median
        // contrasts when the two classes lie apart.
        std::vector<float> med(81, -1);
        std::vector<float> all;
        for (int i = 0; i < 81; ++i) {
            auto v = cells[size_t(i)];
            if (v.empty()) continue;
            std::sort(v.begin(), v.end());
            // The median over the photos, so that one badly lit shot doesn't settle the cell.
            med[size_t(i)] = v[v.size() / 2];
            all.push_back(med[size_t(i)]);
        }
        std::sort(all.begin(), all.end());
        // Tries each cut of the sorted contrasts and keeps the one with the greatest variance
        // between classes. For 0.2, 0.3, 0.7, 0.8 the cut in the middle wins with 1.0 against
        // 0.48, giving split 0.5 and gap 0.5. With fewer than two digits the loop doesn't run and
        // the gap stays 0.
        float split = 0.0f, bestVar = -1, gap = 0;
        for (size_t k = 1; k < all.size(); ++k) {
            float a = 0, b = 0;
            for (size_t j = 0; j < k; ++j) a += all[j];
            for (size_t j = k; j < all.size(); ++j) b += all[j];
            a /= float(k);
            b /= float(all.size() - k);
            const float var = float(k) * float(all.size() - k) * (a - b) * (a - b);
            if (var > bestVar) { bestVar = var; split = 0.5f * (all[k - 1] + all[k]); gap = b - a; }
        }
        // One class only (a puzzle not yet begun, or filled in one ink): all printed.
        if (gap < 0.10f) split = 0.0f;
        std::printf("%s (split %.0f, class gap %.0f)\n", key.c_str(), double(100 * split), double(100 * gap));
        if (masks) std::fprintf(masks, "%s\n", key.c_str());
        // The table shows contrasts in percent, while the mask file gets nine bare characters per
        // row, the form read_masks takes back.
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 9; ++c) {
                const float m = med[size_t(r * 9 + c)];
                if (m < 0) std::printf(labels[key][size_t(r * 9 + c)] == 10 ? "  c " : "  . ");
                else std::printf(" %3d%s", int(100 * m), m >= split ? "p" : " ");
                if (masks) std::fputc(m >= split ? 'p' : '.', masks);
            }
            std::printf("\n");
            if (masks) std::fputc('\n', masks);
        }
    }
    if (masks) std::fclose(masks);
}

// Cells of photos whose outline is right, cut by recognition's own pipeline,
// in ocr_dump_cells' record format: printed digits and blanks only.
int dump_cells(const std::vector<Photo>& photos, const std::map<std::string, std::array<bool, 81>>& masks,
               const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        return 1;
    }
    long samples = 0, perLabel[10] = {}, used = 0;
    for (const Photo& p0 : photos) {
        Photo p = p0;
        const auto mask = masks.find(p.puzzle);
        // Without a mask printed and handwritten digits can't be told apart, so the photo gives no
        // samples at all, not even its blanks.
        if (mask == masks.end()) continue;
        const QImage img = decode_photo(p);
        if (img.isNull()) continue;
        const auto px = rgba_of(img);
        const int w = img.width(), h = img.height();
        Bytes grey;
        Outline outline;
        // Must come before first_view, which takes both the grey picture and the outline filled in
        // here.
        normalised_grey(px.data(), w, h, 4, grey, &outline);
        FirstView v;
        first_view(grey.data(), w, h, v, &outline);
        if (v.kind != 1 || !v.exact) continue;
        // The label is taken by cell position, so a misplaced outline would store cells under the
        // wrong digit.
        if (!corners_right(p, outline.xs, outline.ys)) continue;
        ++used;
        // The grid fills the whole view, with the last pixel included in the bounds.
        const GridPlacement g{0, 0, v.width - 1, v.height - 1};
        const uint8_t held = p.split == "train" ? 0 : 1;
        for (int i = 0; i < 81; ++i) {
            const int l = p.labels[size_t(i)];
            // Blanks pass, and digits only where the mask says printed. Candidates (10) fail the
            // test for 9, which also keeps perLabel within its ten entries.
            if (l != 0 && !(l <= 9 && mask->second[size_t(i)])) continue;
            float input[576];
            int box[4];
            if (prepare_cell(v.pixels.data(), v.width, v.height, g, i / 9, i % 9, input, box) != CellStatus::Ready)
                continue;
            // A record is these two bytes and then 576 floats in the machine's own byte order,
            // 2306 bytes with no padding between.
            const uint8_t head[2] = {uint8_t(l), held};
            std::fwrite(head, 1, 2, out);
            std::fwrite(input, sizeof(float), 576, out);
            ++samples;
            ++perLabel[l];
        }
    }
    std::fclose(out);
    std::printf("photos used %ld, samples %ld, per label:", used, samples);
    for (long n : perLabel) std::printf(" %ld", n);
    std::printf("\n");
    return 0;
}

// The cells read wrong on either path, cut with a little of their
// neighbours from the grid warped by its labelled corners, for checking by
// eye (a pencil digit marked printed, a digit cut by a line).
void save_wrong(const std::string& dir, const Photo& p, const std::vector<uint8_t>& px, int w, int h,
                const std::vector<int>& cells, const int* out, const int* crop) {
    float H[9];
    if (cells.empty() || !labelled_homography(p, H)) return;
    // Cells are 60 pixels wide and the margin is 15, so each cut is 90 x 90 and is saved at 270 x
    // 270.
    constexpr int N = 540, P = N / 9, M = P / 4;
    Bytes warped;
    warp_quad_channels(px.data(), w, h, 4, H, warped, N);
    // The image only wraps the buffer, so warped must live as long as square does.
    const QImage square(warped.data(), N, N, N * 4, QImage::Format_RGBA8888);
    std::string stem = p.split + "_" + fs::path(p.name).stem().string();
    for (int i : cells) {
        // For cells on the rim the rectangle starts at -15 or runs past the edge; copy fills what
        // lies outside with transparent pixels.
        const QImage cell = square.copy(QRect((i % 9) * P - M, (i / 9) * P - M, P + 2 * M, P + 2 * M));
        // Rows and columns count from 0. "train_a_r0c4_7_0_1.png" was read as 7 in the whole
        // photo, as blank in the crop, and is truly 1.
        const std::string name = stem + "_r" + std::to_string(i / 9) + "c" + std::to_string(i % 9) + "_" +
                                 std::to_string(out[i]) + "_" + std::to_string(crop[i]) + "_" +
                                 std::to_string(p.labels[size_t(i)]) + ".png";
        cell.scaled(3 * cell.width(), 3 * cell.height()).save(QString::fromStdString((fs::path(dir) / name).string()));
    }
}

void save_outline(const std::string& dir, const Photo& p, const QImage& img, const FirstView& v) {
    // Brings the longer side to 1000 pixels, so 4000 x 3000 becomes 1000 x 750. The corners are
    // multiplied by the same factor to stay on the picture.
    const double s = 1000.0 / std::max(img.width(), img.height());
    QImage small = img.scaled(int(img.width() * s), int(img.height() * s), Qt::KeepAspectRatio,
                              Qt::SmoothTransformation);
    QPainter painter(&small);
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF truth, found;
    for (int k = 0; k < 4; ++k) truth << QPointF(p.cx[k] * s, p.cy[k] * s);
    painter.setPen(QPen(Qt::green, 2));
    painter.drawPolygon(truth);
    // For other kinds no accepted outline is drawn, and the picture shows the labelled one alone.
    if (v.kind == 1) {
        float xs[4], ys[4];
        warp_corners(v, xs, ys);
        for (int k = 0; k < 4; ++k) found << QPointF(xs[k] * s, ys[k] * s);
        painter.setPen(QPen(Qt::red, 2));
        painter.drawPolygon(found);
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    small.save(QString::fromStdString((fs::path(dir) / (p.split + "_" + fs::path(p.name).stem().string() +
                                                        "_outline.png")).string()));
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this when the application object is made, so it must come first. The offscreen
    // platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // In megabytes: the reader refuses an image that needs more memory, and it then comes back
    // null.
    QImageReader::setAllocationLimit(2048);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ocr_real_eval DIR [--printed FILE] [--turn 0|90|180|270|all] [--list] [--limit N] [--ink]\n");
        return 2;
    }
    std::string printedFile;
    std::vector<int> turns{0};
    bool list = false, ink = false;
    long limit = -1;
    std::string only, maskPath, dumpPath, wrongDir;
    for (int a = 2; a < argc; ++a) {
        const std::string arg = argv[a];
        // An option that takes a value matches only if another argument follows; as the last word
        // it falls through to the unknown argument message.
        if (arg == "--printed" && a + 1 < argc) printedFile = argv[++a];
        else if (arg == "--turn" && a + 1 < argc) {
            const std::string t = argv[++a];
            // Turns are kept as quarter turns from here on, so 270 becomes 3.
            turns = t == "all" ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{std::stoi(t) / 90};
        } else if (arg == "--list") list = true;
        else if (arg == "--ink") ink = true;
        else if (arg == "--make-printed" && a + 1 < argc) maskPath = argv[++a];
        else if (arg == "--dump-cells" && a + 1 < argc) dumpPath = argv[++a];
        else if (arg == "--limit" && a + 1 < argc) limit = std::stol(argv[++a]);
        else if (arg == "--only" && a + 1 < argc) only = argv[++a];
        else if (arg == "--save-wrong" && a + 1 < argc) wrongDir = argv[++a];
        else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    auto photos = list_photos(argv[1]);
    if (!only.empty())
        photos.erase(std::remove_if(photos.begin(), photos.end(),
                                    [&](const Photo& p) { return p.name.find(only) == std::string::npos; }),
                     photos.end());
    // Applied after --only, so the limit counts matching photos. Negative means no limit, and 0
    // leaves none and ends with the message below.
    if (limit >= 0 && long(photos.size()) > limit) photos.resize(size_t(limit));
    if (photos.empty()) {
        std::fprintf(stderr, "no labelled photos in %s\n", argv[1]);
        return 1;
    }
    if (ink) {
        ink_report(photos, maskPath);
        return 0;
    }
    const auto masks = printedFile.empty() ? std::map<std::string, std::array<bool, 81>>{} : read_masks(printedFile);
    // Must stop here, because an empty map means further down that every digit counts as printed.
    if (!printedFile.empty() && masks.empty()) {
        std::fprintf(stderr, "no masks in %s\n", printedFile.c_str());
        return 2;
    }
    if (!dumpPath.empty()) {
        if (masks.empty()) {
            std::fprintf(stderr, "--dump-cells needs --printed\n");
            return 2;
        }
        return dump_cells(photos, masks, dumpPath);
    }
    for (int quarters : turns) {
        Tally t;
        for (const Photo& p0 : photos) {
            Photo p = p0;
            const auto d0 = std::chrono::steady_clock::now();
            QImage img = decode_photo(p);
            t.decodeMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - d0).count());
            if (img.isNull()) {
                std::printf("%s: unreadable\n", p.image.c_str());
                continue;
            }
            // With masks in use, a photo whose puzzle has none is passed over before it is
            // counted. When the map is empty the iterator is never followed, since masks.empty()
            // is tested first.
            const auto mask = masks.find(p.puzzle);
            if (!masks.empty() && mask == masks.end()) continue;
            for (int i = 0; i < 81; ++i)
                p.printed[size_t(i)] = p.labels[size_t(i)] >= 1 && p.labels[size_t(i)] <= 9 &&
                                       (masks.empty() || mask->second[size_t(i)]);
            // Comes after decoding, as the corners must be in decoded pixels, and before the size
            // and bytes are taken, as both change with the turn.
            turn(img, p, quarters);
            const int w = img.width(), h = img.height();
            const auto px = rgba_of(img);
            ++t.photos;
            const float side = mean_side(p);

            // The outline recognition reads through.
            Bytes grey;
            Outline outline;
            normalised_grey(px.data(), w, h, 4, grey, &outline);
            FirstView v;
            first_view(grey.data(), w, h, v, &outline);
            // Stays false when the view is not of kind 1, so a grid that isn't found counts as a
            // wrong outline.
            bool quadOk = false;
            if (v.kind == 1) {
                float xs[4], ys[4];
                warp_corners(v, xs, ys);
                quadOk = corners_right(p, xs, ys);
            }
            t.quadRight += quadOk;
            if (!quadOk && !wrongDir.empty()) save_outline(wrongDir, p, img, v);

            // The crop guide: the located box, squared as the crop screen
            // squares it, holds the whole grid.
            int box[4];
            bool covers = false;
            QRectF square;
            const auto l0 = std::chrono::steady_clock::now();
            const bool located = sudoku_ocr_locate(px.data(), w, h, 4, box);
            t.locateMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - l0).count());
            if (located) {
                // The longer side plus 4%, so 2% to spare at each end: a box of 500 x 480 gives a
                // square of 520 around the same centre.
                const double bw = box[2] - box[0], bh = box[3] - box[1], s = std::max(bw, bh) * 1.04;
                square = QRectF((box[0] + box[2]) / 2.0 - s / 2, (box[1] + box[3]) / 2.0 - s / 2, s, s);
                covers = true;
                for (int k = 0; k < 4; ++k)
                    covers &= square.adjusted(-0.01 * side, -0.01 * side, 0.01 * side, 0.01 * side)
                                  .contains(QPointF(p.cx[k], p.cy[k]));
                // Caps the size, or a square around the whole picture would pass as a good guide.
                // For a grid of side 500 it may be at most 800.
                covers &= s <= 1.6 * side;
            }
            t.guideCovers += covers;

            int out[81];
            const auto t0 = std::chrono::steady_clock::now();
            sudoku_ocr_recognize(px.data(), w, h, 4, out);
            t.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());

            // The app's default path: the guide's square cut out and scanned.
            int crop[81] = {};
            if (!square.isEmpty()) {
                // Rounded outwards to whole pixels, then kept inside the photo, because copying
                // past the edge would add empty pixels to the scan.
                const QRect r = square.toAlignedRect().intersected(img.rect());
                const QImage c = img.copy(r).convertToFormat(QImage::Format_RGBA8888);
                const auto cpx = rgba_of(c);
                const auto c0 = std::chrono::steady_clock::now();
                if (c.width() >= 27 && c.height() >= 27) sudoku_ocr_recognize(cpx.data(), c.width(), c.height(), 4, crop);
                t.cropMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c0).count());
            }

            int wrong = 0, wrongCrop = 0;
            std::string cellsText;
            std::vector<int> wrongCells;
            for (int i = 0; i < 81; ++i) {
                const int l = p.labels[size_t(i)];
                const bool isPrinted = p.printed[size_t(i)];
                if (l == 0) {
                    ++t.blanks;
                    t.blankAsDigit += out[i] != 0;
                    t.blankAsDigitCrop += crop[i] != 0;
                    wrong += out[i] != 0;
                    wrongCrop += crop[i] != 0;
                } else if (isPrinted) {
                    ++t.printed;
                    t.printedRight += out[i] == l;
                    // A printed digit read as blank. These are part of the wrong ones, not a
                    // further group.
                    t.printedMissed += out[i] == 0;
                    t.printedRightCrop += crop[i] == l;
                    wrong += out[i] != l;
                    wrongCrop += crop[i] != l;
                } else {
                    // Handwritten digits and candidates leave here, so they touch neither the
                    // tallies nor wrongCells, and a photo can be fully right whatever was read in
                    // them.
                    continue;
                }
                // An error on either path puts the cell on the list to save, while the text below
                // tells only of the whole photo.
                if (out[i] != l || crop[i] != l) wrongCells.push_back(i);
                // Each entry is read/true, as in "r3c5:7/1". The length is tested before adding,
                // so the text ends soon after 200 characters.
                if (list && out[i] != l && cellsText.size() < 200)
                    cellsText += " r" + std::to_string(i / 9) + "c" + std::to_string(i % 9) + ":" +
                                 std::to_string(out[i]) + "/" + std::to_string(l);
            }
            if (!wrongDir.empty()) save_wrong(wrongDir, p, px, w, h, wrongCells, out, crop);
            t.fully += wrong == 0;
            t.fullyCrop += wrongCrop == 0;
            // A wrong outline or guide lists the photo even if all cells are right; errors on the
            // crop path alone don't.
            if (list && (wrong || !quadOk || !covers))
                std::printf("%s/%s: %d wrong, crop path %d wrong%s%s%s\n", p.split.c_str(), p.name.c_str(), wrong,
                            wrongCrop, quadOk ? "" : ", outline wrong", covers ? "" : ", guide misses",
                            cellsText.c_str());
        }
        std::sort(t.ms.begin(), t.ms.end());
        std::printf("turned %d: photos %ld%s\n", quarters * 90, t.photos, masks.empty() ? " (every digit counted as printed)" : "");
        std::printf("  outline right %ld (%.1f%%), crop guide covers the grid %ld (%.1f%%)\n", t.quadRight,
                    pct(t.quadRight, t.photos), t.guideCovers, pct(t.guideCovers, t.photos));
        std::printf("  whole photo: fully right %ld (%.1f%%), printed cells right %.2f%% (%ld of %ld, %ld missed), "
                    "blanks read as a digit %.2f%%\n",
                    t.fully, pct(t.fully, t.photos), pct(t.printedRight, t.printed), t.printedRight, t.printed,
                    t.printedMissed, pct(t.blankAsDigit, t.blanks));
        std::printf("  guide crop:  fully right %ld (%.1f%%), printed cells right %.2f%%, blanks read as a digit %.2f%%\n",
                    t.fullyCrop, pct(t.fullyCrop, t.photos), pct(t.printedRightCrop, t.printed),
                    pct(t.blankAsDigitCrop, t.blanks));
        // Empty when no photo was judged, and then there is no last element to print as the
        // maximum. The sort above puts the slowest time there.
        if (!t.ms.empty())
            std::printf("  recognition time: median %.0f ms, max %.0f ms; decoding (bounded) %.0f ms, locating %.0f ms, "
                        "reading the guide crop %.0f ms (medians)\n",
                        t.ms[t.ms.size() / 2], t.ms.back(), median(t.decodeMs), median(t.locateMs), median(t.cropMs));
    }
    return 0;
}

// Runs the engine's photo recognition on every picture of a folder that has
// a truth file beside it and prints how well it read them.
//
//   ocr_eval DIR [--list]
//
// --list prints one line per picture that was not read fully right.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "gridcore.h"
#include "ocr_pictures.h"

namespace {

// Running totals for one group of pictures. Each add counts a full grid of 81 cells, so the
// wrong-cell rate is over all cells, blanks included.
struct Tally {
    long pictures = 0, fully = 0, cells = 0, wrong = 0;
    void add(bool ok, int w) { ++pictures; fully += ok; cells += 81; wrong += w; }
    void print(const char* name) const {
        // Empty groups print nothing, which also keeps the percentages from dividing by zero.
        if (!pictures) return;
        std::printf("  %-18s pictures %5ld, fully right %5ld (%.1f%%), cells wrong %.3f%%\n", name, pictures, fully,
                    100.0 * double(fully) / double(pictures), 100.0 * double(wrong) / double(cells));
    }
};

}  // namespace

// Runs four engine calls on each picture with a readable truth file: digits, grid box, regions
// (jigsaws only) and X detection. Each result is compared with the truth and added to the totals,
// and the report is printed once all pictures are done.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ocr_eval DIR [--list]\n");
        return 2;
    }
    const bool list = argc > 2 && std::strcmp(argv[2], "--list") == 0;
    Tally all, held;
    std::map<std::string, Tally> byKind, byStyle;
    long boxMiss = 0, jig = 0, jigRight = 0, xRight = 0, xPics = 0, xFound = 0, xFalse = 0, unreadable = 0;
    long cluesWrongMissing = 0, cluesWrongExtra = 0, cluesWrongDigit = 0;
    std::map<std::string, std::pair<long, long>> xByShade;  // found, pictures
    std::vector<double> ms;
    for (const PictureFile& pf : list_pictures(argv[1])) {
        const auto t = read_truth(pf.truth);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        if (!t || !load_rgba(pf.image, px, w, h)) { ++unreadable; continue; }
        int out[81];
        // Only the digit recognition is timed; loading the picture and the other three calls stay
        // outside the measurement.
        const auto t0 = std::chrono::steady_clock::now();
        sudoku_ocr_recognize(px.data(), w, h, 4, out);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        int wrong = 0;
        for (int i = 0; i < 81; ++i)
            if (out[i] != t->clues[size_t(i)]) {
                ++wrong;
                // A wrong cell falls into exactly one class: read as blank though it has a clue,
                // read as a digit though it is blank, or read as another digit.
                if (!out[i]) ++cluesWrongMissing;
                else if (!t->clues[size_t(i)]) ++cluesWrongExtra;
                else ++cluesWrongDigit;
            }
        int box[4];
        bool miss = !sudoku_ocr_locate(px.data(), w, h, 4, box);
        if (!miss) {
            // The located box is upright while the true grid may be turned, so the comparison uses
            // the upright bounds of the four true corners.
            float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
            for (auto& c : t->corners) {
                minX = std::min(minX, c[0]); maxX = std::max(maxX, c[0]);
                minY = std::min(minY, c[1]); maxY = std::max(maxY, c[1]);
            }
            // The tolerance follows the grid's size: a grid 900 pixels wide has cells of 100, and
            // each side may be off by up to 900 / 18 = 50.
            const float tx = (maxX - minX) / 18, ty = (maxY - minY) / 18;  // half a cell
            miss = std::fabs(float(box[0]) - minX) > tx || std::fabs(float(box[2]) - maxX) > tx ||
                   std::fabs(float(box[1]) - minY) > ty || std::fabs(float(box[3]) - maxY) > ty;
        }
        boxMiss += miss;
        bool regionsOk = true;
        if (t->jigsaw) {
            int map[81];
            ++jig;
            std::array<int, 81> got{};
            // Only the truth is renumbered here. The engine's map is compared as returned, so the
            // right shapes under another numbering would count as wrong.
            if (sudoku_ocr_regions(px.data(), w, h, 4, map)) std::copy(map, map + 81, got.begin());
            else got.fill(-1);
            regionsOk = got == canonical_regions(t->regions);
            jigRight += regionsOk;
        }
        const bool x = sudoku_ocr_detect_x(px.data(), w, h, 4) == 1;
        // Counts agreement both ways, so a picture without an X that is reported without one is
        // right too.
        xRight += x == t->x;
        xPics += t->x;
        xFound += t->x && x;
        xFalse += !t->x && x;
        if (t->x) {
            auto& s = xByShade[t->xShade];
            s.first += x;
            ++s.second;
        }
        // Fully right covers the digits, the regions and a missed X. A false X and a missed box
        // are counted elsewhere but do not fail the picture.
        const bool ok = wrong == 0 && regionsOk && (!t->x || x);
        all.add(ok, wrong);
        // The groups overlap: one picture goes into the total, its kind, its style and, where it
        // applies, the held-out fonts.
        if (t->heldOut) held.add(ok, wrong);
        byKind[t->kind].add(ok, wrong);
        byStyle[t->style].add(ok, wrong);
        if (list && !ok)
            std::printf("%s: %d cells wrong%s%s%s (%s, %s)\n", pf.image.c_str(), wrong, regionsOk ? "" : ", regions wrong",
                        t->x && !x ? ", X missed" : "", miss ? ", box missed" : "", t->kind.c_str(), t->font.c_str());
    }
    // Every picture that loaded added one time, so this return protects the divisions and the
    // median lookup below.
    if (ms.empty()) {
        std::printf("no pictures with truth in %s\n", argv[1]);
        return 1;
    }
    // Sorting puts the median in the middle and the maximum at the back. With an even count the
    // upper middle is used: of four times, the third.
    std::sort(ms.begin(), ms.end());
    std::printf("pictures %ld, fully right %ld (%.1f%%), cells wrong %.3f%% (%ld: %ld missed, %ld extra, %ld misread)\n",
                all.pictures, all.fully, 100.0 * double(all.fully) / double(all.pictures),
                100.0 * double(all.wrong) / double(all.cells), all.wrong, cluesWrongMissing, cluesWrongExtra,
                cluesWrongDigit);
    std::printf("grid box misses %ld\n", boxMiss);
    if (jig) std::printf("regions right %ld of %ld jigsaw pictures (%.1f%%)\n", jigRight, jig, 100.0 * double(jigRight) / double(jig));
    std::printf("X right %ld of %ld (%.1f%%): %ld of %ld X pictures found, %ld false\n", xRight, all.pictures,
                100.0 * double(xRight) / double(all.pictures), xFound, xPics, xFalse);
    for (const auto& [shade, s] : xByShade)
        std::printf("  X marked by %-8s found %ld of %ld\n", shade.c_str(), s.first, s.second);
    std::printf("time per picture: median %.1f ms, max %.1f ms\n", ms[ms.size() / 2], ms.back());
    for (const auto& [k, v] : byKind) v.print(k.c_str());
    for (const auto& [k, v] : byStyle) v.print(k.c_str());
    held.print("held-out fonts");
    if (unreadable) std::printf("unreadable files %ld\n", unreadable);
    return 0;
}

// Runs the recogniser's own cell pipeline (the first picture it reads, grid
// placement, rejection rules, 24 x 24 framing) on generated pictures and
// writes every cell that reaches the network with its true label.
//
//   ocr_dump_cells OUTFILE DIR...
//
// OUTFILE holds records of: uint8 label (0 blank, 1..9), uint8 held-out
// font flag, 576 float32 network inputs.
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ocr_internal.h"
#include "ocr_pictures.h"

namespace {

// 3 x 3 inverse in double precision.
bool invert(const double m[9], double inv[9]) {
    // Expands the determinant along the first row; the inverse is then the matrix of cofactors,
    // transposed, over that determinant. For diag(2, 2, 1) the determinant is 4 and inv[0] is 2 /
    // 4 = 0.5.
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    // A nearly singular matrix is refused before inv is written, so the caller must not read inv
    // after false.
    if (std::fabs(det) < 1e-12) return false;
    inv[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    inv[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    inv[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    inv[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    inv[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    inv[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    inv[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    inv[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    inv[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    return true;
}

}  // namespace

// For each picture with a truth file, repeats the recogniser's steps from grey image through first
// view and grid placement to prepared cells. Each ready cell's centre is carried back to the
// original picture and from there into the true grid, which gives its label whatever row and
// column the placement gave it.
int main(int argc, char** argv) {
    // Qt reads the platform when the application object is built, so this has to come first; it
    // lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: ocr_dump_cells OUTFILE DIR...\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) { std::perror(argv[1]); return 1; }
    long pictures = 0, samples = 0, perLabel[10] = {}, offGrid = 0;
    for (int a = 2; a < argc; ++a)
        for (const PictureFile& pf : list_pictures(argv[a])) {
            const auto truth = read_truth(pf.truth);
            std::vector<uint8_t> px;
            int w, h;
            if (!truth || !load_rgba(pf.image, px, w, h)) continue;
            ++pictures;
            float tx[4], ty[4], th[9];
            // The homography takes the unit square to the true grid's corners, so its inverse hi
            // turns a picture point into a position within the grid.
            for (int k = 0; k < 4; ++k) { tx[k] = truth->corners[k][0]; ty[k] = truth->corners[k][1]; }
            if (!solve_homography(tx, ty, th)) continue;
            double hm[9], hi[9];
            for (int k = 0; k < 9; ++k) hm[k] = th[k];
            if (!invert(hm, hi)) continue;
            Bytes grey;
            Outline outline;
            normalised_grey(px.data(), w, h, 4, grey, &outline);
            FirstView v;
            first_view(grey.data(), w, h, v, &outline);
            // Views of kind 0 are read straight from the grey picture; the others have pixels of
            // their own, and the cell boxes are in that view's coordinates.
            const uint8_t* pic = v.kind == 0 ? grey.data() : v.pixels.data();
            const GridPlacement g = place_grid(pic, v.width, v.height);
            int ready = 0, aligned = 0, straddle = 0;
            const double t = std::tan(double(v.deg) * 3.1415927 / 180.0);
            for (int R = 0; R < 9; ++R)
                for (int C = 0; C < 9; ++C) {
                    float input[576];
                    int box[4];
                    if (prepare_cell(pic, v.width, v.height, g, R, C, input, box) != CellStatus::Ready) continue;
                    ++ready;
                    // X and Y start as the box centre in the view and stay so for kind 0; the
                    // other kinds replace them with the matching point of the original picture.
                    double cx = (box[0] + box[2]) * 0.5, cy = (box[1] + box[3]) * 0.5, X = cx, Y = cy;
                    if (v.kind == 1) {
                        // The view's H works on coordinates scaled to 0..1, and the half added
                        // takes the middle of a pixel. Dividing by d completes the projective
                        // mapping.
                        const double u = (cx + 0.5) / v.width, vv = (cy + 0.5) / v.height;
                        const double d = v.H[6] * u + v.H[7] * vv + v.H[8];
                        X = (v.H[0] * u + v.H[1] * vv + v.H[2]) / d;
                        Y = (v.H[3] * u + v.H[4] * vv + v.H[5]) / d;
                    } else if (v.kind == 2) {
                        // Y uses the X just computed, so the two lines cannot be swapped. With t =
                        // 0.1, the point (100, 50) gives X = 95 and then Y = 59.5.
                        X = cx - cy * t;
                        Y = cy + X * t;
                    }
                    const double d = hi[6] * X + hi[7] * Y + hi[8];
                    // Scaled by 9, the whole part is the cell and the fraction the place inside
                    // it: u = 4.5 is the middle of column 4.
                    const double u = (hi[0] * X + hi[1] * Y + hi[2]) / d * 9, vv = (hi[3] * X + hi[4] * Y + hi[5]) / d * 9;
                    int label = 0;
                    if (u >= 0 && u < 9 && vv >= 0 && vv < 9) {
                        const double fu = u - std::floor(u), fv = vv - std::floor(vv);
                        // Only centres in the middle half of a cell, in both directions, get a
                        // label: u = 4.5 passes, u = 4.8 does not.
                        if (fu < 0.25 || fu > 0.75 || fv < 0.25 || fv > 0.75) { ++straddle; continue; }  // crop straddles cells
                        // aligned only feeds the verbose report. The label comes from the true
                        // position, so a placement shifted by a whole cell still yields correct
                        // labels: vv = 2.5 and u = 4.5 read clue 2 * 9 + 4 = 22.
                        aligned += int(u) == C && int(vv) == R;
                        label = truth->clues[size_t(int(vv) * 9 + int(u))];
                    } else {
                        // Read outside the true grid (a neighbouring puzzle taken for
                        // it): its digits are no blanks, so the cell is left out.
                        ++offGrid;
                        continue;
                    }
                    // The two header bytes are written apart from the floats, so no padding gets
                    // in and each record is 2 + 576 * 4 = 2306 bytes. The floats keep the byte
                    // order of the machine.
                    const uint8_t head[2] = {uint8_t(label), uint8_t(truth->heldOut)};
                    std::fwrite(head, 1, 2, out);
                    std::fwrite(input, sizeof(float), 576, out);
                    ++samples;
                    ++perLabel[label];
                }
            if (std::getenv("OCR_DUMP_VERBOSE")) {
                float qx[4], qy[4];
                const bool q = find_quad_pol(grey.data(), w, h, qx, qy, true);
                std::printf("  quad %d: %.0f,%.0f %.0f,%.0f %.0f,%.0f %.0f,%.0f\n", q, qx[0], qy[0], qx[1], qy[1],
                            qx[2], qy[2], qx[3], qy[3]);
            }
            if (std::getenv("OCR_DUMP_VERBOSE"))
                std::printf("%s view %d comb %d box %d,%d,%d,%d of %dx%d: ready %d aligned %d straddle %d\n",
                            pf.image.c_str(), v.kind, v.comb, g.left, g.top, g.right, g.bottom, v.width, v.height,
                            ready, aligned, straddle);
        }
    std::fclose(out);
    std::printf("pictures %ld, samples %ld (off the grid and left out %ld), per label:", pictures, samples, offGrid);
    for (long n : perLabel) std::printf(" %ld", n);
    std::printf("\n");
    return 0;
}

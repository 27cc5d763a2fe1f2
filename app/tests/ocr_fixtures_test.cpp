// Generated photographs and screenshots with their truth, read through the
// app's recognition wrappers and the real engine library.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTransform>
#include <nlohmann/json.hpp>

#include "puzzle/GridRecognition.h"

namespace {

// Bars fixed from the figures measured on these fixtures (README: photo
// recognition); they guard against a change that reads worse.
constexpr double kCleanCellsWrongMax = 0.001;  // measured 0.037 % (1 cell)
// At 60 fixtures of 81 cells, four wrong cells pass (0.082 %) and five fail (0.103 %).
constexpr double kCellsWrongMax = 0.001;        // measured 0.021 % (1 cell of 4860)
constexpr long kFullyRightMinPercent = 95;      // measured 59 of 60
constexpr long kBoxMissMaxPercent = 25;         // measured 14 of 60 (turned grids have no upright box)
// With 22 jigsaws this leaves no slack: 19 right gives 1900 against 22 * 85 = 1870, while 18 gives
// 1800 and fails.
constexpr long kRegionsRightMinPercent = 85;    // measured 19 of 22
constexpr long kXRightMinPercent = 98;          // measured 59 of 60, none taken for X falsely

// One picture with its truth. A clue of 0 is an empty cell, region labels run from 0 to 8, and the
// corners are in image pixels; their order doesn't matter here because only their extremes are
// used.
struct Fixture {
    QString name;
    QImage image;
    std::array<int, 81> clues{};
    std::array<int, 81> regions{};
    bool jigsaw = false, x = false, clean = false;
    float corners[4][2] = {};
};

// A file that can't be opened or parsed is skipped, so it shows only as a smaller count, which
// ReadsTheDigits checks. A missing required key throws instead, and an unreadable picture stays in
// the list as a null image.
std::vector<Fixture> load_fixtures() {
    std::vector<Fixture> out;
    const QDir dir(QStringLiteral(APP_FIXTURE_DIR "/ocr"));
    // Sorting by name keeps the order the same on every file system.
    for (const QString& f : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const auto j = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
        if (j.is_discarded()) continue;
        Fixture fx;
        fx.name = f;
        fx.image = QImage(dir.filePath(QString::fromStdString(j.at("image").get<std::string>())))
                       .convertToFormat(QImage::Format_RGBA8888);
        const std::string clues = j.at("clues"), regions = j.at("regions");
        for (int i = 0; i < 81; ++i) {
            fx.clues[size_t(i)] = clues[size_t(i)] - '0';
            fx.regions[size_t(i)] = regions[size_t(i)] - '0';
        }
        fx.jigsaw = j.at("jigsaw");
        fx.x = j.at("x");
        fx.clean = j.value("clean", false);
        for (int k = 0; k < 4; ++k)
            for (int a = 0; a < 2; ++a) fx.corners[k][a] = j.at("corners")[size_t(k)][size_t(a)].get<float>();
        out.push_back(std::move(fx));
    }
    return out;
}

// Lends the pixels without copying, so the image must outlive the span. Callers convert to
// RGBA8888 first: at four bytes a pixel the rows need no padding, and a 10 x 10 image gives
// exactly 400 bytes.
std::span<const uint8_t> bytes(const QImage& img) {
    return {img.constBits(), size_t(img.sizeInBytes())};
}

// Renumbers regions by first appearance, so two maps that split the grid alike compare equal
// whatever their labels: 4, 4, 7, 4, 2 becomes 0, 0, 1, 0, 2. Labels index a table of nine and
// must stay within 0 to 8.
std::array<int, 81> canonical(const std::array<int, 81>& r) {
    int map[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int next = 0;
    std::array<int, 81> out{};
    for (int i = 0; i < 81; ++i) {
        int& m = map[r[size_t(i)]];
        if (m < 0) m = next++;
        out[size_t(i)] = m;
    }
    return out;
}


// Loaded on the first call and then shared read-only by the tests, so the pictures are decoded
// once per run.
const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = load_fixtures();
    return all;
}

}  // namespace

TEST(OcrFixtures, ReadsTheDigits) {
    // Catches skipped files, and keeps the divisions below from dividing by zero.
    ASSERT_GE(fixtures().size(), 40u);
    long cells = 0, wrong = 0, cleanCells = 0, cleanWrong = 0, fully = 0, boxMiss = 0;
    for (const Fixture& f : fixtures()) {
        ASSERT_FALSE(f.image.isNull()) << f.name.toStdString();
        const int w = f.image.width(), h = f.image.height();
        const auto digits = recognizeSudokuGridPixels(bytes(f.image), w, h);
        // A grid that wasn't recognized counts as read empty: with 30 clues it adds 30 wrong
        // cells, not 81.
        const std::array<int, 81> got = digits.value_or(std::array<int, 81>{});
        int bad = 0;
        for (int i = 0; i < 81; ++i) bad += got[size_t(i)] != f.clues[size_t(i)];
        cells += 81;
        wrong += bad;
        if (f.clean) { cleanCells += 81; cleanWrong += bad; }
        fully += bad == 0;

        const auto box = locateSudokuGridPixels(bytes(f.image), w, h);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        // The extremes of the four corners give the upright box around the grid, even when the
        // grid is turned.
        for (auto& c : f.corners) {
            minX = std::min(minX, c[0]); maxX = std::max(maxX, c[0]);
            minY = std::min(minY, c[1]); maxY = std::max(maxY, c[1]);
        }
        // For a grid 900 pixels wide each side may be off by 50.
        const float tx = (maxX - minX) / 18, ty = (maxY - minY) / 18;  // half a cell
        // The box is left, top, right, bottom. The test for a missing box must come first, since
        // the rest dereferences it.
        boxMiss += !box || std::fabs(float((*box)[0]) - minX) > tx || std::fabs(float((*box)[2]) - maxX) > tx ||
                   std::fabs(float((*box)[1]) - minY) > ty || std::fabs(float((*box)[3]) - maxY) > ty;
    }
    const double share = double(wrong) / double(cells);
    const double cleanShare = cleanCells ? double(cleanWrong) / double(cleanCells) : 0.0;
    std::printf("fixtures %zu: fully right %ld, cells wrong %.3f%% (clean %.3f%%), box misses %ld\n",
                fixtures().size(), fully, 100 * share, 100 * cleanShare, boxMiss);
    EXPECT_LE(cleanShare, kCleanCellsWrongMax);
    EXPECT_LE(share, kCellsWrongMax);
    // Multiplying out keeps the comparison in integers: of 60 fixtures, 57 fully right just pass
    // (5700 against 5700).
    EXPECT_GE(fully * 100, long(fixtures().size()) * kFullyRightMinPercent);
    EXPECT_LE(boxMiss * 100, long(fixtures().size()) * kBoxMissMaxPercent);
}

TEST(OcrFixtures, FindsJigsawRegions) {
    long jig = 0, right = 0;
    for (const Fixture& f : fixtures()) {
        if (!f.jigsaw) continue;
        ++jig;
        const auto map = detectSudokuRegionsPixels(bytes(f.image), f.image.width(), f.image.height());
        // The detector's map is compared as it comes, so it must already be numbered by first
        // appearance. No map counts as wrong.
        right += map && *map == canonical(f.regions);
    }
    std::printf("regions right %ld of %ld\n", right, jig);
    // Without any jigsaw the percentage check would pass as 0 >= 0.
    ASSERT_GT(jig, 0);
    EXPECT_GE(right * 100, jig * kRegionsRightMinPercent);
}

TEST(OcrFixtures, TellsXPuzzles) {
    long right = 0, xs = 0, found = 0, falseX = 0;
    for (const Fixture& f : fixtures()) {
        const bool x = detectSudokuXPixels(bytes(f.image), f.image.width(), f.image.height());
        right += x == f.x;
        xs += f.x;
        found += f.x && x;
        falseX += !f.x && x;
    }
    std::printf("X right %ld of %zu (%ld of %ld X pictures found)\n", right, fixtures().size(), found, xs);
    // Counts both kinds of mistake, but false X readings must be zero, so the one error that 60
    // fixtures allow can only be a missed X.
    EXPECT_GE(right * 100, long(fixtures().size()) * kXRightMinPercent);
    // A plain puzzle read as X gains two houses it does not have.
    EXPECT_EQ(falseX, 0);
}

TEST(OcrFixtures, RealPhotosWithShadowsFaintStrokesAndHalfGrids) {
    // Phone photos of the labelled set beside them (downscaled), each once
    // read badly: '?' marks handwriting and pencil, not judged.
    struct Case {
        const char* name;
        const char* what;
        bool guideSquare;  // read through the located box squared, as the crop screen scans
        const char* printed;
    };
    // In the printed strings '.' is a cell that must read as empty.
    const Case cases[] = {
        {"01_20_honor_view_10_0", "a shadow over one corner pulled the outline off it", false,
         "3???8????76?4???129??7??4??1????96??2???????3??68????5??3??4??682???1?57????3???1"},
        {"02_22_honor_view_10_1", "a hard shadow joined the grid to the page's corner", false,
         ".3.85.9.????4????76?5?938????1????528?2...6.434?...7..??314.2.55....6?....7.35?6."},
        {"01_12_honor_view_10_1", "thin blurred strokes broke the 2, 5, 7 and 9 apart", false,
         "7??6?2?818??5???????9?8?2??5??????47??1???6??64??????9??3?6?8???????5??22873?9??5"},
        {"01_03_iphone_14_1", "the right half of the grid outranked the grid in the guide's square", true,
         "1??4?79?8??2?18???4???5??3?34??????5?58???41?6????1?23?1??7???9???16?3??7?58?9??1"},
    };
    // Each also taken sideways and upside down: the grid reads upright.
    for (const Case& c : cases)
        for (int quarters = 0; quarters < 4; ++quarters) {
            SCOPED_TRACE(std::string(c.name) + " turned " + std::to_string(90 * quarters) + ": " + c.what);
            QImage img(QStringLiteral(APP_FIXTURE_DIR "/ocr/real/%1.jpg").arg(QLatin1String(c.name)));
            ASSERT_FALSE(img.isNull());
            // Each turn starts from the file again, so the rotations don't add up.
            img = img.transformed(QTransform().rotate(90 * quarters)).convertToFormat(QImage::Format_RGBA8888);
            if (c.guideSquare) {
                const auto box = locateSudokuGridPixels(bytes(img), img.width(), img.height());
                ASSERT_TRUE(box);
                // The longer side plus 4 %: a box of 500 x 480 gives a square of 520, centred on
                // the box, with about 10 pixels to spare on the longer axis.
                const int side = int(std::max((*box)[2] - (*box)[0], (*box)[3] - (*box)[1]) * 1.04);
                const QRect square(((*box)[0] + (*box)[2] - side) / 2, ((*box)[1] + (*box)[3] - side) / 2, side, side);
                // Clipped to the picture, because copying beyond its edge would fill the rest with
                // blank pixels.
                img = img.copy(square.intersected(img.rect())).convertToFormat(QImage::Format_RGBA8888);
            }
            const auto digits = recognizeSudokuGridPixels(bytes(img), img.width(), img.height());
            ASSERT_TRUE(digits);
            std::string read;
            int wrong = 0;
            for (int i = 0; i < 81; ++i) {
                // Unjudged cells copy the '?' into the reading, so they can't count as wrong, and
                // the failure message lines up with the printed string.
                read += c.printed[i] == '?' ? '?' : (*digits)[size_t(i)] ? char('0' + (*digits)[size_t(i)]) : '.';
                wrong += read.back() != c.printed[i];
            }
            // One faint digit may still be missed; a wrong outline loses many.
            EXPECT_LE(wrong, 1) << read;
        }
}

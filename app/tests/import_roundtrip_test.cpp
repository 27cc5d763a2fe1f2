// Every shipped queue puzzle, with random progress, goes out as a share link
// and comes back the same: as text and through a drawn and scanned QR code.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QtEndian>

// This must stand ahead of the ZXing header, which reads it when included. scan() hands text() to
// fromStdString and so needs a std::string.
#define ZX_USE_UTF8 1  // text() as UTF-8
#include <ZXing/ReadBarcode.h>
#include <qrencode.h>

#include <memory>
#include <random>

#include "import/ImportFormats.h"
#include "import/SharePayload.h"
#include "puzzle/PuzzleBytes.h"
#include "puzzle/QueueData.h"

namespace {
// qUncompress wants a big-endian length of four bytes ahead of the zlib data, which the asset
// lacks, so a size of 8 MiB is put in front. A resource that cannot be opened gives empty bytes.
QByteArray inflatedQueueAsset() {
    QFile f(QStringLiteral(":/assets/queues/queues.z"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray framed(4, '\0');
    qToBigEndian<quint32>(8u << 20, framed.data());
    return qUncompress(framed + f.readAll());
}

// Collects the readable games and skips the others. A queue that does not load gives an empty
// list, which the test refuses, so the loop cannot pass by having nothing to check.
std::vector<QueueGame> queueGames() {
    std::vector<QueueGame> games;
    SudokuQueueHandle queue = sudokuQueueLoad(inflatedQueueAsset());
    if (!queue) return games;
    const int count = sudokuQueueGameCount(queue).value_or(0);
    for (int i = 0; i < count; ++i)
        if (auto g = sudokuQueueGetGame(queue, i)) games.push_back(*g);
    sudokuQueueFree(queue);
    return games;
}

// Clue cells are skipped because a reader ignores digits placed on them, and the progress would
// then not compare equal. Digit, flag and marks are drawn independently, so one cell can carry all
// three.
PuzzleProgress randomProgress(const std::array<int, 81>& clues, std::mt19937& rng) {
    PuzzleProgress p;
    std::uniform_int_distribution<int> percent(0, 99), digit(1, 9), mask(0, 1023);
    for (int i = 0; i < 81; ++i) {
        if (clues[i] != 0) continue;
        if (percent(rng) < 30) p.digits[i] = digit(rng);
        if (percent(rng) < 20) p.markFlags[i] = true;
        // 1022 clears bit 0, which stands for no digit: a draw of 1023 becomes 1022, all nine
        // marks.
        if (percent(rng) < 30) p.marks[i] = mask(rng) & 1022;
    }
    return p;
}

// Byte mode, level M, 4 pixels a module and a quiet zone of 4 modules.
QImage qrImage(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library choose the smallest code that holds the text. The deleter frees
    // the code on each way out.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0, QR_ECLEVEL_M),
        QRcode_free);
    if (!code) return {};
    // A code 21 modules wide gives (21 + 8) * 4 = 116 pixels a side.
    const int scale = 4, quiet = 4, side = (code->width + 2 * quiet) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    // Bit 0 of a module byte says whether it is dark; the other bits are bookkeeping of the
    // library and are masked off.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                for (int dy = 0; dy < scale; ++dy)
                    std::fill_n(image.scanLine((y + quiet) * scale + dy) + (x + quiet) * scale, scale, uchar(0));
    return image;
}

QString scan(const QImage& image) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // The row stride is passed on because QImage pads its rows to four bytes, so it can exceed the
    // width.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return {};
    return QString::fromStdString(result.text());
}
}  // namespace

TEST(ImportRoundTrip, EveryQueuePuzzleThroughLinkAndQrCode) {
    const std::vector<QueueGame> games = queueGames();
    ASSERT_FALSE(games.empty());
    // A fixed seed gives the same progress in every run, so a failure can be repeated.
    std::mt19937 rng(2016);
    int withProgress = 0, irregular = 0;
    for (size_t n = 0; n < games.size(); ++n) {
        const QueueGame& game = games[n];
        const CluesAndRegions cr = cluesAndRegions(game.puzzleBytes);
        const auto mapType = fromCode<SudokuMapType>(game.mapType).value_or(SudokuMapType::square);
        const auto adjType = fromCode<SudokuAdjType>(game.adjType).value_or(SudokuAdjType::normal);
        // Every fourth link goes without progress.
        std::optional<PuzzleProgress> progress;
        if (n % 4 != 0) progress = randomProgress(cr.clues, rng);
        const auto link = encodeSharePayload(adjType, cr.clues, cr.regions, mapType, progress);
        ASSERT_TRUE(link) << n;

        // Both routes meet the same checks. A code that cannot be scanned gives empty text, which
        // stops the test at the parse.
        for (const QString& text : {*link, scan(qrImage(*link))}) {
            const auto parsed = TextFormatDetector::parse(text);
            ASSERT_TRUE(parsed) << n << " " << text.toStdString();
            EXPECT_EQ(parsed->format, QStringLiteral("morvik-web"));
            EXPECT_EQ(parsed->sourceUri, *link);
            EXPECT_EQ(parsed->clues, cr.clues) << n;
            EXPECT_EQ(parsed->groupMap, cr.regions) << n;  // square queue puzzles use the boxes
            EXPECT_EQ(parsed->mapType, mapType);
            EXPECT_EQ(parsed->adjType, adjType);
            EXPECT_EQ(parsed->progress, progress) << n;
        }
        withProgress += progress.has_value();
        irregular += mapType == SudokuMapType::irregular;
    }
    // These two make sure that the queue really exercised links with progress and links with
    // regions.
    EXPECT_GT(withProgress, 0);
    EXPECT_GT(irregular, 0);
}

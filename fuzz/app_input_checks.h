// What must hold for outside bytes that reach the app beyond the file
// readers: a picture through the crop screen's path, a saved game opened and
// replayed, queue and asset-prefill files, the exemplar map, the repair
// ledger and a later launch's message. No crash, no hang, and what reads
// writes back to text that reads the same. Shared by the fuzz targets and
// the test that replays their corpora.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/PuzzleEngine.h"
#include "import/ImportFormats.h"
#include "platform/SingleInstance.h"
#include "puzzle/GridRecognition.h"
#include "screens/photo/CropGeometry.h"
#include "storage/GameSnapshot.h"
#include "storage/PuzzleQueueStore.h"
#include "storage/QueueEntry.h"
#include "storage/RepairLedger.h"
#include "storage/SavedGame.h"
#include "storage/SavedGameHeader.h"
#include "storage/SavedGameStore.h"
#include "storage/ThumbnailCache.h"

namespace app_fuzz {

inline void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "app input: %s\n", what);
    std::abort();
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Picture bytes as the crop screen takes them: decode (any format Qt reads
// by content), locate the grid, crop the guide's box, recognise it.
inline void picture(const uint8_t* data, size_t size) {
    const QImage image = crop::decodePicture(bytesOf(data, size));
    if (image.isNull()) return;
    // Fuzzed headers can claim huge pictures; the screen shows what decodes.
    if (qint64(image.width()) * image.height() > 4'000'000) return;
    const QRectF whole(QPointF(0, 0), QSizeF(image.size()));
    const auto rgba = crop::cropToRgba(image, whole);
    if (!rgba) return;
    std::optional<QRectF> box;
    if (const auto found = locateSudokuGridPixels(rgba->bytes, rgba->width, rgba->height))
        box = crop::locatedSquare((*found)[0], (*found)[1], (*found)[2], (*found)[3]);
    const QSizeF view(390, 600);
    QRectF crop = crop::defaultCrop(view, image.size());
    if (box) {
        if (const auto guide = crop::guideFromLocated(*box, view, image.size())) crop = *guide;
    }
    const QRectF pixels = crop::cropToImagePx(crop, view, image.size());
    check(pixels.isEmpty() || whole.adjusted(-1, -1, 1, 1).contains(pixels), "the crop leaves the picture");
    if (const auto cut = crop::cropToRgba(image, pixels)) {
        (void)recognizeSudokuGridPixels(cut->bytes, cut->width, cut->height);
        (void)detectSudokuRegionsPixels(cut->bytes, cut->width, cut->height);
        (void)detectSudokuXPixels(cut->bytes, cut->width, cut->height);
    }
    (void)crop::rotateImage90(image, true);
}

// A saved game as the album lists it and as opening it goes: the album's
// reading agrees with the full one, then its board picture, its bytes into
// the engine, then every undo step and every redo step replayed.
inline void openGame(const uint8_t* data, size_t size) {
    const auto game = SavedGame::fromJsonText(bytesOf(data, size));
    const auto header = savedGameHeaderFromJsonText(bytesOf(data, size));
    if (game) {
        check(header.has_value(), "a game that reads is listed by the album");
        check(header->undoCount() == game->undoStack.size() && header->redoCount() == game->redoStack.size(),
              "the album counts the stacks the game holds");
        check(header->puzzleBytes == game->puzzleBytes && header->uuid == game->uuid, "the album reads the same game");
    }
    if (!game) return;
    if (game->shapeError()) return;  // shown as a damaged card, never opened
    (void)ThumbnailCache::drawGame(*game, ThumbnailColours{});
    PuzzleEngine engine;
    QString why;
    if (!loadSavedGame(engine, *game, &why)) return;
    for (qsizetype i = 0; i < game->undoStack.size(); ++i) engine.undo();
    for (qsizetype i = 0; i < game->redoStack.size() + game->undoStack.size(); ++i) engine.redo();
    (void)engine.snapshotBytes();
}

// A queue file and the asset-prefill record.
inline void queueFiles(const uint8_t* data, size_t size) {
    const QByteArray text = bytesOf(data, size);
    QString fault;
    const QList<PuzzleQueueEntry> entries = PuzzleQueueStore::parseBin(text, &fault);
    const QByteArray written = PuzzleQueueStore::binText(entries);
    QString again;
    check(PuzzleQueueStore::binText(PuzzleQueueStore::parseBin(written, &again)) == written && again.isEmpty(),
          "a written queue file does not read back the same");
    if (const auto prefill = AssetPrefill::fromJson(text)) {
        const QByteArray out = prefill->toJson();
        const auto back = AssetPrefill::fromJson(out);
        check(back && back->toJson() == out, "a written prefill record does not read back the same");
    }
}

// The exemplar map, the repair ledger and a later launch's message (whose
// links go to the import reader).
inline void smallFiles(const uint8_t* data, size_t size) {
    const QByteArray text = bytesOf(data, size);
    if (const auto exemplars = SavedGameStore::parseExemplars(text)) {
        const QByteArray out = SavedGameStore::exemplarsText(*exemplars);
        const auto back = SavedGameStore::parseExemplars(out);
        check(back && SavedGameStore::exemplarsText(*back) == out, "exemplars do not read back the same");
    }
    const auto ledger = RepairLedger::parse(text);
    check(ledger.is_object(), "the ledger is not an object");
    const QByteArray ledgerText = RepairLedger::text(ledger);
    check(RepairLedger::text(RepairLedger::parse(ledgerText)) == ledgerText, "the ledger does not read back the same");
    const QStringList links = SingleInstance::decodeMessage(text);
    check(SingleInstance::decodeMessage(SingleInstance::encodeMessage(links)) == links,
          "a launch message does not read back the same");
    for (const QString& link : links) (void)TextFormatDetector::parse(link);
}

}  // namespace app_fuzz

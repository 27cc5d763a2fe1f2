// What must hold for any input to the readers of the app's own files: no
// crash, and whatever reads writes back to a text that reads to the same
// record again. Shared by the fuzz targets and the corpus replay test.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "storage/AppSettingsFields.h"
#include "storage/SavedGame.h"
#include "storage/SavedGameHeader.h"
#include "storage/Timestamp.h"

namespace storage_fuzz {

inline bool checkSavedGame(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The input as a date-time text too: what parses writes back to itself.
    if (const auto t = Timestamp::parseIso(QString::fromUtf8(input))) {
        const auto again = Timestamp::parseIso(t->toIso());
        if (!again || *again != *t || again->toIso() != t->toIso()) return false;
    }
    const auto game = SavedGame::fromJsonText(input);
    // The album's reading lists exactly what the full reading opens.
    const auto header = savedGameHeaderFromJsonText(input);
    if (header.has_value() != game.has_value()) return false;
    if (!game) return true;
    if (header->undoCount() != game->undoStack.size() || header->redoCount() != game->redoStack.size()) return false;
    (void)game->thumbSig();
    (void)game->shapeError();
    const QByteArray written = game->toJsonText();
    const auto reread = SavedGame::fromJsonText(written);
    return reread && reread->toJsonText() == written && reread->thumbSig() == game->thumbSig();
}

inline bool checkSettings(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto json = strictjson::parse(input);
    if (!json) return true;
    AppSettingsFields fields;
    fields.applyJson(*json);
    const QByteArray written = strictjson::dump(fields.toJson());
    AppSettingsFields reread;
    reread.soundEffects = !reread.soundEffects;  // every key must be set from the file
    const auto writtenJson = strictjson::parse(written);
    return writtenJson && reread.applyJson(*writtenJson) && reread == fields;
}

}  // namespace storage_fuzz

// One restorable state of the live game: the puzzle image and the few play
// flags that travel with it. Stored inside saved games as a small JSON map.
#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>

#include "puzzle/PuzzleTypes.h"

struct UndoEntry {
    QByteArray bytes;  // the puzzle bytes
    int selectedCell = -1;
    SudokuMarker marker = SudokuMarker::pen;
    bool digitAssistant = false;
    bool checkAnswer = false;

    // {"b": base64 bytes, "s": cell, "m": marker index, "d": bool, "c": bool}
    nlohmann::ordered_json toJson() const;
    // None when a key is missing or of another type ("c" may be missing or
    // null and then reads false); a marker index is clamped to 0..3. The
    // length of the bytes is not checked here: restoring checks it.
    static std::optional<UndoEntry> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const UndoEntry&) const = default;
};

// One undo (or redo) step of a game: the whole puzzle image and the little
// state around it. Stored in saved games as {"b", "s", "m", "d", "c"}.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "puzzle/PuzzleTypes.h"
#include "util/StrictJson.h"

struct UndoEntry {
    QByteArray puzzleBytes;
    qint64 selected = -1;  // as stored; callers range-check before using it as a cell
    SudokuMarker marker = SudokuMarker::pen;
    bool digitAssistant = false;
    bool checkAnswer = false;

    strictjson::Json toJson() const;
    // "b" base64 text, "s" integer, "m" integer (clamped to the four markers)
    // and "d" bool are required, "c" is an optional bool. None on any other
    // shape; *error (when given) says what was wrong.
    static std::optional<UndoEntry> fromJson(const strictjson::Json& value, QString* error = nullptr);

    bool operator==(const UndoEntry&) const = default;
};

// Standard base64 with "=" padding; none for malformed text.
std::optional<QByteArray> decodeBase64Strict(const QString& text);

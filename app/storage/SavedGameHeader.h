// The album's reading of a game file: everything but the undo and redo
// stacks, which are most of a game's bytes and are read only when the game
// is opened. The file's text is scanned once; the two stacks are skipped at
// the speed of a search for quotes and only their entries are counted.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

#include "storage/SavedGame.h"

// The record without its stacks (`unreadHistory` holds their sizes when
// either has entries). Text the scan does not understand goes through the
// full reading, so a damaged file is refused with the same reason as before.
// *stackSpans (when given) gets the stacks' places (see TrimmedGameText) when
// the scan read the text, none when the full reading had to.
std::optional<SavedGame> savedGameHeaderFromJsonText(const QByteArray& text, QString* error = nullptr,
                                                     std::optional<QList<std::pair<qint64, qint64>>>* stackSpans = nullptr);

// The file's text with the values of the top-level "undoStack" and
// "redoStack" arrays replaced by [] and their entries counted, and the puzzle
// bytes cut out; none for text that is not a well-formed JSON object at the
// top level.
struct TrimmedGameText {
    QByteArray text;
    qsizetype undoEntries = 0;
    qsizetype redoEntries = 0;
    // A top-level "puzzleBytes" of plain base64 (whole groups, nothing
    // escaped) is cut out too, its value in `text` left "": the characters,
    // decoded apart from the JSON reading, which is far slower at them.
    std::optional<QByteArray> puzzleBytesBase64;
    // Where the two stacks' arrays stood in the text given, as byte ranges
    // [from, to) in order: the text with these read as [] trims the same.
    QList<std::pair<qint64, qint64>> stackSpans;
};
std::optional<TrimmedGameText> trimGameHistory(const QByteArray& text);

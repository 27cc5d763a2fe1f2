// The album's reading of a game file: everything but the undo and redo
// stacks, which are most of a game's bytes and are read only when the game
// is opened. The file's text is scanned once; the two stacks are skipped at
// the speed of a search for quotes and only their entries are counted.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "storage/SavedGame.h"

// The record without its stacks (`unreadHistory` holds their sizes when
// either has entries). Text the scan does not understand goes through the
// full reading, so a damaged file is refused with the same reason as before.
std::optional<SavedGame> savedGameHeaderFromJsonText(const QByteArray& text, QString* error = nullptr);

// The file's text with the values of the top-level "undoStack" and
// "redoStack" arrays replaced by [] and their entries counted; none for text
// that is not a well-formed JSON object at the top level.
struct TrimmedGameText {
    QByteArray text;
    qsizetype undoEntries = 0;
    qsizetype redoEntries = 0;
};
std::optional<TrimmedGameText> trimGameHistory(const QByteArray& text);

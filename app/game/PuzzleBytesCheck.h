// Plausibility check of puzzle bytes that come from files (saved games, undo
// entries) before any of them reaches the engine.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// None when the bytes are one whole puzzle image whose cells sit in their
// rows and columns, whose regions are 0..8 with nine cells each, and whose
// digits, answers and pencil marks are in range; else the first fault.
std::optional<QString> puzzleBytesProblem(QByteArrayView bytes);

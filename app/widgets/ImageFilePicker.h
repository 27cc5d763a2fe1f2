// The chooser for a picture file, sized to the window it opens over (a
// phone-size window keeps its Open and Cancel buttons in view), and the
// chosen file's bytes.
#pragma once

#include <QByteArray>
#include <QWidget>

#include <optional>

// None when the player cancels, or the file is not a regular file that reads.
std::optional<QByteArray> pickImageFile(QWidget* over);

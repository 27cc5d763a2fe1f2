// The chooser for a picture file, sized to the window it opens over (a
// phone-size window keeps its Open and Cancel buttons in view), and the
// chosen file's bytes.
#pragma once

#include <QByteArray>
#include <QWidget>

#include <optional>

// None when the player cancels, or the file is not a regular file that reads.
// `filterLabel` names the picture files in the player's language. The chooser
// opens where the last picture was taken from, else in the pictures folder.
std::optional<QByteArray> pickImageFile(QWidget* over, const QString& filterLabel);

// Reading the app's own files without trusting what stands under their
// names: a pipe or a device in a file's place must never block the reader or
// feed it without end, and a link is not followed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace fileread {

enum class Outcome {
    read,     // the bytes are there
    missing,  // no file of that name
    refused,  // something is there that is not read: *why says what
};

struct Result {
    Outcome outcome = Outcome::missing;
    QByteArray bytes;
    QString why;  // for refused: "a symbolic link", "not a regular file", "N bytes, larger than …", an error
    bool ok() const { return outcome == Outcome::read; }
};

// Opens `path` without blocking and without following a link, checks that it
// is a regular file of at most `maxBytes`, and reads it whole.
Result readRegularFile(const QString& path, qint64 maxBytes);

// Names in `dir` that are not valid text (the toolkit's listing leaves them
// out), shown with replacement characters.
QStringList namesThatAreNotText(const QString& dir);

}  // namespace fileread

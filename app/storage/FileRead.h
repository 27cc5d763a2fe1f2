// Reading the app's own files without trusting what stands under their
// names: a pipe or a device in a file's place must never block the reader or
// feed it without end, and a link is not followed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QList>

#include <optional>
#include <utility>

namespace fileread {

enum class Outcome {
    read,     // the bytes are there
    missing,  // no file of that name
    refused,  // something is there that is not read: *why says what
};

// Why a file was not read, as the player is told it.
enum class Skip {
    tooLarge,   // larger than any file of its kind
    notAFile,   // a link, pipe, device or folder in its place
    damaged,    // it does not read as what it should be
    badName,    // its name is not valid text
};

struct Result {
    Outcome outcome = Outcome::missing;
    Skip skip = Skip::damaged;  // for refused
    QByteArray bytes;
    QString why;  // for refused: "a symbolic link", "not a regular file", "N bytes, larger than …", an error
    bool ok() const { return outcome == Outcome::read; }
};

// Opens `path` without blocking and without following a link, checks that it
// is a regular file of at most `maxBytes`, and reads it whole.
Result readRegularFile(const QString& path, qint64 maxBytes);

// The bytes of a regular file (opened as readRegularFile opens it) with each
// of the ranges `skip` ([from, to) offsets, sorted and apart) read as
// `filler` instead, when the file still has `size` bytes and the
// modification time `modifiedNs` before and after the read; none otherwise
// (changed, gone, not a regular file), for the caller to read it whole.
std::optional<QByteArray> readRegularFileExcept(const QString& path, qint64 size, qint64 modifiedNs,
                                                const QList<std::pair<qint64, qint64>>& skip, QByteArrayView filler);

// One name of a folder, as the file system holds it.
struct Entry {
    QString name;  // with replacement characters where it is not valid text
    bool isText = true;  // false: the toolkit cannot open it by this name
    bool isFolder = false;
    bool isRegular = false;  // a regular file, not a link to one
};

// Every name in `dir` but "." and "..", in no order, in one pass: names
// that are not valid text too (the toolkit's own listing leaves them out).
QList<Entry> listFolder(const QString& dir);

}  // namespace fileread

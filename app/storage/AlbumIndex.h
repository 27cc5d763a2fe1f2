// What the album learnt of each game file it read whole, kept between runs in
// "albumindex.bin" of the data folder: where the file's stacks stand, how
// many entries they hold and the hash of its content. A file that still has
// the size and modification time it had then is read without its stacks
// (most of its bytes); any other file is read whole, and its entry made anew.
// A damaged or foreign index is ignored; it is only ever a shortcut.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct AlbumIndexEntry {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 contentHash = 0;
    qint64 undoEntries = 0;
    qint64 redoEntries = 0;
    QList<std::pair<qint64, qint64>> stackSpans;  // [from, to) byte ranges, in order
    bool operator==(const AlbumIndexEntry&) const = default;
};

// File name (not path) -> entry.
using AlbumIndex = QHash<QString, AlbumIndexEntry>;

namespace albumindex {

inline constexpr const char* kFileName = "albumindex.bin";

QByteArray encode(const AlbumIndex& index);
// None for bytes that are not an index of this version, or are cut short.
std::optional<AlbumIndex> decode(const QByteArray& bytes);

// The index in `dir`; empty when there is none or it does not read.
AlbumIndex read(const QString& dir);
// Replaces the index in `dir` whole; false (with *error) when it failed.
bool write(const QString& dir, const AlbumIndex& index, QString* error = nullptr);

}  // namespace albumindex

// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file of the app's own in the target's folder, which is
// flushed to disk and then renamed over the target. An interrupted write
// leaves the old file as it was.
//
// The target is replaced as a regular file of its folder: a symbolic link,
// pipe or device standing in its place is moved into the folder's "repaired"
// subfolder first (and logged), so nothing is ever written through a link;
// a folder in its place fails the write and stays. The temporary file has a short name of its own, so a
// target whose name is near the file system's limit still saves.
#pragma once

#include <QByteArray>
#include <QString>

// False on failure, with the reason in *error when given.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Failure texts of a write that ran out of space (or quota) start with this,
// so that the player can be told the disk is full.
inline constexpr const char* kDiskFullPrefix = "disk full: ";
inline bool isDiskFull(const QString& error) { return error.contains(QLatin1String(kDiskFullPrefix)); }

namespace filewrite {

// The subfolder things set aside go to, never deleted.
inline constexpr const char* kAsideFolder = "repaired";

// True for the name of a temporary file this app makes: ".morvik-", eight
// letters or digits, ".tmp". No other name is ever taken for one.
bool isOwnTemporaryName(const QString& name);

// Removes the app's temporary files in `dir` that are regular files older
// than this run (left by a write that a crash or kill interrupted). Every
// other file is left alone. Returns how many were removed.
int removeStaleTemporaryFiles(const QString& dir);

// Removes `path` when it is a regular file older than this run; true when
// it did.
bool removeIfStale(const QString& path);

// Moves `path` (whatever it is: a link moves as a link) into the "repaired"
// subfolder of its folder under a name not taken there; the new path, or
// empty on failure.
QString setAside(const QString& path);

}  // namespace filewrite

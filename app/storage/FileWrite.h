// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file beside the target, which is flushed to disk and then
// renamed over it. An interrupted write leaves the old file as it was.
#pragma once

#include <QByteArray>
#include <QString>

// False on failure, with the reason in *error when given.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Failure texts of a write that ran out of space (or quota) start with this,
// so that the player can be told the disk is full.
inline constexpr const char* kDiskFullPrefix = "disk full: ";
inline bool isDiskFull(const QString& error) { return error.contains(QLatin1String(kDiskFullPrefix)); }

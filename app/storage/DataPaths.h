// Where the app keeps its files: the folder "MorvikGames" in the user's
// documents folder. Saved games, the exemplar map, settings, queue files and
// the repair ledger all live there. Tests point the documents folder
// elsewhere with setDocumentsDirOverride.
#pragma once

#include <QString>

#include <optional>

namespace DataPaths {

inline constexpr const char* kFolderName = "MorvikGames";

// The user's documents folder, or the override; empty when neither is known.
QString documentsDir();

// Empty text removes the override. Thread-safe.
void setDocumentsDirOverride(const QString& path);

// The data folder, created with any missing parents. None when there is no
// documents folder or the folder cannot be made; *error then says why.
std::optional<QString> dataDir(QString* error = nullptr);

// True for a name that stays one file name inside the folder: not empty, not
// "." or "..", and without "/", "\" or NUL. Names read from files pass this
// before they become part of a path.
bool isSafeFileName(const QString& name);

}  // namespace DataPaths

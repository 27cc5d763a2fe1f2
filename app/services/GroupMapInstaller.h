// Puts the engine's group-map files on disk at start-up: the shipped assets are
// copied into <app-support>/group_maps unless SUDOKU_GROUP_MAPS_DIR names a folder.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace groupmaps {

// The 15 group-map files, in the order they are installed.
const QStringList& fileNames();

// Where the shipped files live among the app's resources.
inline QString assetFolder() { return QStringLiteral(":/assets/group_maps"); }

struct Target {
    QString directory;
    bool install = true;  // false: the folder comes from SUDOKU_GROUP_MAPS_DIR and is used as it is
};

// SUDOKU_GROUP_MAPS_DIR when set and not empty; else appSupportDir + "/group_maps".
Target target(const QString& appSupportDir);

// Creates `directory` (with any missing parents) and copies every file of
// fileNames() that is not there yet from `assetDir`; a file that exists is never
// replaced. Each copy is written under a temporary name and renamed when complete,
// so an interrupted copy leaves no truncated file behind. Returns the first
// failure's text (naming the file), or nothing on success.
std::optional<QString> installMissing(const QString& directory, const QString& assetDir = assetFolder());

// Tells the engine where the group maps are. This is the app's first native call,
// so it loads the engine library; false when the library or the export is
// missing (the binding has already put that into the error log).
bool setGroupMapsDir(const QString& path);

// The application-support folder (empty when the platform has none).
QString appSupportDirectory();

// The start-up step: choose the folder, install what is missing, tell the engine.
// On failure the error is in the error log under "async" and start-up must stop
// before the root view is built.
bool initGroupMaps(const QString& appSupportDir = appSupportDirectory(), const QString& assetDir = assetFolder());

}  // namespace groupmaps

/*
 * Chooses the map folder, fills it where that is the app's job, and hands its path to the engine.
 * initGroupMaps drives the steps in that order and stops at the first failure, so the engine is
 * not told of a folder whose installation failed. Errors of the folder and copy steps travel back
 * as text and are logged in one place.
 */
#include "services/GroupMapInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "puzzle/EngineLibrary.h"
#include "util/ErrorLog.h"

namespace groupmaps {

const QStringList& fileNames() {
    static const QStringList names = {
        QStringLiteral("mir01.z"),       QStringLiteral("mir02.z"),       QStringLiteral("mir03.z"),
        QStringLiteral("mir04.z"),       QStringLiteral("mir05.z"),       QStringLiteral("mir06.z"),
        QStringLiteral("mir07.z"),       QStringLiteral("mir08.z"),       QStringLiteral("mir09.z"),
        QStringLiteral("mir10.z"),       QStringLiteral("rot_2grp01.z"),  QStringLiteral("rot_3grp01.z"),
        QStringLiteral("rot_3grp02.z"),  QStringLiteral("rot_3grp03.z"),  QStringLiteral("rot_3grp04.z"),
    };
    return names;
}

Target target(const QString& appSupportDir) {
    const QString fromEnvironment = qEnvironmentVariable("SUDOKU_GROUP_MAPS_DIR");
    // A variable that is set but empty counts as unset.
    if (!fromEnvironment.isEmpty()) return Target{fromEnvironment, false};
    return Target{appSupportDir + QStringLiteral("/group_maps"), true};
}

std::optional<QString> installMissing(const QString& directory, const QString& assetDir) {
    // mkpath also succeeds when the folder already exists, so later starts pass through here.
    if (!QDir().mkpath(directory))
        return QStringLiteral("Could not create the group-map folder \"%1\"").arg(directory);
    for (const QString& name : fileNames()) {
        const QString path = directory + u'/' + name;
        // The check goes by name only and compares neither size nor content: a map changed under
        // an old name does not reach a folder that already has it.
        if (QFileInfo::exists(path)) continue;
        QFile asset(assetDir + u'/' + name);
        if (!asset.open(QIODevice::ReadOnly))
            return QStringLiteral("Group-map asset \"assets/group_maps/%1\" could not be read: %2").arg(name, asset.errorString());
        const QByteArray bytes = asset.readAll();
        QSaveFile file(path);
        // The order matters: a short write counts as a failure and skips commit, and without
        // commit the target name is never created. Maps copied before the failure stay, so the
        // next start goes on with those still absent.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return QStringLiteral("Could not write the group map \"%1\": %2").arg(path, file.errorString());
    }
    return std::nullopt;
}

bool setGroupMapsDir(const QString& path) {
    const auto setDir = EngineLibrary::current()._sudokuSetGroupMapsDir();
    if (!setDir) return false;
    const QByteArray utf8 = path.toUtf8();  // NUL-terminated; the engine keeps its own copy
    setDir(utf8.constData());
    return true;
}

QString appSupportDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool initGroupMaps(const QString& appSupportDir, const QString& assetDir) {
    const Target t = target(appSupportDir);
    std::optional<QString> error;
    // With an empty base the target would be "/group_maps" at the root of the file system, so this
    // is tested before any folder is created. A folder from the environment needs no base.
    if (t.install && appSupportDir.isEmpty())
        error = QStringLiteral("The application-support folder could not be found");
    else if (t.install)
        error = installMissing(t.directory, assetDir);
    if (error) {
        ErrorLog::instance().add(*error, std::nullopt, QStringLiteral("async"));
        return false;
    }
    return setGroupMapsDir(t.directory);
}

}  // namespace groupmaps

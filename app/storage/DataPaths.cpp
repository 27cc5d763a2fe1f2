/*
 * Finds the documents folder, creates the data folder inside it and checks file names. dataDir
 * asks documentsDir on each call and caches nothing, so a changed override takes effect at the
 * next call.
 */
#include "storage/DataPaths.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {
QMutex overrideMutex;
QString documentsOverride;
}  // namespace

namespace DataPaths {

QString documentsDir() {
    {
        // The override is copied while the lock is held, and the inner block frees the mutex
        // before the environment is read.
        QMutexLocker lock(&overrideMutex);
        if (!documentsOverride.isEmpty()) return documentsOverride;
    }
    // Without HOME the toolkit answers a folder at the file system's root:
    // no folder is known then.
    if (qEnvironmentVariable("HOME").isEmpty()) return {};
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void setDocumentsDirOverride(const QString& path) {
    QMutexLocker lock(&overrideMutex);
    documentsOverride = path;
}

std::optional<QString> dataDir(QString* error) {
    const QString documents = documentsDir();
    if (documents.isEmpty()) {
        if (error) *error = QStringLiteral("no documents folder is known (HOME is not set)");
        return std::nullopt;
    }
    const QString path = documents + u'/' + QLatin1String(kFolderName);
    // mkpath also succeeds when the folder is already there, so repeated calls do no harm.
    if (!QDir().mkpath(path)) {
        if (error) *error = QStringLiteral("cannot create the folder %1").arg(path);
        return std::nullopt;
    }
    return path;
}

bool isSafeFileName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    // Dots are refused only as the whole names above: "..." passes, while "a/b" fails here.
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() == 0) return false;
    return true;
}

}  // namespace DataPaths

#include "storage/FileWrite.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    const auto fail = [&] {
        // Qt's own text can be "Unknown error" for a failed unbuffered write.
        const int code = errno;
        QString why = file.errorString();
        if (code != 0 && (why.isEmpty() || why == QStringLiteral("Unknown error")))
            why = QString::fromLocal8Bit(std::strerror(code));
        if (code == ENOSPC || code == EDQUOT) why = QLatin1String(kDiskFullPrefix) + why;
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, why);
        file.cancelWriting();
        return false;
    };
    // Unbuffered, so that a full disk fails the write itself: a buffered
    // write succeeds into memory, and a failing flush at commit would still
    // let the short temporary file replace the real one.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail();
    if (file.write(bytes) != bytes.size()) return fail();
    if (!file.flush() || file.error() != QFileDevice::NoError) return fail();
    if (!file.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

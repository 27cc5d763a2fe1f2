/*
 * Replaces a file by writing a temporary one beside it, and cleans up or moves aside what stands
 * in the way. writeFileAtomically clears the target's place, then creates, fills, flushes and
 * closes the temporary file and renames it; that order is what keeps the old file whole until the
 * new one is complete. temporaryName and isOwnTemporaryName must agree on the name's form, since
 * the clean-up deletes by it. The clean-up also compares times with kRunStartNs, fixed when the
 * program starts, to spare files of the current run.
 */
#include "storage/FileWrite.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// When this run began: temporary files older than this are no write of ours
// in progress.
const qint64 kRunStartNs = QDateTime::currentMSecsSinceEpoch() * 1000000;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Puts kDiskFullPrefix in front for a full disk or quota, which is how isDiskFull later recognises
// the failure in the finished text.
QString reason(int code) {
    QString why = QString::fromLocal8Bit(std::strerror(code));
    if (code == ENOSPC || code == EDQUOT) why = QLatin1String(kDiskFullPrefix) + why;
    return why;
}

QString temporaryName() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = QStringLiteral(".morvik-");
    for (int i = 0; i < 8; ++i) name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
    return name + QStringLiteral(".tmp");
}

// write may take fewer bytes than asked, so this goes on from where it stopped. On false, errno
// holds the reason.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            // A write of 0 bytes sets no errno, and the caller reports errno, so one is given
            // here.
            errno = EIO;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, why);
        return false;
    };
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    // Whatever stands in the target's place that is not a regular file goes
    // aside: the rename below would replace a link or a pipe silently, and
    // cannot replace a folder.
    mode_t keepMode = 0;
    bool hadFile = false;
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            hadFile = true;
            // The lowest twelve mode bits: read, write and execute for the three classes, plus
            // setuid, setgid and sticky.
            keepMode = st.st_mode & 07777;
        } else if (S_ISDIR(st.st_mode)) {
            // A folder may hold anything of the user's: it stays where it is.
            return fail(QStringLiteral("a folder stands in its place"));
        } else if (filewrite::setAside(path).isEmpty()) {
            return fail(QStringLiteral("it is not a regular file and cannot be moved aside"));
        } else {
            qWarning().noquote() << QStringLiteral("%1 was not a regular file (a link, a pipe or a device); "
                                                   "it was moved to %2/ and a file written in its place")
                                        .arg(info.fileName(), QLatin1String(filewrite::kAsideFolder));
        }
    }
    QString temp;
    int fd = -1;
    // O_EXCL refuses a name that exists, so a clash only draws another name, up to 16 times. Any
    // other error would repeat and ends the loop at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = dir + u'/' + temporaryName();
        fd = ::open(encoded(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(reason(errno));
    // Takes the code as an argument because close and unlink can overwrite errno before the text
    // is made.
    const auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(encoded(temp).constData());
        return fail(reason(code));
    };
    // The file keeps the permissions the user gave it.
    if (hadFile) (void)::fchmod(fd, keepMode);
    if (!writeAll(fd, bytes)) return abandon(errno);
    // A full disk can fail only here on some file systems: the short file
    // must never replace the real one.
    if (::fsync(fd) != 0) return abandon(errno);
    // Does its own clean-up instead of calling abandon, which would close the descriptor a second
    // time.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(encoded(temp).constData());
        return fail(reason(code));
    }
    // Both names are in the same folder, so rename swaps the entry in one step and a reader finds
    // either the old file or the new one.
    if (::rename(encoded(temp).constData(), encoded(path).constData()) != 0) {
        const int code = errno;
        ::unlink(encoded(temp).constData());
        return fail(reason(code));
    }
    return true;
}

namespace filewrite {

bool isOwnTemporaryName(const QString& name) {
    static const QString prefix = QStringLiteral(".morvik-");
    static const QString suffix = QStringLiteral(".tmp");
    // 20 is 8 characters of prefix, 8 random ones and 4 of suffix, so the loop checks positions 8
    // to 15.
    if (name.size() != 20 || !name.startsWith(prefix) || !name.endsWith(suffix)) return false;
    for (qsizetype i = 8; i < 16; ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
    }
    return true;
}

bool removeIfStale(const QString& path) {
    struct stat st {};
    // lstat looks at the name itself, so a link to an old file is not taken for one.
    if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const qint64 modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return modified < kRunStartNs && ::unlink(encoded(path).constData()) == 0;
}

int removeStaleTemporaryFiles(const QString& dir) {
    int removed = 0;
    // Hidden is needed because the temporary names begin with a dot.
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& name : names)
        if (isOwnTemporaryName(name) && removeIfStale(dir + u'/' + name)) ++removed;
    return removed;
}

QString setAside(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + u'/' + QLatin1String(kAsideFolder);
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << QStringLiteral("cannot make %1").arg(folder);
        return {};
    }
    const QString name = info.fileName();
    QString target = folder + u'/' + name;
    struct stat st {};
    // Tries "a.json", then "a (2).json", "a (3).json" and so on. A dot at position 0 starts a
    // hidden name and not an extension, so ".x" becomes ".x (2)". lstat counts a link without a
    // target as taken too.
    for (int n = 2; ::lstat(encoded(target).constData(), &st) == 0; ++n) {
        const qsizetype dot = name.lastIndexOf(u'.');
        target = folder + u'/' +
                 (dot > 0 ? name.left(dot) + QStringLiteral(" (%1)").arg(n) + name.mid(dot)
                          : name + QStringLiteral(" (%1)").arg(n));
    }
    if (::rename(encoded(path).constData(), encoded(target).constData()) != 0) {
        qWarning().noquote() << QStringLiteral("cannot move %1 aside: %2").arg(name, reason(errno));
        return {};
    }
    return target;
}

}  // namespace filewrite

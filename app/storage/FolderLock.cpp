/*
 * Takes and drops the lock of a data folder, with the open descriptor in _fd standing for the
 * lock. take clears the name of anything that is not a regular file, opens the file, locks it and
 * only then writes its text. Closing the descriptor, by release or the destructor, gives the
 * folder up.
 */
#include "storage/FolderLock.h"

#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/FileWrite.h"

namespace {

FolderLock::Outcome outcomeOf(int code) {
    switch (code) {
        case EROFS:
        case EACCES:
        case EPERM: return FolderLock::Outcome::readOnly;
        case ENOSPC:
        case EDQUOT: return FolderLock::Outcome::diskFull;
        default: return FolderLock::Outcome::failed;
    }
}

}  // namespace

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
    if (_fd < 0) return;
    ::close(_fd);  // drops the lock; the file stays for the next run
    _fd = -1;
}

FolderLock::Outcome FolderLock::take(const QString& dir, QString* detail) {
    // flock belongs to an open descriptor, so a second open of the same file would be refused by
    // this object's own lock.
    release();
    const QString path = dir + u'/' + QLatin1String(kFileName);
    const QByteArray native = QFile::encodeName(path);
    const auto fail = [&](int code) {
        if (detail) *detail = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
        return outcomeOf(code);
    };
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode) && filewrite::setAside(path).isEmpty())
        return fail(EEXIST);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errno);
    // Checked again on the descriptor, since the name may have changed after the lstat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(EEXIST);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code == EWOULDBLOCK) {
            ::close(fd);
            // Here detail is the bare path, as there is no error to describe.
            if (detail) *detail = path;
            return Outcome::held;
        }
        // A file system without locks: run unguarded rather than not at all.
        if (code != ENOLCK && code != EINVAL && code != ENOTSUP) {
            ::close(fd);
            return fail(code);
        }
    }
    _fd = fd;
    // For people reading the file; a full disk leaves it empty, which is fine.
    const QByteArray text = QByteArray::number(static_cast<qint64>(::getpid())) + '\n' +
                            QSysInfo::machineHostName().toUtf8() + '\n';
    // Runs only after the lock was tried, so the text of a live holder is not wiped.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, text.constData(), static_cast<size_t>(text.size()), 0);
    return Outcome::taken;
}

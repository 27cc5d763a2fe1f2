/*
 * Reads files and folder listings through POSIX calls on Qt-encoded names. Both readers refuse a
 * link at the end of the path and check the open descriptor with fstat instead of the path, so the
 * file that was checked is the one that is read. readRegularFile reports through a Result, while
 * readRegularFileExcept gives bytes only when size and time match on both sides of the read.
 * Nothing is shared between calls, and each function closes what it opened before it returns.
 */
#include "storage/FileRead.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileread {

Result readRegularFile(const QString& path, qint64 maxBytes) {
    Result result;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a pipe with no writer would otherwise wait for one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Kept first, because the lstat below can set errno anew.
        const int code = errno;
        if (code == ENOENT) return result;
        result.outcome = Outcome::refused;
        struct stat st {};
        // ELOOP can also come from links among the parent folders, so lstat confirms that the last
        // part of the path is itself a link.
        if (code == ELOOP && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
            result.why = QStringLiteral("a symbolic link");
            result.skip = Skip::notAFile;
        } else {
            result.why = QString::fromLocal8Bit(std::strerror(code));
        }
        return result;
    }
    struct stat st {};
    // Refused stands until the whole file has been read, so the failing branches set only why and,
    // where it is not the default damaged, skip.
    result.outcome = Outcome::refused;
    if (::fstat(fd, &st) != 0) {
        result.why = QString::fromLocal8Bit(std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        result.why = S_ISDIR(st.st_mode) ? QStringLiteral("a folder") : QStringLiteral("not a regular file");
        result.skip = Skip::notAFile;
    } else if (st.st_size > maxBytes) {
        result.why = QStringLiteral("%1 bytes, larger than the %2 allowed").arg(st.st_size).arg(maxBytes);
        result.skip = Skip::tooLarge;
    } else {
        // The size may grow while reading: never more than the cap plus one.
        QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
        qsizetype have = 0;
        // A 100-byte file gets a 101-byte buffer: once 100 bytes are in, the next read has room
        // for 1 and returns 0, the end, with no resize. If a 101st byte does arrive, the buffer
        // grows to 101 * 2 + 4096 = 4298 bytes, or to maxBytes + 1 if that is less.
        for (;;) {
            if (have == bytes.size()) {
                if (have > maxBytes) break;
                bytes.resize(std::min<qint64>(maxBytes + 1, have * 2 + 4096));
            }
            const ssize_t n = ::read(fd, bytes.data() + have, static_cast<size_t>(bytes.size() - have));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result.why = QString::fromLocal8Bit(std::strerror(errno));
                ::close(fd);
                return result;
            }
            if (n == 0) break;
            have += n;
        }
        if (have > maxBytes) {
            result.why = QStringLiteral("larger than the %1 bytes allowed").arg(maxBytes);
            result.skip = Skip::tooLarge;
        } else {
            bytes.truncate(have);
            result.bytes = std::move(bytes);
            result.outcome = Outcome::read;
        }
    }
    ::close(fd);
    return result;
}

// With size 100, one range [10, 20) and a 3-byte filler, the result is bytes 0 to 9, the filler,
// then bytes 20 to 99: 93 bytes.
std::optional<QByteArray> readRegularFileExcept(const QString& path, qint64 size, qint64 modifiedNs,
                                                const QList<std::pair<qint64, qint64>>& skip, QByteArrayView filler) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const auto same = [&] {
        struct stat st {};
        return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == size &&
               static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == modifiedNs;
    };
    // Reads [from, to) onto the end of out.
    const auto readRange = [&](QByteArray& out, qint64 from, qint64 to) {
        qsizetype have = out.size();
        out.resize(have + static_cast<qsizetype>(to - from));
        while (from < to) {
            const ssize_t n = ::pread(fd, out.data() + have, static_cast<size_t>(to - from), from);
            if (n < 0 && errno == EINTR) continue;
            // A 0 before the range is complete means the file became shorter, which fails like an
            // error.
            if (n <= 0) return false;
            have += n;
            from += n;
        }
        return true;
    };
    std::optional<QByteArray> out;
    if (same()) {
        QByteArray bytes;
        qint64 at = 0;
        bool ok = true;
        for (const auto& [from, to] : skip) {
            // Since at is the end of the last range, this refuses unsorted, overlapping, reversed
            // or out-of-file ranges; touching and empty ones pass.
            if (from < at || to < from || to > size) {
                ok = false;
                break;
            }
            ok = readRange(bytes, at, from);
            if (!ok) break;
            bytes.append(filler);
            at = to;
        }
        // The second check comes after the last byte, so a size or time that changed during the
        // read discards everything.
        if (ok && readRange(bytes, at, size) && same()) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

QList<Entry> listFolder(const QString& dir) {
    QList<Entry> entries;
    const QByteArray native = QFile::encodeName(dir);
    DIR* d = ::opendir(native.constData());
    if (!d) return entries;
    while (const dirent* item = ::readdir(d)) {
        const QByteArray raw(item->d_name);
        if (raw == "." || raw == "..") continue;
        Entry entry;
        entry.name = QFile::decodeName(raw);
        // Decoding replaces invalid bytes, so such a name does not encode back to the same raw
        // bytes.
        entry.isText = QFile::encodeName(entry.name) == raw;
        unsigned char type = item->d_type;
        // Some file systems do not fill in d_type. The lstat uses the raw name, which finds the
        // entry even when the decoded one would not.
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::lstat((native + '/' + raw).constData(), &st) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        entry.isFolder = type == DT_DIR;
        entry.isRegular = type == DT_REG;
        entries.push_back(std::move(entry));
    }
    ::closedir(d);
    return entries;
}

}  // namespace fileread

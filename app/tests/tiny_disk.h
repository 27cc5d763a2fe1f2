// A tiny tmpfs as the documents folder, for tests of a full or read-only
// disk; not mounted where mounting is not allowed (the tests then skip).
#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

#include "storage/DataPaths.h"

// A tiny tmpfs as the documents folder; none where mounting is not allowed.
class TinyDisk {
public:
    explicit TinyDisk(int kib) {
        if (::geteuid() != 0) return;
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        _mounted = ::mount("tmpfs", QFile::encodeName(_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
        if (_mounted) DataPaths::setDocumentsDirOverride(_dir.path());
    }
    ~TinyDisk() {
        DataPaths::setDocumentsDirOverride({});
        if (_mounted) ::umount2(QFile::encodeName(_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return _mounted; }
    QString data() const { return _dir.path() + QStringLiteral("/MorvikGames"); }
    // Makes the disk read-only, or writable again.
    bool setReadOnly(bool readOnly) const {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount("tmpfs", QFile::encodeName(_dir.path()).constData(), "tmpfs", flags, nullptr) == 0;
    }
    // Frees what fill() took.
    void unfill() const { QFile::remove(_dir.path() + QStringLiteral("/filler")); }
    // Fills the disk up to the last few bytes.
    void fill() const {
        QFile f(_dir.path() + QStringLiteral("/filler"));
        f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {}
        const QByteArray byte(1, 'x');
        while (f.write(byte) == 1) {}
    }

private:
    QTemporaryDir _dir;
    bool _mounted = false;
};


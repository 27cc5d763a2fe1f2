// One app per data folder, and a refusal that says its true cause: only a
// live process holding the lock counts as another app; a lock file left
// empty, damaged, from another machine, or a pipe, folder or link in its
// place is taken over; a read-only folder says so. The real app starts with
// each of them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

#include "storage/FolderLock.h"
#include "tiny_disk.h"

namespace {

enum class Stand { none, empty, garbage, foreignHost, fifo, folder, deviceLink, userLink };

const std::initializer_list<Stand> kStands{Stand::none,   Stand::empty,  Stand::garbage,    Stand::foreignHost,
                                           Stand::fifo,   Stand::folder, Stand::deviceLink, Stand::userLink};

void place(const QString& dir, Stand stand) {
    const QString path = dir + QStringLiteral("/.morvik.lock");
    const QByteArray native = QFile::encodeName(path);
    const auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    switch (stand) {
        case Stand::none: break;
        case Stand::empty: write({}); break;
        case Stand::garbage: write(QByteArray("\x01\xFFnot a lock\n", 13)); break;
        case Stand::foreignHost: write("4242\nanother-machine\n"); break;
        case Stand::fifo: ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); break;
        case Stand::folder: ASSERT_TRUE(QDir().mkpath(path)); break;
        case Stand::deviceLink: ASSERT_EQ(::symlink("/dev/null", native.constData()), 0); break;
        case Stand::userLink: {
            QFile notes(dir + QStringLiteral("/notes.txt"));
            ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
            notes.write("mine");
            notes.close();
            ASSERT_EQ(::symlink("notes.txt", native.constData()), 0);
            break;
        }
    }
}

QString appPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/morvik_app"); }

QProcessEnvironment appEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);  // no running app to hand over to
    return env;
}

}  // namespace

TEST(FolderLock, WhateverStandsInTheLocksPlaceIsTakenOverAndALiveHolderIsNot) {
    for (Stand stand : kStands) {
        SCOPED_TRACE(int(stand));
        QTemporaryDir dir;
        place(dir.path(), stand);
        QElapsedTimer clock;
        clock.start();
        FolderLock first;
        QString detail;
        ASSERT_EQ(first.take(dir.path(), &detail), FolderLock::Outcome::taken) << detail.toStdString();
        EXPECT_LT(clock.elapsed(), 1000);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(dir.filePath(QStringLiteral(".morvik.lock"))).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // A live holder, even in this very process, keeps the folder.
        FolderLock second;
        EXPECT_EQ(second.take(dir.path()), FolderLock::Outcome::held);
        first.release();
        EXPECT_EQ(second.take(dir.path()), FolderLock::Outcome::taken);
        if (stand == Stand::userLink) {
            QFile notes(dir.filePath(QStringLiteral("notes.txt")));
            ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
            EXPECT_EQ(notes.readAll(), "mine");
        }
    }
}

TEST(FolderLock, AReadOnlyFolderSaysSo) {
    TinyDisk disk(256);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_TRUE(QDir().mkpath(disk.data()));
    ASSERT_TRUE(disk.setReadOnly(true));
    FolderLock lock;
    EXPECT_EQ(lock.take(disk.data()), FolderLock::Outcome::readOnly);
    ASSERT_TRUE(disk.setReadOnly(false));
    EXPECT_EQ(lock.take(disk.data()), FolderLock::Outcome::taken);
}

TEST(FolderLock, TheAppStartsWithAnyLockLeftBehindAndWithoutHome) {
    for (Stand stand : {Stand::empty, Stand::garbage, Stand::foreignHost, Stand::fifo}) {
        SCOPED_TRACE(int(stand));
        QTemporaryDir home;
        const QString data = home.path() + QStringLiteral("/Documents/MorvikGames");
        ASSERT_TRUE(QDir().mkpath(data));
        place(data, stand);
        QProcess app;
        app.setProcessEnvironment(appEnvironment(home.path()));
        app.start(appPath(), {});
        ASSERT_TRUE(app.waitForStarted(5000));
        // Still running a second later: it did not wait on the lock or give up.
        QThread::msleep(1000);
        EXPECT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().toStdString();
        const QByteArray err = app.readAllStandardError();
        EXPECT_FALSE(err.contains("another Morvik")) << err.toStdString();
        app.terminate();
        EXPECT_TRUE(app.waitForFinished(10000));
    }
    // No HOME: a clear line on stderr and a window that says it, no folder at the root.
    QTemporaryDir cwd;
    QProcess app;
    QProcessEnvironment env = appEnvironment(cwd.path());
    env.remove(QStringLiteral("HOME"));
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(cwd.path());
    app.start(appPath(), {});
    ASSERT_TRUE(app.waitForStarted(5000));
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    while (!err.contains("HOME is not set") && clock.elapsed() < 10000) {
        app.waitForReadyRead(50);
        err += app.readAllStandardError();
    }
    EXPECT_TRUE(err.contains("HOME is not set")) << err.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/Documents/MorvikGames")));
    app.kill();
    app.waitForFinished(3000);
}

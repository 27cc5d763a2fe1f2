// A process that saves games is killed at random moments; after each kill the
// album must hold every game whose save had returned, in that state or a
// later one, and every game file must read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

#include "storage/SavedGameStore.h"
#include "storage_test_helpers.h"

namespace {

int killCount() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MORVIK_KILL_TEST_COUNT", &ok);
    return ok && n > 0 ? n : 200;
}

}  // namespace

TEST(StorageKill, SavedGamesSurviveKillsAtRandomMoments) {
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/storage_save_loop");
    ASSERT_TRUE(QFileInfo::exists(helper)) << helper.toStdString();
    TempDocuments docs;
    QRandomGenerator random(20261217);
    QHash<QString, qint64> acknowledged;  // uuid -> last version whose save returned
    int killedMidRun = 0;
    qint64 savesReturned = 0;
    const int kills = killCount();
    for (int round = 0; round < kills; ++round) {
        QProcess child;
        child.start(helper, {docs.documents(), QString::number(qint64(round + 1) * 1000000)});
        ASSERT_TRUE(child.waitForStarted(30000));
        // Let it save for a moment: from a few microseconds to a few dozen
        // milliseconds after its first save.
        ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
        QThread::usleep(random.bounded(20000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        if (child.exitStatus() == QProcess::CrashExit) ++killedMidRun;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 3 || parts[0] != "saved") continue;  // a line cut by the kill
            acknowledged[QString::fromLatin1(parts[1])] = parts[2].toLongLong();
            ++savesReturned;
        }

        SavedGameStore store;
        ASSERT_TRUE(waitFor(store.load()));
        const QStringList files = QDir(docs.data()).entryList({QStringLiteral("*.mvkjson")}, QDir::Files);
        ASSERT_EQ(store.games().size(), files.size()) << "round " << round << ": a game file does not read";
        QHash<QString, qint64> onDisk;
        for (const SavedGame& g : store.games()) onDisk[g.uuid] = g.elapsedSeconds;
        for (auto it = acknowledged.cbegin(); it != acknowledged.cend(); ++it) {
            ASSERT_TRUE(onDisk.contains(it.key())) << "round " << round << ": lost " << it.key().toStdString();
            ASSERT_GE(onDisk[it.key()], it.value()) << "round " << round << ": older state of " << it.key().toStdString();
        }
    }
    EXPECT_EQ(killedMidRun, kills);
    EXPECT_FALSE(acknowledged.isEmpty());
    std::printf("%d kills, %lld saves returned before them, %lld games checked\n", kills,
                static_cast<long long>(savesReturned), static_cast<long long>(acknowledged.size()));
}

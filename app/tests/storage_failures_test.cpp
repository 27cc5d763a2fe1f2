// What the store does when the world is hostile: a full disk, copies of one
// game, special and huge files, files renamed or changed behind its back,
// and a first start whose queue files never reached the disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "l10n/AppLocalizations.h"
#include "l10n/LocalizationHolder.h"
#include "services/FailureMessage.h"
#include "storage/AppSettings.h"
#include "storage/FileWrite.h"
#include "storage/PuzzleQueueStore.h"
#include "storage/SavedGameStore.h"
#include "queues_test_helpers.h"
#include "storage_test_helpers.h"
#include "tiny_disk.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

SavedGame played(const QString& uuid, int moves) {
    SavedGame g = makeGame(uuid);
    g.elapsedSeconds = 60 * moves;
    for (int i = 0; i < moves; ++i) g.undoStack.push_back(UndoEntry{g.puzzleBytes, i, SudokuMarker::pen, false, false});
    return g;
}

}  // namespace

TEST(StorageFailures, AFullDiskKeepsEveryOldFileWholeAndSaysTheDiskIsFull) {
    TinyDisk disk(256);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()).ok());
    const SavedGame first = played(QStringLiteral("aaaa"), 2);
    ASSERT_TRUE(store.save(first));
    AppSettings settings;
    settings.load();
    QSignalSpy failed(&settings, &AppSettings::saveFailed);
    settings.setShowTimer(false);
    ASSERT_EQ(failed.count(), 0);
    const QByteArray settingsBefore = readAll(disk.data() + QStringLiteral("/settings.json"));
    const QByteArray gameBefore = readAll(disk.data() + QStringLiteral("/aaaa.mvkjson"));
    ASSERT_FALSE(settingsBefore.isEmpty());

    disk.fill();
    // A setting: the file stays as it was and the failure is announced.
    settings.setShowTimer(true);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(isDiskFull(failed.at(0).at(0).toString())) << failed.at(0).at(0).toString().toStdString();
    EXPECT_EQ(readAll(disk.data() + QStringLiteral("/settings.json")), settingsBefore);
    // A longer game over a shorter one, and a new game: refused, nothing cut.
    const StoreResult rewrite = store.save(played(QStringLiteral("aaaa"), 40));
    EXPECT_FALSE(rewrite.ok());
    EXPECT_EQ(readAll(disk.data() + QStringLiteral("/aaaa.mvkjson")), gameBefore);
    EXPECT_EQ(store.games().front().undoCount(), 2);
    const StoreResult added = store.save(played(QStringLiteral("bbbb"), 40));
    EXPECT_FALSE(added.ok());
    EXPECT_FALSE(QFileInfo::exists(disk.data() + QStringLiteral("/bbbb.mvkjson")));
    EXPECT_EQ(store.games().size(), 1);
    // No temporary file is left behind, and the player reads that the disk is full.
    EXPECT_EQ(QDir(disk.data()).entryList(QDir::Files).size(), 2) << QDir(disk.data()).entryList().join(' ').toStdString();
    LocalizationHolder l10n;
    l10n.setLanguage(QStringLiteral("en"));
    EXPECT_EQ(storageFailureMessage(l10n.texts(), added.error), l10n.texts().storageDiskFull());
}

TEST(StorageFailures, CopiesOfOneGameKeepTheMostPlayedWhateverTheirNamesAndMoveTheRestAside) {
    for (const bool playedFirst : {true, false}) {
        TempDocuments docs;
        const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        const QString playedName = playedFirst ? uuid + ".mvkjson" : uuid + " (conflicted copy).mvkjson";
        const QString cleanName = playedFirst ? uuid + " (conflicted copy).mvkjson" : uuid + ".mvkjson";
        docs.write(playedName, played(uuid, 30).toJsonText());
        docs.write(cleanName, makeGame(uuid).toJsonText());
        SavedGameStore store;
        ASSERT_TRUE(waitFor(store.load()).ok());
        ASSERT_EQ(store.games().size(), 1);
        EXPECT_EQ(store.games().front().undoCount(), 30) << playedFirst;
        EXPECT_TRUE(QFileInfo::exists(docs.file(playedName)));
        EXPECT_FALSE(QFileInfo::exists(docs.file(cleanName)));
        EXPECT_TRUE(QFileInfo::exists(docs.file(QStringLiteral("repaired/") + cleanName))) << playedFirst;
        // Play goes on in the file the game came from.
        ASSERT_TRUE(store.save(played(uuid, 31)));
        EXPECT_EQ(SavedGame::fromJsonText(docs.read(playedName))->undoStack.size(), 31);
        EXPECT_FALSE(QFileInfo::exists(docs.file(cleanName)));
    }
}

TEST(StorageFailures, ARenamedGameIsDeletedFromItsOwnFile) {
    TempDocuments docs;
    docs.write(QStringLiteral("my copy.mvkjson"), makeGame(QStringLiteral("cccc")).toJsonText());
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()).ok());
    ASSERT_EQ(store.games().size(), 1);
    ASSERT_TRUE(store.deleteGame(QStringLiteral("cccc")));
    EXPECT_FALSE(QFileInfo::exists(docs.file(QStringLiteral("my copy.mvkjson"))));
    SavedGameStore again;
    ASSERT_TRUE(waitFor(again.load()).ok());
    EXPECT_TRUE(again.games().isEmpty());
}

TEST(StorageFailures, AGameChangedOnDiskByAnotherProgramIsKeptBesideOurs) {
    TempDocuments docs;
    docs.write(QStringLiteral("dddd.mvkjson"), makeGame(QStringLiteral("dddd")).toJsonText());
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()).ok());
    // Another program writes a newer state under the open game.
    const QByteArray theirs = played(QStringLiteral("dddd"), 7).toJsonText();
    QThread::msleep(20);
    docs.write(QStringLiteral("dddd.mvkjson"), theirs);
    ASSERT_TRUE(store.save(played(QStringLiteral("dddd"), 3)));
    EXPECT_EQ(SavedGame::fromJsonText(docs.read(QStringLiteral("dddd.mvkjson")))->undoStack.size(), 3);
    EXPECT_EQ(readAll(docs.file(QStringLiteral("repaired/dddd.mvkjson"))), theirs);
    // Our own writes are not taken for someone else's.
    ASSERT_TRUE(store.save(played(QStringLiteral("dddd"), 4)));
    EXPECT_FALSE(QFileInfo::exists(docs.file(QStringLiteral("repaired/dddd (2).mvkjson"))));
    // A tool that only touches the file (its time, not its content) leaves no copy.
    for (int i = 1; i <= 3; ++i) {
        QFile f(docs.file(QStringLiteral("dddd.mvkjson")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60 * i), QFileDevice::FileModificationTime));
        f.close();
        ASSERT_TRUE(store.save(played(QStringLiteral("dddd"), 4 + i)));
    }
    EXPECT_EQ(QDir(docs.file(QStringLiteral("repaired"))).entryList(QDir::Files).size(), 1);
}

TEST(StorageFailures, SpecialAndHugeFilesAreSkippedAndTheRestIsListed) {
    TempDocuments docs;
    docs.write(QStringLiteral("good.mvkjson"), makeGame(QStringLiteral("good")).toJsonText());
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(docs.file(QStringLiteral("zero.mvkjson"))).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(docs.file(QStringLiteral("pipe.mvkjson"))).constData(), 0600), 0);
    QByteArray huge = makeGame(QStringLiteral("huge")).toJsonText();
    huge.append(QByteArray(SavedGameStore::kMaxGameFileBytes, ' '));
    docs.write(QStringLiteral("huge.mvkjson"), huge);
    SavedGameStore store;
    QElapsedTimer clock;
    clock.start();
    auto loading = store.load();
    while (!loading.isFinished() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(loading.isFinished()) << "a special file blocked the album";
    ASSERT_EQ(store.games().size(), 1);
    EXPECT_EQ(store.games().front().uuid, "good");
    // Nothing of the player's is touched.
    EXPECT_TRUE(QFileInfo(docs.file(QStringLiteral("zero.mvkjson"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(docs.file(QStringLiteral("huge.mvkjson"))));
}

TEST(StorageFailures, LoadingFinishesWhenTheGlobalPoolHasOneThread) {
    TempDocuments docs;
    for (int i = 0; i < 20; ++i) docs.write(QStringLiteral("g%1.mvkjson").arg(i), makeGame(QStringLiteral("g%1").arg(i)).toJsonText());
    QThreadPool* global = QThreadPool::globalInstance();
    const int before = global->maxThreadCount();
    global->setMaxThreadCount(1);
    // The one global thread is busy for the whole load, as it would be with
    // Qt's own work: loading must not wait for it.
    QSemaphore release;
    global->start([&release] { release.acquire(); });
    SavedGameStore store;
    auto loading = store.load();
    QElapsedTimer clock;
    clock.start();
    while (!loading.isFinished() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    release.release();
    global->waitForDone();
    global->setMaxThreadCount(before);
    ASSERT_TRUE(loading.isFinished());
    EXPECT_EQ(store.games().size(), 20);
}

TEST(StorageFailures, AFirstStartWhoseQueueFilesWereNotWrittenLosesNoPuzzle) {
    TempDocuments docs;
    const QList<PuzzleQueueEntry> asset = assetEntries();
    ASSERT_FALSE(asset.isEmpty());
    const QString blocked = asset.front().kind().key();
    // One queue file cannot be written (a directory stands in its place).
    QDir().mkpath(docs.data() + QStringLiteral("/queues/queue_") + blocked + QStringLiteral(".json"));
    // A temporary file a kill left behind goes; files of the player's stay,
    // whatever their names.
    docs.writeOld(QStringLiteral("queues/.morvik-Ab12Cd34.tmp"), QByteArray(1000, 'x'));
    docs.write(QStringLiteral("queues/queue_0_0_1.json.Ab12Cd"), QByteArray(1000, 'x'));
    docs.write(QStringLiteral("queues/notes.txt"), "mine");
    {
        PuzzleQueueStore store;
        ASSERT_TRUE(waitFor(store.load()).ok());
        store.waitForWrites();
        EXPECT_FALSE(QFileInfo::exists(docs.file(QStringLiteral("queues/.morvik-Ab12Cd34.tmp"))));
        EXPECT_TRUE(QFileInfo::exists(docs.file(QStringLiteral("queues/queue_0_0_1.json.Ab12Cd"))));
        EXPECT_TRUE(QFileInfo::exists(docs.file(QStringLiteral("queues/notes.txt"))));
        // The record must not say the puzzles were handed over.
        const QByteArray record = readAll(docs.data() + QStringLiteral("/queues/asset_prefill.json"));
        EXPECT_TRUE(record.isEmpty() || AssetPrefill::fromJson(record)->taken.value(blocked).value_or(0) == 0);
    }
    QDir(docs.data() + QStringLiteral("/queues/queue_") + blocked + QStringLiteral(".json")).removeRecursively();
    // The next start, with a disk that works again, still has the kind's share.
    PuzzleQueueStore again;
    ASSERT_TRUE(waitFor(again.load()).ok());
    EXPECT_GT(again.depth(blocked), 0);
}

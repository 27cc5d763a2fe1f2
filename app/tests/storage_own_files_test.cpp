// The app touches only its own files: the player's files beside them survive
// whatever their names, a link or special file in place of one of ours is
// never read through, waited on or written through, and a game whose file
// name is near the file system's limit still saves.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/AppSettings.h"
#include "storage/FileRead.h"
#include "storage/FileWrite.h"
#include "storage/PuzzleQueueStore.h"
#include "storage/RepairLedger.h"
#include "storage/SavedGameStore.h"
#include "storage_test_helpers.h"

namespace {

// A file that is missing or cannot be opened gives empty bytes, so a comparison with "my notes"
// fails for a lost file just as for an overwritten one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// lstat looks at the entry itself and does not follow it: a link to an ordinary file gives false
// here, where stat would give true. A missing path gives false as well.
bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Without QDir::System the listing would leave out pipes, device links and broken links, and a
// test could take an entry set aside for a missing one. A folder that does not exist gives an
// empty list.
QStringList asideNames(const TempDocuments& docs) {
    return QDir(docs.file(QStringLiteral("repaired"))).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(StorageOwnFiles, FilesNamedLikeOursWithOtherEndingsSurviveAStart) {
    TempDocuments docs;
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const QStringList theirs{QStringLiteral("settings.json.backup"), uuid + QStringLiteral(".mvkjson.backup"),
                             uuid + QStringLiteral(".mvkjson.before"), QStringLiteral("exemplars.json.orig01"),
                             QStringLiteral("repairs.json~"), QStringLiteral(".morvik-notmine.tmp"),
                             QStringLiteral("notes.txt"), QStringLiteral("photo.png")};
    // Two of the names begin with the uuid of the real game written next, so a match on the start
    // of a name, or on ".mvkjson" somewhere inside it, would hit them.
    for (const QString& name : theirs) docs.writeOld(name, "the player's own");
    docs.write(uuid + QStringLiteral(".mvkjson"), makeGame(uuid).toJsonText());
    // Only our own temporary file of an earlier run goes.
    docs.writeOld(QStringLiteral(".morvik-Ab12Cd34.tmp"), "half a write");

    SavedGameStore store;
    // The start and the two writes all come before the checks, so a player's file removed or
    // overwritten by the load, by the settings change or by the game save is noticed.
    ASSERT_TRUE(waitFor(store.load()).ok());
    AppSettings settings;
    settings.load();
    settings.setShowTimer(false);
    ASSERT_TRUE(store.save(makeGame(uuid)).ok());
    for (const QString& name : theirs) EXPECT_EQ(docs.read(name), "the player's own") << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(docs.file(QStringLiteral(".morvik-Ab12Cd34.tmp"))));
    // Our writes leave no temporary file behind.
    for (const QString& name : QDir(docs.data()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(filewrite::isOwnTemporaryName(name)) << name.toStdString();
}

TEST(StorageOwnFiles, TemporaryNamesHaveOneExactPattern) {
    struct Case {
        const char* name;
        bool ours;
    };
    // The accepted name has exactly eight letters or digits between ".morvik-" and ".tmp". The
    // refused ones each break one part of that: seven characters, nine, no leading dot, something
    // after ".tmp", and a dash among the eight. The last two do not have the prefix at all.
    for (const Case& c : std::initializer_list<Case>{{".morvik-Ab12Cd34.tmp", true},
                                                     {".morvik-Ab12Cd3.tmp", false},
                                                     {".morvik-Ab12Cd345.tmp", false},
                                                     {"morvik-Ab12Cd34.tmp", false},
                                                     {".morvik-Ab12Cd34.tmp~", false},
                                                     {".morvik-Ab12-d34.tmp", false},
                                                     {"settings.json.backup", false},
                                                     {"a.mvkjson.Xy12Ab", false}})
        EXPECT_EQ(filewrite::isOwnTemporaryName(QString::fromLatin1(c.name)), c.ours) << c.name;
}

TEST(StorageOwnFiles, AWriteNeverFollowsALinkAndSetsTheLinkAside) {
    TempDocuments docs;
    QDir().mkpath(docs.data());
    const QString notes = docs.documents() + QStringLiteral("/notes.txt");
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("my notes");
    }
    const QString settingsPath = docs.file(QStringLiteral("settings.json"));
    // The target is an absolute path outside the data folder, so a write that followed the link
    // would change notes.txt, which is compared below.
    ASSERT_EQ(::symlink(QFile::encodeName(notes).constData(), QFile::encodeName(settingsPath).constData()), 0);
    AppSettings settings;
    settings.load();
    EXPECT_EQ(settings.fileProblem(), fileread::Skip::notAFile);  // not read through the link
    // Changing a setting is what makes settings.json be written. The checks follow with no wait,
    // so both the new file and the moved link have to be in place when this call returns.
    settings.setShowTimer(false);
    EXPECT_EQ(readAll(notes), "my notes");
    EXPECT_TRUE(isRegularFile(settingsPath));
    // The link itself is kept, moved aside.
    EXPECT_EQ(asideNames(docs), QStringList{QStringLiteral("settings.json")});
    EXPECT_TRUE(QFileInfo(docs.file(QStringLiteral("repaired/settings.json"))).isSymLink());

    // A link to a device in place of a game file: the device is not written.
    const QString game = docs.file(QStringLiteral("g.mvkjson"));
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(game).constData()), 0);
    // This calls the write function directly, with no store around it, so setting the link aside
    // has to happen in the write itself.
    ASSERT_TRUE(writeFileAtomically(game, "{}"));
    EXPECT_TRUE(isRegularFile(game));
    EXPECT_TRUE(QFileInfo(docs.file(QStringLiteral("repaired/g.mvkjson"))).isSymLink());
    struct stat st {};
    // The device node must still be a character device. A process with enough rights that renamed
    // its new file over the link's target would leave a regular file at /dev/null.
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(StorageOwnFiles, SpecialFilesInPlaceOfTheFilesReadAtStartAreToldNotWaitedOn) {
    // Each file the app reads at start, with a pipe, a folder, a link to a
    // device and a link to the player's file in its place, and far too big.
    const QStringList names{QStringLiteral("settings.json"), QStringLiteral("exemplars.json"),
                            QStringLiteral("repairs.json"), QStringLiteral("queues/queue_0_0_1.json")};
    // The trace prints the kind as a number in this order, from 0 for fifo to 4 for huge.
    enum Kind { fifo, folder, deviceLink, userLink, huge };
    for (const QString& name : names) {
        for (Kind kind : {fifo, folder, deviceLink, userLink, huge}) {
            SCOPED_TRACE(name.toStdString() + " kind " + std::to_string(kind));
            // Each of the 20 combinations gets its own documents folder, so nothing set aside or
            // written in one round can change the next.
            TempDocuments docs;
            // Made for every name, because the pipe, link or file can only be created when its
            // parent folder exists, and this one path creates both the data folder and queues.
            QDir().mkpath(docs.data() + QStringLiteral("/queues"));
            const QString path = docs.file(name);
            const QByteArray native = QFile::encodeName(path);
            const QString notes = docs.documents() + QStringLiteral("/notes.txt");
            {
                QFile f(notes);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("my notes");
            }
            switch (kind) {
                // A plain open for reading on a pipe with no writer blocks, so a reader that does
                // not check the file type first would hang here.
                case fifo: ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); break;
                case folder: ASSERT_TRUE(QDir().mkpath(path)); break;
                // /dev/zero never reaches an end, so reading through this link would go on without
                // limit, while /dev/null would look like a harmless empty file.
                case deviceLink: ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0); break;
                case userLink: ASSERT_EQ(::symlink(QFile::encodeName(notes).constData(), native.constData()), 0); break;
                case huge: {
                    QFile f(path);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    ASSERT_TRUE(f.resize(200LL * 1024 * 1024));  // sparse: 200 MB of zeros
                    break;
                }
            }
            QElapsedTimer clock;
            // One clock covers all the loads. The loops give up at 5 and 8 seconds counted from
            // here, not from their own start, so a stuck load fails an assertion and does not spin
            // forever. The limit that counts is the 3 seconds for everything together, checked
            // below.
            clock.start();
            AppSettings settings;
            settings.load();
            SavedGameStore store;
            auto loading = store.load();
            while (!loading.isFinished() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ASSERT_TRUE(loading.isFinished());
            PuzzleQueueStore queues;
            auto queuesLoading = queues.load();
            while (!queuesLoading.isFinished() && clock.elapsed() < 8000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ASSERT_TRUE(queuesLoading.isFinished());
            (void)RepairLedger::read();
            EXPECT_LT(clock.elapsed(), 3000);
            // Only the 200 MB file is refused for its size. The pipe, the folder and both links
            // share one reason, even though the user link leads to a small ordinary file.
            const fileread::Skip why = kind == huge ? fileread::Skip::tooLarge : fileread::Skip::notAFile;
            if (name == QStringLiteral("settings.json")) EXPECT_EQ(settings.fileProblem(), why);
            if (name == QStringLiteral("exemplars.json")) {
                // Exactly one entry: the file is reported once, and nothing else in the folder is
                // reported with it.
                ASSERT_EQ(store.skippedFiles().size(), 1);
                EXPECT_EQ(store.skippedFiles().front().skip, why);
            }
            // Writing them again puts a regular file in place; no link target is written.
            settings.setShowTimer(false);
            store.setExemplar(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, QStringLiteral("x"));
            RepairLedger::record(nlohmann::ordered_json::object());
            // The queue writes have to be finished before the disk is looked at, or a late one
            // could escape the checks below.
            queues.waitForWrites();
            EXPECT_EQ(readAll(notes), "my notes");
            struct stat st {};
            ASSERT_EQ(::stat("/dev/zero", &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            // Nine of the 20 combinations are checked here: three names, each with the pipe and
            // the two links. The huge file is a regular file already, so the check would prove
            // nothing, and this test puts nothing in the queues that would have to be written.
            if (kind != folder && kind != huge && name != QStringLiteral("queues/queue_0_0_1.json"))
                EXPECT_TRUE(isRegularFile(path));
        }
    }
}

TEST(StorageOwnFiles, ReadingRefusesWhatIsNoRegularFileOfASaneSize) {
    TempDocuments docs;
    QDir().mkpath(docs.data());
    docs.write(QStringLiteral("small"), "12345");
    ASSERT_EQ(::mkfifo(QFile::encodeName(docs.file(QStringLiteral("pipe"))).constData(), 0600), 0);
    ASSERT_EQ(::symlink("small", QFile::encodeName(docs.file(QStringLiteral("link"))).constData()), 0);
    // The limit is inclusive: five bytes pass with a limit of 5 and are refused with a limit of 4.
    EXPECT_EQ(fileread::readRegularFile(docs.file(QStringLiteral("small")), 5).bytes, "12345");
    EXPECT_EQ(fileread::readRegularFile(docs.file(QStringLiteral("small")), 4).outcome, fileread::Outcome::refused);
    // A missing file has its own outcome, so a caller can tell a first start from a file that was
    // refused.
    EXPECT_EQ(fileread::readRegularFile(docs.file(QStringLiteral("none")), 4).outcome, fileread::Outcome::missing);
    EXPECT_EQ(fileread::readRegularFile(docs.file(QStringLiteral("pipe")), 4).why, QStringLiteral("not a regular file"));
    // The target is a regular file of 5 bytes, under the limit of 9, so the link itself is the
    // only cause for the refusal.
    EXPECT_EQ(fileread::readRegularFile(docs.file(QStringLiteral("link")), 9).why, QStringLiteral("a symbolic link"));
}

TEST(StorageOwnFiles, AGameWhoseNameIsNearTheLimitStillSaves) {
    TempDocuments docs;
    // 241 + ".mvkjson" = 249 bytes: no room for a suffix on the name.
    const QString uuid(241, u'a');
    // With the usual limit of 255 bytes for a name, a temporary suffix of seven characters, such
    // as a dot and six letters, would make 256 and the write would fail.
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()).ok());
    SavedGame game = makeGame(uuid);
    const StoreResult saved = store.save(game);
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    game.elapsedSeconds = 99;
    // The second save goes the other way, through saveLater, and replaces a file that already
    // exists. The flush has to come before the read, or the file could still hold the first state.
    ASSERT_TRUE(store.saveLater(game).ok());
    ASSERT_TRUE(store.flush());
    const auto reread = SavedGame::fromJsonText(docs.read(uuid + QStringLiteral(".mvkjson")));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->elapsedSeconds, 99);
}

TEST(StorageOwnFiles, AGameFileWhoseNameIsNotTextIsToldNotSilentlyLeftOut) {
    TempDocuments docs;
    QDir().mkpath(docs.data());
    // The bytes ff and fe are not valid UTF-8, so the name is built as raw bytes. Going through a
    // QString would not keep them.
    const QByteArray name = QFile::encodeName(docs.data()) + "/\xff\xfe.mvkjson";
    {
        FILE* f = std::fopen(name.constData(), "wb");
        ASSERT_TRUE(f);
        // The content is a proper game, so the name is the only reason left for skipping the file.
        const QByteArray text = makeGame(QStringLiteral("odd")).toJsonText();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), f);
        std::fclose(f);
    }
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()).ok());
    ASSERT_EQ(store.skippedFiles().size(), 1);
    // Only the ending is compared, because the reported name is text and cannot hold the two raw
    // bytes.
    EXPECT_TRUE(store.skippedFiles().front().name.endsWith(QStringLiteral(".mvkjson")));
    EXPECT_EQ(store.skippedFiles().front().skip, fileread::Skip::badName);
    struct stat st {};
    EXPECT_EQ(::stat(name.constData(), &st), 0);  // left as it is
    ::unlink(name.constData());  // the toolkit cannot name it to clean up
}

/*
 * Runs SavedGameStore and the album index against real files in a temporary documents folder,
 * checking the store's list, its changed signal and the bytes on disk together. Tests that touch
 * files build a TempDocuments first, because the store finds its folder through the override that
 * object sets and clears. A load ends on the UI thread, so its future goes through waitFor, which
 * keeps the event loop running; saves, deletes and exemplar changes give their result directly. A
 * second store over the same folder stands for a new run of the app and sees only what reached the
 * disk.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSignalSpy>

#include <fcntl.h>
#include <sys/stat.h>

#include "storage/AlbumIndex.h"
#include "storage/SavedGameStore.h"
#include "storage_test_helpers.h"

namespace {

// Keeps the order of games(), so comparing the result checks the album's order as well as its
// contents.
QStringList uuids(const SavedGameStore& store) {
    QStringList out;
    for (const SavedGame& g : store.games()) out << g.uuid;
    return out;
}

// Short names for the kinds used below. In exemplar keys they give the first two numbers: square
// with normal is 0_0, irregular with xSudoku is 1_1.
const SudokuMapType sq = SudokuMapType::square;
const SudokuMapType irr = SudokuMapType::irregular;
const SudokuAdjType normal = SudokuAdjType::normal;
const SudokuAdjType xs = SudokuAdjType::xSudoku;

}  // namespace

// Only a.mvkjson is a whole game with a usable uuid lying directly in the folder. The others each
// fail for a reason of their own, and a bad file must cost only itself: the load still succeeds.
TEST(StorageStore, LoadReadsGoodFilesSkipsBadOnesAndDeletesPictures) {
    TempDocuments docs;
    docs.write(QStringLiteral("a.mvkjson"), makeGame(QStringLiteral("a")).toJsonText());
    docs.write(QStringLiteral("b.mvkjson"), "{not json");
    // A good game in itself; only the file extension keeps it out.
    docs.write(QStringLiteral("c.json"), makeGame(QStringLiteral("c")).toJsonText());
    docs.write(QStringLiteral("d.png"), "png");  // the player's own picture
    docs.write(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e.png"), "png");  // an old thumbnail of ours
    // Valid JSON, but an array where a game needs an object.
    docs.write(QStringLiteral("e.mvkjson"), "[1,2]");
    // The file name is harmless, but the uuid inside holds a path separator, and uuids are used to
    // name files on saving.
    docs.write(QStringLiteral("f.mvkjson"), makeGame(QStringLiteral("../f")).toJsonText());
    docs.write(QStringLiteral("g.mvkjson"), "{\"uuid\":\"g\"}");
    docs.write(QStringLiteral("h.mvkjson"), makeGame(QStringLiteral("h")).toJsonText().left(300));  // cut short
    docs.writeOld(QStringLiteral(".morvik-Xy12Ab34.tmp"), makeGame(QStringLiteral("tmp")).toJsonText());  // leftover temp
    // The same shape of name as the leftover above, with a current time. Age must decide here, or
    // a load could delete a temp file that is still being written.
    docs.write(QStringLiteral(".morvik-Xy12Ab56.tmp"), "a write of this run");
    // A folder named like a game file, with a good game inside: it must be neither read as a file
    // nor searched.
    QDir().mkpath(docs.file(QStringLiteral("sub.mvkjson")));
    docs.write(QStringLiteral("sub.mvkjson/z.mvkjson"), makeGame(QStringLiteral("z")).toJsonText());

    SavedGameStore store;
    QSignalSpy spy(&store, &SavedGameStore::changed);
    EXPECT_EQ(waitFor(store.load()), StoreResult::success());
    EXPECT_TRUE(store.loaded());
    // One signal for the whole load, not one per file read.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(uuids(store), QStringList{QStringLiteral("a")});
    EXPECT_FALSE(QFileInfo::exists(docs.file(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e.png"))));
    EXPECT_FALSE(QFileInfo::exists(docs.file(QStringLiteral(".morvik-Xy12Ab34.tmp"))));
    EXPECT_TRUE(QFileInfo::exists(docs.file(QStringLiteral(".morvik-Xy12Ab56.tmp"))));
    for (const char* kept :
         {"b.mvkjson", "c.json", "d.png", "e.mvkjson", "f.mvkjson", "h.mvkjson", "sub.mvkjson/z.mvkjson"})
        EXPECT_TRUE(QFileInfo::exists(docs.file(QString::fromLatin1(kept)))) << kept;
    EXPECT_EQ(docs.read(QStringLiteral("b.mvkjson")), QByteArray("{not json"));
}

TEST(StorageStore, NewestFirstThenSavesAppendOrReplaceInPlace) {
    TempDocuments docs;
    // File names differ from uuids on purpose. By file name the order would be ten, twelve,
    // eleven, so the expected list can only come from the created times.
    docs.write(QStringLiteral("x.mvkjson"), makeGame(QStringLiteral("ten"), QStringLiteral("2026-01-01T10:00:00")).toJsonText());
    docs.write(QStringLiteral("y.mvkjson"), makeGame(QStringLiteral("twelve"), QStringLiteral("2026-01-01T12:00:00")).toJsonText());
    docs.write(QStringLiteral("z.mvkjson"), makeGame(QStringLiteral("eleven"), QStringLiteral("2026-01-01T11:00:00")).toJsonText());
    SavedGameStore store;
    waitFor(store.load());
    EXPECT_EQ(uuids(store), (QStringList{"twelve", "eleven", "ten"}));

    QSignalSpy spy(&store, &SavedGameStore::changed);
    // The latest created time of all, yet the game goes to the end: a save appends and does not
    // sort again.
    SavedGame fresh = makeGame(QStringLiteral("new"), QStringLiteral("2027-01-01T00:00:00"));
    ASSERT_TRUE(store.save(fresh));
    EXPECT_EQ(uuids(store), (QStringList{"twelve", "eleven", "ten", "new"}));
    EXPECT_EQ(docs.read(QStringLiteral("new.mvkjson")), fresh.toJsonText());

    // The same uuid as the game at index 1, so the save replaces that record and keeps its place.
    SavedGame changedEleven = makeGame(QStringLiteral("eleven"), QStringLiteral("2026-01-01T11:00:00"));
    changedEleven.elapsedSeconds = 99;
    ASSERT_TRUE(store.save(changedEleven));
    EXPECT_EQ(uuids(store), (QStringList{"twelve", "eleven", "ten", "new"}));
    EXPECT_EQ(store.games()[1].elapsedSeconds, 99);
    EXPECT_EQ(spy.count(), 2);
    // The game goes back to the file it came from, which holds exactly the
    // new text, also when it was longer before.
    EXPECT_EQ(docs.read(QStringLiteral("z.mvkjson")), changedEleven.toJsonText());
    // A second file named after the uuid would leave two files for one game at the next load.
    EXPECT_FALSE(QFileInfo::exists(docs.file(QStringLiteral("eleven.mvkjson"))));
    const QStringList files = QDir(docs.data()).entryList(QDir::Files);
    EXPECT_EQ(files.filter(QStringLiteral(".mvkjson.")).size(), 0) << files.join(u' ').toStdString();
}

TEST(StorageStore, LoadRunsOnceAndSavesWhileReadingWin) {
    TempDocuments docs;
    SavedGame old = makeGame(QStringLiteral("a"));
    docs.write(QStringLiteral("a.mvkjson"), old.toJsonText());
    docs.write(QStringLiteral("b.mvkjson"), makeGame(QStringLiteral("b")).toJsonText());
    SavedGameStore store;
    // Not waited for yet. The merge needs the event loop, which does not run before waitFor, so
    // the save and the delete below come before it.
    const QFuture<StoreResult> first = store.load();
    // Saved and deleted before the reader's result is merged: memory is newer.
    SavedGame newer = old;
    newer.elapsedSeconds = 500;
    ASSERT_TRUE(store.save(newer));
    // The reader may already have picked up b.mvkjson; the merge must not bring the deleted game
    // back.
    ASSERT_TRUE(store.deleteGame(QStringLiteral("b")));
    const QFuture<StoreResult> second = store.load();
    waitFor(first);
    // The second call joined the load already under way, so waiting for the first future finishes
    // both.
    EXPECT_TRUE(second.isFinished());
    waitFor(second);
    ASSERT_EQ(uuids(store), QStringList{QStringLiteral("a")});
    EXPECT_EQ(store.games()[0].elapsedSeconds, 500);
    // A file that appears later is not read by another load call.
    docs.write(QStringLiteral("c.mvkjson"), makeGame(QStringLiteral("c")).toJsonText());
    // The load already done answers this call; c.mvkjson stays unread for the life of this store.
    waitFor(store.load());
    EXPECT_EQ(uuids(store), QStringList{QStringLiteral("a")});
}

TEST(StorageStore, UnsafeIdsNeverBecomePaths) {
    TempDocuments docs;
    SavedGameStore store;
    // Empty, the two special folder names, both kinds of slash and a null character, which would
    // cut a path short when handed to the system as a C string.
    for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../escape"),
                               QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("a") + QChar(0)}) {
        EXPECT_FALSE(store.save(makeGame(bad))) << bad.toStdString();
        EXPECT_FALSE(store.deleteGame(bad)) << bad.toStdString();
    }
    EXPECT_TRUE(store.games().isEmpty());
    // From inside the data folder, ../escape would land one level up, in the documents folder
    // itself.
    EXPECT_FALSE(QFileInfo::exists(docs.documents() + QStringLiteral("/escape.mvkjson")));
    EXPECT_TRUE(DataPaths::isSafeFileName(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));
    // Only one or two dots have a special meaning to the file system; three make an ordinary name.
    EXPECT_TRUE(DataPaths::isSafeFileName(QStringLiteral("...")));
}

TEST(StorageStore, FailuresLeaveTheAlbumAsItWas) {
    TempDocuments docs;
    // A file where the data folder should be: nothing can be made there.
    QFile blocker(docs.data());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SavedGameStore store;
    QSignalSpy spy(&store, &SavedGameStore::changed);
    const StoreResult saved = store.save(makeGame(QStringLiteral("a")));
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.error.isEmpty());
    EXPECT_TRUE(store.games().isEmpty());
    // Fails although the album holds no such game, while deleting an unknown uuid in a working
    // folder succeeds, as a later test shows.
    EXPECT_FALSE(store.deleteGame(QStringLiteral("a")));
    store.setExemplar(sq, normal, SudokuDifficulty::easy, QStringLiteral("a"));  // never fails
    EXPECT_EQ(store.exemplars().size(), 1);
    // The one signal comes from setExemplar, which changes memory even when its file cannot be
    // written. The failed save and delete stay silent.
    EXPECT_EQ(spy.count(), 1);
    const StoreResult loaded = waitFor(store.load());
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(store.loaded());
    EXPECT_EQ(waitFor(store.load()), loaded);
}

TEST(StorageStore, ExemplarFileReading) {
    struct Case {
        QByteArray file;
        ExemplarMap expected;
    };
    // What memory holds before the load, and what must remain when the file is not a JSON object.
    const ExemplarMap before{{QStringLiteral("0_0_0"), QStringLiteral("kept")}};
    // A readable file replaces the map in memory, so "kept" goes. In the first case the number at
    // 0_0_2 ends the reading: 0_0_1 before it stays, 0_0_3 after it is dropped. The last case
    // keeps the file's order, 1_1_9 first.
    const Case cases[] = {
        {R"({"0_0_1":"a","0_0_2":3,"0_0_3":"c"})", {{QStringLiteral("0_0_1"), QStringLiteral("a")}}},
        {R"(["0_0_1","a"])", before},
        {"garbage", before},
        {R"({"1_1_9":"z","0_0_1":"a"})", {{QStringLiteral("1_1_9"), QStringLiteral("z")}, {QStringLiteral("0_0_1"), QStringLiteral("a")}}},
    };
    for (const Case& c : cases) {
        TempDocuments docs;
        SavedGameStore store;
        // Set before the case's file is written, so that file is the last thing on disk when the
        // load starts.
        store.setExemplar(sq, normal, SudokuDifficulty::quickie, QStringLiteral("kept"));
        docs.write(QStringLiteral("exemplars.json"), c.file);
        waitFor(store.load());
        EXPECT_EQ(store.exemplars(), c.expected) << c.file.toStdString();
    }
}

TEST(StorageStore, ExemplarLookupsAndWrites) {
    TempDocuments docs;
    SavedGameStore store;
    waitFor(store.load());
    ASSERT_TRUE(store.save(makeGame(QStringLiteral("hard1"), QStringLiteral("2026-01-01T10:00:00"), sq, normal, SudokuDifficulty::hard)));
    ASSERT_TRUE(store.save(makeGame(QStringLiteral("hard2"), QStringLiteral("2026-01-01T10:00:00"), sq, normal, SudokuDifficulty::hard)));
    ASSERT_TRUE(store.save(makeGame(QStringLiteral("easy"), QStringLiteral("2026-01-01T10:00:00"), sq, normal, SudokuDifficulty::easy)));
    ASSERT_TRUE(store.save(makeGame(QStringLiteral("x"), QStringLiteral("2026-01-01T10:00:00"), irr, xs, SudokuDifficulty::hell)));

    // Without exemplars: each kind's first game.
    EXPECT_EQ(store.exemplarFor(sq, normal, SudokuDifficulty::hard)->uuid, QStringLiteral("hard1"));
    // A kind is map type, adjacency and difficulty together: the only hell game is an irregular X
    // one, so it does not count.
    EXPECT_EQ(store.exemplarFor(sq, normal, SudokuDifficulty::hell), nullptr);
    // Looks at map type and adjacency only, so any difficulty will do and the first such game is
    // taken.
    EXPECT_EQ(store.typeExemplarFor(sq, normal)->uuid, QStringLiteral("hard1"));
    EXPECT_EQ(store.typeExemplarFor(irr, normal), nullptr);

    QSignalSpy spy(&store, &SavedGameStore::changed);
    store.setExemplar(sq, normal, SudokuDifficulty::hard, QStringLiteral("hard2"));
    store.setExemplar(sq, normal, SudokuDifficulty::easy, QStringLiteral("easy"));
    // The uuid is not checked against the album; the entry is stored, written and notified like
    // the others.
    store.setExemplar(irr, xs, SudokuDifficulty::hell, QStringLiteral("gone"));
    EXPECT_EQ(spy.count(), 3);
    // The third number of a key is the difficulty: 5 for hard, 1 for easy, 8 for hell. Entries
    // stand in the order they were set, not sorted.
    EXPECT_EQ(docs.read(QStringLiteral("exemplars.json")), QByteArray(R"({"0_0_5":"hard2","0_0_1":"easy","1_1_8":"gone"})"));
    EXPECT_EQ(store.exemplarFor(sq, normal, SudokuDifficulty::hard)->uuid, QStringLiteral("hard2"));
    EXPECT_EQ(store.exemplarFor(irr, xs, SudokuDifficulty::hell)->uuid, QStringLiteral("x"));  // "gone" is not in the album
    // Easy is picked although hard2's entry stands first in the map and hard1 is the first game in
    // the album.
    EXPECT_EQ(store.typeExemplarFor(sq, normal)->uuid, QStringLiteral("easy"));

    // The same uuid again: no notification, no write.
    QFile::remove(docs.file(QStringLiteral("exemplars.json")));
    store.setExemplar(sq, normal, SudokuDifficulty::easy, QStringLiteral("easy"));
    EXPECT_EQ(spy.count(), 3);
    // The file was removed beforehand, so a write would have brought it back.
    EXPECT_FALSE(QFileInfo::exists(docs.file(QStringLiteral("exemplars.json"))));
    // A kind key maps to a new uuid in place.
    store.setExemplar(sq, normal, SudokuDifficulty::hard, QStringLiteral("easy"));
    // The hard entry now names an easy game, as the uuid's own kind is not compared with the key,
    // and it keeps its place at the front.
    EXPECT_EQ(docs.read(QStringLiteral("exemplars.json")), QByteArray(R"({"0_0_5":"easy","0_0_1":"easy","1_1_8":"gone"})"));

    // Deleting the exemplar of two kinds removes both entries and the file.
    ASSERT_TRUE(store.deleteGame(QStringLiteral("easy")));
    EXPECT_EQ(docs.read(QStringLiteral("exemplars.json")), QByteArray(R"({"1_1_8":"gone"})"));
    EXPECT_FALSE(QFileInfo::exists(docs.file(QStringLiteral("easy.mvkjson"))));
    EXPECT_EQ(uuids(store), (QStringList{"hard1", "hard2", "x"}));
    // Deleting a uuid the album does not hold still rewrites and notifies.
    QFile::remove(docs.file(QStringLiteral("exemplars.json")));
    const int before = spy.count();
    EXPECT_TRUE(store.deleteGame(QStringLiteral("nobody")));
    EXPECT_EQ(spy.count(), before + 1);
    // The entry for "gone" stays: a delete removes only entries that name the deleted uuid.
    EXPECT_EQ(docs.read(QStringLiteral("exemplars.json")), QByteArray(R"({"1_1_8":"gone"})"));

    // All of it survives a new run.
    SavedGameStore again;
    waitFor(again.load());
    EXPECT_EQ(uuids(again).size(), 3);
    // Loading does not drop the entry whose game is missing either.
    EXPECT_EQ(again.exemplars(), store.exemplars());
}

TEST(StorageStore, StorageNoteNeverShows) {
    EXPECT_FALSE(waitFor(StorageNote::shouldShow()));
    QFuture<void> visit = StorageNote::recordVisit();
    EXPECT_TRUE(visit.isFinished());
}

// The album holds no stacks; opening a game reads them from its file.
TEST(StorageStore, TheAlbumKeepsNoHistoryAndOpeningReadsItBack) {
    TempDocuments docs;
    SavedGame game = makeGame(QStringLiteral("a"));
    // Each entry has its own fill byte and number, so lost or swapped entries show in the
    // comparisons below.
    for (int i = 0; i < 5; ++i) game.undoStack.push_back(UndoEntry{QByteArray(5184, char('a' + i)), i, SudokuMarker::pen, false, false});
    game.redoStack.push_back(UndoEntry{QByteArray(5184, 'z'), 9, SudokuMarker::pencil, true, false});
    {
        // This store ends with its block, so the next one can know the game only from the file.
        SavedGameStore store;
        waitFor(store.load());
        ASSERT_TRUE(store.save(game));
        // Kept without its stacks even when just saved.
        EXPECT_TRUE(store.games().front().undoStack.isEmpty());
        // The count still answers 5 with an empty stack, because the record remembers how many
        // entries it left unread.
        EXPECT_EQ(store.games().front().undoCount(), 5);
    }
    const QByteArray onDisk = docs.read(QStringLiteral("a.mvkjson"));
    SavedGameStore store;
    waitFor(store.load());
    const SavedGame& header = store.games().front();
    EXPECT_TRUE(header.undoStack.isEmpty());
    EXPECT_EQ(header.unreadHistory, (SavedGame::UnreadHistory{5, 1}));

    QString error;
    const auto full = store.gameWithHistory(QStringLiteral("a"), &error);
    ASSERT_TRUE(full) << error.toStdString();
    EXPECT_EQ(full->undoStack, game.undoStack);
    EXPECT_EQ(full->redoStack, game.redoStack);
    // With the stacks read back the unread mark is gone, which tells this record from the album's
    // own.
    EXPECT_FALSE(full->unreadHistory);

    // A record without its stacks is never written: the history would go.
    EXPECT_FALSE(store.save(header));
    EXPECT_EQ(docs.read(QStringLiteral("a.mvkjson")), onDisk);

    // The file now holds another game, or none: opening says so.
    docs.write(QStringLiteral("a.mvkjson"), makeGame(QStringLiteral("b")).toJsonText());
    // The album still lists a; the mismatch comes out when the file is opened and its uuid
    // compared with the one asked for.
    EXPECT_FALSE(store.gameWithHistory(QStringLiteral("a"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("another game"))) << error.toStdString();
    QFile::remove(docs.file(QStringLiteral("a.mvkjson")));
    EXPECT_FALSE(store.gameWithHistory(QStringLiteral("a"), &error));
    EXPECT_FALSE(store.gameWithHistory(QStringLiteral("nope"), &error));
}

TEST(StorageAlbumIndex, ReadsBackWhatItWroteAndNothingElse) {
    AlbumIndex index;
    index.insert(QStringLiteral("a.mvkjson"), AlbumIndexEntry{1200, 17, 99, 3, 1, {{40, 900}, {910, 1100}}});
    // A name outside ASCII, a negative number and no spans: values an encoding could easily lose.
    index.insert(QStringLiteral("b é.mvkjson"), AlbumIndexEntry{80, -5, 0, 0, 0, {}});
    const QByteArray bytes = albumindex::encode(index);
    EXPECT_EQ(albumindex::decode(bytes), index);
    // An empty index is a valid one, distinct from the failed result that the damaged bytes below
    // give.
    EXPECT_EQ(albumindex::decode(albumindex::encode({})), AlbumIndex{});
    // Cut anywhere, grown, or of another kind: not an index.
    for (qsizetype n = 0; n < bytes.size(); n += 7) EXPECT_FALSE(albumindex::decode(bytes.left(n))) << n;
    EXPECT_FALSE(albumindex::decode(bytes + "x"));
    QByteArray foreign = bytes;
    // Index 7 is the last character of the eight-character opening mark, MVKAIDX1.
    foreign[7] = '2';
    EXPECT_FALSE(albumindex::decode(foreign));
}

// A file the index knows unchanged is read without its stacks: damage there
// goes unseen until the file changes, which its time tells; then the whole
// reading refuses it. A damaged index is only a slower load.
TEST(StorageAlbumIndex, AnUnchangedFileIsReadWithoutItsStacks) {
    TempDocuments docs;
    SavedGame game = makeGame(QStringLiteral("a"));
    for (int i = 0; i < 3; ++i) game.undoStack.push_back(UndoEntry{QByteArray(5184, char(i)), i, SudokuMarker::pen, false, false});
    game.redoStack.push_back(UndoEntry{QByteArray(5184, 'r'), 4, SudokuMarker::pen, false, false});
    docs.write(QStringLiteral("a.mvkjson"), game.toJsonText());
    // A fresh store each time, since one store reads its folder only once.
    const auto loadAlbum = [] {
        auto store = std::make_unique<SavedGameStore>();
        waitFor(store->load());
        return store;
    };
    const auto first = loadAlbum();
    ASSERT_EQ(first->games().size(), 1);
    // By the time the load's future is done, the index is already on disk.
    const AlbumIndex index = albumindex::read(docs.data());
    ASSERT_TRUE(index.contains(QStringLiteral("a.mvkjson")));
    EXPECT_EQ(index[QStringLiteral("a.mvkjson")].undoEntries, 3);
    // Four entries but two spans: one stretch of the file for each stack.
    EXPECT_EQ(index[QStringLiteral("a.mvkjson")].stackSpans.size(), 2);

    // The first stack entry's base64 broken in place, the file's time put back.
    const QString path = docs.file(QStringLiteral("a.mvkjson"));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    QByteArray text = docs.read(QStringLiteral("a.mvkjson"));
    // The inner search skips to undoStack first, so a match in an earlier part of the text is not
    // taken.
    const qsizetype b = text.indexOf("\"b\":\"", text.indexOf("\"undoStack\""));
    ASSERT_GT(b, 0);
    // The search text is five characters long, so b + 5 is the first base64 character and b + 6
    // the second. A percent sign is outside the base64 alphabet, and swapping one character keeps
    // the file's length.
    text[b + 6] = '%';
    docs.write(QStringLiteral("a.mvkjson"), text);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // Writing the text moved the file's time; this restores it to the nanosecond, so the index
    // still takes the file as unchanged.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

    const auto second = loadAlbum();
    ASSERT_EQ(second->games().size(), 1);
    const SavedGame& kept = second->games().front();
    // These counts can come only from the index, as the stacks were passed over.
    EXPECT_EQ(kept.unreadHistory, (SavedGame::UnreadHistory{3, 1}));
    EXPECT_EQ(kept.thumbSig(), first->games().front().thumbSig());
    EXPECT_TRUE(second->skippedFiles().isEmpty());

    // Touched: read whole, and refused as the whole reading refuses it.
    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 5, 0}};
    // The bytes stay as they are; only the modification time moves, five seconds on.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0), 0);
    const auto third = loadAlbum();
    EXPECT_TRUE(third->games().isEmpty());
    ASSERT_EQ(third->skippedFiles().size(), 1);
    // The refused file loses its entry, so a later load cannot take the short way around its
    // damage.
    EXPECT_FALSE(albumindex::read(docs.data()).contains(QStringLiteral("a.mvkjson")));

    // A damaged index: every file is read whole.
    docs.write(QStringLiteral("b.mvkjson"), makeGame(QStringLiteral("b")).toJsonText());
    // The right opening mark with a single byte after it, so the mark alone must not be enough to
    // accept an index.
    docs.write(QString::fromLatin1(albumindex::kFileName), "MVKAIDX1\x05");
    const auto fourth = loadAlbum();
    // The broken a.mvkjson is refused again, this time because no usable index vouches for it.
    EXPECT_EQ(uuids(*fourth), QStringList{QStringLiteral("b")});
    // The load also replaced the damaged index with a good one.
    EXPECT_TRUE(albumindex::read(docs.data()).contains(QStringLiteral("b.mvkjson")));
}

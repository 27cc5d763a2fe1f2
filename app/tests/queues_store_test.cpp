// The queue store's bins: first-run prefill from the asset, later runs,
// bad queue files, hand-outs with and without waiting, seeding, replacing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "puzzle/PuzzleBytes.h"
#include "queues_test_helpers.h"
#include "storage/PuzzleQueueStore.h"
#include "storage/SavedGameStore.h"
#include "storage_test_helpers.h"

namespace sj = strictjson;

namespace {
QString queueFile(const TempDocuments& docs, const QString& key) {
    // Kind 0_0_1 is kept in queues/queue_0_0_1.json below the data folder.
    return docs.data() + QStringLiteral("/queues/queue_") + key + QStringLiteral(".json");
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file shows up as a failed parse or
    // comparison in the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A fatal assertion leaves only this helper, not the test that called it, and it needs a
    // function returning void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray binJson(const QList<PuzzleQueueEntry>& entries) {
    // Starts as an explicit array, so that an empty bin is written as [] and not as null.
    sj::Json list = sj::Json::array();
    for (const auto& e : entries) list.push_back(e.toJson());
    return sj::dump(list);
}
// Entries of a kind from the asset, as many as it has (up to n).
QList<PuzzleQueueEntry> entriesOf(const PuzzleKind& kind, int n) {
    QList<PuzzleQueueEntry> out;
    for (const auto& e : assetEntries())
        if (e.kind() == kind && out.size() < n) out.append(e);
    return out;
}
int fileEntries(const QString& path) {
    const auto j = sj::parse(readFile(path));
    // -1 stands for a file that is missing, broken or not a list, which keeps it apart from an
    // empty bin with 0 entries.
    return j && j->is_array() ? static_cast<int>(j->size()) : -1;
}
// Its key is 0_0_1, the name under which several tests below expect it.
const PuzzleKind kSquareEasy{SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy};
}  // namespace

TEST(QueueStore, FirstRunFillsEveryBinFromTheAssetAndALaterRunAddsNothing) {
    TempDocuments docs;
    const QList<PuzzleQueueEntry> asset = assetEntries();
    ASSERT_FALSE(asset.isEmpty());
    QMap<QString, int> perKind;
    // Counts the expected depth of each bin. Kinds that the asset does not have are absent here,
    // and value() gives 0 for them below.
    for (const auto& e : asset) ++perKind[e.kind().key()];
    {
        QueueLogCapture log;
        PuzzleQueueStore store;
        // The spy is in place before load, so it sees that filling all the bins sends one signal
        // and not one per bin.
        QSignalSpy changed(&store, &PuzzleQueueStore::changed);
        ASSERT_TRUE(waitFor(store.load()).ok());
        EXPECT_TRUE(store.loaded());
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(store.prefilledCount(), asset.size());
        for (const PuzzleKind& k : allPuzzleKinds()) EXPECT_EQ(store.depth(k.key()), perKind.value(k.key()));
        EXPECT_TRUE(log.contains(QStringLiteral("PuzzleQueueStore: pre-filled %1 entries from asset").arg(asset.size())));
        // The queue count is what was found on disk before the prefill, while the total already
        // includes the prefilled entries.
        EXPECT_TRUE(log.contains(
            QStringLiteral("PuzzleQueueStore: 0 non-empty queues from disk, %1 total entries").arg(asset.size())));
        // The files are written behind the loaded state, so they may be read only after this wait.
        store.waitForWrites();
        for (auto it = perKind.cbegin(); it != perKind.cend(); ++it)
            EXPECT_EQ(fileEntries(queueFile(docs, it.key())), it.value()) << it.key().toStdString();
        const auto record = AssetPrefill::fromJson(readFile(docs.data() + "/queues/asset_prefill.json"));
        ASSERT_TRUE(record);
        for (auto it = perKind.cbegin(); it != perKind.cend(); ++it) EXPECT_EQ(record->taken.value(it.key()), it.value());
        // the asset order is shuffled within each kind
        EXPECT_EQ(store.bins().size(), size_t(perKind.size()));
    }
    {
        // The first store is gone by now and the record is put back with the same bytes, so this
        // block acts as the next start on the same data folder.
        const QByteArray prefillBefore = readFile(docs.data() + "/queues/asset_prefill.json");
        QFile::remove(docs.data() + "/queues/asset_prefill.json");
        writeFile(docs.data() + "/queues/asset_prefill.json", prefillBefore);
        QueueLogCapture log;
        PuzzleQueueStore store;
        ASSERT_TRUE(waitFor(store.load()).ok());
        // The record says that each kind already took its full share, so the asset has nothing new
        // to give.
        EXPECT_EQ(store.prefilledCount(), 0);
        EXPECT_TRUE(log.matching("PuzzleQueueStore: pre-filled").isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("PuzzleQueueStore: %1 non-empty queues from disk, %2 total entries")
                                     .arg(perKind.size())
                                     .arg(asset.size())));
        EXPECT_EQ(readFile(docs.data() + "/queues/asset_prefill.json"), prefillBefore);  // not rewritten
    }
}

TEST(QueueStore, NewerAssetEntriesAndInstallationsWithoutAPrefillRecord) {
    const QList<PuzzleQueueEntry> asset = assetEntries();
    const QList<PuzzleQueueEntry> easy = entriesOf(kSquareEasy, 100);
    ASSERT_GE(easy.size(), 3);
    {
        // The record says two fewer easy ones were taken: only those two come.
        TempDocuments docs;
        KindCounts taken;
        for (const auto& e : asset) taken.set(e.kind().key(), taken.value(e.kind().key()).value_or(0) + 1);
        // All counts match the asset except the easy one, which is two short. These two are
        // therefore the only entries still due.
        taken.set(kSquareEasy.key(), easy.size() - 2);
        writeFile(docs.data() + "/queues/asset_prefill.json", AssetPrefill(taken).toJson());
        PuzzleQueueStore store;
        ASSERT_TRUE(waitFor(store.load()).ok());
        EXPECT_EQ(store.prefilledCount(), 2);
        EXPECT_EQ(store.depth(kSquareEasy.key()), 2);
        // No queue files exist here, yet the other kinds stay without a bin: what counts is the
        // number already taken, not how full a bin is.
        EXPECT_EQ(store.bins().size(), 1u);
        store.waitForWrites();
        // After the delivery the record must hold the full asset count, or the same two would come
        // again at the next start.
        EXPECT_EQ(AssetPrefill::fromJson(readFile(docs.data() + "/queues/asset_prefill.json"))->taken.value(kSquareEasy.key()),
                  easy.size());
    }
    {
        // Bins on disk but no record (an install from before the record, or a
        // first start killed before it was written): a kind with a queue on
        // disk counts as delivered, an empty kind takes its share.
        TempDocuments docs;
        // Only one of the easy entries lies on disk, so a wrong top-up of this bin would show in
        // its depth.
        writeFile(queueFile(docs, kSquareEasy.key()), binJson(easy.mid(0, 1)));
        PuzzleQueueStore store;
        ASSERT_TRUE(waitFor(store.load()).ok());
        EXPECT_EQ(store.prefilledCount(), asset.size() - easy.size());
        EXPECT_EQ(store.depth(kSquareEasy.key()), 1);
        store.waitForWrites();
        const auto record = AssetPrefill::fromJson(readFile(docs.data() + "/queues/asset_prefill.json"));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->taken.items().size(), 40u);
        // The whole easy share counts as taken although the bin holds a single entry, so entries
        // that were already played are not handed out a second time.
        EXPECT_EQ(record->taken.value(kSquareEasy.key()), easy.size());
    }
}

// The easy entries relabelled as another difficulty of the same map: a new
// list, so that a list the store may still be writing is never touched.
QList<PuzzleQueueEntry> asDifficulty(const QList<PuzzleQueueEntry>& entries, int difficulty) {
    QList<PuzzleQueueEntry> out;
    out.reserve(entries.size());
    for (const PuzzleQueueEntry& e : entries) {
        PuzzleQueueEntry copy = e;
        // Only the label changes. The bytes still belong to an easy puzzle, which is enough for
        // tests that look at bins and not at play.
        copy.difficulty = static_cast<SudokuDifficulty>(difficulty);
        out.append(copy);
    }
    return out;
}

TEST(QueueStore, BadQueueFilesKeepWhatCameBeforeAndNeverCostOtherBins) {
    TempDocuments docs;
    const QList<PuzzleQueueEntry> easy = entriesOf(kSquareEasy, 3);
    ASSERT_EQ(easy.size(), 3);
    const PuzzleKind hard{SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hard};
    const PuzzleQueueEntry hardOne = assetEntryOf(hard);

    // 0_0_1: the third element lacks "mapType"
    sj::Json list = *sj::parse(binJson(easy));
    // Elements 0 and 1 stay intact, so the bin is expected to keep two entries.
    list[2].erase("mapType");
    writeFile(queueFile(docs, "0_0_1"), sj::dump(list));
    // 0_0_2: truncated text
    writeFile(queueFile(docs, "0_0_2"), binJson(asDifficulty(easy, 2)).left(200));
    // 0_0_3: not a list
    writeFile(queueFile(docs, "0_0_3"), R"({"a":1})");
    // 0_0_4: bad base64 in the second element
    sj::Json b64 = *sj::parse(binJson(asDifficulty(easy.mid(0, 2), 4)));
    // The first element stays valid, so one entry survives.
    b64[1]["puzzleBytes"] = "@@@";
    writeFile(queueFile(docs, "0_0_4"), sj::dump(b64));
    // 0_0_5: the second element's bytes are not one puzzle image
    QList<PuzzleQueueEntry> five = asDifficulty(easy.mid(0, 2), 5);
    // 5000 bytes decode without trouble but are not one board of 5184, so this file fails on size
    // and not on its JSON or base64.
    five[1].puzzleBytes = five[1].puzzleBytes.left(5000);
    writeFile(queueFile(docs, "0_0_5"), binJson(five));
    // 0_0_6: one entry of another kind, which moves to its own bin
    writeFile(queueFile(docs, "0_0_6"), binJson(asDifficulty(easy.mid(0, 1), 6) + QList<PuzzleQueueEntry>{hardOne}));
    // 0_0_7: fine
    writeFile(queueFile(docs, "0_0_7"), binJson(asDifficulty(easy, 7)));
    // A count of 1000 per kind marks the asset as used up. The depths checked below then come from
    // the files alone.
    KindCounts all;
    for (const PuzzleKind& k : allPuzzleKinds()) all.set(k.key(), 1000);
    writeFile(docs.data() + "/queues/asset_prefill.json", AssetPrefill(all).toJson());

    QueueLogCapture log;
    PuzzleQueueStore store;
    ASSERT_TRUE(waitFor(store.load()).ok());
    // Reading stops at the bad element and keeps those before it. A file that does not parse, or
    // holds no list, gives an empty bin.
    EXPECT_EQ(store.depth("0_0_1"), 2);
    EXPECT_EQ(store.depth("0_0_2"), 0);
    EXPECT_EQ(store.depth("0_0_3"), 0);
    EXPECT_EQ(store.depth("0_0_4"), 1);
    EXPECT_EQ(store.depth("0_0_5"), 1);
    EXPECT_EQ(store.depth("0_0_6"), 1);
    EXPECT_EQ(store.depth("0_0_7"), 3);
    EXPECT_EQ(store.depth(hard.key()), 1);
    // The five faults are files 0_0_1 to 0_0_5, in that order. The misplaced entry in 0_0_6 is not
    // a fault and has its own message.
    const QStringList faults = log.matching("PuzzleQueueStore: queue file ");
    ASSERT_EQ(faults.size(), 5) << faults.join('\n').toStdString();
    // Entries are numbered from zero, so the third element is entry 2.
    EXPECT_TRUE(faults[0].startsWith("PuzzleQueueStore: queue file queue_0_0_1.json unreadable (entry 2:"));
    EXPECT_TRUE(faults[4].contains("holds 5000 bytes, not 5184")) << faults[4].toStdString();
    EXPECT_EQ(log.matching("PuzzleQueueStore: queue 0_0_6 held an entry of 1_1_5").size(), 1);
    // The bins hold 2 + 1 + 1 + 1 + 3 entries, plus the one that moved to 1_1_5: six queues and
    // nine entries.
    EXPECT_TRUE(log.contains("PuzzleQueueStore: 6 non-empty queues from disk, 9 total entries"));
    store.waitForWrites();
    // The move changes two bins, so both files must follow. If only one were rewritten, the entry
    // would be on disk twice or not at all.
    EXPECT_EQ(fileEntries(queueFile(docs, hard.key())), 1);
    EXPECT_EQ(fileEntries(queueFile(docs, "0_0_6")), 1);
    // files that were not rewritten keep what this run could not read
    EXPECT_EQ(readFile(queueFile(docs, "0_0_3")), QByteArray(R"({"a":1})"));
}

TEST(QueueStore, MissingAssetAddsNothingAndWritesNoRecord) {
    TempDocuments docs;
    QueueLogCapture log;
    PuzzleQueueStore store;
    // The path has to be set before load, which is when the asset is read.
    store.setAssetPath(docs.documents() + "/nothing.z");
    ASSERT_TRUE(waitFor(store.load()).ok());
    EXPECT_EQ(store.prefilledCount(), 0);
    EXPECT_EQ(log.matching("PuzzleQueueStore: could not load queue asset: ").size(), 1);
    // A failed asset still lets the load succeed, but it must leave no record: one written now
    // would mark entries as taken that never arrived.
    EXPECT_FALSE(QFile::exists(docs.data() + "/queues/asset_prefill.json"));
    // A damaged asset is reported the same way.
    writeFile(docs.documents() + "/bad.z", QByteArray("\x78\x9c garbage", 10));
    PuzzleQueueStore second;
    second.setAssetPath(docs.documents() + "/bad.z");
    ASSERT_TRUE(waitFor(second.load()).ok());
    // The log capture spans both stores, so the second failure brings the count to two.
    EXPECT_EQ(log.matching("PuzzleQueueStore: could not load queue asset: ").size(), 2);
    EXPECT_EQ(second.load().isFinished(), true);  // the same run
}

TEST(QueueStore, DequeueHandsOutReskinnedCopiesAndRewritesTheFile) {
    TempDocuments docs;
    const QList<PuzzleQueueEntry> easy = entriesOf(kSquareEasy, 3);
    writeFile(queueFile(docs, kSquareEasy.key()), binJson(easy));
    PuzzleQueueStore store;
    store.setAssetPath({});
    ASSERT_TRUE(waitFor(store.load()).ok());
    // Created after load, so that it counts only the signals caused by handing out.
    QSignalSpy changed(&store, &PuzzleQueueStore::changed);

    // An empty bin gives nothing and sends no signal, since nothing changed.
    EXPECT_FALSE(store.dequeue(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hell));
    EXPECT_EQ(changed.count(), 0);

    const auto e = store.dequeue(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy);
    ASSERT_TRUE(e);
    EXPECT_EQ(changed.count(), 1);
    // Entries leave from the front of the bin. The handed-out copy is reskinned, so it is compared
    // by identity and not by its bytes.
    EXPECT_EQ(puzzleIdentity(e->puzzleBytes), puzzleIdentity(easy[0].puzzleBytes));
    EXPECT_EQ(store.depth(kSquareEasy.key()), 2);
    store.waitForWrites();
    const auto j = sj::parse(readFile(queueFile(docs, kSquareEasy.key())));
    ASSERT_TRUE(j && j->size() == 2);
    // The next entry moved to the front with its stored bytes unchanged: the reskin applies to the
    // copy handed out, not to what stays in the bin.
    EXPECT_EQ(PuzzleQueueEntry::fromJson((*j)[0])->puzzleBytes, easy[1].puzzleBytes);
    // Once the writes are done, no temporary file may remain beside the queue file.
    EXPECT_FALSE(QFile::exists(queueFile(docs, kSquareEasy.key()) + ".tmp"));
}

TEST(QueueStore, DequeueWithWait) {
    TempDocuments docs;
    PuzzleQueueStore store;
    store.setAssetPath({});
    ASSERT_TRUE(waitFor(store.load()).ok());
    // Gives up after the first poll.
    QList<bool> waiting;
    int asked = 0;
    // The first callback is asked whether to go on waiting: asked becomes 1 and it says yes, then
    // 2 and it says no. The second callback turns the waiting display on and off.
    const auto none = waitFor(dequeueWithWait(
        store, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy,
        [&asked] { return ++asked < 2; }, [&waiting](bool on) { waiting.append(on); }));
    EXPECT_FALSE(none);
    // The display is switched on once and off once, also when the wait ends without a puzzle.
    EXPECT_EQ(waiting, (QList<bool>{true, false}));
    // 1 is the position of 0_0_1 in the fixed kind order, so the wait has moved the kind asked for
    // to the front.
    EXPECT_EQ(store.rotation(), 1);  // prioritized

    // An entry that arrives while waiting is handed out at the next poll.
    waiting.clear();
    auto pending = dequeueWithWait(
        store, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, [] { return true; },
        [&waiting](bool on) { waiting.append(on); });
    // Lets the event loop run for a while to show that the request stays open as long as the bin
    // is empty.
    spinFor(100);
    EXPECT_FALSE(pending.isFinished());
    ASSERT_TRUE(waitFor(store.replaceBins({})).ok());
    // One harvested puzzle in the form of a worker message: raw bytes and nine colour indices.
    // Bucket and difficulty are both 1, the code for easy.
    QVariantMap p{{"bucket", 1}, {"puzzleBytes", entriesOf(kSquareEasy, 1)[0].puzzleBytes},
                  {"colorMap", QVariantList{0, 1, 2, 3, 0, 1, 2, 3, 0}}};
    // The message goes straight to the store's handler, so the bin fills at a known moment and the
    // test needs no generator.
    store.onWorkerMessage({{"type", "harvest_result"}, {"workerId", 99}, {"mapType", 0}, {"adjType", 0},
                           {"difficulty", 1}, {"puzzles", QVariantList{p}}});
    const auto got = waitFor(pending);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->difficulty, SudokuDifficulty::easy);
    EXPECT_EQ(waiting, (QList<bool>{true, false}));

    // A filled bin answers at once, without the waiting display.
    waiting.clear();
    store.onWorkerMessage({{"type", "harvest_result"}, {"workerId", 99}, {"mapType", 0}, {"adjType", 0},
                           {"difficulty", 1}, {"puzzles", QVariantList{p}}});
    auto now = dequeueWithWait(
        store, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, [] { return true; },
        [&waiting](bool on) { waiting.append(on); });
    // Checked before the event loop runs again, so the result must have been ready when the call
    // returned.
    EXPECT_TRUE(now.isFinished());
    EXPECT_TRUE(waiting.isEmpty());
}

TEST(QueueStore, WaitEndsWhenTheStoreGoesAway) {
    TempDocuments docs;
    // Allocated with new so that the test can destroy the store while a request is still waiting
    // on it.
    auto* store = new PuzzleQueueStore;
    store->setAssetPath({});
    QList<bool> waiting;
    auto pending = dequeueWithWait(
        *store, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, [] { return true; },
        [&waiting](bool on) { waiting.append(on); });
    delete store;
    // No event loop runs between the delete and this check, so the destructor itself has to finish
    // the request. Otherwise a caller would wait forever on a store that is gone.
    ASSERT_TRUE(pending.isFinished());
    EXPECT_FALSE(pending.result());
    // The waiting display is taken down here too, though no puzzle came.
    EXPECT_EQ(waiting, (QList<bool>{true, false}));
}

TEST(QueueStore, ReplaceBins) {
    TempDocuments docs;
    const QList<PuzzleQueueEntry> easy = entriesOf(kSquareEasy, 3);
    writeFile(queueFile(docs, kSquareEasy.key()), binJson(easy));
    PuzzleQueueStore store;
    store.setAssetPath({});
    ASSERT_TRUE(waitFor(store.load()).ok());
    QSignalSpy changed(&store, &PuzzleQueueStore::changed);

    // An empty replacement succeeds, but it changes nothing and so sends no signal.
    EXPECT_TRUE(waitFor(store.replaceBins({})).ok());
    EXPECT_EQ(changed.count(), 0);

    // The list is worked through in order and is not rolled back. The easy bin is replaced first,
    // then 1_1_9 fails because that kind never had an entry and so has no bin.
    const StoreResult missing = waitFor(store.replaceBins({{kSquareEasy.key(), easy.mid(0, 1)}, {"1_1_9", {}}}));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.contains("no such bin")) << missing.error.toStdString();
    EXPECT_EQ(store.depth(kSquareEasy.key()), 1);  // replaced before the missing one
    // A replacement that fails partway sends no signal, even though one bin has already changed.
    EXPECT_EQ(changed.count(), 0);

    // Taken while the easy bin holds one entry, to compare with the store after the next
    // replacement.
    const QueueBins copy = store.bins();
    EXPECT_TRUE(waitFor(store.replaceBins({{kSquareEasy.key(), easy}})).ok());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.depth(kSquareEasy.key()), 3);
    EXPECT_EQ(copy[0].second.size(), 1);  // an earlier copy does not change
    // Read without waitForWrites: the future from replaceBins finishes only once the file is on
    // disk.
    EXPECT_EQ(fileEntries(queueFile(docs, kSquareEasy.key())), 3);
}

TEST(QueueStore, SeedAlbumTopsUpToTwoGamesPerKindOnce) {
    TempDocuments docs;
    const QList<PuzzleQueueEntry> easy = entriesOf(kSquareEasy, 3);
    writeFile(queueFile(docs, kSquareEasy.key()), binJson(easy));
    // A single entry, fewer than the album wants, so this kind must run dry during seeding.
    writeFile(queueFile(docs, "0_0_2"), binJson(asDifficulty(easy.mid(0, 1), 2)));
    KindCounts all;
    for (const PuzzleKind& k : allPuzzleKinds()) all.set(k.key(), 1000);
    writeFile(docs.data() + "/queues/asset_prefill.json", AssetPrefill(all).toJson());

    SavedGameStore games;
    ASSERT_TRUE(waitFor(games.load()).ok());
    // The album already holds one easy game, so seeding needs only one more of that kind to reach
    // two.
    ASSERT_TRUE(games.save(makeGame("00000000-0000-4000-8000-000000000001", "2026-01-01T10:00:00",
                                    SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy))
                    .ok());
    PuzzleQueueStore store;
    store.setAssetPath({});
    ASSERT_TRUE(waitFor(store.load()).ok());
    QueueLogCapture log;
    ASSERT_TRUE(store.seedAlbum(games).ok());
    store.waitForWrites();
    EXPECT_TRUE(log.contains("PuzzleQueueStore.seedAlbum: seeding album from queues"));
    // One game was there, one easy entry joins it, and 0_0_2 gives the only entry it has: 1 + 1 +
    // 1 = 3.
    EXPECT_EQ(games.games().size(), 3);          // one more easy, one moderately easy
    EXPECT_EQ(store.depth(kSquareEasy.key()), 2);
    EXPECT_EQ(store.depth("0_0_2"), 0);
    const auto record = AssetPrefill::fromJson(readFile(docs.data() + "/queues/asset_prefill.json"));
    ASSERT_TRUE(record);
    // The record keeps the number of games the kind has reached in the album, including the one
    // that was there before, not the number taken from the queue.
    EXPECT_EQ(record->seeded.value(kSquareEasy.key()), 2);
    EXPECT_EQ(record->seeded.value("0_0_2"), 1);  // the count reached
    // A kind with nothing in its queue is still recorded, with 0, so a later start can seed it in
    // full.
    EXPECT_EQ(record->seeded.value("1_1_9"), 0);
    // Writing the seeded counts must keep the taken ones. If they were lost, the asset would be
    // delivered again.
    EXPECT_EQ(record->taken.value("0_0_0"), 1000);

    // A later start seeds the kind that ran dry further, and no other.
    ASSERT_TRUE(waitFor(store.replaceBins({{"0_0_2", asDifficulty(easy, 2)}})).ok());
    // 0_0_2 stood at one game and takes one of its three new entries, which leaves two. Easy had
    // already reached two games, so its bin stays at two and the album grows only from 3 to 4.
    ASSERT_TRUE(store.seedAlbum(games).ok());
    EXPECT_EQ(games.games().size(), 4);
    EXPECT_EQ(store.depth(kSquareEasy.key()), 2);
    EXPECT_EQ(store.depth("0_0_2"), 2);
}

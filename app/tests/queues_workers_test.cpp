// The queue workers: spawning, handshakes, at most four generating, filing
// harvests, siblings, pruning, failures, stop and restart. Most cases run
// real worker threads over a stand-in harvest, so that nothing waits for
// real generation; one case runs the engine's own harvest.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include <QRegularExpression>

#include "queues_test_helpers.h"
#include "util/ErrorLog.h"
#include "storage/PuzzleQueueStore.h"
#include "storage_test_helpers.h"

namespace {

// Holds every harvest until opened; counts the calls.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool isOpen = false;
    int calls = 0;
    void open() {
        std::lock_guard lock(mutex);
        isOpen = true;
        cv.notify_all();
    }
    int callCount() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

// One puzzle for every bucket: a shipped puzzle stands in for each (the
// store does not look inside them; a hand-out reskins them).
std::vector<HarvestedPuzzle> tenBuckets() {
    static const QByteArray bytes = assetEntries().value(0).puzzleBytes;
    std::vector<HarvestedPuzzle> out;
    for (int b = 0; b < 10; ++b) out.push_back({b, bytes, {0, 1, 2, 3, 0, 1, 2, 3, 0}});
    return out;
}

HarvestFunction gatedHarvest(const std::shared_ptr<Gate>& gate) {
    return [gate](PuzzleFFI&, SudokuMapType, SudokuAdjType, uint32_t) {
        std::unique_lock lock(gate->mutex);
        ++gate->calls;
        gate->cv.wait(lock, [&] { return gate->isOpen; });
        return tenBuckets();
    };
}

// Opens the gate before the store is destroyed, so that its join never waits.
struct OpenAtEnd {
    std::shared_ptr<Gate> gate;
    ~OpenAtEnd() { gate->open(); }
};

QVariantMap harvestMessage(int workerId, int mapType, int adjType, int difficulty, const QList<int>& buckets) {
    QVariantList puzzles;
    for (int b : buckets)
        puzzles.append(QVariantMap{{"bucket", b}, {"puzzleBytes", QByteArray(5184, '\x01')},
                                   {"colorMap", QVariantList{0, 1, 2, 3, 0, 1, 2, 3, 0}}});
    return {{"type", "harvest_result"}, {"workerId", workerId}, {"mapType", mapType}, {"adjType", adjType},
            {"difficulty", difficulty}, {"puzzles", puzzles}};
}

bool allBinsAtDepth(const PuzzleQueueStore& store) {
    for (const PuzzleKind& k : allPuzzleKinds())
        if (store.depth(k.key()) < PuzzleQueueStore::desiredDepth(k)) return false;
    return true;
}

int busyCount(const PuzzleQueueStore& store) {
    int n = 0;
    for (const PuzzleKind& k : allPuzzleKinds())
        for (const auto& w : store.workers(k.key())) n += w.busy ? 1 : 0;
    return n;
}

}  // namespace

TEST(QueueWorkers, SeedsFollowTheStepAndMixInTheRunSalt) {
    EXPECT_EQ(initialWorkerSeed(0, 0), 1u);
    EXPECT_EQ(initialWorkerSeed(7, 0), 7u * 100003u + 1u);
    EXPECT_EQ(nextWorkerSeed(1), (1u + 0x9E3779B9u) & 0x7FFFFFFFu);
    EXPECT_EQ(nextWorkerSeed(0x7FFFFFFFu), (0x7FFFFFFFu + 0x9E3779B9u) & 0x7FFFFFFFu);
    EXPECT_NE(initialWorkerSeed(7, 0x1234567u), initialWorkerSeed(7, 0));
    EXPECT_LE(initialWorkerSeed(7, 0xFFFFFFFFu), 0x7FFFFFFFu);
}

TEST(QueueWorkers, StartSpawnsOnePerKindAndAtMostFourGenerate) {
    TempDocuments docs;
    auto gate = std::make_shared<Gate>();
    QueueLogCapture log;
    PuzzleQueueStore store;
    OpenAtEnd opener{gate};
    store.setAssetPath({});
    store.setHarvestFunction(gatedHarvest(gate));
    store.setWorkerStartDelayMs(5);
    ASSERT_TRUE(waitFor(store.load()).ok());

    ASSERT_TRUE(store.startWorkers().ok());
    EXPECT_EQ(store.workerCount(), 40);
    int expectedId = 0;
    for (const PuzzleKind& k : allPuzzleKinds()) {
        const auto list = store.workers(k.key());
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].id, expectedId++);
        EXPECT_FALSE(list[0].ready);
        EXPECT_FALSE(list[0].busy);
    }
    ASSERT_TRUE(spinUntil([&] {
        for (const PuzzleKind& k : allPuzzleKinds())
            if (!store.workers(k.key())[0].ready && !store.workers(k.key())[0].busy) return false;
        return true;
    }));
    ASSERT_TRUE(spinUntil([&] { return gate->callCount() == 4; }));
    spinFor(50);
    EXPECT_EQ(store.activeWorkers(), 4);
    EXPECT_EQ(busyCount(store), 4);
    EXPECT_EQ(gate->callCount(), 4);
    EXPECT_EQ(log.matching("queue ").filter(": generating (depth 0/").size(), 4);
    // Handshakes come in any order; the first one kicked sees itself active alone.
    EXPECT_EQ(log.matching("queue ").filter(QRegularExpression(": generating \\(depth 0/\\d+, workers 1, active 1\\)$")).size(), 1)
        << log.lines().join('\n').toStdString();

    // A second start spawns nothing: every kind has its list.
    ASSERT_TRUE(store.startWorkers().ok());
    EXPECT_EQ(store.workerCount(), 40);
}

TEST(QueueWorkers, HarvestResultsAreFiledByBucketUpToTheCap) {
    TempDocuments docs;
    QueueLogCapture log;
    PuzzleQueueStore store;
    store.setAssetPath({});
    ASSERT_TRUE(waitFor(store.load()).ok());
    int notified = 0;
    QObject::connect(&store, &PuzzleQueueStore::changed, [&notified] { ++notified; });

    store.onWorkerMessage(harvestMessage(5, 0, 0, 0, {0, 3, 7, 12}));
    EXPECT_EQ(store.depth("0_0_0"), 1);
    EXPECT_EQ(store.depth("0_0_3"), 1);
    EXPECT_EQ(store.depth("0_0_7"), 1);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(log.contains("queue 0_0_0: harvested 4 buckets, kept 3 (target bin depth 1)"));
    EXPECT_EQ(store.activeWorkers(), 0);  // a result nobody asked for gives back no slot

    QList<PuzzleQueueEntry> full(60, store.bins()[0].second[0]);
    ASSERT_TRUE(waitFor(store.replaceBins({{"0_0_3", full}})).ok());
    store.onWorkerMessage(harvestMessage(5, 0, 0, 0, {3}));
    EXPECT_EQ(store.depth("0_0_3"), 60);
    EXPECT_EQ(notified, 2);  // the replacement only
    EXPECT_TRUE(log.contains("queue 0_0_0: harvested 1 buckets, kept 0 (target bin depth 1)"));

    // Not maps, other types, missing kinds: ignored.
    store.onWorkerMessage({});
    store.onWorkerMessage({{"type", "harvest_result"}, {"workerId", 1}});
    store.onWorkerMessage({{"type", 3}});
    EXPECT_EQ(store.depth("0_0_0"), 1);
    store.waitForWrites();
}

TEST(QueueWorkers, FillEveryBinToDepthThenStopAndRestart) {
    TempDocuments docs;
    QueueLogCapture log;
    PuzzleQueueStore store;
    store.setAssetPath({});
    store.setHarvestFunction([](PuzzleFFI&, SudokuMapType, SudokuAdjType, uint32_t) { return tenBuckets(); });
    store.setWorkerStartDelayMs(1);
    ASSERT_TRUE(waitFor(store.load()).ok());
    ASSERT_TRUE(store.startWorkers().ok());
    ASSERT_TRUE(spinUntil([&] { return allBinsAtDepth(store) && store.activeWorkers() == 0; }));
    spinFor(50);
    // Kinds at their depth are not kicked any more.
    const int generating = static_cast<int>(log.matching("queue ").filter(": generating").size());
    spinFor(100);
    EXPECT_EQ(static_cast<int>(log.matching("queue ").filter(": generating").size()), generating);
    EXPECT_EQ(busyCount(store), 0);
    for (const PuzzleKind& k : allPuzzleKinds()) EXPECT_LE(store.depth(k.key()), PuzzleQueueStore::kHarvestBinCap);

    store.stopWorkers();
    EXPECT_EQ(store.workerCount(), 0);
    EXPECT_FALSE(store.listening());
    EXPECT_EQ(store.activeWorkers(), 0);
    ASSERT_TRUE(spinUntil([&] { return store.liveThreads() == 0; }));

    // A restart spawns 40 new workers with ids after the old ones, and a
    // hand-out brings work again.
    const int nextId = store.nextWorkerId();
    ASSERT_TRUE(store.startWorkers().ok());
    EXPECT_TRUE(store.listening());
    EXPECT_EQ(store.workerCount(), 40);
    EXPECT_EQ(store.workers("0_0_0")[0].id, nextId);
    ASSERT_TRUE(spinUntil([&] { return store.workers("1_1_9")[0].ready; }));
    while (store.dequeue(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::quickie)) {
    }
    ASSERT_TRUE(spinUntil([&] { return allBinsAtDepth(store) && store.activeWorkers() == 0; }));
    EXPECT_GE(store.depth("0_0_0"), 3);
}

TEST(QueueWorkers, SiblingsJoinSlowKindsAndArePrunedWhenIdle) {
    TempDocuments docs;
    auto gate = std::make_shared<Gate>();
    QueueLogCapture log;
    PuzzleQueueStore store;
    OpenAtEnd opener{gate};
    store.setAssetPath({});
    store.setHarvestFunction(gatedHarvest(gate));
    store.setWorkerStartDelayMs(1);
    store.setSiblingDelayMs(40);
    ASSERT_TRUE(waitFor(store.load()).ok());
    ASSERT_TRUE(store.startWorkers().ok());
    // One of the four busy kinds gets a sibling; which one depends on the
    // order of the handshakes.
    QString kind;
    ASSERT_TRUE(spinUntil([&] {
        const QStringList lines = log.matching("queue ").filter(": spawning sibling (2/3)");
        if (lines.isEmpty()) return false;
        kind = lines[0].mid(6, 5);
        return true;
    }));
    ASSERT_TRUE(spinUntil([&] {
        const auto list = store.workers(kind);
        return list.size() == 2 && list[1].ready;
    }));
    EXPECT_GE(store.workers(kind)[1].id, 40);
    EXPECT_EQ(store.activeWorkers(), 4);  // the sibling waits: four are generating

    gate->open();
    ASSERT_TRUE(spinUntil([&] { return !log.matching("queue " + kind + ": pruned to 1 idle worker (had ").isEmpty(); }));
    ASSERT_TRUE(spinUntil([&] { return allBinsAtDepth(store) && store.activeWorkers() == 0; }));
    for (const PuzzleKind& k : allPuzzleKinds()) EXPECT_LE(store.workers(k.key()).size(), 3);
    EXPECT_EQ(store.workers(kind).size(), 1);
}

TEST(QueueWorkers, AFailingWorkerAnswersAndGivesBackItsSlot) {
    TempDocuments docs;
    QueueLogCapture log;
    PuzzleQueueStore store;
    store.setAssetPath({});
    store.setHarvestFunction([](PuzzleFFI&, SudokuMapType, SudokuAdjType, uint32_t) -> std::vector<HarvestedPuzzle> {
        throw std::runtime_error("boom");
    });
    store.setWorkerStartDelayMs(1);
    ASSERT_TRUE(waitFor(store.load()).ok());
    const size_t logged = ErrorLog::instance().entries().size();
    ASSERT_TRUE(store.startWorkers().ok());
    // Far more failures than four slots: each failure gave its slot back.
    ASSERT_TRUE(spinUntil([&] { return log.matching("queue ").filter(" failed: boom").size() >= 12; }));
    store.stopWorkers();
    EXPECT_EQ(store.activeWorkers(), 0);
    EXPECT_GT(ErrorLog::instance().entries().size(), logged == ErrorLog::kCapacity ? logged - 1 : logged);
    EXPECT_FALSE(log.matching("queue ").filter(QRegularExpression(": harvested 0 buckets, kept 0 \\(target bin depth 0\\)$")).isEmpty());
}

TEST(QueueWorkers, EngineHarvestStartStopRestart) {
    TempDocuments docs;
    QueueLogCapture log;
    PuzzleQueueStore store;
    store.setAssetPath({});
    store.setWorkerStartDelayMs(1);
    ASSERT_TRUE(waitFor(store.load()).ok());
    ASSERT_TRUE(store.startWorkers().ok());
    const auto harvested = [&] {
        for (const QString& l : log.matching("queue "))
            if (l.contains(": harvested ") && !l.contains(": harvested 0 ")) return true;
        return false;
    };
    ASSERT_TRUE(spinUntil(harvested, 60000));
    // Stop while others are still generating: they are cancelled and end on their own.
    store.stopWorkers();
    const int nonEmpty = static_cast<int>(store.bins().size());
    EXPECT_GT(nonEmpty, 0);
    const int before = static_cast<int>(log.matching("queue ").filter(": harvested ").size());
    ASSERT_TRUE(store.startWorkers().ok());
    ASSERT_TRUE(spinUntil([&] { return log.matching("queue ").filter(": harvested ").size() > before; }, 60000));
    // The bins hold engine puzzles that load.
    for (const auto& [key, entries] : store.bins())
        for (const auto& e : entries) EXPECT_EQ(e.puzzleBytes.size(), 5184) << key.toStdString();
}

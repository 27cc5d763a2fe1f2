// Ready puzzles before anyone asks for them: one bin of queue entries for
// each of the 40 puzzle kinds. Bins survive between runs as one file per kind
// in "MorvikGames/queues" ("queue_<kind key>.json"); on the first run they are
// filled from the shipped queue asset, and background workers keep them
// topped up. The album takes games out one at a time (dequeue, or
// dequeueWithWait while a bin is empty) and seeds up to two per kind at
// start-up.
//
// UI thread only. Queue files are written off the UI thread: each write takes
// a snapshot of its bin and goes to a temporary file that is renamed over the
// queue file, and the writes of one kind run strictly in the order they were
// asked for, so the file always ends with the last snapshot. A dequeue or a
// harvest never waits for the disk.
#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QMutex>
#include <QThreadPool>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "storage/QueueEntry.h"
#include "storage/QueueWorker.h"
#include "storage/SavedGameStore.h"

class QTimer;

class QThread;
class QTimer;

// Kind key -> entries, in the store's key order.
using QueueBins = std::vector<std::pair<QString, QList<PuzzleQueueEntry>>>;

class PuzzleQueueStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxActiveWorkers = 4;
    static constexpr int kHarvestBinCap = 60;
    static constexpr int kMaxWorkersPerKind = 3;
    static constexpr int kSiblingDelayMs = 120000;
    static constexpr int kWorkerStartDelayMs = 100;
    // How long dispose waits for busy workers to end, all together.
    static constexpr int kShutdownJoinMs = 15000;

    explicit PuzzleQueueStore(QObject* parent = nullptr);
    // Disposes of the store: stops the workers, waits (bounded) for their
    // threads and for every queue-file write.
    ~PuzzleQueueStore() override;

    // ---- loading ----
    // The first call reads the queue files (entries found in another kind's
    // file move to their own bin and both files are rewritten), then moves
    // what is new in the shipped asset into the bins, sets `loaded` and
    // notifies. Every later call returns the same future. Fails only when
    // the queues folder cannot be made. Delivered through the event loop.
    QFuture<StoreResult> load();
    bool loaded() const { return _loaded; }
    int prefilledCount() const { return _prefilledCount; }

    // ---- the bins ----
    int depth(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty) const;
    int depth(const QString& kindKey) const;
    // The kind's next entry, reskinned; its bin file is rewritten, listeners
    // are notified and the kind's workers asked for more. None for an empty
    // or missing bin (nothing else happens).
    std::optional<PuzzleQueueEntry> dequeue(SudokuMapType mapType, SudokuAdjType adjType,
                                            SudokuDifficulty difficulty);
    // The kind comes first in the next pass of work, and its workers are
    // asked for more now.
    void prioritize(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty);
    // A copy of every existing bin; later changes of the store do not show in it.
    QueueBins bins() const;
    // Clears each named bin, fills it with the given entries and writes it;
    // notifies when the map is not empty. Fails at once ("no such bin") for
    // a kind without a bin (bins replaced before it stay replaced); else the
    // result arrives when all the writes have ended, failing with the first
    // failure.
    QFuture<StoreResult> replaceBins(const QueueBins& replacements);
    // Up to two album games per kind, once per kind ever (the counts are kept
    // in "asset_prefill.json"). Fails when a game cannot be saved.
    StoreResult seedAlbum(SavedGameStore& savedGames);

    // ---- the workers ----
    // Spawns one worker per kind that has none (40 on the first call, ids in
    // kind order); work starts with their handshakes.
    StoreResult startWorkers();
    // Every worker is told to stop (a busy one's harvest is cancelled) and
    // forgotten; its thread ends on its own and is joined later. Messages
    // still on their way are ignored. Generation can start afresh with
    // startWorkers.
    void stopWorkers();
    // stopWorkers, then no further notifications.
    void dispose();

    // ---- settings for tests and tools (before load / startWorkers) ----
    // The compressed queue asset; empty means there is none.
    void setAssetPath(const QString& path) { _assetPath = path; }
    void setHarvestFunction(HarvestFunction fn) { _harvest = std::move(fn); }
    void setSiblingDelayMs(int ms) { _siblingDelayMs = ms; }
    void setWorkerStartDelayMs(int ms) { _workerStartDelayMs = ms; }
    // The engine's desired depth of a kind (fallback 3 when it cannot say).
    // A queue file's text: the entries before the first fault, and the fault
    // (empty when none) in *fault; and the text of a bin.
    static QList<PuzzleQueueEntry> parseBin(const QByteArray& text, QString* fault = nullptr);
    static QByteArray binText(const QList<PuzzleQueueEntry>& entries);

    static int desiredDepth(const PuzzleKind& kind);

    // ---- state for tests and tools ----
    struct WorkerInfo {
        int id = 0;
        bool ready = false;  // its handshake arrived
        bool busy = false;   // told to generate, not answered yet
        bool operator==(const WorkerInfo&) const = default;
    };
    QList<WorkerInfo> workers(const QString& kindKey) const;
    int workerCount() const;
    bool hasWorkerList(const QString& kindKey) const { return _workers.contains(kindKey); }
    int activeWorkers() const { return _activeWorkers; }
    int rotation() const { return _rotation; }
    int nextWorkerId() const { return _nextWorkerId; }
    bool listening() const { return _listening; }
    // Worker threads that have not been joined yet.
    int liveThreads() const { return static_cast<int>(_threads.size()); }
    // Blocks until every queue-file write asked for so far has ended.
    void waitForWrites();

    // The main side's handling of one worker message (queued from the
    // workers; public so that tests can feed messages).
    void onWorkerMessage(const QVariantMap& message);

signals:
    void changed();

private:
    struct WorkerRecord {
        int id = 0;
        QueueWorker* worker = nullptr;  // lives on its own thread; only addressed through queued calls
        QThread* thread = nullptr;
        bool ready = false;
        bool busy = false;
        QTimer* timer = nullptr;
    };
    struct LoadData;

    void notify();
    QList<PuzzleQueueEntry>& binFor(const QString& key);  // created when missing
    QFuture<QString> persistQueue(const QString& key);
    std::optional<AssetPrefill> readPrefill() const;
    bool savePrefill(const AssetPrefill& record);
    void finishLoad(LoadData data);
    void prefillFromAsset(const QList<PuzzleQueueEntry>& asset, const std::optional<AssetPrefill>& fromFile);

    bool spawnWorker(const PuzzleKind& kind);
    void sendCommand(const WorkerRecord& record, const char* cmd);
    void stopRecord(WorkerRecord& record);
    WorkerRecord* findRecord(const QString& key, int id);
    WorkerRecord* idleWorker(const QString& key);
    void maybeKickWorker(const PuzzleKind& kind);
    void pruneIdleWorkers(const QString& key);
    void kickPendingWorkers();
    bool enqueueCappedNoNotify(const PuzzleQueueEntry& entry);
    void onSiblingTimer(const QString& key, int id);
    void onThreadFinished(QThread* thread);
    void handleHandshake(const QVariantMap& message);
    void handleHarvest(const QVariantMap& message);
    void joinThreads();

    QHash<QString, QList<PuzzleQueueEntry>> _bins;
    QList<QString> _binOrder;
    QHash<QString, QList<WorkerRecord>> _workers;
    QHash<QString, QFuture<QString>> _writeChains;
    // The newest write of each kind and the contents it is to write, taken
    // when it starts.
    struct PendingQueueWrite {
        QMutex mutex;
        QList<PuzzleQueueEntry> snapshot;
        bool started = false;
    };
    QHash<QString, std::shared_ptr<PendingQueueWrite>> _pendingWrites;
    // The prefill record as this run last changed it; written only after the
    // queue files it speaks of, so that a kill in between loses no puzzle.
    std::optional<AssetPrefill> _prefillRecord;
    void savePrefillAfterWrites();
    void finishPrefillSave();
    bool _prefillPending = false;
    // Deliveries from the workers come in bursts: their kinds are written
    // together a moment later, each once. A kill meanwhile costs only
    // puzzles that are made again.
    static constexpr int kDeliveryWriteDelayMs = 1000;
    void persistQueueSoon(const QString& key);
    void flushSoonWrites();
    QSet<QString> _soonKeys;
    QTimer* _soonTimer = nullptr;
    // While set, persistQueue only notes the kind; the holder writes each once.
    bool _holdWrites = false;
    QSet<QString> _heldKeys;
    QThreadPool _writePool;
    QSet<QThread*> _threads;
    bool _listening = false;  // the main port is open
    int _port = 0;            // which opening of the main port; older workers' messages are dropped
    int _activeWorkers = 0;
    int _rotation = 0;
    int _nextWorkerId = 0;
    uint32_t _salt = 0;
    std::optional<QFuture<StoreResult>> _loading;
    bool _loaded = false;
    int _prefilledCount = 0;
    bool _disposed = false;

    QString _assetPath;
    HarvestFunction _harvest;
    int _siblingDelayMs = kSiblingDelayMs;
    int _workerStartDelayMs = kWorkerStartDelayMs;
};

// Takes the kind's next entry; while the bin is empty it polls every 500 ms
// (prioritizing the kind each time), with setWaiting(true) before the first
// wait and setWaiting(false) at the end, until an entry comes or keepWaiting
// answers false (then none). UI thread; the result arrives through the event
// loop, and is none when the store goes away meanwhile.
QFuture<std::optional<PuzzleQueueEntry>> dequeueWithWait(PuzzleQueueStore& store, SudokuMapType mapType,
                                                         SudokuAdjType adjType, SudokuDifficulty difficulty,
                                                         std::function<bool()> keepWaiting,
                                                         std::function<void(bool)> setWaiting);

// "<documents>/MorvikGames/queues", created when missing; none (with *error)
// when it cannot be made.
std::optional<QString> queuesDir(QString* error = nullptr);

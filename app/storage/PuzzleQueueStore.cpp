// The bins: loading with the asset prefill, writing, handing out, seeding
// and replacing. The workers' side is in PuzzleQueueWorkers.cpp.
#include "storage/PuzzleQueueStore.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QRandomGenerator>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <random>

#include "puzzle/QueueData.h"
#include "storage/DataPaths.h"
#include "storage/FileRead.h"
#include "storage/FileWrite.h"
#include "util/WorkPools.h"
#include "storage/QueueGames.h"

namespace {

// The pause between two tries of a waiting dequeue, see pollWait.
constexpr int kWaitPollMs = 500;
// The inflated asset is a few megabytes; anything far beyond is not ours.
constexpr qsizetype kMaxInflatedAsset = qsizetype(256) << 20;

void log(const QString& line) {
    qDebug().noquote() << line;
}

QString queueFileName(const QString& key) {
    return QStringLiteral("queue_%1.json").arg(key);
}

// Whole-stream zlib inflate; none (with *error) on a damaged stream.
std::optional<QByteArray> inflateZlib(const QByteArray& in, QString* error) {
    // Zeroed because inflateInit reads the allocator and input fields; null allocators select
    // zlib's own.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        *error = QStringLiteral("zlib could not start");
        return std::nullopt;
    }
    QByteArray out;
    // The cast is needed only for zlib's non-const pointer type; inflate does not write to its
    // input.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = static_cast<uInt>(in.size());
    char buffer[1 << 16];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            *error = QStringLiteral("the asset does not inflate (zlib %1)").arg(rc);
            inflateEnd(&zs);
            return std::nullopt;
        }
        // avail_out is the room left over: 60000 left of 65536 means 5536 new bytes.
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - zs.avail_out));
        // Tested after each chunk, so the output passes the limit by at most one 64 KiB buffer
        // before it stops.
        if (out.size() > kMaxInflatedAsset) {
            *error = QStringLiteral("the asset inflates beyond %1 bytes").arg(kMaxInflatedAsset);
            inflateEnd(&zs);
            return std::nullopt;
        }
        // With the input used up and room left in the buffer, inflate is waiting for bytes that do
        // not exist. A buffer that is exactly full may still have output pending, so that case
        // goes round again.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            *error = QStringLiteral("the asset ends early");
            inflateEnd(&zs);
            return std::nullopt;
        }
    }
    inflateEnd(&zs);
    return out;
}

// Made on a pool thread, which is why the messages are collected here and logged later by
// finishLoad.
struct AssetRead {
    QList<PuzzleQueueEntry> entries;
    QStringList lines;  // printed on the UI thread, in order
};

// Inflates the asset and reads its games through the engine.
AssetRead readQueueAsset(const QString& path) {
    AssetRead read;
    // Drops the entries as well, so a failed asset counts as an empty one and prefillFromAsset
    // does nothing with it.
    const auto fail = [&read](const QString& why) {
        read.entries.clear();
        read.lines.append(QStringLiteral("PuzzleQueueStore: could not load queue asset: ") + why);
        return read;
    };
    if (path.isEmpty()) return fail(QStringLiteral("no queue asset"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    QString error;
    const auto data = inflateZlib(file.readAll(), &error);
    if (!data) return fail(error);
    SudokuQueueHandle handle = sudokuQueueLoad(*data);
    if (!handle) {
        read.lines.append(QStringLiteral("PuzzleQueueStore: sudokuQueueLoad returned null"));
        return read;
    }
    // From here on the handle must be freed on every way out.
    const auto count = sudokuQueueGameCount(handle);
    if (!count) {
        sudokuQueueFree(handle);
        return fail(QStringLiteral("the engine gave no game count"));
    }
    for (int i = 0; i < *count; ++i) {
        const auto game = sudokuQueueGetGame(handle, i);
        // A game the engine cannot give is skipped, so there may be fewer entries than count.
        if (!game) continue;
        PuzzleQueueEntry e;
        e.puzzleBytes = game->puzzleBytes;
        for (const int c : game->colorMap) e.colorMap.append(c);
        // Codes out of range become the nearest valid one, so a difficulty of 12 reads as 9 and
        // the casts stay within the enums.
        e.mapType = static_cast<SudokuMapType>(std::clamp(game->mapType, 0, 1));
        e.adjType = static_cast<SudokuAdjType>(std::clamp(game->adjType, 0, 1));
        e.difficulty = static_cast<SudokuDifficulty>(std::clamp(game->difficulty, 0, 9));
        read.entries.append(e);
    }
    sudokuQueueFree(handle);
    return read;
}


// One queue file: the entries up to the first fault, and the fault.
struct QueueFileRead {
    QString key;
    bool exists = false;
    QList<PuzzleQueueEntry> entries;
    QString fault;
};

constexpr qint64 kMaxPrefillBytes = 1024 * 1024;

QueueFileRead readQueueFile(const QString& dir, const QString& key) {
    QueueFileRead read;
    read.key = key;
    // A queue holds a few dozen puzzles of a few KB: far below the cap. A
    // pipe or device in the file's place is never waited on.
    constexpr qint64 kMaxQueueFileBytes = 16 * 1024 * 1024;
    const fileread::Result file = fileread::readRegularFile(dir + u'/' + queueFileName(key), kMaxQueueFileBytes);
    // No file is the normal state of a kind never written: an empty read without a fault.
    if (file.outcome == fileread::Outcome::missing) return read;
    read.exists = true;
    if (!file.ok()) {
        read.fault = QStringLiteral("cannot read it: ") + file.why;
        return read;
    }
    read.entries = PuzzleQueueStore::parseBin(file.bytes, &read.fault);
    return read;
}

}  // namespace

// Makes the folder when it is not there, so a path returned here can be written to at once.
std::optional<QString> queuesDir(QString* error) {
    const auto data = DataPaths::dataDir(error);
    if (!data) return std::nullopt;
    const QString path = *data + QStringLiteral("/queues");
    if (!QDir().mkpath(path)) {
        if (error) *error = QStringLiteral("cannot create the folder %1").arg(path);
        return std::nullopt;
    }
    return path;
}

// All that load reads on the pool thread, handed over in one piece to finishLoad.
struct PuzzleQueueStore::LoadData {
    QList<QueueFileRead> files;
    AssetRead asset;
    std::optional<AssetPrefill> prefill;
};

// Keeps the order of the queue, front first, and parseBin reads it back the same way.
QByteArray PuzzleQueueStore::binText(const QList<PuzzleQueueEntry>& entries) {
    strictjson::Json list = strictjson::Json::array();
    for (const PuzzleQueueEntry& e : entries) list.push_back(e.toJson());
    return strictjson::dump(list);
}

// Stops at the first bad entry and returns those before it: a fault in entry 3 still gives entries
// 0, 1 and 2. On success *fault is left as it was.
QList<PuzzleQueueEntry> PuzzleQueueStore::parseBin(const QByteArray& text, QString* fault) {
    QList<PuzzleQueueEntry> entries;
    const auto fail = [&](const QString& why) {
        if (fault) *fault = why;
        return entries;
    };
    const auto json = strictjson::parse(text);
    if (!json) return fail(QStringLiteral("it is not JSON"));
    if (!json->is_array()) return fail(QStringLiteral("it is not a list"));
    int index = 0;
    for (const strictjson::Json& item : *json) {
        QString why;
        auto entry = PuzzleQueueEntry::fromJson(item, &why);
        // A puzzle that is not one engine image, or colours that are not one
        // per region, would make a game that cannot be played or drawn.
        if (entry && entry->puzzleBytes.size() != 5184)
            why = QStringLiteral("\"puzzleBytes\" holds %1 bytes, not 5184").arg(entry->puzzleBytes.size());
        else if (entry && entry->colorMap.size() != 9)
            why = QStringLiteral("\"colorMap\" holds %1 colours, not 9").arg(entry->colorMap.size());
        // Only why is tested before entry is used, so fromJson has to fill it whenever it returns
        // nothing.
        if (!why.isEmpty()) return fail(QStringLiteral("entry %1: %2").arg(index).arg(why));
        entries.append(*entry);
        ++index;
    }
    return entries;
}

// Reads no queue; the bins stay empty until load has finished.
PuzzleQueueStore::PuzzleQueueStore(QObject* parent)
    : QObject(parent), _salt(QRandomGenerator::system()->generate()), _assetPath(QStringLiteral(":/assets/queues/queues.z")),
      _harvest(engineHarvest()) {
    // Each write is small; a few threads keep kinds from queueing behind each other.
    _writePool.setMaxThreadCount(2);
}

// dispose comes first so that no change is announced during destruction. waitForWrites comes last,
// to bring to disk what the delay timer still holds back.
PuzzleQueueStore::~PuzzleQueueStore() {
    dispose();
    joinThreads();
    waitForWrites();
}

void PuzzleQueueStore::notify() {
    if (!_disposed) emit changed();
}

void PuzzleQueueStore::dispose() {
    if (_disposed) return;
    // A second call returns above, so stopWorkers runs once, before the flag is set.
    stopWorkers();
    _disposed = true;
}

// ---- bins ----

QList<PuzzleQueueEntry>& PuzzleQueueStore::binFor(const QString& key) {
    auto it = _bins.find(key);
    if (it == _bins.end()) {
        // Each key enters _binOrder only when its bin is made, which gives bins() a stable order
        // without duplicates.
        _binOrder.append(key);
        it = _bins.insert(key, {});
    }
    return *it;
}

// Looks up without binFor, so asking for an unknown kind gives 0 and makes no bin.
int PuzzleQueueStore::depth(const QString& kindKey) const {
    const auto it = _bins.constFind(kindKey);
    return it == _bins.cend() ? 0 : static_cast<int>(it->size());
}

int PuzzleQueueStore::depth(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty) const {
    return depth(PuzzleKind{mapType, adjType, difficulty}.key());
}

QueueBins PuzzleQueueStore::bins() const {
    QueueBins out;
    for (const QString& key : _binOrder) out.emplace_back(key, _bins.value(key));
    return out;
}

int PuzzleQueueStore::desiredDepth(const PuzzleKind& kind) {
    // When the engine has no figure for the kind, 3 puzzles are wanted.
    return sudokuDesiredQueueDepth(code(kind.mapType), code(kind.adjType), code(kind.difficulty)).value_or(3);
}

// ---- writes ----

QFuture<QString> PuzzleQueueStore::persistQueue(const QString& key) {
    if (_holdWrites) {
        // While writes are held only the key is noted, and the future returned is not a valid one,
        // so nobody may wait on it.
        _heldKeys.insert(key);
        return {};
    }
    // A write of this kind that has not started yet takes the newer contents
    // instead of a second write after it: a burst of changes (the first
    // start's prefill and seeding, a worker's deliveries) writes the file once.
    if (const auto pending = _pendingWrites.value(key)) {
        // started and snapshot are shared with the pool thread. Under the lock, either the new
        // contents get into the waiting write or that write has begun and a new one is made.
        QMutexLocker lock(&pending->mutex);
        if (!pending->started) {
            pending->snapshot = _bins.value(key);
            // _pendingWrites and _writeChains are set together below, so the last future of the
            // chain is the one of this pending write.
            return _writeChains.value(key);
        }
    }
    auto pending = std::make_shared<PendingQueueWrite>();
    pending->snapshot = _bins.value(key);
    _pendingWrites.insert(key, pending);
    auto write = [key, pending]() -> QString {
        QList<PuzzleQueueEntry> snapshot;
        {
            QMutexLocker lock(&pending->mutex);
            // From this point persistQueue no longer changes the snapshot, which can therefore be
            // moved out and written without the lock.
            pending->started = true;
            snapshot = std::move(pending->snapshot);
        }
        QString error;
        const auto dir = queuesDir(&error);
        if (!dir) return error;
        if (!writeFileAtomically(*dir + u'/' + queueFileName(key), PuzzleQueueStore::binText(snapshot), &error))
            return error;
        return {};
    };
    // The first write of a kind finds no chain and gets an invalid future, so it is started
    // directly.
    QFuture<QString> previous = _writeChains.value(key);
    // The previous write of the kind ends first, failed or not: writes
    // return their failure as text, so a chain never breaks.
    QFuture<QString> next = previous.isValid()
                                ? previous.then(&_writePool, [write](const QString&) { return write(); })
                                : QtConcurrent::run(&_writePool, write);
    _writeChains.insert(key, next);
    next.then(this, [key](const QString& error) {
        if (!error.isEmpty()) log(QStringLiteral("PuzzleQueueStore: persisting queue %1 failed: %2").arg(key, error));
    });
    return next;
}

// Gathers keys for one later flush. A key asked for several times within the delay is written
// once.
void PuzzleQueueStore::persistQueueSoon(const QString& key) {
    _soonKeys.insert(key);
    if (!_soonTimer) {
        _soonTimer = new QTimer(this);
        _soonTimer->setSingleShot(true);
        _soonTimer->setInterval(kDeliveryWriteDelayMs);
        connect(_soonTimer, &QTimer::timeout, this, &PuzzleQueueStore::flushSoonWrites);
    }
    // A running timer is not started again: otherwise a steady stream of deliveries would put the
    // write off without end.
    if (!_soonTimer->isActive()) _soonTimer->start();
}

void PuzzleQueueStore::flushSoonWrites() {
    if (_soonTimer) _soonTimer->stop();
    // The set is emptied before the loop, so it is not changed while being walked, and a key added
    // later waits for the next flush.
    for (const QString& key : std::exchange(_soonKeys, {})) persistQueue(key);
}

void PuzzleQueueStore::waitForWrites() {
    flushSoonWrites();
    // Chains may grow while earlier writes end; go round until all are done.
    for (auto it = _writeChains.begin(); it != _writeChains.end(); ++it) it->waitForFinished();
    _writePool.waitForDone();
    // Called directly because the continuation in savePrefillAfterWrites needs this object's event
    // loop, which may not run again during destruction.
    finishPrefillSave();
}

// A missing, refused or unreadable record all give none; the callers then work out a record of
// their own.
std::optional<AssetPrefill> PuzzleQueueStore::readPrefill() const {
    const auto dir = queuesDir();
    if (!dir) return std::nullopt;
    const fileread::Result file = fileread::readRegularFile(*dir + QStringLiteral("/asset_prefill.json"), kMaxPrefillBytes);
    if (!file.ok()) return std::nullopt;
    return AssetPrefill::fromJson(file.bytes);
}

// A failure is logged and leaves the old record on disk, as the write replaces the file only when
// complete.
bool PuzzleQueueStore::savePrefill(const AssetPrefill& record) {
    QString error;
    const auto dir = queuesDir(&error);
    if (!dir || !writeFileAtomically(*dir + QStringLiteral("/asset_prefill.json"), record.toJson(), &error)) {
        log(QStringLiteral("PuzzleQueueStore: could not save asset prefill state: ") + error);
        return false;
    }
    return true;
}

// ---- loading ----

QFuture<StoreResult> PuzzleQueueStore::load() {
    // Loading happens once: every later call gets the same future, even when the folder could not
    // be made and it holds a failure.
    if (_loading) return *_loading;
    QString error;
    const auto dir = queuesDir(&error);
    if (!dir) {
        _loading = QtFuture::makeReadyFuture(StoreResult::failure(error));
        return *_loading;
    }
    // Files and the asset are read off the UI thread; the bins change on it.
    const QString assetPath = _assetPath;
    // The task gets copies of both paths and no pointer to the store, so it never touches the
    // store from the pool thread.
    const QString folder = *dir;
    QFuture<LoadData> reading = QtConcurrent::run(workpools::storage(), [folder, assetPath] {
        // The app's own temporary files of writes a kill cut short; nothing else.
        filewrite::removeStaleTemporaryFiles(folder);
        LoadData data;
        for (const PuzzleKind& kind : allPuzzleKinds()) data.files.append(readQueueFile(folder, kind.key()));
        const fileread::Result prefill =
            fileread::readRegularFile(folder + QStringLiteral("/asset_prefill.json"), kMaxPrefillBytes);
        if (prefill.ok()) data.prefill = AssetPrefill::fromJson(prefill.bytes);
        data.asset = readQueueAsset(assetPath);
        return data;
    });
    // The context object brings the result back to the store's own thread, where the bins may
    // change. Faulty files or a missing asset are logged and still count as success.
    _loading = reading.then(this, [this](LoadData data) {
        finishLoad(std::move(data));
        return StoreResult::success();
    });
    return *_loading;
}

// Fills the bins from the files first and from the asset second. The order matters, since
// prefillFromAsset looks at which bins are empty when there is no record.
void PuzzleQueueStore::finishLoad(LoadData data) {
    QList<QString> rewrite;  // insertion-ordered set
    const auto mark = [&rewrite](const QString& key) {
        if (!rewrite.contains(key)) rewrite.append(key);
    };
    for (const QueueFileRead& file : data.files) {
        for (const PuzzleQueueEntry& e : file.entries) {
            // The entry's own kind decides its bin, not the file it was found in.
            const QString key = e.kind().key();
            binFor(key).append(e);
            if (key != file.key) {
                log(QStringLiteral("PuzzleQueueStore: queue %1 held an entry of %2; moved to its own queue")
                        .arg(file.key, key));
                // Both files are rewritten: one gains the entry and the other loses it, so that
                // the next start does not find it twice.
                mark(key);
                mark(file.key);
            }
        }
        if (!file.fault.isEmpty())
            log(QStringLiteral("PuzzleQueueStore: queue file %1 unreadable (%2); kept the %3 entries before it")
                    .arg(queueFileName(file.key), file.fault)
                    .arg(file.entries.size()));
    }
    for (const QString& key : rewrite) {
        // A file whose entries all moved away has no bin yet. persistQueue would write the empty
        // list but make no bin, and replaceBins accepts only keys that have one.
        binFor(key);
        persistQueue(key);
    }
    // Counted before the prefill so that the figure covers the files alone; the total below
    // includes the asset's games.
    int nonEmpty = 0;
    for (const auto& bin : std::as_const(_bins)) nonEmpty += bin.isEmpty() ? 0 : 1;

    for (const QString& line : std::as_const(data.asset.lines)) log(line);
    prefillFromAsset(data.asset.entries, data.prefill);

    qsizetype total = 0;
    for (const auto& bin : std::as_const(_bins)) total += bin.size();
    log(QStringLiteral("PuzzleQueueStore: %1 non-empty queues from disk, %2 total entries").arg(nonEmpty).arg(total));
    // Set before notify, so whoever reacts to the change already finds the store loaded.
    _loaded = true;
    notify();
}

// Adds the asset's games that this folder has not had yet. For each kind the record holds how many
// were taken, counted from the front of the asset: with 40 games there and 30 taken, the last 10
// are added and taken becomes 40.
void PuzzleQueueStore::prefillFromAsset(const QList<PuzzleQueueEntry>& asset,
                                        const std::optional<AssetPrefill>& fromFile) {
    // Without asset games no record is made or saved, so a later start with a readable asset still
    // delivers them.
    if (asset.isEmpty()) return;
    std::array<QList<PuzzleQueueEntry>, kKindCount> byKind;
    for (const PuzzleQueueEntry& e : asset) byKind[static_cast<size_t>(puzzleKindIndex(e.kind()))].append(e);
    bool anyFilled = false;
    for (const auto& bin : std::as_const(_bins)) anyFilled = anyFilled || !bin.isEmpty();

    AssetPrefill record;
    if (fromFile) {
        record = *fromFile;
    } else if (anyFilled) {
        // Queues on disk but no record: an install from before the record,
        // or a first start cut short before it was written. A kind whose
        // queue is empty takes its share (nothing of it can be in use).
        KindCounts counts;
        // With 40 asset games of a kind, a queue that still holds 3 counts all 40 as delivered and
        // gets nothing; an empty queue counts 0 and gets all 40.
        for (const PuzzleKind& kind : allPuzzleKinds())
            counts.set(kind.key(), _bins.value(kind.key()).isEmpty()
                                       ? 0
                                       : byKind[static_cast<size_t>(puzzleKindIndex(kind))].size());
        record = AssetPrefill::alreadyDelivered(counts);
    }

    int added = 0;
    for (const PuzzleKind& kind : allPuzzleKinds()) {
        const QString key = kind.key();
        const QList<PuzzleQueueEntry>& mine = byKind[static_cast<size_t>(puzzleKindIndex(kind))];
        const qint64 n = mine.size();
        // A kind without a count starts at 0, and a negative count is read as 0.
        const qint64 t = std::max<qint64>(0, record.taken.value(key).value_or(0));
        if (t >= n) continue;
        // Only the position tells old games from new, so a larger asset has to keep the order
        // within a kind and add its new games at the end.
        QList<PuzzleQueueEntry> fresh = mine.mid(t);
        std::mt19937 rng(std::random_device{}());
        // Shuffles only the new games, which then go behind those already queued.
        std::shuffle(fresh.begin(), fresh.end(), rng);
        binFor(key).append(fresh);
        record.taken.set(key, n);
        persistQueue(key);
        added += static_cast<int>(n - t);
    }
    _prefilledCount = added;
    _prefillRecord = record;
    // Saved without a file even when nothing was added, so the next start has a record. The save
    // waits for the queue writes just requested, or the record could count games that never
    // reached a file.
    if (!fromFile || added > 0) savePrefillAfterWrites();
    if (added > 0) log(QStringLiteral("PuzzleQueueStore: pre-filled %1 entries from asset").arg(added));
}

// ---- handing out ----

std::optional<PuzzleQueueEntry> PuzzleQueueStore::dequeue(SudokuMapType mapType, SudokuAdjType adjType,
                                                          SudokuDifficulty difficulty) {
    const PuzzleKind kind{mapType, adjType, difficulty};
    const QString key = kind.key();
    const auto it = _bins.find(key);
    // Returns before any write or signal, and without waking a worker; a caller that wants the
    // kind made uses prioritize, as pollWait does.
    if (it == _bins.end() || it->isEmpty()) return std::nullopt;
    // Taken from the front, so the oldest puzzle goes out first, while new ones are added at the
    // back.
    const PuzzleQueueEntry next = it->takeFirst();
    PuzzleQueueEntry copy = reskinned(next);
    persistQueue(key);
    notify();
    // Runs after the removal, so the worker sees the shorter queue.
    maybeKickWorker(kind);
    return copy;
}

void PuzzleQueueStore::prioritize(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty) {
    const PuzzleKind kind{mapType, adjType, difficulty};
    _rotation = puzzleKindIndex(kind);
    maybeKickWorker(kind);
}

namespace {
// One add-game wait. The pending timer or the store's destroyed connection
// holds it; it ends exactly once.
struct QueueWait {
    QPromise<std::optional<PuzzleQueueEntry>> promise;
    // Becomes null when the store is destroyed, which stillWaiting reads as the end of the wait.
    QPointer<PuzzleQueueStore> store;
    PuzzleKind kind;
    // May be empty, and the wait then goes on until a puzzle comes or the store goes away.
    std::function<bool()> keepWaiting;
    std::function<void(bool)> setWaiting;
    QMetaObject::Connection storeGone;
    bool done = false;
};

void finishWait(const std::shared_ptr<QueueWait>& w, std::optional<PuzzleQueueEntry> entry) {
    if (w->done) return;
    // Set before the callback and the promise, so that anything they set off finds the wait
    // already over.
    w->done = true;
    // The connection holds a copy of w; without this, every finished wait would stay in memory as
    // long as the store lives.
    QObject::disconnect(w->storeGone);
    if (w->setWaiting) w->setWaiting(false);
    w->promise.addResult(std::move(entry));
    w->promise.finish();
}

bool stillWaiting(const std::shared_ptr<QueueWait>& w) {
    return w->store && (!w->keepWaiting || w->keepWaiting());
}

// One round: asks for the kind again, then tries the queue after kWaitPollMs. The call at the end
// of the timer only sets the next timer and returns, so a long wait does not deepen the stack.
void pollWait(const std::shared_ptr<QueueWait>& w) {
    if (w->done) return;
    if (!stillWaiting(w)) return finishWait(w, std::nullopt);
    w->store->prioritize(w->kind.mapType, w->kind.adjType, w->kind.difficulty);
    // The store is the timer's context, so the callback is dropped if the store goes first; the
    // destroyed connection then ends the wait.
    QTimer::singleShot(kWaitPollMs, w->store.data(), [w] {
        if (w->done) return;
        // Asked again before dequeue: a puzzle taken for a caller who has given up would be lost
        // from the queue.
        if (!stillWaiting(w)) return finishWait(w, std::nullopt);
        if (auto entry = w->store->dequeue(w->kind.mapType, w->kind.adjType, w->kind.difficulty))
            return finishWait(w, std::move(entry));
        pollWait(w);
    });
}
}  // namespace

QFuture<std::optional<PuzzleQueueEntry>> dequeueWithWait(PuzzleQueueStore& store, SudokuMapType mapType,
                                                         SudokuAdjType adjType, SudokuDifficulty difficulty,
                                                         std::function<bool()> keepWaiting,
                                                         std::function<void(bool)> setWaiting) {
    // A puzzle at hand is returned at once, and setWaiting is not called at all.
    if (auto entry = store.dequeue(mapType, adjType, difficulty))
        return QtFuture::makeReadyFuture(std::optional<PuzzleQueueEntry>(std::move(entry)));
    auto w = std::make_shared<QueueWait>();
    w->store = &store;
    w->kind = {mapType, adjType, difficulty};
    w->keepWaiting = std::move(keepWaiting);
    w->setWaiting = std::move(setWaiting);
    w->promise.start();
    // Fetched before the first poll, because pollWait can finish the promise straight away when
    // keepWaiting already says no.
    QFuture<std::optional<PuzzleQueueEntry>> result = w->promise.future();
    // The store going away ends the wait with nothing.
    w->storeGone = QObject::connect(&store, &QObject::destroyed, [w] { finishWait(w, std::nullopt); });
    // Matched by the single setWaiting(false) in finishWait.
    if (w->setWaiting) w->setWaiting(true);
    pollWait(w);
    return result;
}

// ---- seeding and replacing ----

StoreResult PuzzleQueueStore::seedAlbum(SavedGameStore& savedGames) {
    log(QStringLiteral("PuzzleQueueStore.seedAlbum: seeding album from queues"));
    // The record in memory comes first, as it may be newer than the file while its save still
    // waits.
    AssetPrefill record = _prefillRecord ? *_prefillRecord : readPrefill().value_or(AssetPrefill::fresh());
    bool changedRecord = false;
    // Each queue that gives games is written once, after the seeding, and
    // before the record that counts what it gave.
    _holdWrites = true;
    const auto writeHeld = [this] {
        // Cleared before the loop, or persistQueue would only put the keys back into _heldKeys.
        _holdWrites = false;
        for (const QString& key : std::exchange(_heldKeys, {})) persistQueue(key);
    };
    // Covers the early return when a save fails. After the explicit call further down it finds no
    // keys and does nothing.
    const auto onReturn = qScopeGuard(writeHeld);
    for (const PuzzleKind& kind : allPuzzleKinds()) {
        const QString key = kind.key();
        const auto seeded = record.seeded.value(key);
        qint64 n = 0;
        if (seeded) {
            n = *seeded;
        } else {
            // A kind without a record counts the games already in the album, up to two: an album
            // with five of the kind takes none.
            for (const SavedGame& g : savedGames.games())
                if (g.mapType == kind.mapType && g.adjType == kind.adjType && g.difficulty == kind.difficulty) ++n;
            n = std::min<qint64>(n, 2);
        }
        while (n < 2) {
            const auto entry = dequeue(kind.mapType, kind.adjType, kind.difficulty);
            // An empty queue leaves n below 2, and the recorded count lets a later call fetch the
            // rest.
            if (!entry) break;
            const StoreResult saved = savedGames.save(entryToSavedGame(*entry));
            if (!saved) return saved;
            ++n;
        }
        if (!seeded || *seeded != n) {
            record.seeded.set(key, n);
            changedRecord = true;
        }
    }
    if (changedRecord) {
        _prefillRecord = record;
        writeHeld();  // now, so that the record waits for these writes
        savePrefillAfterWrites();
    }
    return StoreResult::success();
}

// Saves the record once every write now in the chains has ended. The queue writes must therefore
// be requested before this is called.
void PuzzleQueueStore::savePrefillAfterWrites() {
    _prefillPending = true;
    QList<QFuture<QString>> writes;
    for (const QFuture<QString>& f : std::as_const(_writeChains)) writes.append(f);
    if (writes.isEmpty()) return finishPrefillSave();
    QtFuture::whenAll(writes.begin(), writes.end()).then(this, [this](const QList<QFuture<QString>>&) {
        finishPrefillSave();
    });
}

// Can be reached from the continuation and from waitForWrites, and the pending flag lets only one
// of them save. When it returns early the flag stays set, so a later call can still finish the
// job. isFinished is asked first because result would block.
void PuzzleQueueStore::finishPrefillSave() {
    if (!_prefillPending || !_prefillRecord) return;
    // A write still under way, or one that failed, keeps the record as it
    // was: the next start hands the same puzzles out again rather than none.
    for (const QFuture<QString>& f : std::as_const(_writeChains))
        if (!f.isFinished() || !f.result().isEmpty()) return;
    _prefillPending = false;
    savePrefill(*_prefillRecord);
}

// Swaps the contents of existing bins. The new entries are in memory at once; the future tells
// whether they also reached the disk.
QFuture<StoreResult> PuzzleQueueStore::replaceBins(const QueueBins& replacements) {
    QList<QFuture<QString>> writes;
    for (const auto& [key, entries] : replacements) {
        const auto it = _bins.find(key);
        if (it == _bins.end())
            return QtFuture::makeReadyFuture(
                StoreResult::failure(QStringLiteral("Invalid argument (replacements): no such bin: \"%1\"").arg(key)));
        *it = entries;
        // The futures are waited on below, so this must not run while _holdWrites is set, when
        // persistQueue returns an invalid one.
        writes.append(persistQueue(key));
    }
    if (replacements.empty()) return QtFuture::makeReadyFuture(StoreResult::success());
    notify();
    // Waits for all the writes, then reports the first failure in the order of the replacements.
    return QtFuture::whenAll(writes.begin(), writes.end()).then(this, [](const QList<QFuture<QString>>& done) {
        for (const QFuture<QString>& f : done)
            if (!f.result().isEmpty()) return StoreResult::failure(f.result());
        return StoreResult::success();
    });
}

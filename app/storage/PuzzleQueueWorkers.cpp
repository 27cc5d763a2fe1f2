// The main side of the queue workers: spawning, the messages, which worker
// works when, siblings, pruning and stopping. Everything here runs on the UI
// thread, message by message; the workers share nothing with it.
#include <QDeadlineTimer>
#include <QDebug>
#include <QThread>
#include <QTimer>

#include "util/ErrorLog.h"
#include "storage/PuzzleQueueStore.h"

namespace {

void log(const QString& line) {
    qDebug().noquote() << line;
}

// An integer field of a worker message; none when absent or of another type.
std::optional<int> intField(const QVariantMap& m, const QString& key) {
    // The type must match exactly: toInt would turn a missing field into 0 and a text such as "3"
    // into 3, and both would pass for real values.
    const QVariant v = m.value(key);
    if (v.typeId() != QMetaType::Int) return std::nullopt;
    return v.toInt();
}

std::optional<PuzzleKind> kindOf(const QVariantMap& m) {
    const auto mapType = intField(m, QStringLiteral("mapType"));
    const auto adjType = intField(m, QStringLiteral("adjType"));
    const auto difficulty = intField(m, QStringLiteral("difficulty"));
    if (!mapType || !adjType || !difficulty) return std::nullopt;
    // The ranges are checked before the casts, so no enum value outside the 2 x 2 x 10 = 40 kinds
    // is made. A difficulty of 9 passes, while 10 makes the whole message count as having no kind.
    if (*mapType < 0 || *mapType > 1 || *adjType < 0 || *adjType > 1 || *difficulty < 0 || *difficulty > 9)
        return std::nullopt;
    return PuzzleKind{static_cast<SudokuMapType>(*mapType), static_cast<SudokuAdjType>(*adjType),
                      static_cast<SudokuDifficulty>(*difficulty)};
}

}  // namespace

QList<PuzzleQueueStore::WorkerInfo> PuzzleQueueStore::workers(const QString& kindKey) const {
    QList<WorkerInfo> out;
    for (const WorkerRecord& r : _workers.value(kindKey)) out.append({r.id, r.ready, r.busy});
    return out;
}

int PuzzleQueueStore::workerCount() const {
    int n = 0;
    for (const auto& list : _workers) n += static_cast<int>(list.size());
    return n;
}

// ---- starting and stopping ----

StoreResult PuzzleQueueStore::startWorkers() {
    if (_disposed) return StoreResult::failure(QStringLiteral("the queue store is disposed"));
    // The port number rises only when a closed port opens. A second call while listening keeps it,
    // so running workers are still heard; after stopWorkers it goes from, say, 1 to 2, and
    // messages bound to 1 are dropped.
    if (!_listening) {
        _listening = true;
        ++_port;
    }
    for (const PuzzleKind& kind : allPuzzleKinds()) {
        const QString key = kind.key();
        if (_workers.contains(key)) continue;
        _workers.insert(key, {});
        if (!spawnWorker(kind))
            return StoreResult::failure(QStringLiteral("could not start a queue worker for %1").arg(key));
    }
    return StoreResult::success();
}

// Builds thread, worker and connections first, then the record, and starts the thread last. The
// new worker gets no work here: it is not ready until its handshake arrives, and then
// kickPendingWorkers may choose it. False means the thread did not start and everything but the
// used id was undone.
bool PuzzleQueueStore::spawnWorker(const PuzzleKind& kind) {
    const QString key = kind.key();
    const int id = _nextWorkerId++;
    QueueWorkerConfig config;
    config.mapType = code(kind.mapType);
    config.adjType = code(kind.adjType);
    config.difficulty = code(kind.difficulty);
    config.workerId = id;
    config.salt = _salt;
    config.startDelayMs = _workerStartDelayMs;
    config.harvest = _harvest;

    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("queue worker %1").arg(id));
    auto* worker = new QueueWorker(std::move(config));
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &QueueWorker::begin);
    // Deleted on its own thread as that thread ends.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    // The finished signal is emitted on the ending thread, so the call is queued to reach the
    // store on the UI thread, where _threads and _workers may be touched.
    connect(thread, &QThread::finished, this, [this, thread] { onThreadFinished(thread); }, Qt::QueuedConnection);
    // Messages of an earlier opening of the port are dropped.
    const int port = _port;
    connect(
        worker, &QueueWorker::message, this,
        [this, port](const QVariantMap& message) {
            if (_listening && port == _port) onWorkerMessage(message);
        },
        Qt::QueuedConnection);

    // The record stands before the thread starts, so that no handshake can
    // arrive before it.
    WorkerRecord record;
    record.id = id;
    record.worker = worker;
    record.thread = thread;
    // Appending can move the list's records in memory, so a WorkerRecord pointer obtained for this
    // kind before the call must not be used after it.
    _workers[key].append(record);
    _threads.insert(thread);
    thread->start();
    // A thread that already ran to its end also counts as started. In the failure case no event
    // loop will run deleteLater for the worker, so both objects are deleted directly, after the
    // record and the set entry that point to them are gone.
    if (!thread->isRunning() && !thread->isFinished()) {
        auto& list = _workers[key];
        list.removeIf([id](const WorkerRecord& r) { return r.id == id; });
        _threads.remove(thread);
        delete worker;
        delete thread;
        return false;
    }
    return true;
}

// The command is posted to the worker's own thread and carries a copy of the map, so nothing is
// shared. Commands to one worker arrive in the order they were sent.
void PuzzleQueueStore::sendCommand(const WorkerRecord& record, const char* cmd) {
    QVariantMap message;
    message.insert(QStringLiteral("cmd"), QString::fromLatin1(cmd));
    QueueWorker* worker = record.worker;
    QMetaObject::invokeMethod(worker, [worker, message] { worker->command(message); }, Qt::QueuedConnection);
}

// The record is dropped by the caller. The worker ends cooperatively: a busy
// one is asked to cut its harvest short, then every one is told to stop.
void PuzzleQueueStore::stopRecord(WorkerRecord& record) {
    if (record.timer) {
        record.timer->stop();
        record.timer->deleteLater();
        record.timer = nullptr;
    }
    // This is a direct call across threads, unlike the stop command, which waits in the worker's
    // event queue and could not interrupt a harvest that is already running there.
    if (record.busy) record.worker->cancelFromOutside();
    sendCommand(record, "stop");
}

void PuzzleQueueStore::stopWorkers() {
    for (auto& list : _workers)
        for (WorkerRecord& record : list) stopRecord(record);
    // Only the records go. The threads stay in _threads, so onThreadFinished or joinThreads can
    // still wait for them and delete them.
    _workers.clear();
    _listening = false;
    // Nothing is generating for this store any more; a restart begins at 0.
    _activeWorkers = 0;
}

void PuzzleQueueStore::onThreadFinished(QThread* thread) {
    // A queued call can still arrive after joinThreads has emptied the set, when the pointer may
    // refer to a deleted thread. It is therefore only looked up here, and used only if the set
    // still held it.
    if (!_threads.remove(thread)) return;
    // A worker whose thread ended while it still had a record ended without
    // being told to: give back its slot and forget it.
    for (auto it = _workers.begin(); it != _workers.end(); ++it) {
        auto& list = it.value();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].thread != thread) continue;
            log(QStringLiteral("queue %1: worker %2 ended unexpectedly").arg(it.key()).arg(list[i].id));
            if (list[i].busy) _activeWorkers = std::max(0, _activeWorkers - 1);
            if (list[i].timer) list[i].timer->deleteLater();
            list.removeAt(i);
            break;
        }
    }
    // The finished signal comes shortly before the thread has really ended, and destroying a
    // QThread that is still running aborts the program. The wait closes that gap.
    thread->wait();
    thread->deleteLater();
}

void PuzzleQueueStore::joinThreads() {
    // Cooperative stop only: a worker inside a harvest ends when the engine
    // returns. The wait is bounded; a thread still running then is left to
    // end on its own and deletes itself.
    QDeadlineTimer deadline(kShutdownJoinMs);
    // All waits share one deadline: if the first thread takes 10 s of the 15, the others have 5 s
    // left between them.
    for (QThread* thread : std::as_const(_threads)) {
        if (thread->wait(deadline)) {
            delete thread;
            continue;
        }
        log(QStringLiteral("PuzzleQueueStore: %1 is still busy at shutdown; it ends on its own")
                .arg(thread->objectName()));
        // The store may be gone by the time this thread ends, so its link to onThreadFinished is
        // cut and the thread is left to delete itself.
        disconnect(thread, nullptr, this, nullptr);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    }
    _threads.clear();
}

// ---- messages ----

void PuzzleQueueStore::onWorkerMessage(const QVariantMap& message) {
    const QVariant type = message.value(QStringLiteral("type"));
    if (type.typeId() != QMetaType::QString) return;
    if (type.toString() == u"handshake") handleHandshake(message);
    else if (type.toString() == u"harvest_result") handleHarvest(message);
}

// The result points into the kind's list and holds only until that list is changed. Null means the
// worker was stopped, pruned or never known.
PuzzleQueueStore::WorkerRecord* PuzzleQueueStore::findRecord(const QString& key, int id) {
    auto it = _workers.find(key);
    if (it == _workers.end()) return nullptr;
    for (WorkerRecord& r : *it)
        if (r.id == id) return &r;
    return nullptr;
}

void PuzzleQueueStore::handleHandshake(const QVariantMap& message) {
    const auto kind = kindOf(message);
    const auto id = intField(message, QStringLiteral("workerId"));
    if (!kind || !id) return;
    WorkerRecord* record = findRecord(kind->key(), *id);
    if (!record) return;
    // The port must be the worker the record started.
    QObject* port = message.value(QStringLiteral("sendPort")).value<QObject*>();
    // The pointer is only compared, so a handshake that names another object leaves the record
    // unready and without work.
    if (port != record->worker) return;
    record->ready = true;
    // The pass covers all kinds, not just this one, so a free slot may go to another kind that
    // comes earlier in the rotation.
    kickPendingWorkers();
}

bool PuzzleQueueStore::enqueueCappedNoNotify(const PuzzleQueueEntry& entry) {
    const QString key = entry.kind().key();
    QList<PuzzleQueueEntry>& bin = binFor(key);
    // A bin of 59 takes one more entry and a bin of 60 refuses it. The refused puzzle is dropped,
    // and neither the bin nor its file changes.
    if (bin.size() >= kHarvestBinCap) return false;
    bin.append(entry);
    persistQueueSoon(key);
    return true;
}

void PuzzleQueueStore::handleHarvest(const QVariantMap& message) {
    const auto kind = kindOf(message);
    const auto id = intField(message, QStringLiteral("workerId"));
    if (!kind || !id) return;
    const QString key = kind->key();
    // Without a record there is no slot to give back, but the puzzles in the message are still
    // taken in below.
    if (WorkerRecord* record = findRecord(key, *id)) {
        // Only a worker that held a slot gives one back, so the count stays
        // the number of busy workers.
        if (record->busy) _activeWorkers = std::max(0, _activeWorkers - 1);
        record->busy = false;
        if (record->timer) {
            record->timer->stop();
            record->timer->deleteLater();
            record->timer = nullptr;
        }
    }

    const QString error = message.value(QStringLiteral("error")).toString();
    if (!error.isEmpty()) {
        log(QStringLiteral("queue %1: worker %2 failed: %3").arg(key).arg(*id).arg(error));
        ErrorLog::instance().add(QStringLiteral("queue %1: %2").arg(key, error), std::nullopt, QStringLiteral("async"));
    }

    const QVariantList puzzles = message.value(QStringLiteral("puzzles")).toList();
    int kept = 0;
    for (const QVariant& item : puzzles) {
        const QVariantMap p = item.toMap();
        const auto bucket = intField(p, QStringLiteral("bucket"));
        // The bucket, not the difficulty the worker was started for, picks the bin: a worker of
        // difficulty 3 that delivers bucket 5 fills the bin of 5. A bad bucket skips only that
        // puzzle.
        if (!bucket || *bucket < 0 || *bucket > 9) continue;
        PuzzleQueueEntry entry;
        entry.puzzleBytes = p.value(QStringLiteral("puzzleBytes")).toByteArray();
        for (const QVariant& c : p.value(QStringLiteral("colorMap")).toList()) entry.colorMap.append(c.toLongLong());
        entry.mapType = kind->mapType;
        entry.adjType = kind->adjType;
        entry.difficulty = static_cast<SudokuDifficulty>(*bucket);
        if (enqueueCappedNoNotify(entry)) ++kept;
    }
    // One notification covers the whole message, however many bins it filled.
    if (kept > 0) notify();
    log(QStringLiteral("queue %1: harvested %2 buckets, kept %3 (target bin depth %4)")
            .arg(key)
            .arg(puzzles.size())
            .arg(kept)
            .arg(depth(key)));
    // Pruning comes before the new pass, while the worker that just answered still counts as idle.
    // The pass comes last so that it sees the freed slot and the new depths.
    pruneIdleWorkers(key);
    kickPendingWorkers();
}

// ---- who works when ----

PuzzleQueueStore::WorkerRecord* PuzzleQueueStore::idleWorker(const QString& key) {
    auto it = _workers.find(key);
    if (it == _workers.end()) return nullptr;
    for (WorkerRecord& r : *it)
        if (!r.busy && r.ready) return &r;
    return nullptr;
}

// Starts at most one worker for the kind, and only if a slot is free, the bin is below its target
// and a ready worker is idle. With a target of 3, a depth of 2 starts one and a depth of 3 does
// nothing.
void PuzzleQueueStore::maybeKickWorker(const PuzzleKind& kind) {
    if (_activeWorkers >= kMaxActiveWorkers) return;
    const QString key = kind.key();
    const int target = desiredDepth(kind);
    const int have = depth(key);
    if (have >= target) return;
    WorkerRecord* record = idleWorker(key);
    if (!record) return;
    // The count and the busy flag are raised together, because handleHarvest and onThreadFinished
    // lower the count only for a record marked busy.
    ++_activeWorkers;
    record->busy = true;
    sendCommand(*record, "generate");
    log(QStringLiteral("queue %1: generating (depth %2/%3, workers %4, active %5)")
            .arg(key)
            .arg(have)
            .arg(target)
            .arg(_workers.value(key).size())
            .arg(_activeWorkers));

    if (record->timer) {
        record->timer->stop();
        record->timer->deleteLater();
    }
    record->timer = new QTimer(this);
    record->timer->setSingleShot(true);
    // The timer keeps the id rather than the record pointer, since the list may change before it
    // fires; onSiblingTimer looks the record up again.
    const int id = record->id;
    connect(record->timer, &QTimer::timeout, this, [this, key, id] { onSiblingTimer(key, id); });
    record->timer->start(_siblingDelayMs);
}

// Adds a helper when one harvest outlasts the delay. The timer fires once per generate command, so
// a harvest brings at most one sibling: a list of 2 grows to 3, and a list of 3 stays. The sibling
// works only after its handshake, if a slot is free and the bin is still short.
void PuzzleQueueStore::onSiblingTimer(const QString& key, int id) {
    WorkerRecord* record = findRecord(key, id);
    if (!record || !record->busy) return;
    const auto list = _workers.constFind(key);
    if (list == _workers.cend() || list->size() >= kMaxWorkersPerKind) return;
    log(QStringLiteral("queue %1: spawning sibling (%2/%3)").arg(key).arg(list->size() + 1).arg(kMaxWorkersPerKind));
    const auto index = [&key] {
        for (const PuzzleKind& k : allPuzzleKinds())
            if (k.key() == key) return k;
        return PuzzleKind{};
    }();
    if (!spawnWorker(index))
        ErrorLog::instance().add(QStringLiteral("could not start a queue worker for %1").arg(key), std::nullopt,
                                 QStringLiteral("async"));
}

void PuzzleQueueStore::pruneIdleWorkers(const QString& key) {
    auto it = _workers.find(key);
    if (it == _workers.end() || it->size() <= 1) return;
    // Ids are collected first because removals shift the indexes. With workers 4 idle, 41 busy and
    // 42 idle, only 42 is stopped: the first idle one stays, and busy or not yet ready workers are
    // left alone.
    QList<int> idle;
    for (const WorkerRecord& r : *it)
        if (!r.busy && r.ready) idle.append(r.id);
    for (qsizetype i = 1; i < idle.size(); ++i) {
        for (qsizetype j = 0; j < it->size(); ++j) {
            if ((*it)[j].id != idle[i]) continue;
            stopRecord((*it)[j]);
            it->removeAt(j);
            break;
        }
    }
    if (idle.size() > 1) log(QStringLiteral("queue %1: pruned to 1 idle worker (had %2)").arg(key).arg(idle.size()));
}

void PuzzleQueueStore::kickPendingWorkers() {
    const auto& kinds = allPuzzleKinds();
    // The active count is read again before each kind, so the pass ends as soon as the fourth slot
    // is taken. From a rotation of 38 the order is 38, 39, 0, 1 and so on.
    for (int i = 0; i < kKindCount && _activeWorkers < kMaxActiveWorkers; ++i)
        maybeKickWorker(kinds[static_cast<size_t>((_rotation + i) % kKindCount)]);
    // The start moves on by one even if nothing was started, so the same kinds do not get first
    // claim on the slots in every pass.
    _rotation = (_rotation + 1) % kKindCount;
}

/*
 * Plans which album games and queue entries are copies of one puzzle, then carries the plan out in
 * steps through futures. The runDuplicateRepairOnce entries lead through the logged run to
 * runDuplicateRepair, which takes a snapshot of both stores and hands it to planDuplicateRepair.
 * Changed queue bins are written first, then exemplars are moved, then album games are set aside
 * one by one, and the ledger entry comes last. A failure ends the run at that step, so an album
 * pass that did not finish is not recorded and is planned again by a later run.
 */
#include "storage/DuplicateRepair.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "puzzle/PuzzleBytes.h"
#include "util/ErrorLog.h"
#include "storage/RepairLedger.h"
#include "storage/Timestamp.h"

namespace {

// Difficulty is left out on purpose of the queue rule: the same puzzle queued under two
// difficulties counts as one. Map type 1 and adjacency type 2 give "1_2|" followed by the
// identity.
QString puzzleKey(int mapType, int adjType, const QString& identity) {
    return QStringLiteral("%1_%2|").arg(mapType).arg(adjType) + identity;
}

// Here difficulty is part of the key, so album copies of different difficulty land in different
// groups and do not displace each other.
QString albumGroupKey(const SavedGame& g, const QString& identity) {
    return QStringLiteral("%1_%2_%3|").arg(code(g.mapType)).arg(code(g.adjType)).arg(code(g.difficulty)) + identity;
}

int difficultyOf(const QList<PuzzleQueueEntry>& bin) {
    return bin.isEmpty() ? -1 : code(bin.front().difficulty);
}

QFuture<DuplicateRepairOutcome> ready(DuplicateRepairOutcome outcome) {
    return QtFuture::makeReadyFuture(std::move(outcome));
}

// An empty error text is replaced because DuplicateRepairOutcome::ok() takes an empty one for
// success.
DuplicateRepairOutcome failed(const QString& error, const QString& where) {
    return {std::nullopt, error.isEmpty() ? QStringLiteral("failed") : error, where};
}

// Steps 8 to 12 of a run, after the bins are written. One delete per turn
// of the event loop, so that a long repair never freezes the window.
struct RunState {
    // Shared by the queued calls of deleteNext, each of which holds a shared_ptr to it. "next"
    // counts planned removals already looked at, "removed" those really carried out, so "removed"
    // can end up smaller than the plan.
    SavedGameStore* store = nullptr;
    DuplicateRepairPlan plan;
    bool albumDone = false;
    qsizetype next = 0;
    int removed = 0;
    QPromise<DuplicateRepairOutcome> promise;
};

void finish(const std::shared_ptr<RunState>& s, const DuplicateRepairOutcome& outcome) {
    // The result has to go in before finish(), since a finished promise takes no more results.
    s->promise.addResult(outcome);
    s->promise.finish();
}

void finishRun(const std::shared_ptr<RunState>& s) {
    // Runs only after the last planned removal was handled. The ledger entry thus stands for a
    // whole album pass, and a pass that only cleaned the queues writes none.
    if (!s->albumDone) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["at"] = Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()).toIso().toStdString();
        entry["albumRemoved"] = s->removed;
        entry["queueRemoved"] = s->plan.queueRemoved;
        QString error;
        if (!RepairLedger::record(entry, &error)) return finish(s, failed(error, QStringLiteral("writing the repair ledger")));
    }
    if (!s->plan.isEmpty())
        qDebug().noquote() << QStringLiteral("duplicate repair: removed %1 album copies and %2 queued entries")
                                  .arg(s->removed)
                                  .arg(s->plan.queueRemoved);
    finish(s, {s->plan, {}, {}});
}

void deleteNext(const std::shared_ptr<RunState>& s) {
    SavedGameStore& store = *s->store;
    while (s->next < s->plan.albumRemovals.size()) {
        // The index moves on before the checks, so a skipped game is not looked at again and the
        // loop goes straight to the next one.
        const QString uuid = s->plan.albumRemovals[s->next++];
        // The album as it is now: the user may have played or deleted meanwhile.
        const SavedGame* now = store.findGame(uuid);
        if (!now || hasPlayerHistory(*now)) continue;
        // At least one planned keeper must still exist, or this copy may be the last one. With
        // keepers A and B, losing A changes nothing; losing both leaves this game in the album.
        const QStringList keepers = s->plan.keepersFor(uuid);
        const bool keeperLeft = std::any_of(keepers.begin(), keepers.end(),
                                            [&](const QString& k) { return store.findGame(k) != nullptr; });
        if (!keeperLeft) continue;
        const StoreResult deleted = store.setAside(uuid);
        if (!deleted) return finish(s, failed(deleted.error, QStringLiteral("deleting album game %1").arg(uuid)));
        ++s->removed;
        // The store is the timer's context: if it is destroyed first, the call is dropped and the
        // store reference is not used again.
        QTimer::singleShot(0, &store, [s] { deleteNext(s); });
        return;
    }
    finishRun(s);
}

QFuture<DuplicateRepairOutcome> carryOut(SavedGameStore& store, const DuplicateRepairPlan& plan, bool albumDone) {
    // Exemplars move to games that stay before the first removal starts.
    for (const SavedGame& g : plan.newExemplars) store.setExemplar(g.mapType, g.adjType, g.difficulty, g.uuid);
    auto s = std::make_shared<RunState>();
    s->store = &store;
    s->plan = plan;
    s->albumDone = albumDone;
    s->promise.start();
    // Taken before deleteNext, which may finish the promise at once when there is nothing to
    // remove; the caller then gets a finished future.
    QFuture<DuplicateRepairOutcome> out = s->promise.future();
    deleteNext(s);
    return out;
}

}  // namespace

QStringList DuplicateRepairPlan::keepersFor(const QString& uuid) const {
    for (const auto& [removed, keepers] : keepersOf)
        if (removed == uuid) return keepers;
    return {};
}

bool boardHasEntries(QByteArrayView bytes) {
    // Bytes of another size cannot be judged, so they count as played and the game is kept.
    if (bytes.size() != PuzzleBytes::kSize) return true;
    for (int i = 0; i < 81; ++i) {
        const qsizetype cell = qsizetype(i) * PuzzleBytes::kCellStride;
        // Clue cells are skipped, as their content belongs to the puzzle and not to the player.
        if (cellField(bytes, cell, PuzzleBytes::kClueFlagOffset).value_or(0) != 0) continue;
        if (cellField(bytes, cell, PuzzleBytes::kAnswerOffset).value_or(0) != 0) return true;
        if (cellField(bytes, cell, PuzzleBytes::kMarksOffset).value_or(0) != 0) return true;
        if (bytes[cell + PuzzleBytes::kSmallOffset] != 0) return true;
    }
    return false;
}

bool hasPlayerHistory(const SavedGame& game) {
    // The board scan stands last and runs only when no other sign of play was found.
    return game.origin.has_value() || game.undoCount() > 0 || game.redoCount() > 0 || game.userHasWon ||
           game.hintsUsed || game.hadCheckError || boardHasEntries(game.boardBytes());
}

bool keepFirst(const SavedGame& a, const SavedGame& b, const QSet<QString>& exemplarIds) {
    const bool ea = exemplarIds.contains(a.uuid), eb = exemplarIds.contains(b.uuid);
    if (ea != eb) return ea;
    if (a.elapsedSeconds != b.elapsedSeconds) return a.elapsedSeconds > b.elapsedSeconds;
    if (a.created != b.created) return a.created < b.created;
    // The uuid settles what is left, so two games with different uuids never tie and the choice
    // does not depend on album order. For example, 300 seconds of play beat 0 even in a newer
    // game, but an exemplar with 0 seconds beats both.
    return a.uuid < b.uuid;
}

DuplicateRepairPlan planDuplicateRepair(const QueueBins& bins, const QSet<QString>& exemplarIds,
                                        const QList<SavedGame>& games, bool queueOnly) {
    // The groups below hold pointers into "games", while the plan copies uuids and games and so
    // outlives the list.
    DuplicateRepairPlan plan;
    const auto better = [&](const SavedGame* a, const SavedGame* b) { return keepFirst(*a, *b, exemplarIds); };

    // Album groups in the order first met, and the album's puzzle keys.
    QList<QList<const SavedGame*>> groups;
    QHash<QString, qsizetype> groupIndex;
    QSet<QString> albumPuzzles;
    for (const SavedGame& g : games) {
        const std::optional<QString> identity = puzzleIdentity(g.boardBytes());
        // A game without an identity joins no group and is never planned for removal.
        if (!identity) continue;
        const QString key = albumGroupKey(g, *identity);
        auto at = groupIndex.constFind(key);
        if (at == groupIndex.constEnd()) {
            // The size before the push is the index the new group gets.
            groupIndex.insert(key, groups.size());
            groups.push_back({&g});
        } else {
            groups[*at].push_back(&g);
        }
        // Filled for a queue-only plan too, because the queue pass below needs it. Games about to
        // be removed may count here, since a copy of the same puzzle stays.
        albumPuzzles.insert(puzzleKey(code(g.mapType), code(g.adjType), *identity));
    }

    if (!queueOnly) {
        for (const QList<const SavedGame*>& group : groups) {
            if (group.size() < 2) continue;
            QList<const SavedGame*> played, clean;
            for (const SavedGame* g : group) (hasPlayerHistory(*g) ? played : clean).push_back(g);
            std::stable_sort(clean.begin(), clean.end(), better);
            // Without history the best clean copy stays; with it every clean one goes.
            QList<const SavedGame*> removals = played.isEmpty() ? clean.mid(1) : clean;
            // Empty when every copy has been played. Three clean copies with 0, 120 and 0 seconds
            // and no exemplar lose the two with 0; if a played copy joins them, all three go.
            if (removals.isEmpty()) continue;
            QList<const SavedGame*> keepers;
            for (const SavedGame* g : group)
                if (!removals.contains(g)) keepers.push_back(g);
            std::stable_sort(keepers.begin(), keepers.end(), better);
            QStringList keeperIds;
            for (const SavedGame* k : keepers) keeperIds.push_back(k->uuid);
            bool removesExemplar = false;
            for (const SavedGame* r : removals) {
                plan.albumRemovals.push_back(r->uuid);
                plan.keepersOf.push_back({r->uuid, keeperIds});
                removesExemplar = removesExemplar || exemplarIds.contains(r->uuid);
            }
            // Among clean copies the exemplar sorts first and stays, so it is removed only when
            // played copies push the clean ones out. The best of those then takes its place.
            if (removesExemplar) plan.newExemplars.push_back(*keepers.front());
        }
    }

    // Bins by the difficulty of their first entry, then by kind key.
    std::vector<size_t> order;
    // Indices are sorted instead of the bins, so the replacements can later be listed in the
    // store's own order.
    for (size_t i = 0; i < bins.size(); ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // The bin that comes first here keeps a shared puzzle. An empty bin sorts as -1, which has
        // no effect because it holds nothing to keep.
        const int da = difficultyOf(bins[a].second), db = difficultyOf(bins[b].second);
        if (da != db) return da < db;
        return bins[a].first < bins[b].first;
    });
    // One set for all bins, so a puzzle met in an earlier bin is dropped from later ones as well
    // as from its own.
    QSet<QString> seen;
    std::vector<QList<PuzzleQueueEntry>> keptOf(bins.size());
    for (size_t i : order) {
        const QList<PuzzleQueueEntry>& entries = bins[i].second;
        QList<PuzzleQueueEntry>& kept = keptOf[i];
        for (const PuzzleQueueEntry& e : entries) {
            const std::optional<QString> identity = puzzleIdentity(e.puzzleBytes);
            if (!identity) {
                kept.push_back(e);
                continue;
            }
            const QString key = puzzleKey(code(e.mapType), code(e.adjType), *identity);
            if (seen.contains(key)) continue;
            // Marked as seen before the album test. A puzzle queued in two bins stays in the
            // first; if the album has it too, both entries go.
            seen.insert(key);
            if (albumPuzzles.contains(key)) continue;
            kept.push_back(e);
        }
    }
    // Replacements in the store's bin order.
    for (size_t i = 0; i < bins.size(); ++i) {
        // Entries are only left out, never changed or moved, so equal sizes mean an unchanged bin
        // that needs no write. With 10 entries and 7 kept, 3 are dropped.
        const qsizetype dropped = bins[i].second.size() - keptOf[i].size();
        if (dropped == 0) continue;
        plan.queueReplacements.push_back({bins[i].first, keptOf[i]});
        plan.queueRemoved += static_cast<int>(dropped);
    }
    return plan;
}

QFuture<DuplicateRepairOutcome> runDuplicateRepair(RepairableQueues& queues, SavedGameStore& store) {
    // Both stores must have loaded, since a plan made from half the data would miss copies or
    // keepers.
    if (!queues.loaded() || !store.loaded()) {
        qDebug().noquote() << QStringLiteral("duplicate repair: skipped, ") +
                                  (store.loaded() ? QStringLiteral("the queues") : QStringLiteral("the album")) +
                                  QStringLiteral(" did not load");
        return ready({});
    }
    const bool albumDone = RepairLedger::read().contains(RepairLedger::kDedupeKey);
    // With the album pass recorded and no prefilled entries there is nothing new to compare. The
    // empty outcome has no plan and counts as success.
    if (albumDone && queues.prefilledCount() == 0) return ready({});

    // The plan rests on this snapshot; deleteNext looks each game up again because the album may
    // change before its turn.
    const QList<SavedGame> games = store.games();
    const QueueBins bins = queues.bins();
    QSet<QString> exemplarIds;
    for (const SavedGame& g : games)
        if (store.exemplarUuid(puzzleKindKey(g.mapType, g.adjType, g.difficulty)) == g.uuid) exemplarIds.insert(g.uuid);
    const DuplicateRepairPlan plan = planDuplicateRepair(bins, exemplarIds, games, albumDone);

    // Without bins to write the album pass starts within this call.
    if (plan.queueReplacements.empty()) return carryOut(store, plan, albumDone);
    // The bin write and the album pass each have their own future; this outer promise joins them
    // into one result for the caller. Both continuations share it.
    auto promise = std::make_shared<QPromise<DuplicateRepairOutcome>>();
    promise->start();
    QFuture<DuplicateRepairOutcome> out = promise->future();
    queues.replaceBins(plan.queueReplacements).then(&store, [&store, plan, albumDone, promise](const StoreResult& written) {
        const auto deliver = [promise](const DuplicateRepairOutcome& outcome) {
            promise->addResult(outcome);
            promise->finish();
        };
        // A failed bin write ends the run before any album game is touched or the ledger is
        // written.
        if (!written) return deliver(failed(written.error, QStringLiteral("writing the queue bins")));
        carryOut(store, plan, albumDone).then(&store, deliver);
    });
    return out;
}

QFuture<DuplicateRepairOutcome> runDuplicateRepairLogged(RepairableQueues& queues, SavedGameStore& store) {
    // The outcome is passed on unchanged, so callers can still see a failure that was logged here.
    return runDuplicateRepair(queues, store).then(&store, [](const DuplicateRepairOutcome& outcome) {
        if (!outcome.ok()) {
            qDebug().noquote() << QStringLiteral("duplicate repair failed: ") + outcome.error + u'\n' + outcome.where;
            ErrorLog::instance().add(outcome.error, outcome.where, QStringLiteral("duplicate repair"));
        }
        return outcome;
    });
}

QFuture<DuplicateRepairOutcome> runDuplicateRepairOnce(RepairableQueues& queues, SavedGameStore& store) {
    struct Last {
        const RepairableQueues* queues = nullptr;
        const SavedGameStore* store = nullptr;
        QFuture<DuplicateRepairOutcome> result;
    };
    // Only the latest pair is remembered, by address: pair A, then B, then A again runs three
    // times. There is no lock, so calls belong on one thread.
    static Last last;
    if (last.queues == &queues && last.store == &store) return last.result;
    last = {&queues, &store, runDuplicateRepairLogged(queues, store)};
    return last.result;
}

QFuture<DuplicateRepairOutcome> runDuplicateRepairOnce(PuzzleQueueStore& queues, SavedGameStore& store) {
    // One view per queue store, so that the same pair is recognised again.
    static QHash<const PuzzleQueueStore*, std::shared_ptr<QueueStoreForRepair>> views;
    // The reference points at the map's slot, so a view made below is stored there. A new view on
    // each call would have its own address and start another run.
    std::shared_ptr<QueueStoreForRepair>& view = views[&queues];
    if (!view) view = std::make_shared<QueueStoreForRepair>(queues);
    return runDuplicateRepairOnce(*view, store);
}

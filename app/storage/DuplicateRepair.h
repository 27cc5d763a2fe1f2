// Removal of copies of one puzzle from the album and the queues. Copies are
// recognised by puzzle identity, which is the same for every relabelling and
// symmetric image of a puzzle. The album pass runs once per installation
// (recorded in the repair ledger); the queue pass runs then and again at
// every start whose asset prefill added entries.
//
// Rules: of untouched album copies of one kind the best (keepFirst) stays;
// a game with player history is never removed, and when one exists every
// clean copy goes; a kept game becomes its kind's exemplar when a removed
// copy was; a puzzle stays in the queues once, in its first bin, and only
// when the album does not have it.
#pragma once

#include <QByteArrayView>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

#include "storage/SavedGame.h"
#include "storage/PuzzleQueueStore.h"
#include "storage/SavedGameStore.h"

// What repair needs of the queue store; tests stand in for it.
class RepairableQueues {
public:
    virtual ~RepairableQueues() = default;
    virtual bool loaded() const = 0;
    // Entries the last asset prefill added.
    virtual int prefilledCount() const = 0;
    // Copies of every existing bin.
    virtual QueueBins bins() const = 0;
    // Replaces the named bins and writes them; completes when every write
    // has ended, with the first failure.
    virtual QFuture<StoreResult> replaceBins(const QueueBins& replacements) = 0;
};

struct DuplicateRepairPlan {
    QStringList albumRemovals;                      // uuids, in planning order
    QList<std::pair<QString, QStringList>> keepersOf;  // removed uuid -> copies that stay, best first
    QList<SavedGame> newExemplars;
    QueueBins queueReplacements;  // the new contents of each bin that loses entries
    int queueRemoved = 0;

    bool isEmpty() const { return albumRemovals.isEmpty() && queueReplacements.empty(); }
    QStringList keepersFor(const QString& uuid) const;
};

// Pure planning. `games` in album order; `exemplarIds` the uuids that are
// their kind's exemplar; `queueOnly` plans no album removals.
DuplicateRepairPlan planDuplicateRepair(const QueueBins& bins, const QSet<QString>& exemplarIds,
                                        const QList<SavedGame>& games, bool queueOnly);

// Whether somebody did something with the game: an origin record, undo or
// redo entries, a win, hints, a check error, or entries on the board. Play
// time, the digit assistant, checking and received progress do not count.
bool hasPlayerHistory(const SavedGame& game);
// True unless the bytes are a whole puzzle whose open cells have no answer,
// no pencil marks and no pencil mode.
bool boardHasEntries(QByteArrayView bytes);

// keepFirst: exemplar first, then more play time, earlier creation, smaller uuid.
bool keepFirst(const SavedGame& a, const SavedGame& b, const QSet<QString>& exemplarIds);

struct DuplicateRepairOutcome {
    std::optional<DuplicateRepairPlan> plan;  // none when nothing was planned
    QString error;                            // empty on success
    QString where;                            // the step that failed

    bool ok() const { return error.isEmpty(); }
};

// The queue store as repair sees it.
class QueueStoreForRepair : public RepairableQueues {
public:
    explicit QueueStoreForRepair(PuzzleQueueStore& store) : _store(store) {}
    bool loaded() const override { return _store.loaded(); }
    int prefilledCount() const override { return _store.prefilledCount(); }
    QueueBins bins() const override { return _store.bins(); }
    QFuture<StoreResult> replaceBins(const QueueBins& replacements) override { return _store.replaceBins(replacements); }

private:
    PuzzleQueueStore& _store;
};

// One run. Results arrive through the event loop.
QFuture<DuplicateRepairOutcome> runDuplicateRepair(RepairableQueues& queues, SavedGameStore& store);
// The run with its failure printed and put in the error log; never fails.
QFuture<DuplicateRepairOutcome> runDuplicateRepairLogged(RepairableQueues& queues, SavedGameStore& store);
// The start-up entry: one run per pair of stores; the same pair again gets
// the same result.
QFuture<DuplicateRepairOutcome> runDuplicateRepairOnce(RepairableQueues& queues, SavedGameStore& store);
// The start-up entry over the app's queue store.
QFuture<DuplicateRepairOutcome> runDuplicateRepairOnce(PuzzleQueueStore& queues, SavedGameStore& store);

// Duplicate repair: who is a copy, which copy stays, what the queues keep,
// and a run over a real album with its ledger, lines and failures.
#include <gtest/gtest.h>

#include <QDir>
#include <QPromise>

#include <memory>

#include "puzzle_bytes_fixture.h"
#include "util/ErrorLog.h"
#include "storage/DuplicateRepair.h"
#include "storage/PuzzleQueueStore.h"
#include "storage/RepairLedger.h"
#include "storage_test_helpers.h"

namespace {

// A copy of the seventeen-clue puzzle with every digit moved one up (9 to 1),
// optionally transposed: the same puzzle to repair, other bytes.
QByteArray relabelled(bool transpose) {
    std::string clues(81, '0'), solution(81, '0');
    for (int i = 0; i < 81; ++i) {
        // The source index swaps row and column: i = 1 (row 0, column 1) reads cell 9 (row 1,
        // column 0). Transposing turns rows into columns and boxes into boxes, so the result is
        // still a valid Sudoku.
        const int from = transpose ? (i % 9) * 9 + i / 9 : i;
        const char c = kSeventeenClues[from], s = kSeventeenSolution[from];
        // A digit d becomes d % 9 + 1, so 1 turns into 2 and 9 wraps to 1. An open cell has to be
        // tested first, because 0 would otherwise come out as the clue 1.
        clues[static_cast<size_t>(i)] = c == '0' ? '0' : char('1' + (c - '0') % 9);
        solution[static_cast<size_t>(i)] = char('1' + (s - '0') % 9);
    }
    return makePuzzleBytes(clues.c_str(), nullptr, solution.c_str());
}

// The untouched form. Both forms of relabelled() are copies of it to the repair, though the bytes
// differ.
QByteArray puzzleA() { return makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution); }

// Another puzzle: the solution with a band of cells open.
QByteArray puzzleB() {
    std::string clues = kSeventeenSolution;
    // Opens the 40 even cells from 0 to 78. The clues sit elsewhere than in puzzle A, so no
    // relabelling or transposing makes the two puzzles match.
    for (int i = 0; i < 40; ++i) clues[static_cast<size_t>(i * 2)] = '0';
    return makePuzzleBytes(clues.c_str(), nullptr, kSeventeenSolution);
}

// The defaults give games of the same size, variant and difficulty, which is what lets two of them
// count as album copies. Tests override the one property they are about.
SavedGame game(const QString& uuid, const QByteArray& bytes, const QString& created = "2026-01-01T10:00:00",
               SudokuDifficulty difficulty = SudokuDifficulty::hard) {
    SavedGame g = makeGame(uuid, created, SudokuMapType::square, SudokuAdjType::normal, difficulty);
    g.puzzleBytes = bytes;
    return g;
}

PuzzleQueueEntry entry(const QByteArray& bytes, SudokuDifficulty difficulty,
                       SudokuAdjType adjType = SudokuAdjType::normal) {
    return {bytes, {0, 1, 0, 1, 0, 1, 0, 1, 0}, SudokuMapType::square, adjType, difficulty};
}

QString uuid(int n) {
    // The number is padded with zeros to twelve digits, so uuid(1) ends in 000000000001. Text
    // order then equals number order, and the sorted lists the tests expect can be written as
    // uuid(2), uuid(3).
    return QStringLiteral("6f1c2c9e-1111-4222-8333-%1").arg(n, 12, 10, QChar('0'));
}

class FakeQueues : public RepairableQueues {
public:
    bool isLoaded = true;
    int prefilled = 0;
    QueueBins store;
    // Counts calls to bins(), so a test can tell a second run from a remembered result.
    int binReads = 0;
    bool failWrite = false;
    std::shared_ptr<QPromise<StoreResult>> held;  // set: replaceBins waits for the test

    bool loaded() const override { return isLoaded; }
    int prefilledCount() const override { return prefilled; }
    QueueBins bins() const override {
        // bins() is const in the interface, so the counter is reached through a cast. That is
        // defined behaviour as long as the fake itself is not declared const.
        ++const_cast<FakeQueues*>(this)->binReads;
        return store;
    }
    QFuture<StoreResult> replaceBins(const QueueBins& replacements) override {
        // The bins change right away, even when the result is held back or is a failure; just the
        // returned future differs. So a test of a failed write can't conclude from store that
        // nothing was written. Kinds not in store are ignored.
        for (const auto& [kind, entries] : replacements)
            for (auto& bin : store)
                if (bin.first == kind) bin.second = entries;
        // A held promise takes precedence over failWrite: the test decides the result itself
        // through addResult().
        if (held) return held->future();
        return QtFuture::makeReadyFuture(failWrite ? StoreResult::failure("queue disk full") : StoreResult::success());
    }
    qsizetype binSize(const QString& kind) const {
        for (const auto& bin : store)
            if (bin.first == kind) return bin.second.size();
        // -1 means there is no such bin, which keeps an emptied bin (0) apart from one that has
        // vanished.
        return -1;
    }
};

// Debug lines of duplicate repair while it lives.
class RepairLines {
public:
    RepairLines() {
        // The list is shared by all instances, so a new one starts by dropping the lines of the
        // test before. Two alive at once would clear each other's lines.
        lines().clear();
        _previous = qInstallMessageHandler(&RepairLines::handler);
    }
    // The Qt message handler belongs to the whole process. Without putting the previous one back,
    // later tests would go on logging into this list.
    ~RepairLines() { qInstallMessageHandler(_previous); }
    static QStringList& lines() {
        // Static because Qt takes a plain function pointer as handler, which has no object to
        // store lines in.
        static QStringList all;
        return all;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text) {
        // Other messages are dropped and not passed on to the previous handler, so they don't show
        // in the test output while this object lives.
        if (text.startsWith(QLatin1String("duplicate repair"))) lines().push_back(text);
    }
    QtMessageHandler _previous;
};

QStringList uuids(const SavedGameStore& store) {
    QStringList out;
    for (const SavedGame& g : store.games()) out.push_back(g.uuid);
    // Sorted so that comparisons don't depend on the order in which the store lists its games.
    out.sort();
    return out;
}

}  // namespace

TEST(DuplicateRepair, PlayerHistory) {
    const SavedGame clean = game("c", puzzleA());
    EXPECT_FALSE(hasPlayerHistory(clean));
    SavedGame quiet = clean;  // none of these count
    quiet.elapsedSeconds = 900;
    quiet.digitAssistant = quiet.checkAnswer = quiet.receivedProgress = true;
    EXPECT_FALSE(hasPlayerHistory(quiet));

    // Applies one change to a fresh copy of the clean game, so each line below shows that its mark
    // of play is enough alone.
    const auto with = [&](auto change) {
        SavedGame g = clean;
        change(g);
        return hasPlayerHistory(g);
    };
    // Having an origin is what counts: a default-constructed one with nothing filled in is enough.
    EXPECT_TRUE(with([](SavedGame& g) { g.origin = PuzzleOriginInfo{}; }));
    EXPECT_TRUE(with([](SavedGame& g) { g.undoStack = {UndoEntry{}}; }));
    EXPECT_TRUE(with([](SavedGame& g) { g.redoStack = {UndoEntry{}}; }));
    EXPECT_TRUE(with([](SavedGame& g) { g.userHasWon = true; }));
    EXPECT_TRUE(with([](SavedGame& g) { g.hintsUsed = true; }));
    EXPECT_TRUE(with([](SavedGame& g) { g.hadCheckError = true; }));
    EXPECT_TRUE(with([](SavedGame& g) { putField(g.puzzleBytes, 0, PuzzleBytes::kAnswerOffset, 6); }));
    EXPECT_TRUE(with([](SavedGame& g) { putField(g.puzzleBytes, 0, PuzzleBytes::kMarksOffset, 4); }));
    EXPECT_TRUE(with([](SavedGame& g) { g.puzzleBytes[PuzzleBytes::kSmallOffset] = 1; }));
    // Bytes one short count as history. A game that can't be read in full thus falls on the side
    // that is kept.
    EXPECT_TRUE(with([](SavedGame& g) { g.puzzleBytes.chop(1); }));
    // Clue cells carry their digit's mark: not an entry.
    EXPECT_FALSE(with([](SavedGame& g) { putField(g.puzzleBytes, 7, PuzzleBytes::kMarksOffset, 0x3FE); }));
}

TEST(DuplicateRepair, KeepsTheBestUntouchedCopy) {
    // The earlier game has the higher uuid and is passed last, so neither uuid order nor list
    // order could explain why it stays.
    const SavedGame early = game(uuid(2), relabelled(false), "2026-01-01T10:00:00");
    const SavedGame late = game(uuid(1), relabelled(true), "2026-02-01T10:00:00");
    const SavedGame other = game(uuid(3), puzzleB());

    // Neither an exemplar: the earlier one stays.
    DuplicateRepairPlan plan = planDuplicateRepair({}, {}, {late, other, early}, false);
    EXPECT_EQ(plan.albumRemovals, QStringList{late.uuid});
    // keepersFor() names the copies that remain in place of a removed game.
    EXPECT_EQ(plan.keepersFor(late.uuid), QStringList{early.uuid});
    EXPECT_TRUE(plan.newExemplars.isEmpty());

    // The later copy is the exemplar: it stays.
    plan = planDuplicateRepair({}, {late.uuid}, {late, other, early}, false);
    EXPECT_EQ(plan.albumRemovals, QStringList{early.uuid});
    EXPECT_TRUE(plan.newExemplars.isEmpty());

    // More play time wins over the earlier creation.
    SavedGame longer = late;
    // Play time alone is not history, so this copy could still be deleted; it just ranks ahead of
    // the creation date when the copy to keep is chosen.
    longer.elapsedSeconds = 5;
    plan = planDuplicateRepair({}, {}, {longer, early}, false);
    EXPECT_EQ(plan.albumRemovals, QStringList{early.uuid});

    // queueOnly plans no album removals.
    EXPECT_TRUE(planDuplicateRepair({}, {}, {late, early}, true).isEmpty());
    // Other difficulty: not album copies.
    EXPECT_TRUE(planDuplicateRepair({}, {}, {late, game(uuid(4), puzzleA(), "2026-01-01T10:00:00",
                                                       SudokuDifficulty::easy)},
                                    false)
                    .isEmpty());
    // Bytes of the wrong length have no identity and take no part.
    SavedGame broken = early;
    // The other fields still match those of the late game, so the length of the bytes is the sole
    // reason the two are not paired.
    broken.puzzleBytes.chop(64);
    EXPECT_TRUE(planDuplicateRepair({}, {}, {late, broken}, false).isEmpty());
}

TEST(DuplicateRepair, HistoryIsNeverDeletedAndAPlayedCopyBecomesTheExemplar) {
    SavedGame played = game(uuid(1), puzzleA(), "2026-03-01T10:00:00");
    // One undo step is history. This game is also the newest and not the exemplar, so history has
    // to outrank both other criteria for it to stay.
    played.undoStack = {UndoEntry{}};
    const SavedGame exemplar = game(uuid(2), relabelled(false));
    const SavedGame spare = game(uuid(3), relabelled(true));
    DuplicateRepairPlan plan = planDuplicateRepair({}, {exemplar.uuid}, {exemplar, played, spare}, false);
    EXPECT_EQ(plan.albumRemovals, (QStringList{exemplar.uuid, spare.uuid}));
    EXPECT_EQ(plan.keepersFor(exemplar.uuid), QStringList{played.uuid});
    // The exemplar is among the removals, so its role must pass to the copy that stays, or it
    // would point at a deleted game.
    ASSERT_EQ(plan.newExemplars.size(), 1);
    EXPECT_EQ(plan.newExemplars.front().uuid, played.uuid);

    SavedGame alsoPlayed = exemplar;
    alsoPlayed.hintsUsed = true;
    // Two copies with history both stay, although they are the same puzzle: the plan is empty.
    EXPECT_TRUE(planDuplicateRepair({}, {}, {played, alsoPlayed}, false).isEmpty());
}

TEST(DuplicateRepair, QueuesKeepAPuzzleOnceInItsFirstBinAndNotWhenTheAlbumHasIt) {
    // The 0_0_5 bin comes first in the list although 0_0_3 has the lower difficulty, which shows
    // that difficulty and not list position decides which bin keeps a puzzle.
    const QueueBins bins{
        {"0_0_5", {entry(puzzleB(), SudokuDifficulty::hard), entry(relabelled(true), SudokuDifficulty::hard)}},
        {"0_0_3", {entry(relabelled(false), SudokuDifficulty::moderate), entry(puzzleB(), SudokuDifficulty::moderate),
                   entry(puzzleB(), SudokuDifficulty::moderate)}},
        {"0_1_3", {entry(puzzleA(), SudokuDifficulty::moderate, SudokuAdjType::xSudoku)}},
        {"0_0_0", {}},
    };
    // Without the puzzle in the album: 0_0_3 (lower difficulty) keeps the first of each.
    DuplicateRepairPlan plan = planDuplicateRepair(bins, {}, {}, false);
    // Both entries of 0_0_5 go, as 0_0_3 has the same puzzles, and so does the second puzzle B in
    // 0_0_3: 2 + 1 = 3.
    EXPECT_EQ(plan.queueRemoved, 3);
    // Just the changed bins are listed, in the order they were passed in. A bin that loses
    // everything is still listed, with an empty list, since otherwise its old entries would stay.
    ASSERT_EQ(plan.queueReplacements.size(), 2);
    EXPECT_EQ(plan.queueReplacements[0].first, "0_0_5");
    EXPECT_TRUE(plan.queueReplacements[0].second.isEmpty());
    EXPECT_EQ(plan.queueReplacements[1].first, "0_0_3");
    ASSERT_EQ(plan.queueReplacements[1].second.size(), 2);
    EXPECT_EQ(plan.queueReplacements[1].second[0].puzzleBytes, relabelled(false));
    EXPECT_EQ(plan.queueReplacements[1].second[1].puzzleBytes, puzzleB());

    // The album has puzzle A at another difficulty: its normal-variant entries
    // go, the X entry stays (other variant).
    plan = planDuplicateRepair(bins, {}, {game(uuid(1), puzzleA(), "2026-01-01T10:00:00", SudokuDifficulty::easy)},
                               true);
    // The three from before plus the puzzle A entry that 0_0_3 kept last time. That leaves 0_0_3
    // with one puzzle B. Here queueOnly is set, yet the album still counts against the queues.
    EXPECT_EQ(plan.queueRemoved, 4);
    EXPECT_TRUE(plan.albumRemovals.isEmpty());
    for (const auto& [kind, kept] : plan.queueReplacements) EXPECT_NE(kind, "0_1_3");
}

TEST(DuplicateRepair, FirstRunRepairsWritesTheLedgerAndLaterRunsOnlyAfterAPrefill) {
    TempDocuments docs;
    // A record under another key, to show that writing the repair's own record leaves the rest of
    // the ledger alone.
    docs.write("repairs.json", R"({"other":{"kept":true}})");
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()));
    ASSERT_TRUE(store.save(game(uuid(1), puzzleA(), "2026-01-01T10:00:00")));
    ASSERT_TRUE(store.save(game(uuid(2), relabelled(true), "2026-01-02T10:00:00")));
    ASSERT_TRUE(store.save(game(uuid(3), puzzleB())));
    // The later copy is made the exemplar, so the result differs from what the creation dates
    // alone would give.
    store.setExemplar(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard, uuid(2));
    FakeQueues queues;
    // The album holds both puzzles, so all three entries go and both bins end up empty.
    queues.store = {{"0_0_5", {entry(relabelled(false), SudokuDifficulty::hard), entry(puzzleB(), SudokuDifficulty::hard)}},
                    {"0_0_3", {entry(puzzleB(), SudokuDifficulty::moderate)}}};
    RepairLines lines;

    const DuplicateRepairOutcome first = waitFor(runDuplicateRepair(queues, store));
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    ASSERT_TRUE(first.plan);
    EXPECT_EQ(uuids(store), (QStringList{uuid(2), uuid(3)}));  // the exemplar stayed
    EXPECT_EQ(queues.binSize("0_0_5"), 0);
    EXPECT_EQ(queues.binSize("0_0_3"), 0);
    EXPECT_EQ(lines.lines(), QStringList{"duplicate repair: removed 1 album copies and 3 queued entries"});
    const nlohmann::ordered_json ledger = RepairLedger::read();
    EXPECT_EQ(ledger["other"]["kept"], true);
    const nlohmann::ordered_json& record = ledger[RepairLedger::kDedupeKey];
    EXPECT_EQ(record["albumRemoved"], 1);
    EXPECT_EQ(record["queueRemoved"], 3);
    const QString at = QString::fromStdString(record["at"].get<std::string>());
    EXPECT_TRUE(at.endsWith('Z')) << at.toStdString();
    EXPECT_TRUE(Timestamp::parseIso(at));
    // Kept to compare byte for byte at the end: a rewrite would show even if just the time in it
    // changed.
    const QByteArray ledgerText = docs.read("repairs.json");

    // Album pass done, nothing prefilled: nothing at all.
    lines.lines().clear();
    // A third copy of puzzle A without history. An album pass would delete it, so its survival
    // below proves that the pass did not run again.
    ASSERT_TRUE(store.save(game(uuid(4), relabelled(false), "2026-01-03T10:00:00")));
    queues.store = {{"0_0_5", {entry(puzzleA(), SudokuDifficulty::hard)}}};
    const DuplicateRepairOutcome idle = waitFor(runDuplicateRepair(queues, store));
    EXPECT_TRUE(idle.ok());
    // No plan means the run did not get as far as planning, which is different from a plan with
    // nothing to remove.
    EXPECT_FALSE(idle.plan);
    EXPECT_TRUE(lines.lines().isEmpty());
    EXPECT_EQ(queues.binSize("0_0_5"), 1);

    // A prefill added entries: the queue pass runs, the album stays.
    queues.prefilled = 5;
    const DuplicateRepairOutcome queued = waitFor(runDuplicateRepair(queues, store));
    ASSERT_TRUE(queued.plan);
    EXPECT_EQ(queues.binSize("0_0_5"), 0);
    EXPECT_EQ(uuids(store), (QStringList{uuid(2), uuid(3), uuid(4)}));
    EXPECT_EQ(lines.lines(), QStringList{"duplicate repair: removed 0 album copies and 1 queued entries"});
    EXPECT_EQ(docs.read("repairs.json"), ledgerText);  // not written again
}

TEST(DuplicateRepair, SkipsUnloadedStoresAndReadsABadLedgerAsEmpty) {
    TempDocuments docs;
    SavedGameStore store;
    FakeQueues queues;
    RepairLines lines;
    // The album has not loaded.
    EXPECT_FALSE(waitFor(runDuplicateRepair(queues, store)).plan);
    ASSERT_TRUE(waitFor(store.load()));
    queues.isLoaded = false;
    EXPECT_FALSE(waitFor(runDuplicateRepair(queues, store)).plan);
    EXPECT_EQ(lines.lines(), (QStringList{"duplicate repair: skipped, the album did not load",
                                          "duplicate repair: skipped, the queues did not load"}));
    // A skipped run must leave no record, because a record marks the album pass as done and later
    // runs would then leave the album alone.
    EXPECT_TRUE(docs.read("repairs.json").isEmpty());

    // A ledger holding a list counts as empty and is rewritten as an object.
    docs.write("repairs.json", "[1, 2]");
    EXPECT_TRUE(RepairLedger::read().empty());
    queues.isLoaded = true;
    const DuplicateRepairOutcome run = waitFor(runDuplicateRepair(queues, store));
    EXPECT_TRUE(run.ok());
    const nlohmann::ordered_json ledger = RepairLedger::read();
    ASSERT_TRUE(ledger.is_object());
    EXPECT_EQ(ledger.size(), 1u);
    // A run that finds nothing is recorded too, with a count of zero.
    EXPECT_EQ(ledger[RepairLedger::kDedupeKey]["albumRemoved"], 0);
    // Some of these do not parse, such as the lone brace; others are valid JSON but not an object,
    // such as null. Both kinds read as empty.
    for (const char* garbage : {"", "{", "\"text\"", "null"}) {
        docs.write("repairs.json", garbage);
        EXPECT_TRUE(RepairLedger::read().empty()) << garbage;
    }
}

TEST(DuplicateRepair, AFailedWriteEndsTheRunLoggedAndLeavesTheLedgerUnwritten) {
    TempDocuments docs;
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()));
    ASSERT_TRUE(store.save(game(uuid(1), puzzleA())));
    ASSERT_TRUE(store.save(game(uuid(2), relabelled(false))));
    FakeQueues queues;
    // The album has this puzzle, so the plan contains a bin to replace. Without that there would
    // be no write to fail.
    queues.store = {{"0_0_5", {entry(puzzleA(), SudokuDifficulty::hard)}}};
    queues.failWrite = true;
    RepairLines lines;
    const size_t logged = ErrorLog::instance().entries().size();

    const DuplicateRepairOutcome outcome = waitFor(runDuplicateRepairOnce(queues, store));
    EXPECT_FALSE(outcome.ok());
    // The bins are written before any game is deleted, so a failed write ends the run with both
    // copies still in the album.
    EXPECT_EQ(uuids(store).size(), 2);  // the album pass did not run
    EXPECT_TRUE(docs.read("repairs.json").isEmpty());
    ASSERT_EQ(lines.lines().size(), 1);
    EXPECT_EQ(lines.lines().front(), "duplicate repair failed: queue disk full\nwriting the queue bins");
    // The log holds at most kCapacity entries. If it was already full, its size can't grow, so the
    // bound is capped at kCapacity - 1 and a full log still passes.
    ASSERT_GT(ErrorLog::instance().entries().size(), std::min<size_t>(logged, ErrorLog::kCapacity - 1));
    EXPECT_EQ(ErrorLog::instance().entries().back().source, "duplicate repair");
    EXPECT_EQ(ErrorLog::instance().entries().back().error, "queue disk full");

    // The same pair again: the same result, no second run.
    const int reads = queues.binReads;
    EXPECT_FALSE(waitFor(runDuplicateRepairOnce(queues, store)).ok());
    // The failure itself is remembered for the pair: the bins were not even read again.
    EXPECT_EQ(queues.binReads, reads);
    // Another pair: a new run.
    FakeQueues fresh;
    EXPECT_TRUE(waitFor(runDuplicateRepairOnce(fresh, store)).ok());
    // The failed run left no ledger record, so the album pass was still due and now removes one of
    // the two copies.
    EXPECT_EQ(uuids(store).size(), 1);
}

TEST(DuplicateRepair, AGamePlayedWhileTheBinsAreWrittenIsKept) {
    TempDocuments docs;
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()));
    ASSERT_TRUE(store.save(game(uuid(1), puzzleA(), "2026-01-01T10:00:00")));
    ASSERT_TRUE(store.save(game(uuid(2), relabelled(false), "2026-01-02T10:00:00")));
    FakeQueues queues;
    queues.store = {{"0_0_5", {entry(puzzleA(), SudokuDifficulty::hard)}}};
    // Holds the run between planning and deleting, so that the test can change the album in that
    // gap.
    queues.held = std::make_shared<QPromise<StoreResult>>();
    queues.held->start();

    QFuture<DuplicateRepairOutcome> run = runDuplicateRepair(queues, store);
    SavedGame played = game(uuid(2), relabelled(false), "2026-01-02T10:00:00");
    played.hintsUsed = true;
    // Saved under the same uuid, so the game that the plan wants to delete gains history after the
    // plan was made.
    ASSERT_TRUE(store.save(played));
    queues.held->addResult(StoreResult::success());
    // The result has to be added before finish(), as a finished promise takes no more results.
    queues.held->finish();
    const DuplicateRepairOutcome outcome = waitFor(run);
    ASSERT_TRUE(outcome.ok());
    // The plan still names the game, yet it stays: history is checked again just before deletion,
    // not only while planning.
    EXPECT_EQ(outcome.plan->albumRemovals, QStringList{uuid(2)});
    EXPECT_EQ(uuids(store).size(), 2);
    // The ledger counts the games really deleted, 0 here, and not the 1 that was planned.
    EXPECT_EQ(RepairLedger::read()[RepairLedger::kDedupeKey]["albumRemoved"], 0);
}

TEST(DuplicateRepair, RunsOverTheAppsQueueStoreOncePerPair) {
    TempDocuments docs;
    // Queue files as an earlier run left them: puzzle A queued twice in two bins.
    const auto bin = [](const QList<PuzzleQueueEntry>& entries) {
        // Made an array explicitly, because a default-constructed JSON value is null and would be
        // written as such for an empty list.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const PuzzleQueueEntry& e : entries) list.push_back(e.toJson());
        return QByteArray::fromStdString(list.dump());
    };
    QDir().mkpath(docs.data() + "/queues");
    docs.write("queues/queue_0_0_3.json", bin({entry(relabelled(false), SudokuDifficulty::moderate),
                                               entry(puzzleB(), SudokuDifficulty::moderate)}));
    docs.write("queues/queue_0_0_5.json", bin({entry(puzzleA(), SudokuDifficulty::hard)}));
    PuzzleQueueStore queues;
    queues.setAssetPath({});
    ASSERT_TRUE(waitFor(queues.load()).ok());
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()));
    ASSERT_TRUE(store.save(game(uuid(1), puzzleB())));

    QFuture<DuplicateRepairOutcome> run = runDuplicateRepairOnce(queues, store);
    const DuplicateRepairOutcome outcome = waitFor(run);
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    // Puzzle B goes from 0_0_3 because the album has it, and puzzle A goes from 0_0_5 because
    // 0_0_3 keeps its copy.
    EXPECT_EQ(outcome.plan->queueRemoved, 2);
    // The files are read below, so pending writes have to reach the disk first.
    queues.waitForWrites();
    EXPECT_EQ(queues.depth("0_0_3"), 1);
    EXPECT_EQ(queues.depth("0_0_5"), 0);
    const auto onDisk = nlohmann::ordered_json::parse(docs.read("queues/queue_0_0_3.json").toStdString());
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(PuzzleQueueEntry::fromJson(onDisk[0])->puzzleBytes, relabelled(false));
    EXPECT_EQ(RepairLedger::read()[RepairLedger::kDedupeKey]["queueRemoved"], 2);
    // The same pair again: the same result, nothing run twice.
    EXPECT_TRUE(runDuplicateRepairOnce(queues, store).isFinished());
}

// Figures of the album's storage pieces:
// - the time to draw one board picture (median and max over 300 games of
//   17-clue puzzles with answers and pencil marks, square and X);
// - the pixel memory of a full thumbnail cache and the time to fill it;
// - the time of a duplicate repair over an album of 500 games (50 of them
//   copies) and 40 bins of 10 queued puzzles: the plan alone, then the whole
//   first run (deletes and ledger write included).
//
//   build/bin/bench_album
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_data.h"
#include "puzzle_bytes_fixture.h"
#include "storage/DataPaths.h"
#include "storage/DuplicateRepair.h"
#include "storage/SavedGameStore.h"
#include "storage/ThumbnailCache.h"

namespace {

template <typename T>
T waitFor(QFuture<T> future) {
    while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.result();
}

// A game of the puzzle with a third of its open cells answered and a third
// in pencil mode with marks.
SavedGame gameOf(const std::string& clues, int n) {
    SavedGame g;
    g.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    g.created = Timestamp::fromDateTime(QDateTime::currentDateTime().addSecs(-n));
    g.difficulty = SudokuDifficulty::hard;
    g.adjType = n % 2 ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
    g.puzzleBytes = makePuzzleBytes(clues.c_str());
    g.colorMap = {0, 1, 2, 3, 0, 1, 2, 3, 0};
    for (int i = 0; i < 81; ++i) {
        if (clues[static_cast<size_t>(i)] != '0') continue;
        if (i % 3 == 0) putField(g.puzzleBytes, i, PuzzleBytes::kAnswerOffset, 1 + (i % 9));
        if (i % 3 == 1) {
            putField(g.puzzleBytes, i, PuzzleBytes::kSmallOffset, 1);
            putField(g.puzzleBytes, i, PuzzleBytes::kMarksOffset, 0x2AA);
        }
    }
    return g;
}

class BenchQueues : public RepairableQueues {
public:
    QueueBins store;
    bool loaded() const override { return true; }
    int prefilledCount() const override { return 0; }
    QueueBins bins() const override { return store; }
    QFuture<StoreResult> replaceBins(const QueueBins&) override {
        return QtFuture::makeReadyFuture(StoreResult::success());
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<std::string> puzzles = load_sudoku17_lines(600);
    if (puzzles.size() < 50) {
        std::fprintf(stderr, "too few puzzles\n");
        return 1;
    }

    // Render times.
    std::vector<SavedGame> games;
    for (int i = 0; i < 300; ++i) games.push_back(gameOf(puzzles[static_cast<size_t>(i) % puzzles.size()], i));
    ThumbnailCache::drawGame(games[0], {});  // fonts warm
    std::vector<double> ms;
    for (const SavedGame& g : games) {
        QElapsedTimer t;
        t.start();
        const ThumbnailImage r = ThumbnailCache::drawGame(g, {});
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok()) {
            std::fprintf(stderr, "render failed: %s\n", qPrintable(r.error));
            return 1;
        }
    }
    std::printf("thumbnail render: median %.2f ms, max %.2f ms over %zu games\n", median(ms),
                *std::max_element(ms.begin(), ms.end()), ms.size());

    // A full cache.
    {
        ThumbnailCache cache;
        QElapsedTimer t;
        t.start();
        QList<QFuture<ThumbnailImage>> pending;
        for (int i = 0; i < ThumbnailCache::kCapacity; ++i) pending.push_back(cache.get(games[static_cast<size_t>(i)]));
        for (const auto& f : pending) waitFor(f);
        const double fillMs = t.nsecsElapsed() / 1e6;
        std::printf("thumbnail cache: %d pictures, %.1f MiB of pixels, filled in %.0f ms\n", cache.keptCount(),
                    cache.keptBytes() / (1024.0 * 1024.0), fillMs);
    }

    // Duplicate repair over 500 games.
    QTemporaryDir dir;
    DataPaths::setDocumentsDirOverride(dir.path());
    {
        SavedGameStore store;
        waitFor(store.load());
        for (int i = 0; i < 500; ++i) {
            // Games 450..499 repeat puzzles 0..49.
            SavedGame g;
            g.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            g.created = Timestamp::fromDateTime(QDateTime::currentDateTime().addSecs(-i));
            g.difficulty = SudokuDifficulty::hard;
            g.puzzleBytes = makePuzzleBytes(puzzles[static_cast<size_t>(i < 450 ? i : i - 450) % puzzles.size()].c_str());
            g.colorMap = {0, 1, 2, 3, 0, 1, 2, 3, 0};
            if (!store.save(g)) return 1;
        }
        BenchQueues queues;
        for (int k = 0; k < 40; ++k) {
            QList<PuzzleQueueEntry> bin;
            for (int j = 0; j < 10; ++j) {
                const size_t p = static_cast<size_t>((k * 10 + j) * 7 % 500) % puzzles.size();
                bin.push_back({makePuzzleBytes(puzzles[p].c_str()), {0, 1, 2, 3, 0, 1, 2, 3, 0}, SudokuMapType::square,
                               SudokuAdjType::normal, static_cast<SudokuDifficulty>(k % 10)});
            }
            queues.store.push_back({QStringLiteral("0_0_%1#%2").arg(k % 10).arg(k), bin});
        }
        QElapsedTimer t;
        t.start();
        const DuplicateRepairPlan plan = planDuplicateRepair(queues.store, {}, store.games(), false);
        const double planMs = t.nsecsElapsed() / 1e6;
        t.restart();
        const DuplicateRepairOutcome outcome = waitFor(runDuplicateRepair(queues, store));
        const double runMs = t.nsecsElapsed() / 1e6;
        if (!outcome.ok() || !outcome.plan) return 1;
        std::printf("duplicate repair over 500 games and 400 queued: plan %.1f ms, whole run %.1f ms "
                    "(%lld album copies and %d queued entries removed)\n",
                    planMs, runMs, static_cast<long long>(plan.albumRemovals.size()), plan.queueRemoved);
    }
    DataPaths::setDocumentsDirOverride({});
    return 0;
}

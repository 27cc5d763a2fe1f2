// Time to load an album of saved games (500 unless told): the store's whole
// load (listing, reading and decoding off the UI thread, merge and sort) into
// a fresh store. Each game carries a full puzzle image and, in the second
// set, an undo history (20 steps unless told), as a game in progress does.
// Then the time to open one game: its file read again with its history.
//
//   build/bin/bench_storage_load [--games N] [--undo N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_games.h"
#include "storage/DataPaths.h"
#include "storage/SavedGameStore.h"

namespace {

int kGames = 500;

void fillAlbum(int undoSteps) {
    SavedGameStore store;
    QRandomGenerator random(7);
    for (int i = 0; i < kGames; ++i) {
        SavedGame g;
        g.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        g.created = Timestamp::fromDateTime(QDateTime::currentDateTime().addSecs(-i * 60));
        g.difficulty = static_cast<SudokuDifficulty>(i % 10);
        g.puzzleBytes = midPlayBytes(random);
        g.colorMap = {0, 1, 2, 3, 0, 1, 2, 3, 0};
        g.distance = 40;
        g.elapsedSeconds = i;
        for (int s = 0; s < undoSteps; ++s) g.undoStack.push_back(undoStepOf(g.puzzleBytes, s));
        if (!store.save(g)) std::abort();
    }
}

double loadMilliseconds(std::vector<double>* opens = nullptr) {
    SavedGameStore store;
    QElapsedTimer timer;
    timer.start();
    QFuture<StoreResult> f = store.load();
    // Waits in the event loop, as the app does: a polling loop would take a
    // core from the readers.
    QEventLoop loop;
    f.then(&loop, [&loop](const StoreResult&) { loop.quit(); });
    if (!f.isFinished()) loop.exec();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (store.games().size() != kGames) std::abort();
    if (opens) {
        QRandomGenerator random(11);
        for (int i = 0; i < 50; ++i) {
            const SavedGame& g = store.games()[static_cast<qsizetype>(random.bounded(kGames))];
            QElapsedTimer open;
            open.start();
            const auto full = store.gameWithHistory(g.uuid);
            opens->push_back(static_cast<double>(open.nsecsElapsed()) / 1e6);
            if (!full || full->undoStack.size() != g.undoCount()) std::abort();
        }
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int undo = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (QByteArray(argv[i]) == "--games") kGames = std::max(1, atoi(argv[i + 1]));
        if (QByteArray(argv[i]) == "--undo") undo = std::max(0, atoi(argv[i + 1]));
    }
    for (const int undoSteps : {0, undo}) {
        QTemporaryDir documents;
        DataPaths::setDocumentsDirOverride(documents.path());
        fillAlbum(undoSteps);
        std::vector<double> runs, opens;
        for (int r = 0; r < 5; ++r) runs.push_back(loadMilliseconds(undoSteps ? &opens : nullptr));
        std::sort(runs.begin(), runs.end());
        std::printf("load of %d saved games with %2d undo steps each: median %.1f ms (best %.1f ms, %d runs)\n", kGames,
                    undoSteps, runs[runs.size() / 2], runs.front(), static_cast<int>(runs.size()));
        if (!opens.empty()) {
            std::sort(opens.begin(), opens.end());
            std::printf("open one game with its %d undo steps: median %.2f ms, max %.2f ms (%d opens; goal <= 50)\n",
                        undoSteps, opens[opens.size() / 2], opens.back(), static_cast<int>(opens.size()));
        }
    }
    return 0;
}

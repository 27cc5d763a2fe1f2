// Time to load an album of 500 saved games: the store's whole load (listing,
// reading and decoding off the UI thread, merge and sort) into a fresh store.
// Each game carries a full puzzle image and, in the second set, an undo
// history of 20 steps, as a game in progress does.
//
//   build/bin/bench_storage_load
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "storage/DataPaths.h"
#include "storage/SavedGameStore.h"

namespace {

constexpr int kGames = 500;

void fillAlbum(int undoSteps) {
    SavedGameStore store;
    QRandomGenerator random(7);
    for (int i = 0; i < kGames; ++i) {
        SavedGame g;
        g.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        g.created = Timestamp::fromDateTime(QDateTime::currentDateTime().addSecs(-i * 60));
        g.difficulty = static_cast<SudokuDifficulty>(i % 10);
        g.puzzleBytes = QByteArray(5184, '\0');
        for (char& c : g.puzzleBytes) c = static_cast<char>(random.bounded(16));
        g.colorMap = {0, 1, 2, 3, 0, 1, 2, 3, 0};
        g.distance = 40;
        g.elapsedSeconds = i;
        for (int s = 0; s < undoSteps; ++s) g.undoStack.push_back(UndoEntry{g.puzzleBytes, s, SudokuMarker::pen, false, false});
        if (!store.save(g)) std::abort();
    }
}

double loadMilliseconds() {
    SavedGameStore store;
    QElapsedTimer timer;
    timer.start();
    QFuture<StoreResult> f = store.load();
    while (!f.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (store.games().size() != kGames) std::abort();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const int undoSteps : {0, 20}) {
        QTemporaryDir documents;
        DataPaths::setDocumentsDirOverride(documents.path());
        fillAlbum(undoSteps);
        std::vector<double> runs;
        for (int r = 0; r < 5; ++r) runs.push_back(loadMilliseconds());
        std::sort(runs.begin(), runs.end());
        std::printf("load of %d saved games with %2d undo steps each: median %.1f ms (best %.1f ms, %d runs)\n", kGames,
                    undoSteps, runs[runs.size() / 2], runs.front(), static_cast<int>(runs.size()));
    }
    return 0;
}

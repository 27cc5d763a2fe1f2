// One scroll step of the album's card grid with 500 games in one section,
// thumbnails cached: the time from moving the scroll position to the grid's
// repainted frame (cards of new rows made, every card in view painted).
// Prints the median and the worst step in milliseconds.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/PuzzleEngine.h"
#include "storage/DataPaths.h"
#include "storage/PuzzleQueueStore.h"
#include "storage/QueueGames.h"
#include "storage/ThumbnailCache.h"
#include "widgets/GameGrid.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    DataPaths::setDocumentsDirOverride(dir.path());
    PuzzleQueueStore queues;
    auto loading = queues.load();
    while (!loading.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto entry = queues.dequeue(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard);
    if (!entry) {
        std::fprintf(stderr, "no queued puzzle\n");
        return 1;
    }
    QList<SavedGame> games;
    for (int i = 0; i < 500; ++i) {
        auto g = savedGameFromEntry(*entry, QStringLiteral("game-%1").arg(i));
        if (!g) return 1;
        g->distance = 40 + i % 20;
        games.append(*g);
    }
    PuzzleEngine engine;
    ThumbnailCache cache;
    GameGrid grid(&engine, cache);
    grid.resize(1280 - 460, 800 - 56);
    grid.setGames(games, games[3].uuid);
    grid.show();
    // Cached pictures: one pass over the whole grid warms the cache with what each step shows.
    const int max = grid.verticalScrollBar()->maximum();
    const int step = 40;
    std::vector<double> ms;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y <= max; y += step) {
            QElapsedTimer t;
            t.start();
            grid.verticalScrollBar()->setValue(y);
            grid.viewport()->repaint();
            const double elapsed = t.nsecsElapsed() / 1e6;
            if (pass == 1) ms.push_back(elapsed);
            // Let pictures land between steps, as frames would.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (pass == 0) {
                QList<SavedGame> visible;
                for (const SavedGame& g : games)
                    if (grid.card(g.uuid)) visible.append(g);
                for (const SavedGame& g : visible) {
                    auto f = cache.get(g);
                    while (!f.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
                }
            }
        }
        grid.verticalScrollBar()->setValue(0);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("album grid scroll step, 500 games, %d px steps: median %.2f ms, worst %.2f ms over %zu steps\n", step,
                ms[ms.size() / 2], ms.back(), ms.size());
    return 0;
}

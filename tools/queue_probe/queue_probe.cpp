// Runs the puzzle queue store and its workers in a temporary documents
// folder for a while and prints every kind's depth against its target every
// few seconds, then when each kind and all 40 reached their target, and
// stops the workers cleanly.
//
//   queue_probe --seconds N [--interval S] [--no-asset] [--verbose]
//
// --no-asset starts from empty bins (the shipped asset is left out), which
// measures how long the workers take to fill every bin.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "services/GroupMapInstaller.h"
#include "storage/DataPaths.h"
#include "storage/PuzzleQueueStore.h"

namespace {

// Written only while main parses its arguments, before quietHandler is installed, so later log
// calls from other threads just read it.
bool verbose = false;

// Qt's log output goes to stderr, which leaves stdout to the depth tables and the summary.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (!verbose && type == QtDebugMsg) return;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int usage() {
    std::fprintf(stderr, "usage: queue_probe --seconds N [--interval S] [--no-asset] [--verbose]\n");
    return 2;
}

}  // namespace

// Exits with 2 for bad arguments and 1 when setup or loading fails. A run that misses its targets
// still exits with 0, so the result has to be read from the output.
int main(int argc, char** argv) {
    int seconds = -1;
    int interval = 5;
    bool noAsset = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An option given last without its value fails the i + 1 < argc test and falls through to
        // usage().
        if (!std::strcmp(a, "--seconds") && i + 1 < argc) seconds = std::atoi(argv[++i]);
        else if (!std::strcmp(a, "--interval") && i + 1 < argc) interval = std::atoi(argv[++i]);
        else if (!std::strcmp(a, "--no-asset")) noAsset = true;
        else if (!std::strcmp(a, "--verbose")) verbose = true;
        else return usage();
    }
    // Catches a missing --seconds through its initial -1, and text that is not a number, for which
    // atoi gives 0.
    if (seconds <= 0 || interval <= 0) return usage();

    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietHandler);
    QTemporaryDir temp;
    if (!temp.isValid()) {
        std::fprintf(stderr, "queue_probe: no temporary folder\n");
        return 1;
    }
    // Must come before the store is created, so that its files land in the temporary folder.
    DataPaths::setDocumentsDirOverride(temp.path() + QStringLiteral("/documents"));
    if (!groupmaps::initGroupMaps(temp.path() + QStringLiteral("/support"))) {
        std::fprintf(stderr, "queue_probe: the engine or its group maps could not be set up\n");
        return 1;
    }

    auto* store = new PuzzleQueueStore;
    if (noAsset) store->setAssetPath({});
    // Events are pumped while loading runs, and the result is read only once it has finished.
    const auto loaded = store->load();
    while (!loaded.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!loaded.result().ok()) {
        std::fprintf(stderr, "queue_probe: load failed: %s\n", qPrintable(loaded.result().error));
        return 1;
    }
    std::printf("queue_probe: %s, %d entries loaded, %d seconds, %d workers at most\n",
                noAsset ? "no asset (empty bins)" : "with the shipped asset", [&] {
                    int n = 0;
                    for (const auto& [key, entries] : store->bins()) n += static_cast<int>(entries.size());
                    return n;
                }(), seconds, PuzzleQueueStore::kMaxActiveWorkers);

    const auto& kinds = allPuzzleKinds();
    std::array<double, kKindCount> reachedAt;
    // A negative time means "not reached yet"; both check and the final sort rely on it.
    reachedAt.fill(-1);
    double allAt = -1;

    QElapsedTimer clock;
    clock.start();
    // Keeps the first time each kind was seen full, even if its depth falls again later. allAt
    // needs every kind full in the same pass, so it can stay -1 although each kind has a time of
    // its own.
    const auto check = [&] {
        const double t = clock.elapsed() / 1000.0;
        bool all = true;
        for (int i = 0; i < kKindCount; ++i) {
            const PuzzleKind& k = kinds[static_cast<size_t>(i)];
            const bool full = store->depth(k.key()) >= PuzzleQueueStore::desiredDepth(k);
            if (full && reachedAt[static_cast<size_t>(i)] < 0) reachedAt[static_cast<size_t>(i)] = t;
            all = all && full;
        }
        if (all && allAt < 0) {
            allAt = t;
            std::printf("queue_probe: all 40 bins at their desired depth after %.1f s\n", t);
            std::fflush(stdout);
        }
    };
    const auto print = [&] {
        const double t = clock.elapsed() / 1000.0;
        std::printf("t=%6.1f s  active %d\n", t, store->activeWorkers());
        // Four rows of ten kinds: row 2, d 3 shows index 23 under the label 1_0.
        for (int row = 0; row < 4; ++row) {
            std::printf("  %d_%d:", row / 2, row % 2);
            for (int d = 0; d < 10; ++d) {
                const PuzzleKind& k = kinds[static_cast<size_t>(row * 10 + d)];
                std::printf(" %2d/%-2d", store->depth(k.key()), PuzzleQueueStore::desiredDepth(k));
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    };

    QTimer checker;
    QObject::connect(&checker, &QTimer::timeout, check);
    // Polling every 100 ms limits how exact the reported times are. Both timers fire on the main
    // thread inside app.exec(), so the lambdas share reachedAt and allAt without a lock.
    checker.start(100);
    QTimer printer;
    QObject::connect(&printer, &QTimer::timeout, print);
    printer.start(interval * 1000);
    // Called before the workers start, so bins the load already filled count as reached at about 0
    // s.
    check();
    print();

    const StoreResult started = store->startWorkers();
    if (!started.ok()) std::fprintf(stderr, "queue_probe: %s\n", qPrintable(started.error));
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    checker.stop();
    printer.stop();
    // Picks up bins filled since the last tick, before the times are sorted.
    check();
    print();

    std::vector<int> order;
    for (int i = 0; i < kKindCount; ++i) order.push_back(i);
    // Slowest first, with 1e18 standing in for "not reached": times 4.2, -1 and 9.0 come out as
    // -1, 9.0, 4.2.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const double ta = reachedAt[static_cast<size_t>(a)] < 0 ? 1e18 : reachedAt[static_cast<size_t>(a)];
        const double tb = reachedAt[static_cast<size_t>(b)] < 0 ? 1e18 : reachedAt[static_cast<size_t>(b)];
        return ta > tb;
    });
    std::printf("queue_probe: slowest kinds:");
    for (int j = 0; j < 6; ++j) {
        const int i = order[static_cast<size_t>(j)];
        const double t = reachedAt[static_cast<size_t>(i)];
        const PuzzleKind& k = kinds[static_cast<size_t>(i)];
        if (t < 0)
            std::printf(" %s (not reached, %d/%d)", qPrintable(k.key()), store->depth(k.key()),
                        PuzzleQueueStore::desiredDepth(k));
        else std::printf(" %s (%.1f s)", qPrintable(k.key()), t);
    }
    std::printf("\n");
    if (allAt < 0) std::printf("queue_probe: not every bin reached its desired depth in %d s\n", seconds);

    QElapsedTimer stopping;
    stopping.start();
    // The timing covers both the stop request and the delete. The store goes before temp leaves
    // scope, so pending writes finish while their folder still exists.
    store->stopWorkers();
    delete store;  // joins the worker threads and waits for the queue-file writes
    std::printf("queue_probe: stopped in %lld ms\n", static_cast<long long>(stopping.elapsed()));
    return 0;
}

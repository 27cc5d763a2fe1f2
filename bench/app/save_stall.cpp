// What saving costs the UI thread while a player enters digits, and what a
// huge paste on the import screen costs it.
//
//   bench_save_stall [undo entries (default 500)] [digits (default 50)]
//
// A game of that many undo entries is open on the play screen (offscreen);
// a digit or mark goes in every 200 ms, and the screen saves as it does in
// play, about 2 s after a change. Printed: each UI-thread stretch in which an
// autosave ran (an upper bound: it includes whatever else that turn did),
// next to the cost of the same save written on the UI thread; then the UI
// thread's time for a 10 MB paste of no format and for a 1 MB game file.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/PuzzleEngine.h"
#include "game_test_helpers.h"
#include "l10n/LocalizationHolder.h"
#include "screens/InstallParts.h"
#include "screens/import/ImportModel.h"
#include "screens/import/ImportScreen.h"
#include "screens/play/GameScreen.h"
#include "services/AppContext.h"
#include "services/GroupMapInstaller.h"
#include "services/SoundService.h"
#include "storage/AppSettings.h"
#include "storage/DataPaths.h"
#include "storage/GameSnapshot.h"
#include "storage/SavedGameStore.h"

namespace {


void report(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%-52s no samples\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s n=%3zu  median %7.2f ms  max %7.2f ms\n", what, ms.size(), ms[ms.size() / 2], ms.back());
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int undoEntries = argc > 1 ? std::atoi(argv[1]) : 500;
    const int digits = argc > 2 ? std::atoi(argv[2]) : 50;
    QTemporaryDir docs;
    DataPaths::setDocumentsDirOverride(docs.path());
    SoundService::replaceForTests([] { return QtFuture::makeReadyFuture(false); }, {});
    if (!groupmaps::initGroupMaps()) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    AppContext context;
    context.localization().setLanguage("en");
    context.settings().markLoaded();
    installAppParts(context);
    SavedGameStore& store = context.savedGameStore();
    QElapsedTimer load;
    load.start();
    while (!store.load().isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    PuzzleEngine& engine = context.engine();
    if (!loadClues(engine, kSeventeenClues)) {
        std::fprintf(stderr, "the puzzle did not load\n");
        return 1;
    }
    std::vector<int> open;
    for (int i = 0; i < 81; ++i)
        if (kSeventeenClues[i] == '0' || kSeventeenClues[i] == '.') open.push_back(i);
    for (int i = 0; engine.undoStack().size() < undoEntries; ++i)
        engine.toggleElimBit(open[size_t(i) % open.size()], 1 + i % 9);
    const SavedGame game = savedGameOf(engine, QStringLiteral("3d9b6f0e-5a41-4c2a-9d8e-7b6a5c4d3e2f"));
    store.save(game);

    // What the same save costs written on the UI thread.
    std::vector<double> onUiThread;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        store.save(entryFromEngine(engine, game, *engine.snapshotBytes()));
        onUiThread.push_back(msSince(t));
    }

    GameScreen screen(context, engine, std::nullopt, game, {}, nullptr);
    screen.resize(390, 844);
    screen.show();
    QCoreApplication::processEvents();
    std::vector<double> saveTurns, otherTurns;
    // A save hands its record to the store, which notifies at once.
    bool saved = false;
    QObject::connect(&store, &SavedGameStore::changed, [&saved] { saved = true; });
    QElapsedTimer clock;
    clock.start();
    qint64 nextMove = 0;
    int made = 0;
    const qint64 end = qint64(digits) * 200 + 2600;
    while (clock.elapsed() < end) {
        if (made < digits && clock.elapsed() >= nextMove) {
            const int cell = open[size_t(made) % open.size()];
            engine.selectCell(cell);
            engine.toggleElimBit(cell, 1 + made % 9);
            ++made;
            nextMove += 200;
        }
        saved = false;
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms = msSince(turn);
        (saved ? saveTurns : otherTurns).push_back(ms);
        QThread::usleep(500);
    }
    store.flush();
    std::printf("game of %lld undo entries, %d moves at 5 a second:\n", static_cast<long long>(undoEntries), made);
    report("  save written on the UI thread (before)", onUiThread);
    report("  UI-thread turn with an autosave (now)", saveTurns);
    report("  UI-thread turn without one", otherTurns);

    // A paste of 10 MB of no format, and of a 1 MB game file, on the import screen.
    for (const bool gameFile : {false, true}) {
        QString text;
        if (gameFile) {
            SavedGame big = game;
            big.uuid = QStringLiteral("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
            big.undoStack = big.undoStack.mid(0, 150);
            text = QString::fromUtf8(big.toJsonText());
        } else {
            text = QString(10 * 1024 * 1024, u'7');
        }
        ImportScreen import(context);
        import.resize(390, 844);
        import.show();
        QCoreApplication::processEvents();
        QApplication::clipboard()->setText(text);
        QElapsedTimer t;
        t.start();
        import.pasteFromClipboard();
        QCoreApplication::processEvents();
        const double uiMs = msSince(t);
        QElapsedTimer total;
        total.start();
        while (import.model().parsing()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::printf("%-52s UI thread %7.2f ms, read in the background %7.2f ms more, %s\n",
                    gameFile ? "paste of a game file of 1 MB:" : "paste of 10 MB of no format:", uiMs, msSince(total),
                    import.model().importable() ? "importable" : "refused");
    }
    return 0;
}

// Test helper: the play screen over a saved game, with a move every 100 ms
// as long as the puzzle has open cells. After each move it prints
// "move <undo entries> <ms since the epoch>". Signals end it the way they
// end the app (the game is saved, then the app quits), after which it prints
// "quit". The kill test kills it at random moments and compares what was
// saved with the moves made.
//
//   play_kill_loop <documents folder>
#include <QDateTime>
#include <QTimer>

#include <cstdio>

#include "game_test_helpers.h"
#include "platform/SessionEnd.h"
#include "screens/play/GameScreen.h"
#include "services/AppContext.h"
#include "services/MorvikApplication.h"
#include "services/SoundService.h"
#include "storage/AppSettings.h"
#include "storage/DataPaths.h"
#include "storage/GameSnapshot.h"
#include "storage/SavedGameStore.h"
#include "l10n/LocalizationHolder.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    MorvikApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: play_kill_loop <documents folder>\n");
        return 2;
    }
    DataPaths::setDocumentsDirOverride(QString::fromLocal8Bit(argv[1]));
    SoundService::replaceForTests([] { return QtFuture::makeReadyFuture(false); }, {});
    SessionEnd::instance().install();
    AppContext context;
    context.localization().setLanguage("en");
    context.settings().markLoaded();

    PuzzleEngine engine;
    if (!loadClues(engine, kSeventeenClues)) {
        std::fprintf(stderr, "the puzzle did not load\n");
        return 1;
    }
    const SavedGame game = savedGameOf(engine, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    if (!context.savedGameStore().save(game)) {
        std::fprintf(stderr, "the game was not saved\n");
        return 1;
    }
    GameScreen screen(context, engine, std::nullopt, game, {}, nullptr);
    screen.resize(390, 844);
    screen.show();

    std::vector<int> open;
    for (int i = 0; i < 81; ++i)
        if (kSeventeenClues[i] == '0' || kSeventeenClues[i] == '.') open.push_back(i);
    // The last cells stay open: a solved puzzle would start the win animation.
    open.resize(open.size() - 2);
    size_t next = 0;
    QTimer moves;
    moves.setInterval(100);
    QObject::connect(&moves, &QTimer::timeout, [&] {
        if (next >= open.size()) return moves.stop();
        const int cell = open[next++];
        engine.selectCell(cell);
        engine.setUserAnswer(cell, solutionDigit(cell));
        std::printf("move %lld %lld\n", static_cast<long long>(engine.undoStack().size()),
                    static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
    });
    moves.start();
    const int status = app.exec();
    std::printf("quit\n");
    std::fflush(stdout);
    return status;
}

// The play screen in a process of its own, making a move every 100 ms, is
// killed at random moments: with kill -9 the saved game may lag by the
// autosave delay at most; with SIGTERM (logout, shutdown) every move is saved.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <cstdio>

#include "screens/play/GameScreen.h"
#include "storage/SavedGame.h"
#include "storage_test_helpers.h"

namespace {

const QString kGameFile = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e.mvkjson");

int roundCount(int fallback) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MORVIK_PLAY_KILL_COUNT", &ok);
    return ok && n > 0 ? n : fallback;
}

struct Move {
    qint64 undo;
    qint64 at;
};

struct Round {
    QList<Move> moves;
    bool quit = false;
    qint64 saved = -1;  // undo entries in the saved game
};

// Starts the helper, lets it play for `playMs` after its first move, then
// sends `signal` and reads what it printed and what it saved.
Round playAndStop(const TempDocuments& docs, int playMs, int signal, qint64* stoppedAt) {
    Round round;
    QProcess child;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/play_kill_loop"), {docs.documents()});
    if (!child.waitForStarted(30000) || !child.waitForReadyRead(30000)) return round;
    QThread::msleep(static_cast<unsigned long>(playMs));
    *stoppedAt = QDateTime::currentMSecsSinceEpoch();
    ::kill(static_cast<pid_t>(child.processId()), signal);
    child.waitForFinished(30000);
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "move") round.moves.push_back({parts[1].toLongLong(), parts[2].toLongLong()});
        if (line == "quit") round.quit = true;
    }
    if (const auto game = SavedGame::fromJsonText(docs.read(kGameFile))) round.saved = game->undoStack.size();
    return round;
}

}  // namespace

TEST(StoragePlayKill, AKilledGameIsAtMostTheAutosaveDelayBehind) {
    QRandomGenerator random(20261217);
    const int rounds = roundCount(16);
    qint64 worstLag = 0;
    for (int r = 0; r < rounds; ++r) {
        TempDocuments docs;
        qint64 killedAt = 0;
        const Round round = playAndStop(docs, 300 + static_cast<int>(random.bounded(4000)), SIGKILL, &killedAt);
        ASSERT_FALSE(round.moves.isEmpty()) << "round " << r;
        ASSERT_GE(round.saved, 0) << "round " << r << ": the game file does not read";
        // Every move made longer ago than the delay (and a little time for
        // the write itself) is on disk.
        const qint64 due = killedAt - GameScreen::kAutosaveMs - 300;
        for (const Move& m : round.moves)
            if (m.at <= due) EXPECT_GE(round.saved, m.undo) << "round " << r << ": a move " << killedAt - m.at << " ms old was lost";
        for (const Move& m : round.moves)
            if (m.undo > round.saved) {
                worstLag = std::max(worstLag, killedAt - m.at);
                break;
            }
    }
    std::printf("%d kills; the oldest unsaved move was %lld ms old\n", rounds, static_cast<long long>(worstLag));
}

TEST(StoragePlayKill, EndingSignalsSaveEveryMove) {
    QRandomGenerator random(17);
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        TempDocuments docs;
        qint64 stoppedAt = 0;
        const Round round = playAndStop(docs, 200 + static_cast<int>(random.bounded(1500)), signal, &stoppedAt);
        ASSERT_FALSE(round.moves.isEmpty()) << signal;
        EXPECT_TRUE(round.quit) << "signal " << signal << " did not end the app cleanly";
        EXPECT_EQ(round.saved, round.moves.back().undo) << "signal " << signal;
    }
}

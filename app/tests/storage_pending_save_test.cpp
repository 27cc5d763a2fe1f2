// A save that fails is kept until it is written: the disk fills (or turns
// read-only) during play, the player switches games and goes back, the disk
// recovers, and a SIGTERM ends the app: every move is on disk. The player is
// told once that play is not being saved and once that it is again. Saves of
// the live game run on the store's writer thread.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <csignal>

#include "game/PuzzleEngine.h"
#include "game_test_helpers.h"
#include "l10n/LocalizationHolder.h"
#include "platform/SessionEnd.h"
#include "screens/play/GameScreen.h"
#include "services/AppContext.h"
#include "services/SoundService.h"
#include "storage/AlbumSession.h"
#include "storage/AppSettings.h"
#include "storage/GameSnapshot.h"
#include "storage/SavedGameStore.h"
#include "storage_test_helpers.h"
#include "frame_test_helpers.h"
#include "tiny_disk.h"

namespace {

enum class Trouble { fullDisk, readOnly };

struct Case {
    Trouble trouble;
    int uuidLength;  // 36 for a uuid; 241 makes a 249-byte file name
};

std::optional<SavedGame> onDisk(const TinyDisk& disk, const QString& uuid) {
    QFile f(disk.data() + u'/' + uuid + QStringLiteral(".mvkjson"));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return SavedGame::fromJsonText(f.readAll());
}

class PendingSave : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(PendingSave, EveryMoveReachesTheDiskThroughASwitchAndASigterm) {
    const Case c = GetParam();
    TinyDisk disk(2048);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    SoundService::replaceForTests([] { return QtFuture::makeReadyFuture(false); }, {});
    SessionEnd::instance().install();
    SessionEnd::instance().setQuitAction([] {});
    auto context = std::make_unique<AppContext>();
    context->localization().setLanguage("en");
    context->settings().markLoaded();
    SavedGameStore& store = context->savedGameStore();
    ASSERT_TRUE(waitFor(store.load()).ok());
    QSignalSpy failed(&store, &SavedGameStore::savingFailed);
    QSignalSpy resumed(&store, &SavedGameStore::savingResumed);

    PuzzleEngine& engine = context->engine();
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    const QString uuidA = QString(c.uuidLength - 1, u'a') + u'1';
    const SavedGame a = savedGameOf(engine, uuidA);
    const SavedGame b = savedGameOf(engine, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    ASSERT_TRUE(store.save(a).ok());
    ASSERT_TRUE(store.save(b).ok());
    AlbumSession& album = context->album();
    ASSERT_TRUE(waitFor(album.open(a)).ok());

    auto screen = std::make_unique<GameScreen>(*context, engine, std::nullopt, *album.openGame(), nullptr, nullptr);
    if (c.trouble == Trouble::fullDisk) disk.fill();
    else ASSERT_TRUE(disk.setReadOnly(true));
    std::vector<int> open;
    for (int i = 0; i < 81 && open.size() < 5; ++i)
        if (kSeventeenClues[i] == '0' || kSeventeenClues[i] == '.') open.push_back(i);
    for (int cell : open) {
        engine.selectCell(cell);
        engine.setUserAnswer(cell, solutionDigit(cell));
    }
    const qsizetype moves = engine.undoStack().size();
    screen->autosave();
    EXPECT_TRUE(store.isUnsaved(uuidA));
    EXPECT_EQ(failed.count(), 1);
    // The player switches games (and the play screen goes), then goes back:
    // nothing is dropped, and no second "not saved" message comes.
    screen->settle();
    screen.reset();
    ASSERT_TRUE(waitFor(album.open(b)).ok());
    ASSERT_TRUE(waitFor(album.leave()).ok());
    EXPECT_TRUE(store.isUnsaved(uuidA));
    EXPECT_EQ(failed.count(), 1);
    // The album shows the game as it was played, and opening it gives the
    // moves back even though the file does not have them yet.
    EXPECT_EQ(store.findGame(uuidA)->undoCount(), moves);
    EXPECT_EQ(store.gameWithHistory(uuidA)->undoStack.size(), moves);

    if (c.trouble == Trouble::fullDisk) disk.unfill();
    else ASSERT_TRUE(disk.setReadOnly(false));
    ::raise(SIGTERM);
    for (int i = 0; i < 200 && store.hasUnsaved(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(store.hasUnsaved());
    const auto saved = onDisk(disk, uuidA);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->undoStack.size(), moves);
    EXPECT_EQ(resumed.count(), 1);
    context.reset();
}

INSTANTIATE_TEST_SUITE_P(Troubles, PendingSave,
                         ::testing::Values(Case{Trouble::fullDisk, 36}, Case{Trouble::readOnly, 36},
                                           Case{Trouble::fullDisk, 241}),
                         [](const auto& info) {
                             return std::string(info.param.trouble == Trouble::fullDisk ? "FullDisk" : "ReadOnly") +
                                    (info.param.uuidLength > 36 ? "LongName" : "");
                         });

TEST(PendingSaveRetry, AHeldSaveIsWrittenByTheRetryTimerAlone) {
    TinyDisk disk(1024);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()).ok());
    SavedGame game = makeGame(QStringLiteral("r"));
    ASSERT_TRUE(store.save(game).ok());
    QSignalSpy failed(&store, &SavedGameStore::savingFailed);
    QSignalSpy resumed(&store, &SavedGameStore::savingResumed);
    ASSERT_TRUE(disk.setReadOnly(true));
    for (int i = 1; i <= 3; ++i) {
        game.elapsedSeconds = i;
        ASSERT_TRUE(store.saveLater(game).ok());
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(spinUntil([&] { return failed.count() > 0; }, 5000));
    ASSERT_TRUE(disk.setReadOnly(false));
    ASSERT_TRUE(spinUntil([&] { return resumed.count() > 0; }, SavedGameStore::kRetryMs * 3));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(store.hasUnsaved());
    const auto saved = onDisk(disk, QStringLiteral("r"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->elapsedSeconds, 3);  // the newest record, not an older one
}

TEST(PendingSaveOrder, BackgroundSavesKeepTheirOrderAndADeleteEndsThem) {
    TempDocuments docs;
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()).ok());
    SavedGame game = makeGame(QStringLiteral("o"));
    for (int i = 0; i < 50; ++i) {
        game.elapsedSeconds = i;
        ASSERT_TRUE(store.saveLater(game).ok());
        if (i % 7 == 0) QCoreApplication::processEvents();
    }
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(SavedGame::fromJsonText(docs.read(QStringLiteral("o.mvkjson")))->elapsedSeconds, 49);
    // A delete while a save is on its way: the file does not come back.
    ASSERT_TRUE(store.saveLater(game).ok());
    ASSERT_TRUE(store.deleteGame(QStringLiteral("o")).ok());
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(QFileInfo::exists(docs.file(QStringLiteral("o.mvkjson"))));
    EXPECT_FALSE(store.findGame(QStringLiteral("o")));
}

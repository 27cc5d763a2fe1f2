// The album session: its path, the one chain of open, leave and forget, and
// the session over the real live game, store and thumbnails.
#include <gtest/gtest.h>

#include <QPromise>
#include <QSignalSpy>

#include <memory>
#include <vector>

#include "game_test_helpers.h"
#include "storage/AlbumSession.h"
#include "storage/GameSnapshot.h"
#include "storage/ThumbnailCache.h"
#include "storage_test_helpers.h"

namespace {

// Steps that record what they were asked, and whose waits the test releases.
struct FakeSteps {
    std::vector<QString> log;
    bool failWrite = false;
    bool failLoad = false;
    bool holdWrites = false;
    bool generating = false;
    std::vector<std::shared_ptr<QPromise<StoreResult>>> held;

    std::shared_ptr<QPromise<StoreResult>> hold() {
        auto p = std::make_shared<QPromise<StoreResult>>();
        p->start();
        held.push_back(p);
        return p;
    }
    static void release(const std::shared_ptr<QPromise<StoreResult>>& p, StoreResult r = StoreResult::success()) {
        p->addResult(r);
        p->finish();
    }

    AlbumSteps steps() {
        return AlbumSteps{
            [this](const SavedGame& g) -> QFuture<StoreResult> {
                log.push_back("write " + g.uuid);
                if (holdWrites) return hold()->future();
                return QtFuture::makeReadyFuture(failWrite ? StoreResult::failure("disk full") : StoreResult::success());
            },
            [this](const SavedGame& g, QString* error) -> std::optional<SavedGame> {
                log.push_back("load " + g.uuid);
                if (failLoad) {
                    *error = "bad bytes";
                    return std::nullopt;
                }
                return g;
            },
            [this]() -> QFuture<StoreResult> {
                if (!generating) return QtFuture::makeReadyFuture(StoreResult::success());
                log.push_back("stop");
                return hold()->future();
            }};
    }
};

QStringList texts(const std::vector<QString>& v) {
    return QStringList(v.begin(), v.end());
}

const AlbumPath kDifficultyPath{SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::hard, std::nullopt};

}  // namespace

TEST(AlbumPath, LevelsCutsTextAndHash) {
    const AlbumPath home;
    EXPECT_EQ(home.level(), AlbumLevel::home);
    EXPECT_EQ(home.toString(), "AlbumPath(null, null, null, null)");
    EXPECT_EQ(textForm(AlbumLevel::slide), "AlbumLevel.slide");
    const AlbumPath slide = kDifficultyPath.withSlide("u1");
    EXPECT_EQ(slide.level(), AlbumLevel::slide);
    EXPECT_EQ(slide.toString(), "AlbumPath(square, xSudoku, hard, u1)");
    EXPECT_EQ(kDifficultyPath.level(), AlbumLevel::difficulty);
    // The variant's adjType alone makes no level.
    EXPECT_EQ((AlbumPath{std::nullopt, SudokuAdjType::xSudoku, std::nullopt, std::nullopt}).level(), AlbumLevel::home);

    const AlbumPath variant = kDifficultyPath.upTo(AlbumLevel::variant);
    EXPECT_EQ(variant, (AlbumPath{SudokuMapType::square, SudokuAdjType::xSudoku, std::nullopt, std::nullopt}));
    EXPECT_EQ(slide.upTo(AlbumLevel::slide), slide);
    EXPECT_EQ(slide.upTo(AlbumLevel::difficulty), kDifficultyPath);
    EXPECT_EQ(slide.upTo(AlbumLevel::home), home);
    EXPECT_EQ(variant.upTo(AlbumLevel::difficulty), variant);

    EXPECT_EQ(qHash(slide), qHash(kDifficultyPath.withSlide("u1")));
    EXPECT_NE(slide, kDifficultyPath.withSlide("u2"));
}

TEST(AlbumSession, PathOperations) {
    FakeSteps fake;
    AlbumSession session(fake.steps());
    QSignalSpy spy(&session, &AlbumSession::changed);
    EXPECT_EQ(session.path(), AlbumPath{});

    session.goTo(kDifficultyPath);
    EXPECT_EQ(spy.count(), 1);
    session.goTo(kDifficultyPath);  // same path, same scroll target
    EXPECT_EQ(spy.count(), 1);
    session.goTo(kDifficultyPath, QStringLiteral("u9"));  // same path, new target
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(session.scrollTo(), QStringLiteral("u9"));

    session.setSlide("u1");
    EXPECT_EQ(session.path(), kDifficultyPath.withSlide("u1"));
    session.dropSlide();
    EXPECT_EQ(session.path(), kDifficultyPath);
    EXPECT_EQ(session.scrollTo(), QStringLiteral("u1"));
    EXPECT_EQ(spy.count(), 2);  // none of these notify

    // removed(slide) at the slide level cuts to the difficulty, keeps scrollTo.
    session.setSlide("u2");
    session.removed(AlbumLevel::slide);
    EXPECT_EQ(session.path(), kDifficultyPath);
    EXPECT_EQ(session.scrollTo(), QStringLiteral("u1"));
    EXPECT_EQ(spy.count(), 3);
    // removed(slide) above the slide level: nothing.
    session.removed(AlbumLevel::slide);
    EXPECT_EQ(spy.count(), 3);
    // removed(variant) at the slide level cuts to home and clears scrollTo.
    session.setSlide("u3");
    session.removed(AlbumLevel::variant);
    EXPECT_EQ(session.path(), AlbumPath{});
    EXPECT_FALSE(session.scrollTo());
    EXPECT_EQ(spy.count(), 4);
    // removed(difficulty) at the variant level: nothing.
    session.goTo(kDifficultyPath.upTo(AlbumLevel::variant));
    session.removed(AlbumLevel::difficulty);
    session.removed(AlbumLevel::home);
    EXPECT_EQ(spy.count(), 5);
    // setSlide without a difficulty does nothing.
    session.setSlide("u4");
    EXPECT_EQ(session.path().level(), AlbumLevel::variant);

    // alignToGame takes the open game's place; adopt does not notify.
    session.alignToGame();
    EXPECT_EQ(session.path().level(), AlbumLevel::variant);
    SavedGame g = makeGame("g1", "2026-01-01T10:00:00", SudokuMapType::irregular, SudokuAdjType::normal,
                           SudokuDifficulty::easy);
    session.adopt(g);
    EXPECT_EQ(spy.count(), 5);
    session.alignToGame();
    EXPECT_EQ(session.path(),
              (AlbumPath{SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::easy, QString("g1")}));
    EXPECT_EQ(spy.count(), 5);
}

TEST(AlbumSession, OpenSwitchesWritesBackAndRenewsTheKey) {
    FakeSteps fake;
    AlbumSession session(fake.steps());
    QSignalSpy spy(&session, &AlbumSession::changed);
    int settled = 0;
    session.settle = [&] { ++settled; };
    const AlbumGameKey key0 = session.gameKey();
    EXPECT_EQ(key0.label, "game 0");

    const SavedGame g = makeGame("g"), h = makeGame("h");
    EXPECT_TRUE(waitFor(session.open(g)));
    EXPECT_EQ(texts(fake.log), QStringList{"load g"});  // nothing open: no write-back, no settle
    EXPECT_EQ(settled, 0);
    EXPECT_EQ(session.generation(), 1);
    EXPECT_EQ(session.gameKey().label, "game 1");
    EXPECT_NE(session.gameKey(), key0);
    EXPECT_EQ(spy.count(), 1);

    // The same game again: nothing at all.
    EXPECT_TRUE(waitFor(session.open(g)));
    EXPECT_EQ(fake.log.size(), 1u);
    EXPECT_EQ(session.generation(), 1);

    // Another game while generating: stop, settle, write g back, load h.
    fake.generating = true;
    QFuture<StoreResult> opened = session.open(h);
    EXPECT_EQ(texts(fake.log), (QStringList{"load g", "stop"}));
    EXPECT_FALSE(opened.isFinished());
    FakeSteps::release(fake.held.back());
    EXPECT_TRUE(waitFor(opened));
    EXPECT_EQ(texts(fake.log), (QStringList{"load g", "stop", "write g", "load h"}));
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(session.openGame()->uuid, "h");
    EXPECT_EQ(session.generation(), 2);
    EXPECT_EQ(spy.count(), 2);
}

TEST(AlbumSession, FailuresReachTheirCallerAndTheChainGoesOn) {
    FakeSteps fake;
    AlbumSession session(fake.steps());
    QSignalSpy spy(&session, &AlbumSession::changed);
    const SavedGame g = makeGame("g"), h = makeGame("h"), k = makeGame("k");
    ASSERT_TRUE(waitFor(session.open(g)));

    // A failed write-back: g stays open, nothing is told, h is not loaded.
    fake.failWrite = true;
    const StoreResult failed = waitFor(session.open(h));
    EXPECT_EQ(failed.error, "disk full");
    EXPECT_EQ(session.openGame()->uuid, "g");
    EXPECT_EQ(session.generation(), 1);
    EXPECT_EQ(spy.count(), 1);
    // The next open runs.
    fake.failWrite = false;
    EXPECT_TRUE(waitFor(session.open(h)));
    EXPECT_EQ(session.openGame()->uuid, "h");

    // A game that does not load: h was written back and stays named.
    fake.failLoad = true;
    EXPECT_EQ(waitFor(session.open(k)).error, "bad bytes");
    EXPECT_EQ(fake.log.back(), "load k");
    EXPECT_EQ(session.openGame()->uuid, "h");
    fake.failLoad = false;

    // leave closes the game even when its write-back fails; the caller sees it.
    fake.failWrite = true;
    const int before = spy.count();
    EXPECT_EQ(waitFor(session.leave()).error, "disk full");
    EXPECT_FALSE(session.openGame());
    EXPECT_EQ(spy.count(), before + 1);
    // leave with nothing open: done, silent.
    EXPECT_TRUE(waitFor(session.leave()));
    EXPECT_EQ(spy.count(), before + 1);
}

TEST(AlbumSession, StepsRunOneAfterAnotherAndLeaveNotifiesBeforeItsWrite) {
    FakeSteps fake;
    AlbumSession session(fake.steps());
    const SavedGame g = makeGame("g"), h = makeGame("h");
    ASSERT_TRUE(waitFor(session.open(g)));
    fake.holdWrites = true;

    bool emptyWhenTold = false;
    QObject::connect(&session, &AlbumSession::changed, &session,
                     [&] { emptyWhenTold = !session.openGame().has_value(); });
    QFuture<StoreResult> left = session.leave();
    QFuture<StoreResult> opened = session.open(h);
    // Listeners saw the game closed while its write-back is still pending.
    EXPECT_TRUE(emptyWhenTold);
    EXPECT_FALSE(left.isFinished());
    EXPECT_EQ(fake.log.back(), "write g");  // h waits for the leave
    FakeSteps::release(fake.held.back());
    EXPECT_TRUE(waitFor(left));
    EXPECT_TRUE(waitFor(opened));
    EXPECT_EQ(texts(fake.log), (QStringList{"load g", "write g", "load h"}));
    EXPECT_EQ(session.generation(), 3);
}

TEST(AlbumSession, ForgetDropsTheGameAndTheSlideWithoutWriting) {
    FakeSteps fake;
    AlbumSession session(fake.steps());
    const SavedGame g = makeGame("g");
    ASSERT_TRUE(waitFor(session.open(g)));
    session.goTo(kDifficultyPath.withSlide("g"));
    QSignalSpy spy(&session, &AlbumSession::changed);

    EXPECT_TRUE(waitFor(session.forget("other")));
    EXPECT_EQ(spy.count(), 0);

    EXPECT_TRUE(waitFor(session.forget("g")));
    EXPECT_FALSE(session.openGame());
    EXPECT_EQ(session.path(), kDifficultyPath);
    EXPECT_EQ(session.generation(), 2);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(texts(fake.log), QStringList{"load g"});

    // Disposed: steps still run, nobody is told.
    session.dispose();
    EXPECT_TRUE(waitFor(session.open(g)));
    EXPECT_EQ(session.openGame()->uuid, "g");
    EXPECT_EQ(spy.count(), 1);
}

TEST(AlbumSession, AppSessionWritesBackEvictsAndLoadsTheStoresCopy) {
    TempDocuments docs;
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()));
    PuzzleEngine engine;
    ThumbnailCache thumbnails;
    std::unique_ptr<AlbumSession> session = AlbumSession::app(engine, store, thumbnails);

    const auto saved = [](const QString& uuid) {
        SavedGame g = makeGame(uuid, "2026-01-01T10:00:00", SudokuMapType::square, SudokuAdjType::normal,
                               SudokuDifficulty::easy);
        g.puzzleBytes = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
        return g;
    };
    SavedGame g = saved("6f1c2c9e-1111-4222-8333-000000000001");
    SavedGame h = saved("6f1c2c9e-1111-4222-8333-000000000002");
    ASSERT_TRUE(store.save(g));
    ASSERT_TRUE(store.save(h));
    // The store's copy of h has been played for a while.
    SavedGame storedH = h;
    storedH.elapsedSeconds = 321;
    ASSERT_TRUE(store.save(storedH));

    ASSERT_TRUE(waitFor(session->open(g)));
    ASSERT_TRUE(engine.hasPuzzle());
    ASSERT_TRUE(waitFor(thumbnails.get(g)).ok());
    ASSERT_TRUE(thumbnails.hasFresh(g));

    engine.setUserAnswer(0, solutionDigit(0));
    ASSERT_TRUE(waitFor(session->open(h)));
    // g was written back with the move, and its picture dropped.
    EXPECT_FALSE(thumbnails.keptCount());
    const SavedGame* written = nullptr;
    for (const SavedGame& s : store.games())
        if (s.uuid == g.uuid) written = &s;
    ASSERT_TRUE(written);
    EXPECT_NE(written->puzzleBytes, g.puzzleBytes);
    // h came from the store.
    EXPECT_EQ(session->openGame()->elapsedSeconds, 321);
    EXPECT_EQ(engine.elapsedSeconds(), 321);

    ASSERT_TRUE(waitFor(session->leave()));
    EXPECT_FALSE(session->openGame());
    EXPECT_EQ(session->generation(), 3);
}

// The play screen: its layout rules, keys and check key, sounds and the audio
// probe with an injected player, hints applied, autosave, the cascade and the
// win animation, a whole game played with the mouse on the real screen, and
// screenshots of its arrangements.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include "l10n/LocalizationHolder.h"
#include "play_test_helpers.h"
#include "platform/AudioProbe.h"
#include "screens/play/GameScreen.h"
#include "widgets/MessageHost.h"
#include "screens/play/PlayKeys.h"
#include "screens/play/PlayLayout.h"
#include "services/AppContext.h"
#include "util/ErrorLog.h"
#include "services/SoundService.h"
#include "storage/AppSettings.h"
#include "storage/GameSnapshot.h"
#include "storage/SavedGameStore.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/CellWidget.h"
#include "widgets/HintOverlay.h"
#include "widgets/PuzzleGrid.h"
#include "../../tools/solve_corpus/corpus.h"

using namespace playtest;

namespace {

// Records what the service asks of its players.
struct PlayerLog {
    QStringList calls;
    int made = 0;
};

class FakePlayer : public SoundPlayer {
public:
    explicit FakePlayer(std::shared_ptr<PlayerLog> log) : _log(std::move(log)) {}
    void setVolume(double v) override { _log->calls << QStringLiteral("volume %1").arg(v); }
    void setSource(const QString& a) override { _log->calls << "source " + a; }
    void play(const QString& a) override { _log->calls << "play " + a; }
    void resume() override { _log->calls << "resume"; }
    void stop() override { _log->calls << "stop"; }

private:
    std::shared_ptr<PlayerLog> _log;
};

std::shared_ptr<PlayerLog> fakeSound(bool audio = true) {
    auto log = std::make_shared<PlayerLog>();
    SoundService::replaceForTests(
        [audio] { return QtFuture::makeReadyFuture(audio); },
        [log]() -> std::unique_ptr<SoundPlayer> {
            ++log->made;
            return std::make_unique<FakePlayer>(log);
        });
    return log;
}

class PlayScreen : public ::testing::Test {
protected:
    void SetUp() override {
        DataPaths::setDocumentsDirOverride(documents.path());
        AppTheme::select("earthy");
        sound = fakeSound();
        context = std::make_unique<AppContext>();
        context->localization().setLanguage("en");
        context->settings().markLoaded();
        wins.clear();
        playWinSound = [this](bool clean) { wins << clean; };
    }
    void TearDown() override {
        context.reset();
        SoundService::replaceForTests({}, {});
        DataPaths::setDocumentsDirOverride({});
    }
    SavedGame gameOf(PuzzleEngine& engine) {
        SavedGame blank;
        blank.mapType = engine.mapType();
        blank.adjType = engine.adjType();
        blank.difficulty = engine.difficulty();
        blank.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return entryFromEngine(engine, blank, *engine.snapshotBytes());
    }
    QTemporaryDir documents;
    std::shared_ptr<PlayerLog> sound;
    std::unique_ptr<AppContext> context;
    QList<bool> wins;
};

void clickCell(PuzzleGrid* grid, int i, Qt::MouseButton b = Qt::LeftButton) {
    CellWidget* c = grid->cell(i);
    QTest::mouseClick(c, b, {}, c->rect().center());
}

}  // namespace

TEST(PlayRules, ArrangementAndClock) {
    EXPECT_FALSE(preferPortraitKeypad(false, 800, 600));  // 417 against 440
    // A tie chooses portrait: w - 16 = 0.55 w  ->  w = 16 / 0.45; h large.
    EXPECT_TRUE(preferPortraitKeypad(false, 16 / 0.45, 2000));
    EXPECT_TRUE(preferPortraitKeypad(false, 390, 844));
    EXPECT_FALSE(preferPortraitKeypad(true, 1280, 800));
    EXPECT_EQ(formatTime(0), "00:00");
    EXPECT_EQ(formatTime(65), "01:05");
    EXPECT_EQ(formatTime(3600), "01:00:00");
    EXPECT_EQ(formatTime(360000 + 61), "100:01:01");
}

TEST(PlayAudio, PluginDirsAndProbe) {
    QMap<QString, QString> env{{"GST_PLUGIN_PATH", "/a::/b"}, {"GST_PLUGIN_SYSTEM_PATH", "/c"}};
    const QStringList dirs = gstPluginDirs(env);
    ASSERT_GE(dirs.size(), 9);
    EXPECT_EQ(dirs.mid(0, 4), (QStringList{"/a", "/b", "/c", "/usr/lib/x86_64-linux-gnu/gstreamer-1.0"}));
    EXPECT_EQ(dirs.size(), 9);
    // Found in /usr/lib64 only: true without running the program.
    auto onlyLib64 = [](const QString& p) { return p == "/usr/lib64/gstreamer-1.0/libgstplayback.so"; };
    auto found = audioOutputAvailable({}, "/nonexistent/program-that-must-not-run", onlyLib64);
    ASSERT_TRUE(waitForFuture(found));
    EXPECT_TRUE(found.result());
    // Neither the file nor the program: false.
    auto none = audioOutputAvailable({}, "/nonexistent/gst-inspect-1.0", [](const QString&) { return false; });
    ASSERT_TRUE(waitForFuture(none));
    EXPECT_FALSE(none.result());
    // A program that runs and fails: false; one that succeeds: true.
    auto fails = audioOutputAvailable({}, "false", [](const QString&) { return false; });
    ASSERT_TRUE(waitForFuture(fails));
    EXPECT_FALSE(fails.result());
    auto works = audioOutputAvailable({}, "true", [](const QString&) { return false; });
    ASSERT_TRUE(waitForFuture(works));
    EXPECT_TRUE(works.result());
}

TEST(PlayAudio, SoundServiceWithInjectedPlayer) {
    auto log = fakeSound();
    SoundService& s = SoundService::instance();
    s.preloadWin(true);
    s.preloadWin(true);  // already prepared: nothing more
    EXPECT_EQ(log->calls, QStringList{"source sounds/applause.wav"});
    s.playWin(false);  // another asset: stop and play it directly
    EXPECT_EQ(log->calls.mid(1), (QStringList{"volume 1", "stop", "play sounds/tada.wav"}));
    log->calls.clear();
    s.preloadWin(true);
    s.playWin(true);  // the prepared one resumes
    EXPECT_EQ(log->calls, (QStringList{"source sounds/applause.wav", "volume 1", "resume"}));
    log->calls.clear();
    s.preloadTock();
    s.preloadTock();
    EXPECT_EQ(log->calls, (QStringList{"volume 0", "play sounds/tock.wav"}));
    wait(120);
    EXPECT_EQ(log->calls.mid(2), (QStringList{"stop", "volume 1"}));
    EXPECT_EQ(log->made, 2);

    // Without audio: nothing plays and one "audio" entry is logged.
    const auto before = ErrorLog::instance().entries().size();
    auto silent = fakeSound(false);
    SoundService::instance().preloadWin(true);
    SoundService::instance().playTock();
    SoundService::instance().playWin(false);
    EXPECT_TRUE(silent->calls.isEmpty());
    EXPECT_EQ(silent->made, 0);
    const auto& entries = ErrorLog::instance().entries();
    ASSERT_EQ(entries.size(), std::min<size_t>(before + 1, ErrorLog::kCapacity));
    EXPECT_EQ(entries.back().source, "audio");
    EXPECT_EQ(entries.back().error, "GStreamer playbin not found (install gst-plugins-base); sounds off");
    SoundService::replaceForTests({}, {});
}

TEST_F(PlayScreen, CheckKeyHoldLatchAndRightClick) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadKind(engine, SudokuMapType::square, SudokuAdjType::normal));
    PortraitKeypad pad(*context, engine);
    pad.resize(390, 130);
    pad.show();
    CheckKey* key = pad.checkKey();
    const QPoint at = key->rect().center();
    // A short press shows the check only while held.
    QTest::mousePress(key, Qt::LeftButton, {}, at);
    EXPECT_TRUE(engine.checkAnswer());
    QTest::mouseRelease(key, Qt::LeftButton, {}, at, 100);
    EXPECT_FALSE(engine.checkAnswer());
    // A hold of 500 ms latches it, with the tock.
    sound->calls.clear();
    QTest::mousePress(key, Qt::LeftButton, {}, at);
    wait(CheckKey::kLatchMs + 100);
    QTest::mouseRelease(key, Qt::LeftButton, {}, at);
    EXPECT_TRUE(engine.checkAnswer());
    EXPECT_TRUE(sound->calls.contains("play sounds/tock.wav"));
    // A press on the latched key switches it off at release.
    QTest::mouseClick(key, Qt::LeftButton, {}, at);
    EXPECT_FALSE(engine.checkAnswer());
    // Right-click: toggles on the mode recorded at its own press.
    QTest::mouseClick(key, Qt::RightButton, {}, at);
    EXPECT_TRUE(engine.checkAnswer());
    EXPECT_TRUE(key->latched());
    QTest::mouseClick(key, Qt::RightButton, {}, at);
    EXPECT_FALSE(engine.checkAnswer());
}

TEST_F(PlayScreen, KeysDigitsDialogsAndHints) {
    PuzzleEngine engine;
    const std::vector<int> open{0, 1, 2, 9, 10, 11, 18, 19, 20, 40};
    ASSERT_TRUE(loadClues(engine, cluesWithOpen(open)));
    PortraitKeypad pad(*context, engine);
    pad.resize(390, 130);
    pad.show();
    // Nothing selected: a digit highlights.
    QTest::mouseClick(pad.digitKey(5), Qt::LeftButton);
    EXPECT_EQ(engine.highlightedDigit(), 5);
    // The counts of what is left; a complete digit is dimmed but still works.
    for (int dd = 1; dd <= 9; ++dd) {
        const auto left = std::count_if(open.begin(), open.end(), [&](int i) { return solutionDigit(i) == dd; });
        EXPECT_EQ(pad.digitKey(dd)->remaining(), left) << dd;
    }
    engine.selectCell(0);
    const int d = solutionDigit(0);
    QTest::mouseClick(pad.digitKey(d), Qt::LeftButton);
    EXPECT_EQ(engine.cell(0)->answer, d);
    // The shown digit again clears it.
    engine.selectCell(0);
    QTest::mouseClick(pad.digitKey(d), Qt::LeftButton);
    EXPECT_EQ(engine.cell(0)->answer, 0);
    EXPECT_TRUE(pad.undoKey()->isEnabled());
    EXPECT_EQ(pad.undoKey()->accessibleName(), "Undo");

    // Start over only through the right-click and its dialog.
    engine.setUserAnswer(0, d);
    QTest::mouseClick(pad.undoKey(), Qt::RightButton);
    auto* dialog = pad.window()->findChild<QWidget*>("startOverDialog");
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>("dialogConfirm"), Qt::LeftButton);
    EXPECT_EQ(engine.cell(0)->answer, 0);

    // The hint key selects the hint's cell and shows it; disabled once solved.
    engine.setUserAnswer(1, solutionDigit(1) % 9 + 1);
    QTest::mouseClick(pad.hintKey(), Qt::LeftButton);
    ASSERT_TRUE(spin([&] { return engine.currentHint() != nullptr; }, 20000));
    ASSERT_TRUE(engine.currentHint()->mistake);
    EXPECT_EQ(engine.selectedCell(), 1);
    EXPECT_TRUE(pad.hintKey()->forfeit());
    context->settings().setEnableHints(false);
    pad.refresh();
    EXPECT_TRUE(pad.hintKey()->isHidden());
}

TEST_F(PlayScreen, ApplyHintKinds) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 1, 2, 9, 10})));
    GameScreen screen(*context, engine, std::nullopt, gameOf(engine), {}, nullptr);
    // A wrong digit is cleared.
    engine.setUserAnswer(0, solutionDigit(0) % 9 + 1);
    engine.showHint(mistakeHint(0, 0));
    screen.applyHint();
    EXPECT_EQ(engine.cell(0)->answer, 0);
    EXPECT_EQ(engine.currentHint(), nullptr);
    // A placement into a pencil cell.
    engine.selectCell(1);
    engine.toggleSmallMode(1);
    HintTechnique place;
    place.atom = 33;
    place.target = HintCandidate{1, solutionDigit(1)};
    engine.showHint(techniqueHint(place));
    screen.applyHint();
    EXPECT_EQ(engine.cell(1)->answer, solutionDigit(1));
    EXPECT_FALSE(engine.cell(1)->small);
    // An elimination naming the same candidate twice toggles it once.
    engine.toggleDigitAssistant();
    const int wrong = [&] {
        for (int dd = 1; dd <= 9; ++dd)
            if (dd != solutionDigit(9) && (engine.cell(9)->marks & (1 << dd))) return dd;
        return 0;
    }();
    if (wrong) {
        HintTechnique elim;
        elim.atom = 34;
        elim.steps = {erase(9, wrong), erase(9, wrong), erase(0, 9) /* given: skipped */};
        engine.showHint(techniqueHint(elim));
        screen.applyHint();
        EXPECT_TRUE(engine.cell(9)->small);
        EXPECT_FALSE(engine.cell(9)->marks & (1 << wrong));
    }
}

TEST_F(PlayScreen, AutosaveAdoptsAndLogsFailures) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 1, 2})));
    // A game of another kind: the snapshot carries a new uuid and is adopted.
    SavedGame other = gameOf(engine);
    other.difficulty = SudokuDifficulty::hard;
    QList<SavedGame> adopted;
    auto screen = std::make_unique<GameScreen>(*context, engine, std::nullopt, other,
                                               [&](const SavedGame& g) { adopted << g; }, nullptr);
    engine.setUserAnswer(0, solutionDigit(0));
    screen->autosave();
    ASSERT_EQ(adopted.size(), 1);
    EXPECT_NE(adopted[0].uuid, other.uuid);
    EXPECT_EQ(screen->currentGame()->uuid, adopted[0].uuid);
    // Settled: no more saves.
    screen->settle();
    engine.setUserAnswer(1, solutionDigit(1));
    screen->autosave();
    EXPECT_EQ(adopted.size(), 1);
    screen.reset();

    // A failing write shows nothing but is logged.
    SavedGame bad = gameOf(engine);
    bad.uuid = "../escape";
    GameScreen failing(*context, engine, std::nullopt, bad, {}, nullptr);
    const auto before = ErrorLog::instance().entries();
    failing.autosave();
    const auto after = ErrorLog::instance().entries();
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after.back().error.startsWith("autosave failed")) << after.back().error.toStdString();
    EXPECT_EQ(failing.currentGame()->uuid, "../escape");
}

TEST_F(PlayScreen, CascadeAnswersCellByCellAndWins) {
    PuzzleEngine engine;
    // Two open cells, both with a single candidate once the assistant is on.
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 40})));
    engine.toggleDigitAssistant();
    ASSERT_TRUE(engine.cell(0)->small && engine.cell(40)->small);
    context->settings().setAutoAnswer(AutoAnswerMode::auto_);
    context->settings().setAnimationSpeed(AnimationSpeed::fast);
    context->settings().setWinAnimation(true);
    QWidget window;
    auto* messages = new MessageHost(&window);
    auto* screenPtr = new GameScreen(*context, engine, std::nullopt, gameOf(engine), {}, nullptr, nullptr, &window);
    GameScreen& screen = *screenPtr;
    window.resize(390, 844);
    screen.resize(390, 844);
    window.show();
    const auto colours = engine.colorMap();
    ASSERT_TRUE(spin([&] { return screen.cascadeRunning(); }, 2000));
    // 125 ms before the first answer; then the cells come one at a time.
    EXPECT_EQ(engine.cell(0)->answer + engine.cell(40)->answer, 0);
    ASSERT_TRUE(spin([&] { return engine.cell(0)->answer != 0; }, 2000));
    EXPECT_EQ(engine.cell(40)->answer, 0);
    ASSERT_TRUE(spin([&] { return engine.solved(); }, 4000));
    // The win: sound once, a clean win's long rotation, then the colours again.
    ASSERT_TRUE(spin([&] { return screen.winRunning(); }, 2000));
    EXPECT_EQ(wins, QList<bool>{true});
    // Said in words as well as in colours.
    EXPECT_TRUE(messages->isVisible());
    EXPECT_EQ(messages->text(), context->texts().gameSolved(formatTime(engine.elapsedSeconds())));
    // Hiding the app while it runs: the colours are back at once.
    screen.cancelWinAnimation();
    EXPECT_FALSE(screen.winRunning());
    EXPECT_EQ(engine.colorMap(), colours);
}

TEST_F(PlayScreen, WholeGameWithTheMouseAndTheSavedFile) {
    PuzzleEngine engine;
    const std::vector<int> open{0, 1, 2, 10, 20, 30, 44, 52, 60, 70, 80};
    ASSERT_TRUE(loadClues(engine, cluesWithOpen(open)));
    context->settings().setAutoAnswer(AutoAnswerMode::none);
    context->settings().setAnimationSpeed(AnimationSpeed::teleport);
    context->settings().setShowTimer(true);
    SavedGame game = gameOf(engine);
    ASSERT_TRUE(context->savedGameStore().save(game).ok());
    GameScreen screen(*context, engine, std::nullopt, game, {}, nullptr);
    screen.resize(390, 844);
    screen.show();
    QCoreApplication::processEvents();
    GameBody* body = screen.body();
    ASSERT_TRUE(body);
    ASSERT_TRUE(body->portrait());
    PuzzleGrid* grid = body->grid();
    KeypadBase* pad = body->keypad();
    // A wrong digit, fixed through undo, a pencil mark, then the right digits.
    clickCell(grid, 0);
    QTest::mouseClick(pad->digitKey(solutionDigit(0) % 9 + 1), Qt::LeftButton);
    EXPECT_NE(engine.cell(0)->answer, 0);
    QTest::mouseClick(pad->undoKey(), Qt::LeftButton);
    EXPECT_EQ(engine.cell(0)->answer, 0);
    QTest::mouseClick(pad->redoKey(), Qt::LeftButton);
    QTest::mouseClick(pad->undoKey(), Qt::LeftButton);
    clickCell(grid, 1);
    clickCell(grid, 1);  // the selected cell flips to pencil mode
    EXPECT_TRUE(engine.cell(1)->small);
    QTest::mouseClick(pad->digitKey(solutionDigit(1)), Qt::LeftButton);  // a mark
    EXPECT_TRUE(engine.cell(1)->marks & (1 << solutionDigit(1)));
    clickCell(grid, 1);  // back to digits
    for (int i : open) {
        clickCell(grid, i);
        ASSERT_EQ(engine.selectedCell(), i);
        if (engine.cell(i)->small) clickCell(grid, i);
        if (engine.cell(i)->answer == solutionDigit(i)) continue;
        QTest::mouseClick(pad->digitKey(solutionDigit(i)), Qt::LeftButton);
    }
    ASSERT_TRUE(engine.solved());
    EXPECT_FALSE(pad->hintKey()->isEnabled());
    ASSERT_TRUE(spin([&] { return !wins.isEmpty(); }));
    EXPECT_EQ(wins, QList<bool>{true});
    // The app goes to the background: the game file holds the win.
    screen.autosave();
    QString file;
    QDirIterator it(documents.path(), {"*.mvkjson"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(game.uuid)) file = path;
    }
    ASSERT_FALSE(file.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto saved = SavedGame::fromJsonText(f.readAll());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->uuid, game.uuid);
    EXPECT_TRUE(saved->userHasWon);
    EXPECT_EQ(saved->distance, 0);
    EXPECT_EQ(saved->colorMap, game.colorMap);  // the rotation was undone first
}

TEST_F(PlayScreen, LayoutScreenshots) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadKind(engine, SudokuMapType::square, SudokuAdjType::normal));
    engine.toggleDigitAssistant();
    engine.selectCell(2);
    engine.toggleSmallMode(2);
    engine.setUserAnswer(0, solutionDigit(0));
    struct Case {
        const char* name;
        bool timer, progress, leftHanded, hint;
    };
    const Case cases[] = {{"plain", false, false, false, false},
                          {"panel", true, true, false, false},
                          {"lefthanded", true, true, true, false},
                          {"hint", false, true, false, true}};
    const QSize sizes[] = {{390, 844}, {1280, 800}};
    for (const Case& c : cases) {
        context->settings().setShowTimer(c.timer);
        context->settings().setShowProgress(c.progress);
        context->settings().setLeftHandedKeypad(c.leftHanded);
        if (c.hint)
            engine.showHint(mistakeHint(0, 0));
        else
            engine.dismissHint();
        for (const QSize& size : sizes) {
            GameScreen screen(*context, engine, std::nullopt, gameOf(engine), {}, nullptr);
            screen.resize(size);
            screen.show();
            QCoreApplication::processEvents();
            const QString name = QStringLiteral("play_layout_%1_%2x%3").arg(c.name).arg(size.width()).arg(size.height());
            const QImage img = shoot(screen, name);
            GameBody* body = screen.body();
            ASSERT_TRUE(body);
            EXPECT_EQ(body->portrait(), size.width() < size.height()) << name.toStdString();
            const QRect g = body->grid()->geometry();
            EXPECT_GT(g.width(), 300) << name.toStdString();
            EXPECT_EQ(body->hintCard()->isVisible(), c.hint);
            if (!body->portrait()) {
                // Left-handed: the keypad strip at the left of the grid.
                const QRect k = body->keypad()->geometry();
                EXPECT_EQ(k.center().x() < g.center().x(), c.leftHanded) << name.toStdString();
            }
        }
    }
    // A short portrait window: the keypad keeps 80 px and the grid gives way.
    {
        context->settings().setShowTimer(false);
        context->settings().setShowProgress(false);
        engine.dismissHint();
        GameScreen screen(*context, engine, std::nullopt, gameOf(engine), {}, nullptr);
        screen.resize(390, 400);
        screen.show();
        QCoreApplication::processEvents();
        GameBody* body = screen.body();
        ASSERT_TRUE(body->portrait());
        EXPECT_EQ(body->keypad()->height(), 80);
        EXPECT_EQ(body->grid()->height(), body->height() - 44 - 80);
    }
    // Tiny windows draw nothing rather than failing.
    for (const QSize& size : {QSize(40, 30), QSize(120, 90), QSize(10, 300)}) {
        GameScreen screen(*context, engine, std::nullopt, gameOf(engine), {}, nullptr);
        screen.resize(size);
        screen.show();
        QCoreApplication::processEvents();
        screen.grab();
        EXPECT_GE(screen.body()->grid()->width(), 0);
    }
}

TEST_F(PlayScreen, KeypadStripSnapsAndStoresTheSide) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadKind(engine, SudokuMapType::square, SudokuAdjType::normal));
    GameScreen screen(*context, engine, std::nullopt, gameOf(engine), {}, nullptr);
    screen.resize(1280, 800);
    screen.show();
    QCoreApplication::processEvents();
    DraggableKeypadLayout* strip = screen.body()->strip();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->position(), 1.0);
    const double travel = strip->width() - strip->keypad()->width() - 40;
    strip->dragStart();
    strip->dragUpdate(-travel / 2 - 1);  // just left of the middle
    strip->dragEnd();
    EXPECT_TRUE(context->settings().leftHandedKeypad());
    ASSERT_TRUE(spin([&] { return !strip->snapping(); }));
    EXPECT_EQ(strip->position(), 0.0);
}

namespace {

class FakeSession : public PlaySession {
public:
    void setSettle(std::function<void()> settle, const void* owner) override {
        this->settle = std::move(settle);
        this->owner = owner;
    }
    const void* settleOwner() const override { return owner; }
    void leave() override {
        ++leaves;
        if (settle) settle();
    }
    std::function<void()> settle;
    const void* owner = nullptr;
    int leaves = 0;
};

}  // namespace

TEST_F(PlayScreen, SettleHookBackAndLeaving) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 1})));
    FakeSession phone;
    {
        GameScreen screen(*context, engine, std::nullopt, gameOf(engine), {}, &phone);
        ASSERT_TRUE(spin([&] { return phone.owner == &screen; }));
        // The back action, the back arrow and the album button leave through the session.
        EXPECT_TRUE(screen.handleBack());
        QTest::mouseClick(screen.appBar()->findChild<QToolButton*>("backButton"), Qt::LeftButton);
        QTest::mouseClick(screen.appBar()->findChild<QToolButton*>("albumButton"), Qt::LeftButton);
        EXPECT_EQ(phone.leaves, 3);
        EXPECT_TRUE(screen.settled());
    }
    EXPECT_EQ(phone.owner, nullptr);  // cleared when the screen ends

    FakeSession split;
    GameScreen pane(*context, engine, std::nullopt, gameOf(engine), {}, nullptr, &split);
    EXPECT_FALSE(pane.handleBack());
    EXPECT_EQ(pane.appBar()->findChild<QToolButton*>("backButton"), nullptr);
    EXPECT_EQ(pane.appBar()->findChild<QToolButton*>("albumButton"), nullptr);
    pane.leaveGame();
    EXPECT_EQ(split.leaves, 0);

    // The clock runs only with an unsolved puzzle.
    const int before = engine.elapsedSeconds();
    wait(1100);
    EXPECT_GE(engine.elapsedSeconds(), before + 1);
}

TEST_F(PlayScreen, WinAnimationLengthsSoundAndUnsolving) {
    struct Case {
        bool hint, sound, animation;
        bool rotates;
    };
    const Case cases[] = {{true, true, true, true}, {false, false, true, true}, {false, false, false, false}};
    for (const Case& c : cases) {
        wins.clear();
        PuzzleEngine engine;
        ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 1}), {0, 1, 2, 3, 0, 1, 2, 3, 0}));
        if (c.hint) engine.markHintUsed();
        context->settings().setSoundEffects(c.sound);
        context->settings().setWinAnimation(c.animation);
        context->settings().setAutoAnswer(AutoAnswerMode::none);
        GameScreen screen(*context, engine, std::nullopt, gameOf(engine), {}, nullptr);
        const auto colours = engine.colorMap();
        engine.setUserAnswer(0, solutionDigit(0));
        engine.setUserAnswer(1, solutionDigit(1));
        ASSERT_TRUE(engine.solved());
        ASSERT_TRUE(spin([&] { return screen.winShown(); }));
        EXPECT_EQ(screen.winRunning(), c.rotates);
        // An empty QList compares through memcmp on null data: check its size instead.
        if (c.sound) EXPECT_EQ(wins, QList<bool>{!c.hint});
        else EXPECT_TRUE(wins.isEmpty());
        if (c.rotates && c.hint) {
            // A win after a hint: 400 ms, then the saved colours again.
            ASSERT_TRUE(spin([&] { return !screen.winRunning(); }, 1500));
        } else if (c.rotates) {
            // A clean win turns the colours for 3200 ms.
            wait(800);
            EXPECT_TRUE(screen.winRunning());
            screen.cancelWinAnimation();
        }
        EXPECT_EQ(engine.colorMap(), colours);
        // Starting over unsolves it: a later win animates again.
        engine.restart();
        EXPECT_FALSE(screen.winShown());
        engine.setUserAnswer(0, solutionDigit(0));
        engine.setUserAnswer(1, solutionDigit(1));
        ASSERT_TRUE(spin([&] { return screen.winShown(); }));
        screen.cancelWinAnimation();
    }
}

TEST_F(PlayScreen, TeleportLeavesAutomaticAnswersToTheEngine) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 40})));
    context->settings().setAutoAnswer(AutoAnswerMode::auto_);
    context->settings().setAnimationSpeed(AnimationSpeed::teleport);
    GameScreen screen(*context, engine, std::nullopt, gameOf(engine), {}, nullptr);
    screen.resize(390, 844);
    screen.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine.animateAutoAnswer());
    engine.toggleDigitAssistant();  // the engine's silent pass answers both cells at once
    wait(50);
    EXPECT_FALSE(screen.cascadeRunning());
    EXPECT_TRUE(engine.solved());
}

TEST_F(PlayScreen, HintKeyCardAndApplyOnTheScreen) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 1, 2, 9, 10, 11})));
    GameScreen screen(*context, engine, std::nullopt, gameOf(engine), {}, nullptr);
    screen.resize(390, 844);
    screen.show();
    QCoreApplication::processEvents();
    GameBody* body = screen.body();
    engine.setUserAnswer(10, solutionDigit(10) % 9 + 1);
    QTest::mouseClick(body->keypad()->hintKey(), Qt::LeftButton);
    ASSERT_TRUE(spin([&] { return engine.currentHint() != nullptr; }, 20000));
    HintOverlay* card = body->hintCard();
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->titleText(), "Wrong digit at r2c2");
    // Over the keypad, under the grid.
    EXPECT_EQ(card->geometry().top(), body->grid()->geometry().bottom() + 1);
    QTest::mouseClick(card->findChild<QPushButton*>("hintApply"), Qt::LeftButton);
    EXPECT_EQ(engine.cell(10)->answer, 0);
    EXPECT_EQ(engine.currentHint(), nullptr);
    EXPECT_FALSE(card->isVisible());
    // Next: a placement, applied from the card.
    QTest::mouseClick(body->keypad()->hintKey(), Qt::LeftButton);
    ASSERT_TRUE(spin([&] { return engine.currentHint() != nullptr; }, 20000));
    ASSERT_TRUE(engine.currentHint()->technique);
    const auto target = engine.currentHint()->technique->target;
    ASSERT_TRUE(target);
    EXPECT_EQ(engine.selectedCell(), target->cell);
    QTest::mouseClick(body->hintCard()->findChild<QPushButton*>("hintApply"), Qt::LeftButton);
    EXPECT_EQ(engine.cell(target->cell)->answer, target->digit);
    EXPECT_TRUE(engine.hintsUsed());
}

// A hard puzzle played by hints alone with the assistant off, as a player does:
// the hint key, then the card's own button, until the grid is full. Every card's
// claim is checked on the board as the player sees it: the digits placed, and the
// pencil marks the elimination cards left.
TEST_F(PlayScreen, AHardPuzzlePlayedByHintsAloneSaysOnlyWhatTheBoardShows) {
    const char* clues = ".......27....2.....8...963..4......15....1..37..5..8...69.8.......6.....2.8...56.";
    CorpusPuzzle corpus;
    for (int i = 0; i < 81; ++i) corpus.clues[size_t(i)] = clues[i] == '.' ? 0 : clues[i] - '0';
    const auto solved = oracleSolution(corpus);
    ASSERT_TRUE(solved);
    std::string solution;
    for (int d : *solved) solution += char('0' + d);
    PuzzleEngine engine;
    engine.setMapType(SudokuMapType::square);
    engine.setAdjType(SudokuAdjType::normal);
    engine.setDifficulty(SudokuDifficulty::hell);
    ASSERT_TRUE(engine.loadFromBytes(makePuzzleBytes(clues, nullptr, solution.c_str()), {}, {}));
    ASSERT_FALSE(engine.digitAssistant());
    context->settings().setAnimationSpeed(AnimationSpeed::teleport);
    context->settings().setAutoAnswer(AutoAnswerMode::none);
    GameScreen screen(*context, engine, std::nullopt, gameOf(engine), {}, nullptr);
    screen.resize(390, 844);
    screen.show();
    QCoreApplication::processEvents();
    GameBody* body = screen.body();
    const BoardGeometry geo(BoardGeometry::squareRegionIds(), false);
    // What the player sees of a cell: its digit, or the digits its marks (or, without
    // marks, every digit) leave once the digits its peers show are taken out.
    const auto shown = [&](int c) {
        const auto cell = engine.cell(c);
        if (cell->given || cell->answer) return 0;
        int open = cell->small && cell->marks ? cell->marks : CandidateGrid::kAllDigits;
        // What elimination cards erased, the player was shown and applied.
        for (int code : engine.committedEliminations())
            if (code / 16 == c) open &= ~(1 << (code % 16));
        for (int p : geo.peers(c)) {
            const auto peer = engine.cell(p);
            const int d = peer->given ? peer->digit : peer->answer;
            if (d) open &= ~(1 << d);
        }
        return open & CandidateGrid::kAllDigits;
    };
    int placements = 0, eliminations = 0;
    for (int n = 0; n < 300 && !engine.solved(); ++n) {
        QTest::mouseClick(body->keypad()->hintKey(), Qt::LeftButton);
        ASSERT_TRUE(spin([&] { return engine.currentHint() != nullptr; }, 20000)) << n;
        const auto hint = engine.currentHint();
        ASSERT_TRUE(hint->technique) << n;
        const HintTechnique& t = *hint->technique;
        if (t.target) {
            const HintCandidate c = *t.target;
            EXPECT_EQ(c.digit, solution[size_t(c.cell)] - '0') << n;
            // A single the board shows: the cell's last digit, or the digit's last place in the house named.
            bool visible = shown(c.cell) == 1 << c.digit;
            if (!visible && !t.houses.empty()) {
                visible = (shown(c.cell) >> c.digit) & 1;
                for (int other : geo.cellsOf(t.houses.front()))
                    if (other != c.cell && ((shown(other) >> c.digit) & 1)) visible = false;
            }
            EXPECT_TRUE(visible) << n << ": " << c.digit << " at " << c.cell;
            ++placements;
        } else {
            for (const HintStepPtr& s : t.steps) {
                EXPECT_TRUE((shown(s->target.cell) >> s->target.digit) & 1)
                    << n << ": erases what the board does not show " << s->target.digit << "@" << s->target.cell << " small "
                    << engine.cell(s->target.cell)->small << " marks " << engine.cell(s->target.cell)->marks << " shown "
                    << shown(s->target.cell) << " atom " << t.atom;
                EXPECT_NE(s->target.digit, solution[size_t(s->target.cell)] - '0') << n;
            }
            ++eliminations;
        }
        QTest::mouseClick(body->hintCard()->findChild<QPushButton*>("hintApply"), Qt::LeftButton);
        ASSERT_TRUE(spin([&] { return engine.currentHint() == nullptr; }, 2000)) << n;
    }
    EXPECT_TRUE(engine.solved());
    EXPECT_GT(eliminations, 0);  // a hard puzzle: not singles alone
    EXPECT_GT(placements, 40);
}

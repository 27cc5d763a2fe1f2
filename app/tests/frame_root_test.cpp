// The root view: settings that reach the whole app, incoming links, the
// single-instance hand-over, and the window a failed start-up leaves.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include "frame_test_helpers.h"
#include "l10n/AppLocalizations.h"
#include "platform/SingleInstance.h"
#include "screens/root/MorvikRoot.h"
#include "services/AppContext.h"
#include "services/AppLocales.h"
#include "storage/AlbumSession.h"
#include "storage/AppSettings.h"
#include "storage_test_helpers.h"
#include "theme/AppTheme.h"
#include "widgets/PageStack.h"
#include "widgets/MessageHost.h"

namespace {

// Drives the root view through settings, links and signals, then runs the single-instance
// hand-over both inside one process and between real app processes. The fixture builds an
// AppContext, sets three of its parts and only then creates the root on it. A link goes through
// acceptsImportText and, if accepted, through importScreen onto the root's PageStack, unless the
// page on top asks to be left first. Theme and start-up run are shared by the whole process, so
// both are reset around each fixture test. The tests outside the fixture use unique instance names
// or temporary folders, so they cannot meet an app already running.
class RootTest : public ::testing::Test {
protected:
    // The parts are set before the root exists, so nothing the root does can meet them unset. The
    // cached start-up run is dropped as well, or one test could be handed the run of another.
    void SetUp() override {
        PageStack::setAnimationsEnabled(false);
        StartupRun::forgetCachedForTest();
        AppTheme::select(QStringLiteral("earthy"));
        context = std::make_unique<AppContext>();
        context->parts().clearThumbnails = [this] { ++thumbnailClears; };
        context->parts().acceptsImportText = [](const QString& t) { return t.startsWith(QStringLiteral("morvik:")); };
        // The import screen is a label that carries the link, so a test can read back from the top
        // of the stack which link was opened.
        context->parts().importScreen = [](const QString& text) { return new QLabel(text); };
        root = std::make_unique<MorvikRoot>(*context);
        root->resize(390, 844);
        // Loading ends on a later turn of the event loop. If it does not end within spinUntil's
        // default 3000 ms, the fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(spinUntil([&] { return context->settings().loaded(); }));
    }
    // The root goes first because it was built on a reference to the context.
    void TearDown() override {
        root.reset();
        context.reset();
        StartupRun::forgetCachedForTest();
        AppTheme::select(QStringLiteral("earthy"));
    }

    // Built before SetUp and, as the first member, destroyed last, so it outlives the context and
    // the root.
    TempDocuments documents;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MorvikRoot> root;
    int thumbnailClears = 0;
};

// The count runs 0, 1, 1, 2: only the two scheme changes add to it, while the timer and progress
// settings leave it alone.
TEST_F(RootTest, SchemeChangeClearsThumbnailsOnceAndOtherSettingsDoNot) {
    AppSettings& settings = context->settings();
    settings.setShowTimer(true);
    EXPECT_EQ(thumbnailClears, 0);
    // No events are processed between the setter and the checks, so the clearing, the theme and
    // the application palette must all have changed by the time the setter returns.
    settings.setColorScheme(ColorSchemeChoice::midnight);
    EXPECT_EQ(thumbnailClears, 1);
    EXPECT_TRUE(AppTheme::isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppTheme::bg());
    settings.setShowProgress(true);
    EXPECT_EQ(thumbnailClears, 1);
    settings.setColorScheme(ColorSchemeChoice::classic);
    EXPECT_EQ(thumbnailClears, 2);
}

// The texts follow the setting at once, while the title is the same word in both languages. The
// locale list is compared in order, so a new language must be added here at its place.
TEST_F(RootTest, LanguageFromSettingsAndTheWindowTitle) {
    context->settings().setLanguage(QStringLiteral("ja"));
    EXPECT_EQ(context->texts().localeName(), "ja");
    EXPECT_EQ(root->windowTitle(), "Morvik");
    context->settings().setLanguage(QStringLiteral("uk"));
    EXPECT_EQ(context->texts().localeName(), "uk");
    EXPECT_EQ(root->windowTitle(), "Morvik");
    EXPECT_EQ(appSupportedLocales(), (QStringList{"en", "de", "es", "fr", "ja", "uk"}));
}

TEST_F(RootTest, LinkPopsPushedScreensAndOpensImport) {
    // The window has to be visible first, because a link that arrives earlier is held back instead
    // of opened at once.
    root->show();
    PageStack* stack = root->rootStack();
    stack->push(new QLabel("settings"), "settings");
    stack->push(new QLabel("help"), "help");
    const QString link = QStringLiteral("morvik://import?c=1.2");
    root->handleIncomingLink(link);
    // The stack was home, settings, help. Both pushed screens are gone and import sits directly on
    // home, so going back from it cannot lead to a stale screen.
    EXPECT_EQ(stack->keys(), (QStringList{"home", "import"}));
    EXPECT_EQ(qobject_cast<QLabel*>(stack->top())->text(), link);
    // Text no format reads: the player is told, and the screens stay. Blank text: nothing.
    root->handleIncomingLink(QStringLiteral("hello"));
    EXPECT_EQ(stack->keys(), (QStringList{"home", "import"}));
    const AppLocalizations& t = context->texts();
    EXPECT_TRUE(root->messages()->isShowing());
    // The message is two texts in one: the reason is passed as the argument of the general
    // sentence about a bad link.
    EXPECT_EQ(root->messages()->text(), t.linkInvalid(t.linkNotPuzzle()));
    root->handleIncomingLink(QStringLiteral("   "));
    EXPECT_EQ(stack->keys(), (QStringList{"home", "import"}));
}

namespace {
// A page with work that leaving would lose, like the grid editor.
class GuardedPage : public QLabel, public LeaveGuard {
public:
    GuardedPage() : QLabel(QStringLiteral("editor")) {}
    bool holdsUnsavedWork() const override { return true; }
    // Keeps the callback instead of running it, which leaves the question open until the test
    // answers. A second request overwrites the first, so pending holds the latest one only.
    void confirmLeave(std::function<void()> leave) override {
        ++asked;
        pending = std::move(leave);
    }
    int asked = 0;
    std::function<void()> pending;
};
}  // namespace

TEST_F(RootTest, ALinkOrBackOverUnsavedWorkAsksFirst) {
    root->show();
    PageStack* stack = root->rootStack();
    auto* page = new GuardedPage;
    stack->push(page, "editor");
    root->handleIncomingLink(QStringLiteral("morvik:import?c=1.2"));
    EXPECT_EQ(page->asked, 1);
    EXPECT_EQ(stack->keys(), (QStringList{"home", "editor"}));
    // back() returns true although the page stays: the request counts as handled once the guard
    // has been asked.
    EXPECT_TRUE(stack->back());  // Esc or the back button: asks too
    EXPECT_EQ(page->asked, 2);
    EXPECT_EQ(stack->keys(), (QStringList{"home", "editor"}));
    // This is the callback from back(), which replaced the one from the link. So only the editor
    // is popped, and no import screen follows.
    page->pending();  // the player discards
    EXPECT_EQ(stack->keys(), (QStringList{"home"}));
}

// The signals are emitted by hand, so no disk has to fail. The system's wording inside the error
// picks the reason shown: "No space left on device" gives the disk-full text and "Read-only file
// system" the not-writable one. The second message replaces the first.
TEST_F(RootTest, FailedSavesAreTold) {
    root->show();
    const AppLocalizations& t = context->texts();
    emit context->settings().saveFailed(QStringLiteral("cannot write settings.json: disk full: No space left on device"));
    EXPECT_EQ(root->messages()->text(), t.settingsSaveFailed(t.storageDiskFull()));
    emit context->album().writeBackFailed(QStringLiteral("cannot write x.mvkjson: Read-only file system"));
    EXPECT_EQ(root->messages()->text(), t.gameSaveFailed(t.storageNotWritable()));
}

// The first link uses the default number of retries and survives until the window is shown. The
// second has none, so c=5 is the one that opens and the stack ends at two screens, not three.
TEST_F(RootTest, LinkBeforeTheWindowIsShownWaitsForIt) {
    root->handleIncomingLink(QStringLiteral("morvik:import?c=5"));
    root->handleIncomingLink(QStringLiteral("morvik:import?c=6"), 0);  // no retries left: dropped
    EXPECT_EQ(root->rootStack()->count(), 1);
    root->show();
    ASSERT_TRUE(spinUntil([&] { return root->rootStack()->count() == 2; }));
    EXPECT_EQ(qobject_cast<QLabel*>(root->rootStack()->top())->text(), "morvik:import?c=5");
}

TEST(SingleInstance, SecondLaunchHandsItsLinksToTheFirst) {
    // A fresh id in each run keeps this name apart from a running app and from tests running in
    // parallel.
    const QString name = QStringLiteral("morvik-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(name);
    EXPECT_FALSE(first.forwardToRunning({"x"}, 200));  // nobody runs yet
    ASSERT_TRUE(first.listen());
    QStringList received;
    int activations = 0;
    QObject::connect(&first, &SingleInstance::linkReceived, [&](const QString& l) { received << l; });
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    SingleInstance second(name);
    EXPECT_TRUE(second.forwardToRunning({"morvik://import?c=1", "second\nline"}));
    // Both ends live in this thread, so the first instance reads what was sent only while the
    // event loop turns.
    ASSERT_TRUE(spinUntil([&] { return received.size() == 2; }));
    // The line break inside the second link is removed, so one link stays one entry:
    // "second\nline" arrives as "secondline".
    EXPECT_EQ(received, (QStringList{"morvik://import?c=1", "secondline"}));
    // One activation per hand-over, not per link: two links came, but the window is asked for
    // once.
    EXPECT_EQ(activations, 1);
    // A launch without links only asks to be shown.
    EXPECT_TRUE(SingleInstance(name).forwardToRunning({}));
    ASSERT_TRUE(spinUntil([&] { return activations == 2; }));
    EXPECT_EQ(received.size(), 2);

    EXPECT_EQ(SingleInstance::linksFromArguments({"app", "-platform", "offscreen", "morvik:import?c=1"}).last(),
              "morvik:import?c=1");
}

// Follows the three answers of claim(): run for the launch that gets the folder, busy when the
// folder is taken but nobody answers in time, and handedOver once the holder listens. The same
// second instance may claim again after busy.
TEST(SingleInstance, OneAppPerFolderEvenWhenTwoStartAtOnce) {
    QTemporaryDir dir;
    const QString name = QStringLiteral("morvik-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(name);
    FolderLock firstLock;
    ASSERT_EQ(first.claim(firstLock, dir.path(), {}, 200), SingleInstance::Claim::run);
    // The first one holds the folder but does not listen yet: the second waits.
    SingleInstance second(name);
    FolderLock secondLock;
    EXPECT_EQ(second.claim(secondLock, dir.path(), {"morvik:import?c=1"}, 300), SingleInstance::Claim::busy);
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(&first, &SingleInstance::linkReceived, [&](const QString& l) { received << l; });
    EXPECT_EQ(second.claim(secondLock, dir.path(), {"morvik:import?c=1"}, 3000), SingleInstance::Claim::handedOver);
    ASSERT_TRUE(spinUntil([&] { return received.size() == 1; }));
    // Handing over must leave the second launch without the folder, or two apps could believe they
    // own it.
    EXPECT_FALSE(secondLock.holds());
}

TEST(SingleInstance, TwoLaunchesAtTheSameMomentLeaveOneAppRunning) {
    QTemporaryDir dir;
    // Both processes get the same home, config, data and runtime folders inside the temporary one,
    // so they compete with each other and stay out of the user's own files.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    const QString app = QCoreApplication::applicationDirPath() + QStringLiteral("/morvik_app");
    // Which launch wins depends on timing, so the race is run three times. The folder is the same
    // each time, so a lock left behind by one attempt would spoil the next.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess a, b;
        a.setProcessEnvironment(env);
        b.setProcessEnvironment(env);
        a.start(app, {});
        b.start(app, {});
        ASSERT_TRUE(a.waitForStarted(5000) && b.waitForStarted(5000));
        // One hands over and ends; the other runs on.
        ASSERT_TRUE(spinUntil([&] { return a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning; },
                              20000));
        // Either process may be the one that ended, so the roles are settled here and the checks
        // below hold for both outcomes.
        QProcess& ended = a.state() == QProcess::NotRunning ? a : b;
        QProcess& running = &ended == &a ? b : a;
        EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended.exitCode(), 0) << ended.readAllStandardError().toStdString();
        // The pause catches the case where each launch gives way to the other and the second ends
        // a moment later.
        QThread::msleep(300);
        EXPECT_EQ(running.state(), QProcess::Running);
        // SIGTERM ends it cleanly, and the folder is free for the next launch.
        running.terminate();
        EXPECT_TRUE(running.waitForFinished(10000));
        EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    }
}

TEST(StartupFailure, MissingEngineIsNamedOnStderrAndInTheWindow) {
    // The app alone in a folder, without the engine library beside it.
    QTemporaryDir dir;
    const QString app = dir.filePath(QStringLiteral("morvik_app"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/morvik_app"), app));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("USER"), QStringLiteral("startup-test-") + QUuid::createUuid().toString(QUuid::Id128));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());  // no running app to hand over to
    // With this variable inherited, the loader could still find the engine library elsewhere and
    // the start-up would not fail.
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    env.remove(QStringLiteral("SUDOKU_GROUP_MAPS_DIR"));
    process.setProcessEnvironment(env);
    process.start(app, {});
    ASSERT_TRUE(process.waitForStarted(5000));
    QByteArray err;
    // The condition also collects the output: each turn waits up to 50 ms and appends what has
    // come, since the message may arrive in pieces. The whole wait is limited to 10 seconds.
    ASSERT_TRUE(spinUntil([&] {
        process.waitForReadyRead(50);
        err += process.readAllStandardError();
        return err.contains("morvik: ");
    }, 10000)) << err.toStdString();
    EXPECT_TRUE(err.contains("libgridcore")) << err.toStdString();
    // The window stays open with the message instead of ending.
    EXPECT_EQ(process.state(), QProcess::Running);
    // The app stays open by design here, so it is killed and waited for before the QProcess object
    // goes away.
    process.kill();
    process.waitForFinished(3000);
}

}  // namespace

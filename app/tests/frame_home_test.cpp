// The home screen inside the real root, layout host and shells: counts, row
// selection by mouse and keyboard, the start-up message, both shells by window
// size, back navigation, and screenshots at phone and tablet sizes in every
// scheme and in Japanese and Ukrainian.
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "frame_test_helpers.h"
#include "l10n/AppLocalizations.h"
#include "screens/home/HomeScreen.h"
#include "screens/root/MorvikRoot.h"
#include "screens/shell/AlbumNavigator.h"
#include "screens/shell/Shells.h"
#include "services/AppContext.h"
#include "storage/AppSettings.h"
#include "storage/SavedGameStore.h"
#include "storage_test_helpers.h"
#include "theme/AppTheme.h"
#include "widgets/AppTitle.h"
#include "widgets/MessageHost.h"
#include "widgets/PageStack.h"
#include "widgets/SettingsAction.h"

namespace {

// The folder lies next to the one holding the test binary and is created on first use. The result
// of mkpath is not checked here; a folder that cannot be made shows up as a failed save in shot().
QString screenshotDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Drives the real root with a TestAlbum as its album session. A test may call seedGames(), then
// start(), and from there reads the widgets through home(). The helpers return void because the
// ASSERT_ macros inside them need that.
class HomeTest : public ::testing::Test {
protected:
    // The theme choice and the last StartupRun outlive a single test, so both are put back to a
    // known state. With animations off, the tests can check page counts straight after a click or
    // key.
    void SetUp() override {
        PageStack::setAnimationsEnabled(false);
        StartupRun::forgetCachedForTest();
        AppTheme::select(QStringLiteral("earthy"));
    }
    // The root was built on a reference to the context, so it has to go first. The cached run is
    // dropped after both, so the next test cannot find this one's result.
    void TearDown() override {
        root.reset();
        context.reset();
        StartupRun::forgetCachedForTest();
        AppTheme::select(QStringLiteral("earthy"));
    }

    // Saved games on disk before the app starts: one square normal, two irregular X.
    void seedGames() {
        // This store is local and gone before the app's own store exists; the two share nothing
        // but the files on disk. Its load is awaited before the first save.
        SavedGameStore store;
        ASSERT_TRUE(waitFor(store.load()).ok());
        ASSERT_TRUE(store.save(makeGame("a1", "2026-01-01T10:00:00")).ok());
        ASSERT_TRUE(store.save(makeGame("b1", "2026-01-02T10:00:00", SudokuMapType::irregular,
                                        SudokuAdjType::xSudoku, SudokuDifficulty::hard))
                        .ok());
        ASSERT_TRUE(store.save(makeGame("b2", "2026-01-03T10:00:00", SudokuMapType::irregular,
                                        SudokuAdjType::xSudoku, SudokuDifficulty::easy))
                        .ok());
    }

    // The album session and whatever configure changes must be in place before the root is built,
    // so that replaced screens and start-up steps are used from the beginning. The call returns
    // once the home screen is visible and the start-up work is over.
    void start(QSize size, const std::function<void(AppContext&)>& configure = {}) {
        context = std::make_unique<AppContext>();
        context->setAlbumSession(&album);
        if (configure) configure(*context);
        root = std::make_unique<MorvikRoot>(*context);
        root->resize(size);
        root->show();
        ASSERT_TRUE(spinUntil([&] { return home() != nullptr; }));
        // The key is compared with this context's serial so that a finished run of another context
        // does not count. The store must be loaded as well, since the rows' counts come from it.
        ASSERT_TRUE(spinUntil([&] {
            const auto run = StartupRun::last();
            return run && run->key() == context->serial() && run->isDone() && context->savedGameStore().loaded();
        }));
        QCoreApplication::processEvents();
    }

    // The tree can hold more than one home screen around a change of shell, so hidden ones are
    // passed over. Null means that none is visible, which start() uses as its waiting condition.
    HomeScreen* home() const {
        const auto homes = root->findChildren<HomeScreen*>();
        for (HomeScreen* h : homes)
            if (h->isVisible()) return h;
        return nullptr;
    }

    // Pending events are handled first so that the picture shows the latest scheme, language and
    // size. A failed save is reported but does not stop the caller, which still gets the path.
    QString shot(const QString& name) {
        QCoreApplication::processEvents();
        const QString path = screenshotDir() + u'/' + name + QStringLiteral(".png");
        EXPECT_TRUE(root->grab().save(path)) << path.toStdString();
        return path;
    }

    // Every label of the home screen shows all of its text: no line wider than
    // its box, and wrapped text no taller than its box.
    void expectTextsFit() {
        HomeScreen* h = home();
        ASSERT_TRUE(h);
        AppTitle* title = h->title();
        // The title is measured as a single line, unlike the row labels below, which may wrap.
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width())
            << title->text().toStdString();
        for (int i = 0; i < 4; ++i) {
            // Wrapping happens between words, so each word is measured alone: "Irregular X" needs
            // room for "Irregular" and for "X", not for both side by side. A text without spaces,
            // as is usual in Japanese, counts as one word and must fit on one line.
            for (QLabel* label : {h->row(i)->titleLabel(), h->row(i)->subtitleLabel()}) {
                const QFontMetrics fm = label->fontMetrics();
                const int width = label->contentsRect().width();
                for (const QString& word : label->text().split(u' ', Qt::SkipEmptyParts))
                    EXPECT_LE(fm.horizontalAdvance(word), width) << word.toStdString();
                EXPECT_LE(label->heightForWidth(width), label->height()) << label->text().toStdString();
                // An empty label has no words to measure, so a collapsed box would pass the loop
                // above without this check.
                EXPECT_GT(width, 0);
            }
        }
    }

    // The image must be a grab of the root as it is now, because the sample points come from the
    // live widgets. They are used directly as pixel coordinates, which fits a grab at a device
    // pixel ratio of 1.
    void expectFourRowsDrawn(const QImage& image) {
        HomeScreen* h = home();
        ASSERT_TRUE(h);
        for (int i = 0; i < 4; ++i) {
            VariantRow* row = h->row(i);
            EXPECT_TRUE(row->isVisible());
            EXPECT_GE(row->height(), VariantRow::kThumbSize);
            // The placeholder cover is a keypad-coloured square near the row's left edge.
            const QPoint corner = row->mapTo(root.get(), QPoint(16 + 6, row->height() / 2 - 20));
            // In a row 100 high the sample lies at x 22, y 30, away from the middle of the cover.
            EXPECT_EQ(QColor(image.pixel(corner)), AppTheme::keypadBg()) << i;
            // The divider above each row after the first is in the scheme's colours.
            if (i > 0) {
                // A y of -1 in the row's own coordinates is the line of pixels just above it, so
                // it belongs to the gap between two rows. The first row has no divider to look
                // for.
                const QPoint divider = row->mapTo(root.get(), QPoint(row->width() / 2, -1));
                EXPECT_EQ(QColor(image.pixel(divider)), AppTheme::isDark() ? AppTheme::gridLine() : AppTheme::keypadBg())
                    << i;
            }
        }
    }

    // Members are destroyed in reverse order, so the declaration order matters: the documents
    // folder outlives the context that reads from it, and the album outlives the context that was
    // given its address.
    TempDocuments documents;
    TestAlbum album;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MorvikRoot> root;
};

// Rows run through the maps first and the X rule second: 0 is square, 1 square X, 2 irregular, 3
// irregular X. The seeded games thus give 1, 0, 0 and 2, which covers the singular wording and the
// plural for zero.
TEST_F(HomeTest, CountsPerVariantAndRowSelection) {
    seedGames();
    start(QSize(390, 844));
    HomeScreen* h = home();
    EXPECT_EQ(h->row(0)->titleText(), "Square");
    EXPECT_EQ(h->row(0)->subtitleText(), "1 game");
    EXPECT_EQ(h->row(1)->subtitleText(), "0 games");
    EXPECT_EQ(h->row(3)->titleText(), "Irregular X");
    EXPECT_EQ(h->row(3)->subtitleText(), "2 games");

    QTest::mouseClick(h->row(2), Qt::LeftButton);
    EXPECT_TRUE(h->row(2)->isSelected());
    EXPECT_EQ(album.path(), (AlbumPath{SudokuMapType::irregular, SudokuAdjType::normal, {}, {}}));
    // Keyboard: Down then Enter chooses the next variant.
    h->row(2)->setFocus();
    QTest::keyClick(h->row(2), Qt::Key_Down);
    // Return goes to whichever widget has the focus after Down, so row 3 is chosen only if Down
    // really moved the focus there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(h->row(3)->isSelected());
    EXPECT_FALSE(h->row(2)->isSelected());
    EXPECT_EQ(album.path(), (AlbumPath{SudokuMapType::irregular, SudokuAdjType::xSudoku, {}, {}}));
}

// The split view needs both a shorter side of at least 600 and the setting switched on. The sizes
// step over that limit: 800 gives split, 599 phone, 600 split again, and then the setting alone
// forces the phone shell.
TEST_F(HomeTest, ShellFollowsWindowSizeAndSetting) {
    start(QSize(1280, 800));
    LayoutHost* host = root->layoutHost();
    EXPECT_EQ(host->shellKey(), "split");
    auto* split = qobject_cast<SplitViewShell*>(host->shell());
    ASSERT_TRUE(split);
    EXPECT_EQ(split->albumPane()->width(), 460);
    EXPECT_EQ(split->gamePane()->objectName(), "emptyPane");
    EXPECT_EQ(context->albumHandle().navigator(), split->navigator()->stack());
    EXPECT_EQ(SplitViewShell::sessionOf(home()), &album);
    EXPECT_TRUE(SplitViewShell::inAlbumPane(home()));
    EXPECT_FALSE(SplitViewShell::inAlbumPane(split->gamePane()));
    // The album pane's home has no settings button; the game pane has one.
    EXPECT_TRUE(home()->findChildren<SettingsAction*>().isEmpty());
    EXPECT_EQ(split->gamePane()->findChildren<SettingsAction*>().size(), 1);

    root->resize(1280, 599);
    QCoreApplication::processEvents();
    EXPECT_EQ(host->shellKey(), "phone");
    // The handle is polled instead of checked at once, so the old split shell may let go of it
    // some turns of the event loop after the phone shell has taken over.
    ASSERT_TRUE(spinUntil([&] { return context->albumHandle().navigator() == nullptr; }));
    EXPECT_EQ(SplitViewShell::sessionOf(home()), nullptr);
    EXPECT_EQ(home()->findChildren<SettingsAction*>().size(), 1);
    root->resize(1280, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(host->shellKey(), "split");
    context->settings().setSplitView(false);
    // No events are processed in between: the change of setting must switch the shell within the
    // call itself.
    EXPECT_EQ(host->shellKey(), "phone");
    // A very small window still lays out without negative sizes.
    root->resize(40, 30);
    QCoreApplication::processEvents();
    EXPECT_GE(home()->row(0)->width(), 0);
    context->settings().setSplitView(true);
    // The shorter side is 650, so the split view returns, now with the narrow pane that a width of
    // 700 gets.
    root->resize(700, 650);
    QCoreApplication::processEvents();
    EXPECT_EQ(qobject_cast<SplitViewShell*>(host->shell())->albumPane()->width(), 300);
}

TEST_F(HomeTest, PhoneShellAlignsToTheOpenGameAndBackGoesUp) {
    // A difficulty page exists in this test only, to have somewhere to go back from.
    start(QSize(390, 844), [](AppContext& c) {
        // The first builder fills the page of a chosen variant and the second the page of a chosen
        // difficulty, so home, variant and list make the count of 3 below.
        c.parts().difficultyScreen = [](const AlbumPath&) { return new QLabel("difficulties"); };
        c.parts().gameListScreen = [](const AlbumPath&, const std::optional<QString>&) { return new QLabel("list"); };
    });
    auto* phone = qobject_cast<PhoneShell*>(root->layoutHost()->shell());
    ASSERT_TRUE(phone);
    PageStack* stack = phone->navigator()->stack();
    QTest::mouseClick(home()->row(1), Qt::LeftButton);
    // The click changes the album's path, and the stack's pages are derived from that path; the
    // row does not push a page itself.
    EXPECT_EQ(stack->keys(), (QStringList{"album", "album/square.xSudoku"}));
    album.goTo({SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::hard, {}});
    EXPECT_EQ(stack->count(), 3);
    // Esc pops the list: the album position goes up to the variant level.
    QTest::keyClick(stack->top(), Qt::Key_Escape);
    // The way back runs in the other direction: the stack pops its page and the album is told
    // which level was removed, so path and pages stay in step.
    EXPECT_EQ(album.path().level(), AlbumLevel::variant);
    EXPECT_TRUE(album.calls.contains("removed difficulty"));
    EXPECT_EQ(stack->count(), 2);
    // The mouse's back button on the root goes through the layout host to the album.
    QTest::mousePress(stack->top(), Qt::BackButton, {}, QPoint(5, 5));
    EXPECT_EQ(album.path().level(), AlbumLevel::home);
    EXPECT_EQ(stack->count(), 1);
    // Nothing left: back is not handled.
    EXPECT_FALSE(root->rootStack()->back());
    // Esc on the window itself (no page focused) also reaches the album.
    album.goTo({SudokuMapType::square, SudokuAdjType::xSudoku, {}, {}});
    EXPECT_EQ(stack->count(), 2);
    QTest::keyClick(root.get(), Qt::Key_Escape);
    EXPECT_EQ(stack->count(), 1);
    EXPECT_EQ(album.path().level(), AlbumLevel::home);

    // A game opened elsewhere: the phone shell follows it to the game's slide.
    album.openGame("G", {SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::easy, {}});
    EXPECT_TRUE(album.calls.contains("alignToGame"));
    // The path handed to openGame stops at the difficulty; the slide is expected to be filled in
    // with the game's id.
    EXPECT_EQ(album.path().slide, "G");
}

// Two steps fail, yet one general text is expected, without the raw reasons passed to done.
TEST_F(HomeTest, FailedStepsShowOneMessageOnce) {
    start(QSize(1280, 800), [](AppContext& c) {
        c.parts().loadQueues = [](StartupRun::Done done) { done(QStringLiteral("queue folder unreadable")); };
        c.parts().startGenerators = [](StartupRun::Done done) { done(QStringLiteral("no threads")); };
    });
    MessageHost* messages = root->messages();
    ASSERT_TRUE(spinUntil([&] { return messages->isShowing(); }));
    EXPECT_EQ(messages->text(), context->texts().startupPuzzlesFailed());
    // The message is dismissed first; otherwise the old one would still be showing and a repeat
    // could not be told apart from it.
    messages->dismiss();
    // A home screen built again (the other shell) finds the same run, already reported.
    root->resize(390, 844);
    QCoreApplication::processEvents();
    ASSERT_TRUE(spinUntil([&] { return home() != nullptr; }));
    // The condition is never true, so this is a plain wait that gives a late second message time
    // to appear. Its false result is expected and ignored.
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(messages->isShowing());
}

TEST_F(HomeTest, FilesThatDidNotReadAreToldOnceByNameAndWhy) {
    documents.write(QStringLiteral("broken.mvkjson"), "{not json");
    documents.write(QStringLiteral("good.mvkjson"), makeGame("good").toJsonText());
    // Opening a named pipe for reading normally blocks until a writer comes, so a loader that
    // treated it like a file would hang here. It has to be recognised by its type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(documents.file(QStringLiteral("pipe.mvkjson"))).constData(), 0600), 0);
    // As a run that could not lock its folder (read-only) starts: said first.
    start(QSize(1280, 800), [](AppContext& c) {
        c.setStartupNotice([](const AppLocalizations& t) { return t.startupFolderReadOnly(); });
    });
    MessageHost* messages = root->messages();
    ASSERT_TRUE(spinUntil([&] { return messages->isShowing(); }));
    const AppLocalizations& t = context->texts();
    const QString text = messages->text();
    // The notice and the skipped files share one message, with the notice in front.
    EXPECT_TRUE(text.startsWith(t.startupFolderReadOnly())) << text.toStdString();
    EXPECT_TRUE(text.contains(t.fileSkippedDamaged(QStringLiteral("broken.mvkjson")))) << text.toStdString();
    EXPECT_TRUE(text.contains(t.fileSkippedNotAFile(QStringLiteral("pipe.mvkjson")))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("good.mvkjson")));
}

// This test does not use start(), which waits until the home screen is there. No events are
// processed between building the root and the first two checks, so they see the state before the
// settings arrive.
TEST_F(HomeTest, SettingsNotLoadedShowOnlyTheBackground) {
    context = std::make_unique<AppContext>();
    root = std::make_unique<MorvikRoot>(*context);
    root->resize(390, 844);
    EXPECT_TRUE(root->layoutHost()->shellKey().isEmpty());
    EXPECT_TRUE(root->findChildren<HomeScreen*>().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return context->settings().loaded(); }));
    EXPECT_EQ(root->layoutHost()->shellKey(), "phone");
}

TEST_F(HomeTest, Screenshots) {
    seedGames();
    struct Case {
        QString scheme;
        QString language;
    };
    const std::vector<Case> cases{{"earthy", "en"}, {"marine", "en"}, {"classic", "en"},
                                  {"midnight", "en"}, {"earthy", "ja"}, {"midnight", "uk"}};
    // Each size gets a fresh context and root, and each case then switches scheme and language in
    // the running app, giving twelve pictures.
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        start(size);
        for (const Case& c : cases) {
            const auto scheme = fromName<ColorSchemeChoice>(c.scheme);
            ASSERT_TRUE(scheme);
            context->settings().setColorScheme(*scheme);
            // English is tested by clearing the language choice, so the check of the locale name
            // below also relies on English being what an unset choice leads to.
            context->settings().setLanguage(c.language == u"en" ? std::nullopt : std::optional<QString>(c.language));
            QCoreApplication::processEvents();
            EXPECT_EQ(AppTheme::current().qName(), c.scheme);
            EXPECT_EQ(context->texts().localeName(), c.language);
            EXPECT_EQ(root->windowTitle(), "Morvik");
            // The first picture is named home_390x844_earthy_en.
            const QString name = QStringLiteral("home_%1x%2_%3_%4")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(c.scheme, c.language);
            const QString path = shot(name);
            SCOPED_TRACE(name.toStdString());
            // The saved file is read back, so the check covers the picture on disk as well as the
            // drawing.
            expectFourRowsDrawn(QImage(path));
            expectTextsFit();
        }
        // Same order as in TearDown, so that the next size starts its own run.
        root.reset();
        context.reset();
        StartupRun::forgetCachedForTest();
    }
}

}  // namespace

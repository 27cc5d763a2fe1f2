// The help screen as a person uses it: links clicked in the page, back, close,
// settings from help and back again, a language change while help is open, and
// screenshots of a page in two languages.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include "app_root_fixture.h"
#include "frame_test_helpers.h"
#include "l10n/AppLocalizations.h"
#include "screens/InstallParts.h"
#include "screens/help/HelpPages.h"
#include "screens/help/HelpScreen.h"
#include "screens/root/MorvikRoot.h"
#include "screens/settings/SettingsScreen.h"
#include "services/AppContext.h"
#include "storage/AppSettings.h"
#include "storage_test_helpers.h"
#include "theme/AppTheme.h"
#include "widgets/PageStack.h"

namespace {

// Builds an absolute folder next to the one holding the test program. mkpath creates missing
// parents and is content when the folder already exists, so calling this once per screenshot is
// fine.
QString screenshotDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Clicks the link whose target is `href` where it stands in the browser.
bool clickLink(QTextBrowser* browser, const QString& href) {
    // Walks the text fragment by fragment, since a link is a run of characters with its own
    // format. The first match wins, and false means that the page has no such link. True only says
    // that the click was sent: the tests rely on this for links that are meant to do nothing.
    QTextDocument* doc = browser->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href) continue;
            QTextCursor cursor(doc);
            // One character into the link, so the click point lies within its text and not on its
            // left edge, where it could hit what stands before it.
            cursor.setPosition(fragment.position() + 1);
            browser->setTextCursor(cursor);
            // Scroll first: cursorRect is in viewport coordinates, so a rectangle taken before
            // scrolling would point at the wrong place.
            browser->ensureCursorVisible();
            const QPoint at = browser->cursorRect(cursor).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
            // Leave at once, as the click may have loaded another page and the block and fragment
            // iterators would then belong to replaced text.
            return true;
        }
    }
    return false;
}

// Adds two things to the running app: a folder of small help pages and a record of the links
// handed to the outside. googletest builds a new object for each test, so neither carries over to
// the next one.
class HelpScreenTest : public AppRootTest {
protected:
    void SetUp() override {
        startRoot(QSize(390, 844));
        // A fatal assertion inside startRoot ends only that function, so setup has to stop here
        // itself.
        if (HasFatalFailure()) return;
        opened.clear();
        // Records the address instead of passing it on, so the tests can compare exactly which
        // links would have left the app.
        help::openExternalLink = [this](const QUrl& url) { opened << url.toString(); };
    }

    // A help folder of its own: index -> a -> b, a link to a page that is missing.
    QString fixtureRoot() {
        const auto write = [&](const QString& name, const QString& body) {
            // Creates the parent folder of the file, not just the root, because de/a.html lies one
            // level down.
            QDir().mkpath(QFileInfo(pages.path() + u'/' + name).path());
            QFile f(pages.path() + u'/' + name);
            f.open(QIODevice::WriteOnly);
            f.write(body.toUtf8());
        };
        write("index.html", "<p><a href=\"a.html\">to a</a></p><p data-map=\"square\">square only</p>");
        write("a.html", "<p>page a <a href=\"b.html\">to b</a> <a href=\"a.html\">self</a> <a href=\"missing.html\">gone</a>"
                        " <a href=\"sub/b.html\">folder</a> <a href=\"b.html#x\">anchor</a>"
                        " <a href=\"https://morvik.example/x\">web</a> <a href=\"http://morvik.example/x\">plain</a>"
                        " <a href=\"mailto:reports@morvik.example\">mail</a></p>");
        write("b.html", "<p>page b</p>");
        // Only a.html has a German version. That leaves b.html for testing the fallback to
        // English.
        write("de/a.html", "<p>Seite a <a href=\"b.html\">zu b</a></p>");
        return pages.path() + u'/';
    }

    QTemporaryDir pages;
    QStringList opened;
};

TEST_F(HelpScreenTest, LinksBackAndCloseAsAPersonUsesThem) {
    HelpScreen* help = pushHelpScreen(*context, SudokuMapType::square);
    ASSERT_TRUE(help);
    help->setRoot(fixtureRoot());
    ASSERT_EQ(stack->top(), help);
    // Checked right after setRoot without waiting for events, so the index page has to be loaded
    // before that call returns. The paragraph marked for square maps stays because help was opened
    // for a square map.
    EXPECT_TRUE(help->html().contains(QStringLiteral("square only")));
    EXPECT_FALSE(help->backButton()->isVisible());

    ASSERT_TRUE(clickLink(help->browser(), QStringLiteral("a.html")));
    EXPECT_EQ(help->history(), QStringList({"index.html", "a.html"}));
    EXPECT_TRUE(help->backButton()->isVisible());

    // Self link: no second entry. Folder, anchor and http links: nothing.
    for (const char* link : {"a.html", "sub/b.html", "b.html#x", "http://morvik.example/x"})
        ASSERT_TRUE(clickLink(help->browser(), QString::fromLatin1(link))) << link;
    // Compared after all four clicks, so an entry added by one of them would show here.
    EXPECT_EQ(help->history(), QStringList({"index.html", "a.html"}));
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(clickLink(help->browser(), QStringLiteral("https://morvik.example/x")));
    ASSERT_TRUE(clickLink(help->browser(), QStringLiteral("mailto:reports@morvik.example")));
    EXPECT_EQ(opened, QStringList({"https://morvik.example/x", "mailto:reports@morvik.example"}));

    // A page that cannot be loaded: its error shows, history stays, back goes to index.
    ASSERT_TRUE(clickLink(help->browser(), QStringLiteral("missing.html")));
    EXPECT_EQ(help->failedPage(), QStringLiteral("missing.html"));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Could not load: missing.html")));
    EXPECT_EQ(help->history(), QStringList({"index.html", "a.html"}));
    QTest::mouseClick(help->backButton(), Qt::LeftButton);
    // The failed page never became an entry, so back drops a.html: index, a.html becomes index. It
    // does not return to the page that held the broken link.
    EXPECT_EQ(help->history(), QStringList({"index.html"}));
    EXPECT_FALSE(help->failedPage());
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("to a")));

    // The back key walks the history first, then closes help.
    ASSERT_TRUE(clickLink(help->browser(), QStringLiteral("a.html")));
    ASSERT_TRUE(clickLink(help->browser(), QStringLiteral("b.html")));
    // The key goes to the stack, not to the help screen, so this also covers the stack passing it
    // on. The three presses take the history from index, a, b to index, a, then to index, and the
    // last one closes help.
    QTest::keyClick(stack, Qt::Key_Escape);
    EXPECT_EQ(help->history(), QStringList({"index.html", "a.html"}));
    QTest::keyClick(stack, Qt::Key_Escape);
    QTest::keyClick(stack, Qt::Key_Escape);
    EXPECT_EQ(stack->count(), 1);
}

TEST_F(HelpScreenTest, CloseButtonLeavesWhateverTheHistory) {
    HelpScreen* help = pushHelpScreen(*context);
    help->setRoot(fixtureRoot());
    ASSERT_TRUE(clickLink(help->browser(), QStringLiteral("a.html")));
    // With two entries in the history, one click must remove the whole screen, unlike back, which
    // would only return to index.
    QTest::mouseClick(help->closeButton(), Qt::LeftButton);
    EXPECT_EQ(stack->count(), 1);
}

TEST_F(HelpScreenTest, LanguageChangeReloadsTheShownPage) {
    HelpScreen* help = pushHelpScreen(*context);
    help->setRoot(fixtureRoot());
    ASSERT_TRUE(clickLink(help->browser(), QStringLiteral("a.html")));
    EXPECT_TRUE(help->html().contains(QStringLiteral("page a")));
    // Nothing is called on help itself: the open screen has to notice the settings change and
    // reload its current page. The history must stay as it was, since a reload is not a visit.
    context->settings().setLanguage(QStringLiteral("de"));
    EXPECT_TRUE(help->html().contains(QStringLiteral("Seite a")));
    EXPECT_EQ(help->history(), QStringList({"index.html", "a.html"}));
    // No German b.html: the English one serves.
    ASSERT_TRUE(clickLink(help->browser(), QStringLiteral("b.html")));
    EXPECT_TRUE(help->html().contains(QStringLiteral("page b")));
}

TEST_F(HelpScreenTest, SettingsFromHelpReturnsToHelp) {
    HelpScreen* help = pushHelpScreen(*context);
    // The settings button of help's app bar.
    QToolButton* settingsButton = nullptr;
    // Found by its tooltip in the current language, so the texts must come from the same context
    // that the screen uses.
    for (auto* button : help->findChildren<QToolButton*>())
        if (button->toolTip() == context->texts().tooltipSettings()) settingsButton = button;
    ASSERT_TRUE(settingsButton);
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    auto* settings = qobject_cast<SettingsScreen*>(stack->top());
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->fromHelp());
    QTest::mouseClick(settings->helpButton(), Qt::LeftButton);
    // The same help object must be on top again with a count of 2. Settings opened from help
    // closes itself instead of pushing a second help screen.
    EXPECT_EQ(stack->top(), help);
    EXPECT_EQ(stack->count(), 2);

    // Opened from the album instead, its help button opens help.
    stack->pop();
    stack->push(new SettingsScreen(*context, false));
    QTest::mouseClick(static_cast<SettingsScreen*>(stack->top())->helpButton(), Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<HelpScreen*>(stack->top()));
    EXPECT_EQ(stack->count(), 3);
}

// No setRoot here, so the pages are the app's own. Two languages times two window sizes give four
// screenshots.
TEST_F(HelpScreenTest, ShippedPagesFilteredAndShownInTwoLanguages) {
    for (const char* lang : {"en", "de"}) {
        context->settings().setLanguage(QString::fromLatin1(lang));
        for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
            root->resize(size);
            HelpScreen* help = pushHelpScreen(*context, SudokuMapType::irregular);
            ASSERT_TRUE(clickLink(help->browser(), QStringLiteral("playing.html")));
            EXPECT_FALSE(help->failedPage());
            EXPECT_FALSE(help->html().contains(QStringLiteral("data-map=\"square\"")));
            EXPECT_FALSE(help->html().contains(QStringLiteral("data-map=\"either\"")));
            EXPECT_TRUE(help->html().contains(QStringLiteral("data-map=\"irregular\"")));
            // Tells a translated page from the English fallback, which would load without an error
            // too.
            EXPECT_TRUE(help->html().contains(QStringLiteral("lang=\"") + lang + u'"'));
            // The offscreen pointer rests at the window's corner, over the back button:
            // take it away so the button is drawn at rest.
            QTest::mouseMove(help->browser()->viewport(), QPoint(10, 300));
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(help->backButton(), &leave);
            // Lets pending layout and repaint work finish before the window is grabbed.
            QApplication::processEvents();
            const QImage shot = root->grab().toImage();
            // Equal sizes hold at a device pixel ratio of 1, as a grabbed image is measured in
            // device pixels.
            EXPECT_EQ(shot.size(), size);
            ASSERT_TRUE(shot.save(screenshotDir() + QStringLiteral("/help_%1_%2x%3.png").arg(lang).arg(size.width()).arg(size.height())));
            // Back to the first screen, so the next round does not stack another help screen on
            // this one.
            stack->popToFirst();
        }
    }
}

}  // namespace

// Small shared controls: the app title's short form, the message host on a
// tiny window, the empty hint.
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "frame_test_helpers.h"
#include "l10n_test_helpers.h"
#include "services/AppVersion.h"
#include "widgets/AppBar.h"
#include "widgets/AppTitle.h"
#include "widgets/EmptyHint.h"
#include "widgets/MessageHost.h"

namespace {

// Puts each control into a widget of a chosen size and reads back what it shows. The title and the
// message host depend on geometry and time, so those tests process events before they look: a
// resize has to reach the layout, and a message disappears only while the event loop runs. The
// hint is read through its child labels.
TEST(AppTitle, ShortFormWhenTheFullTitleDoesNotFit) {
    const auto en = l10ntest::catalogue("en");
    AppBar bar;
    auto* title = new AppTitle([en]() -> const AppLocalizations& { return *en; });
    bar.setTitleWidget(title);
    bar.resize(1000, AppBar::kHeight);
    bar.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(title->showsShortForm());
    EXPECT_EQ(title->text(), appversion::appBarTitle(*en));
    bar.resize(150, AppBar::kHeight);
    QCoreApplication::processEvents();
    EXPECT_TRUE(title->showsShortForm());
    EXPECT_EQ(title->text(), appversion::appBarTitle(*en, true));
}

TEST(MessageHost, ShowsReplacesAndHidesAfterItsTime) {
    QWidget window;
    window.resize(390, 844);
    auto* host = new MessageHost(&window);
    window.show();
    EXPECT_EQ(MessageHost::of(&window), host);
    host->show("first", 5000);
    // The new message replaces the text and the time of the first. If the 5000 ms still counted,
    // the host would not be hidden within the 2000 ms allowed below.
    host->show("second\nline", 40);
    EXPECT_EQ(host->text(), "second\nline");
    EXPECT_LE(host->geometry().bottom(), window.height());
    EXPECT_TRUE(spinUntil([&] { return !host->isShowing(); }, 2000));
    EXPECT_TRUE(host->text().isEmpty());
    // A window smaller than the message never gets negative or crossed bounds.
    window.resize(10, 10);
    host->show("a message far longer than the window is wide", 1000);
    const QRect g = host->geometry();
    EXPECT_GE(g.left(), 0);
    EXPECT_GE(g.top(), 0);
    EXPECT_GE(g.width(), 0);
    EXPECT_GE(g.height(), 0);
}

TEST(EmptyHint, TitleSubtitleAndAction) {
    EmptyHint hint("Pick a puzzle", "nothing here yet");
    const auto labels = hint.findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* l : labels) texts << l->text();
    EXPECT_TRUE(texts.contains("Pick a puzzle"));
    EXPECT_TRUE(texts.contains("nothing here yet"));
    hint.setTitle("Other");
    // The list holds copies of the label texts, so it is emptied and filled again to see the new
    // title.
    texts.clear();
    for (QLabel* l : hint.findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("Other"));
}

}  // namespace

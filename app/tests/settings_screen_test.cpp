// The settings screen used as a person would: every switch and choice clicked
// writes its setting and the settings file; the language bar; the tablet-only
// rows; screenshots in every colour scheme.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsEffect>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <QWheelEvent>
#include <nlohmann/json.hpp>

#include "app_root_fixture.h"
#include "frame_test_helpers.h"
#include "l10n/AppLocalizations.h"
#include "screens/InstallParts.h"
#include "screens/root/MorvikRoot.h"
#include "screens/settings/SettingsControls.h"
#include "screens/settings/SettingsScreen.h"
#include "services/AppContext.h"
#include "storage/AppSettings.h"
#include "storage_test_helpers.h"
#include "theme/AppTheme.h"
#include "util/EnumNames.h"
#include "widgets/PageStack.h"
#include "widgets/SettingsAction.h"

namespace {

// Creates the folder on first use; mkpath also succeeds when it already exists. The returned path
// has no trailing slash, so the file names appended to it have to start with one.
QString screenshotDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Reads the file from disk afresh on each call, so a test sees what was really written and not a
// cached value. A file that cannot be opened gives a null value, and text that does not parse
// gives a discarded one because exceptions are turned off; contains() is false for both.
nlohmann::ordered_json settingsFile() {
    QFile f(*AppSettings::settingsFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return nlohmann::ordered_json::parse(f.readAll().toStdString(), nullptr, false);
}

class SettingsScreenTest : public AppRootTest {
protected:
    // Tests start at tablet size. The phone tests shrink root to 390x844 before they call open(),
    // so the screen is built at the small size.
    void SetUp() override {
        startRoot(QSize(1280, 800));
        if (HasFatalFailure()) return;
    }

    // Opens settings with the gear of the home page, as the user does.
    SettingsScreen* open() {
        // Both a missing gear and a top page of another type end in nullptr, which is why each
        // test asserts the result before using it. The stack is read right after the click, so the
        // page has to be pushed within the click itself.
        auto* gear = root->findChild<SettingsAction*>();
        if (!gear) return nullptr;
        QTest::mouseClick(gear, Qt::LeftButton);
        auto* screen = qobject_cast<SettingsScreen*>(stack->top());
        // Lets pending layout and show events run, so that positions and visibility are settled
        // before a test measures or clicks.
        if (screen) QApplication::processEvents();
        return screen;
    }

    // An ASSERT in here leaves only this helper, and the calling test carries on with its next
    // line. isVisible() stays true for a widget that is merely scrolled out of view, and QTest
    // hands the event straight to the widget, so rows far down the list can be clicked without
    // scrolling.
    void click(QWidget* w) {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

};

TEST_F(SettingsScreenTest, EverySwitchWritesItsSettingAndTheFile) {
    SettingsScreen* screen = open();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->fromHelp());
    AppSettings& s = context->settings();
    // The key serves three lookups: the switch, its row and the field in the settings file. It has
    // to be spelled the same in all of them. The getter reads the live setting, so it can be
    // called before and after the click.
    struct Row {
        const char* key;
        std::function<bool()> get;
    };
    const std::vector<Row> rows{
        {"soundEffects", [&] { return s.soundEffects(); }},       {"winAnimation", [&] { return s.winAnimation(); }},
        {"leftHandedKeypad", [&] { return s.leftHandedKeypad(); }}, {"showTimer", [&] { return s.showTimer(); }},
        {"showProgress", [&] { return s.showProgress(); }},       {"enableHints", [&] { return s.enableHints(); }},
        {"hintArrows", [&] { return s.hintArrows(); }},           {"cellHighlighting", [&] { return s.cellHighlighting(); }},
        // The slideshow before split view: it only moves while split view is on.
        {"bugReporting", [&] { return s.bugReporting(); }},       {"albumSlideshow", [&] { return s.albumSlideshow(); }},
        {"splitView", [&] { return s.splitView(); }},   {"manualGeneration", [&] { return s.manualGeneration(); }},
    };
    for (const Row& row : rows) {
        const QString key = QString::fromLatin1(row.key);
        ToggleSwitch* toggle = screen->toggle(key);
        ASSERT_TRUE(toggle) << row.key;
        // The expectation is the opposite of whatever was there, so the test does not depend on
        // defaults: a switch that starts true must read false in the setting, the control and the
        // file after one click. Each row stays flipped for the rows after it.
        const bool before = row.get();
        EXPECT_EQ(toggle->isChecked(), before) << row.key;
        screen->row(key)->ensurePolished();
        click(toggle);
        EXPECT_EQ(row.get(), !before) << row.key;
        EXPECT_EQ(toggle->isChecked(), !before) << row.key;
        // Read directly after the click, without waiting or processing events, so the save has to
        // be finished by the time the click returns.
        const auto file = settingsFile();
        // This must stop the test: file is const, and operator[] on a const JSON object is
        // undefined for a missing key.
        ASSERT_TRUE(file.contains(row.key)) << row.key;
        EXPECT_EQ(file[row.key].get<bool>(), !before) << row.key;
    }
    // Reporting was switched on above: the report button now floats over the page.
    EXPECT_TRUE(s.bugReporting());
}

TEST_F(SettingsScreenTest, ChoiceRowsWriteTheirValue) {
    SettingsScreen* screen = open();
    ASSERT_TRUE(screen);
    AppSettings& s = context->settings();
    // Segments are addressed by position, here 0 for none, 1 for touch and 2 for auto_. Reordering
    // the choices breaks these numbers even if the settings still work.
    click(screen->choice("autoAnswer")->segment(1));
    EXPECT_EQ(s.autoAnswer(), AutoAnswerMode::touch);
    click(screen->choice("autoAnswer")->segment(2));
    EXPECT_EQ(s.autoAnswer(), AutoAnswerMode::auto_);
    click(screen->choice("animationSpeed")->segment(4));
    EXPECT_EQ(s.animationSpeed(), AnimationSpeed::crawl);
    // The file holds the choice as its name, not as its segment number 4.
    EXPECT_EQ(settingsFile()["animationSpeed"], "crawl");
    click(screen->choice("colorScheme")->segment(3));
    EXPECT_EQ(s.colorScheme(), ColorSchemeChoice::midnight);
    // Choosing a scheme takes effect in the application's theme at once, beyond storing the value.
    EXPECT_TRUE(AppTheme::isDark());
    EXPECT_EQ(screen->choice("colorScheme")->current(), 3);
    // A change made elsewhere shows here at once.
    s.setAutoAnswer(AutoAnswerMode::none);
    EXPECT_EQ(screen->choice("autoAnswer")->current(), 0);
}

TEST_F(SettingsScreenTest, SlideshowIsFixedAndDimmedWhileSplitViewIsOff) {
    SettingsScreen* screen = open();
    ASSERT_TRUE(screen);
    AppSettings& s = context->settings();
    // Switched on first, so the test can show that turning split view off only locks the slideshow
    // switch and does not clear its stored value.
    s.setAlbumSlideshow(true);
    // One click has to turn split view off, so this relies on it being on at the start; the ASSERT
    // below stops the test if it was not.
    click(screen->toggle("splitView"));
    ASSERT_FALSE(s.splitView());
    ToggleSwitch* slideshow = screen->toggle("albumSlideshow");
    EXPECT_FALSE(slideshow->isEnabled());
    EXPECT_TRUE(slideshow->isChecked());
    // A disabled widget ignores mouse input, so the stored value must still be true afterwards.
    QTest::mouseClick(slideshow, Qt::LeftButton);
    EXPECT_TRUE(s.albumSlideshow());
    // The effect is dereferenced next, so a missing one has to end the test. After split view
    // returns, the same effect is expected to exist but be disabled, not removed.
    ASSERT_TRUE(screen->row("albumSlideshow")->graphicsEffect());
    EXPECT_TRUE(screen->row("albumSlideshow")->graphicsEffect()->isEnabled());
    click(screen->toggle("splitView"));
    EXPECT_TRUE(slideshow->isEnabled());
    EXPECT_FALSE(screen->row("albumSlideshow")->graphicsEffect()->isEnabled());
}

TEST_F(SettingsScreenTest, PhoneSizeHasNoTabletRows) {
    root->resize(390, 844);
    SettingsScreen* screen = open();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->row("splitView")->isVisible());
    EXPECT_FALSE(screen->row("albumSlideshow")->isVisible());
    EXPECT_TRUE(screen->row("manualGeneration")->isVisible());
    // The tablet rows exist on a phone too, only hidden. Growing the window must reveal them on
    // the screen that is already open, once the resize has been processed.
    root->resize(1280, 800);
    QApplication::processEvents();
    EXPECT_TRUE(screen->row("splitView")->isVisible());
}

// On a phone the bar is wider than the window; the mouse wheel brings the
// last languages into view so they can be clicked.
TEST_F(SettingsScreenTest, LanguageBarTurnsWithTheWheelOnAPhone) {
    root->resize(390, 844);
    SettingsScreen* screen = open();
    ASSERT_TRUE(screen);
    QWidget* last = screen->languageButtons().back();
    auto* bar = screen->findChild<QWidget*>(QStringLiteral("languageBar"));
    ASSERT_TRUE(bar);
    // Gives the last button's right edge in the bar's own coordinates. It is worked out anew on
    // each call because the button moves as the row scrolls.
    const auto rightEdge = [&] { return last->mapTo(bar, QPoint(last->width(), 0)).x(); };
    ASSERT_GT(rightEdge(), bar->width());  // out of view at first
    // The limit of 20 turns ends the loop if the wheel moves nothing; the check after it then
    // fails instead of the test hanging.
    for (int i = 0; i < 20 && rightEdge() > bar->width(); ++i) {
        const QPoint at = screen->languageButtons()[1]->mapToGlobal(QPoint(4, 4));
        QWidget* under = screen->languageButtons()[1];
        // The event goes to a language button, as it would with the pointer resting on one, and
        // still has to move the row. An angle delta of -120 is one ordinary wheel notch, and it is
        // vertical although the row moves sideways.
        QWheelEvent wheel(under->mapFromGlobal(at), at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &wheel);
    }
    EXPECT_LE(rightEdge(), bar->width());
    click(last);
    EXPECT_EQ(context->settings().language(), QStringLiteral("uk"));
}

TEST_F(SettingsScreenTest, TheChosenLanguageIsInViewOnAPhone) {
    root->resize(390, 844);
    // Set before the screen opens, so the screen itself has to bring the last button into view
    // without any scrolling by the user.
    context->settings().setLanguage(QStringLiteral("uk"));
    SettingsScreen* screen = open();
    ASSERT_TRUE(screen);
    QApplication::processEvents();
    QWidget* uk = screen->languageButtons().back();
    auto* bar = screen->findChild<QWidget*>(QStringLiteral("languageBar"));
    ASSERT_TRUE(bar);
    EXPECT_LE(uk->mapTo(bar, QPoint(uk->width(), 0)).x(), bar->width());
    EXPECT_GE(uk->mapTo(bar, QPoint(0, 0)).x(), 0);
}

// On a phone the language row runs past the window: an arrow at each edge it runs
// past says so and moves it, the chosen language stands clear of them, and the
// bar's back button leaves the page.
TEST_F(SettingsScreenTest, TheLanguageRowShowsWhereItRunsOnAndTheBarLeadsBack) {
    root->resize(390, 844);
    context->settings().setLanguage(QStringLiteral("ja"));
    SettingsScreen* screen = open();
    ASSERT_TRUE(screen);
    QApplication::processEvents();
    auto* bar = screen->findChild<QWidget*>(QStringLiteral("languageBar"));
    auto* left = screen->findChild<QToolButton*>(QStringLiteral("languageMoreLeft"));
    auto* right = screen->findChild<QToolButton*>(QStringLiteral("languageMoreRight"));
    ASSERT_TRUE(bar && left && right);
    QWidget* ja = screen->findChild<QWidget*>(QStringLiteral("language_ja"));
    ASSERT_TRUE(ja);
    const int jaLeft = ja->mapTo(bar, QPoint()).x();
    // A visible arrow takes its width off the usable part of the bar. With a bar 390 wide and both
    // arrows 30 wide, for example, the button would have to lie between 30 and 360; a hidden arrow
    // takes nothing.
    EXPECT_GE(jaLeft, left->isVisible() ? left->width() : 0);
    EXPECT_LE(jaLeft + ja->width(), bar->width() - (right->isVisible() ? right->width() : 0));
    EXPECT_TRUE(left->isVisible() || right->isVisible());
    // Clicks until the arrow hides itself at the end of the row. The limit of 10 keeps an arrow
    // that never hides from looping forever, and the next line reports it.
    for (int i = 0; i < 10 && right->isVisible(); ++i) click(right);
    EXPECT_FALSE(right->isVisible());
    EXPECT_TRUE(left->isVisible());
    QWidget* last = screen->languageButtons().back();
    EXPECT_LE(last->mapTo(bar, QPoint(last->width(), 0)).x(), bar->width());
    for (int i = 0; i < 10 && left->isVisible(); ++i) click(left);
    EXPECT_FALSE(left->isVisible());
    EXPECT_TRUE(right->isVisible());

    ASSERT_TRUE(screen->backButton());
    click(screen->backButton());
    QApplication::processEvents();
    // Only the pointers are compared, so this holds whether the page was deleted or not. A top
    // page of another type casts to null, which also differs from screen.
    EXPECT_NE(qobject_cast<SettingsScreen*>(stack->top()), screen);
}

TEST_F(SettingsScreenTest, LanguageBarMarksTheChosenAndTheDeviceLanguage) {
    SettingsScreen* screen = open();
    ASSERT_TRUE(screen);
    const auto& buttons = screen->languageButtons();
    // Button 0 stands for the device's language and the six named ones follow, so a change to the
    // list shifts the fixed indices used below.
    ASSERT_EQ(buttons.size(), 7u);
    QStringList names;
    for (size_t i = 1; i < buttons.size(); ++i) names << buttons[i]->text();
    EXPECT_EQ(names, QStringList({"English", "Deutsch", "Español", "Français", "日本語", "Українська"}));
    EXPECT_FALSE(screen->languageMarked(0));
    EXPECT_TRUE(screen->languageMarked(1));

    click(buttons[2]);
    EXPECT_EQ(context->settings().language(), QStringLiteral("de"));
    EXPECT_EQ(settingsFile()["language"], "de");
    EXPECT_TRUE(screen->languageMarked(2));
    EXPECT_TRUE(buttons[2]->font().underline());
    EXPECT_FALSE(buttons[1]->font().underline());
    // The open page must change its own texts at once; the title is looked up again without
    // reopening the screen.
    EXPECT_EQ(screen->findChild<QLabel*>("appBarTitle")->text(), QStringLiteral("Einstellungen"));

    click(buttons[0]);
    // Following the device is stored as no language at all, not as the code the device resolves
    // to.
    EXPECT_FALSE(context->settings().language().has_value());
    EXPECT_TRUE(screen->languageMarked(0));
    // The device's language (English here, or whatever it resolves to) is marked too.
    int marked = 0;
    // Each mark counts as 1, so the sum must be exactly 1 whichever of the six languages the
    // device resolves to. Button 0 is left out because it carries its own mark.
    for (size_t i = 1; i < buttons.size(); ++i) marked += screen->languageMarked(static_cast<int>(i));
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(buttons[0]->toolTip(), context->texts().settingsLanguageDevice());
}

TEST_F(SettingsScreenTest, FooterShowsTheVersion) {
    SettingsScreen* screen = open();
    ASSERT_TRUE(screen);
    // The version is written out here, so raising the application's version means changing this
    // line too.
    EXPECT_TRUE(screen->footer()->text().contains(QStringLiteral("2.16.1"))) << screen->footer()->text().toStdString();
    EXPECT_TRUE(screen->footer()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(SettingsScreenTest, ScreenshotsInEveryScheme) {
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        root->resize(size);
        SettingsScreen* screen = open();
        ASSERT_TRUE(screen);
        // Covers the scheme values 0 to 3; a further scheme needs a higher bound to be checked and
        // pictured.
        for (int scheme = 0; scheme < 4; ++scheme) {
            context->settings().setColorScheme(static_cast<ColorSchemeChoice>(scheme));
            QApplication::processEvents();
            // Titles fit their rows: nothing is cut at the right edge.
            for (const char* key : {"soundEffects", "autoAnswer", "colorScheme"}) {
                QWidget* row = screen->row(key);
                EXPECT_LE(row->geometry().right(), screen->width()) << key;
            }
            // Every segment of every choice is whole inside its control, with
            // room for its text, as soon as the screen opens.
            for (SegmentedChoice* choice : screen->findChildren<SegmentedChoice*>()) {
                for (int i = 0; i < choice->count(); ++i) {
                    QAbstractButton* seg = choice->segment(i);
                    // The segment is mapped into the viewport's coordinates, where contains()
                    // demands the whole rectangle. A segment that is partly scrolled out or cut at
                    // an edge fails.
                    const QRect inView(seg->mapTo(choice->viewport(), QPoint()), seg->size());
                    EXPECT_TRUE(choice->viewport()->rect().contains(inView))
                        << size.width() << " " << seg->text().toStdString() << " at " << inView.x() << "," << inView.y() << "+" << inView.width() << "x"
                        << inView.height() << " in " << choice->viewport()->width() << "x" << choice->viewport()->height();
                    // Asks for at least 8 pixels beyond the text in the segment's own font: a text
                    // 50 wide needs a segment of 58 or more.
                    EXPECT_GE(seg->width(), seg->fontMetrics().horizontalAdvance(seg->text()) + 8)
                        << size.width() << " " << seg->text().toStdString();
                }
            }
            const QImage shot = root->grab().toImage();
            // A grabbed image is measured in device pixels, so this equality expects a device
            // pixel ratio of 1; at 2, a 390x844 window would give 780x1688.
            EXPECT_EQ(shot.size(), size);
            const QString file = QStringLiteral("/settings_%1_%2x%3.png")
                                     .arg(name(static_cast<ColorSchemeChoice>(scheme)))
                                     .arg(size.width())
                                     .arg(size.height());
            ASSERT_TRUE(shot.save(screenshotDir() + file));
        }
        // The end of the list: the tablet rows (on a tablet) and the version footer.
        auto* scroll = screen->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
        // The visible region is empty for a widget scrolled out of sight, so this proves the
        // footer was really reached before the picture is taken.
        EXPECT_TRUE(screen->footer()->visibleRegion().boundingRect().height() > 0);
        ASSERT_TRUE(root->grab().toImage().save(
            screenshotDir() + QStringLiteral("/settings_end_%1x%2.png").arg(size.width()).arg(size.height())));
        // Puts back one fixed scheme and returns to the home page, because open() for the next
        // size needs the gear there and should build a new screen at that size.
        context->settings().setColorScheme(ColorSchemeChoice::earthy);
        stack->popToFirst();
    }
}

}  // namespace

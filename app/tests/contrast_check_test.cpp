// Every text the screens show, read back from their pictures in all four colour
// schemes: the ink of each label, button and key against the ground under it, at
// least 4.5:1 (3:1 for large text). The table of every role and scheme is written
// to build/screenshots/contrast/contrast.md; the screens' pictures lie beside it.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <unordered_map>

#include "app_root_fixture.h"
#include "game/PuzzleEngine.h"
#include "screens/album/GameListScreen.h"
#include "screens/album/AlbumAddFlow.h"
#include "screens/album/SlideshowScreen.h"
#include "screens/import/ImportHooks.h"
#include "screens/play/GameScreen.h"
#include "screens/play/PlayKeys.h"
#include "screens/play/PlayLayout.h"
#include "screens/report/BugReportOverlay.h"
#include "storage/AlbumSession.h"
#include "storage/SavedGameStore.h"
#include "theme/Contrast.h"
#include "widgets/HintOverlay.h"

namespace {

// One measured text: the contrast found, the contrast it needs, and the two colours behind it. The
// default need is that of normal text; look() lowers it for large text.
struct Reading {
    double ratio = 0;
    double wanted = contrast::kText;
    QColor ink, ground;
};

// The ground is the colour most pixels of the box have; the ink is the pixel
// that stands out from it most (the core of a glyph's stroke).
std::optional<Reading> read(const QImage& image, QRect box) {
    // Clipping to the picture keeps the pixel reads in range; what is left may be too small to
    // measure, which gives nullopt.
    box &= image.rect();
    if (box.width() < 3 || box.height() < 3) return std::nullopt;
    std::unordered_map<QRgb, int> counts;
    // Forcing the alpha byte to opaque makes pixels count as equal by their red, green and blue
    // alone.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb ground = 0;
    int most = -1;
    for (const auto& [rgb, n] : counts)
        if (n > most) most = n, ground = rgb;
    Reading r;
    r.ground = QColor::fromRgb(ground);
    r.ink = r.ground;
    // A colour against itself has ratio 1, so a box of a single colour ends with ink equal to
    // ground and 1:1, which later counts as too low.
    r.ratio = 1;
    for (const auto& [rgb, n] : counts) {
        const double q = contrast::ratio(QColor::fromRgb(rgb), r.ground);
        if (q > r.ratio) r.ratio = q, r.ink = QColor::fromRgb(rgb);
    }
    return r;
}

// Returns the text a widget displays, or an empty string for widgets with none to measure, which
// look() then skips.
QString shownText(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        // A label showing a picture has no text to read.
        if (!label->pixmap().isNull()) return {};
        // Rich text is reduced to its plain words, so that markup doesn't end up in the role
        // names.
        QTextDocument doc;
        doc.setHtml(label->text());
        return Qt::mightBeRichText(label->text()) ? doc.toPlainText() : label->text();
    }
    if (auto* edit = qobject_cast<const QTextEdit*>(w)) return edit->toPlainText();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(w)) return edit->toPlainText();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (auto* tool = qobject_cast<const QToolButton*>(w); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly &&
                                                          !tool->icon().isNull())
            return {};
        // The ampersand marks a keyboard mnemonic and isn't drawn as part of the text.
        return button->text().remove(u'&');
    }
    return {};
}

bool large(const QWidget* w) {
    // QFontInfo reports the font actually in use, which can differ from the one requested.
    const QFontInfo info(w->font());
    return info.pixelSize() >= 24 || (info.pixelSize() >= 19 && info.bold());
}

// Runs the app once per colour scheme. walk() goes from screen to screen and calls look(), which
// measures the visible texts and hands each reading to note(); the table gathers them across the
// schemes, and the test judges it at the end.
class ContrastCheck : public QuietAppTest {
protected:
    // Reads every text on screen now; `screen` names the roles.
    void look(const QString& screen) {
        // Moves the pointer well outside the 1280 by 800 window so that no widget is drawn in its
        // hover colours, then gives the repaint time to happen.
        QCursor::setPos(3000, 3000);
        QTest::qWait(30);
        QCoreApplication::processEvents();
        const QImage image = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.save(QStringLiteral("%1/%2_%3.png").arg(dir(), scheme, screen));
        for (QWidget* w : root->findChildren<QWidget*>()) {
            // Whole on screen: a row half scrolled out shows no text to read.
            if (!w->isVisible() || !w->isEnabled() || w->visibleRegion().boundingRect().height() < w->height()) continue;
            // Under another widget (the hint card over the keypad): not what the player sees.
            const QPoint middle = w->mapTo(root.get(), w->visibleRegion().boundingRect().center());
            // childAt gives the topmost widget at that point. The text counts if that is the
            // widget itself or one of its own children; anything else covers it.
            if (QWidget* top = root->childAt(middle); top && top != w && !w->isAncestorOf(top)) continue;
            // Measures the lower right ninth of the key, less a small margin: a 60 by 60 key gives
            // a box of 18 by 18 starting at (40, 40). The keys share one role, so the table keeps
            // the weakest of them.
            if (qobject_cast<DigitKey*>(w)) {
                // The count of digits left, in the key's corner.
                const QRect box(w->mapTo(root.get(), QPoint(w->width() * 2 / 3, w->height() * 2 / 3)),
                                QSize(w->width() / 3 - 2, w->height() / 3 - 2));
                if (auto r = read(image, box)) note(screen + QStringLiteral("/keypad count"), *r);
                continue;
            }
            const QString text = shownText(w).trimmed();
            if (text.isEmpty()) continue;
            // The visible region is in the widget's own coordinates and has to be moved into those
            // of the window picture.
            QRect box = w->visibleRegion().boundingRect().translated(w->mapTo(root.get(), QPoint()));
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractScrollArea*>(w))
                box.adjust(3, 3, -3, -3);  // not the outline
            // The tick box could otherwise supply the ink colour in place of the text.
            if (qobject_cast<QCheckBox*>(w)) box.setLeft(box.left() + 24);            // not the box
            auto r = read(image, box);
            if (!r) continue;
            r->wanted = large(w) ? contrast::kLarge : contrast::kText;
            // Widgets without an object name are told apart by class and the first 28 characters
            // of their text, so such a role changes whenever the wording does.
            const QString role = w->objectName().isEmpty()
                                     ? QStringLiteral("%1 \"%2\"").arg(w->metaObject()->className(), text.left(28))
                                     : w->objectName();
            note(screen + u'/' + role, *r);
        }
    }

    // Keeps the lowest ratio seen for a role in the current scheme: after 5.1 and then 4.7, the
    // cell holds 4.7. The lookup creates an empty cell first, hence the test for a missing value.
    void note(const QString& role, const Reading& r) {
        auto& cell = table[role][scheme];
        if (!cell || r.ratio < cell->ratio) cell = r;
    }

    static QString dir() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/contrast"); }

    // The steps build on each other: the list supplies the saved game, the slideshow opens it, and
    // the hint needs it in play. A failed assertion ends the walk, and the caller must check for
    // that.
    void walk() {
        look(QStringLiteral("home"));
        const AlbumPath kind{SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, std::nullopt};
        context->album().goTo(kind);
        GameListScreen* list = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (list = shownOf<GameListScreen>()) != nullptr; }));
        // The documents folder belongs to the fixture and outlives the restarts between schemes,
        // so a game is added just when the store has none.
        if (context->savedGameStore().games().isEmpty()) {
            QTest::mouseClick(list->addButton(), Qt::LeftButton);
            ASSERT_TRUE(spinUntil([&] { return !list->addFlow()->adding(); }, 5000));
        }
        ASSERT_FALSE(context->savedGameStore().games().isEmpty());
        // Held as a copy, since it is used again for the share screen after the game has been
        // played.
        const SavedGame game = context->savedGameStore().games().front();
        look(QStringLiteral("list"));
        context->album().goTo(kind.withSlide(game.uuid));
        SlideshowScreen* slides = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (slides = shownOf<SlideshowScreen>()) != nullptr; }));
        look(QStringLiteral("slideshow"));
        QTest::mouseClick(slides->pager(), Qt::LeftButton);
        GameScreen* play = nullptr;
        // The screen can be visible before its game is there, so both are awaited before the
        // picture is taken.
        ASSERT_TRUE(spinUntil([&] { return (play = shownOf<GameScreen>()) != nullptr && play->currentGame(); }, 5000));
        look(QStringLiteral("play"));
        QTest::mouseClick(play->body()->keypad()->hintKey(), Qt::LeftButton);
        // The hint arrives while the event loop runs, with up to 20 seconds allowed.
        ASSERT_TRUE(spinUntil([&] { return context->engine().currentHint() != nullptr; }, 20000));
        look(QStringLiteral("hint"));
        context->engine().dismissHint();
        auto* stack = qobject_cast<PageStack*>(context->rootStack());
        ASSERT_TRUE(stack);
        // Shows a page on the stack long enough to measure it, then goes back. A failed assertion
        // in here leaves the lambda alone, so the walk continues with the next page.
        auto visit = [&](QWidget* page, const QString& screen) {
            ASSERT_TRUE(page);
            stack->push(page, screen);
            QTest::qWait(50);
            look(screen);
            stack->back();
            QCoreApplication::processEvents();
        };
        visit(context->parts().settingsScreen(false), QStringLiteral("settings"));
        visit(context->parts().importScreen(QString()), QStringLiteral("import"));
        {
            // The editor with its instruction, a clash and its status line.
            EditorRequest request;
            // Two fives in the first two cells of the top row break the row rule and bring up the
            // clash colours.
            request.clues[0] = 5;
            request.clues[1] = 5;
            QWidget* editor = importHooks().editorScreen(*context, request);
            visit(editor, QStringLiteral("editor"));
        }
        visit(context->parts().qrShareScreen(game), QStringLiteral("share"));
        // The report overlay is awaited after the setting is switched on, so the screens before
        // this are measured without its button.
        context->settings().setBugReporting(true);
        BugReportOverlay* overlay = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (overlay = shownOf<BugReportOverlay>()) != nullptr; }));
        QTest::mouseClick(overlay->button(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return overlay->isOpen(); }));
        // Typed text gives the field something to measure, as an empty one would be skipped.
        if (auto* body = root->findChild<QPlainTextEdit*>(QStringLiteral("reportBody")))
            body->setPlainText(QStringLiteral("The hint card covered the grid."));
        look(QStringLiteral("report"));
        overlay->closeReport();
        context->settings().setBugReporting(false);
    }

    // Finds the first visible widget of a type, or null. The visibility test matters because pages
    // that exist but aren't showing are also found among the children.
    template <typename T>
    T* shownOf() {
        for (T* w : root->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }

    QString scheme;
    // Role, then scheme, then the weakest reading. It lives in the fixture, so it survives the
    // restart of the app for each scheme.
    std::map<QString, std::map<QString, std::optional<Reading>>> table;
};

TEST_F(ContrastCheck, EveryTextReadsInEveryScheme) {
    QDir().mkpath(dir());
    const std::pair<const char*, ColorSchemeChoice> schemes[] = {{"earthy", ColorSchemeChoice::earthy},
                                                                 {"marine", ColorSchemeChoice::marine},
                                                                 {"classic", ColorSchemeChoice::classic},
                                                                 {"midnight", ColorSchemeChoice::midnight}};
    for (const auto& [name, choice] : schemes) {
        scheme = QString::fromLatin1(name);
        // The window refers to the context, so it has to go first. Left to startApp, the new
        // context would replace the old one while the old window still used it.
        root.reset();
        context.reset();
        // The settings are applied before the window exists, so it is built in the right scheme.
        // C++17 can't capture a structured binding directly, hence the copy of choice.
        startApp(QSize(1280, 800), [&, choice = choice] {
            // A fixed language keeps the roles named after their text the same in all four
            // columns.
            context->settings().setLanguage(QStringLiteral("en"));
            context->settings().setColorScheme(choice);
            context->settings().setAlbumSlideshow(true);
        });
        ASSERT_FALSE(HasFatalFailure());
        AppTheme::applyTo(*qApp);  // as the app's start does: the scheme's palette under the style sheet
        walk();
        // An assertion failing inside walk() returns from walk() alone, so the test has to stop
        // itself here.
        ASSERT_FALSE(HasFatalFailure()) << name;
    }

    QString out = QStringLiteral("| role | earthy | marine | classic | midnight |\n|---|---|---|---|---|\n");
    QStringList faults;
    for (const auto& [role, row] : table) {
        out += QStringLiteral("| ") + role + u' ';
        // These names must match the scheme keys used above and the order of the header's columns.
        for (const char* name : {"earthy", "marine", "classic", "midnight"}) {
            const auto it = row.find(QString::fromLatin1(name));
            // A role that wasn't seen in a scheme gets a dash and isn't a fault.
            if (it == row.end() || !it->second) {
                out += QStringLiteral("| – ");
                continue;
            }
            const Reading& r = *it->second;
            // The slack matches the two printed decimals: 4.496 prints as 4.50 and passes, while
            // 4.49 falls short of 4.5.
            const bool low = r.ratio + 0.005 < r.wanted;
            out += QStringLiteral("| %1%2 ").arg(r.ratio, 0, 'f', 2).arg(low ? QStringLiteral(" ✗") : QString());
            if (low)
                faults << QStringLiteral("%1 in %2: %3:1 (ink %4 on %5), wants %6:1")
                              .arg(role, QString::fromLatin1(name))
                              .arg(r.ratio, 0, 'f', 2)
                              .arg(r.ink.name(), r.ground.name())
                              .arg(r.wanted);
        }
        out += QStringLiteral("|\n");
    }
    // The table is written before the faults are judged, so a failing run still leaves it to look
    // at.
    QFile file(dir() + QStringLiteral("/contrast.md"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(out.toUtf8());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

}  // namespace

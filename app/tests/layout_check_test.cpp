// Every screen and dialog at a phone, a desktop and a short landscape size in all six
// languages, walked as a player reaches them: no label or button whose text
// is wider or taller than the widget that shows it (a label that elides on
// purpose may be narrower), and no widget outside the window. Each screen is
// also saved as a picture under build/screenshots/layout/.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

#include <tuple>

#include "app_root_fixture.h"
#include "frame_test_helpers.h"
#include "game/PuzzleEngine.h"
#include "screens/InstallParts.h"
#include "screens/album/AlbumAddFlow.h"
#include "screens/album/GameListScreen.h"
#include "screens/album/NewGameDialog.h"
#include "screens/album/SlideshowScreen.h"
#include "screens/help/HelpScreen.h"
#include "screens/import/ImportHooks.h"
#include "screens/import/QrScanScreen.h"
#include "screens/play/GameScreen.h"
#include "screens/play/PlayKeys.h"
#include "screens/play/PlayLayout.h"
#include "screens/report/BugReportOverlay.h"
#include "screens/root/MorvikRoot.h"
#include "screens/settings/SettingsControls.h"
#include "services/AppContext.h"
#include "services/StartupRun.h"
#include "storage/AlbumSession.h"
#include "storage/AppSettings.h"
#include "storage/PuzzleQueueStore.h"
#include "storage/SavedGameStore.h"
#include "storage_test_helpers.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/ConfirmSheet.h"
#include "widgets/FittedTitle.h"
#include "widgets/GameCard.h"
#include "widgets/GameGrid.h"
#include "widgets/HintOverlay.h"
#include "widgets/PageStack.h"
#include "widgets/PuzzleGrid.h"

namespace {

using Param = std::tuple<const char*, QSize>;

template <typename T>
T* shown(QWidget* root) {
    for (T* w : root->findChildren<T*>())
        if (w->isVisible()) return w;
    return nullptr;
}

QString describe(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += u'#' + w->objectName();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty() || std::string_view(p->metaObject()->className()) != "QWidget") {
            name += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className());
            if (!p->objectName().isEmpty()) name += u'#' + p->objectName();
            break;
        }
    return name;
}

QString plainText(const QLabel* label) {
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

int widest(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split(u'\n')) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// A widget shows what the player sees only when it and its window are on
// screen and no scroll area hides it.
bool onScreen(QWidget* w) { return w->isVisible() && !w->visibleRegion().isEmpty() && w->width() > 0; }

bool insideScrollArea(QWidget* w, QWidget* window) {
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(p)) return true;
    return false;
}

void checkLabel(QLabel* label, QStringList& problems) {
    const QString text = plainText(label);
    if (text.trimmed().isEmpty() || !label->pixmap().isNull()) return;
    const int m = label->margin();
    const QRect box = label->contentsRect().adjusted(m, m, -m, -m);
    const QFontMetrics fm(label->font());
    const QString what = describe(label) + QStringLiteral(" \"") + text.left(40) + u'"';
    // A title that fits itself: a fault only when even two smaller lines do not hold it.
    if (auto* title = dynamic_cast<FittedTitle*>(label)) {
        if (title->fit().elided) problems << what + QStringLiteral(": cut short even over two lines");
        return;
    }
    if (label->wordWrap()) {
        const int need = label->heightForWidth(label->width());
        if (need > label->height() + 1)
            problems << QStringLiteral("%1: wrapped text needs %2 px of height, has %3").arg(what).arg(need).arg(label->height());
        return;
    }
    const int lines = static_cast<int>(text.count(u'\n')) + 1;
    if (fm.height() * lines > box.height() + 1)
        problems << QStringLiteral("%1: text %2 px tall in %3").arg(what).arg(fm.height() * lines).arg(box.height());
    const int need = widest(fm, text) + (label->indent() > 0 ? label->indent() : 0);
    if (need > box.width() + 1)
        problems << QStringLiteral("%1: text %2 px wide in %3").arg(what).arg(need).arg(box.width());
}

void checkButton(QAbstractButton* button, QStringList& problems) {
    QString text = button->text();
    text.remove(u'&');
    if (text.trimmed().isEmpty()) return;
    if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
    const QFontMetrics fm(button->font());
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    const int need = widest(fm, text) + icon;
    const QString what = describe(button) + QStringLiteral(" \"") + text.left(40) + u'"';
    if (need > button->contentsRect().width())
        problems << QStringLiteral("%1: text %2 px wide in %3").arg(what).arg(need).arg(button->contentsRect().width());
    if (fm.height() > button->contentsRect().height())
        problems << QStringLiteral("%1: text %2 px tall in %3").arg(what).arg(fm.height()).arg(button->contentsRect().height());
}

QStringList misfits(QWidget* window) {
    QStringList problems;
    const QRect frame = window->rect();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!onScreen(w)) continue;
        if (!insideScrollArea(w, window) && !frame.contains(QRect(w->mapTo(window, QPoint()), w->size())))
            problems << describe(w) + QStringLiteral(": outside the window");
        // A page that scrolls up and down is as wide as its view: nothing runs under the scroll bar.
        // (The language row runs sideways on purpose: arrows at its edges say so.)
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() &&
                                                        area->parentWidget()->objectName() != QStringLiteral("languageBar") &&
                                                        area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                                                        area->widget()->width() > area->viewport()->width())
            problems << describe(w) + QStringLiteral(": its page is %1 px wide in a view of %2")
                                          .arg(area->widget()->width())
                                          .arg(area->viewport()->width());
        // A choice row scrolls sideways only when nothing else makes it fit.
        if (auto* choice = qobject_cast<SegmentedChoice*>(w); choice && choice->horizontalScrollBar()->maximum() > 0)
            problems << describe(w) + QStringLiteral(": its segments scroll sideways");
        if (auto* label = qobject_cast<QLabel*>(w)) checkLabel(label, problems);
        // Buttons that draw their own text; the play keys' texts are only their accessible names.
        else if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w) || qobject_cast<QCheckBox*>(w) ||
                 qobject_cast<QRadioButton*>(w))
            checkButton(static_cast<QAbstractButton*>(w), problems);
    }
    problems.removeDuplicates();
    return problems;
}

class LayoutCheck : public QuietAppTest, public ::testing::WithParamInterface<Param> {
protected:
    void SetUp() override {
        QuietAppTest::SetUp();
        language = QString::fromLatin1(std::get<0>(GetParam()));
        size = std::get<1>(GetParam());
        startApp(size, [&] {
            context->settings().setLanguage(language);
            context->settings().setAlbumSlideshow(true);
        });
        if (HasFatalFailure()) return;
        stack = qobject_cast<PageStack*>(context->rootStack());
        ASSERT_TRUE(stack);
        QDir().mkpath(shotDir());
    }

    static QString shotDir() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/layout"); }

    // Checks what the window shows now, keeps its picture, and notes the misfits.
    void check(const QString& screen) {
        QCursor::setPos(3000, 3000);  // off the window: no button shows as hovered
        QTest::qWait(30);
        QCoreApplication::processEvents();
        const QString tag = QStringLiteral("%1_%2x%3_%4").arg(language).arg(size.width()).arg(size.height()).arg(screen);
        root->grab().save(shotDir() + u'/' + tag + QStringLiteral(".png"));
        for (const QString& p : misfits(root.get())) found << screen + QStringLiteral(": ") + p;
        // A pushed page offers a way back that a pointer or a finger can reach.
        if (stack->count() > 1) {
            bool back = false;
            for (AppBar* bar : stack->top()->findChildren<AppBar*>())
                back = back || (bar->isVisible() && bar->leading() && bar->leading()->isVisible());
            static const QRegularExpression leave(QStringLiteral("back|close|cancel"),
                                                  QRegularExpression::CaseInsensitiveOption);
            for (QAbstractButton* b : stack->top()->findChildren<QAbstractButton*>())
                back = back || (b->isVisible() && leave.match(b->objectName()).hasMatch());
            if (!back) found << screen + QStringLiteral(": no back button in the bar");
        }
        // A dialog of its own stands inside the window it belongs to.
        const QRect window(root->mapToGlobal(QPoint()), root->size());
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top == root.get() || !top->isVisible() || top->windowType() == Qt::ToolTip) continue;
            top->grab().save(shotDir() + u'/' + tag + QStringLiteral("_window.png"));
            if (!window.contains(top->frameGeometry()))
                found << screen + QStringLiteral(": %1 at %2,%3 %4x%5 outside the window")
                                      .arg(describe(top))
                                      .arg(top->frameGeometry().x())
                                      .arg(top->frameGeometry().y())
                                      .arg(top->frameGeometry().width())
                                      .arg(top->frameGeometry().height());
            for (const QString& p : misfits(top)) found << screen + QStringLiteral(": ") + p;
        }
    }

    void push(QWidget* page, const QString& screen) {
        ASSERT_TRUE(page);
        stack->push(page, screen);
        check(screen);
        stack->back();
        QCoreApplication::processEvents();
    }

    QString language;
    QSize size;
    PageStack* stack = nullptr;
    QStringList found;
};

TEST_P(LayoutCheck, EveryScreenFitsItsTexts) {
    check(QStringLiteral("home"));
    // The longest names: a jigsaw with the diagonals, a two-word level.
    const AlbumPath kind{SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::moderatelyHard, std::nullopt};
    context->album().goTo(AlbumPath{kind.mapType, kind.adjType, std::nullopt, std::nullopt});
    QTest::qWait(50);
    check(QStringLiteral("difficulties"));
    context->album().goTo(kind);
    GameListScreen* list = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (list = shown<GameListScreen>(root.get())) != nullptr; }));
    check(QStringLiteral("empty_list"));
    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !list->addFlow()->adding(); }, 5000));
    ASSERT_FALSE(context->savedGameStore().games().isEmpty());
    const SavedGame game = context->savedGameStore().games().front();
    QTest::qWait(100);
    check(QStringLiteral("list"));

    // The delete question over the list.
    ConfirmSheet* sheet = nullptr;
    list->deleteGame(game.uuid);
    ASSERT_TRUE(spinUntil([&] { return (sheet = shown<ConfirmSheet>(root.get())) != nullptr; }));
    check(QStringLiteral("delete_question"));
    sheet->answer(false);

    context->album().goTo(kind.withSlide(game.uuid));
    SlideshowScreen* slides = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (slides = shown<SlideshowScreen>(root.get())) != nullptr; }));
    check(QStringLiteral("slideshow"));
    QTest::mouseClick(slides->pager(), Qt::LeftButton);
    GameScreen* play = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (play = shown<GameScreen>(root.get())) != nullptr && play->currentGame(); }, 5000));
    check(QStringLiteral("play"));
    QTest::mouseClick(play->body()->keypad()->hintKey(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return context->engine().currentHint() != nullptr; }, 20000));
    check(QStringLiteral("hint"));
    {
        // The card hides none of the board: it names cells the player must see.
        auto* card = shown<HintOverlay>(root.get());
        auto* board = shown<PuzzleGrid>(root.get());
        ASSERT_TRUE(card && board);
        const QRect cardAt(card->mapTo(root.get(), QPoint()), card->size());
        const QRect boardAt(board->mapTo(root.get(), QPoint()), board->size());
        if (cardAt.intersects(boardAt)) found << QStringLiteral("hint: the card covers %1 px of the board's height")
                                                     .arg(cardAt.intersected(boardAt).height());
    }
    context->engine().dismissHint();
    // The long-press questions of the keypad.
    for (const auto& [name, ask] : {std::pair{QStringLiteral("start_over"), &keypadConfirmRestart},
                                    std::pair{QStringLiteral("reset_elimination"), &keypadConfirmResetElimination}}) {
        auto* question = qobject_cast<ConfirmSheet*>(ask(play, *context, context->engine()));
        ASSERT_TRUE(question);
        check(name);
        question->answer(false);
        QCoreApplication::processEvents();
    }
    NewGameDialog::ask(play, *context, context->engine());
    QTest::qWait(50);
    check(QStringLiteral("new_game"));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : root.get(), Qt::Key_Escape);
    QTest::qWait(50);
    // On the phone the game closes; the split view keeps it beside the album.
    play->leaveGame();
    QTest::qWait(100);

    {
        QWidget* settings = context->parts().settingsScreen(false);
        ASSERT_TRUE(settings);
        stack->push(settings, QStringLiteral("settings"));
        check(QStringLiteral("settings"));
        // The rows below the first screenful: the choice controls.
        for (QScrollArea* area : settings->findChildren<QScrollArea*>())
            if (area->verticalScrollBar()->maximum() > 0) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        check(QStringLiteral("settings_end"));
        stack->back();
        QCoreApplication::processEvents();
    }
    pushHelpScreen(*context);
    check(QStringLiteral("help"));
    stack->back();
    push(context->parts().importScreen(QString()), QStringLiteral("import"));
    // The import page with a puzzle read: its preview card and its buttons.
    push(context->parts().importScreen(QStringLiteral(
             "https://morvik.example/p?m=0&a=0&c=53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79")),
         QStringLiteral("import_preview"));
    {
        QWidget* editor = importHooks().editorScreen(*context, EditorRequest{});
        ASSERT_TRUE(editor);
        stack->push(editor, QStringLiteral("editor"));
        // Cells a finger or a pointer can hit: the grid is not squeezed by its tools.
        auto gridRoom = [&](const QString& screen) {
            auto* grid = editor->findChild<QWidget*>(QStringLiteral("editorGrid"));
            ASSERT_TRUE(grid);
            if (grid->width() < 9 * 20)
                found << screen + QStringLiteral(": the grid is %1 px wide, cells under 20 px").arg(grid->width());
        };
        check(QStringLiteral("editor"));
        gridRoom(QStringLiteral("editor"));
        // The jigsaw tools and their status line.
        auto* toggle = editor->findChild<QAbstractButton*>(QStringLiteral("irregularToggle"));
        ASSERT_TRUE(toggle);
        toggle->click();
        check(QStringLiteral("editor_jigsaw"));
        gridRoom(QStringLiteral("editor_jigsaw"));
        stack->back();
        QCoreApplication::processEvents();
    }
    push(context->parts().qrShareScreen(game), QStringLiteral("qr_share"));
    push(new QrScanScreen(*context), QStringLiteral("qr_scan"));
    {
        // The crop screen over a photo of a printed page.
        QWidget* crop = importHooks().gridCropScreen(*context, encodedPicture(QSize(900, 1200), "JPEG"));
        ASSERT_TRUE(crop);
        stack->push(crop, QStringLiteral("crop"));
        QTest::qWait(300);
        check(QStringLiteral("crop"));
        stack->back();
        QCoreApplication::processEvents();
    }
    // The report form, from the bug button the setting brings.
    context->settings().setBugReporting(true);
    BugReportOverlay* overlay = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (overlay = shown<BugReportOverlay>(root.get())) != nullptr; }));
    QTest::mouseClick(overlay->button(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return overlay->isOpen(); }));
    check(QStringLiteral("report"));
    overlay->closeReport();

    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

std::string paramName(const testing::TestParamInfo<Param>& info) {
    const QSize s = std::get<1>(info.param);
    return std::string(std::get<0>(info.param)) + "_" + std::to_string(s.width()) + "x" + std::to_string(s.height());
}

INSTANTIATE_TEST_SUITE_P(SixLanguagesThreeSizes, LayoutCheck,
                         testing::Combine(testing::Values("en", "de", "es", "fr", "ja", "uk"),
                                          testing::Values(QSize(390, 844), QSize(1280, 800), QSize(1000, 520))),
                         paramName);

}  // namespace

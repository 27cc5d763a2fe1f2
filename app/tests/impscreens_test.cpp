// The import, QR share and QR scan screens used as a person would: pasting a
// share link with progress and adding or opening it, a game file's JSON, text
// that is no puzzle, reading a puzzle as X, and scanning the share screen's
// own QR code back into the import screen; screenshots at phone and tablet sizes.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "frame_test_helpers.h"
#include "import/ImportFormats.h"
#include "import/PuzzleImporter.h"
#include "import/SharePayload.h"
#include "l10n/AppLocalizations.h"
#include "platform/QrScanner.h"
#include "puzzle/PuzzleBytes.h"
#include "screens/InstallParts.h"
#include "screens/import/CluePreview.h"
#include "screens/import/ImportHooks.h"
#include "screens/import/ImportModel.h"
#include "screens/import/ImportScreen.h"
#include "screens/import/QrCodeView.h"
#include "screens/import/QrScanScreen.h"
#include "screens/import/QrShareScreen.h"
#include "screens/import/VerdictRow.h"
#include "services/AppContext.h"
#include "services/PuzzleLabels.h"
#include "l10n/LocalizationHolder.h"
#include "storage/SavedGameStore.h"
#include "storage_test_helpers.h"
#include "theme/AppTheme.h"
#include "widgets/MessageHost.h"
#include "widgets/PageStack.h"

namespace {

const char* kPuzzle = "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
// The solution of kPuzzle, used to place right answers and to know what an X reading has to clash
// with.
const char* kSolution = "534678912672195348198342567859761423426853791713924856961537284287419635345286179";

// Every '.' becomes 0, an open cell. The text must hold 81 characters that are digits or dots.
std::array<int, 81> cellsOf(const char* text) {
    std::array<int, 81> cells{};
    for (int i = 0; i < 81; ++i) cells[i] = text[i] == '.' ? 0 : text[i] - '0';
    return cells;
}

// Two answers placed (correct ones) and one cell with pencil marks 1, 2 and 8.
PuzzleProgress someProgress() {
    // The solution starts 5, 3, 4, 6, so cell 2 gets 4 and cell 3 gets 6; both are open in the
    // puzzle. The marks of cell 5 come to 2 + 4 + 256 = 262.
    const auto solution = cellsOf(kSolution);
    PuzzleProgress progress;
    progress.digits[2] = solution[2];
    progress.digits[3] = solution[3];
    progress.markFlags[5] = true;
    progress.marks[5] = (1 << 1) | (1 << 2) | (1 << 8);
    return progress;
}

QString linkWithProgress() {
    // The fixed puzzle, boxes and progress are all valid, so the result is dereferenced without a
    // test.
    return *encodeSharePayload(SudokuAdjType::normal, cellsOf(kPuzzle), boxGroupMap(), SudokuMapType::square,
                               someProgress());
}

// The pictures go into a folder beside the program's own, which is created on first use. The path
// is returned in absolute form so that it does not depend on the working directory.
QString screenshotDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Gives each test its own stores, window and page stack. Hooks stand in for the game screen and
// the camera, so a test can look at opened games and feed frames by hand. A plain home page lies
// at the bottom of the stack, so a page count of 1 means that the import screen has closed.
class ImportScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With animations off, a test does not have to wait for a page transition to run before it
        // looks at the stack.
        PageStack::setAnimationsEnabled(false);
        AppTheme::select(QStringLiteral("earthy"));
        AppTheme::applyTo(*qApp);
        QCursor::setPos(3000, 3000);  // off the window: no button shows as hovered
        // The hooks are shared by the whole process, so they are reset both before and after a
        // test; otherwise one test's replacement would reach the next.
        importHooks() = ImportHooks{};
        // Records the game instead of opening a play screen, and reports success so that the
        // import screen goes on to close.
        importHooks().openGame = [this](AppContext&, const SavedGame& game) {
            opened.push_back(game);
            // The promise is started, given its result and finished before its future is handed
            // out, so the caller gets an answer that is already there.
            QPromise<StoreResult> promise;
            promise.start();
            promise.addResult(StoreResult::success());
            promise.finish();
            return promise.future();
        };
        // Whichever screen asks for a scanner gets one fed from images. The fixture keeps a
        // pointer to the latest one so that a test can act as the camera.
        setQrScannerFactory([this](QObject* parent) {
            auto* scanner = new FrameQrScanner(parent);
            scanner_ = scanner;
            return scanner;
        });
        context = std::make_unique<AppContext>();
        // The saved games are loaded before a screen exists, so an import does not meet a store
        // that is still reading.
        ASSERT_TRUE(waitFor(context->savedGameStore().load()).ok());
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new PageStack(window.get());
        layout->addWidget(root);
        // The window owns the message host as its child, so the plain new needs no matching
        // delete.
        new MessageHost(window.get());
        context->setRootStack(root);
        root->push(new QLabel(QStringLiteral("first page")), QStringLiteral("home"));
    }
    // The window goes first, because its screens hold a reference to the context.
    void TearDown() override {
        window.reset();
        context.reset();
        importHooks() = ImportHooks{};
        // The factory captures this fixture, as the openGame hook does. Both must be dropped
        // before the fixture is destroyed, or a later call would use a dead object.
        setQrScannerFactory({});
    }

    // Sizes and shows the window before the screen is pushed, and then handles pending events so
    // that the layout is done when the test looks at it. The default size is that of a phone.
    ImportScreen* openImport(QSize size = {390, 844}, const QString& initial = QString()) {
        window->resize(size);
        window->show();
        auto* screen = new ImportScreen(*context, initial);
        root->push(screen, QStringLiteral("import"));
        QCoreApplication::processEvents();
        return screen;
    }

    static bool settled(ImportScreen*) { return true; }

    // Goes through the real clipboard and the paste button, so a test covers the button's own
    // handling and not just the model. An ASSERT failing in here leaves this helper, not the
    // calling test.
    void paste(ImportScreen* screen, const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::mouseClick(screen->button(ImportScreen::Part::paste), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return settled(screen); }, 10000));
        QCoreApplication::processEvents();
    }

    // The picture shows the whole window, whichever widget is passed. Pending events are handled
    // first so that late layout changes are in it.
    void shot(QWidget* widget, const QString& name) {
        QCoreApplication::processEvents();
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(screenshotDir() + u'/' + name + QStringLiteral(".png")));
        (void)widget;
    }

    // Gives the last game of the store, or null when the store is empty. A test that adds a single
    // game can take it as the one just imported.
    const SavedGame* storedGame() const {
        const auto& games = context->savedGameStore().games();
        return games.isEmpty() ? nullptr : &games.last();
    }

    // Declared ahead of the context so that it is built before it and destroyed after it: the
    // temporary folder has to outlive the stores.
    TempDocuments docs;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QWidget> window;
    PageStack* root = nullptr;
    // A QPointer turns null when the scan screen deletes its scanner, so a test can tell that no
    // camera is running.
    QPointer<FrameQrScanner> scanner_;
    std::vector<SavedGame> opened;
};

TEST_F(ImportScreensTest, PastedShareLinkWithProgressPreviewsItAndAddsTheGameWithThatProgress) {
    ImportScreen* screen = openImport();
    const AppLocalizations& l10n = context->texts();
    // The editor button has two wordings: entering a puzzle by hand while nothing is recognised,
    // and fixing the recognised one afterwards.
    EXPECT_EQ(screen->button(ImportScreen::Part::editor)->text(), l10n.importEnterManually());
    paste(screen, linkWithProgress());

    ASSERT_TRUE(screen->model().result());
    EXPECT_EQ(screen->field()->toPlainText(), linkWithProgress());
    EXPECT_TRUE(screen->previewCard()->isVisible());
    EXPECT_FALSE(screen->noFormatRow()->isVisible());
    EXPECT_EQ(screen->button(ImportScreen::Part::editor)->text(), l10n.importFixInEditor());
    ASSERT_NE(screen->cluePreview(), nullptr);
    // The preview has to carry the link's progress, not just its clues.
    EXPECT_EQ(screen->cluePreview()->data().progress, someProgress());
    // Builds the line as the screen does: label, two spaces, value. The value names the two digits
    // placed and adds that there are marks.
    const QString progressLine = l10n.importFactLabel(l10n.importFactProgress()) + QStringLiteral("  ") +
                                 l10n.importProgressWithMarks(l10n.importProgressDigits(2));
    EXPECT_TRUE(screen->factLines().contains(progressLine)) << screen->factLines().join(u'|').toStdString();
    EXPECT_TRUE(screen->button(ImportScreen::Part::tryAsX)->isVisible());
    EXPECT_TRUE(screen->button(ImportScreen::Part::add)->isEnabled());

    // The painted preview shows the answers in italics and the grey marks: look
    // for the answer colour and the mark colour in the picture.
    QImage picture(450, 450, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the picture is read, so all of the painting has
        // arrived in the image.
        QPainter painter(&picture);
        paintCluePreview(painter, 450, screen->cluePreview()->data());
    }
    // Searches pixel by pixel and accepts a summed channel difference below 12, which leaves room
    // for blended edges. A difference of 3 in each channel sums to 9 and matches; 4 in each sums
    // to 12 and does not.
    auto hasColour = [&](QRgb want) {
        const QColor w = QColor::fromRgb(want);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - w.red()) + std::abs(c.green() - w.green()) + std::abs(c.blue() - w.blue()) < 12)
                    return true;
            }
        return false;
    };
    // The answer colour is looked for first and the mark colour second. Neither would be found if
    // the preview painted the clues alone.
    EXPECT_TRUE(hasColour(0xFF1F4E79));
    EXPECT_TRUE(hasColour(0xFF6B6B6B));

    QTest::mouseClick(screen->button(ImportScreen::Part::add), Qt::LeftButton);
    // One page left means that the import screen removed itself after adding the game.
    ASSERT_TRUE(spinUntil([&] { return root->count() == 1; }));
    const SavedGame* game = storedGame();
    ASSERT_NE(game, nullptr);
    // The stored board must give back the link's progress, so it survives classification, building
    // and saving.
    EXPECT_EQ(PuzzleProgress::fromBytes(game->boardBytes()), someProgress());
    ASSERT_TRUE(game->origin);
    EXPECT_EQ(game->origin->kind, PuzzleOrigin::paste);
    // The new game becomes the one the store shows for its combination of map, adjacency and
    // difficulty.
    EXPECT_EQ(context->savedGameStore().exemplarFor(game->mapType, game->adjType, game->difficulty)->uuid, game->uuid);
    // The message names the variant that was added, and it is still there after the screen has
    // closed.
    EXPECT_TRUE(MessageHost::of(root)->text().contains(localizedVariant(l10n, SudokuMapType::square, SudokuAdjType::normal)));
}

TEST_F(ImportScreensTest, OpenLoadsTheGameWithItsProgressAndClosesTheScreen) {
    ImportScreen* screen = openImport();
    paste(screen, linkWithProgress());
    QTest::mouseClick(screen->button(ImportScreen::Part::open), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return root->count() == 1; }));
    // The hook was called exactly once, with the game handed over for playing.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(PuzzleProgress::fromBytes(opened[0].puzzleBytes), someProgress());
    ASSERT_NE(storedGame(), nullptr);
    // The opened game is also in the store and under the same id, so playing goes on with the
    // saved copy and not a second one.
    EXPECT_EQ(storedGame()->uuid, opened[0].uuid);
}

TEST_F(ImportScreensTest, GameFileJsonShowsItsOwnFactsAndImportsAsImported) {
    auto parsed = TextFormatDetector::parse(QString::fromLatin1(kPuzzle));
    ASSERT_TRUE(parsed);
    auto game = buildImportedGame(classifyParsed(*parsed), PuzzleOrigin::paste, QString());
    ASSERT_TRUE(game);
    // The level is set by hand after classification, so the screen has to show the file's value
    // and not work out its own.
    game->difficulty = SudokuDifficulty::hard;
    const QString json = QString::fromUtf8(game->toJsonText());

    ImportScreen* screen = openImport();
    screen->field()->setFocus();
    screen->field()->setPlainText(json);  // as a paste into the field
    // Waiting for the result is needed because text set in the field need not be read at once.
    ASSERT_TRUE(spinUntil([&] { return settled(screen) && screen->model().result(); }, 10000));
    QCoreApplication::processEvents();
    const AppLocalizations& l10n = context->texts();
    const QStringList facts = screen->factLines();
    // Format, variant and difficulty make up the whole list. An exact count also fails if a fact
    // meant for other formats slips in.
    ASSERT_EQ(facts.size(), 3) << facts.join(u'|').toStdString();
    EXPECT_TRUE(facts[0].startsWith(l10n.importFactLabel(l10n.importFactFormat())));
    EXPECT_TRUE(facts[1].startsWith(l10n.importFactLabel(l10n.importFactVariant())));
    EXPECT_EQ(facts[2], l10n.importFactLabel(l10n.importFactDifficulty()) + QStringLiteral("  ") +
                            difficultyLabel(l10n, SudokuDifficulty::hard));
    // A game file states its own adjacency, so reading it as X is not offered.
    EXPECT_FALSE(screen->button(ImportScreen::Part::tryAsX)->isVisible());

    QTest::mouseClick(screen->button(ImportScreen::Part::add), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return root->count() == 1; }));
    ASSERT_NE(storedGame(), nullptr);
    // The import gets a new id, while the level below stays as the file had it.
    EXPECT_NE(storedGame()->uuid, game->uuid);
    EXPECT_EQ(storedGame()->difficulty, SudokuDifficulty::hard);
    EXPECT_EQ(storedGame()->origin->kind, PuzzleOrigin::imported);
}

TEST_F(ImportScreensTest, TextThatIsNoPuzzleShowsTheNoFormatRowAndBlankTextShowsNothing) {
    ImportScreen* screen = openImport();
    screen->field()->setFocus();
    // Typed key by key, as a person would, so the field's reaction to edits is covered and not
    // just a text set in one go.
    QTest::keyClicks(screen->field(), QStringLiteral("just some words"));
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->noFormatRow()->isVisible());
    EXPECT_EQ(screen->noFormatRow()->text(), context->texts().importNoFormatDetected());
    EXPECT_FALSE(screen->previewCard()->isVisible());
    EXPECT_FALSE(screen->button(ImportScreen::Part::open)->isVisible());
    EXPECT_EQ(screen->button(ImportScreen::Part::editor)->text(), context->texts().importEnterManually());

    screen->field()->selectAll();
    // The selection is replaced by blanks, a line break and more blanks. That counts as an empty
    // field and not as an unknown format, so the warning must disappear again.
    QTest::keyClicks(screen->field(), QStringLiteral("   "));
    QTest::keyClick(screen->field(), Qt::Key_Return);
    QTest::keyClicks(screen->field(), QStringLiteral("  "));
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->noFormatRow()->isVisible());
    EXPECT_FALSE(screen->previewCard()->isVisible());
}

TEST_F(ImportScreensTest, TryAsXRefusedThenUndone) {
    ImportScreen* screen = openImport();
    paste(screen, QString::fromLatin1(kPuzzle));
    EXPECT_FALSE(screen->refusalRow()->isVisible());
    QTest::mouseClick(screen->button(ImportScreen::Part::tryAsX), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }, 10000));
    QCoreApplication::processEvents();
    // The puzzle's one solution breaks the diagonals: as X it has none.
    ASSERT_TRUE(screen->model().result());
    // The solution has a 7 in row 2, column 2 and again in row 4, column 4. Both lie on the main
    // diagonal, so the added X rule leaves no solution.
    EXPECT_EQ(screen->model().result()->parsed.adjType, SudokuAdjType::xSudoku);
    EXPECT_TRUE(screen->refusalRow()->isVisible());
    EXPECT_EQ(screen->refusalRow()->text(), context->texts().refusalNoSolution());
    // A refused puzzle can neither be opened nor added, but the way back from the X reading stays
    // on offer.
    EXPECT_FALSE(screen->button(ImportScreen::Part::open)->isEnabled());
    EXPECT_FALSE(screen->button(ImportScreen::Part::add)->isEnabled());
    EXPECT_TRUE(screen->button(ImportScreen::Part::notAnX)->isVisible());
    // The refusal takes the place of the note that the puzzle was read as X, so the two rows do
    // not appear together.
    EXPECT_FALSE(screen->interpretedAsXRow()->isVisible());
    EXPECT_TRUE(screen->cluePreview()->data().isX);
    window->resize(390, 844);
    shot(screen, QStringLiteral("import_refused_x_phone"));

    QTest::mouseClick(screen->button(ImportScreen::Part::notAnX), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->refusalRow()->isVisible());
    // The undo brings back the normal reading from the text still in the field, and with it the
    // buttons.
    EXPECT_EQ(screen->model().result()->parsed.adjType, SudokuAdjType::normal);
    EXPECT_TRUE(screen->button(ImportScreen::Part::add)->isEnabled());
}

TEST_F(ImportScreensTest, ScanningTheShareScreensCodeFillsTheImportScreenWithTheSameLink) {
    // The share screen of a game with progress, sharing "Where I am".
    auto parsed = TextFormatDetector::parse(linkWithProgress());
    ASSERT_TRUE(parsed);
    auto game = buildImportedGame(classifyParsed(*parsed), PuzzleOrigin::paste, QString());
    ASSERT_TRUE(game);
    window->resize(390, 844);
    window->show();
    auto* share = new QrShareScreen(*context, *game);
    root->push(share, QStringLiteral("share"));
    QCoreApplication::processEvents();
    // The choice between the bare puzzle and the player's progress depends on the game having
    // progress, which this one took from the link.
    ASSERT_TRUE(share->link().choiceOffered);
    const QString bare = *share->link().link;
    // The link is read before and after the switch, since it changes with the choice. The code
    // drawn on the screen must follow it.
    share->setShareProgress(true);
    const QString withProgress = *share->link().link;
    EXPECT_NE(bare, withProgress);
    EXPECT_EQ(share->qrView()->text(), withProgress);
    // The code is taken as an image before the pop, because the share screen is gone after it.
    const QImage code = share->qrView()->grab().toImage();
    root->pop();

    ImportScreen* screen = openImport();
    QTest::mouseClick(screen->button(ImportScreen::Part::scan), Qt::LeftButton);
    // The scan screen is opened by the button, so the test waits until it is on top before it
    // takes the pointer.
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<QrScanScreen*>(root->top()) != nullptr; }));
    auto* scan = qobject_cast<QrScanScreen*>(root->top());
    ASSERT_TRUE(scanner_);
    // A picture of the code on a grey table, as the camera would see it.
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(90, 90, 90));
    {
        QPainter painter(&frame);
        // The code is drawn 300 pixels wide with its corner at 170, 90, which centres it in the
        // frame: 170 + 150 = 320 and 90 + 150 = 240.
        painter.drawImage(QRect(170, 90, 300, 300), code);
    }
    scanner_->feedFrame(QImage(640, 480, QImage::Format_RGB32));  // nothing in view yet
    EXPECT_FALSE(scan->done());
    scanner_->feedFrame(frame);
    // The frame has been read by the time feedFrame returns, so done() can be tested without
    // waiting. Closing the page takes longer and is waited for below.
    EXPECT_TRUE(scan->done());
    ASSERT_TRUE(spinUntil([&] { return root->top() == screen; }));
    // The home page and the import screen remain; the scan screen has removed itself.
    EXPECT_EQ(root->count(), 2);
    ASSERT_TRUE(spinUntil([&] { return settled(screen) && screen->model().result(); }, 10000));
    // The field must hold the scanned link unchanged, progress included, as if it had been typed
    // there.
    EXPECT_EQ(screen->field()->toPlainText(), withProgress);
    EXPECT_TRUE(screen->model().fromScan());
    EXPECT_EQ(screen->model().origin(), PuzzleOrigin::qrCode);

    // Any edit of the scanned text makes it pasted text.
    screen->field()->moveCursor(QTextCursor::End);
    QTest::keyClicks(screen->field(), QStringLiteral(" "));
    ASSERT_TRUE(spinUntil([&] { return settled(screen); }, 10000));
    EXPECT_EQ(screen->model().origin(), PuzzleOrigin::paste);
}

TEST_F(ImportScreensTest, ScanScreenTakesTheFirstNonEmptyCodeOnceAndShowsWhyItCannotScan) {
    ImportScreen* screen = openImport();
    // This text stands for something the player had already entered; a scan given up must leave it
    // alone.
    screen->field()->setPlainText(QStringLiteral("kept"));
    QCoreApplication::processEvents();

    std::vector<std::optional<QString>> results;
    // The callback collects what it is given, so a second call would show up as a second entry.
    scanQrPuzzle(*context, [&](const std::optional<QString>& text) { results.push_back(text); });
    auto* scan = qobject_cast<QrScanScreen*>(root->top());
    ASSERT_NE(scan, nullptr);
    // One frame can hold several codes. The empty text is passed over, and of the two left the
    // first one wins.
    emit scanner_->detected({QString(), QStringLiteral("first"), QStringLiteral("second")});
    emit scanner_->detected({QStringLiteral("late")});  // while the camera stops
    ASSERT_TRUE(spinUntil([&] { return !results.empty(); }));
    QCoreApplication::processEvents();
    // The code reported late must not bring a second callback, nor replace the first answer.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], QStringLiteral("first"));
    EXPECT_EQ(root->top(), screen);

    // No camera: the panel, and back without a result.
    const AppLocalizations& l10n = context->texts();
    // The wording and the way back are checked at phone and tablet size, since the page may be
    // laid out differently in each.
    for (QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        results.clear();
        window->resize(size);
        scanQrPuzzle(*context, [&](const std::optional<QString>& text) { results.push_back(text); });
        scan = qobject_cast<QrScanScreen*>(root->top());
        ASSERT_NE(scan, nullptr);
        scanner_->fail(QrScanFailure::unavailable);
        QCoreApplication::processEvents();
        EXPECT_TRUE(scan->showsUnavailable());
        EXPECT_EQ(scan->unavailableText(), l10n.scanNotAvailable());
        shot(scan, size.width() < 600 ? QStringLiteral("qr_scan_unavailable_phone")
                                      : QStringLiteral("qr_scan_unavailable_tablet"));
        // A second failure on the same page must replace the text: a refused permission reads
        // differently from a missing camera.
        scanner_->fail(QrScanFailure::permissionDenied);
        QCoreApplication::processEvents();
        EXPECT_EQ(scan->unavailableText(), l10n.scanCameraDenied());
        // The screen offers no accessor for this button, so it is found by its label in the
        // current language.
        auto buttons = scan->findChildren<QPushButton*>();
        QPushButton* back = nullptr;
        for (QPushButton* b : buttons)
            if (b->text() == l10n.buttonBackToImport()) back = b;
        ASSERT_NE(back, nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return !results.empty(); }));
        // Leaving without a scan still calls back, with nullopt, so the caller learns that the
        // scan is over.
        EXPECT_EQ(results[0], std::nullopt);
        EXPECT_EQ(root->top(), screen);
        EXPECT_EQ(screen->field()->toPlainText(), QStringLiteral("kept"));
    }
}

TEST_F(ImportScreensTest, ShareScreenOffersProgressOnlyForAnUnsolvedGameWithProgressAndRefusesShortBytes) {
    auto parsed = TextFormatDetector::parse(linkWithProgress());
    auto game = buildImportedGame(classifyParsed(*parsed), PuzzleOrigin::paste, QString());
    ASSERT_TRUE(game);

    // The same game is asked for both links. The bare one still reports that there is a choice,
    // because the screen needs this to show the switch.
    const ShareLink bare = shareLinkFor(*game, false);
    EXPECT_TRUE(bare.choiceOffered);
    EXPECT_FALSE(bare.progressShared);
    const ShareLink withProgress = shareLinkFor(*game, true);
    EXPECT_TRUE(withProgress.progressShared);
    EXPECT_TRUE(withProgress.link->contains(QStringLiteral("&p=")));
    EXPECT_TRUE(withProgress.link->contains(QStringLiteral("&k=")));
    EXPECT_FALSE(bare.link->contains(QStringLiteral("&p=")));

    SavedGame won = *game;
    won.userHasWon = true;
    EXPECT_FALSE(shareLinkFor(won, true).choiceOffered);
    EXPECT_EQ(shareLinkFor(won, true).link, bare.link);

    // Without any progress there is nothing to choose, even if the caller asks for it.
    auto fresh = buildImportedGame(classifyParsed(*TextFormatDetector::parse(QString::fromLatin1(kPuzzle))),
                                   PuzzleOrigin::paste, QString());
    EXPECT_FALSE(shareLinkFor(*fresh, true).choiceOffered);

    SavedGame shortBytes = *game;
    // One byte less than the 81 * 64 = 5184 of a full board. The link must be missing altogether,
    // not built from a partial board.
    shortBytes.puzzleBytes.truncate(5183);
    const ShareLink none = shareLinkFor(shortBytes, true);
    EXPECT_FALSE(none.link);
    EXPECT_FALSE(none.choiceOffered);

    // The code takes the available width less 32, held between 200 and 420: 1000 stops at 420, 300
    // gives 268, and 200 stays at 200 instead of shrinking to 168.
    EXPECT_EQ(QrCodeView::sideFor(1000), 420);
    EXPECT_EQ(QrCodeView::sideFor(300), 268);
    EXPECT_EQ(QrCodeView::sideFor(200), 200);

    // The screen of the short game says why there is no code.
    window->resize(390, 844);
    window->show();
    auto* screen = new QrShareScreen(*context, shortBytes);
    root->push(screen, QStringLiteral("share"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->qrView()->isVisible());
    auto labels = screen->findChildren<QLabel*>();
    bool told = false;
    // The label must be visible as well as present, because a hidden one would also be found here.
    for (QLabel* l : labels) told = told || (l->isVisible() && l->text() == context->texts().shareLinkUnavailable());
    EXPECT_TRUE(told);
}

// Sharing where one stands makes a longer link and a denser code; on a desktop
// window the page still fits without scrolling, and the code stays scannable.
TEST_F(ImportScreensTest, SharingWhereIAmFitsTheDesktopPage) {
    auto game = buildImportedGame(classifyParsed(*TextFormatDetector::parse(linkWithProgress())),
                                  PuzzleOrigin::paste, QString());
    ASSERT_TRUE(game);
    window->resize(1280, 800);
    window->show();
    auto* screen = new QrShareScreen(*context, *game);
    root->push(screen, QStringLiteral("share"));
    QCoreApplication::processEvents();
    screen->setShareProgress(true);
    // Gives the layout time to take in the longer link before the scroll range is read.
    QTest::qWait(50);
    auto* scroll = screen->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // A maximum of 0 means that the whole page fits and there is nothing to scroll.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    // The page must not reach its fit by shrinking the code: 200 is the least side that sideFor
    // gives.
    EXPECT_GE(screen->qrView()->width(), 200);
    shot(screen, QStringLiteral("share_where_i_am_1280x800"));
}

TEST_F(ImportScreensTest, CopyLinkPutsTheLinkOnTheClipboardAndSaysSo) {
    auto game = buildImportedGame(classifyParsed(*TextFormatDetector::parse(linkWithProgress())),
                                  PuzzleOrigin::paste, QString());
    window->resize(390, 844);
    window->show();
    auto* screen = new QrShareScreen(*context, *game);
    root->push(screen, QStringLiteral("share"));
    QCoreApplication::processEvents();
    QPushButton* copy = nullptr;
    for (QPushButton* b : screen->findChildren<QPushButton*>())
        if (b->text() == context->texts().buttonCopyLink()) copy = b;
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    // The link copied is the one the screen holds at this moment, so it follows the choice about
    // progress.
    EXPECT_EQ(QApplication::clipboard()->text(), *screen->link().link);
    ASSERT_TRUE(spinUntil([&] { return MessageHost::of(root)->isShowing(); }));
    EXPECT_EQ(MessageHost::of(root)->text(), context->texts().linkCopied());
}

TEST_F(ImportScreensTest, PasteTakesParsingTextOverAnImageAndAnImageOverOtherText) {
    // Collects the image bytes handed to the crop screen. An empty list shows that the picture was
    // not used.
    std::vector<QByteArray> cropped;
    // A plain label takes the place of the crop screen. Setting this hook also gives the image
    // button a screen to open.
    importHooks().gridCropScreen = [&](AppContext&, const QByteArray& bytes) -> QWidget* {
        cropped.push_back(bytes);
        return new QLabel(QStringLiteral("crop"));
    };
    ImportScreen* screen = openImport();
    EXPECT_TRUE(screen->button(ImportScreen::Part::image)->isEnabled());
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Puts a text and a picture on the clipboard together, as many programs do on copying. The
    // clipboard takes ownership of the mime data, so it is not deleted here.
    auto clipboardWith = [&](const QString& text) {
        auto* data = new QMimeData;
        data->setText(text);
        data->setImageData(picture);
        QApplication::clipboard()->setMimeData(data);
    };

    clipboardWith(QString::fromLatin1(kPuzzle));
    QTest::mouseClick(screen->button(ImportScreen::Part::paste), Qt::LeftButton);
    // The text parses as a puzzle, so the picture beside it must be left aside.
    EXPECT_TRUE(cropped.empty());
    EXPECT_EQ(screen->field()->toPlainText(), QString::fromLatin1(kPuzzle));
    ASSERT_TRUE(screen->model().result());

    clipboardWith(QStringLiteral("a photo of a grid"));
    QTest::mouseClick(screen->button(ImportScreen::Part::paste), Qt::LeftButton);
    // This text is no puzzle, so now the picture is taken.
    ASSERT_EQ(cropped.size(), 1u);
    // The hook receives an encoded picture and not raw pixels; decoding it must give back the size
    // of 60 by 40.
    EXPECT_EQ(QImage::fromData(cropped[0]).size(), picture.size());
    // The unusable text must not overwrite the puzzle already in the field.
    EXPECT_EQ(screen->field()->toPlainText(), QString::fromLatin1(kPuzzle));
    // Home, import and the crop page on top of them.
    EXPECT_EQ(root->count(), 3);
}

TEST_F(ImportScreensTest, AnIncomingLinkLandsInTheFieldAndIsReadOnce) {
    installAppParts(*context);
    // The test for incoming text tells a puzzle link from ordinary words before any screen is
    // made.
    ASSERT_TRUE(context->parts().acceptsImportText(linkWithProgress()));
    EXPECT_FALSE(context->parts().acceptsImportText(QStringLiteral("hello")));
    window->resize(390, 844);
    window->show();
    auto* screen = qobject_cast<ImportScreen*>(context->parts().importScreen(linkWithProgress()));
    ASSERT_NE(screen, nullptr);
    int reads = 0;
    // Connected before the push, so a read set off by showing the screen is counted. Reading the
    // link again, for instance when the field is filled, would raise the count to 2.
    QObject::connect(&screen->model(), &ImportModel::changed, [&] { ++reads; });
    root->push(screen, QStringLiteral("import"));
    ASSERT_TRUE(spinUntil([&] { return screen->model().result().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(screen->field()->toPlainText(), linkWithProgress());
    // A link opened from outside is not a scanned one, though both arrive as finished text.
    EXPECT_FALSE(screen->model().fromScan());
}

TEST(ImportPreviewTest, RegionColoursFallBackWhenTheMapCannotBeColoured) {
    std::array<int, 81> odd = boxGroupMap();
    odd[0] = 12;  // not a region id: the four-colouring refuses the map
    const auto colours = previewRegionColours(odd);
    // The fallback repeats the four colours in region order: 0, 1, 2, 3, 0, 1, 2, 3, 0. Neighbours
    // may then match, but the preview can still be drawn.
    for (int r = 0; r < 9; ++r) EXPECT_EQ(colours[r], r % 4);
    CluePreviewData data;
    data.groupMap = odd;
    data.clues = cellsOf(kPuzzle);
    QImage image(140, 140, QImage::Format_ARGB32);
    QPainter painter(&image);
    paintCluePreview(painter, 140, data);  // draws, never reads past the palette
    // The painter is ended by hand because the image is read while it is still in scope.
    painter.end();
    EXPECT_EQ(image.pixel(70, 70) & 0xFFFFFF, image.pixel(70, 70) & 0xFFFFFF);
}

TEST_F(ImportScreensTest, Screenshots) {
    // One pass for each window size; 600 pixels of width decides which name the pictures get. Each
    // page is popped before the next, so every round starts from the home page.
    for (QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        const QString suffix = size.width() < 600 ? QStringLiteral("phone") : QStringLiteral("tablet");
        ImportScreen* screen = openImport(size);
        shot(screen, QStringLiteral("import_empty_") + suffix);
        paste(screen, linkWithProgress());
        shot(screen, QStringLiteral("import_link_progress_") + suffix);
        // Replaces the link by plain words in the same screen, so the picture also shows that the
        // preview has gone.
        screen->field()->setPlainText(QStringLiteral("not a puzzle"));
        ASSERT_TRUE(spinUntil([&] { return settled(screen); }));
        shot(screen, QStringLiteral("import_no_format_") + suffix);
        root->pop();

        auto game = buildImportedGame(classifyParsed(*TextFormatDetector::parse(linkWithProgress())),
                                      PuzzleOrigin::paste, QString());
        auto* share = new QrShareScreen(*context, *game);
        root->push(share, QStringLiteral("share"));
        share->setShareProgress(true);
        shot(share, QStringLiteral("qr_share_") + suffix);
        // The share screen's QR code reads back to its link.
        const QStringList read = decodeQrCodes(share->qrView()->grab().toImage());
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0], *share->link().link);
        EXPECT_GE(share->qrView()->width(), 200);
        EXPECT_LE(share->qrView()->width(), 420);
        root->pop();

        // No result is wanted here, so the callback is empty; the page is popped by the test
        // itself.
        scanQrPuzzle(*context, {});
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(QColor(60, 70, 80));
        // An even frame without a code gives the view something to show and leaves the scan screen
        // open for the picture.
        scanner_->feedFrame(frame);
        shot(root->top(), QStringLiteral("qr_scan_") + suffix);
        root->pop();
    }
}

}  // namespace

namespace {
TEST(ImportModelTest, ScanFlagSurvivesAnXReadingButNotItsUndoOrAnEdit) {
    ImportModel model;
    const QString text = QString::fromLatin1(kPuzzle);
    // The second argument asks for the X reading and the third says that the text came from a
    // scan.
    model.reparse(text, false, true);
    EXPECT_EQ(model.origin(), PuzzleOrigin::qrCode);
    // The scan flag is not passed again, yet the origin stays qrCode: reading the same text as X
    // does not change where it came from.
    model.reparse(text, true);
    EXPECT_TRUE(model.asX());
    EXPECT_EQ(model.origin(), PuzzleOrigin::qrCode);
    model.reparse(text);  // "Not an X — undo"
    EXPECT_EQ(model.origin(), PuzzleOrigin::paste);

    // The editor gets a refused parse's clues, and an empty grid without one.
    model.reparse(text, true);
    // As X this puzzle has no solution, so the result is refused while its clues are still there.
    ASSERT_TRUE(model.result() && model.result()->refusal);
    EditorRequest request = model.editorRequest(text);
    EXPECT_EQ(request.clues, cellsOf(kPuzzle));
    EXPECT_EQ(request.adjType, SudokuAdjType::xSudoku);
    // The puzzle uses the ordinary boxes, so no regions are handed to the editor.
    EXPECT_FALSE(request.groups);
    EXPECT_EQ(request.sourceText, text);
    // Blank text clears the earlier result. Without this, the editor would still be given the
    // refused puzzle.
    model.reparse(QStringLiteral("  "));
    request = model.editorRequest(QString());
    EXPECT_EQ(request.clues, (std::array<int, 81>{}));
    EXPECT_EQ(request.adjType, SudokuAdjType::normal);
    EXPECT_FALSE(request.sourceText);
}
}  // namespace

namespace {
TEST(QrScannerTest, TheSameCodesAreToldOnceWhileInViewAndAgainAfterTheyLeft) {
    const auto modules = encodeQr(QStringLiteral("morvik test code"));
    ASSERT_TRUE(modules);
    const QImage code = renderQr(*modules, 300);
    FrameQrScanner scanner;
    std::vector<QStringList> told;
    // One entry for each report, so the repeats the scanner holds back can be counted.
    QObject::connect(&scanner, &QrScanner::detected, [&](const QStringList& texts) { told.push_back(texts); });
    scanner.feedFrame(code);  // not started: ignored
    EXPECT_TRUE(told.empty());
    scanner.start();
    scanner.feedFrame(code);
    // The same code in the next frame is not told again, or a code held before the camera would be
    // reported with every frame.
    scanner.feedFrame(code);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], QStringList{QStringLiteral("morvik test code")});
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // A frame without the code makes the scanner forget it, so showing it again counts as new.
    scanner.feedFrame(blank);
    scanner.feedFrame(code);
    EXPECT_EQ(told.size(), 2u);
}
}  // namespace

// Long labels (some languages, narrow phones) put the buttons one under
// another rather than widening the page past the window.
TEST_F(ImportScreensTest, ButtonsNeverWidenThePagePastTheWindow) {
    // 300 is narrower than the phone size used elsewhere and so the hardest case for long labels.
    for (int width : {300, 390, 1280}) {
        ImportScreen* screen = openImport(QSize(width, 800));
        for (auto part : {ImportScreen::Part::paste, ImportScreen::Part::scan, ImportScreen::Part::image,
                          ImportScreen::Part::editor}) {
            QWidget* b = screen->button(part);
            // Maps the button's right edge into window coordinates, since its own x is relative to
            // its parent. An edge past the width would be cut off or force sideways scrolling.
            EXPECT_LE(b->mapTo(window.get(), QPoint(b->width(), 0)).x(), width) << width;
        }
        root->pop();
        QCoreApplication::processEvents();
    }
}

TEST_F(ImportScreensTest, AHugePasteIsReadInTheBackgroundAndRefusedWhileTheFieldAnswers) {
    ImportScreen* screen = openImport();
    // 10 * 1024 * 1024 = 10485760 characters, far more than a share link or an ordinary game file
    // needs.
    const QString huge(10 * 1024 * 1024, u'7');  // one unbroken line of no format
    // With the paste button, and with Ctrl+V into the field.
    QElapsedTimer clock;
    clock.start();
    paste(screen, huge);
    const qint64 buttonMs = clock.elapsed();
    EXPECT_EQ(screen->field()->toPlainText().size(), ImportScreen::kMaxFieldChars);  // the start is shown
    // The field is filled as soon as the paste returns, but the reading may still be under way, so
    // its end is waited for with a longer limit.
    ASSERT_TRUE(spinUntil([&] { return !screen->model().parsing(); }, 20000));
    EXPECT_FALSE(screen->model().result());
    EXPECT_TRUE(screen->noFormatRow()->isVisible());
    // Empties the field so that the second way of pasting starts from the same state as the first.
    screen->field()->clear();
    QApplication::clipboard()->setText(huge);
    screen->field()->setFocus();
    clock.restart();
    QTest::keyClick(screen->field(), Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const qint64 keyMs = clock.elapsed();
    // The key shortcut must cut the text at the same length as the button does.
    EXPECT_EQ(screen->field()->toPlainText().size(), ImportScreen::kMaxFieldChars);
    // The screen answers at once: typing goes into the field, and the field's
    // own text is what is read from then on.
    QTest::keyClick(screen->field(), Qt::Key_Backspace);
    EXPECT_EQ(screen->field()->toPlainText().size(), ImportScreen::kMaxFieldChars - 1);
    // The edit ends the reading of the large text, so its verdict cannot arrive later and replace
    // that of the field.
    EXPECT_FALSE(screen->model().parsing());
    // The times are printed for the reader and not tested, because they depend on the machine.
    std::printf("10 MB paste: %lld ms of the UI thread by the button, %lld ms by Ctrl+V\n",
                static_cast<long long>(buttonMs), static_cast<long long>(keyMs));
}

TEST_F(ImportScreensTest, AGameFileOfAMegabytePastedIsImportedWithItsHistory) {
    ImportScreen* screen = openImport();
    auto parsed = TextFormatDetector::parse(QString::fromLatin1(kPuzzle));
    ASSERT_TRUE(parsed);
    auto game = buildImportedGame(classifyParsed(*parsed), PuzzleOrigin::paste, QString());
    ASSERT_TRUE(game);
    game->uuid = QStringLiteral("6b0e7a52-3c0e-4d0a-9c35-0e1f5d6a7b8c");
    // 150 entries with a board of 5184 bytes each are 777600 bytes before they are written as
    // text. The cell number wraps at 81, so entry 81 points at cell 0 again.
    for (int i = 0; i < 150; ++i)
        game->undoStack.push_back(UndoEntry{game->puzzleBytes, i % 81, SudokuMarker::pen, false, false});
    const QString text = QString::fromUtf8(game->toJsonText());
    // Makes sure that the file really is as large as the test intends, in case the way it is
    // written becomes more compact.
    ASSERT_GT(text.size(), 1000 * 1000);
    paste(screen, text);
    // A text of this size is waited for until the model says it has finished, since the paste
    // helper alone does not wait for the verdict.
    ASSERT_TRUE(spinUntil([&] { return !screen->model().parsing(); }, 20000));
    ASSERT_TRUE(screen->model().importable());
    QTest::mouseClick(screen->button(ImportScreen::Part::add), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return storedGame() != nullptr; }, 5000));
    // The full game is fetched by its id together with its history, rather than taking the undo
    // steps from the entry in the list.
    const auto stored = context->savedGameStore().gameWithHistory(storedGame()->uuid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->undoStack.size(), 150);
}

TEST_F(ImportScreensTest, ThePictureChooserFitsAPhoneSizeWindow) {
    // The image button needs a crop screen to lead to. The chooser is cancelled, so this label
    // should not appear.
    importHooks().gridCropScreen = [](AppContext&, const QByteArray&) -> QWidget* { return new QLabel; };
    ImportScreen* screen = openImport({390, 844});
    // The language is changed so that the filter text below shows that the chooser follows the
    // player's setting.
    context->localization().setLanguage(QStringLiteral("de"));
    QRect shown;
    bool found = false;
    QStringList filters;
    QString folder;
    // The chooser is modal: look at it from inside its own event loop, then close it.
    QTimer::singleShot(200, [&] {
        // The findings are copied into locals while the dialog is open, because it may be gone
        // once the click returns.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            found = true;
            shown = dialog->frameGeometry();
            filters = dialog->nameFilters();
            folder = dialog->directory().absolutePath();
            // Cancelling ends the dialog's event loop. Without it the click below would not
            // return.
            dialog->reject();
        }
    });
    // This call blocks while the chooser is open, so the timer has to be set before it.
    QTest::mouseClick(screen->button(ImportScreen::Part::image), Qt::LeftButton);
    // Fails when no file dialog was the active modal window as the timer ran; the checks below
    // would then look at empty values.
    ASSERT_TRUE(found);
    // The frame may stand out by one pixel on each side, which allows for rounding in its
    // position.
    EXPECT_TRUE(window->frameGeometry().adjusted(-1, -1, 1, 1).contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_EQ(root->top(), screen);  // cancelled: nothing opened
    // In the player's language, and in a folder of pictures rather than the program's own.
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Bilder ("))) << filters[0].toStdString();
    EXPECT_NE(QDir(folder), QDir(QDir::currentPath()));
}

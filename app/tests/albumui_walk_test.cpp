// The album screens as a person uses them, offscreen, against the real engine,
// queue asset and a temporary documents folder: home -> variant -> difficulty
// -> add from the queue -> open -> leave -> back in the list with its picture
// -> delete; the waiting state of an empty queue until a worker delivers; the
// grid's scroll-into-view; and screenshots of every album screen at phone and
// tablet sizes.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QElapsedTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app_root_fixture.h"
#include "frame_test_helpers.h"
#include "game/PuzzleEngine.h"
#include "l10n/AppLocalizations.h"
#include "screens/InstallParts.h"
#include "screens/album/AlbumAddFlow.h"
#include "screens/album/DifficultyScreen.h"
#include "screens/album/GameListScreen.h"
#include "screens/album/NewGameDialog.h"
#include "screens/album/SlideshowScreen.h"
#include "screens/home/HomeScreen.h"
#include "screens/import/ImportScreen.h"
#include "screens/play/GameScreen.h"
#include "screens/root/MorvikRoot.h"
#include "services/AppContext.h"
#include "util/ErrorLog.h"
#include "services/FailureMessage.h"
#include "storage/AlbumSession.h"
#include "storage/AppSettings.h"
#include "storage/DataPaths.h"
#include "storage/PuzzleOrigin.h"
#include "storage/PuzzleQueueStore.h"
#include "storage/QueueGames.h"
#include "storage/SavedGameStore.h"
#include "storage/ThumbnailCache.h"
#include "storage_test_helpers.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "widgets/CachedThumbnail.h"
#include "widgets/EmptyHint.h"
#include "widgets/GameCard.h"
#include "widgets/GameGrid.h"
#include "widgets/GameGridLayout.h"
#include "widgets/MessageHost.h"
#include "widgets/PageStack.h"
#include "screens/help/HelpScreen.h"
#include "screens/play/PlayKeys.h"

namespace {

// The folder is a sibling of the one holding the test binary and is made on demand, so a fresh
// build tree needs no preparation.
QString screenshotDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Pages that lie under another page stay in the widget tree, so a plain findChild could return a
// covered one. Visibility picks the page the player sees. Null means no such page is up yet, which
// makes the call usable as a spinUntil condition.
template <typename T>
T* shown(QWidget* root) {
    for (T* w : root->findChildren<T*>())
        if (w->isVisible()) return w;
    return nullptr;
}

// The event goes straight to the widget's centre. A failed ASSERT here leaves only this function,
// not the test that called it, so a caller that dereferences the widget afterwards has to check it
// first.
void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The base fixture supplies root, context and documents. The helpers that walk to a screen return
// null when a step does not arrive, and the tests assert on that result, so the failure is
// reported in the test that needed the screen.
class AlbumWalk : public QuietAppTest {
protected:
    // The app with its parts; no workers and no seeding unless asked.
    void start(QSize size, bool emptyQueue = false, bool splitView = true) {
        startApp(size, [&] {
            if (emptyQueue) context->queueStore().setAssetPath(QString());
            context->settings().setSplitView(splitView);
        });
        // An ASSERT that fails inside startApp only leaves startApp. Without this check the event
        // loop would run on a half-built app.
        if (HasFatalFailure()) return;
        QCoreApplication::processEvents();
    }

    // Home -> the square variant -> a difficulty's game list, as a player taps.
    GameListScreen* openSquareSection(SudokuDifficulty difficulty) {
        // Needs the home screen on top, as it is right after start(); the result of shown is used
        // here without a null check.
        click(shown<HomeScreen>(root.get())->row(0));
        DifficultyScreen* difficulties = nullptr;
        if (!spinUntil([&] { return (difficulties = shown<DifficultyScreen>(root.get())) != nullptr; })) return nullptr;
        click(difficulties->row(difficulty));
        GameListScreen* list = nullptr;
        // The result of the wait is not needed: on a timeout list is still null, and that is what
        // the caller gets.
        spinUntil([&] { return (list = shown<GameListScreen>(root.get())) != nullptr; });
        return list;
    }

    // Keeps the order of the store's list, which the slideshow follows too: Screenshots takes
    // order[2] and expects it to be slide 3 of 6.
    QList<SavedGame> section(SudokuMapType m, SudokuAdjType a, SudokuDifficulty d) const {
        QList<SavedGame> out;
        for (const SavedGame& g : context->savedGameStore().games())
            if (g.mapType == m && g.adjType == a && g.difficulty == d) out.append(g);
        return out;
    }

    // The split view with a new easy square game open beside the album; null when
    // a step did not come.
    GameScreen* openAGameBeside(QString& uuid) {
        // The split view needs both the wide window and the setting, which start() turns on by
        // default.
        start({1280, 800});
        if (HasFatalFailure()) return nullptr;
        context->settings().setAlbumSlideshow(false);
        GameListScreen* list = openSquareSection(SudokuDifficulty::easy);
        if (!list) return nullptr;
        click(list->addButton());
        // An idle flow alone proves nothing, because a failed add ends idle as well. The grid must
        // also hold a game before first() may be called on it.
        if (!spinUntil([&] { return !list->addFlow()->adding() && !list->grid()->games().isEmpty(); }, 5000))
            return nullptr;
        uuid = list->grid()->games().first().uuid;
        GameCard* card = nullptr;
        // card() can be null for a game the grid already lists, so the widget is waited for
        // separately from the game.
        if (!spinUntil([&] { return (card = list->grid()->card(uuid)) != nullptr && card->isVisible(); })) return nullptr;
        click(card);
        GameScreen* game = nullptr;
        // A visible play screen is not enough: it must also have loaded the tapped game, since
        // callers go on to use that game's pane and engine state.
        spinUntil([&] {
            return (game = shown<GameScreen>(root.get())) && game->currentGame() && game->currentGame()->uuid == uuid;
        }, 5000);
        return game;
    }

    // Pending layout and update events are handled first, so the grab shows the state the test has
    // just reached. A file that cannot be written counts as a failure but lets the walk go on.
    QString shot(const QString& name) {
        QCoreApplication::processEvents();
        const QString path = screenshotDir() + u'/' + name + QStringLiteral(".png");
        EXPECT_TRUE(root->grab().save(path)) << path.toStdString();
        return path;
    }
};

// One continuous walk: each step starts from the screen the step before it left. The uuid of the
// added game ties the card, the slide, the open game, the store entry and the file on disk
// together.
TEST_F(AlbumWalk, AddOpenLeaveDeleteOnThePhone) {
    start({390, 844});
    const auto kind = std::make_tuple(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy);
    // Home -> the square variant's difficulties.
    HomeScreen* home = shown<HomeScreen>(root.get());
    ASSERT_TRUE(home);
    click(home->row(0));
    DifficultyScreen* difficulties = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (difficulties = shown<DifficultyScreen>(root.get())) != nullptr; }));
    EXPECT_EQ(difficulties->titleText(), "Square Sudoku");
    EXPECT_EQ(difficulties->row(SudokuDifficulty::easy)->subtitleText(), "0 saved");
    // -> Easy: an empty section.
    click(difficulties->row(SudokuDifficulty::easy));
    GameListScreen* list = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (list = shown<GameListScreen>(root.get())) != nullptr; }));
    EXPECT_EQ(list->titleText(), QStringLiteral("Square — Easy"));
    EXPECT_FALSE(list->showsGrid());
    // Add from the queue: a ready entry comes at once.
    click(list->addButton());
    // With no workers running, nothing could refill the queue, so the add can finish only with an
    // entry that was already there.
    ASSERT_TRUE(spinUntil([&] { return !list->addFlow()->adding(); }, 5000));
    QCoreApplication::processEvents();
    auto games = section(std::get<0>(kind), std::get<1>(kind), std::get<2>(kind));
    ASSERT_EQ(games.size(), 1);
    const QString uuid = games[0].uuid;
    EXPECT_TRUE(list->showsGrid());
    // The first game of a section becomes its exemplar without being chosen; the card must show
    // the same a few lines down.
    EXPECT_EQ(context->savedGameStore().exemplarFor(SudokuMapType::square, SudokuAdjType::normal,
                                                    SudokuDifficulty::easy)->uuid, uuid);
    // The difficulty page now lies under the list, yet its row has to count the new game. The
    // pointer from before still holds because the page stays in the stack.
    EXPECT_EQ(difficulties->row(SudokuDifficulty::easy)->subtitleText(), "1 saved");
    // Tap the card: the slideshow at that game.
    GameCard* card = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (card = list->grid()->card(uuid)) != nullptr && card->isVisible(); }));
    EXPECT_TRUE(card->isExemplar());
    click(card);
    SlideshowScreen* slides = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (slides = shown<SlideshowScreen>(root.get())) != nullptr; }));
    // With a single game there is no neighbour on either side, so both arrows have to be hidden.
    EXPECT_EQ(slides->positionLabel()->text(), "1 / 1");
    EXPECT_FALSE(slides->leftArrow()->isVisible());
    EXPECT_FALSE(slides->rightArrow()->isVisible());
    // Tap the board: the game opens on top.
    click(slides->pager());
    GameScreen* game = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (game = shown<GameScreen>(root.get())) != nullptr; }, 5000));
    // The play screen and the album session are two separate states. This is asserted first
    // because the next line reads through the open game.
    ASSERT_TRUE(context->album().openGame());
    EXPECT_EQ(context->album().openGame()->uuid, uuid);
    // Play one answer, then leave: the game is written back and the slideshow is on top again.
    PuzzleEngine& engine = context->engine();
    // Takes the first cell that is not a clue. If the loop finds none, open stays -1 and the
    // assertion below stops the test before the engine is called with it.
    int open = -1;
    for (int i = 0; i < 81 && open < 0; ++i)
        if (engine.cell(i) && !engine.cell(i)->given) open = i;
    ASSERT_GE(open, 0);
    engine.setUserAnswer(open, engine.cell(open)->digit);
    game->leaveGame();
    // Leaving does not finish within the call. The store may be read only once the session has let
    // go of the game and the play screen is hidden.
    ASSERT_TRUE(spinUntil([&] { return !context->album().openGame() && shown<GameScreen>(root.get()) == nullptr; }, 5000));
    ASSERT_TRUE(spinUntil([&] { return shown<SlideshowScreen>(root.get()) != nullptr; }));
    games = section(std::get<0>(kind), std::get<1>(kind), std::get<2>(kind));
    ASSERT_EQ(games.size(), 1);
    // The engine still holds the played position after the screen has gone, so it serves as the
    // reference for what was written back.
    EXPECT_EQ(games[0].distance, engine.distance());
    // Back to the list: the card is there with its picture.
    QTest::keyClick(root.get(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return shown<SlideshowScreen>(root.get()) == nullptr && shown<GameListScreen>(root.get()); }));
    list = shown<GameListScreen>(root.get());
    // The picture arrives later than the card. Both are looked up afresh in each pass, so no
    // pointer from an earlier pass is used.
    ASSERT_TRUE(spinUntil([&] {
        GameCard* c = list->grid()->card(uuid);
        auto* thumb = c ? c->findChild<CachedThumbnail*>() : nullptr;
        return thumb && thumb->hasImage();
    }, 5000));
    EXPECT_EQ(list->grid()->card(uuid)->shown().distance, games[0].distance);
    // Delete with a long press.
    card = list->grid()->card(uuid);
    // A right click raises the same question, so the test does not have to hold a press for a set
    // time.
    QTest::mouseClick(card, Qt::RightButton, {}, card->rect().center());
    ASSERT_TRUE(spinUntil([&] { return list->deleteDialog() && list->deleteDialog()->isVisible(); }));
    // The question stands over the window, names the game by its place in the
    // section, marks its card, and keeps it on Enter.
    EXPECT_EQ(list->deleteDialog()->text(), QStringLiteral("Easy · Square · 1 / 1"));
    EXPECT_TRUE(card->isAsked());
    EXPECT_LE(list->deleteDialog()->card()->width(), root->width());
    QTest::keyClick(list->deleteDialog(), Qt::Key_Return);
    // Closed can mean hidden or already destroyed, so either one ends the wait.
    ASSERT_TRUE(spinUntil([&] { return !list->deleteDialog() || !list->deleteDialog()->isVisible(); }));
    // The mark goes away with the dialog. Objects given to deleteLater can stay pending while a
    // test merely processes events, so those deletions are sent by hand in each pass.
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !card->isAsked();
    }));
    // Enter must keep the game. This is read before the second question, which does delete it.
    EXPECT_EQ(section(std::get<0>(kind), std::get<1>(kind), std::get<2>(kind)).size(), 1);
    QTest::mouseClick(card, Qt::RightButton, {}, card->rect().center());
    ASSERT_TRUE(spinUntil([&] { return list->deleteDialog() && list->deleteDialog()->isVisible(); }));
    auto* confirm = list->deleteDialog()->findChild<QPushButton*>(QStringLiteral("deleteConfirm"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), "Delete");
    click(confirm);
    ASSERT_TRUE(spinUntil([&] { return section(std::get<0>(kind), std::get<1>(kind), std::get<2>(kind)).isEmpty(); }));
    // No wait here: once the store no longer lists the game, its file has to be gone too.
    EXPECT_FALSE(QFile::exists(documents.file(uuid + QStringLiteral(".mvkjson"))));
    // The section's last game is gone, so the list goes back from the grid to the empty hint.
    ASSERT_TRUE(spinUntil([&] { return !list->showsGrid(); }));
}

TEST_F(AlbumWalk, ADamagedGameSaysSoAndATapOffersToDeleteIt) {
    SavedGame damaged;
    damaged.uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    damaged.created = Timestamp::now();
    damaged.difficulty = SudokuDifficulty::easy;
    // Only the puzzle bytes are bad; the JSON around them is well formed. That is why the game is
    // listed with a damaged card instead of being missing from the section.
    damaged.puzzleBytes = QByteArray(100, '\0');  // cut short: cannot be drawn or played
    damaged.colorMap = {0, 1, 2, 3, 0, 1, 2, 3, 0};
    // Written before start(), so the app meets the file as one left over from an earlier run.
    documents.write(damaged.uuid + QStringLiteral(".mvkjson"), damaged.toJsonText());
    start({390, 844});
    GameListScreen* list = openSquareSection(SudokuDifficulty::easy);
    ASSERT_TRUE(list);
    GameCard* card = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (card = list->grid()->card(damaged.uuid)) != nullptr && card->isVisible(); }));
    EXPECT_TRUE(card->damaged());
    EXPECT_EQ(card->damagedText(), context->texts().gameCardDamaged());
    shot(QStringLiteral("albumui_damaged_card_390x844"));
    click(card);
    ASSERT_TRUE(spinUntil([&] { return list->deleteDialog() != nullptr; }));
    // At this size a tap on a sound game opens the slideshow. A damaged one has nothing to draw
    // there, so the tap must lead to the delete question instead.
    EXPECT_FALSE(shown<SlideshowScreen>(root.get()));
    EXPECT_EQ(list->deleteDialog()->text(), context->texts().gameCardDamaged());
    shot(QStringLiteral("albumui_delete_sheet_390x844"));
    // The question for a damaged game is confirmed through the same dialog as an ordinary delete,
    // and the file must go as well.
    click(list->deleteDialog()->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return context->savedGameStore().games().isEmpty(); }));
    EXPECT_FALSE(QFile::exists(documents.file(damaged.uuid + QStringLiteral(".mvkjson"))));
}

// Covers damage that listing cannot notice: the file was good when the album read it and is
// changed afterwards. The order is fixed: play a move, switch games so the first is written back,
// flush, change the file, then tap.
TEST_F(AlbumWalk, AGameWhoseFileIsDamagedAfterListingSaysSoAndOffersToDelete) {
    start({1280, 800});
    context->settings().setAlbumSlideshow(false);
    GameListScreen* list = openSquareSection(SudokuDifficulty::easy);
    ASSERT_TRUE(list);
    for (int i = 0; i < 2; ++i) {
        const qsizetype before = list->grid()->games().size();
        click(list->addButton());
        // Comparing with the count from before the tap makes the second round wait for its own
        // game; a check for a non-empty grid would already pass on the first one.
        ASSERT_TRUE(spinUntil([&] { return !list->addFlow()->adding() && list->grid()->games().size() > before; }, 5000));
    }
    // One game played a move (its file then holds history, read when it is
    // opened), then the other opened.
    const QString victim = list->grid()->games().first().uuid;
    // The grid holds two games by now, so first and last are different ones.
    const QString other = list->grid()->games().last().uuid;
    // The assertions in this lambda leave only the lambda. A failed open is still recorded, but
    // the test itself runs on.
    const auto openByTap = [&](const QString& uuid) {
        GameCard* c = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (c = list->grid()->card(uuid)) != nullptr && c->isVisible(); }));
        click(c);
        ASSERT_TRUE(spinUntil([&] { return context->album().openGame() && context->album().openGame()->uuid == uuid; }));
        QCoreApplication::processEvents();  // the frame after it, as a player's next tap comes later
    };
    openByTap(victim);
    PuzzleEngine& engine = context->engine();
    // Answers 1 in the first cell that has no answer yet. Whether 1 is right does not matter,
    // since only an undo step is wanted.
    for (int cell = 0; cell < 81; ++cell) {
        if (engine.cell(cell)->answer != 0) continue;
        engine.selectCell(cell);
        engine.setUserAnswer(cell, 1);
        break;
    }
    openByTap(other);
    // The switch to the other game hands the played one back to the store. The flush puts it on
    // disk, so that the edit below works on a file that really holds the history.
    context->savedGameStore().flush();
    ASSERT_GT(context->savedGameStore().findGame(victim)->undoCount(), 0);
    // Another program damages the file after the album listed it.
    const QString file = documents.file(victim + QStringLiteral(".mvkjson"));
    // Only the undo stack is replaced, by an array holding a bare number where a move is expected.
    // The file still parses as JSON, so the fault comes to light only when the history is read.
    auto json = strictjson::parse(documents.read(victim + QStringLiteral(".mvkjson")));
    ASSERT_TRUE(json);
    (*json)["undoStack"] = strictjson::Json::array({3});
    documents.write(victim + QStringLiteral(".mvkjson"), strictjson::dump(*json));
    GameCard* card = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (card = list->grid()->card(victim)) != nullptr && card->isVisible(); }));
    // The store still goes by what it listed, so the card looks sound until the game is opened.
    EXPECT_FALSE(card->damaged());
    click(card);
    // The player is told, and the card now shows the damage and offers to delete.
    ASSERT_TRUE(spinUntil([&] { return root->messages()->text() == context->texts().gameCardDamaged(); }));
    // The card is looked up again here, because the grid may have replaced its widgets when the
    // game was marked as damaged.
    ASSERT_TRUE(spinUntil([&] { return (card = list->grid()->card(victim)) != nullptr && card->damaged(); }));
    click(card);
    ASSERT_TRUE(spinUntil([&] { return list->deleteDialog() != nullptr; }));
    click(list->deleteDialog()->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return !context->savedGameStore().findGame(victim); }));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(AlbumWalk, ThePlayScreenOffersHelpAndShareInBothLayouts) {
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        // The window goes before the context, because its screens use the services the context
        // owns. Both have to be gone before start() builds the next pair.
        root.reset();
        context.reset();
        start(size);
        context->settings().setAlbumSlideshow(false);
        GameListScreen* list = openSquareSection(SudokuDifficulty::easy);
        ASSERT_TRUE(list);
        // The documents folder outlives the restart, so the second size finds the game added in
        // the first round and needs no new one.
        if (list->grid()->games().isEmpty()) {
            click(list->addButton());
            ASSERT_TRUE(spinUntil([&] { return !list->addFlow()->adding() && !list->grid()->games().isEmpty(); }, 5000));
        }
        GameCard* card = nullptr;
        const QString uuid = list->grid()->games().first().uuid;
        ASSERT_TRUE(spinUntil([&] { return (card = list->grid()->card(uuid)) != nullptr && card->isVisible(); }));
        click(card);
        // On the phone the card opens the slideshow; a tap on the board plays.
        SlideshowScreen* slides = nullptr;
        // Which screen follows depends on the layout, so the wait accepts either. slides stays
        // null when the play screen came directly.
        ASSERT_TRUE(spinUntil([&] {
            return (slides = shown<SlideshowScreen>(root.get())) != nullptr || shown<GameScreen>(root.get()) != nullptr;
        }, 5000));
        if (slides) click(slides->pager());
        GameScreen* game = nullptr;
        // The bar's share button is part of the condition, so the wait ends only when the bar is
        // complete. Share is checked for presence alone; help is also tapped.
        ASSERT_TRUE(spinUntil([&] {
            game = shown<GameScreen>(root.get());
            return game && game->currentGame() && game->findChild<QToolButton*>(QStringLiteral("shareButton"));
        }, 5000)) << size.width();
        auto* help = game->findChild<QToolButton*>(QStringLiteral("helpButton"));
        ASSERT_TRUE(help) << size.width();
        click(help);
        ASSERT_TRUE(spinUntil([&] { return shown<HelpScreen>(root.get()) != nullptr; })) << size.width();
    }
}

// In the split view a game added from the import screen, and one added from the
// editor, takes the play pane: the pane shows the game whose card is marked.
TEST_F(AlbumWalk, AGameAddedInTheSplitViewOpensBesideTheAlbum) {
    // Two rounds run in one app, first with Add on the import screen and then through the editor.
    // The second starts from the play pane that the first one opened, so it also covers replacing
    // a game that was itself just added.
    QString first;
    GameScreen* play = openAGameBeside(first);
    ASSERT_TRUE(play);

    // 81 digits row by row, 0 for an empty cell. The two puzzles differ, so a pane still showing
    // the first one would fail the comparison in round two.
    const QString puzzles[] = {
        QStringLiteral("530070000600195000098000060800060003400803001700020006060000280000419005000080079"),
        QStringLiteral("000000010400000000020000000000050407008000300001090000300400200050100000000806000")};
    for (int round = 0; round < 2; ++round) {
        const bool viaEditor = round == 1;
        // The clipboard button of the play pane's bar, then Paste.
        auto* importButton = play->findChild<QToolButton*>(QStringLiteral("importButton"));
        ASSERT_TRUE(importButton);
        click(importButton);
        ImportScreen* import = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (import = shown<ImportScreen>(root.get())) != nullptr; }));
        QApplication::clipboard()->setText(puzzles[round]);
        click(import->button(ImportScreen::Part::paste));
        // The pasted text is not worked through by the time the click returns; the import and
        // editor buttons are used only after a result is there.
        ASSERT_TRUE(spinUntil([&] { return import->model().result().has_value(); }, 10000)) << round;
        // The uuids known before the add. The new game is later recognised as the one not in this
        // list, which does not depend on where the store sorts it.
        const QStringList before = [&] {
            QStringList uuids;
            for (const SavedGame& g : context->savedGameStore().games()) uuids << g.uuid;
            return uuids;
        }();
        if (viaEditor) {
            click(import->button(ImportScreen::Part::editor));
            QWidget* editor = nullptr;
            ASSERT_TRUE(spinUntil([&] { return (editor = root->findChild<QWidget*>(QStringLiteral("editorScreen"))) &&
                                               editor->isVisible(); }));
            auto* add = editor->findChild<QPushButton*>(QStringLiteral("addToAlbum"));
            ASSERT_TRUE(add);
            click(add);
        } else {
            click(import->button(ImportScreen::Part::add));
        }
        QString added;
        // added stays empty until the store lists an unknown uuid. Only then is there something to
        // compare the pane with.
        ASSERT_TRUE(spinUntil([&] {
            for (const SavedGame& g : context->savedGameStore().games())
                if (!before.contains(g.uuid)) added = g.uuid;
            return !added.isEmpty();
        }, 10000)) << round;
        // The pane beside the album plays the new game (the old pane goes as the event loop turns).
        ASSERT_TRUE(spinUntil([&] {
            // The replaced pane waits for its deferred deletion and is a GameScreen as well.
            // Sending those deletions and looking the pane up again leaves play pointing at the
            // new one, whose import button the next round uses.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            play = shown<GameScreen>(root.get());
            return play && play->currentGame() && play->currentGame()->uuid == added;
        }, 5000)) << round;
        // findChildren also counts hidden widgets, so this shows that the old pane was destroyed
        // and not just covered.
        EXPECT_EQ(root->findChildren<GameScreen*>().size(), 1);
        ASSERT_TRUE(context->album().openGame());
        EXPECT_EQ(context->album().openGame()->uuid, added);
        // Builds the engine's clues in the same 81-digit form as the pasted text, writing 0 for a
        // cell that is not given, so one string comparison checks the whole board.
        const QString shownClues = [&] {
            QString digits;
            for (int i = 0; i < 81; ++i) {
                const auto cell = context->engine().cell(i);
                digits += QString::number(cell && cell->given ? cell->digit : 0);
            }
            return digits;
        }();
        EXPECT_EQ(shownClues, puzzles[round]) << round;
        GameListScreen* section = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (section = shown<GameListScreen>(root.get())) && section->grid()->card(added); }));
        shot(QStringLiteral("albumui_split_added_%1").arg(viaEditor ? QStringLiteral("editor") : QStringLiteral("import")));
    }
}

TEST_F(AlbumWalk, ASchemeChangeRepaintsThePlayPaneAndTheCards) {
    QString uuid;
    GameScreen* game = openAGameBeside(uuid);
    ASSERT_TRUE(game);
    GameListScreen* list = shown<GameListScreen>(root.get());
    ASSERT_TRUE(list);
    GameCard* card = list->grid()->card(uuid);
    ASSERT_TRUE(card);
    // A QImage is a value, so this copy keeps the old picture when the thumbnail takes a new one,
    // and the wait below can tell the two apart.
    const QImage before = card->findChild<CachedThumbnail*>()->image();
    auto* digit = game->findChild<DigitKey*>();
    ASSERT_TRUE(digit);
    context->settings().setColorScheme(ColorSchemeChoice::midnight);
    // The card is drawn again in the new colours; the keys take theirs at once.
    ASSERT_TRUE(spinUntil([&] {
        // The card pointer from before the change is used on purpose: the card must repaint in
        // place. hasImage is needed because an empty image would also differ from the old one.
        auto* thumb = card->findChild<CachedThumbnail*>();
        return thumb && thumb->hasImage() && thumb->image() != before;
    }, 5000));
    QCoreApplication::processEvents();
    shot(QStringLiteral("albumui_midnight_1280x800"));
    // Counts the key's pixels whose red, green and blue differences from the text colour add up to
    // less than 40. The margin lets in slightly blended glyph edges: 15 + 10 + 10 counts, 20 + 10
    // + 10 does not.
    const auto pixelsInTextColour = [&] {
        const QImage keys = digit->grab().toImage();
        // Read on each call, after the scheme was switched, so the comparison uses the new
        // scheme's colour.
        const QColor text = AppTheme::clueText();
        int near = 0;
        for (int y = 0; y < keys.height(); ++y)
            for (int x = 0; x < keys.width(); ++x) {
                const QColor c = keys.pixelColor(x, y);
                if (std::abs(c.red() - text.red()) + std::abs(c.green() - text.green()) + std::abs(c.blue() - text.blue()) < 40)
                    ++near;
            }
        return near;
    };
    // The key repaints on the scheme change; on a loaded machine (the
    // sanitizer runs) the repaint can lag a moment behind the card.
    EXPECT_TRUE(spinUntil([&] { return pixelsInTextColour() > 20; }, 2000))
        << "the digit key is not drawn in the new scheme's text colour";
}

TEST_F(AlbumWalk, TheSlideBoardFliesToThePlayGridAndBack) {
    start({390, 844});
    // Goes to the section directly instead of tapping from home. Without a uuid at the end the
    // path means the list; with one it means the slideshow at that game.
    context->album().goTo(AlbumPath{SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, std::nullopt});
    GameListScreen* list = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (list = shown<GameListScreen>(root.get())) != nullptr; }));
    click(list->addButton());
    ASSERT_TRUE(spinUntil([&] { return !list->addFlow()->adding(); }, 5000));
    const auto games = section(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy);
    ASSERT_EQ(games.size(), 1);
    // The tag contains the uuid, so the search below finds this board's flight and passes over any
    // other.
    const QString tag = QStringLiteral("slide_grid_") + games[0].uuid;
    context->album().goTo(AlbumPath{SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, games[0].uuid});
    SlideshowScreen* slides = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (slides = shown<SlideshowScreen>(root.get())) != nullptr; }));
    // Gives the slide's layout time to settle, since the board's rectangle is where the flight
    // starts and is compared again on the way back.
    QTest::qWait(50);

    // Searches all page stacks under the window and returns a copy, so out and back can still be
    // read after their flights have ended.
    const auto flying = [&]() -> std::optional<PageStack::HeroFlight> {
        for (PageStack* stack : root->findChildren<PageStack*>())
            for (const auto& f : stack->heroFlights())
                if (f.tag == tag) return f;
        return std::nullopt;
    };
    // The switch is static and so applies to all stacks in the process. It is on just for the two
    // flights and goes off again at the end.
    PageStack::setAnimationsEnabled(true);
    click(slides->pager());
    std::optional<PageStack::HeroFlight> out;
    ASSERT_TRUE(spinUntil([&] { return (out = flying()).has_value(); }, 5000));
    // The slide's board and the play grid have one size; the board moves, it does not grow.
    EXPECT_FALSE(out->from.isEmpty());
    EXPECT_EQ(out->from.size(), out->to.size());
    QTest::qWait(120);  // half-way
    shot(QStringLiteral("albumui_flight_390x844"));
    // The play grid's size is compared with the target only when the flight is over and the game
    // page is the visible one.
    ASSERT_TRUE(spinUntil([&] { return !flying() && shown<GameScreen>(root.get()); }, 2000));
    auto* grid = shown<GameScreen>(root.get())->findChild<QWidget*>(QStringLiteral("puzzleGrid"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(out->to.size(), grid->size());

    // Leaving the game flies the grid back onto its slide.
    shown<GameScreen>(root.get())->leaveGame();
    std::optional<PageStack::HeroFlight> back;
    ASSERT_TRUE(spinUntil([&] { return (back = flying()).has_value(); }, 5000));
    // The way back must be the exact reverse: same two rectangles, swapped. This holds because the
    // window keeps its size in between.
    EXPECT_EQ(back->from, out->to);
    EXPECT_EQ(back->to, out->from);
    PageStack::setAnimationsEnabled(false);
}

TEST_F(AlbumWalk, AGameThatCannotBeSavedIsLoggedAndTold) {
    start({390, 844});
    context->album().goTo(AlbumPath{SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy, std::nullopt});
    GameListScreen* list = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (list = shown<GameListScreen>(root.get())) != nullptr; }));
    // The documents folder now lies under a plain file: every write fails, even for root.
    const QString blocker = documents.documents() + QStringLiteral("/blocker");
    {
        // The block closes the file at its end and leaves an empty plain file, so no folder can be
        // made beneath its path.
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Redirected only after the list is open: the start-up used the real folder, and it is the
    // write of the new game that fails.
    DataPaths::setDocumentsDirOverride(blocker + QStringLiteral("/documents"));
    // The log is shared by the whole process and may already hold entries from earlier tests, so
    // only growth beyond this count means something.
    const size_t logged = ErrorLog::instance().entries().size();
    click(list->addButton());
    ASSERT_TRUE(spinUntil([&] { return !list->addFlow()->adding(); }, 5000));
    // A game that could not be written must not stay listed either, or the player would see a card
    // that is gone after a restart.
    EXPECT_TRUE(section(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy).isEmpty());
    ASSERT_GT(ErrorLog::instance().entries().size(), logged);
    EXPECT_EQ(ErrorLog::instance().entries().back().source, "add game");
    MessageHost* host = MessageHost::of(list);
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->isShowing());
    const AppLocalizations& l10n = context->texts();
    // The message nests two texts: the general one about the failed add, filled with the reason
    // that the storage cannot be written.
    EXPECT_EQ(host->text(), l10n.gameListAddFailed(l10n.storageNotWritable()));
    // The screen stays usable: the add button is back for another try.
    EXPECT_TRUE(list->addButton()->isVisible());
    EXPECT_TRUE(list->addButton()->isEnabled());
}

// The add has to survive an empty queue: it stays pending, shows that it waits, and finishes by
// itself when a worker puts a puzzle in. Real workers run here, so this test has the longest wait.
TEST_F(AlbumWalk, EmptyQueueWaitsUntilAWorkerDelivers) {
    start({1280, 800}, /*emptyQueue=*/true);
    context->settings().setAlbumSlideshow(false);
    context->album().goTo(AlbumPath{SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::quickie, std::nullopt});
    GameListScreen* list = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (list = shown<GameListScreen>(root.get())) != nullptr; }));
    // Makes sure the test starts from a truly empty queue; a single ready entry would end the add
    // at once and the waiting state would never be seen.
    EXPECT_EQ(context->queueStore().depth(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::quickie), 0);
    click(list->addButton());
    ASSERT_TRUE(spinUntil([&] { return list->addFlow()->waitingForQueue(); }));
    QCoreApplication::processEvents();
    // The section has no games, yet the grid is shown instead of the empty hint, because the
    // waiting card needs a place to stand.
    EXPECT_TRUE(list->showsGrid());
    EXPECT_TRUE(list->waitingCard()->isVisible());
    EXPECT_TRUE(list->barSpinner()->isVisible());
    // The spinner takes the button's place while the add runs, so the second tap below has to call
    // the flow directly.
    EXPECT_FALSE(list->addButton()->isVisible());
    // A second tap while the add runs does nothing.
    list->addFlow()->addToAlbum();
    shot(QStringLiteral("albumui_waiting_1280x800"));
    // Only this variant's workers make puzzles; the others answer with nothing.
    const HarvestFunction real = engineHarvest();
    // Installed before the workers start, so none of them runs with the unfiltered function. The
    // lambda holds its own copy of the real one, because the store keeps calling it after this
    // scope's locals would be out of reach for it.
    context->queueStore().setHarvestFunction(
        [real](PuzzleFFI& puzzle, SudokuMapType m, SudokuAdjType a, uint32_t seed) -> std::vector<HarvestedPuzzle> {
            if (m != SudokuMapType::square || a != SudokuAdjType::normal) return {};
            return real(puzzle, m, a, seed);
        });
    context->queueStore().setWorkerStartDelayMs(0);
    ASSERT_TRUE(context->queueStore().startWorkers().ok());
    // A harvest is asked for a variant and a seed but not for a difficulty, so several seeds may
    // be needed before a quickie turns up. That explains the limit of 20 seconds.
    ASSERT_TRUE(spinUntil([&] { return !list->addFlow()->adding(); }, 20000));
    EXPECT_FALSE(list->addFlow()->waitingForQueue());
    // Exactly one game: the second call to addToAlbum during the wait must not have queued another
    // add.
    EXPECT_EQ(section(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::quickie).size(), 1);
    EXPECT_FALSE(list->waitingCard()->isVisible());
    // The workers are stopped while the context and its queue store still exist, before the
    // fixture takes them down.
    context->queueStore().stopWorkers();
}

// Takes pictures of the album screens and checks, on the same screens, what a picture alone would
// not prove. The app is built anew for each size, while the games on disk carry over from the
// first to the second.
TEST_F(AlbumWalk, Screenshots) {
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        start(size);
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // Six games of one section from the queue: one from a QR code, one won, one half played.
        // (The second size finds them on disk.)
        const bool seeded = !section(SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hard).isEmpty();
        for (int i = 0; i < 6 && !seeded; ++i) {
            // Dequeuing hands out a different entry each time. The fixed ids g0 to g5 let the
            // checks below name a card without searching for it.
            auto entry = context->queueStore().dequeue(SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hard);
            ASSERT_TRUE(entry);
            auto game = savedGameFromEntry(*entry, QStringLiteral("g%1").arg(i));
            ASSERT_TRUE(game);
            if (i == 1) game->origin = PuzzleOriginInfo{PuzzleOrigin::qrCode, QStringLiteral("morvik-web"), {}, {}, {}};
            if (i == 2) game->userHasWon = true;
            if (i == 3) game->distance = 0;
            ASSERT_TRUE(context->savedGameStore().save(*game).ok());
        }
        // Set again for each size, since stepping through the slideshow further down makes another
        // game the cover.
        context->savedGameStore().setExemplar(SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hard,
                                              QStringLiteral("g4"));
        context->album().goTo(AlbumPath{SudokuMapType::irregular, SudokuAdjType::xSudoku, std::nullopt, std::nullopt});
        ASSERT_TRUE(spinUntil([&] { return shown<DifficultyScreen>(root.get()) != nullptr; }));
        QTest::qWait(300);  // covers drawn
        shot(QStringLiteral("albumui_difficulties_") + tag);
        EXPECT_TRUE(shown<DifficultyScreen>(root.get())->row(SudokuDifficulty::hard)->hasCover());
        EXPECT_EQ(shown<DifficultyScreen>(root.get())->row(SudokuDifficulty::hard)->subtitleText(), "6 saved");

        context->album().goTo(AlbumPath{SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hard, std::nullopt});
        GameListScreen* list = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (list = shown<GameListScreen>(root.get())) != nullptr; }));
        // Waits for the pictures of all six cards, so that neither the grab nor the saved
        // screenshot shows placeholders.
        ASSERT_TRUE(spinUntil([&] {
            for (int i = 0; i < 6; ++i) {
                GameCard* c = list->grid()->card(QStringLiteral("g%1").arg(i));
                auto* t = c ? c->findChild<CachedThumbnail*>() : nullptr;
                if (!t || !t->hasImage()) return false;
            }
            return true;
        }, 8000));
        EXPECT_TRUE(list->grid()->card("g4")->isExemplar());
        EXPECT_FALSE(list->grid()->card("g0")->isExemplar());
        // A generated game carries no mark, so its icon name is empty; the other four origins must
        // name an icon that has a glyph.
        EXPECT_EQ(GameCard::originIcon(PuzzleOrigin::generated), QString());
        for (PuzzleOrigin o : {PuzzleOrigin::paste, PuzzleOrigin::qrCode, PuzzleOrigin::camera, PuzzleOrigin::imported})
            EXPECT_NE(AppIcons::codePoint(GameCard::originIcon(o)), 0u) << GameCard::originIcon(o).toStdString();
        // Checked on the grab itself: another test process may be writing
        // the same screenshot file.
        QCoreApplication::processEvents();
        const QImage grid = root->grab().toImage();
        shot(QStringLiteral("albumui_grid_") + tag);
        // The cover's border is drawn in the user-text colour.
        GameCard* cover = list->grid()->card("g4");
        // One pixel below the top edge and half-way across, clear of any rounding at the corners.
        // The point is mapped to the window because the grab covers the window; point and pixel
        // agree at a device pixel ratio of 1.
        const QPoint edge = cover->mapTo(root.get(), QPoint(cover->width() / 2, 1));
        EXPECT_EQ(QColor(grid.pixel(edge)), AppTheme::userText());
        // Tiles follow the shared column function.
        const double inner = gamegrid::innerWidth(list->grid()->viewport()->width());
        // The width comes from the viewport, so a scroll bar beside it does not count. The
        // tolerance of 1 covers rounding to whole pixels.
        EXPECT_NEAR(cover->width(), gamegrid::tileSize(inner), 1);

        const auto order = section(SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hard);
        // Stops here if a game is missing, since entries up to order[4] are read below.
        ASSERT_EQ(order.size(), 6);
        context->album().goTo(AlbumPath{SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hard, order[2].uuid});
        SlideshowScreen* slides = nullptr;
        // In a wide window the slideshow depends on this setting, while the phone shows it
        // regardless. The path is already set, so the screen also has to react to a change that
        // comes later.
        if (size.width() > 600) context->settings().setAlbumSlideshow(true);
        ASSERT_TRUE(spinUntil([&] { return (slides = shown<SlideshowScreen>(root.get())) != nullptr; }));
        EXPECT_EQ(slides->positionLabel()->text(), "3 / 6");
        EXPECT_TRUE(slides->leftArrow()->isVisible());
        EXPECT_TRUE(slides->rightArrow()->isVisible());
        QTest::qWait(300);
        shot(QStringLiteral("albumui_slideshow_") + tag);
        // Stepping right makes the next slide the cover and the position's slide.
        slides->nextPage();
        // Pages count from 0 and the label from 1: the walk began on page 2, shown as "3 / 6", so
        // one step leads to page 3.
        ASSERT_TRUE(spinUntil([&] { return slides->currentPage() == 3; }));
        EXPECT_EQ(context->album().path().slide, std::optional<QString>(order[3].uuid));
        EXPECT_EQ(context->savedGameStore().exemplarFor(SudokuMapType::irregular, SudokuAdjType::xSudoku,
                                                        SudokuDifficulty::hard)->uuid, order[3].uuid);
        // The slides warmed are the current one with its neighbours on both sides: for page 3
        // these are 2, 3 and 4, in that order.
        EXPECT_EQ(slides->lastWarmed(), (QList<QString>{order[2].uuid, order[3].uuid, order[4].uuid}));

        // The new-game dialog preset to the engine's kind.
        context->engine().setMapType(SudokuMapType::irregular);
        context->engine().setAdjType(SudokuAdjType::xSudoku);
        context->engine().setDifficulty(SudokuDifficulty::hell);
        // The engine's kind is set before this line because the dialog takes its preset from the
        // engine. It deletes itself on close, so the pointer must not be used after close() below.
        auto* dialog = new NewGameDialog(*context, context->engine(), root.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->irregularButton()->isChecked());
        EXPECT_TRUE(dialog->xBox()->isChecked());
        // The chosen chip is marked by a dynamic property named "selected", not by a checked state
        // as on the variant buttons.
        EXPECT_TRUE(dialog->chip(SudokuDifficulty::hell)->property("selected").toBool());
        // The chips wrap onto as many lines as the width needs, none cut off.
        const auto chipLines = [&] {
            // Chips on one line share the same top, so the number of different tops is the number
            // of lines. Along the way each chip's right edge is checked against the dialog's
            // width.
            QSet<int> tops;
            for (int i = 0; i < 10; ++i) {
                QPushButton* chip = dialog->chip(static_cast<SudokuDifficulty>(i));
                EXPECT_LE(chip->mapTo(dialog, QPoint(chip->width(), 0)).x(), dialog->width()) << i;
                tops.insert(chip->mapTo(dialog, QPoint(0, 0)).y());
            }
            return tops.size();
        };
        const int lines = chipLines();
        EXPECT_GT(lines, 1);
        // The size the dialog chose for itself. It is put back after the widening so that the
        // screenshot shows the dialog as a player gets it.
        const QSize natural = dialog->size();
        EXPECT_LE(natural.width(), root->width());
        dialog->resize(1000, dialog->height());
        QCoreApplication::processEvents();
        // With 1000 pixels the chips need fewer lines, which proves that the wrapping follows the
        // width and is not a fixed number of rows.
        EXPECT_LT(chipLines(), lines);
        dialog->resize(natural);
        QCoreApplication::processEvents();
        dialog->grab().save(screenshotDir() + QStringLiteral("/albumui_dialog_") + tag + QStringLiteral(".png"));
        dialog->close();

        // An empty section: the hint.
        context->settings().setAlbumSlideshow(false);
        context->album().goTo(AlbumPath{SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::vicious, std::nullopt});
        // A list with the grid may still be on screen for a moment after the path changes, so the
        // wait asks for a visible list that shows no grid.
        ASSERT_TRUE(spinUntil([&] {
            auto* l = shown<GameListScreen>(root.get());
            return l && !l->showsGrid();
        }));
        shot(QStringLiteral("albumui_empty_") + tag);
        // Torn down here so that the next size starts from nothing but the files: first the
        // window, then the context it draws on.
        root.reset();
        context.reset();
        StartupRun::forgetCachedForTest();
    }
}

// A Qt message handler is a plain function and cannot capture anything, so the list it fills is
// reached through this pointer. While the pointer is null, messages are dropped.
QStringList* capturedLines = nullptr;
// Replaces the default handler while installed and passes nothing on, so warnings do not appear
// anywhere during that time.
void captureDebug(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg && capturedLines) capturedLines->append(text);
}

TEST_F(AlbumWalk, NewGameDialogCancelStopsTheGenerationAndClosesWithFalse) {
    start({1280, 800});
    PuzzleEngine& engine = context->engine();
    engine.setMapType(SudokuMapType::square);
    engine.setAdjType(SudokuAdjType::normal);
    // The generation must still be running when Cancel is tapped, so the test asks for this
    // difficulty and taps right after the start.
    engine.setDifficulty(SudokuDifficulty::beyondHell);
    QStringList lines;
    capturedLines = &lines;
    // The list is set before the handler goes in and cleared after the old handler is back, so a
    // message never meets a pointer to a list that has gone.
    const QtMessageHandler before = qInstallMessageHandler(captureDebug);
    // ask returns at once with a future, and the dialog appears only as events are processed.
    // Reading the future's result early would block the very loop that has to finish it.
    auto result = NewGameDialog::ask(root.get(), *context, engine);
    NewGameDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = root->findChild<NewGameDialog*>()) && dialog->isVisible(); }));
    EXPECT_TRUE(dialog->squareButton()->isChecked());
    EXPECT_FALSE(dialog->xBox()->isChecked());
    click(dialog->generateButton());
    // Read straight after the click with no wait: the dialog has to be busy at once, or a second
    // tap could start another generation.
    EXPECT_TRUE(dialog->generating());
    EXPECT_FALSE(dialog->generateButton()->isEnabled());
    // A choice changed meanwhile does not change the puzzle being made.
    click(dialog->chip(SudokuDifficulty::easy));
    click(dialog->cancelButton());
    ASSERT_TRUE(spinUntil([&] { return result.isFinished(); }, 10000));
    qInstallMessageHandler(before);
    capturedLines = nullptr;
    EXPECT_EQ(result.result(), std::optional<bool>(false));
    // These debug texts are compared word for word, so a change to the dialog's or engine's
    // wording has to be made here as well.
    EXPECT_TRUE(lines.contains("generateNewPuzzle returned ok=false")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains("mounted=true, calling pop(false)")) << lines.join('|').toStdString();
    // The dialog's answer alone would not show that the engine stopped; it has to be idle too,
    // ready for the next generation.
    EXPECT_FALSE(engine.isGenerating());
}

TEST(AlbumGridLayout, OneColumnFunctionForLayoutAndScroll) {
    // 500 wide: inner 468, 3 columns of 148; card 7 in row 2 from 336 to 484.
    const double inner = gamegrid::innerWidth(500);
    EXPECT_EQ(inner, 468);
    // 468 / 212 is about 2.2 and rounds up to 3 columns. Two gaps of 12 leave 444, which is 148
    // for each of the three tiles.
    EXPECT_EQ(gamegrid::columns(inner), 3);
    EXPECT_DOUBLE_EQ(gamegrid::tileSize(inner), 148);
    EXPECT_DOUBLE_EQ(gamegrid::rowTop(7, inner), 336);
    // Three cases in a view 400 high. From 0 the card's end at 484 lies below, so the target is
    // 484 - 400 = 84. From 400 its top lies above, so the target is 336. From 300 the view reaches
    // 700 and holds the whole card, so there is nothing to scroll.
    EXPECT_EQ(gamegrid::scrollTarget(7, inner, 0, 400), std::optional<double>(84));
    EXPECT_EQ(gamegrid::scrollTarget(7, inner, 400, 400), std::optional<double>(336));
    EXPECT_EQ(gamegrid::scrollTarget(7, inner, 300, 400), std::nullopt);
    // Widths where ceil((w + 12) / 212) would disagree with the layout: 200..211 modulo 212.
    for (double w : {205.0, 420.0, 630.0}) {
        // For 205 the plain quotient rounds up to 1, while (205 + 12) / 212 rounds up to 2; 420
        // gives 2 against 3, and 630 gives 3 against 4.
        EXPECT_EQ(gamegrid::columns(w), static_cast<int>(std::ceil(w / 212))) << w;
        EXPECT_NE(gamegrid::columns(w), static_cast<int>(std::ceil((w + 12) / 212))) << w;
    }
    // A grid that has no width yet still gets one column, since 0 would leave the tile size to be
    // divided by zero.
    EXPECT_EQ(gamegrid::columns(0), 1);
}

TEST(AlbumSlideBoard, SizesOfTheBoard) {
    // The height decides here: 500 splits into 375 for the board and a third of that, 125, below
    // it. In the next case 300 would split into 225 and 75, but the lower part does not go under
    // 80, so the board gets 220.
    EXPECT_EQ(slideBoardSize(400, 500), (SlideBoard{375, 125}));
    EXPECT_EQ(slideBoardSize(400, 300), (SlideBoard{220, 80}));
    const SlideBoard tall = slideBoardSize(300, 800);
    // Here the width decides: 300 less 16 leaves 284, and a third of it, about 94.67, goes below.
    // The rest of the 800 stays unused.
    EXPECT_DOUBLE_EQ(tall.side, 284);
    EXPECT_NEAR(tall.below, 94.67, 0.01);
}

}  // namespace

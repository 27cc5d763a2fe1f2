/*
 * Shows the saved games of one section and keeps its app bar, grid and waiting overlay in step
 * with the store, the add flow, the language, the theme and the album session. refreshBar()
 * handles the title and buttons, while refresh() chooses between the empty hint and the grid and
 * refills the cards. followSession() takes the open game and any new scroll target from the
 * session. Scrolling is put off through ensureVisible() to scrollNow(), which looks the game up
 * again by uuid. Taps and long presses come back from the grid as indexes into its own list of
 * games.
 */
#include "screens/album/GameListScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "game/PuzzleEngine.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocalizationHolder.h"
#include "screens/album/AlbumAddFlow.h"
#include "screens/album/AlbumChrome.h"
#include "screens/shell/AlbumPages.h"
#include "screens/shell/Shells.h"
#include "services/AppContext.h"
#include "services/PuzzleLabels.h"
#include "storage/AlbumSession.h"
#include "storage/AppSettings.h"
#include "storage/SavedGameStore.h"
#include "storage/ThumbnailCache.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/EmptyHint.h"
#include "widgets/GameCard.h"
#include "widgets/GameGrid.h"
#include "widgets/GameGridLayout.h"
#include "widgets/PageStack.h"
#include "widgets/SettingsAction.h"
#include "widgets/Spinner.h"
#include "util/ErrorLog.h"
#include "services/FailureMessage.h"
#include "widgets/MessageHost.h"
#include "widgets/ConfirmSheet.h"

namespace {

// The card over the grid while the queue makes a puzzle.
class WaitingCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::keypadBg());
        // The one pixel inset keeps the smoothed edge inside the widget: a card of 100 by 60
        // paints a shape of 98 by 58.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
};
}  // namespace

// All widgets must exist before the first refreshBar() and refresh() at the end, since both use
// them unchecked. The add flow is made in the initialiser list because the button handler, the
// signal connections and both refreshes read it.
GameListScreen::GameListScreen(AppContext& context, SudokuMapType mapType, SudokuAdjType adjType,
                               SudokuDifficulty difficulty, std::optional<QString> scrollTo, QWidget* parent)
    : QWidget(parent),
      _context(context),
      _mapType(mapType),
      _adjType(adjType),
      _difficulty(difficulty),
      _scrollTo(std::move(scrollTo)),
      _flow(new AlbumAddFlow(context, this, mapType, adjType, difficulty)),
      _bar(new AppBar(this)) {
    setObjectName(QStringLiteral("gameListScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar->setLeading(albumchrome::backButton(this));
    _title = albumchrome::titleLabel();
    _bar->setTitleWidget(_title);
    _barSpinner = new QWidget;
    auto* spinRow = new QHBoxLayout(_barSpinner);
    spinRow->setContentsMargins(16, 0, 16, 0);
    spinRow->addWidget(new Spinner(18, 2, Qt::white));
    _import = AppBar::iconButton(QStringLiteral("content_paste"), QString());
    _import->setObjectName(QStringLiteral("importButton"));
    // Import is offered only when the context supplies a function that makes its screen. The click
    // handler tests this again, and also that the root widget really is a page stack.
    _import->setEnabled(static_cast<bool>(context.parts().importScreen));
    connect(_import, &QToolButton::clicked, this, [this] {
        auto* root = qobject_cast<PageStack*>(_context.rootStack());
        if (!root || !_context.parts().importScreen) return;
        if (QWidget* screen = _context.parts().importScreen(QString())) root->push(screen, QStringLiteral("import"));
    });
    _add = AppBar::iconButton(QStringLiteral("add"), QString());
    _add->setObjectName(QStringLiteral("addButton"));
    connect(_add, &QToolButton::clicked, _flow, [this] { _flow->addToAlbum(); });
    _bar->addAction(_barSpinner);
    _bar->addAction(_import);
    _bar->addAction(_add);
    _settings = new SettingsAction(context, false);
    _bar->addAction(_settings);
    column->addWidget(_bar);

    auto* bodyHost = new QWidget(this);
    _body = new QStackedLayout(bodyHost);
    // A placeholder without a message, so that _empty is valid from the start. The first refresh()
    // of an empty section replaces it with the translated hint.
    _empty = new EmptyHint(QString(), QStringLiteral(" "));
    _body->addWidget(_empty);
    _gridHolder = new QWidget;
    auto* holderLayout = new QStackedLayout(_gridHolder);
    // StackAll keeps the grid and the overlay visible together. The default mode would show just
    // one of them, and the waiting card could not lie over the cards.
    holderLayout->setStackingMode(QStackedLayout::StackAll);
    _grid = new GameGrid(&context.engine(), context.thumbnails());
    _waitingCard = new WaitingCard;
    auto* waitingColumn = new QVBoxLayout(_waitingCard);
    waitingColumn->setContentsMargins(24, 24, 24, 24);
    waitingColumn->addWidget(new Spinner(32, 3), 0, Qt::AlignHCenter);
    waitingColumn->addSpacing(16);
    _waitingText = new QLabel;
    _waitingText->setAlignment(Qt::AlignCenter);
    waitingColumn->addWidget(_waitingText);
    auto* waitingCentre = new QWidget;
    waitingCentre->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* centreGrid = new QVBoxLayout(waitingCentre);
    centreGrid->addStretch(1);
    centreGrid->addWidget(_waitingCard, 0, Qt::AlignHCenter);
    centreGrid->addStretch(1);
    holderLayout->addWidget(waitingCentre);
    holderLayout->addWidget(_grid);
    // The grid was added to the layout after the overlay, so the overlay is raised to be drawn on
    // top.
    waitingCentre->raise();
    _waitingCard->setParent(waitingCentre);
    _body->addWidget(_gridHolder);
    column->addWidget(bodyHost, 1);
    // Only the waiting card takes part in the overlay; clicks elsewhere reach the grid.
    waitingCentre->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The text is looked up when the grid asks for it, so it follows a change of language.
    _grid->damagedText = [this] { return _context.texts().gameCardDamaged(); };
    _grid->onTap = [this](int i) { openGame(i); };
    _grid->onLongPress = [this](int i) {
        // The index refers to the cards the grid now holds, so it is resolved against the grid's
        // list and not against a new query of the store.
        const QList<SavedGame> games = _grid->games();
        if (i >= 0 && i < games.size()) deleteGame(games[i].uuid);
    };
    _flow->scrollTo = [this](const QString& uuid) { ensureVisible(uuid); };
    // The flow's state decides both which buttons the bar shows and whether the overlay is up, so
    // both refreshes run.
    connect(_flow, &AlbumAddFlow::changed, this, [this] {
        refreshBar();
        refresh();
    });
    // The bar shows nothing that depends on the saved games, so a store change refreshes just the
    // body.
    connect(&context.savedGameStore(), &SavedGameStore::changed, this, &GameListScreen::refresh);
    connect(&context.localization(), &LocalizationHolder::changed, this, [this] {
        refreshBar();
        refresh();
    });
    // The waiting text has its colour written into a style sheet, which a repaint alone would not
    // change. refreshBar() writes it anew, and update() repaints the background.
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, [this] {
        refreshBar();
        update();
    });
    if (AlbumNavigation* nav = context.albumSession())
        connect(nav, &AlbumNavigation::changed, this, &GameListScreen::followSession);
    refreshBar();
    refresh();
    followSession();
    // followSession() scrolls only to a target that differs from _scrollTo, so the one given to
    // the constructor needs its own request.
    if (_scrollTo) ensureVisible(*_scrollTo);
}

QString GameListScreen::titleText() const { return _title->text(); }

bool GameListScreen::showsGrid() const { return _body->currentWidget() == _gridHolder; }

// Returns copies in the store's order. refresh() and scrollNow() both use this list, so a position
// found here matches the card's place in the grid, as long as the grid has been refreshed since
// the last change.
QList<SavedGame> GameListScreen::sectionGames() const {
    QList<SavedGame> out;
    for (const SavedGame& g : _context.savedGameStore().games())
        if (g.mapType == _mapType && g.adjType == _adjType && g.difficulty == _difficulty) out.append(g);
    return out;
}

void GameListScreen::refreshBar() {
    const AppLocalizations& l10n = _context.texts();
    _title->setText(l10n.albumSectionTitle(localizedVariant(l10n, _mapType, _adjType), difficultyLabel(l10n, _difficulty)));
    _import->setToolTip(l10n.tooltipImportPuzzle());
    _import->setAccessibleName(l10n.tooltipImportPuzzle());
    _add->setToolTip(l10n.tooltipNewGame());
    _add->setAccessibleName(l10n.tooltipNewGame());
    // Waiting for the queue swaps both buttons for the spinner. An add that is under way without
    // such a wait leaves them in place and only disables the add button.
    const bool waiting = _flow->waitingForQueue();
    _barSpinner->setVisible(waiting);
    _import->setVisible(!waiting);
    _add->setVisible(!waiting);
    _add->setEnabled(!_flow->adding());
    _waitingText->setText(l10n.gameListGenerating());
    _waitingText->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::clueText().name()));
}

void GameListScreen::refresh() {
    const AppLocalizations& l10n = _context.texts();
    const QList<SavedGame> games = sectionGames();
    const bool waiting = _flow->waitingForQueue();
    // An empty section that waits for a puzzle still goes to the grid, with no cards, because the
    // waiting card lives in the grid's holder and would be hidden behind the hint.
    if (games.isEmpty() && !waiting) {
        // The hint gets its texts in its constructor, so it is made anew to follow the language.
        // Deleting it also takes it out of the layout, and the new one goes back to index 0,
        // before the grid holder. A pointer from emptyHint() is therefore valid only until the
        // next refresh of an empty section.
        delete _empty;
        _empty = new EmptyHint(l10n.gameListNoGamesYet(), l10n.gameListTapToStart());
        _body->insertWidget(0, _empty);
        _body->setCurrentWidget(_empty);
        return;
    }
    const SavedGame* cover = _context.savedGameStore().exemplarFor(_mapType, _adjType, _difficulty);
    _grid->setGames(games, cover ? std::optional<QString>(cover->uuid) : std::nullopt);
    // Hides or shows the whole overlay that holds the card, not just the card.
    _waitingCard->parentWidget()->setVisible(waiting);
    _body->setCurrentWidget(_gridHolder);
}

void GameListScreen::followSession() {
    AlbumNavigation* nav = _context.albumSession();
    if (!nav) return;
    // Set before the path is compared, so the grid learns of the open game even when the session
    // points at another section.
    _grid->setOpenGameUuid(nav->openGameUuid());
    // A new scroll target for this page (the same rule the page stack uses).
    AlbumState state{nav->path(), nav->scrollTo(), nav->openGameUuid(), nav->generation()};
    const bool inSplit = SplitViewShell::sessionOf(this) != nullptr;
    const AlbumPath& path = state.path;
    // A session that stands in another section has no scroll target for this page.
    if (!(path.mapType == _mapType && path.adjType == _adjType && path.difficulty == _difficulty)) return;
    for (const AlbumPageInfo& page : albumPages(state, _context.settings().albumSlideshow(), inSplit)) {
        if (page.kind != AlbumPageInfo::Kind::gameList) continue;
        // Each new target scrolls once. If the session reports game A twice, the second report
        // does nothing and leaves the player's own scrolling alone; after a move to game B, a
        // report of A scrolls again.
        if (page.scrollTo && page.scrollTo != _scrollTo) {
            _scrollTo = page.scrollTo;
            ensureVisible(*_scrollTo);
        }
    }
}

// Opening a game also makes it the section's cover. In the split view without the slideshow the
// album opens it directly; otherwise the session goes to a path that ends in the game's uuid.
void GameListScreen::openGame(int index) {
    const QList<SavedGame> games = _grid->games();
    if (index < 0 || index >= games.size()) return;
    // Keeps its own copy, since the store is changed before the game is used for the last time.
    const SavedGame game = games[index];
    _context.savedGameStore().setExemplar(_mapType, _adjType, _difficulty, game.uuid);
    if (SplitViewShell::sessionOf(this) && !_context.settings().albumSlideshow()) {
        _context.album().open(game);
        return;
    }
    if (AlbumNavigation* nav = _context.albumSession()) nav->goTo(AlbumPath{_mapType, _adjType, _difficulty, game.uuid});
}

void GameListScreen::deleteGame(const QString& uuid) {
    // One question at a time: a long press while the sheet is visible is ignored.
    if (_deleteDialog && _deleteDialog->isVisible()) return;
    const AppLocalizations& l10n = _context.texts();
    const bool inSplit = SplitViewShell::sessionOf(this) != nullptr;
    // The question names the game, so that the player knows which one goes.
    // Every card of a section shares its kind and level, so the question also says
    // where the game stands in the section, and the card asked about is marked.
    QString which;
    if (const SavedGame* game = _context.savedGameStore().findGame(uuid)) {
        which = game->shapeError() ? l10n.gameCardDamaged()
                                   : difficultyLabel(l10n, game->difficulty) + QStringLiteral(" · ") +
                                         localizedVariant(l10n, game->mapType, game->adjType);
        // The position counts from 1, so the second card of five passes 2 and 5. A damaged game
        // skips this loop and is named by the damaged text alone.
        const QList<SavedGame> games = _grid->games();
        for (int i = 0; i < games.size() && !game->shapeError(); ++i)
            if (games[i].uuid == uuid) which += QStringLiteral(" · ") + l10n.slideshowPosition(i + 1, int(games.size()));
    }
    // The sheet can outlive the card, which may go when the grid is refilled, so the card is held
    // by a QPointer and tested before each use.
    QPointer<GameCard> asked = _grid->card(uuid);
    if (asked) {
        asked->setAsked(true);
        asked->setFocus(Qt::OtherFocusReason);
    }
    // The confirm handler uses the context directly and the screen only through a QPointer, so the
    // deletion can run even if the screen has gone by then.
    AppContext* context = &_context;
    QPointer<GameListScreen> self(this);
    _deleteDialog = ConfirmSheet::ask(
        this, QStringLiteral("deleteDialog"), l10n.albumDeleteTitle(), which, l10n.albumDeleteCancel(),
        l10n.albumDeleteConfirm(),
        [self, context, uuid, inSplit] {
            // Uses the layout found when the question was asked, not the one at the time of the
            // answer.
            if (inSplit) context->album().forget(uuid);
            const StoreResult deleted = context->savedGameStore().deleteGame(uuid);
            if (!deleted.ok()) {
                ErrorLog::instance().add(deleted.error, {}, QStringLiteral("delete game"));
                const AppLocalizations& t = context->texts();
                // The failure is logged in any case, but the message needs a live screen to find
                // its host. The return then keeps the thumbnail, because the game is still in the
                // store.
                if (MessageHost* messages = self ? MessageHost::of(self) : nullptr)
                    messages->show(t.gameDeleteFailed(storageFailureMessage(t, deleted.error)), 4000,
                                   MessageHost::Style::error);
                return;
            }
            context->thumbnails().evict(uuid);
        },
        true);
    if (_deleteDialog) {
        _deleteDialog->confirmButton()->setObjectName(QStringLiteral("deleteConfirm"));
        // Hanging the cleanup on the sheet's destruction takes the mark off the card whatever the
        // answer was. If no sheet was made, the branch below clears the mark at once.
        connect(_deleteDialog, &QObject::destroyed, this, [asked] {
            if (asked) asked->setAsked(false);
        });
    } else if (asked) {
        asked->setAsked(false);
    }
}

void GameListScreen::ensureVisible(const QString& uuid) {
    QPointer<GameListScreen> self(this);
    // After the next frame, when the grid has its new content and size.
    QTimer::singleShot(0, this, [self, uuid] {
        if (self) self->scrollNow(uuid);
    });
}

// Runs from the timer, so the section may have changed since the request. A game that has gone
// leaves index at -1 and nothing moves; the same holds while the empty hint is shown.
void GameListScreen::scrollNow(const QString& uuid) {
    if (!showsGrid()) return;
    const QList<SavedGame> games = sectionGames();
    int index = -1;
    for (int i = 0; i < games.size(); ++i)
        if (games[i].uuid == uuid) index = i;
    if (index < 0) return;
    const double inner = gamegrid::innerWidth(_grid->viewport()->width());
    const std::optional<double> target =
        gamegrid::scrollTarget(index, inner, _grid->verticalScrollBar()->value(), _grid->viewport()->height());
    // No target means that no scrolling is called for.
    if (!target) return;
    _grid->animateTo(qRound(*target), kScrollMs);
}

void GameListScreen::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void GameListScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::bg());
}

void GameListScreen::showEvent(QShowEvent* event) {
    // The pane is checked at each show, because the screen need not be in its final place yet when
    // the constructor runs.
    QWidget::showEvent(event);
    // The split view's album pane has no settings button: the game pane has one.
    _settings->setVisible(!SplitViewShell::inAlbumPane(this));
}

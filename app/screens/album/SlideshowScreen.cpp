/*
 * Pages through the saved games of one album section, and lets the user share, open or add one.
 * The screen holds the list of games and the current index, while the pager holds a fractional
 * offset and asks the screen for a game whenever it builds a page. Arrows and keys call the
 * screen, which has the pager animate; drags are animated by the pager itself. Either way the
 * index, the warmed thumbnails and the cover follow once the animation ends and pageSettled
 * arrives. Jumps after an add or a session change set the index first and then place the pager,
 * which emits no signal.
 */
#include "screens/album/SlideshowScreen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "l10n/AppLocalizations.h"
#include "l10n/LocalizationHolder.h"
#include "screens/album/AlbumAddFlow.h"
#include "screens/album/AlbumChrome.h"
#include "screens/shell/Shells.h"
#include "services/AppContext.h"
#include "services/PuzzleLabels.h"
#include "storage/AlbumSession.h"
#include "storage/GameSnapshot.h"
#include "storage/SavedGameStore.h"
#include "storage/ThumbnailCache.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/CachedThumbnail.h"
#include "widgets/EmptyHint.h"
#include "widgets/PageStack.h"
#include "widgets/SettingsAction.h"
#include "widgets/Spinner.h"

// The side is the smaller of the width less 16 and three quarters of the height, and a third of it
// goes below. 400 x 700 gives 384 and 128. When that third is under 80, the space below is raised
// to 80 and the side shrinks if the two no longer fit: 1000 x 300 starts at 225 and 75, then
// becomes 220 and 80. Heights under 80 would make the side negative, so it ends at 0.
SlideBoard slideBoardSize(double width, double height) {
    const double a = width - 16;
    double b = 0.75 * height;
    if (a < b) b = a;
    double c = b / 3;
    if (c < 80) {
        if (height < b + 80) b = height - 80;
        c = 80;
    }
    if (a < b) b = a;
    return {std::max(0.0, b), c};
}

namespace {
constexpr int kTopSpace = 44;

// One slide: the board centred in the area below a 44-pixel gap, with the
// space the play screen's keypad takes kept below it.
class SlidePage : public QWidget {
public:
    SlidePage(QWidget* board, const QString& uuid, QWidget* parent) : QWidget(parent), _board(board) {
        board->setParent(this);
        // Presses must fall through both the board and the page to the pager, which tells a tap
        // from a drag; otherwise the board could take them first.
        board->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The play screen's grid flies in from here.
        board->setProperty("heroTag", QStringLiteral("slide_grid_") + uuid);
        board->setObjectName(QStringLiteral("slideBoard"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Board and lower space are centred as one box, so the board sits above the middle. A page of
    // 400 x 744 leaves 700 below the gap; the box is 384 + 128 = 512 high, which puts the board at
    // x 8, y 44 + 94 = 138.
    void resizeEvent(QResizeEvent*) override {
        const double w = width();
        const double h = std::max(0, height() - kTopSpace);
        const SlideBoard size = slideBoardSize(w, h);
        const double boxH = size.side + size.below;
        const double top = kTopSpace + (h - boxH) / 2;
        _board->setGeometry(QRect(qRound((w - size.side) / 2), qRound(top), qRound(size.side), qRound(size.side)));
    }

private:
    QWidget* _board;
};

class NavArrow : public QWidget {
public:
    NavArrow(const QString& icon, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), _icon(icon), _onTap(std::move(onTap)) {
        setFixedSize(32, 64);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0x42000000));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        AppIcons::paint(p, QRectF(rect()), _icon, QColor::fromRgba(0xB3FFFFFF), 28);
    }
    // An unaccepted press would travel on to the pager and start a tap or drag there.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        // Letting go outside the arrow cancels the tap.
        if (rect().contains(e->position().toPoint()) && _onTap) _onTap();
    }

private:
    QString _icon;
    std::function<void()> _onTap;
};
}  // namespace

// ---- the pager ----

SlidePager::SlidePager(SlideshowScreen* screen, AppContext& context)
    : QWidget(screen), _screen(screen), _context(context), _anim(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("slidePager"));
    setFocusPolicy(Qt::StrongFocus);
    _anim->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _offset = v.toDouble();
        place();
    });
    // Runs only when an animation reaches its end, not after stop(). The offset is rounded so that
    // the page rests exactly on the grid before its index is reported.
    connect(_anim, &QVariantAnimation::finished, this, [this] {
        _offset = std::round(_offset);
        place();
        emit pageSettled(static_cast<int>(_offset));
    });
    _left = new NavArrow(QStringLiteral("chevron_left"), [this] { _screen->prevPage(); }, this);
    _right = new NavArrow(QStringLiteral("chevron_right"), [this] { _screen->nextPage(); }, this);
    _left->setObjectName(QStringLiteral("leftArrow"));
    _right->setObjectName(QStringLiteral("rightArrow"));
}

// Emits no pageSettled, so the caller must set its own index. Pages are thrown away because the
// same index may now stand for another game.
void SlidePager::setCount(int count, int current) {
    _count = count;
    _anim->stop();
    _offset = current;
    rebuildPages();
}

void SlidePager::rebuildPages() {
    qDeleteAll(_pages);
    _pages.clear();
    place();
}

QWidget* SlidePager::pageWidget(int index) const { return _pages.value(index); }

// The screen's list must be filled before this runs, as slide() gives a default game for an index
// outside it. Without a thumbnail factory the page holds a blank widget.
QWidget* SlidePager::makePage(int index) {
    const SavedGame game = _screen->slide(index);
    const auto& thumbnail = _context.parts().liveThumbnail;
    QWidget* board = thumbnail ? thumbnail(game) : new QWidget;
    auto* page = new SlidePage(board, game.uuid, this);
    // Pages are often made while the pager is already visible, and a child added then stays hidden
    // until shown.
    page->show();
    return page;
}

// Like setCount, this moves without pageSettled; the caller keeps its index in step.
void SlidePager::jumpTo(int index) {
    _anim->stop();
    _offset = index;
    place();
}

// Starts from the present offset, so a call during a drag or another animation goes on from there
// without a jump. An index outside the list is ignored, which also covers an empty section.
void SlidePager::animateTo(int index, int ms) {
    if (index < 0 || index >= _count) return;
    _anim->stop();
    _anim->setDuration(ms);
    _anim->setStartValue(_offset);
    _anim->setEndValue(static_cast<double>(index));
    _anim->start();
}

bool SlidePager::animating() const { return _anim->state() == QAbstractAnimation::Running; }

// Keeps just the pages near the offset and places each at its distance from it. At offset 2 pages
// 1 to 3 exist; at 2.4 pages 1 to 4 do, and with a width of 400 page 3 starts at x 240. With no
// games the upper bound is -1 and no page is made.
void SlidePager::place() {
    const int w = width();
    // The pages in view while moving, and the neighbours of the page shown.
    const int lo = std::max(0, static_cast<int>(std::floor(_offset)) - 1);
    const int hi = std::min(_count - 1, static_cast<int>(std::ceil(_offset)) + 1);
    for (auto it = _pages.begin(); it != _pages.end();) {
        if (it.key() < lo || it.key() > hi) {
            delete *it;
            it = _pages.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = lo; i <= hi; ++i) {
        QWidget* page = _pages.value(i);
        if (!page) {
            page = makePage(i);
            _pages.insert(i, page);
        }
        page->setGeometry(qRound((i - _offset) * w), 0, w, height());
    }
    updateArrows();
}

void SlidePager::updateArrows() {
    const int current = static_cast<int>(std::round(_offset));
    // Beside the board where its margins hold them; else under it, in the room the
    // play screen's keypad will take, so they never hide the board's edge columns.
    const double h = std::max(0, height() - kTopSpace);
    const SlideBoard size = slideBoardSize(width(), h);
    const double boardTop = kTopSpace + (h - size.side - size.below) / 2;
    // An arrow is 32 wide and needs 4 more to clear the board. In a pager 400 x 744 the margin is
    // 8, so the arrows go under the board at y 138 + 384 + (128 - 64) / 2 = 554. At width 600 the
    // board is 525 wide, the margin 37.5, and they stand beside it.
    const bool beside = (width() - size.side) / 2 >= _left->width() + 4;
    const int y = beside ? (height() - _left->height()) / 2
                         : qRound(boardTop + size.side + (size.below - _left->height()) / 2);
    _left->move(0, y);
    _right->move(width() - _right->width(), y);
    _left->setVisible(_count > 0 && current >= 1);
    _right->setVisible(_count > 0 && current < _count - 1);
    // Pages made since the last call lie on top of the arrows, so these are raised again.
    _left->raise();
    _right->raise();
}

// The offset counts pages, not pixels, so the same page stays in view at the new width.
void SlidePager::resizeEvent(QResizeEvent*) { place(); }

void SlidePager::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    // Catches a moving page under the pointer; the stopped animation reports no page.
    _anim->stop();
    _pressAt = event->position();
    _pressOffset = _offset;
    _dragged = false;
    event->accept();
}

void SlidePager::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressAt || width() <= 0) return;
    const double dx = event->position().x() - _pressAt->x();
    // Up to 8 pixels of jitter still count as a tap. Once passed, the press stays a drag even if
    // the pointer comes back.
    if (std::abs(dx) > 8) _dragged = true;
    if (!_dragged) return;
    // Moving left raises the offset. The clamp stops the drag at the first and last page, and at 0
    // when there are no games.
    _offset = std::clamp(_pressOffset - dx / width(), 0.0, std::max(0.0, _count - 1.0));
    place();
}

void SlidePager::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressAt) return QWidget::mouseReleaseEvent(event);
    _pressAt.reset();
    event->accept();
    const int from = static_cast<int>(std::round(_pressOffset));
    if (!_dragged) {
        if (_count > 0) emit tapped(from);
        return;
    }
    // A fifth of the width turns the page; less springs back.
    int target = from;
    // At width 400, a drag of 100 to the left from page 1 gives 1.25 and turns to page 2; one of
    // 60 gives 1.15 and returns to page 1. One drag turns one page at most.
    if (_offset > _pressOffset + 0.2) target = from + 1;
    if (_offset < _pressOffset - 0.2) target = from - 1;
    target = std::clamp(target, 0, std::max(0, _count - 1));
    animateTo(target, SlideshowScreen::kPageMs);
}

void SlidePager::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Right: _screen->nextPage(); return;
        case Qt::Key_Left:
            // Leaving the switch hands the key to QWidget, which ignores it so that it reaches the
            // parents.
            if (event->modifiers() & Qt::AltModifier) break;  // back
            _screen->prevPage();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: emit tapped(static_cast<int>(std::round(_offset))); return;
        default: break;
    }
    QWidget::keyPressEvent(event);
}

// ---- the screen ----

SlideshowScreen::SlideshowScreen(AppContext& context, SudokuMapType mapType, SudokuAdjType adjType,
                                 SudokuDifficulty difficulty, std::optional<QString> slide, QWidget* parent)
    : QWidget(parent),
      _context(context),
      _mapType(mapType),
      _adjType(adjType),
      _difficulty(difficulty),
      _slide(std::move(slide)),
      _flow(new AlbumAddFlow(context, this, mapType, adjType, difficulty)),
      _bar(new AppBar(this)) {
    setObjectName(QStringLiteral("slideshowScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar->setLeading(albumchrome::backButton(this));
    _title = albumchrome::titleLabel();
    _bar->setTitleWidget(_title);
    _position = new QLabel;
    _position->setObjectName(QStringLiteral("slidePosition"));
    _position->setAlignment(Qt::AlignCenter);
    _position->setContentsMargins(8, 0, 8, 0);
    _share = AppBar::iconButton(QStringLiteral("qr_code"), QString());
    _share->setObjectName(QStringLiteral("shareButton"));
    _share->setEnabled(static_cast<bool>(context.parts().qrShareScreen));
    connect(_share, &QToolButton::clicked, this, [this] {
        auto* root = qobject_cast<PageStack*>(_context.rootStack());
        if (!root || !_context.parts().qrShareScreen || _games.isEmpty()) return;
        // `this->` is needed because the constructor's parameter `slide` hides the method of that
        // name.
        const SavedGame game = gameAsItIs(_context.engine(),
                                          _context.album().openGame() ? std::optional<QString>(_context.album().openGame()->uuid)
                                                                      : std::nullopt,
                                          this->slide(_current));
        if (QWidget* screen = _context.parts().qrShareScreen(game)) root->push(screen, QStringLiteral("qrShare"));
    });
    _add = AppBar::iconButton(QStringLiteral("add"), QString());
    _add->setObjectName(QStringLiteral("addButton"));
    _addSpinner = new Spinner(20, 2, Qt::white, _add);
    _addSpinner->move(14, 14);
    _addSpinner->hide();
    connect(_add, &QToolButton::clicked, _flow, [this] { _flow->addToAlbum(); });
    _bar->addAction(_position);
    _bar->addAction(_share);
    _bar->addAction(_add);
    _settings = new SettingsAction(context, false);
    _bar->addAction(_settings);
    column->addWidget(_bar);

    // The order matters: the pager builds its first pages inside setCount and asks this screen for
    // their games, so the list and the index must be ready by then.
    syncGames();
    _current = 0;
    // A slide that is not in the section leaves the first page current.
    if (_slide)
        for (int i = 0; i < _games.size(); ++i)
            if (_games[i].uuid == *_slide) _current = i;
    _pager = new SlidePager(this, context);
    column->addWidget(_pager, 1);
    _pager->setCount(static_cast<int>(_games.size()), _current);
    // A drag that springs back settles on the page already current and needs no work.
    connect(_pager, &SlidePager::pageSettled, this, [this](int i) {
        if (i != _current) pageChanged(i);
    });
    connect(_pager, &SlidePager::tapped, this, &SlideshowScreen::activateGame);

    _flow->scrollTo = [this](const QString& uuid) { scrollToNew(uuid); };
    connect(_flow, &AlbumAddFlow::changed, this, &SlideshowScreen::refresh);
    // The boards are renewed but the list is not read again: which games are shown, and their
    // order, change only through syncGames.
    connect(&context.savedGameStore(), &SavedGameStore::changed, this, [this] {
        _pager->rebuildPages();  // the latest state of each slide
        refresh();
    });
    connect(&context.localization(), &LocalizationHolder::changed, this, &SlideshowScreen::refresh);
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &SlideshowScreen::refresh);
    if (AlbumNavigation* nav = context.albumSession())
        connect(nav, &AlbumNavigation::changed, this, &SlideshowScreen::followSession);
    refresh();
}

QString SlideshowScreen::titleText() const { return _title->text(); }
QWidget* SlideshowScreen::leftArrow() const { return _pager->leftArrow(); }
QWidget* SlideshowScreen::rightArrow() const { return _pager->rightArrow(); }

void SlideshowScreen::syncGames() {
    _games.clear();
    for (const SavedGame& g : _context.savedGameStore().games())
        if (g.mapType == _mapType && g.adjType == _adjType && g.difficulty == _difficulty) _games.append(g);
}

// The list holds copies that may be out of date, so the game is looked up in the store by uuid. If
// the store no longer has it, the copy in the list is used; an index outside the list gives a
// default game.
SavedGame SlideshowScreen::slide(int index) const {
    if (index < 0 || index >= _games.size()) return {};
    const QString& uuid = _games[index].uuid;
    for (const SavedGame& g : _context.savedGameStore().games())
        if (g.uuid == uuid) return g;
    return _games[index];
}

void SlideshowScreen::refresh() {
    const AppLocalizations& l10n = _context.texts();
    _title->setText(l10n.albumSectionTitle(localizedVariant(l10n, _mapType, _adjType), difficultyLabel(l10n, _difficulty)));
    const bool any = !_games.isEmpty();
    _position->setVisible(any);
    _share->setVisible(any);
    _position->setText(l10n.slideshowPosition(_current + 1, static_cast<qint64>(_games.size())));
    QFont f = _position->font();
    f.setPixelSize(14);
    _position->setFont(f);
    // The bar is the scheme's app-bar colour: the position stays readable in white.
    _position->setStyleSheet(QStringLiteral("color: white;"));
    _share->setToolTip(l10n.tooltipSharePuzzle());
    _share->setAccessibleName(l10n.tooltipSharePuzzle());
    _add->setToolTip(l10n.tooltipNewGame());
    _add->setAccessibleName(l10n.tooltipNewGame());
    _add->setEnabled(!_flow->adding());
    const bool waiting = _flow->waitingForQueue();
    // The spinner sits inside the button, so the icon is cleared to make room for it.
    _add->setIcon(waiting ? QIcon() : AppIcons::icon(QStringLiteral("add"), Qt::white, 24));
    _addSpinner->setVisible(waiting);
    // The hint lives only while the section is empty. Its pointer is reset after deletion, as
    // later calls use it to decide whether to build one.
    if (!any) {
        if (!_empty) {
            _empty = new EmptyHint(l10n.gameListNoGamesYet(), l10n.gameListTapToStart(), nullptr, _pager);
            _empty->setGeometry(_pager->rect());
            _empty->show();
        }
        _empty->setGeometry(_pager->rect());
    } else if (_empty) {
        delete _empty;
        _empty = nullptr;
    }
    update();
}

void SlideshowScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Decided at each show, since it depends on where the screen sits in the widget tree.
    _settings->setVisible(!SplitViewShell::inAlbumPane(this));
    if (_warmedOnce) return;
    _warmedOnce = true;
    QPointer<SlideshowScreen> self(this);
    // Put off to the event loop so that the boards can get their size first, which warmAround
    // reads.
    QTimer::singleShot(0, this, [self] {
        if (self) self->warmAround(self->_current);
    });
}

// Covers the slide and its direct neighbours within the list: at index 0 of three games, slides 0
// and 1.
void SlideshowScreen::warmAround(int index) {
    QList<SavedGame> list;
    for (int j = index - 1; j <= index + 1; ++j)
        if (j >= 0 && j < _games.size()) list.append(slide(j));
    _lastWarmed.clear();
    for (const SavedGame& g : list) _lastWarmed.append(g.uuid);
    // At the side the slides show their boards: the neighbours are the same size.
    int side = ThumbnailCache::kSide;
    if (QWidget* page = _pager->pageWidget(index))
        if (auto* board = page->findChild<CachedThumbnail*>()) side = board->wantedSide();
    _context.thumbnails().warm(list, side);
}

// The index is set first because refresh reads it. Should the session report this slide back,
// followSession finds it current and leaves the pager alone.
void SlideshowScreen::pageChanged(int index) {
    if (index < 0 || index >= _games.size()) return;
    _current = index;
    refresh();
    warmAround(index);
    _context.savedGameStore().setExemplar(_mapType, _adjType, _difficulty, _games[index].uuid);
    _context.album().setSlide(_games[index].uuid);
}

// The index changes only when a page settles, so a second call during the animation aims at the
// same page instead of skipping one.
void SlideshowScreen::nextPage() {
    if (_current + 1 < _games.size()) _pager->animateTo(_current + 1, kPageMs);
}

void SlideshowScreen::prevPage() {
    if (_current > 0) _pager->animateTo(_current - 1, kPageMs);
}

void SlideshowScreen::activateGame(int index) {
    if (index < 0 || index >= _games.size()) return;
    _context.album().open(slide(index));
}

// Reading the section again can shift indexes, so the pager is always reset. If the game is not in
// this section, the current index is kept and no jump follows.
void SlideshowScreen::scrollToNew(const QString& uuid) {
    syncGames();
    int found = -1;
    for (int i = 0; i < _games.size(); ++i)
        if (_games[i].uuid == uuid) found = i;
    if (found >= 0) _current = found;
    _pager->setCount(static_cast<int>(_games.size()), _current);
    refresh();
    if (found < 0) return;
    QPointer<SlideshowScreen> self(this);
    QTimer::singleShot(0, this, [self, found] {
        if (self && self->isVisible()) self->_pager->jumpTo(found);
    });
}

// Acts only on a slide that is new to this screen and belongs to its section.
void SlideshowScreen::followSession() {
    AlbumNavigation* nav = _context.albumSession();
    if (!nav) return;
    const AlbumPath path = nav->path();
    if (!path.slide || path.slide == _slide) return;
    if (!(path.mapType == _mapType && path.adjType == _adjType && path.difficulty == _difficulty)) return;
    // Stored before the search, as the lambda compares against it.
    _slide = path.slide;
    auto find = [this] {
        for (int i = 0; i < _games.size(); ++i)
            if (_games[i].uuid == *_slide) return i;
        return -1;
    };
    int index = find();
    // The game may have been added since the list was read, so the section is read once more
    // before giving up.
    if (index < 0) {
        syncGames();
        _pager->setCount(static_cast<int>(_games.size()), _current);
        index = find();
    }
    if (index < 0 || index == _current) return;
    _current = index;
    refresh();
    QPointer<SlideshowScreen> self(this);
    QTimer::singleShot(0, this, [self, index] {
        if (self && self->isVisible()) self->_pager->jumpTo(index);
    });
}

void SlideshowScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::bg());
}

/*
 * Keeps a pool of GameCard widgets, keyed by game uuid, in step with the part of the list that is
 * scrolled into view. setGames() throws out cards whose game changed or went away, and
 * placeCards() then creates, positions and deletes cards for the current scroll offset. Scrolling,
 * resizing and new games all end in placeCards(), and animateTo() gets there too, by moving the
 * scroll bar. The cards are children of _content, whose size placeCards() sets from the layout
 * numbers.
 */
#include "widgets/GameGrid.h"

#include <QScrollBar>
#include <QSet>
#include <QVariantAnimation>

#include "widgets/GameCard.h"
#include "widgets/GameGridLayout.h"

GameGrid::GameGrid(PuzzleEngine* engine, ThumbnailCache& cache, QWidget* parent)
    : QScrollArea(parent), _engine(engine), _cache(cache), _content(new QWidget), _scroll(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("gameGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    _content->setAutoFillBackground(false);
    setWidget(_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &GameGrid::placeCards);
    _scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { verticalScrollBar()->setValue(qRound(v.toDouble())); });
}

void GameGrid::setGames(const QList<SavedGame>& games, const std::optional<QString>& coverUuid) {
    _cover = coverUuid;
    _games = games;
    // Cards of games that changed are made again; the others keep their picture.
    QHash<QString, const SavedGame*> byUuid;
    for (const SavedGame& g : _games) byUuid.insert(g.uuid, &g);
    for (auto it = _cards.begin(); it != _cards.end();) {
        const SavedGame* now = byUuid.value(it.key());
        // These are the parts a card copied when it was made and does not refresh from the list. A
        // change of cover is not among them, because placeCards() updates that on the existing
        // card.
        if (!now || now->thumbSig() != (*it)->game().thumbSig() || now->userHasWon != (*it)->game().userHasWon ||
            now->distance != (*it)->game().distance || now->unreadableFile != (*it)->game().unreadableFile) {
            delete *it;
            it = _cards.erase(it);
        } else {
            ++it;
        }
    }
    placeCards();
}

void GameGrid::setOpenGameUuid(const std::optional<QString>& uuid) {
    _open = uuid;
    for (GameCard* card : std::as_const(_cards)) card->setOpenGameUuid(uuid);
}

void GameGrid::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeCards();
}

void GameGrid::animateTo(int offset, int ms) {
    // A scroll still running would go on writing its own values over the new target.
    _scroll->stop();
    offset = std::clamp(offset, 0, verticalScrollBar()->maximum());
    if (ms <= 0) {
        verticalScrollBar()->setValue(offset);
        return;
    }
    _scroll->setDuration(ms);
    _scroll->setStartValue(static_cast<double>(verticalScrollBar()->value()));
    _scroll->setEndValue(static_cast<double>(offset));
    _scroll->start();
}

bool GameGrid::animating() const { return _scroll->state() == QAbstractAnimation::Running; }

void GameGrid::placeCards() {
    const int width = viewport()->width();
    const double inner = gamegrid::innerWidth(width);
    // With a viewport 800 wide, inner is 768, which gives ceil(768 / 212) = 4 columns, tiles of
    // (768 - 36) / 4 = 183 and a step of 195.
    const int columns = gamegrid::columns(inner);
    const double tile = gamegrid::tileSize(inner);
    const int height = static_cast<int>(std::ceil(gamegrid::contentHeight(static_cast<int>(_games.size()), inner)));
    // Resized before the scroll value is read, since shorter content can pull the scroll bar back.
    // That may call placeCards() again from here, which is harmless as no card has been looked up
    // yet.
    if (_content->size() != QSize(width, height)) _content->resize(width, height);
    const double step = tile + gamegrid::kSpacing;
    const int top = verticalScrollBar()->value();
    const int viewH = viewport()->height();
    // The rows in view and one either side.
    const int firstRow = std::max(0, static_cast<int>((top - gamegrid::kPadding) / std::max(1.0, step)) - 1);
    // With a step of 195, an offset of 400 and a height of 600, the rows are 1 - 1 = 0 to 5 + 1 =
    // 6, so 4 columns give indexes 0 to 27, cut to the list. An empty list makes last -1 and no
    // card is wanted.
    const int lastRow = static_cast<int>((top + viewH - gamegrid::kPadding) / std::max(1.0, step)) + 1;
    const int first = firstRow * columns;
    const int last = std::min(static_cast<int>(_games.size()) - 1, (lastRow + 1) * columns - 1);
    QSet<QString> wanted;
    for (int i = first; i <= last; ++i) {
        const SavedGame& g = _games[i];
        wanted.insert(g.uuid);
        GameCard* card = _cards.value(g.uuid);
        const bool cover = _cover && *_cover == g.uuid;
        if (!card) {
            card = new GameCard(_engine, _cache, g, cover, _content);
            card->damagedText = damagedText;
            card->setOpenGameUuid(_open);
            // The callbacks keep the uuid and look the index up when they fire, because a card can
            // outlive a setGames() that moves its game to another position. A game no longer
            // listed gives -1 and no call.
            const QString uuid = g.uuid;
            const auto indexOf = [this, uuid] {
                for (int k = 0; k < _games.size(); ++k)
                    if (_games[k].uuid == uuid) return k;
                return -1;
            };
            card->onTap = [this, indexOf] {
                const int k = indexOf();
                if (k >= 0 && onTap) onTap(k);
            };
            card->onLongPress = [this, indexOf] {
                const int k = indexOf();
                if (k >= 0 && onLongPress) onLongPress(k);
            };
            _cards.insert(g.uuid, card);
            card->show();
        }
        card->setExemplar(cover);
        const int row = i / columns;
        const int col = i % columns;
        card->setGeometry(QRect(qRound(gamegrid::kPadding + col * step), qRound(gamegrid::kPadding + row * step),
                                qRound(tile), qRound(tile)));
    }
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (!wanted.contains(it.key())) {
            delete *it;
            it = _cards.erase(it);
        } else {
            ++it;
        }
    }
}

/*
 * Shows one saved game and turns mouse and key input into two callbacks, onTap and onLongPress.
 * The card itself paints just a rounded background; a LiveGame child holds the picture, and a
 * Decor child over it paints badges and borders. The callback given to LiveGame stores the state
 * being pictured in _shown, which feeds the distance badge, while the damage check and the origin
 * badge read _game, fixed at construction. Both children let the mouse through, so presses reach
 * the card, where the _press timer tells a tap from a long press.
 */
#include "widgets/GameCard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "storage/ThumbnailCache.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "widgets/CachedThumbnail.h"
#include "widgets/LiveGame.h"

namespace {
constexpr int kBadge = 22;
constexpr int kInset = 4;
constexpr qreal kRadius = 6;

QColor translucent(QColor c, qreal alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}
}  // namespace

// Badges and the cover border, painted over the picture; clicks pass through.
class GameCard::Decor : public QWidget {
public:
    explicit Decor(GameCard* card) : QWidget(card), _card(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A damaged card gets its icon and text alone, since its record cannot be relied on for
        // the badges.
        if (_card->damaged()) {
            paintDamaged(p);
            return;
        }
        const SavedGame& g = _card->shown();
        // Cells to fill, or a check mark when nothing is left or the game is won.
        const QRectF right(width() - kInset - kBadge, kInset, kBadge, kBadge);
        if (!g.userHasWon && g.distance != 0) {
            QFont f = font();
            f.setBold(true);
            f.setPixelSize(12);
            p.setFont(f);
            const QString text = QString::number(g.distance);
            // At least as wide as high, so a short number sits in a circle: an advance of 7 gives
            // max(22, 17) = 22, one of 20 gives 30. The pill grows to the left because its right
            // edge is anchored to the inset.
            const qreal w = std::max<qreal>(kBadge, QFontMetricsF(f).horizontalAdvance(text) + 10);
            const QRectF pill(width() - kInset - w, kInset, w, kBadge);
            p.setPen(Qt::NoPen);
            p.setBrush(translucent(AppTheme::groupBorder(), 0.82));
            p.drawRoundedRect(pill, 11, 11);
            p.setPen(Qt::white);
            p.drawText(pill, Qt::AlignCenter, text);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::winGold());
            p.drawEllipse(right);
            AppIcons::paint(p, right, QStringLiteral("check"), Qt::white, 14);
        }
        if (_card->game().origin) {
            const QString icon = GameCard::originIcon(_card->game().origin->kind);
            if (!icon.isEmpty()) {
                const QRectF left(kInset, kInset, kBadge, kBadge);
                p.setPen(Qt::NoPen);
                p.setBrush(translucent(AppTheme::groupBorder(), 0.82));
                p.drawEllipse(left);
                AppIcons::paint(p, left, icon, Qt::white, 13);
            }
        }
        // The question's border takes the place of the cover border, so the two are not drawn over
        // each other. The inset of 1.5 is half the pen width and keeps the whole stroke inside the
        // widget.
        if (_card->isAsked()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(AppTheme::errorText(), 3));
            p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), kRadius, kRadius);
        } else if (_card->isExemplar()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(AppTheme::userText(), 3));
            p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), kRadius, kRadius);
        }
        if (_card->hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(translucent(AppTheme::gridLine(), 0.8), 2, Qt::DotLine));
            p.drawRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), kRadius, kRadius);
        }
    }

private:
    void paintDamaged(QPainter& p) {
        const QRectF icon(width() / 2.0 - 16, height() * 0.18, 32, 32);
        AppIcons::paint(p, icon, QStringLiteral("delete"), AppTheme::errorText(), 28);
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(AppTheme::errorText());
        const QRectF text = QRectF(rect()).adjusted(10, icon.bottom() + 8, -10, -8);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, _card->damagedText ? _card->damagedText() : QString());
    }

    GameCard* _card;
};

// Judged from the game the card was made with, not from _shown, so the answer stays the same for
// the card's whole life.
bool GameCard::damaged() const { return _game.shapeError().has_value(); }


QString GameCard::originIcon(PuzzleOrigin origin) {
    switch (origin) {
        case PuzzleOrigin::paste: return QStringLiteral("content_paste");
        case PuzzleOrigin::qrCode: return QStringLiteral("qr_code");
        case PuzzleOrigin::camera: return QStringLiteral("photo_camera");
        case PuzzleOrigin::imported: return QStringLiteral("folder_open");
        default: return {};
    }
}

GameCard::GameCard(PuzzleEngine* engine, ThumbnailCache& cache, const SavedGame& game, bool isExemplar,
                   QWidget* parent)
    : QWidget(parent), _game(game), _shown(game), _exemplar(isExemplar), _press(new QTimer(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The callback lives on in LiveGame, so it holds the cache through a QPointer and returns no
    // picture once the cache is gone.
    QPointer<ThumbnailCache> cachePtr(&cache);
    _live = new LiveGame(engine, game,
                         [this, cachePtr](QWidget* parent, const SavedGame& g) -> QWidget* {
                             _shown = g;
                             // _decor is created after _live, so it is still null if the callback
                             // runs during LiveGame's construction.
                             if (_decor) _decor->update();
                             if (!cachePtr) return nullptr;
                             auto* thumb = new CachedThumbnail(*cachePtr, g, parent);
                             thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
                             return thumb;
                         },
                         this);
    _live->setAttribute(Qt::WA_TransparentForMouseEvents);
    _decor = new Decor(this);
    _press->setSingleShot(true);
    _press->setInterval(kLongPressMs);
    connect(_press, &QTimer::timeout, this, [this] {
        _longFired = true;
        if (onLongPress) onLongPress();
    });
    // Decor is the receiver, so the connection ends with it.
    connect(&AppTheme::changes(), &PaletteChanges::changed, _decor, qOverload<>(&QWidget::update));
}

void GameCard::setAsked(bool on) {
    if (_asked == on) return;
    _asked = on;
    _decor->update();
}

void GameCard::setExemplar(bool on) {
    if (_exemplar == on) return;
    _exemplar = on;
    _decor->update();
}

void GameCard::setOpenGameUuid(const std::optional<QString>& uuid) { _live->setOpenGameUuid(uuid); }

void GameCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(shape, AppTheme::keypadBg());
}

void GameCard::resizeEvent(QResizeEvent*) {
    // The badges stand in a strip above the board, so they hide none of its clues;
    // the board, square and centred under them, is clipped to rounded corners.
    const int top = kInset + kBadge + 2;
    // On a 200 by 200 card, top is 4 + 22 + 2 = 28 and side is min(192, 168) = 168, so the board
    // starts at x 16 and leaves 4 below it. A card too small for the strip gets a side of 0 rather
    // than a negative one.
    const int side = std::max(0, std::min(width() - 2 * kInset, height() - top - kInset));
    _live->setGeometry((width() - side) / 2, top, side, side);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, side, side), kRadius / 2, kRadius / 2);
    _live->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    _decor->setGeometry(rect());
    // Decor spans the whole card and must stay above the board, or the borders would be hidden
    // where they meet it.
    _decor->raise();
}

// The left button starts the timer and leaves the decision to the release or the timeout,
// whichever comes first. The right button asks at once, without waiting.
void GameCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _longFired = false;
        _press->start();
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (onLongPress) onLongPress();
        return;
    }
    QWidget::mousePressEvent(event);  // the back button goes to the page stack
}

void GameCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Read before stop(), which would clear it. A timer that is no longer running means the long
    // press has already fired, so the release must not count as a tap too.
    const bool wasPressed = _press->isActive();
    _press->stop();
    event->accept();
    // Letting go outside the card cancels the tap.
    if (!wasPressed || _longFired || !rect().contains(event->position().toPoint())) return;
    if (damaged()) {
        if (onLongPress) onLongPress();
    } else if (onTap) {
        onTap();
    }
}

// Gives the keyboard the same choices as the mouse: Return, Enter and Space act as a tap, Delete
// as a long press. Other keys go to the base class, which passes them on to the parent.
void GameCard::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (damaged()) {
                if (onLongPress) onLongPress();
            } else if (onTap) {
                onTap();
            }
            return;
        case Qt::Key_Delete:
            if (onLongPress) onLongPress();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

/*
 * Sizes and places the play screen's widgets by arithmetic on the window's width and height, not
 * with Qt layouts. A change in the engine, the settings or the palette runs GameBody::rebuild,
 * which passes settings on, arranges the children and refreshes them; a resize runs only arrange.
 * One grid serves both orientations: in landscape it is a child of DraggableKeypadLayout, in
 * portrait of GameBody, and it has to change parent before the strip is deleted. Each time the
 * strip lays itself out it emits placed(), and the hint card moves along with the keypad.
 */
#include "screens/play/PlayLayout.h"

#include <QEasingCurve>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "game/PuzzleEngine.h"
#include "l10n/LocalizationHolder.h"
#include "screens/play/PlayKeys.h"
#include "services/AppContext.h"
#include "storage/AppSettings.h"
#include "theme/AppTheme.h"
#include "widgets/CellWidget.h"
#include "widgets/HintOverlay.h"
#include "widgets/PuzzleGrid.h"

namespace {

QFont clockFont(const QFont& base, int px) {
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(QFont::Medium);
    return f;
}

QString textColour() { return QStringLiteral("color:%1").arg(AppTheme::clueText().name()); }

}  // namespace

// ---- top bar ----

TopBar::TopBar(AppContext& app, PuzzleEngine& engine, QWidget* parent)
    : QWidget(parent), _app(app), _engine(&engine), _time(new QLabel(this)), _dots(new DotProgress(this)) {
    _time->setObjectName("clock");
    refresh();
}

void TopBar::refresh() {
    if (!_engine) return;
    const auto& s = _app.settings();
    _time->setVisible(s.showTimer());
    _dots->setVisible(s.showProgress());
    _time->setFont(clockFont(font(), 13 * 4 / 3));
    _time->setStyleSheet(textColour());
    _time->setText(formatTime(_engine->elapsedSeconds()));
    _dots->setCounts(_engine->clueCount(), _engine->userFilledCount());
    place();
}

void TopBar::place() {
    const QRect inner = rect().adjusted(10, 4, -10, -4);
    int x = inner.left();
    // isHidden() is asked, not isVisible(): the latter is false for a child as long as its parent
    // is not shown, and the constructor already lays out then.
    if (!_time->isHidden()) {
        const int w = _time->sizeHint().width();
        _time->setGeometry(x, inner.top(), w, inner.height());
        x += w + (_dots->isHidden() ? 0 : 8);
    }
    if (!_dots->isHidden()) {
        const int rest = std::max(0, inner.right() + 1 - x);
        const int w = std::min(rest, 270);
        _dots->setGeometry(x + (rest - w) / 2, inner.top() + (inner.height() - 20) / 2, w, 20);
    }
}

// ---- side panel ----

SidePanel::SidePanel(AppContext& app, PuzzleEngine& engine, QWidget* parent)
    : QWidget(parent), _app(app), _engine(&engine), _time(new QLabel(this)), _dots(new DotProgressGrid(this)) {
    _time->setObjectName("clock");
    _time->setAlignment(Qt::AlignCenter);
    refresh();
}

void SidePanel::refresh() {
    if (!_engine) return;
    const auto& s = _app.settings();
    _time->setVisible(s.showTimer());
    _dots->setVisible(s.showProgress());
    _time->setStyleSheet(textColour());
    _time->setText(formatTime(_engine->elapsedSeconds()));
    _dots->setCounts(_engine->clueCount(), _engine->userFilledCount());
    place();
}

void SidePanel::place() {
    const QRect inner = rect().adjusted(4, 4, -4, -4);
    if (inner.width() <= 0 || inner.height() <= 0) return;
    // The clock shrinks to fit the panel's width.
    int px = 11 * 4 / 3;
    // Starts at 14 px (44 / 3 in integers) and drops a pixel at a time until the text fits or the
    // size reaches 6, where it stops even if the text is still too wide. The text has to be set
    // before place() runs, since the fit is measured on it.
    QFont f = clockFont(font(), px);
    while (px > 6 && QFontMetrics(f).horizontalAdvance(_time->text()) > inner.width()) f = clockFont(font(), --px);
    _time->setFont(f);
    const int timeH = _time->isHidden() ? 0 : QFontMetrics(f).height();
    const int gap = (!_time->isHidden() && !_dots->isHidden()) ? 6 : 0;
    const int dotsSide = _dots->isHidden() ? 0 : std::min(inner.width(), std::max(0, inner.height() - timeH - gap));
    const int total = timeH + gap + dotsSide;
    int y = inner.top() + (inner.height() - total) / 2;
    if (timeH) _time->setGeometry(inner.left(), y, inner.width(), timeH);
    y += timeH + gap;
    if (dotsSide) _dots->setGeometry(inner.left() + (inner.width() - dotsSide) / 2, y, dotsSide, dotsSide);
}

// ---- draggable keypad strip ----

class DraggableKeypadLayout::Handle : public QWidget {
public:
    explicit Handle(DraggableKeypadLayout* owner) : QWidget(owner), _owner(owner) {
        setObjectName("keypadHandle");
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = AppTheme::gridLine();
        c.setAlphaF(0.6f);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const double cx = width() / 2.0, cy = height() / 2.0;
        for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(cx, cy + i * 7.0), 2.0, 2.0);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Global coordinates, because the handle moves under the pointer during the drag;
        // positions local to it would shift with each step and spoil the next difference.
        _last = e->globalPosition().x();
        setCursor(Qt::ClosedHandCursor);
        _owner->dragStart();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const double x = e->globalPosition().x();
        _owner->dragUpdate(x - _last);
        _last = x;
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        setCursor(Qt::OpenHandCursor);
        _owner->dragEnd();
    }

private:
    DraggableKeypadLayout* _owner;
    double _last = 0;
};

DraggableKeypadLayout::DraggableKeypadLayout(AppContext& app, PuzzleEngine& engine, PuzzleGrid* grid, QWidget* parent)
    : QWidget(parent), _app(app), _grid(grid), _snap(new QVariantAnimation(this)) {
    _keypad = new LandscapeKeypad(app, engine, this);
    _handle = new Handle(this);
    if (grid) grid->setParent(this);
    _snap->setDuration(200);
    _snap->setStartValue(0.0);
    _snap->setEndValue(1.0);
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    _snap->setEasingCurve(easeOut);
    // The animation counts only progress from 0 to 1; the real end points are in _snapStart and
    // _snapEnd, which dragEnd() sets for each snap.
    connect(_snap, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _t = _snapStart + (_snapEnd - _snapStart) * v.toDouble();
        place();
    });
    // _dragging stays true through the snap and falls only here. stop() in mid-snap does not emit
    // finished(), so a new drag that interrupts the snap keeps the flag.
    connect(_snap, &QVariantAnimation::finished, this, [this] {
        _dragging = false;
        place();
    });
    refresh();
}

QWidget* DraggableKeypadLayout::handle() const { return _handle; }

bool DraggableKeypadLayout::snapping() const { return _snap->state() == QAbstractAnimation::Running; }

void DraggableKeypadLayout::setKeypadWidth(double k) {
    _k = std::max(0.0, k);
    place();
}

void DraggableKeypadLayout::refresh() {
    // During a drag or snap the strip's position belongs to the pointer or the animation, and the
    // stored setting must not pull it to an end.
    if (!_dragging && !snapping()) {
        const bool left = _app.settings().leftHandedKeypad();
        _t = left ? 0.0 : 1.0;
        _keypadLeft = left;
    }
    _keypad->refresh();
    place();
}

// s is the strip (handle 40 plus keys), c the width left for the grid. With W 728, H 400 and _k
// 280, s is 320 and c is 408. At _t 1 the grid starts at 204 - 200 + 4 = 8 and the strip at 408;
// at _t 0 the grid starts at 328 and the strip at 0.
void DraggableKeypadLayout::place() {
    const double W = width(), H = height();
    const double s = 40 + _k;
    const double c = W - s;
    if (_grid) {
        const double left = (1 - _t) * s + c / 2 - H / 2;
        const double side = std::max(0.0, H - 8);
        _grid->setGeometry(QRectF(left + 4, 4, side, side).toRect());
    }
    const double stripLeft = _t * c;
    const double keyLeft = _keypadLeft ? stripLeft : stripLeft + 40;
    const double handleLeft = _keypadLeft ? stripLeft + _k : stripLeft;
    _keypad->setGeometry(QRectF(keyLeft, 0, _k, std::max(0.0, H)).toRect());
    _handle->setGeometry(QRectF(handleLeft, 0, 40, std::max(0.0, H)).toRect());
    emit placed();
}

void DraggableKeypadLayout::dragStart() {
    _snap->stop();
    _dragging = true;
}

void DraggableKeypadLayout::dragUpdate(double dx) {
    // The strip travels c pixels from end to end, so dx / c keeps it level with the pointer: with
    // c at 408, a move of -102 takes _t from 1 to 0.75. With no free width there is no travel, and
    // the test also keeps the division from zero.
    const double c = width() - (40 + _k);
    if (c > 0) _t = std::clamp(_t + dx / c, 0.0, 1.0);
    place();
}

void DraggableKeypadLayout::dragEnd() {
    const bool right = _t > 0.5;
    _snapStart = _t;
    _snapEnd = right ? 1.0 : 0.0;
    // _dragging is still true here, so a refresh set off by this write leaves _t alone and the
    // snap starts from where the strip was let go.
    _app.settings().setLeftHandedKeypad(!right);
    _snap->stop();
    _snap->start();
}

// ---- game body ----

GameBody::GameBody(AppContext& app, PuzzleEngine& engine, const QString& heroTag, std::function<void()> applyHint,
                   QWidget* parent)
    : QWidget(parent), _app(app), _engine(&engine), _applyHint(std::move(applyHint)) {
    setObjectName("gameBody");
    _grid = new PuzzleGrid(&engine, &app.settings(), this);
    _grid->setObjectName("puzzleGrid");
    // The grid flies in from the slideshow's board, which carries the same tag.
    if (!heroTag.isEmpty()) _grid->setProperty("heroTag", heroTag);
    _top = new TopBar(app, engine, this);
    _side = new SidePanel(app, engine, this);
    _card = new HintOverlay(&engine, &app.localization(), &app.settings(), this);
    _card->setObjectName("hintCard");
    _card->hide();
    QPointer<PuzzleEngine> eng = &engine;
    _card->onDismiss = [eng] {
        if (eng) eng->dismissHint();
    };
    _card->onApply = [this] {
        if (_applyHint) _applyHint();
    };
    connect(&engine, &PuzzleEngine::changed, this, &GameBody::rebuild);
    connect(&app.settings(), &AppSettings::changed, this, &GameBody::rebuild);
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &GameBody::rebuild);
    rebuild();
}

// QWidget's destructor deletes the children after this class's own members are gone; a signal
// raised at that point must not reach rebuild().
GameBody::~GameBody() {
    // The card clears the published beat as it goes; the body no longer listens.
    if (_engine) _engine->disconnect(this);
    _app.settings().disconnect(this);
    AppTheme::changes().disconnect(this);
}

KeypadBase* GameBody::keypad() const {
    if (_portrait) return _portraitKeypad;
    return _drag ? _drag->keypad() : nullptr;
}

void GameBody::rebuild() {
    if (!_engine) return;
    PuzzleEngine& e = *_engine;
    const AppSettings& s = _app.settings();
    e.setAutoAnswerMode(s.autoAnswer());
    e.setAnimateAutoAnswer(s.animationSpeed() != AnimationSpeed::teleport);
    _grid->setFlipDuration(milliseconds(s.animationSpeed()));
    arrange();
    if (_drag)
        _drag->refresh();
    else if (_portraitKeypad)
        _portraitKeypad->refresh();
    _top->refresh();
    _side->refresh();
    if (e.currentHint()) {
        _card->setHint(e.currentHint(), e.mapType());
        if (_card->isHidden()) {
            _card->show();
            _card->raise();
        }
        // The first arrange() measured the card before setHint() gave it this text, so its height
        // is worked out again.
        arrange();
    } else if (!_card->isHidden()) {
        // Runs once as the hint goes away; later rebuilds without a hint find the card hidden and
        // leave the explain step alone.
        _card->hide();
        _card->setHint(nullptr, e.mapType());
        e.setExplainStep(nullptr);
    }
}

void GameBody::arrange() {
    if (!_engine) return;
    const AppSettings& s = _app.settings();
    const bool side = s.showProgress() || s.showTimer();
    const double W = width(), H = height();
    const bool portrait = preferPortraitKeypad(side, W, H);
    // _portrait starts out true, so _arranged is what forces the first pass to build a keypad even
    // in portrait.
    if (portrait != _portrait || !_arranged) {
        _arranged = true;
        _portrait = portrait;
        if (portrait) {
            // The grid leaves the strip first, or deleting the strip would delete the grid as its
            // child.
            _grid->setParent(this);
            delete _drag;
            _drag = nullptr;
            if (!_portraitKeypad) _portraitKeypad = new PortraitKeypad(_app, *_engine, this);
            _portraitKeypad->show();
        } else {
            delete _portraitKeypad;
            _portraitKeypad = nullptr;
            if (!_drag) {
                _drag = new DraggableKeypadLayout(_app, *_engine, _grid, this);
                connect(_drag, &DraggableKeypadLayout::placed, this, &GameBody::placeLandscapeCard);
            }
            _drag->show();
        }
        // Changing parent hid the grid, and a newly made child lies above the card until the card
        // is raised.
        _grid->show();
        _card->raise();
    }
    const bool hasHint = _engine->currentHint() != nullptr;
    if (portrait) {
        _side->hide();
        _top->show();
        _top->setGeometry(0, 0, static_cast<int>(W), 44);
        const double Ha = H - 44;
        const double a = W - 16;
        // Grid b and keypad b / 3 together make 4b / 3, so 3/4 of the height is the largest grid
        // that leaves the keypad room. At 400 x 800, Ha is 756, b is 384, c is 128 and m is 122:
        // grid at y 166, keypad at y 550.
        double b = std::min(a, Ha * 3 / 4);
        double c = b / 3;
        // The keypad gets at least 80, at the grid's cost if need be: at 400 x 300, Ha is 256 and
        // b is 192, c rises from 64 to 80 and b drops to 176.
        if (c < 80) {
            c = 80;
            if (Ha < b + 80) b = Ha - 80;
        }
        b = std::max(0.0, std::min(b, a));  // tiny windows: nothing rather than a negative side
        const double m = std::max((Ha - b - c) / 2, 0.0);
        const double left = (W - b) / 2;
        _grid->setGeometry(QRectF(left, 44 + m, b, b).toRect());
        _portraitKeypad->setGeometry(QRectF(left, 44 + m + b, b, c).toRect());
        if (hasHint) {
            // The card stands over the whole keypad (no strip of keys below
            // it) and grows into the margin under it for a longer text.
            const double maxH = c + m;
            const int want = _card->contentHeight(static_cast<int>(b));
            _card->setGeometry(QRectF(left, 44 + m + b, b, std::clamp<double>(want, c, maxH)).toRect());
        }
        return;
    }
    _top->hide();
    const double p = side ? std::clamp(0.22 * H, 50.0, 90.0) : 0.0;
    const double a = W - p;
    double g = std::max(0.0, std::min(H, 0.55 * a));
    const double hi = std::max(0.0, 0.7 * g);
    // std::clamp needs its bounds in order, and 0.7 * g falls below 100 for a small g, hence the
    // min. At 900 x 400 with the side panel, p is 88, a is 812, g is 400 and k is held at 280,
    // which makes the box 728 wide.
    const double k = std::clamp(a - g - 48, std::min(100.0, hi), hi);  // crossed bounds: the upper wins
    // When the least keypad width still leaves too little, the grid gives way: with a at 300 and H
    // at 400, g is 165 and k is 100, so g becomes 152.
    if (a < g + k + 48) g = std::max(0.0, a - k - 48);
    const double boxW = g + k + 48;
    const double total = boxW + p;
    const double x0 = (W - total) / 2, y0 = (H - g) / 2;
    const bool leftHanded = s.leftHandedKeypad();
    const double boxLeft = leftHanded ? x0 : x0 + p;
    _drag->setGeometry(QRectF(boxLeft, y0, boxW, g).toRect());
    _drag->setKeypadWidth(k);
    _side->setVisible(side);
    if (side) _side->setGeometry(QRectF(leftHanded ? x0 + boxW : x0, y0, p, g).toRect());
    placeLandscapeCard();
}

void GameBody::placeLandscapeCard() {
    if (_portrait || !_drag || !_engine || !_engine->currentHint()) return;
    // Over the keypad column, as in the portrait layout, so the card hides none of the
    // cells it names; across the bottom of the whole block only where that column is too
    // narrow or too short for the card's text.
    static constexpr int kMinCardWidth = 260;
    const QRect box = _drag->geometry();
    const QRect keys(_drag->keypad()->geometry().translated(box.topLeft()));
    const int want = _card->contentHeight(keys.width());
    // With g at 360 the keys are at most 252 wide, under the minimum, and the card takes the whole
    // box.
    if (keys.width() >= kMinCardWidth && want <= box.height()) {
        _card->setGeometry(keys.left(), box.bottom() + 1 - want, keys.width(), want);
        return;
    }
    const int h = std::min(_card->contentHeight(box.width()), box.height());
    _card->setGeometry(box.left(), box.bottom() + 1 - h, box.width(), h);
}

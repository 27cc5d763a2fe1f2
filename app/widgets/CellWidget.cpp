/*
 * Keeps and paints one cell of the play grid, and paints two views of 81 progress dots. After
 * construction, setProps is where a cell takes in new state: it reads the cell from the engine,
 * compares it with the copies held here, asks for a repaint on a difference and starts a turn when
 * pencil mode changed. Painting uses those copies, so a change in the engine shows only after the
 * next setProps. Clicks leave through onSelect and onToggleCandidates and change nothing in the
 * cell itself. Both dot views take their colours from dotColor.
 */
#include "widgets/CellWidget.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/PuzzleEngine.h"
#include "theme/AppTheme.h"

namespace {

// Slow at both ends and symmetric, so half the time gives exactly half the turn, the moment the
// faces are swapped.
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// Gives an index from 0 to 3 for the group colours. The engine may be null only when there is no
// data, as the first test returns before it is used; a region outside 0 to 8 falls back to 0.
int clampedColorIndex(const PuzzleEngine* engine, const std::optional<CellData>& data) {
    if (!data) return 0;
    const int region = data->group;
    if (region < 0 || region > 8) return 0;
    return std::clamp(engine->colorMap()[static_cast<size_t>(region)], 0, 3);
}

}  // namespace

CellWidget::CellWidget(int index, PuzzleEngine* engine, QWidget* parent)
    : QWidget(parent), _index(index), _engine(engine), _flip(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    _flip->setStartValue(0.0);
    _flip->setEndValue(1.0);
    _flip->setDuration(0);
    connect(_flip, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _flipV = v.toDouble();
        update();
    });
    // Both pencil flags start from the present cell, so the first setProps does not turn a cell
    // that already holds pencil marks.
    _data = engine ? engine->cell(index) : std::nullopt;
    _lastPencil = _data && _data->small;
    _previousPencil = _lastPencil;
}

CellWidget::~CellWidget() = default;

bool CellWidget::flipRunning() const { return _flip->state() == QAbstractAnimation::Running; }

double CellWidget::flipValue() const {
    return _flipV;
}

// Every comparison must run before the single update at the end, since each also stores the new
// value for the next paint.
void CellWidget::setProps(const CellProps& props) {
    bool dirty = !(props == _props);
    // Qt refuses a negative duration, hence the lower bound of 0.
    if (props.flipMs != _props.flipMs) _flip->setDuration(std::max(0, props.flipMs));
    _props = props;

    const std::optional<CellData> data = _engine ? _engine->cell(_index) : std::nullopt;
    if (data != _data) dirty = true;
    _data = data;
    const int colorIndex = clampedColorIndex(_engine, data);
    if (colorIndex != _colorIndex) dirty = true;
    _colorIndex = colorIndex;
    const bool dimming = _engine && (_engine->selectedCell() >= 0 || _engine->highlightedDigit() > 0);
    if (dimming != _dimmingActive) dirty = true;
    _dimmingActive = dimming;

    const bool pencil = data && data->small;
    // The old mode is kept for the first half of the turn. Stopping first matters: start does
    // nothing on a running animation, so a second change in mid-turn would not begin again from 0.
    if (pencil != _lastPencil) {
        _previousPencil = _lastPencil;
        _flip->stop();
        if (_props.flipMs > 0) {
            _flip->setDuration(_props.flipMs);
            _flipV = 0.0;
            _flip->start();
        } else {
            // Stands at 0 at once: no turn.
            _flipV = 0.0;
        }
        _lastPencil = pencil;
        dirty = true;
    }
    if (dirty) update();
}

QColor CellWidget::blend(const QColor& a, const QColor& b, double t) {
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(static_cast<float>(mix(a.redF(), b.redF())), static_cast<float>(mix(a.greenF(), b.greenF())),
                            static_cast<float>(mix(a.blueF(), b.blueF())), static_cast<float>(mix(a.alphaF(), b.alphaF())));
}

// Adds 0.25 to the saturation, at most up to 1 (0.6 becomes 0.85, 0.9 becomes 1), then goes 30% of
// the way to white. Qt reports hue -1 for a grey, which is replaced by 0.
QColor CellWidget::selectedTint(const QColor& base) {
    const QColor hsl = base.toHsl();
    const float s = std::min(1.0f, hsl.hslSaturationF() + 0.25f);
    const QColor raised = QColor::fromHslF(hsl.hslHueF() < 0 ? 0 : hsl.hslHueF(), s, hsl.lightnessF(), hsl.alphaF());
    return blend(raised.toRgb(), QColor(Qt::white), 0.30);
}

// The first match wins: selected, then same digit, then dimmed. Dimming touches only unrelated
// cells, and only while a cell is selected or a digit highlighted.
QColor CellWidget::backgroundColor() const {
    const QColor base = AppTheme::groupColors()[static_cast<size_t>(_colorIndex)];
    if (_props.selected) return selectedTint(base);
    if (_props.sameDigit) return blend(base, AppTheme::sameDigitCell(), 0.35);
    if (!_props.related && _dimmingActive) return blend(base, AppTheme::dimTarget(), 0.50);
    return base;
}

void CellWidget::paintFace(QPainter& p, const QRectF& box, bool pencil, const CellData& data) const {
    if (pencil) {
        const double w = box.width();
        const double f = std::clamp((w - 5.0) / 3.0, 6.0, 40.0);
        // Three slots share the width with a 1 px margin on both sides and two 1 px gaps, 4 px in
        // all. A width of 64 gives slots of 20; the third starts at 43 and ends at 63.
        const double slot = std::max(0.0, (w - 4.0) / 3.0);
        const double slotH = std::max(0.0, (box.height() - 4.0) / 3.0);
        const double side = std::min(slot, slotH);
        if (side <= 0) return;
        QFont font = p.font();
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(f))));
        font.setWeight(QFont::Normal);
        font.setItalic(false);
        p.setFont(font);
        // Slot i holds digit i + 1, whose mark is bit i + 1: i = 4 is the middle slot, digit 5,
        // value 32. With no marks at all a checker pattern fills the slots instead.
        for (int i = 0; i < 9; ++i) {
            const int r = i / 3, c = i % 3;
            const QRectF s(box.left() + 1 + c * (side + 1), box.top() + 1 + r * (side + 1), side, side);
            if (data.marks == 0) {
                p.fillRect(s, (r + c) % 2 == 0 ? AppTheme::checkerLight() : AppTheme::checkerDark());
            } else if (data.marks & (1 << (i + 1))) {
                p.setPen(AppTheme::pencilText());
                p.drawText(s, Qt::AlignCenter, QString::number(i + 1));
            }
        }
        return;
    }
    int digit = 0;
    QColor colour;
    bool italic = false;
    int weight = QFont::Normal;
    // A given shows its digit whatever the answer holds. Otherwise the answer is drawn, in the
    // error colour only if checking is on and it differs from the digit; an answer of 0 leaves the
    // face empty.
    if (data.given == 1) {
        digit = data.digit;
        colour = AppTheme::clueText();
        weight = QFont::Bold;
    } else if (data.answer != 0) {
        digit = data.answer;
        italic = true;
        colour = (_props.checkAnswer && data.answer != data.digit) ? AppTheme::errorText() : AppTheme::userText();
    }
    if (digit == 0) return;
    QFont font = p.font();
    // 28 px is only a measuring size; the scale below fits the digit into 65% of the width and 85%
    // of the height. In a 60 by 60 box, a text of 16 by 34 gets min(39 / 16, 51 / 34) = 1.5.
    font.setPixelSize(28);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    const QString text = QString::number(digit);
    const QFontMetricsF fm(font);
    const QRectF ink(0, 0, fm.horizontalAdvance(text), fm.height());
    const double bw = box.width() * 0.65, bh = box.height() * 0.85;
    if (ink.width() <= 0 || ink.height() <= 0 || bw <= 0 || bh <= 0) return;
    const double scale = std::min(bw / ink.width(), bh / ink.height());
    p.save();
    // These add to the painter's present transform, so the digit turns with its face.
    p.translate(box.center());
    p.scale(scale, scale);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(-ink.width() / 2, -ink.height() / 2, ink.width(), ink.height()), Qt::AlignCenter, text);
    p.restore();
}

void CellWidget::paintEvent(QPaintEvent*) {
    if (!_data) return;  // no cell data yet: nothing
    if (width() <= 0 || height() <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(0, 0, width(), height());
    const QColor bg = backgroundColor();
    const double v = flipValue();
    // Only rest at 0 takes the short way. A running turn at 0 must still show the old face, and a
    // finished one stays at 1, where the turn and the mirroring below cancel out and the new face
    // stands upright.
    if (!flipRunning() && v == 0.0) {
        p.fillRect(box, bg);
        paintFace(p, box, _lastPencil, *_data);
        return;
    }
    static const QEasingCurve curve = easeInOut();
    const double angle = curve.valueForProgress(std::clamp(v, 0.0, 1.0)) * std::numbers::pi;
    // Fills the part of the box that the narrowing face uncovers.
    p.fillRect(box, AppTheme::groupBorder());
    // A turn about the vertical axis with perspective: x' = x cos / w, y' = y / w
    // with w = 1 - 0.003 x sin, about the box's centre.
    const double c = std::cos(angle), s = std::sin(angle);
    const QPointF mid = box.center();
    const QTransform turn(c, 0, -0.003 * s, 0, 1, 0, 0, 0, 1);
    // Qt applies the left factor first: centre to the origin, turn, then back.
    p.setTransform(QTransform::fromTranslate(-mid.x(), -mid.y()) * turn * QTransform::fromTranslate(mid.x(), mid.y()));
    p.fillRect(box, bg);
    // At a quarter turn the cosine is 0 and the face has no width, so the change from old to new
    // is not seen.
    if (angle <= std::numbers::pi / 2) {
        paintFace(p, box, _previousPencil, *_data);
    } else {
        // Mirrored, so that the second turn reads normally.
        p.setTransform(QTransform::fromTranslate(-mid.x(), 0) * QTransform::fromScale(-1, 1) *
                           QTransform::fromTranslate(mid.x(), 0) * p.transform());
        paintFace(p, box, _lastPencil, *_data);
    }
}

void CellWidget::mousePressEvent(QMouseEvent* e) {
    // A middle press clears the flag, so its release does nothing.
    _pressed = e->button() == Qt::LeftButton || e->button() == Qt::RightButton;
    e->accept();
}

void CellWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (!_pressed) return;
    _pressed = false;
    // Letting go outside the cell calls the gesture off.
    if (!rect().contains(e->position().toPoint())) return;
    // The toggle as drawn before this gesture: the select below rebuilds the grid.
    const auto toggle = onToggleCandidates;
    const auto select = onSelect;
    if (e->button() == Qt::LeftButton) {
        // A left click selects an unselected cell and toggles pencil mode on a selected one; a
        // right click does both in one go, selecting first.
        if (_props.selected) {
            if (toggle) toggle();
        } else if (select) {
            select();
        }
    } else if (e->button() == Qt::RightButton) {
        if (!_props.selected && select) select();
        if (toggle) toggle();
    }
    e->accept();
}

// ---- progress dots ----

QColor dotColor(int i, int clues, int filled) {
    if (i < clues) return AppTheme::groupBorder();
    if (i < clues + filled) {
        // All filled dots share one shade that brightens with the whole board. With 30 clues and
        // 15 filled, dots 30 to 44 get t = 45 / 81, about 0.56, and dots from 45 on are empty.
        const double t = std::clamp((clues + filled) / 81.0, 0.0, 1.0);
        return CellWidget::blend(AppTheme::progressDim(), AppTheme::progressBright(), t);
    }
    return AppTheme::progressEmpty();
}

DotProgress::DotProgress(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(20);
}

void DotProgress::setCounts(int clues, int filled) {
    if (clues == _clues && filled == _filled) return;
    _clues = clues;
    _filled = filled;
    update();
}

void DotProgress::paintEvent(QPaintEvent*) {
    const double w = width(), h = height();
    // The 24 px are eight gaps of 3 px, one after every ninth dot but the last. At width 267, d is
    // 3 and dot 9 is centred at 1.5 + 27 + 3 = 31.5. A width of 24 or less draws nothing.
    const double d = (w - 24.0) / 81.0;
    if (d <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 81; ++i) {
        p.setBrush(dotColor(i, _clues, _filled));
        const double x = d / 2 + i * d + 3.0 * (i / 9);
        p.drawEllipse(QPointF(x, h / 2), 0.38 * d, 0.38 * d);
    }
}

DotProgressGrid::DotProgressGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Expanding);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void DotProgressGrid::setCounts(int clues, int filled) {
    if (clues == _clues && filled == _filled) return;
    _clues = clues;
    _filled = filled;
    update();
}

void DotProgressGrid::paintEvent(QPaintEvent*) {
    // A square as large as the place allows, centred.
    const double side = std::min(width(), height());
    if (side <= 0) return;
    const double cw = side / 9.0;
    // Half the spare room goes to each side: 200 by 180 gives a side of 180, an origin of (10, 0)
    // and cells of 20, with dot 40 at the centre.
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 81; ++i) {
        p.setBrush(dotColor(i, _clues, _filled));
        p.drawEllipse(origin + QPointF(((i % 9) + 0.5) * cw, ((i / 9) + 0.5) * cw), 0.35 * cw, 0.35 * cw);
    }
}

/*
 * Draws the editor's small widgets by hand: line glyphs, an on/off switch, palette buttons, the
 * source picture's panel and a full page to zoom into it. The widgets hold only what they show,
 * repaint when it changes and report clicks by signal, leaving the reaction to their owner.
 * `SourcePanel` decodes its picture once and caches a scaled copy for painting. `SourceImagePage`
 * puts a `ZoomView` under its own bar, and there the wheel and dragging both end in `clampPan`,
 * which keeps the picture in view.
 */
#include "screens/editor/EditorParts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "screens/photo/CropGeometry.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"

namespace editorglyph {

// Draws a glyph centred in `box`, with sizes as fractions of the shorter side so that it scales.
// The painter is saved and restored because callers go on drawing with it.
void paint(QPainter& p, const QRectF& box, Glyph glyph, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    // A tenth of the size, but not below 1.5: a 20 pixel glyph gets a pen of 2, a 12 pixel one 1.5
    // instead of 1.2.
    QPen pen(colour, std::max(1.5, s / 10));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case Glyph::dotInCircle:
            p.drawEllipse(c, s * 0.38, s * 0.38);
            p.setBrush(colour);
            p.drawEllipse(c, s * 0.12, s * 0.12);
            break;
        case Glyph::backspace: {
            QPainterPath path;
            const double w = s * 0.9, h = s * 0.6, l = c.x() - w / 2, t = c.y() - h / 2;
            path.moveTo(l, c.y());
            path.lineTo(l + w * 0.3, t);
            path.lineTo(l + w, t);
            path.lineTo(l + w, t + h);
            path.lineTo(l + w * 0.3, t + h);
            path.closeSubpath();
            p.drawPath(path);
            // The cross sits at 62 percent of the width, in the straight part of the key, clear of
            // the point that takes up the left 30 percent.
            const QPointF x(l + w * 0.62, c.y());
            const double d = h * 0.22;
            p.drawLine(x + QPointF(-d, -d), x + QPointF(d, d));
            p.drawLine(x + QPointF(-d, d), x + QPointF(d, -d));
            break;
        }
        case Glyph::blocked:
            p.drawEllipse(c, s * 0.4, s * 0.4);
            p.drawLine(c + QPointF(-s * 0.28, -s * 0.28), c + QPointF(s * 0.28, s * 0.28));
            break;
        case Glyph::check: {
            QPainterPath path;
            path.moveTo(c + QPointF(-s * 0.35, 0));
            path.lineTo(c + QPointF(-s * 0.1, s * 0.25));
            path.lineTo(c + QPointF(s * 0.38, -s * 0.3));
            p.drawPath(path);
            break;
        }
        case Glyph::palette:
            p.drawEllipse(c, s * 0.42, s * 0.38);
            p.setBrush(colour);
            // Offsets from the centre as fractions of the size: at 20 pixels, -0.18 is 3.6 pixels
            // to the left.
            for (const QPointF d : {QPointF(-0.18, -0.12), QPointF(0.05, -0.22), QPointF(0.22, -0.05)})
                p.drawEllipse(c + d * s, s * 0.05, s * 0.05);
            break;
        case Glyph::none: break;
    }
    p.restore();
}

}  // namespace editorglyph

// ---- switch ----

EditorToggle::EditorToggle(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    // Without this a click would not change `isChecked()`, which the painting reads.
    setCheckable(true);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measured in bold because `paintEvent` draws in bold; a plain font would give too little room.
// The width is the text plus 56, and the track covers 8 to 44 of those, so this sum and the
// track's position must change together.
QSize EditorToggle::sizeHint() const {
    QFont f = font();
    f.setBold(true);
    return {QFontMetrics(f).horizontalAdvance(text()) + 8 + 40 + 8, 40};
}

void EditorToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const QColor fg = palette().color(QPalette::WindowText);
    p.setPen(fg);
    const int tw = QFontMetrics(f).horizontalAdvance(text());
    p.drawText(QRect(0, 0, tw + 4, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    const QRectF track(tw + 8, height() / 2.0 - 9, 36, 18);
    QColor on = AppTheme::winGold();
    QColor trackColour = isChecked() ? on : QColor(255, 255, 255, 90);
    // Replaces the alpha of either track colour, so a disabled switch looks faint whether on or
    // off.
    if (!isEnabled()) trackColour.setAlphaF(0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColour);
    p.drawRoundedRect(track, 9, 9);
    p.setBrush(Qt::white);
    // The knob's centre stays 9 from the track's end, the radius of its rounding, and a knob
    // radius of 7 leaves a rim of 2. `QRectF::right()` is the true edge, so no extra pixel is
    // needed as with `QRect`.
    const double knobX = isChecked() ? track.right() - 9 : track.left() + 9;
    p.drawEllipse(QPointF(knobX, track.center().y()), 7, 7);
    // The switch is painted without the style's help, so keyboard focus has to be drawn here. The
    // outline extends one pixel past the rectangle's size, hence the extra pixel taken off right
    // and bottom: at height 40 it runs from row 4 to row 35.
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(fg, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 4, -1, -5));
    }
}

// ---- chips and swatches ----

PaletteButton::PaletteButton(QSize size, QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
}

// Sets the whole look in one call, so nothing is left over from an earlier use of the button, and
// asks for one repaint.
void PaletteButton::set(const QColor& fill, const QString& label, editorglyph::Glyph glyph, const QString& count,
                        const QColor& countColour, bool countBold, bool selected, bool dimmed, editorglyph::Glyph mark) {
    _fill = fill;
    _label = label;
    _glyph = glyph;
    _count = count;
    _countColour = countColour;
    _countBold = countBold;
    _selected = selected;
    _dimmed = dimmed;
    _mark = mark;
    update();
}

void PaletteButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity holds for all that is drawn next, until the mark resets it.
    if (_dimmed) p.setOpacity(0.35);
    const double bw = _selected ? 3 : 1;
    // A pen is centred on its path, so the frame is moved in by half its width: 1.5 for a selected
    // button, 0.5 otherwise. Without that the outer half would be cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setBrush(_fill);
    p.setPen(QPen(_selected ? AppTheme::userText() : AppTheme::gridLine(), bw));
    p.drawRoundedRect(r, 8, 8);
    const bool withCount = !_count.isEmpty();
    // A count below pushes the glyph or label into the upper 60 percent; without one they are
    // centred in the whole button.
    const QRectF top = withCount ? QRectF(0, 2, width(), height() * 0.6) : QRectF(rect());
    // A glyph takes the place of the label when both are set.
    if (_glyph != editorglyph::Glyph::none) {
        const double s = std::min(top.height(), 22.0);
        editorglyph::paint(p, QRectF(top.center().x() - s / 2, top.center().y() - s / 2, s, s), _glyph,
                           AppTheme::clueText());
    } else if (!_label.isEmpty()) {
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(17);
        p.setFont(f);
        p.setPen(AppTheme::clueText());
        p.drawText(top, Qt::AlignCenter, _label);
    }
    if (withCount) {
        QFont f = font();
        f.setBold(_countBold);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(_countColour);
        p.drawText(QRectF(0, height() * 0.58, width(), height() * 0.4), Qt::AlignHCenter | Qt::AlignTop, _count);
    }
    if (_mark != editorglyph::Glyph::none) {
        // Back to full opacity, so a mark such as the blocked sign stands out on a dimmed button.
        p.setOpacity(1.0);
        const QColor c = _mark == editorglyph::Glyph::blocked ? AppTheme::errorText() : AppTheme::userText();
        editorglyph::paint(p, QRectF(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20), _mark, c);
    }
}

// ---- picture panel ----

SourcePanel::SourcePanel(QWidget* parent) : QWidget(parent), _attach(new QPushButton(this)) {
    setObjectName(QStringLiteral("sourcePanel"));
    _attach->setObjectName(QStringLiteral("attachButton"));
    connect(_attach, &QAbstractButton::clicked, this, &SourcePanel::attachRequested);
    // The icon is made in a theme colour and does not follow a palette change by itself, so it is
    // made again. The signal comes only on a change, which is why the first icon is set separately
    // below.
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, [this] {
        _attach->setIcon(AppIcons::icon(QStringLiteral("image"), AppTheme::userText(), 20));
        update();
    });
    _attach->setIcon(AppIcons::icon(QStringLiteral("image"), AppTheme::userText(), 20));
}

void SourcePanel::retranslate(const QString& attachText, const QString& caption) {
    _attach->setText(attachText);
    _caption = caption;
    _attach->adjustSize();
    // New text changes the button's width while the panel keeps its size, so no resize event would
    // come to centre it again. The handler ignores its argument, which makes null acceptable.
    resizeEvent(nullptr);
    update();
}

void SourcePanel::setPicture(const std::optional<QByteArray>& bytes) {
    // The same bytes again would mean decoding a whole photo for nothing.
    if (bytes == _bytes) return;
    _bytes = bytes;
    // Read as the crop screen reads it: turned by its camera tag, a phone
    // photo bounded in size.
    _image = bytes ? crop::decodePicture(*bytes) : QImage();
    // `paintEvent` compares only sizes, so without this a new picture of the same shape would show
    // the old scaled copy.
    _scaled = QImage();
    // The attach button shows whenever there is no image to draw, including when bytes were given
    // but the decoded image is null.
    _attach->setVisible(_image.isNull());
    update();
}

void SourcePanel::resizeEvent(QResizeEvent*) {
    const QSize hint = _attach->sizeHint();
    _attach->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

// Where the picture is drawn: as large as fits with its proportions kept, centred below the
// caption's strip. In a 208 by 224 panel the area is 200 by 200, so a 400 by 300 picture is halved
// to 200 by 150 and starts at (4, 45). Without a picture or room the result is empty, and clicks
// then hit nothing.
QRectF SourcePanel::pictureRect() const {
    if (_image.isNull()) return {};
    const QRectF area = QRectF(rect()).adjusted(4, 20, -4, -4);
    if (area.width() <= 0 || area.height() <= 0) return {};
    const double s = std::min(area.width() / _image.width(), area.height() / _image.height());
    const QSizeF size(_image.width() * s, _image.height() * s);
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void SourcePanel::paintEvent(QPaintEvent*) {
    if (_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(AppTheme::gridLine());
    p.drawText(QRectF(0, 0, width(), 18), Qt::AlignCenter, _caption);
    const QRectF r = pictureRect();
    // Scaled once per size, smoothly: drawn straight from the photo, a
    // thumbnail's thin grid lines break up.
    const QSize target = (r.size() * devicePixelRatioF()).toSize();
    // The size is in device pixels, so the copy stays sharp on dense screens: 200 by 150 at a
    // ratio of 2 needs 400 by 300.
    if (_scaled.size() != target && !target.isEmpty())
        _scaled = _image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p.drawImage(r, _scaled.isNull() ? _image : _scaled);
    QColor frame = AppTheme::gridLine();
    frame.setAlphaF(0.5);
    p.setPen(QPen(frame, 1));
    p.drawRect(r);
}

void SourcePanel::mouseReleaseEvent(QMouseEvent* event) {
    // Clicks on the caption or the margins do not open the picture.
    if (event->button() == Qt::LeftButton && pictureRect().contains(event->position())) emit openRequested();
}

// ---- zoom view and picture page ----

ZoomView::ZoomView(QImage image, QWidget* parent) : QWidget(parent), _image(std::move(image)) {
    setObjectName(QStringLiteral("zoomView"));
}

// The picture's rectangle in view coordinates. Zoom 1 fits it inside the view, and `_pan` is how
// far its centre lies from the view's centre, in view pixels.
QRectF ZoomView::shown() const {
    if (_image.isNull() || width() <= 0 || height() <= 0) return {};
    const double fit = std::min(double(width()) / _image.width(), double(height()) / _image.height());
    const double s = fit * _zoom;
    const QSizeF size(_image.width() * s, _image.height() * s);
    return QRectF(QPointF(width() / 2.0, height() / 2.0) - QPointF(size.width() / 2, size.height() / 2) + _pan, size);
}

void ZoomView::clampPan() {
    const QRectF r = shown();
    if (r.isEmpty()) return;
    // Keep the picture covering the view where it is larger than the view.
    const double mx = std::max(0.0, (r.width() - width()) / 2), my = std::max(0.0, (r.height() - height()) / 2);
    _pan.setX(std::clamp(_pan.x(), -mx, mx));
    _pan.setY(std::clamp(_pan.y(), -my, my));
}

void ZoomView::setZoom(double zoom, QPointF at) {
    // The limited value must be the one used below: once the zoom is at a limit, the ratio is 1
    // and the wheel no longer moves the picture.
    const double z = std::clamp(zoom, 1.0, 8.0);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // Keep the point under `at` in place.
    _pan = at - (at - centre - _pan) * (z / _zoom) - centre;
    // Set after the pan, which needs the old zoom, and before `clampPan`, which reads the new one.
    // With the centre at 200, the pointer at 300 and zoom going from 1 to 2, the pan becomes -100:
    // the point that was 100 from the picture's centre is now 200 from it, still at 300.
    _zoom = z;
    clampPan();
    update();
}

void ZoomView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(shown(), _image);
}

void ZoomView::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units. Using it as an exponent makes two notches in 1.25 squared, about
    // 1.56, and two notches out bring the same zoom back; finer devices give fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    setZoom(_zoom * std::pow(1.25, steps), event->position());
}

void ZoomView::mousePressEvent(QMouseEvent* event) { _last = event->position(); }

void ZoomView::mouseMoveEvent(QMouseEvent* event) {
    _pan += event->position() - _last;
    // Each move adds only the distance since the last one. Without this the whole way from the
    // press would be added again every time.
    _last = event->position();
    clampPan();
    update();
}

SourceImagePage::SourceImagePage(const QImage& image, const QString& title, QWidget* parent)
    : QWidget(parent), _view(new ZoomView(image, this)) {
    setObjectName(QStringLiteral("sourceImagePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A black bar in place of the scheme's app bar: the page is all black.
    auto* bar = new QWidget(this);
    // Takes the app bar's height, so the page lines up with the other screens.
    bar->setFixedHeight(AppBar::kHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    auto* close = AppBar::iconButton(QStringLiteral("close"), title);
    close->setObjectName(QStringLiteral("closeSourceImage"));
    row->addWidget(close);
    auto* label = new QLabel(title);
    // The theme's text colour might not show on black, so the label gets white.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    QFont f = label->font();
    f.setPixelSize(20);
    label->setFont(f);
    row->addWidget(label, 1);
    column->addWidget(bar);
    // The stretch gives the view all the height left under the bar.
    column->addWidget(_view, 1);
    // The page does not close itself; its owner does so on this signal.
    connect(close, &QAbstractButton::clicked, this, &SourceImagePage::closeRequested);
}

void SourceImagePage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // `ZoomView` paints nothing but the picture, so this black shows around it and behind the bar.
    p.fillRect(rect(), Qt::black);
}

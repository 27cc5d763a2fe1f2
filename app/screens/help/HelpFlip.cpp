/*
 * Draws a page turn as an overlay on another widget. start() raises the overlay and animates
 * _value between 0 and 1, repainting at each step, and paintEvent turns that value into an angle
 * and draws the plain panel or the picture. Mouse events pass through, and the overlay deletes
 * itself when the animation finishes.
 */
#include "screens/help/HelpFlip.h"

#include <QEasingCurve>
#include <QPainter>
#include <QTransform>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

#include "theme/AppTheme.h"

HelpFlip::HelpFlip(QWidget* over, const QPixmap& to) : QWidget(over), _to(to) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(over->rect());
}

HelpFlip* HelpFlip::start(QWidget* over, const QPixmap& to, bool forward) {
    auto* flip = new HelpFlip(over, to);
    flip->_value = forward ? 0.0 : 1.0;
    flip->show();
    flip->raise();
    auto* animation = new QVariantAnimation(flip);
    animation->setDuration(kDurationMs);
    animation->setStartValue(forward ? 0.0 : 1.0);
    animation->setEndValue(forward ? 1.0 : 0.0);
    connect(animation, &QVariantAnimation::valueChanged, flip, [flip](const QVariant& v) {
        flip->_value = v.toReal();
        flip->update();
    });
    connect(animation, &QVariantAnimation::finished, flip, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return flip;
}

qreal HelpFlip::angleAt(qreal v) {
    // Easing is slow at both ends: 0.25 gives 4 * 0.25^3 = 0.0625 of pi, about 11 degrees, while
    // 0.5 gives a quarter turn, where paintEvent changes sides.
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(std::clamp(v, 0.0, 1.0)) * std::numbers::pi;
}

void HelpFlip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), AppTheme::groupBorder());
    const qreal a = angleAt(_value);
    const bool pageSide = a >= std::numbers::pi / 2;
    // Past the half, pi is taken off so the picture comes in from -90 to 0 degrees; at the full
    // angle the cosine would be negative and mirror it.
    const qreal turn = pageSide ? a - std::numbers::pi : a;
    // A turn about the vertical axis through the centre, seen with perspective:
    // x' = x cos, depth z = x sin, w = 1 + 0.0008 z.
    const qreal cx = width() / 2.0, cy = height() / 2.0;
    const qreal c = std::cos(turn), s = std::sin(turn);
    const QTransform rotate(c, 0, 0.0008 * s, 0, 1, 0, 0, 0, 1);
    const QTransform t = QTransform::fromTranslate(-cx, -cy) * rotate * QTransform::fromTranslate(cx, cy);
    p.setTransform(t);
    if (pageSide) p.drawPixmap(rect(), _to);
    else p.fillRect(rect(), AppTheme::bg());
}

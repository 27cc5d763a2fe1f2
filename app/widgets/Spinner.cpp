/*
 * Turns a three-quarter arc by 30 degrees every 50 ms, a full turn in 600 ms, with a timer that
 * runs only while the widget is shown.
 */
#include "widgets/Spinner.h"

#include <QPainter>
#include <QTimer>

#include "theme/AppTheme.h"

Spinner::Spinner(int size, qreal stroke, QColor colour, QWidget* parent)
    : QWidget(parent), _stroke(stroke), _colour(colour), _timer(new QTimer(this)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _timer->setInterval(50);
    connect(_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + 30) % 360;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_colour.isValid() ? _colour : AppTheme::groupBorder(), _stroke, Qt::SolidLine, Qt::RoundCap));
    const qreal m = _stroke / 2 + 0.5;
    // Qt counts sixteenths of a degree anticlockwise, so the negative start turns the arc
    // clockwise.
    p.drawArc(QRectF(rect()).adjusted(m, m, -m, -m), -_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent*) { _timer->start(); }
void Spinner::hideEvent(QHideEvent*) { _timer->stop(); }

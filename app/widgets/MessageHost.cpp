/*
 * Draws one rounded bar near the bottom of its parent window and hides it when a single-shot timer
 * runs out. show() sets the text first, because place() derives the bar's height from it; a resize
 * of the window, seen through an event filter, places the bar again.
 */
#include "widgets/MessageHost.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "theme/AppTheme.h"

MessageHost::MessageHost(QWidget* window) : QWidget(window), _label(new QLabel(this)), _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("messageHost"));
    _label->setWordWrap(true);
    _label->setStyleSheet(QStringLiteral("color: white;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(_label);
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &MessageHost::dismiss);
    window->installEventFilter(this);
    // Hidden explicitly, so that showing the window does not bring up an empty bar with it.
    QWidget::hide();
}

MessageHost* MessageHost::of(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    return window ? window->findChild<MessageHost*>(QStringLiteral("messageHost"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void MessageHost::show(const QString& text, int durationMs, Style style) {
    _style = style;
    _label->setText(text);
    place();
    QWidget::show();
    raise();
    // Starting a running timer restarts it, so a new message gets its full time whatever was left
    // of the one before.
    _timer->start(std::max(0, durationMs));
    update();
}

void MessageHost::dismiss() {
    _timer->stop();
    QWidget::hide();
}

QString MessageHost::text() const { return isVisible() ? _label->text() : QString(); }

void MessageHost::place() {
    QWidget* window = parentWidget();
    if (!window) return;
    const int margin = 12;
    const int width = std::max(0, std::min(window->width() - 2 * margin, 560));
    // The 32 and 28 are the layout's horizontal and vertical margins: a window 400 wide gives a
    // bar 376 wide and a label measured at 344.
    const int height = std::max(48, _label->heightForWidth(std::max(1, width - 32)) + 28);
    setGeometry((window->width() - width) / 2, std::max(0, window->height() - height - margin), width, height);
}

bool MessageHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
    return QWidget::eventFilter(watched, event);
}

void MessageHost::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_style == Style::error ? AppTheme::hintRed() : QColor(0x32, 0x32, 0x32));
    p.drawRoundedRect(rect(), 6, 6);
}

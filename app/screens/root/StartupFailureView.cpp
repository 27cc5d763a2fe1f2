/*
 * Shows one centred, word-wrapped message on a plain themed background, with the label itself
 * holding the text that message() returns.
 */
#include "screens/root/StartupFailureView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "theme/AppTheme.h"

StartupFailureView::StartupFailureView(const QString& message, QWidget* parent)
    : QWidget(parent), _label(new QLabel(message, this)) {
    setObjectName(QStringLiteral("startupFailure"));
    _label->setWordWrap(true);
    _label->setAlignment(Qt::AlignCenter);
    // Lets the player select the text with the mouse, for example to copy the error into a
    // message.
    _label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _label->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(AppTheme::clueText().name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->addWidget(_label);
}

QString StartupFailureView::message() const { return _label->text(); }

void StartupFailureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A plain QWidget subclass paints no themed ground by itself, so the whole area is filled
    // here.
    p.fillRect(rect(), AppTheme::bg());
}

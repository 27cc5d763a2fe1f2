/*
 * Lays out an icon beside a wrapping text once; set() then replaces icon, text and colour
 * together.
 */
#include "screens/import/VerdictRow.h"

#include <QHBoxLayout>
#include <QLabel>

#include "theme/AppIcons.h"

VerdictRow::VerdictRow(QWidget* parent) : QWidget(parent), _icon(new QLabel(this)), _text(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    _icon->setFixedSize(18, 18);
    _text->setWordWrap(true);
    // Top alignment keeps the icon at the first line when the text wraps.
    row->addWidget(_icon, 0, Qt::AlignTop);
    row->addWidget(_text, 1);
}

void VerdictRow::set(const QString& icon, const QColor& colour, const QString& text) {
    // The colour is drawn into the pixmap, so a new colour needs another set().
    _icon->setPixmap(AppIcons::pixmap(icon, colour, 18, devicePixelRatioF()));
    _text->setText(text);
    _text->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
}

QString VerdictRow::text() const { return _text->text(); }

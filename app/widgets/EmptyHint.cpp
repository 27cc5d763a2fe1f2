/*
 * Builds a centred column once, then colours it in applyColours, which runs at construction and
 * again on each palette change.
 */
#include "widgets/EmptyHint.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "theme/AppIcons.h"
#include "theme/AppTheme.h"

EmptyHint::EmptyHint(const QString& title, const QString& subtitle, QPushButton* action, QWidget* parent)
    : QWidget(parent), _icon(new QLabel(this)), _title(new QLabel(title, this)), _subtitle(new QLabel(subtitle, this)) {
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(_icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    QFont f = _title->font();
    f.setPixelSize(18);
    _title->setFont(f);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    column->addWidget(_title);
    _subtitle->setAlignment(Qt::AlignCenter);
    _subtitle->setWordWrap(true);
    // An empty subtitle stays out of the column, so it leaves no gap, but the label still exists
    // because applyColours styles it.
    if (!subtitle.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(_subtitle);
    } else {
        _subtitle->hide();
    }
    if (action) {
        // The hint becomes the button's parent and so deletes it along with itself.
        action->setParent(this);
        column->addSpacing(16);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    applyColours();
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &EmptyHint::applyColours);
}

void EmptyHint::setTitle(const QString& title) { _title->setText(title); }

void EmptyHint::applyColours() {
    // The colour is part of the pixmap, so a palette change needs a new one, made for the screen's
    // pixel ratio.
    _icon->setPixmap(AppIcons::pixmap(QStringLiteral("grid_4x4"), AppTheme::gridLine(), 72, devicePixelRatioF()));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::clueText().name()));
    _subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::secondaryText().name()));
}

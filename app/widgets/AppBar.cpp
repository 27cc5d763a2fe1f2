/*
 * Lays out a bar of fixed height in a single row and paints its ground. The row holds the leading
 * widget if there is one, a spacer, the title and then the actions, and the setters rely on this
 * order for their insert positions. Buttons made by iconButton are fitted to the bar's width when
 * it is resized and when a child is polished.
 */
#include "widgets/AppBar.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "theme/AppIcons.h"
#include "theme/AppTheme.h"

AppBar::AppBar(QWidget* parent) : QWidget(parent), _row(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _row->setContentsMargins(4, 0, 4, 0);
    _row->setSpacing(0);
    _row->addSpacing(12);  // before the title when there is no leading button
    _actionsAt = _row->count();
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, qOverload<>(&QWidget::update));
}

// The bar owns the leading widget: the previous one is deleted at once, which also takes it out of
// the layout. Null leaves the bar without one.
void AppBar::setLeading(QWidget* widget) {
    const bool had = _leading != nullptr;
    delete _leading;
    _leading = widget;
    if (widget) _row->insertWidget(0, widget);
    // Without a leading button the title keeps 12 pixels from the edge; with one, 0.
    if (had != (widget != nullptr)) {
        // The spacer sits at index 1 behind a leading widget, otherwise at 0.
        if (QLayoutItem* gap = _row->itemAt(widget ? 1 : 0); gap && gap->spacerItem())
            gap->spacerItem()->changeSize(widget ? 0 : 12, 0);
    }
}

void AppBar::setTitleWidget(QWidget* widget) {
    if (_title) delete _title;
    _title = widget;
    if (!widget) return;
    widget->setMinimumWidth(0);
    // The title's preferred width is ignored, so a long title gives way to the buttons and takes
    // only the space left over.
    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // After the leading button (when there is one) and the spacing before the title.
    _row->insertWidget(_leading ? 2 : 1, widget, 1);
}

void AppBar::addAction(QWidget* widget) { _row->addWidget(widget); }

QToolButton* AppBar::iconButton(const QString& icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(AppIcons::icon(icon, Qt::white, 24));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(kIconWidth, 48);
    // The mark fitIconButtons looks for; a widget without it keeps its own width.
    button->setProperty("appBarIcon", true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void AppBar::setBackground(const QColor& colour) {
    _background = colour;
    update();
}

void AppBar::fitIconButtons() {
    // A bar 479 pixels wide gets buttons of 40, one of 480 gets 48.
    const int w = width() < kNarrowBar ? kNarrowIconWidth : kIconWidth;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->property("appBarIcon").toBool() && child->width() != w) child->setFixedWidth(w);
}

void AppBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitIconButtons();
}

void AppBar::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // A button added to a bar already laid out takes the bar's width at once.
    if (event->type() == QEvent::ChildPolished) fitIconButtons();
}

void AppBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A colour from setBackground outlasts scheme changes; otherwise the scheme's colour is looked
    // up at each paint, so a repaint is enough to follow a change.
    p.fillRect(rect(), _background.value_or(AppTheme::appBarBg()));
}

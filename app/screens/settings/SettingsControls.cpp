#include "screens/settings/SettingsControls.h"

#include <algorithm>
#include <vector>

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include "theme/AppTheme.h"

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor on = AppTheme::isDark() ? AppTheme::progressBright() : AppTheme::appBarBg();
    const QColor off = AppTheme::isDark() ? QColor(0x5A, 0x5A, 0x5A) : QColor(0xBD, 0xBD, 0xBD);
    const QColor track = isChecked() ? on : off;
    const QRectF box(4, 6, width() - 8, height() - 12);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const qreal r = box.height() / 2 + 2;
    const qreal x = isChecked() ? box.right() - r + 2 : box.left() + r - 2;
    p.setBrush(QColor(Qt::white));
    p.setPen(QPen(QColor(0, 0, 0, 60), 0.5));
    p.drawEllipse(QPointF(x, height() / 2.0), r - 2, r - 2);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(on, 1, Qt::DotLine));
        p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 8, 8);
    }
}

SegmentedChoice::SegmentedChoice(QWidget* parent)
    : QScrollArea(parent), _row(new QWidget), _layout(new QHBoxLayout(_row)), _group(new QButtonGroup(this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row takes the viewport's width when it fits and scrolls when it does not.
    setWidgetResizable(true);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    setWidget(_row);
    _row->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    _layout->addStretch(1);
    _group->setExclusive(true);
    connect(_group, &QButtonGroup::idClicked, this, &SegmentedChoice::chosen);
}

void SegmentedChoice::setSegments(const QStringList& labels) {
    for (int i = 0; i < labels.size(); ++i) {
        QToolButton* button;
        if (i < count()) {
            button = static_cast<QToolButton*>(_buttons[static_cast<size_t>(i)]);
        } else {
            button = new QToolButton(_row);
            button->setCheckable(true);
            button->setObjectName(QStringLiteral("segment"));
            button->setMinimumHeight(36);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            _group->addButton(button, i);
            _layout->insertWidget(count(), button);
            _buttons.push_back(button);
        }
        button->setText(labels[i]);
        button->setProperty("first", i == 0);
        button->setProperty("last", i == labels.size() - 1);
    }
    // New texts are measured at the usual padding first.
    setTight(false);
    _row->adjustSize();
    fitHeight();
}

void SegmentedChoice::setTight(bool tight) {
    for (QAbstractButton* b : _buttons) {
        if (b->property("tight").toBool() == tight) continue;
        b->setProperty("tight", tight);  // less padding beside the text
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

void SegmentedChoice::fitHeight() {
    // Measured from the segments themselves, once their style is applied: the
    // row's own hint can be asked before that and comes out too short.
    const bool wasTight = !_buttons.empty() && _buttons.front()->property("tight").toBool();
    int height = 0, natural = 0, tightest = 0, tightSum = 0;
    std::vector<int> tightWidths;
    for (QAbstractButton* b : _buttons) {
        b->ensurePolished();
        b->setMinimumWidth(0);
        b->setMaximumWidth(QWIDGETSIZE_MAX);
        const QSize hint = b->sizeHint().expandedTo(b->minimumSizeHint());
        height = std::max({height, hint.height(), b->minimumHeight()});
        natural += hint.width();
        const int tight = b->fontMetrics().horizontalAdvance(b->text()) + kTightPadding;
        tightWidths.push_back(tight);
        tightest = std::max(tightest, tight);
        tightSum += tight;
    }
    // The width at the usual padding is known only while the segments have it.
    if (wasTight) natural = _naturalWidth;
    else _naturalWidth = natural;
    const int room = maximumViewportSize().width();
    const int n = count();
    // Too wide at their natural size: the segments share the row evenly when
    // their texts fit that way, else each takes its own text's width and an
    // even part of what is left; they scroll only when even that is too narrow.
    const bool even = n > 0 && natural > room && tightest * n <= room;
    const bool ownWidths = n > 0 && natural > room && !even && tightSum <= room;
    setTight(even || ownWidths);
    if (even)
        for (QAbstractButton* b : _buttons) b->setFixedWidth(room / n);
    if (ownWidths)
        for (int i = 0; i < n; ++i) _buttons[static_cast<size_t>(i)]->setFixedWidth(tightWidths[static_cast<size_t>(i)] + (room - tightSum) / n);
    const bool scrolls = natural > room && !even && !ownWidths;
    setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int bar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    // The row keeps the segments' height: left taller from an earlier fit
    // with a scroll bar, it would centre them below the view's edge.
    _row->setFixedHeight(height);
    setFixedHeight(height + bar);
}

void SegmentedChoice::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    fitHeight();
}

void SegmentedChoice::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitHeight();
}

bool SegmentedChoice::event(QEvent* event) {
    const bool handled = QScrollArea::event(event);
    // A new style sheet changes the segments' sizes.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish) fitHeight();
    return handled;
}

void SegmentedChoice::setCurrent(int index) {
    if (index >= 0 && index < count()) _buttons[static_cast<size_t>(index)]->setChecked(true);
}

int SegmentedChoice::current() const { return _group->checkedId(); }

QAbstractButton* SegmentedChoice::segment(int index) const {
    return index >= 0 && index < count() ? _buttons[static_cast<size_t>(index)] : nullptr;
}

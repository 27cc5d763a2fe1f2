#include "screens/settings/SettingsControls.h"

#include <QButtonGroup>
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
    const QColor track = isChecked() ? on : palette().color(QPalette::Mid);
    const QRectF box(4, 6, width() - 8, height() - 12);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const qreal r = box.height() / 2 + 2;
    const qreal x = isChecked() ? box.right() - r + 2 : box.left() + r - 2;
    p.setBrush(isChecked() ? QColor(Qt::white) : palette().color(QPalette::Light));
    p.setPen(QPen(palette().color(QPalette::Shadow), 0.5));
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
    setWidgetResizable(false);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    setWidget(_row);
    _row->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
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
            _layout->addWidget(button);
            _buttons.push_back(button);
        }
        button->setText(labels[i]);
        button->setProperty("first", i == 0);
        button->setProperty("last", i == labels.size() - 1);
    }
    _row->adjustSize();
    fitHeight();
}

void SegmentedChoice::fitHeight() {
    // Room for the sideways scroll bar only when the segments do not fit.
    const bool scrolls = _row->sizeHint().width() > width();
    const int bar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    setFixedHeight(_row->sizeHint().height() + bar);
}

void SegmentedChoice::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitHeight();
}

void SegmentedChoice::setCurrent(int index) {
    if (index >= 0 && index < count()) _buttons[static_cast<size_t>(index)]->setChecked(true);
}

int SegmentedChoice::current() const { return _group->checkedId(); }

QAbstractButton* SegmentedChoice::segment(int index) const {
    return index >= 0 && index < count() ? _buttons[static_cast<size_t>(index)] : nullptr;
}

#include "screens/import/ScreenBits.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QToolButton>

#include "widgets/AppBar.h"
#include "widgets/PageStack.h"

namespace importscreens {

PageStack* stackOf(QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w)) return stack;
    return nullptr;
}

AppBar* backBar(QWidget* page, QLabel** title, QToolButton** back) {
    auto* bar = new AppBar(page);
    QToolButton* button = AppBar::iconButton(QStringLiteral("arrow_back"), QString(), bar);
    QObject::connect(button, &QToolButton::clicked, page, [page] {
        if (PageStack* stack = stackOf(page)) {
            if (stack->top() == page) stack->pop();
        }
    });
    // Esc, Alt+Left and the mouse's back button go back too; the button is for
    // the pointer and does not take the keyboard focus from the page.
    button->setFocusPolicy(Qt::NoFocus);
    bar->setLeading(button);
    auto* label = new QLabel(bar);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: 500;"));
    bar->setTitleWidget(label);
    if (title) *title = label;
    if (back) *back = button;
    return bar;
}

QScrollArea* barAndScroll(QWidget* page, QLabel** title) {
    page->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(backBar(page, title));
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll, 1);
    return scroll;
}

void styleNote(QLabel* label, int pixels, const QString& colour) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    // Pixels, as the heading's size is given: 12 pt would be as large as it.
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(colour).arg(pixels));
}

}  // namespace importscreens

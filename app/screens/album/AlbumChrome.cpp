#include "screens/album/AlbumChrome.h"

#include <QLabel>
#include <QToolButton>

#include "widgets/AppBar.h"
#include "widgets/FittedTitle.h"
#include "widgets/PageStack.h"

namespace albumchrome {

bool popScreen(QWidget* screen) {
    for (QWidget* w = screen ? screen->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w)) return stack->pop();
    return false;
}

QToolButton* backButton(QWidget* screen) {
    auto* button = AppBar::iconButton(QStringLiteral("arrow_back"), QString());
    button->setObjectName(QStringLiteral("backButton"));
    // Esc and Alt+Left go back from the keyboard; the button takes no focus.
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::clicked, screen, [screen] { popScreen(screen); });
    return button;
}

QLabel* titleLabel(QWidget* parent) {
    // A long title (a variant and a level in some languages) goes over two
    // lines rather than running into the actions beside it.
    auto* label = new FittedTitle(parent);
    label->setObjectName(QStringLiteral("screenTitle"));
    QFont f = label->font();
    f.setPixelSize(20);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace albumchrome

/*
 * Opens the settings page from an icon button: a click asks the context for its root page stack,
 * builds a screen with the context's factory and pushes it there.
 */
#include "widgets/SettingsAction.h"

#include "l10n/LocalizationHolder.h"
#include "services/AppContext.h"
#include "theme/AppIcons.h"
#include "widgets/AppBar.h"
#include "widgets/PageStack.h"

SettingsAction::SettingsAction(AppContext& context, bool fromHelp, QWidget* parent)
    : QToolButton(parent), _context(context), _fromHelp(fromHelp) {
    setAutoRaise(true);
    setIcon(AppIcons::icon(QStringLiteral("settings"), Qt::white, 24));
    setIconSize(QSize(24, 24));
    setFixedSize(AppBar::kIconWidth, 48);
    setProperty("appBarIcon", true);  // narrower on a phone-width bar, as the other icons
    setFocusPolicy(Qt::TabFocus);
    // Without a settings screen in this build the button cannot lead anywhere.
    setEnabled(static_cast<bool>(_context.parts().settingsScreen));
    retranslate();
    connect(&_context.localization(), &LocalizationHolder::changed, this, &SettingsAction::retranslate);
    // The stack is looked up at each click, and a missing stack, factory or screen means nothing
    // happens. push takes ownership of the screen.
    connect(this, &QToolButton::clicked, this, [this] {
        auto* root = qobject_cast<PageStack*>(_context.rootStack());
        if (!root || !_context.parts().settingsScreen) return;
        if (QWidget* screen = _context.parts().settingsScreen(_fromHelp)) root->push(screen, QStringLiteral("settings"));
    });
}

void SettingsAction::retranslate() {
    setToolTip(_context.texts().tooltipSettings());
    // The button shows only an icon, so screen readers need the tooltip's text as its name.
    setAccessibleName(toolTip());
}

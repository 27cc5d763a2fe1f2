// The gear button that opens the settings screen above both shells. Screens in
// the split view's album pane leave it out: the game pane has its own.
#pragma once

#include <QToolButton>

class AppContext;

class SettingsAction : public QToolButton {
    Q_OBJECT
public:
    SettingsAction(AppContext& context, bool fromHelp, QWidget* parent = nullptr);

private:
    void retranslate();
    AppContext& _context;
    bool _fromHelp;
};

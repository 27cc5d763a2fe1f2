// The root view: the root page stack (LayoutHost at the bottom, the screens
// outside the album pushed above it), the message host, and the settings that
// reach the whole app (colour scheme, language). Incoming links open the import
// screen.
#pragma once

#include <QPointer>
#include <QWidget>

class AppContext;
class LayoutHost;
class MessageHost;
class PageStack;

class MorvikRoot : public QWidget {
    Q_OBJECT
public:
    explicit MorvikRoot(AppContext& context, QWidget* parent = nullptr);

    PageStack* rootStack() const { return _stack; }
    LayoutHost* layoutHost() const { return _host; }
    MessageHost* messages() const { return _messages; }

    // A link handed to the app (command line or a second launch). Text the
    // importer does not read is ignored; until the root stack can take it the
    // link is tried again once a frame, at most `retries` more times.
    void handleIncomingLink(const QString& text, int retries = 120);

    // Applies the settings that reach the whole app; runs on every settings change.
    void rebuild();

protected:
    // Back keys that reach the window with no page focused go to the root stack.
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppContext& _context;
    PageStack* _stack;
    LayoutHost* _host;
    MessageHost* _messages;
    QPointer<QWidget> _fade;  // the old look fading out after a scheme change
};

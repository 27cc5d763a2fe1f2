// The application object. Exceptions that escape an event handler end in
// notify(): they go to the uncaught-error hook and the event loop goes on.
#pragma once

#include <QApplication>

#include <functional>
#include <optional>

// No Q_OBJECT: it adds no signals, slots or properties.
class MorvikApplication : public QApplication {
public:
    using UncaughtErrorHook = std::function<void(const QString& error, const std::optional<QString>& stack)>;

    MorvikApplication(int& argc, char** argv);
    // Waits for the app's pool tasks before the toolkit's own teardown.
    ~MorvikApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Without a hook an escaping exception is passed on unchanged.
    static void setUncaughtErrorHook(UncaughtErrorHook hook);
};

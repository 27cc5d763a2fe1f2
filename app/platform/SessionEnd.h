// The end of a run that no window event announces: SIGTERM, SIGINT, SIGHUP
// and SIGQUIT (logout, shutdown, a terminal closed), the session manager's
// request to save, and a lost display connection. Each asks the open game to
// be saved at once; the signals then quit the app cleanly.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

class SessionEnd : public QObject {
    Q_OBJECT
public:
    // The one per process; created on first use.
    static SessionEnd& instance();

    // Catches the four signals (a self-pipe read on the UI thread), listens
    // for the session manager and watches for a lost display. Once per
    // process; later calls do nothing.
    void install();

    // What a caught signal does after saveNow(): by default the application
    // quits its event loop. Tests replace it.
    void setQuitAction(std::function<void()> quit);

signals:
    // Save whatever would be lost now. Emitted on the UI thread, directly.
    void saveNow();

private:
    SessionEnd() = default;
    void onSignal();

    QSocketNotifier* _notifier = nullptr;
    std::function<void()> _quit;
    bool _installed = false;
};

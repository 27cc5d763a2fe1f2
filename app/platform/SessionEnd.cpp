#include "platform/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
QtMessageHandler previousHandler = nullptr;

void onUnixSignal(int number) {
    // Only async-signal-safe calls here: one byte down the pipe.
    const char byte = static_cast<char>(number);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// The display server went away: the platform plugin says so in a warning on
// the UI thread and then ends the process without a quit. The save runs
// before that.
void watchForLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("The X11 connection broke")) ||
        message.startsWith(QLatin1String("The Wayland connection broke"))) {
        static bool saving = false;
        if (!saving) {
            saving = true;
            emit SessionEnd::instance().saveNow();
        }
    }
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

SessionEnd& SessionEnd::instance() {
    static SessionEnd* end = new SessionEnd;  // lives for the process, like the signal handlers
    return *end;
}

void SessionEnd::setQuitAction(std::function<void()> quit) { _quit = std::move(quit); }

void SessionEnd::install() {
    if (_installed) return;
    _installed = true;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        _notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(_notifier, &QSocketNotifier::activated, this, &SessionEnd::onSignal);
        struct sigaction action = {};
        action.sa_handler = onUnixSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(number, &action, nullptr);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { emit saveNow(); });
    }
    previousHandler = qInstallMessageHandler(watchForLostDisplay);
}

void SessionEnd::onSignal() {
    char bytes[16];
    bool caught = false;
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) caught = true;
    if (!caught) return;
    emit saveNow();
    if (_quit) _quit();
    else QCoreApplication::quit();
}

// Runs the app's GoogleTest cases inside the app's own application object,
// offscreen unless a platform is asked for (test discovery runs without the
// tests' environment).
#include <QByteArray>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

#include "services/MorvikApplication.h"
#include "theme/BundledFonts.h"

namespace {

// A crash, above all one after the last test passed, prints its stack: a CI
// log is often the only place it is ever seen.
void printStackAndDie(int sig) {
    const char* name = sig == SIGSEGV ? "SIGSEGV" : sig == SIGABRT ? "SIGABRT" : sig == SIGBUS ? "SIGBUS" : "SIGFPE";
    const char head[] = "\n*** app_tests crashed: ";
    (void)!write(STDERR_FILENO, head, sizeof head - 1);
    (void)!write(STDERR_FILENO, name, std::strlen(name));
    (void)!write(STDERR_FILENO, "\n", 1);
    void* frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    std::signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Where a sanitizer already handles a signal, its report is the better one.
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL && !(current.sa_flags & SA_SIGINFO))
            std::signal(sig, printStackAndDie);
    }
    MorvikApplication app(argc, argv);
    // As the app does at start: Japanese screens show glyphs, not boxes.
    loadBundledFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

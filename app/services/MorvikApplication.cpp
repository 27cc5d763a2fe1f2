/*
 * Wraps event delivery in a try block and passes what escapes to one process-wide hook, always
 * without a stack.
 */
#include "services/MorvikApplication.h"

#include <exception>

#include "util/WorkPools.h"

namespace {
MorvikApplication::UncaughtErrorHook& uncaughtHook() {
    static MorvikApplication::UncaughtErrorHook hook;
    return hook;
}
}  // namespace

MorvikApplication::MorvikApplication(int& argc, char** argv) : QApplication(argc, argv) {}

MorvikApplication::~MorvikApplication() { workpools::finishAll(); }

void MorvikApplication::setUncaughtErrorHook(UncaughtErrorHook hook) {
    uncaughtHook() = std::move(hook);
}

bool MorvikApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // A bare throw passes on the same exception object with its full type; throwing e would
        // cut it down to std::exception.
        if (!uncaughtHook()) throw;
        uncaughtHook()(QString::fromUtf8(e.what()), std::nullopt);
    } catch (...) {
        if (!uncaughtHook()) throw;
        uncaughtHook()(QStringLiteral("unknown exception"), std::nullopt);
    }
    // Handled: the error goes no further.
    return true;
}

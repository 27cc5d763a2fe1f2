#include "services/ErrorLogInstall.h"

#include <QDebug>

#include "services/MorvikApplication.h"

namespace {

QtMessageHandler previousHandler = nullptr;
thread_local bool inFrameworkHook = false;

void frameworkHook(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Qt reports its own failures as critical or fatal messages; warnings and
    // debug lines pass through untouched.
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !inFrameworkHook) {
        inFrameworkHook = true;
        std::optional<QString> where;
        if (context.file)
            where = QStringLiteral("%1 (%2:%3)")
                        .arg(QString::fromUtf8(context.function ? context.function : ""),
                             QString::fromUtf8(context.file))
                        .arg(context.line);
        ErrorLog::addFromAnyThread(message, where, QStringLiteral("framework"));
        inFrameworkHook = false;
    }
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

void installErrorLog() {
    static bool installed = false;
    if (installed) return;  // a second install would chain the hook to itself
    installed = true;
    previousHandler = qInstallMessageHandler(frameworkHook);
    MorvikApplication::setUncaughtErrorHook([](const QString& error, const std::optional<QString>& stack) {
        ErrorLog::instance().add(error, stack, QStringLiteral("async"));
    });
}

/*
 * Finds out whether GStreamer's playback element is installed and hands the answer back as a
 * future. The short overload copies the process environment into a map and calls the long one with
 * a real file check. That one searches the plugin directories and returns a finished future on a
 * hit. On a miss it starts a child process whose end settles the future later, so this path needs
 * a running event loop.
 */
#include "platform/AudioProbe.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPromise>

#include <memory>

QStringList gstPluginDirs(const QMap<QString, QString>& environment) {
    QStringList dirs;
    for (const char* name : {"GST_PLUGIN_PATH_1_0", "GST_PLUGIN_PATH", "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH"}) {
        const auto it = environment.find(QString::fromLatin1(name));
        if (it == environment.end()) continue;
        // "/a::/b" adds /a and /b. A directory named twice stays twice, which costs no more than a
        // second file check.
        for (const QString& piece : it->split(u':'))
            if (!piece.isEmpty()) dirs << piece;
    }
    dirs << QStringLiteral("/usr/lib/x86_64-linux-gnu/gstreamer-1.0") << QStringLiteral("/usr/lib/aarch64-linux-gnu/gstreamer-1.0")
         << QStringLiteral("/usr/lib64/gstreamer-1.0") << QStringLiteral("/usr/lib/gstreamer-1.0")
         << QStringLiteral("/usr/local/lib/gstreamer-1.0") << QStringLiteral("/usr/local/lib/x86_64-linux-gnu/gstreamer-1.0");
    return dirs;
}

bool playbinPluginFound(const QStringList& dirs, const std::function<bool(const QString&)>& fileExists) {
    for (const QString& dir : dirs)
        if (fileExists(dir + QStringLiteral("/libgstplayback.so"))) return true;
    return false;
}

QFuture<bool> audioOutputAvailable(const QMap<QString, QString>& environment, const QString& program,
                                   const std::function<bool(const QString&)>& fileExists) {
    // QPromise can be moved but not copied, so it is shared to let the copyable lambda below hold
    // it past this call.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    if (playbinPluginFound(gstPluginDirs(environment), fileExists)) {
        promise->addResult(true);
        promise->finish();
        return future;
    }
    auto* process = new QProcess;
    // A crash raises errorOccurred and then finished. The copies of the lambda share this flag, so
    // the second signal neither adds a second result nor deletes the process twice.
    auto done = std::make_shared<bool>(false);
    auto finish = [promise, process, done](bool ok) {
        if (*done) return;
        *done = true;
        promise->addResult(ok);
        promise->finish();
        // This runs inside one of the process's own signals, where deleting it directly would pull
        // the object away from under its caller.
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, [finish, process](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && code == 0);
        (void)process;
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        // A crash is followed by finished(); a start failure is not.
        if (error == QProcess::FailedToStart || error == QProcess::Crashed) finish(false);
    });
    // Started after both connections are made, so an early start failure still reaches the future.
    process->start(program, {QStringLiteral("--exists"), QStringLiteral("playbin")});
    return future;
}

QFuture<bool> audioOutputAvailable() {
    QMap<QString, QString> env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys()) env.insert(key, system.value(key));
    return audioOutputAvailable(env, QStringLiteral("gst-inspect-1.0"),
                                [](const QString& path) { return QFileInfo::exists(path); });
}

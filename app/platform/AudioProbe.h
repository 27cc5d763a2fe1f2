// Whether sounds can play: the audio player needs GStreamer's playback
// element. The plugin file is looked for in the plugin directories first;
// only when it is not found does "gst-inspect-1.0" decide.
#pragma once

#include <QFuture>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// The directories to search: the plugin path variables in order, each split
// at ":" without empty pieces, then the usual system directories.
QStringList gstPluginDirs(const QMap<QString, QString>& environment);

// True when "<dir>/libgstplayback.so" exists in any of the directories.
bool playbinPluginFound(const QStringList& dirs, const std::function<bool(const QString&)>& fileExists);

// The probe over the process environment. The child process is awaited on
// the event loop, never blocking it. False when it cannot be run.
QFuture<bool> audioOutputAvailable();

// The same probe with the program to run replaceable (for tests).
QFuture<bool> audioOutputAvailable(const QMap<QString, QString>& environment, const QString& program,
                                   const std::function<bool(const QString&)>& fileExists);

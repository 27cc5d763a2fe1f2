#include "storage/AppSettings.h"

#include <QDebug>

#include "util/ErrorLog.h"
#include "storage/DataPaths.h"
#include "storage/FileRead.h"
#include "storage/FileWrite.h"

AppSettings::AppSettings(QObject* parent) : QObject(parent) {}

std::optional<QString> AppSettings::settingsFile(QString* error) {
    const auto dir = DataPaths::dataDir(error);
    if (!dir) return std::nullopt;
    return *dir + QStringLiteral("/settings.json");
}

void AppSettings::load() {
    if (const auto path = settingsFile()) {
        const fileread::Result read = fileread::readRegularFile(*path, kMaxBytes);
        if (read.ok()) {
            if (const auto json = strictjson::parse(read.bytes)) _fields.applyJson(*json);
        } else if (read.outcome == fileread::Outcome::refused) {
            // The next save puts a regular file in its place and the thing
            // found there goes aside, untouched.
            qWarning().noquote() << QStringLiteral("AppSettings: settings.json not read: ") + read.why;
            _fileProblem = read.skip;
        }
    }
    markLoaded();
}

void AppSettings::markLoaded() {
    _loaded = true;
    emit changed();
}

bool AppSettings::save(QString* error) {
    const auto path = settingsFile(error);
    if (!path) return false;
    return writeFileAtomically(*path, strictjson::dump(_fields.toJson()), error);
}

void AppSettings::saveOrLog() {
    QString error;
    // A failed save has no caller to report to; it goes where uncaught
    // asynchronous failures go.
    if (!save(&error)) {
        ErrorLog::instance().add(error, std::nullopt, QStringLiteral("async"));
        emit saveFailed(error);
    }
}

#include "storage/AppSettings.h"

#include <QFile>

#include "util/ErrorLog.h"
#include "storage/DataPaths.h"
#include "storage/FileWrite.h"

AppSettings::AppSettings(QObject* parent) : QObject(parent) {}

std::optional<QString> AppSettings::settingsFile(QString* error) {
    const auto dir = DataPaths::dataDir(error);
    if (!dir) return std::nullopt;
    return *dir + QStringLiteral("/settings.json");
}

void AppSettings::load() {
    if (const auto path = settingsFile()) {
        QFile file(*path);
        if (file.exists() && file.open(QIODevice::ReadOnly)) {
            if (const auto json = strictjson::parse(file.readAll())) _fields.applyJson(*json);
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

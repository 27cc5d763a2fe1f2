#include "storage/RepairLedger.h"

#include <QFile>

#include "storage/DataPaths.h"
#include "storage/FileWrite.h"

namespace {

std::optional<QString> ledgerPath(QString* error) {
    const std::optional<QString> dir = DataPaths::dataDir(error);
    if (!dir) return std::nullopt;
    return *dir + u'/' + QLatin1String(RepairLedger::kFileName);
}

}  // namespace

strictjson::Json RepairLedger::read() {
    const std::optional<QString> path = ledgerPath(nullptr);
    if (!path) return strictjson::Json::object();
    QFile file(*path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return strictjson::Json::object();
    std::optional<strictjson::Json> value = strictjson::parse(file.readAll());
    if (!value || !value->is_object()) return strictjson::Json::object();
    return std::move(*value);
}

bool RepairLedger::record(const strictjson::Json& entry, QString* error) {
    const std::optional<QString> path = ledgerPath(error);
    if (!path) return false;
    strictjson::Json ledger = read();
    ledger[kDedupeKey] = entry;
    return writeFileAtomically(*path, strictjson::dump(ledger), error);
}

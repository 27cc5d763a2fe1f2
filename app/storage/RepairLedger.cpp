/*
 * Keeps a small JSON object on disk by reading, changing and rewriting it whole. record() finds
 * the path, reads the ledger again, sets one key and hands the full text to the atomic write,
 * while read() sends the file's bytes through parse(), so its caller gets an object in every case.
 * Nothing is cached between calls.
 */
#include "storage/RepairLedger.h"

#include <QDebug>

#include "storage/DataPaths.h"
#include "storage/FileRead.h"
#include "storage/FileWrite.h"

namespace {

std::optional<QString> ledgerPath(QString* error) {
    const std::optional<QString> dir = DataPaths::dataDir(error);
    if (!dir) return std::nullopt;
    return *dir + u'/' + QLatin1String(RepairLedger::kFileName);
}

}  // namespace

nlohmann::ordered_json RepairLedger::read() {
    const std::optional<QString> path = ledgerPath(nullptr);
    if (!path) return nlohmann::ordered_json::object();
    const fileread::Result file = fileread::readRegularFile(*path, kMaxBytes);
    // Only a refused file is logged; other failed reads give the empty object silently.
    if (file.outcome == fileread::Outcome::refused)
        qWarning().noquote() << QStringLiteral("RepairLedger: %1 not read: %2").arg(QLatin1String(kFileName), file.why);
    if (!file.ok()) return nlohmann::ordered_json::object();
    return parse(file.bytes);
}

nlohmann::ordered_json RepairLedger::parse(const QByteArray& text) {
    // No exceptions: text that is not JSON parses to a discarded value.
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    // A discarded value is not an object either, so this one test covers broken text and valid
    // JSON of another kind, such as [1].
    if (!value.is_object()) return nlohmann::ordered_json::object();
    return value;
}

QByteArray RepairLedger::text(const nlohmann::ordered_json& ledger) {
    // Replacement for invalid UTF-8 instead of an exception (texts come from our own keys).
    return QByteArray::fromStdString(ledger.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

bool RepairLedger::record(const nlohmann::ordered_json& entry, QString* error) {
    const std::optional<QString> path = ledgerPath(error);
    if (!path) return false;
    nlohmann::ordered_json ledger = read();
    ledger[kDedupeKey] = entry;
    return writeFileAtomically(*path, text(ledger), error);
}

// The record of the one album pass of duplicate repair: "repairs.json" in the
// data folder, one JSON object whose key "dedupe-2026-09" holds the pass's
// time and counts. Other keys of the file are kept when it is written.
#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

class RepairLedger {
public:
    static constexpr const char* kFileName = "repairs.json";
    static constexpr const char* kDedupeKey = "dedupe-2026-09";

    // The ledger as an object; empty when the file is missing, unreadable or
    // not a JSON object.
    static nlohmann::ordered_json read();
    // Stores `entry` under the dedupe key in the ledger read afresh and
    // replaces the file whole. False (with *error) when the write fails.
    static bool record(const nlohmann::ordered_json& entry, QString* error = nullptr);

    // The file's text as a ledger (an empty object for anything else), and a
    // ledger's text.
    static nlohmann::ordered_json parse(const QByteArray& text);
    static QByteArray text(const nlohmann::ordered_json& ledger);

    // A ledger is a few hundred bytes; more is not read.
    static constexpr qint64 kMaxBytes = 1024 * 1024;
};

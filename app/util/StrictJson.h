// Strict reading of the app's own JSON files: a key is required or optional,
// and a value of another JSON type than the one asked for is an error. An
// integer is a JSON number written without fraction or exponent that fits
// 64 bits signed; 3.0 is not an integer. JSON null counts as absent.
#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace strictjson {

using Json = nlohmann::ordered_json;

// Parses UTF-8 text without throwing; none for text that is not JSON.
std::optional<Json> parse(const QByteArray& text);
// Compact text (no spaces or line breaks), UTF-8; never throws.
QByteArray dump(const Json& value);

bool isInteger(const Json& value);
qint64 toInteger(const Json& value);  // only after isInteger

QString toQString(const Json& text);  // only for a JSON string
std::string toStd(const QString& text);

// Collects the first failure of a read; later reads after a failure are
// skipped, so a reader can be written as a straight sequence of steps.
class Reader {
public:
    explicit Reader(const Json& object) : _object(object) {}

    bool ok() const { return _error.isEmpty(); }
    const QString& error() const { return _error; }
    void fail(const QString& message) {
        if (_error.isEmpty()) _error = message;
    }

    // Present and not null.
    const Json* find(std::string_view key) const;

    std::optional<qint64> requiredInt(std::string_view key);
    qint64 optionalInt(std::string_view key, qint64 fallback);
    std::optional<bool> requiredBool(std::string_view key);
    bool optionalBool(std::string_view key, bool fallback);
    std::optional<QString> requiredText(std::string_view key);
    std::optional<QString> optionalText(std::string_view key);  // none when absent
    const Json* requiredArray(std::string_view key);
    const Json* optionalArray(std::string_view key);  // nullptr when absent (or after a failure)

private:
    const Json& _object;
    QString _error;
};

}  // namespace strictjson

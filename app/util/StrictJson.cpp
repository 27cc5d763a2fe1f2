/*
 * Parses and writes JSON without throwing on malformed input, and reads typed values out of one
 * object. The Reader getters share one path: do nothing after an earlier failure, look the key up,
 * check its type, convert. A failure is kept as the reader's message while the getter returns an
 * empty value or the fallback, so a caller can read many keys and test ok() once at the end.
 */
#include "util/StrictJson.h"

#include <limits>

namespace strictjson {

std::optional<Json> parse(const QByteArray& text) {
    // With exceptions off, broken input comes back as a discarded value instead of a throw.
    Json value = Json::parse(text.constBegin(), text.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

QByteArray dump(const Json& value) {
    // The replace handler writes U+FFFD for bytes that are not valid UTF-8, where the default
    // handler would throw.
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

bool isInteger(const Json& value) {
    // The parser stores non-negative integers as unsigned, so they need an upper bound:
    // 9223372036854775807 passes, 9223372036854775808 does not. Negative integers are stored
    // signed and already fit.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
    return value.is_number_integer();
}

qint64 toInteger(const Json& value) {
    // The cast keeps the value only within the bound isInteger checks; 2^63 would turn negative.
    if (value.is_number_unsigned()) return static_cast<qint64>(value.get<std::uint64_t>());
    return value.get<std::int64_t>();
}

QString toQString(const Json& text) {
    // get_ref throws for a value that is not a string, so the getters below test is_string first.
    const std::string& s = text.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string toStd(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The size is passed along so that a NUL character inside the text does not cut it short.
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

namespace {
QString keyText(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}
}  // namespace

// The result points into the object given to the constructor, so it is valid only while that
// object lives unchanged. A value that is not a JSON object reads as having no keys, which makes a
// required read fail as missing.
const Json* Reader::find(std::string_view key) const {
    if (!_object.is_object()) return nullptr;
    const auto it = _object.find(key);
    if (it == _object.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<qint64> Reader::requiredInt(std::string_view key) {
    if (!ok()) return std::nullopt;
    const Json* v = find(key);
    if (!v) return fail(QStringLiteral("\"%1\" is missing").arg(keyText(key))), std::nullopt;
    if (!isInteger(*v)) return fail(QStringLiteral("\"%1\" is not an integer").arg(keyText(key))), std::nullopt;
    return toInteger(*v);
}

// An absent or null key gives the fallback and leaves the reader ok; a wrong type gives the
// fallback too, but marks the reader failed.
qint64 Reader::optionalInt(std::string_view key, qint64 fallback) {
    if (!ok()) return fallback;
    const Json* v = find(key);
    if (!v) return fallback;
    if (!isInteger(*v)) return fail(QStringLiteral("\"%1\" is not an integer").arg(keyText(key))), fallback;
    return toInteger(*v);
}

std::optional<bool> Reader::requiredBool(std::string_view key) {
    if (!ok()) return std::nullopt;
    const Json* v = find(key);
    if (!v) return fail(QStringLiteral("\"%1\" is missing").arg(keyText(key))), std::nullopt;
    // Numbers do not stand in for booleans: 0 and 1 fail here.
    if (!v->is_boolean()) return fail(QStringLiteral("\"%1\" is not true or false").arg(keyText(key))), std::nullopt;
    return v->get<bool>();
}

bool Reader::optionalBool(std::string_view key, bool fallback) {
    if (!ok()) return fallback;
    const Json* v = find(key);
    if (!v) return fallback;
    if (!v->is_boolean()) return fail(QStringLiteral("\"%1\" is not true or false").arg(keyText(key))), fallback;
    return v->get<bool>();
}

std::optional<QString> Reader::requiredText(std::string_view key) {
    if (!ok()) return std::nullopt;
    const Json* v = find(key);
    if (!v) return fail(QStringLiteral("\"%1\" is missing").arg(keyText(key))), std::nullopt;
    if (!v->is_string()) return fail(QStringLiteral("\"%1\" is not text").arg(keyText(key))), std::nullopt;
    return toQString(*v);
}

// None can mean absent or failed; ok() tells the two apart.
std::optional<QString> Reader::optionalText(std::string_view key) {
    if (!ok()) return std::nullopt;
    const Json* v = find(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) return fail(QStringLiteral("\"%1\" is not text").arg(keyText(key))), std::nullopt;
    return toQString(*v);
}

// Checks the array itself, not its elements, which are left to the caller. An empty array still
// gives a pointer.
const Json* Reader::requiredArray(std::string_view key) {
    if (!ok()) return nullptr;
    const Json* v = find(key);
    if (!v) return fail(QStringLiteral("\"%1\" is missing").arg(keyText(key))), nullptr;
    if (!v->is_array()) return fail(QStringLiteral("\"%1\" is not an array").arg(keyText(key))), nullptr;
    return v;
}

const Json* Reader::optionalArray(std::string_view key) {
    if (!ok()) return nullptr;
    const Json* v = find(key);
    if (!v) return nullptr;
    if (!v->is_array()) return fail(QStringLiteral("\"%1\" is not an array").arg(keyText(key))), nullptr;
    return v;
}

}  // namespace strictjson

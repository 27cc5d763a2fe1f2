/*
 * Converts undo entries to and from the compact JSON of saved games. Writing encodes the puzzle
 * image as base64; reading collects problems in a strict reader and hands out an entry only if
 * none was found.
 */
#include "puzzle/UndoEntry.h"

#include <algorithm>

using strictjson::Json;

std::optional<QByteArray> decodeBase64Strict(const QString& text) {
    // The text must be plain ASCII of the standard alphabet: QByteArray's
    // decoder would otherwise see the Latin-1 folding of other characters.
    for (const QChar c : text)
        if (c.unicode() > 0x7F) return std::nullopt;
    // Without the abort flag the decoder would skip invalid characters and return altered data as
    // if it were good.
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding |
                                                                            QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return *result;
}

Json UndoEntry::toJson() const {
    Json j = Json::object();
    j["b"] = std::string(puzzleBytes.toBase64().constData());
    j["s"] = selected;
    j["m"] = code(marker);
    j["d"] = digitAssistant;
    j["c"] = checkAnswer;
    return j;
}

std::optional<UndoEntry> UndoEntry::fromJson(const Json& value, QString* error) {
    if (!value.is_object()) {
        if (error) *error = QStringLiteral("an undo entry is not an object");
        return std::nullopt;
    }
    strictjson::Reader r(value);
    UndoEntry e;
    const auto b = r.requiredText("b");
    if (b) {
        // Only the encoding is checked here, not the length of the image.
        if (auto bytes = decodeBase64Strict(*b)) e.puzzleBytes = *bytes;
        else r.fail(QStringLiteral("\"b\" is not base64"));
    }
    const auto s = r.requiredInt("s");
    const auto m = r.requiredInt("m");
    const auto d = r.requiredBool("d");
    const bool c = r.optionalBool("c", false);
    // This test must stay ahead of the dereferences below, which rely on the required fields
    // having been read.
    if (!r.ok()) {
        if (error) *error = QStringLiteral("undo entry: ") + r.error();
        return std::nullopt;
    }
    e.selected = *s;
    // Clamping happens in 64 bits before the cast, so 7 becomes pencil and -1 becomes pen.
    e.marker = static_cast<SudokuMarker>(std::clamp<qint64>(*m, 0, 3));
    e.digitAssistant = *d;
    e.checkAnswer = c;
    return e;
}

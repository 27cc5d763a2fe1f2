/*
 * Writes one undo state as JSON and reads it back from data that may be damaged. Reading checks
 * the presence and type of the keys before taking a value, because the JSON getters throw on a
 * wrong type. The entry is filled only after the checks have passed, so a failure gives no entry
 * instead of a partial one.
 */
#include "game/UndoEntry.h"

#include <algorithm>

nlohmann::ordered_json UndoEntry::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["b"] = bytes.toBase64().toStdString();
    j["s"] = selectedCell;
    j["m"] = code(marker);
    j["d"] = digitAssistant;
    j["c"] = checkAnswer;
    return j;
}

std::optional<UndoEntry> UndoEntry::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto b = json.find("b");
    const auto s = json.find("s");
    const auto m = json.find("m");
    const auto d = json.find("d");
    const auto c = json.find("c");
    if (b == json.end() || !b->is_string()) return std::nullopt;
    if (s == json.end() || !s->is_number_integer()) return std::nullopt;
    if (m == json.end() || !m->is_number_integer()) return std::nullopt;
    if (d == json.end() || !d->is_boolean()) return std::nullopt;
    if (c != json.end() && !c->is_null() && !c->is_boolean()) return std::nullopt;

    const std::string& text = b->get_ref<const std::string&>();
    // Without the abort flag Qt skips invalid characters and returns the shortened bytes as a
    // success.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;

    // Integers outside int range are as mistyped as text would be.
    const auto wide = [](const nlohmann::ordered_json& v) -> std::optional<int64_t> {
        // Unsigned values are tested first because a large one read as int64_t would wrap:
        // 18446744073709551615 would become -1 and pass the range test below.
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
            return static_cast<int64_t>(u);
        }
        const auto i = v.get<int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) return std::nullopt;
        return i;
    };
    const auto cell = wide(*s);
    if (!cell) return std::nullopt;
    int markerIndex = 0;
    // Clamping comes before the narrowing cast: a parsed 7 takes the unsigned branch and becomes
    // 3, while -2 goes to the other and becomes 0.
    if (m->is_number_unsigned()) {
        markerIndex = 3;  // any large value clamps to the top
        if (m->get<uint64_t>() <= 3) markerIndex = static_cast<int>(m->get<uint64_t>());
    } else {
        markerIndex = static_cast<int>(std::clamp<int64_t>(m->get<int64_t>(), 0, 3));
    }

    UndoEntry entry;
    entry.bytes = *decoded;
    entry.selectedCell = static_cast<int>(*cell);
    entry.marker = static_cast<SudokuMarker>(markerIndex);
    entry.digitAssistant = d->get<bool>();
    // The end test must come first, since c may not point at a value.
    entry.checkAnswer = c != json.end() && c->is_boolean() && c->get<bool>();
    return entry;
}

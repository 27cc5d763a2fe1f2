/*
 * Converts a game's origin to JSON and back, leaving optional fields out when they are unset.
 */
#include "storage/PuzzleOrigin.h"

#include <algorithm>

using strictjson::Json;

Json PuzzleOriginInfo::toJson() const {
    Json j = Json::object();
    j["kind"] = code(kind);
    j["importedAt"] = strictjson::toStd(importedAt.toIso());
    if (format) j["format"] = strictjson::toStd(*format);
    if (sourceUri) j["sourceUri"] = strictjson::toStd(*sourceUri);
    if (rawPayload) j["rawPayload"] = strictjson::toStd(*rawPayload);
    return j;
}

std::optional<PuzzleOriginInfo> PuzzleOriginInfo::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    strictjson::Reader r(value);
    PuzzleOriginInfo o;
    // A missing kind reads as 0, and a code out of range as the nearest one: 9 becomes 4,
    // imported.
    o.kind = static_cast<PuzzleOrigin>(std::clamp<qint64>(r.optionalInt("kind", 0), 0, 4));
    const QString importedAt = r.optionalText("importedAt").value_or(QString());
    o.format = r.optionalText("format");
    o.sourceUri = r.optionalText("sourceUri");
    o.rawPayload = r.optionalText("rawPayload");
    if (!r.ok()) return std::nullopt;
    // An unreadable date alone does not cost the origin; it gets the epoch instead.
    o.importedAt = Timestamp::parseIso(importedAt).value_or(Timestamp::epochLocal());
    return o;
}

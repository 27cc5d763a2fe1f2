// Where an imported game came from. Games from generation or the queues carry
// no origin at all.
#pragma once

#include <QString>

#include <optional>

#include "util/StrictJson.h"
#include "storage/Timestamp.h"
#include "util/EnumNames.h"

// The index is the stored code. `generated` is what a stored origin without
// "kind" reads as; the app never gives it.
enum class PuzzleOrigin : int { generated, paste, qrCode, camera, imported };

template <>
struct EnumNames<PuzzleOrigin> {
    static constexpr std::string_view typeName = "PuzzleOrigin";
    static constexpr std::array<std::string_view, 5> names{"generated", "paste", "qrCode", "camera", "imported"};
};

struct PuzzleOriginInfo {
    PuzzleOrigin kind = PuzzleOrigin::generated;
    std::optional<QString> format;     // import format label ("mvkjson", "csv", ..., "camera", "manual")
    std::optional<QString> sourceUri;  // the link it was read from
    Timestamp importedAt;
    std::optional<QString> rawPayload;  // the importer keeps at most 512 characters

    // {"kind", "importedAt", then "format", "sourceUri", "rawPayload" when set}.
    strictjson::Json toJson() const;
    // Never fails the caller: anything it cannot read gives none.
    static std::optional<PuzzleOriginInfo> fromJson(const strictjson::Json& value);

    bool operator==(const PuzzleOriginInfo&) const = default;
};

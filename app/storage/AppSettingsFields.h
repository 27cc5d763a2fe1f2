// The user's sixteen preferences as a value, with the JSON form of the
// settings file. AppSettings wraps it into an observable object with a file.
#pragma once

#include <QString>

#include <chrono>
#include <optional>

#include "util/StrictJson.h"
#include "puzzle/AutoAnswerMode.h"
#include "util/EnumNames.h"

enum class AnimationSpeed : int { teleport, fast, medium, slow, crawl };
enum class ColorSchemeChoice : int { earthy, marine, classic, midnight };

template <>
struct EnumNames<AnimationSpeed> {
    static constexpr std::string_view typeName = "AnimationSpeed";
    static constexpr std::array<std::string_view, 5> names{"teleport", "fast", "medium", "slow", "crawl"};
};
template <>
struct EnumNames<ColorSchemeChoice> {
    static constexpr std::string_view typeName = "ColorSchemeChoice";
    static constexpr std::array<std::string_view, 4> names{"earthy", "marine", "classic", "midnight"};
};

// 0, 250, 500, 750 and 1500; teleport means no animation.
int milliseconds(AnimationSpeed speed);
inline std::chrono::milliseconds duration(AnimationSpeed speed) {
    return std::chrono::milliseconds(milliseconds(speed));
}

struct AppSettingsFields {
    bool manualGeneration = false;
    bool soundEffects = true;
    bool winAnimation = true;
    bool leftHandedKeypad = false;
    bool showTimer = false;
    bool showProgress = false;
    bool enableHints = true;
    bool hintArrows = false;
    bool cellHighlighting = true;
    bool splitView = true;
    bool albumSlideshow = false;
    bool bugReporting = false;
    std::optional<QString> language;  // a supported language code; none follows the system
    AutoAnswerMode autoAnswer = AutoAnswerMode::none;
    AnimationSpeed animationSpeed = AnimationSpeed::medium;
    ColorSchemeChoice colorScheme = ColorSchemeChoice::earthy;

    // The sixteen keys in the file's order.
    strictjson::Json toJson() const;

    // Sets every setting from a decoded file, key by key; a missing or null
    // key gives the default, an unknown enumeration name too, and a language
    // without a catalogue gives none. A value of the wrong JSON type stops
    // there: the keys before it are applied, the rest keep their values, and
    // the result is false.
    bool applyJson(const strictjson::Json& object);

    bool operator==(const AppSettingsFields&) const = default;
};

// How answers are filled in for the player: never, on touch, or by themselves.
// Stored by name in the settings and read by the live game.
#pragma once

#include "util/EnumNames.h"

enum class AutoAnswerMode : int { none, touch, auto_ };

template <>
struct EnumNames<AutoAnswerMode> {
    static constexpr std::string_view typeName = "AutoAnswerMode";
    static constexpr std::array<std::string_view, 3> names{"none", "touch", "auto_"};
};

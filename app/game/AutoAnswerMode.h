// How cells narrowed to one pencil mark get their answer: never, when the
// cell is tapped, or by themselves after every edit. Settings store the name.
#pragma once

#include <array>
#include <string_view>

#include "util/EnumNames.h"

enum class AutoAnswerMode : int { none, touch, auto_ };

template <>
struct EnumNames<AutoAnswerMode> {
    static constexpr std::string_view typeName = "AutoAnswerMode";
    static constexpr std::array<std::string_view, 3> names{"none", "touch", "auto_"};
};

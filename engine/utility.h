// Small shared helpers of the engine.
#pragma once

#include <array>

template <class T, int N>
using Matrix = std::array<std::array<T, N>, N>;

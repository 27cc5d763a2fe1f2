// A throw-away live game for code that needs the engine's loading logic
// without touching the game in play (the queue and the importer).
#pragma once

#include <type_traits>
#include <utility>

#include "game/PuzzleEngine.h"

// Calls fn with a fresh engine and disposes it afterwards (its puzzle is
// freed), also when fn throws.
template <typename F>
auto withScratchEngine(F&& fn) -> std::invoke_result_t<F, PuzzleEngine&> {
    PuzzleEngine engine;
    struct Disposer {
        PuzzleEngine& engine;
        ~Disposer() { engine.dispose(); }
    } disposer{engine};
    return std::forward<F>(fn)(engine);
}

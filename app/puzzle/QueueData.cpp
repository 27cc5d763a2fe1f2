/*
 * Wraps the engine's queue functions so that callers work with Qt and standard types instead of
 * raw buffers. The wrappers look up their engine function on every call and fall back to null,
 * nothing or the unchanged input when there is none. A handle from the load call serves the count
 * and read calls until the free call ends it.
 */
#include "puzzle/QueueData.h"

#include "puzzle/EngineLibrary.h"

SudokuQueueHandle sudokuQueueLoad(QByteArrayView data) {
    const auto fn = EngineLibrary::current()._sudokuQueueLoad();
    if (!fn) return nullptr;
    // The engine copies what it keeps, so the caller's bytes serve directly.
    return fn(reinterpret_cast<const uint8_t*>(data.data()), static_cast<size_t>(data.size()));
}

std::optional<int> sudokuQueueGameCount(SudokuQueueHandle queue) {
    if (!queue) return std::nullopt;
    const auto fn = EngineLibrary::current()._sudokuQueueGameCount();
    if (!fn) return std::nullopt;
    return fn(queue);
}

std::optional<QueueGame> sudokuQueueGetGame(SudokuQueueHandle queue, int index) {
    if (!queue) return std::nullopt;
    EngineLibrary& engine = EngineLibrary::current();
    const auto size = engine.puzzleByteSize();
    const auto fn = engine._sudokuQueueGetGame();
    if (!size || !fn) return std::nullopt;
    QByteArray bytes(*size, '\0');
    std::array<int32_t, 9> colors{};
    int32_t mapType = 0, adjType = 0, level = 0;
    // A zero return counts as failure, and whatever the buffers hold is dropped.
    if (fn(queue, index, reinterpret_cast<uint8_t*>(bytes.data()), colors.data(), &mapType, &adjType, &level) == 0)
        return std::nullopt;
    // The values follow the declaration order of QueueGame, so adjType comes first and level lands
    // in difficulty.
    return QueueGame{adjType, colors, level, mapType, bytes};
}

void sudokuQueueFree(SudokuQueueHandle queue) {
    if (!queue) return;
    if (const auto fn = EngineLibrary::current()._sudokuQueueFree()) fn(queue);
}

std::optional<int> sudokuDesiredQueueDepth(int mapTypeCode, int adjTypeCode, int difficultyCode) {
    const auto fn = EngineLibrary::current()._sudokuDesiredQueueDepth();
    if (!fn) return std::nullopt;
    // The casts do no range check: a code of -1 would reach the engine as 4294967295.
    return fn(static_cast<uint32_t>(mapTypeCode), static_cast<uint32_t>(adjTypeCode),
              static_cast<uint32_t>(difficultyCode));
}

QByteArray sudokuTransformPuzzle(const QByteArray& bytes, int transform, std::span<const int> relabelling) {
    EngineLibrary& engine = EngineLibrary::current();
    const auto size = engine.puzzleByteSize();
    // The engine receives bare pointers without lengths, so both sizes have to be checked here.
    if (!size || bytes.size() != *size || relabelling.size() != 9) return bytes;
    const auto fn = engine._sudokuTransformPuzzle();
    if (!fn) return bytes;
    QByteArray moved(bytes.constData(), bytes.size());  // a fresh copy: the engine works in place
    std::array<int32_t, 9> perm{};
    for (size_t i = 0; i < 9; ++i) perm[i] = relabelling[i];
    // A refused transform (bad type, relabelling or bytes) changes nothing.
    if (fn(reinterpret_cast<uint8_t*>(moved.data()), static_cast<uint32_t>(transform), perm.data()) == 0) return bytes;
    return moved;
}

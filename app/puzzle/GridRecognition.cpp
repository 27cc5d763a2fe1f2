/*
 * Passes a raw RGBA picture to the engine's recognition exports and turns their integer results
 * into optionals, a turn count or a flag. Each entry point first runs usablePicture and only then
 * asks the current EngineLibrary for its export, so a rejected picture does not even open the
 * library. The three functions that return arrays share callWithOutput, while the other two take
 * their answer from the export's return value.
 */
#include "puzzle/GridRecognition.h"

#include <algorithm>

#include "puzzle/EngineLibrary.h"

namespace {

constexpr int kMinSide = 27;
constexpr int kBytesPerPixel = 4;

// The engine reads width x height x 4 bytes, so a shorter buffer would be
// read past its end.
bool usablePicture(std::span<const uint8_t> rgba, int width, int height) {
    // This test also stops zero and negative sizes, which would turn into huge numbers in the
    // unsigned casts below.
    if (width < kMinSide || height < kMinSide) return false;
    // The product is taken in 64 bits because it can overflow an int. The smallest accepted
    // picture, 27 x 27, needs 2916 bytes.
    const uint64_t needed = uint64_t(width) * uint64_t(height) * kBytesPerPixel;
    return rgba.size() >= needed;
}

template <size_t N, typename Fn>
std::optional<std::array<int, N>> callWithOutput(Fn fn, std::span<const uint8_t> rgba, int width, int height) {
    // A missing export and a zero return both give none, so callers cannot tell them apart.
    if (!fn) return std::nullopt;
    std::array<int32_t, N> out{};
    if (fn(rgba.data(), width, height, kBytesPerPixel, out.data()) == 0) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::array<int, 4>> locateSudokuGridPixels(std::span<const uint8_t> rgba, int width, int height) {
    if (!usablePicture(rgba, width, height)) return std::nullopt;
    return callWithOutput<4>(EngineLibrary::current()._sudokuOcrLocate(), rgba, width, height);
}

std::optional<std::array<int, 81>> recognizeSudokuGridPixels(std::span<const uint8_t> rgba, int width, int height) {
    if (!usablePicture(rgba, width, height)) return std::nullopt;
    auto digits = callWithOutput<81>(EngineLibrary::current()._sudokuOcrRecognize(), rgba, width, height);
    if (digits && std::all_of(digits->begin(), digits->end(), [](int d) { return d == 0; })) return std::nullopt;
    return digits;
}

std::optional<std::array<int, 81>> detectSudokuRegionsPixels(std::span<const uint8_t> rgba, int width, int height) {
    if (!usablePicture(rgba, width, height)) return std::nullopt;
    return callWithOutput<81>(EngineLibrary::current()._sudokuOcrRegions(), rgba, width, height);
}

int uprightTurnsOfGridPixels(std::span<const uint8_t> rgba, int width, int height) {
    if (!usablePicture(rgba, width, height)) return 0;
    // Here 0 also stands for an unusable picture or a missing export.
    const auto fn = EngineLibrary::current()._sudokuOcrUprightTurns();
    return fn ? std::clamp(int(fn(rgba.data(), width, height, kBytesPerPixel)), 0, 3) : 0;
}

bool detectSudokuXPixels(std::span<const uint8_t> rgba, int width, int height) {
    if (!usablePicture(rgba, width, height)) return false;
    const auto fn = EngineLibrary::current()._sudokuOcrDetectX();
    return fn && fn(rgba.data(), width, height, kBytesPerPixel) != 0;
}

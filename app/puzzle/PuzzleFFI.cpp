/*
 * Wraps one engine puzzle object: the default constructor creates and owns it, while fromAddress
 * borrows one that belongs to someone else. Each puzzle operation tests isLive, fetches its export
 * and then calls it, so a dead wrapper or a missing export ends in none, false or an empty list
 * instead of a call through null. harvestInto combines several of these steps, rebuilding the same
 * object once per difficulty bucket and taking a snapshot each time.
 */
#include "puzzle/PuzzleFFI.h"

#include <utility>

#include "puzzle/EngineLibrary.h"

namespace {
// Asked anew on each call and not stored in the wrapper, so existing wrappers follow a change of
// the current library.
EngineLibrary& lib() {
    return EngineLibrary::current();
}
}  // namespace

PuzzleFFI::PuzzleFFI() : _owned(true) {
    // The constructor reports no failure itself; without the export no object is created, and
    // callers have to check the wrapper.
    if (const auto fn = lib()._sudokuNew()) _handle = fn();
}

PuzzleFFI PuzzleFFI::fromAddress(quintptr address) {
    // Passing false marks the object as borrowed, so dispose never frees it. Its real owner must
    // keep it alive as long as this wrapper is used.
    return PuzzleFFI(reinterpret_cast<Puzzle*>(address), false);
}

PuzzleFFI::~PuzzleFFI() {
    dispose();
}

PuzzleFFI::PuzzleFFI(PuzzleFFI&& other) noexcept
    : _handle(std::exchange(other._handle, nullptr)),
      _owned(std::exchange(other._owned, false)),
      _disposed(std::exchange(other._disposed, false)) {}

PuzzleFFI& PuzzleFFI::operator=(PuzzleFFI&& other) noexcept {
    // Without this test a self-move would dispose the very object it is meant to keep.
    if (this != &other) {
        // The object held so far must go first, or overwriting _handle would leak it.
        dispose();
        _handle = std::exchange(other._handle, nullptr);
        _owned = std::exchange(other._owned, false);
        _disposed = std::exchange(other._disposed, false);
    }
    return *this;
}

void PuzzleFFI::dispose() {
    // A borrowed wrapper leaves here without being marked disposed, so calling dispose on it
    // changes nothing.
    if (_disposed || !_owned) return;
    // A null object from a failed sudoku_new needs no free.
    if (_handle) {
        if (const auto fn = lib()._sudokuFree()) fn(_handle);
    }
    // _handle keeps its old value, so this flag alone stops a second call from freeing the object
    // again.
    _disposed = true;
}

std::optional<QByteArray> PuzzleFFI::snapshotBytes() const {
    if (!isLive()) return std::nullopt;
    const auto size = lib().puzzleByteSize();
    const auto fn = lib()._sudokuGetBytes();
    if (!size || !fn) return std::nullopt;
    // The export is given no length, so the buffer must have the full size the engine reports for
    // an image.
    QByteArray bytes(*size, '\0');
    fn(_handle, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

bool PuzzleFFI::restoreBytes(QByteArrayView bytes) {
    if (!isLive()) return false;
    const auto size = lib().puzzleByteSize();
    // The length must be tested here because the export receives only a pointer and could not
    // notice a short list.
    if (!size || bytes.size() < *size) return false;
    const auto fn = lib()._sudokuSetBytes();
    if (!fn) return false;
    // The engine copies exactly one image, so extra bytes are never read; it
    // refuses a malformed image and keeps what it held.
    return fn(_handle, reinterpret_cast<const uint8_t*>(bytes.data())) == 1;
}

bool PuzzleFFI::setupLoaded(SudokuMapType mapType, SudokuAdjType adjType) {
    if (!isLive()) return false;
    const auto fn = lib()._sudokuSetupLoaded();
    if (!fn) return false;
    return fn(_handle, code(mapType), code(adjType)) == 1;
}

std::optional<CellData> PuzzleFFI::getCell(int cell) const {
    if (!isLive()) return std::nullopt;
    const auto fn = lib()._sudokuGetCell();
    if (!fn) return std::nullopt;
    SudokuCellNative n{};
    fn(_handle, cell, &n);
    // The values go in by position, so this order must match the fields of CellData; two swapped
    // integers would still compile.
    return CellData{n.digit, n.given, n.marks, n.answer, n.small != 0, n.group, n.row, n.col};
}

std::optional<std::array<int, 9>> PuzzleFFI::getColorMap() const {
    if (!isLive()) return std::nullopt;
    const auto fn = lib()._sudokuGetColorMap();
    if (!fn) return std::nullopt;
    std::array<int32_t, 9> colors{};
    fn(_handle, colors.data());
    return colors;
}

// None means the question could not be asked, which is different from false, the answer that the
// groups differ. The next two queries work the same way.
std::optional<bool> PuzzleFFI::sameGroupRight(int cell) const {
    if (!isLive()) return std::nullopt;
    const auto fn = lib()._sudokuSameGroupRight();
    if (!fn) return std::nullopt;
    return fn(_handle, cell) == 1;
}

std::optional<bool> PuzzleFFI::sameGroupBelow(int cell) const {
    if (!isLive()) return std::nullopt;
    const auto fn = lib()._sudokuSameGroupBelow();
    if (!fn) return std::nullopt;
    return fn(_handle, cell) == 1;
}

std::optional<bool> PuzzleFFI::areNeighbors(int cell, int other) const {
    if (!isLive()) return std::nullopt;
    const auto fn = lib()._sudokuAreNeighbors();
    if (!fn) return std::nullopt;
    return fn(_handle, cell, other) == 1;
}

bool PuzzleFFI::setUserAnswer(int cell, int digit, int oldDigit, bool assist) {
    if (!isLive()) return false;
    const auto fn = lib()._sudokuSetUserAnswer();
    if (!fn) return false;
    fn(_handle, cell, digit, oldDigit, assist ? 1 : 0);
    // True says only that the call was made, not what the engine did with the answer.
    // toggleElimBit reports in the same way.
    return true;
}

bool PuzzleFFI::toggleElimBit(int cell, int digit) {
    if (!isLive()) return false;
    const auto fn = lib()._sudokuToggleElimBit();
    if (!fn) return false;
    fn(_handle, cell, digit);
    return true;
}

std::optional<bool> PuzzleFFI::toggleSmallMode(int cell) {
    if (!isLive()) return std::nullopt;
    const auto fn = lib()._sudokuToggleSmallMode();
    if (!fn) return std::nullopt;
    return fn(_handle, cell) != 0;
}

namespace {
// Calls a one-argument export on a live wrapper; a dead wrapper never
// reaches the library, not even to look the export up.
template <typename Accessor>
bool callOnLive(const PuzzleFFI& puzzle, Accessor accessor) {
    if (!puzzle.isLive()) return false;
    // The accessor arrives as a member pointer and is run only here. Had the caller passed the
    // bound function instead, fetching it would already have opened the library before the live
    // test.
    const auto fn = (lib().*accessor)();
    if (!fn) return false;
    fn(puzzle.handle());
    return true;
}
}  // namespace

bool PuzzleFFI::digitAssistantAll() {
    return callOnLive(*this, &EngineLibrary::_sudokuDaAll);
}

bool PuzzleFFI::digitAssistantUpdate() {
    return callOnLive(*this, &EngineLibrary::_sudokuDaUpdate);
}

bool PuzzleFFI::digitAssistantHide() {
    return callOnLive(*this, &EngineLibrary::_sudokuDaHide);
}

bool PuzzleFFI::restart() {
    return callOnLive(*this, &EngineLibrary::_sudokuRestart);
}

bool PuzzleFFI::cancel() {
    return callOnLive(*this, &EngineLibrary::_sudokuCancel);
}

std::optional<SudokuPuzzleState> PuzzleFFI::getState() const {
    if (!isLive()) return std::nullopt;
    const auto fn = lib()._sudokuGetState();
    if (!fn) return std::nullopt;
    // The export needs room for ten counts, but only its return value is used here.
    std::array<int32_t, 10> counts{};
    return fromCode<SudokuPuzzleState>(fn(_handle, counts.data()));
}

std::optional<int> PuzzleFFI::distance() const {
    if (!isLive()) return std::nullopt;
    const auto fn = lib()._sudokuDistance();
    if (!fn) return std::nullopt;
    return fn(_handle);
}

std::optional<std::array<bool, 10>> PuzzleFFI::maxedDigits() const {
    if (!isLive()) return std::nullopt;
    const auto fn = lib()._sudokuMaxedDigits();
    if (!fn) return std::nullopt;
    std::array<int32_t, 10> raw{};
    fn(_handle, raw.data());
    std::array<bool, 10> maxed{};
    // The index is kept as the engine uses it, so slot d of the result matches slot d of the raw
    // array.
    for (size_t d = 0; d < 10; ++d) maxed[d] = raw[d] != 0;
    return maxed;
}

bool PuzzleFFI::generate(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty) {
    if (!isLive()) return false;
    const auto fn = lib()._sudokuGenerate();
    if (!fn) return false;
    // Only a return of exactly 1 counts as success.
    return fn(_handle, code(mapType), code(adjType), static_cast<uint32_t>(code(difficulty)), 1) == 1;
}

std::optional<PuzzleClassification> PuzzleFFI::classify(SudokuMapType mapType, SudokuAdjType adjType) const {
    if (!isLive()) return std::nullopt;
    // classifyHandle can refuse only a zero address, so whether the wrapper is live has to be
    // settled before this call.
    return classifyHandle(address(), mapType, adjType);
}

bool PuzzleFFI::buildFromClues(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty,
                               std::span<const int> clues, std::span<const int> solution,
                               std::span<const int> groups, std::span<const int> colorMap) {
    if (!isLive()) return false;
    // All lengths are tested before copying, since the loops below read 81 or 9 entries from each
    // list without further checks. Longer lists are accepted and their extra entries ignored.
    if (clues.size() < 81 || solution.size() < 81 || groups.size() < 81 || colorMap.size() < 9) return false;
    const auto fn = lib()._sudokuBuildFromClues();
    if (!fn) return false;
    std::array<int32_t, 81> clueBuffer{}, solutionBuffer{}, regionBuffer{};
    std::array<int32_t, 9> colorBuffer{};
    for (size_t i = 0; i < 81; ++i) {
        clueBuffer[i] = clues[i];
        solutionBuffer[i] = solution[i];
        regionBuffer[i] = groups[i];
    }
    for (size_t i = 0; i < 9; ++i) colorBuffer[i] = colorMap[i];
    return fn(_handle, code(mapType), code(adjType), static_cast<uint32_t>(code(difficulty)), clueBuffer.data(),
              solutionBuffer.data(), regionBuffer.data(), colorBuffer.data()) == 1;
}

// Makes several puzzles from one harvest, at most one per bucket, all sharing the same solution,
// regions and colors. The wrapper's own object serves as the workspace, so do not expect it to
// keep its earlier content.
std::vector<HarvestedPuzzle> PuzzleFFI::harvestInto(SudokuMapType mapType, SudokuAdjType adjType, uint32_t seed) {
    // The classifier's node budget per clue grid, and the time allowed for
    // making one solution grid.
    constexpr int32_t kClassifyBudget = 200000;
    constexpr int32_t kSolutionDeadlineMs = 2500;

    std::vector<HarvestedPuzzle> out;
    if (!isLive()) return out;
    EngineLibrary& engine = lib();
    const auto harvest = engine._sudokuGenerateHarvest();
    const auto readSolution = engine._sudokuHarvestSolution();
    const auto readGroups = engine._sudokuHarvestGroupmap();
    const auto readColors = engine._sudokuHarvestColormap();
    const auto readClues = engine._sudokuHarvestClues();
    const auto build = engine._sudokuBuildFromClues();
    // All six exports are bound before the harvest starts, so a missing one ends the call before
    // the engine does any work.
    if (!harvest || !readSolution || !readGroups || !readColors || !readClues || !build) return out;

    // Each set bit names a bucket that has clues: a mask of 5 (binary 101) means buckets 0 and 2.
    const int32_t mask = harvest(_handle, code(mapType), code(adjType), kClassifyBudget, kSolutionDeadlineMs, seed);
    if (mask == 0) return out;

    std::array<int32_t, 81> solution{}, regions{}, clues{};
    std::array<int32_t, 9> colors{};
    // These reads take no puzzle handle, so they belong right after the harvest whose results they
    // fetch. One read is enough because only the clues change from bucket to bucket.
    readSolution(solution.data());
    readGroups(regions.data());
    readColors(colors.data());
    for (int bucket = 0; bucket <= 9; ++bucket) {
        if ((mask & (1 << bucket)) == 0) continue;
        // A negative return skips this bucket only; the remaining ones are still tried.
        if (readClues(static_cast<uint32_t>(bucket), clues.data()) < 0) continue;
        build(_handle, code(mapType), code(adjType), static_cast<uint32_t>(bucket), clues.data(), solution.data(),
              regions.data(), colors.data());
        // The bytes and colors must be copied out before the next round builds another puzzle in
        // the same object.
        const auto bytes = snapshotBytes();
        const auto colorMap = getColorMap();
        // A bucket that cannot be read back is dropped, so the list may be shorter than the number
        // of bits set in the mask.
        if (!bytes || !colorMap) continue;
        out.push_back(HarvestedPuzzle{bucket, *bytes, *colorMap});
    }
    return out;
}

// One engine puzzle object and every operation the app runs on it. An owned
// wrapper frees its object exactly once (dispose, or destruction); a wrapper
// from fromAddress borrows an object that someone else owns.
//
// Every operation fails (none or false) without a native call when the
// wrapper is disposed or holds no object, and when the engine cannot be
// called; the binding has then logged why.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "puzzle/PuzzleClassification.h"
#include "puzzle/PuzzleTypes.h"

struct Puzzle;  // the engine's board (gridcore.h)

class PuzzleFFI {
public:
    PuzzleFFI();  // a new engine object, owned
    static PuzzleFFI fromAddress(quintptr address);
    ~PuzzleFFI();

    PuzzleFFI(PuzzleFFI&& other) noexcept;
    PuzzleFFI& operator=(PuzzleFFI&& other) noexcept;
    PuzzleFFI(const PuzzleFFI&) = delete;
    PuzzleFFI& operator=(const PuzzleFFI&) = delete;

    Puzzle* handle() const { return _handle; }
    quintptr address() const { return reinterpret_cast<quintptr>(_handle); }
    bool owned() const { return _owned; }
    bool disposed() const { return _disposed; }
    bool isLive() const { return _handle != nullptr && !_disposed; }

    // Puzzle bytes in and out. restoreBytes copies the first puzzle-bytes
    // size and fails on a shorter list without touching the object; both it
    // and setupLoaded fail when the engine finds the cells malformed.
    std::optional<QByteArray> snapshotBytes() const;
    bool restoreBytes(QByteArrayView bytes);
    bool setupLoaded(SudokuMapType mapType, SudokuAdjType adjType);

    std::optional<CellData> getCell(int cell) const;
    std::optional<std::array<int, 9>> getColorMap() const;
    std::optional<bool> sameGroupRight(int cell) const;
    std::optional<bool> sameGroupBelow(int cell) const;
    std::optional<bool> areNeighbors(int cell, int other) const;

    bool setUserAnswer(int cell, int digit, int oldDigit, bool assist);
    bool toggleElimBit(int cell, int digit);
    std::optional<bool> toggleSmallMode(int cell);  // the cell's pencil mode after the toggle
    bool digitAssistantAll();
    bool digitAssistantUpdate();
    bool digitAssistantHide();
    bool restart();
    bool cancel();  // the one call allowed from another thread during generate

    std::optional<SudokuPuzzleState> getState() const;
    std::optional<int> distance() const;
    std::optional<std::array<bool, 10>> maxedDigits() const;  // entry d for digit d

    bool generate(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty);
    std::optional<PuzzleClassification> classify(SudokuMapType mapType, SudokuAdjType adjType) const;

    // Fills the object from known data. False when a list is short (81
    // entries each, 9 colours) or the engine does not report success.
    bool buildFromClues(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty,
                        std::span<const int> clues, std::span<const int> solution, std::span<const int> groups,
                        std::span<const int> colorMap);

    // One generation batch on this scratch object: up to ten puzzles of one
    // solution grid, in ascending bucket order. Runs wholly on the calling
    // thread, which the engine's batch result belongs to.
    std::vector<HarvestedPuzzle> harvestInto(SudokuMapType mapType, SudokuAdjType adjType, uint32_t seed);

    // Frees an owned object once; does nothing otherwise.
    void dispose();

private:
    PuzzleFFI(Puzzle* handle, bool owned) : _handle(handle), _owned(owned) {}

    Puzzle* _handle = nullptr;
    bool _owned = false;
    bool _disposed = false;
};

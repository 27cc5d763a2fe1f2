// The app's only door into libgridcore.so: opens the library by its bare
// file name at the first native call and binds each export by name at its
// own first use. A failed open or lookup is logged once (source "async") and
// remembered; every call that needs it then fails, and the wrappers turn that
// into their failure value.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

// The engine's own declarations: every export is called through a pointer of
// exactly the type the engine defines, so the two can never drift apart.
#include "gridcore.h"

using SudokuCellNative = _SudokuCellNative;
static_assert(sizeof(SudokuCellNative) == 36);

using SudokuClassifyResultNative = _SudokuClassifyResultNative;
static_assert(sizeof(SudokuClassifyResultNative) == 1076);
static_assert(offsetof(SudokuClassifyResultNative, cellTechniques) == 24);
static_assert(offsetof(SudokuClassifyResultNative, solution) == 348);
static_assert(offsetof(SudokuClassifyResultNative, isClue) == 672);
static_assert(offsetof(SudokuClassifyResultNative, levelName) == 996);
static_assert(offsetof(SudokuClassifyResultNative, description) == 1012);

// X(member, export name) for the 42 bound exports.
#define MORVIK_ENGINE_EXPORTS(X)                            \
    X(_sudokuSetGroupMapsDir, sudoku_set_group_maps_dir)    \
    X(_sudokuNew, sudoku_new)                               \
    X(_sudokuFree, sudoku_free)                             \
    X(_sudokuByteSize, sudoku_puzzle_byte_size)             \
    X(_sudokuGenerate, sudoku_generate)                     \
    X(_sudokuCancel, sudoku_cancel)                         \
    X(_sudokuGenerateHarvest, sudoku_generate_harvest)      \
    X(_sudokuHarvestSolution, sudoku_harvest_solution)      \
    X(_sudokuHarvestGroupmap, sudoku_harvest_groupmap)      \
    X(_sudokuHarvestClues, sudoku_harvest_clues)            \
    X(_sudokuHarvestColormap, sudoku_harvest_colormap)      \
    X(_sudokuBuildFromClues, sudoku_build_from_clues)       \
    X(_sudokuGetCell, sudoku_get_cell)                      \
    X(_sudokuGetColorMap, sudoku_get_color_map)             \
    X(_sudokuSameGroupRight, sudoku_same_group_right)       \
    X(_sudokuSameGroupBelow, sudoku_same_group_below)       \
    X(_sudokuAreNeighbors, sudoku_are_neighbors)            \
    X(_sudokuSetUserAnswer, sudoku_set_user_answer)         \
    X(_sudokuToggleElimBit, sudoku_toggle_elim_bit)         \
    X(_sudokuToggleSmallMode, sudoku_toggle_small_mode)     \
    X(_sudokuDaAll, sudoku_digit_assistant_all)             \
    X(_sudokuDaUpdate, sudoku_digit_assistant_update)       \
    X(_sudokuDaHide, sudoku_digit_assistant_hide)           \
    X(_sudokuGetState, sudoku_get_state)                    \
    X(_sudokuDistance, sudoku_distance)                     \
    X(_sudokuMaxedDigits, sudoku_maxed_digits)              \
    X(_sudokuRestart, sudoku_restart)                       \
    X(_sudokuGetBytes, sudoku_get_puzzle_bytes)             \
    X(_sudokuSetBytes, sudoku_set_puzzle_bytes)             \
    X(_sudokuSetupLoaded, sudoku_setup_loaded)              \
    X(_sudokuTransformPuzzle, sudoku_transform_puzzle)      \
    X(_sudokuQueueLoad, sudoku_queue_load)                  \
    X(_sudokuQueueFree, sudoku_queue_free)                  \
    X(_sudokuQueueGameCount, sudoku_queue_game_count)       \
    X(_sudokuQueueGetGame, sudoku_queue_get_game)           \
    X(_sudokuDesiredQueueDepth, sudoku_desired_queue_depth) \
    X(_sudokuClassifyClues, sudoku_classify_clues)          \
    X(_sudokuClassifyHandle, sudoku_classify_handle)        \
    X(_sudokuOcrRecognize, sudoku_ocr_recognize)            \
    X(_sudokuOcrLocate, sudoku_ocr_locate)                  \
    X(_sudokuOcrRegions, sudoku_ocr_regions)                \
    X(_sudokuOcrDetectX, sudoku_ocr_detect_x)                \
    X(_sudokuOcrUprightTurns, sudoku_ocr_upright_turns)

class EngineLibrary {
public:
    enum class Export : int {
#define MORVIK_EXPORT_ENUM(member, exportName) exportName,
        MORVIK_ENGINE_EXPORTS(MORVIK_EXPORT_ENUM)
#undef MORVIK_EXPORT_ENUM
            count
    };
    static constexpr int kExportCount = static_cast<int>(Export::count);
    static const char* exportName(Export e);

    // The library as the app opens it: "libgridcore.so", found by the
    // platform loader's own search rules (RPATH $ORIGIN).
    explicit EngineLibrary(QByteArray fileName = "libgridcore.so");
    ~EngineLibrary();
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    // The library every wrapper calls through.
    static EngineLibrary& current();

    // One typed accessor per export: the bound function, or null when the
    // library or the export cannot be found.
#define MORVIK_EXPORT_ACCESSOR(member, exportName)                                              \
    using member##Fn = decltype(&::exportName);                                                 \
    member##Fn member() { return reinterpret_cast<member##Fn>(_resolve(Export::exportName)); }
    MORVIK_ENGINE_EXPORTS(MORVIK_EXPORT_ACCESSOR)
#undef MORVIK_EXPORT_ACCESSOR

    // sudoku_puzzle_byte_size, called once and kept; none when it cannot be
    // called or reports no usable size.
    std::optional<int> puzzleByteSize();

    bool isOpen() const { return _handle.load(std::memory_order_acquire) != nullptr; }
    // The first open or lookup failure, empty when none happened.
    QString lastError() const;

    // Test seam: makes `e` call `fn` instead of the library's export.
    void overrideExport(Export e, void* fn);

    // Test seam: routes the wrappers through `library` while it lives.
    class Scope {
    public:
        explicit Scope(EngineLibrary& library);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        EngineLibrary* _previous;
    };

private:
    void* _resolve(Export e) {
        void* fn = _slots[static_cast<size_t>(e)].load(std::memory_order_acquire);
        return fn ? fn : _bindSlow(e);
    }
    void* _bindSlow(Export e);
    bool _openLocked();
    void _fail(const QString& error);

    QByteArray _fileName;
    std::atomic<void*> _handle{nullptr};
    std::array<std::atomic<void*>, kExportCount> _slots{};
    std::array<bool, kExportCount> _failed{};
    bool _openFailed = false;
    QString _firstError;
    std::atomic<int> _byteSize{0};  // 0 = not asked yet, -1 = unusable
    mutable std::mutex _mutex;
};

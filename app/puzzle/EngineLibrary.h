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

// The engine's out-record of sudoku_get_cell.
struct SudokuCellNative {
    int32_t digit;
    int32_t given;
    int32_t marks;
    int32_t answer;
    int32_t small;
    int32_t spare;
    int32_t group;
    int32_t row;
    int32_t col;
};
static_assert(sizeof(SudokuCellNative) == 36);

// The engine's out-record of the classification exports.
struct SudokuClassifyResultNative {
    int32_t bucket;
    int32_t solveLevel;
    int32_t hasSolution;
    int32_t unique;
    int32_t complete;
    int32_t clueCount;
    int32_t cellTechniques[81];
    int32_t solution[81];
    int32_t isClue[81];
    char levelName[16];
    char description[64];
};
static_assert(sizeof(SudokuClassifyResultNative) == 1076);
static_assert(offsetof(SudokuClassifyResultNative, cellTechniques) == 24);
static_assert(offsetof(SudokuClassifyResultNative, solution) == 348);
static_assert(offsetof(SudokuClassifyResultNative, isClue) == 672);
static_assert(offsetof(SudokuClassifyResultNative, levelName) == 996);
static_assert(offsetof(SudokuClassifyResultNative, description) == 1012);

// X(member, export name, result, parameters) for the 42 bound exports.
#define MORVIK_ENGINE_EXPORTS(X)                                                                                  \
    X(_sudokuSetGroupMapsDir, sudoku_set_group_maps_dir, void, (const char*))                                     \
    X(_sudokuNew, sudoku_new, void*, ())                                                                          \
    X(_sudokuFree, sudoku_free, void, (void*))                                                                    \
    X(_sudokuByteSize, sudoku_puzzle_byte_size, int32_t, ())                                                      \
    X(_sudokuGenerate, sudoku_generate, int32_t, (void*, int32_t, int32_t, uint32_t, int32_t))                    \
    X(_sudokuCancel, sudoku_cancel, void, (void*))                                                                \
    X(_sudokuGenerateHarvest, sudoku_generate_harvest, int32_t, (void*, int32_t, int32_t, int32_t, int32_t, uint32_t)) \
    X(_sudokuHarvestSolution, sudoku_harvest_solution, void, (int32_t*))                                          \
    X(_sudokuHarvestGroupmap, sudoku_harvest_groupmap, void, (int32_t*))                                          \
    X(_sudokuHarvestClues, sudoku_harvest_clues, int32_t, (uint32_t, int32_t*))                                   \
    X(_sudokuHarvestColormap, sudoku_harvest_colormap, void, (int32_t*))                                          \
    X(_sudokuBuildFromClues, sudoku_build_from_clues, int32_t,                                                    \
      (void*, int32_t, int32_t, uint32_t, const int32_t*, const int32_t*, const int32_t*, const int32_t*))        \
    X(_sudokuGetCell, sudoku_get_cell, void, (void*, int32_t, SudokuCellNative*))                                 \
    X(_sudokuGetColorMap, sudoku_get_color_map, void, (void*, int32_t*))                                          \
    X(_sudokuSameGroupRight, sudoku_same_group_right, int32_t, (void*, int32_t))                                  \
    X(_sudokuSameGroupBelow, sudoku_same_group_below, int32_t, (void*, int32_t))                                  \
    X(_sudokuAreNeighbors, sudoku_are_neighbors, int32_t, (void*, int32_t, int32_t))                              \
    X(_sudokuSetUserAnswer, sudoku_set_user_answer, void, (void*, int32_t, int32_t, int32_t, int32_t))            \
    X(_sudokuToggleElimBit, sudoku_toggle_elim_bit, void, (void*, int32_t, int32_t))                              \
    X(_sudokuToggleSmallMode, sudoku_toggle_small_mode, int32_t, (void*, int32_t))                                \
    X(_sudokuDaAll, sudoku_digit_assistant_all, void, (void*))                                                    \
    X(_sudokuDaUpdate, sudoku_digit_assistant_update, void, (void*))                                              \
    X(_sudokuDaHide, sudoku_digit_assistant_hide, void, (void*))                                                  \
    X(_sudokuGetState, sudoku_get_state, int32_t, (void*, int32_t*))                                              \
    X(_sudokuDistance, sudoku_distance, int32_t, (void*))                                                         \
    X(_sudokuMaxedDigits, sudoku_maxed_digits, void, (void*, int32_t*))                                           \
    X(_sudokuRestart, sudoku_restart, void, (void*))                                                              \
    X(_sudokuGetBytes, sudoku_get_puzzle_bytes, void, (void*, uint8_t*))                                          \
    X(_sudokuSetBytes, sudoku_set_puzzle_bytes, int32_t, (void*, const uint8_t*))                                    \
    X(_sudokuSetupLoaded, sudoku_setup_loaded, int32_t, (void*, int32_t, int32_t))                                   \
    X(_sudokuTransformPuzzle, sudoku_transform_puzzle, int32_t, (uint8_t*, uint32_t, const int32_t*))                \
    X(_sudokuQueueLoad, sudoku_queue_load, void*, (const uint8_t*, size_t))                                       \
    X(_sudokuQueueFree, sudoku_queue_free, void, (void*))                                                         \
    X(_sudokuQueueGameCount, sudoku_queue_game_count, int32_t, (void*))                                           \
    X(_sudokuQueueGetGame, sudoku_queue_get_game, int32_t,                                                        \
      (void*, int32_t, uint8_t*, int32_t*, int32_t*, int32_t*, int32_t*))                                         \
    X(_sudokuDesiredQueueDepth, sudoku_desired_queue_depth, int32_t, (uint32_t, uint32_t, uint32_t))              \
    X(_sudokuClassifyClues, sudoku_classify_clues, int32_t,                                                       \
      (const int32_t*, const int32_t*, int32_t, int32_t, SudokuClassifyResultNative*))                           \
    X(_sudokuClassifyHandle, sudoku_classify_handle, int32_t, (void*, int32_t, int32_t, SudokuClassifyResultNative*)) \
    X(_sudokuOcrRecognize, sudoku_ocr_recognize, int32_t, (const uint8_t*, int32_t, int32_t, int32_t, int32_t*))  \
    X(_sudokuOcrLocate, sudoku_ocr_locate, int32_t, (const uint8_t*, int32_t, int32_t, int32_t, int32_t*))        \
    X(_sudokuOcrRegions, sudoku_ocr_regions, int32_t, (const uint8_t*, int32_t, int32_t, int32_t, int32_t*))      \
    X(_sudokuOcrDetectX, sudoku_ocr_detect_x, int32_t, (const uint8_t*, int32_t, int32_t, int32_t))

class EngineLibrary {
public:
    enum class Export : int {
#define MORVIK_EXPORT_ENUM(member, exportName, result, params) exportName,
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
#define MORVIK_EXPORT_ACCESSOR(member, exportName, result, params)                              \
    using member##Fn = result(*) params;                                                        \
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

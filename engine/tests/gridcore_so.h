// Opens the built libgridcore.so the way the app does and binds its exports
// by name.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gridcore.h"
#include "board_helpers.h"

namespace testso {

// Members initialise in declaration order, so handle has to stay first: each bound pointer below
// it is looked up with dlsym on the handle that dlopen has just returned.
struct GridcoreSo {
    void* handle = nullptr;
    // A name the library does not export is recorded as a non-fatal failure carrying that name,
    // and the pointer stays null. The remaining exports are still bound, so one run lists every
    // missing one.
    template <class F>
    F bind(const char* name) {
        void* f = dlsym(handle, name);
        EXPECT_NE(f, nullptr) << name;
        return reinterpret_cast<F>(f);
    }
// The leading :: picks the declaration in gridcore.h rather than the member of the same name being
// declared. decltype does not evaluate it, so the header supplies only the signature and the
// address comes from dlsym.
#define GRIDCORE_BIND(name) decltype(&::name) name = bind<decltype(&::name)>(#name)
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
    // instead of a later call. RTLD_LOCAL keeps its symbols from resolving references in libraries
    // loaded afterwards.
    GridcoreSo() : handle(dlopen(GRIDCORE_SO_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    GRIDCORE_BIND(sudoku_set_group_maps_dir);
    GRIDCORE_BIND(sudoku_new);
    GRIDCORE_BIND(sudoku_free);
    GRIDCORE_BIND(sudoku_cancel);
    GRIDCORE_BIND(sudoku_set_deadline_ms);
    GRIDCORE_BIND(sudoku_get_cell);
    GRIDCORE_BIND(sudoku_get_color_map);
    GRIDCORE_BIND(sudoku_same_group_right);
    GRIDCORE_BIND(sudoku_same_group_below);
    GRIDCORE_BIND(sudoku_are_neighbors);
    GRIDCORE_BIND(sudoku_set_user_answer);
    GRIDCORE_BIND(sudoku_toggle_elim_bit);
    GRIDCORE_BIND(sudoku_toggle_small_mode);
    GRIDCORE_BIND(sudoku_digit_assistant_all);
    GRIDCORE_BIND(sudoku_digit_assistant_update);
    GRIDCORE_BIND(sudoku_digit_assistant_hide);
    GRIDCORE_BIND(sudoku_get_state);
    GRIDCORE_BIND(sudoku_distance);
    GRIDCORE_BIND(sudoku_maxed_digits);
    GRIDCORE_BIND(sudoku_restart);
    GRIDCORE_BIND(sudoku_puzzle_byte_size);
    GRIDCORE_BIND(sudoku_get_puzzle_bytes);
    GRIDCORE_BIND(sudoku_set_puzzle_bytes);
    GRIDCORE_BIND(sudoku_setup_loaded);
    GRIDCORE_BIND(sudoku_transform_puzzle);
    GRIDCORE_BIND(sudoku_generate);
    GRIDCORE_BIND(sudoku_generate_solution);
    GRIDCORE_BIND(sudoku_build_from_clues);
    GRIDCORE_BIND(sudoku_generate_harvest);
    GRIDCORE_BIND(sudoku_harvest_solution);
    GRIDCORE_BIND(sudoku_harvest_groupmap);
    GRIDCORE_BIND(sudoku_harvest_colormap);
    GRIDCORE_BIND(sudoku_harvest_clues);
    GRIDCORE_BIND(sudoku_queue_load);
    GRIDCORE_BIND(sudoku_queue_free);
    GRIDCORE_BIND(sudoku_queue_game_count);
    GRIDCORE_BIND(sudoku_queue_get_game);
    GRIDCORE_BIND(sudoku_desired_queue_depth);
    GRIDCORE_BIND(sudoku_classify_clues);
    GRIDCORE_BIND(sudoku_classify_handle);
    GRIDCORE_BIND(sudoku_candidate_state_handle);
    GRIDCORE_BIND(sudoku_ocr_recognize);
    GRIDCORE_BIND(sudoku_ocr_locate);
    GRIDCORE_BIND(sudoku_ocr_regions);
    GRIDCORE_BIND(sudoku_ocr_detect_x);
    GRIDCORE_BIND(sudoku_ocr_upright_turns);
#undef GRIDCORE_BIND
    // The library stays loaded for the whole test process.
};

// Loaded on first use and never deleted, so the pointers remain usable even in static destructors.
inline GridcoreSo& so() {
    static GridcoreSo* lib = new GridcoreSo();
    return *lib;
}

// Puzzle bytes in play state, made with the engine's own set-up: clues are
// the non-'.' characters of `clues`, every cell's digit comes from `solution`.
inline std::vector<uint8_t> play_bytes(const std::string& clues, const std::string& solution,
                                       const Matrix<int, 9>& groups = testboard::box_map()) {
    auto p = testboard::new_puzzle();
    p->setup(groups);
    for (int i = 0; i < 81; ++i) {
        // The digit goes in as a one-bit mask: '5' becomes 1 << 5 = 32.
        p->cells[i].digit = 1 << (solution[i] - '0');
        // Only '.' marks an open cell; a '0' would count as a clue.
        p->cells[i].given = clues[i] != '.' ? 1 : 0;
    }
    // Runs after the loop, when every cell has its digit and given flag.
    p->to_play_state();
    std::vector<uint8_t> bytes(kPuzzleBytes);
    std::memcpy(bytes.data(), p->cells, kPuzzleBytes);
    return bytes;
}

// A handle loaded from bytes through the library, freed with it.
struct Handle {
    Puzzle* p;
    Handle(const std::vector<uint8_t>& bytes, int map = 0, int adj = 0) : p(so().sudoku_new()) {
        // The bytes go in before sudoku_setup_loaded, which works on the loaded board.
        EXPECT_EQ(so().sudoku_set_puzzle_bytes(p, bytes.data()), 1);
        EXPECT_EQ(so().sudoku_setup_loaded(p, map, adj), 1);
    }
    ~Handle() { so().sudoku_free(p); }
    _SudokuCellNative cell(int i) const {
        _SudokuCellNative c;
        so().sudoku_get_cell(p, i, &c);
        return c;
    }
    // Lets a Handle be passed straight to the exports; the pointer is valid only while the Handle
    // lives.
    operator Puzzle*() const { return p; }
};

}  // namespace testso

/* The engine's C interface. Every function here is exported from
 * libgridcore.so with default visibility; nothing else is. */
#ifndef GRIDCORE_H
#define GRIDCORE_H

#include <stdint.h>

#ifdef __cplusplus
#define GRIDCORE_EXTERN_C extern "C"
#else
#define GRIDCORE_EXTERN_C
#endif

#define GRIDCORE_EXPORT GRIDCORE_EXTERN_C __attribute__((visibility("default")))

/* A puzzle handle (the engine's board). Created by sudoku_new, freed by sudoku_free. */
struct Puzzle;

/* One cell as sudoku_get_cell reports it: nine int32 values. */
typedef struct _SudokuCellNative {
    int32_t digit;  /* solution digit 1..9 */
    int32_t given;  /* 1 = clue */
    int32_t marks;  /* pencil marks, bits 1..9 */
    int32_t answer; /* player's digit, 0 = none */
    int32_t small;  /* 1 = pencil mode */
    int32_t spare;
    int32_t group;
    int32_t row;
    int32_t col;
} _SudokuCellNative;

/* ---- lifecycle ---- */
GRIDCORE_EXPORT void sudoku_set_group_maps_dir(const char* dir);
GRIDCORE_EXPORT struct Puzzle* sudoku_new(void);
GRIDCORE_EXPORT void sudoku_free(struct Puzzle* p);
/* Safe from another thread while a generation runs on p. */
GRIDCORE_EXPORT void sudoku_cancel(struct Puzzle* p);
GRIDCORE_EXPORT void sudoku_set_deadline_ms(struct Puzzle* p, int ms);

/* ---- reading the board ---- */
GRIDCORE_EXPORT void sudoku_get_cell(struct Puzzle* p, int i, _SudokuCellNative* out);
GRIDCORE_EXPORT void sudoku_get_color_map(struct Puzzle* p, int out[9]);
GRIDCORE_EXPORT int sudoku_same_group_right(struct Puzzle* p, int i);
GRIDCORE_EXPORT int sudoku_same_group_below(struct Puzzle* p, int i);
GRIDCORE_EXPORT int sudoku_are_neighbors(struct Puzzle* p, int i, int j);

/* ---- playing ---- */
GRIDCORE_EXPORT void sudoku_set_user_answer(struct Puzzle* p, int i, int digit, int oldDigit, int assist);
GRIDCORE_EXPORT void sudoku_toggle_elim_bit(struct Puzzle* p, int i, int d);
GRIDCORE_EXPORT int sudoku_toggle_small_mode(struct Puzzle* p, int i);
GRIDCORE_EXPORT void sudoku_digit_assistant_all(struct Puzzle* p);
GRIDCORE_EXPORT void sudoku_digit_assistant_update(struct Puzzle* p);
GRIDCORE_EXPORT void sudoku_digit_assistant_hide(struct Puzzle* p);
/* 0 unfinished, 1 correct, 2 incorrect; counts[10] receives per-digit counts. */
GRIDCORE_EXPORT int sudoku_get_state(struct Puzzle* p, int counts[10]);
GRIDCORE_EXPORT int sudoku_distance(struct Puzzle* p);
GRIDCORE_EXPORT void sudoku_maxed_digits(struct Puzzle* p, int out[10]);
GRIDCORE_EXPORT void sudoku_restart(struct Puzzle* p);

/* ---- puzzle bytes ---- */
GRIDCORE_EXPORT int sudoku_puzzle_byte_size(void);
GRIDCORE_EXPORT void sudoku_get_puzzle_bytes(struct Puzzle* p, uint8_t* dst);
/* Puzzle bytes come from files: a malformed image (fields out of range, a
 * broken layout) is refused with a line on stderr and leaves p unchanged.
 * Returns 1 when copied, 0 when refused. */
GRIDCORE_EXPORT int sudoku_set_puzzle_bytes(struct Puzzle* p, const uint8_t* src);
/* 1 on success; 0 (with a line on stderr) when the loaded cells are malformed. */
GRIDCORE_EXPORT int sudoku_setup_loaded(struct Puzzle* p, int map, int adj);
/* 1 when applied; 0 and no change for a null pointer, type > 7, a perm that
 * is not a permutation of 1..9, or malformed bytes (the last with a line on stderr). */
GRIDCORE_EXPORT int sudoku_transform_puzzle(uint8_t* bytes, unsigned type, const int perm[9]);

#endif /* GRIDCORE_H */

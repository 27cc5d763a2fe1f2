/* The engine's C interface. Every function here is exported from
 * libgridcore.so with default visibility; nothing else is. */
#ifndef GRIDCORE_H
#define GRIDCORE_H

#include <stddef.h>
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

/* ---- making puzzles ---- */
/* map/adj: 1 = irregular / X, anything else square / regular; a level of 10 or
 * more becomes 1. quality has no effect. 1 on success, 0 on failure, on a
 * cancel, or when an irregular map was asked for but none could be loaded. */
GRIDCORE_EXPORT int sudoku_generate(struct Puzzle* p, int map, int adj, unsigned level, int quality);
/* A complete solution grid in play state, no clues. */
GRIDCORE_EXPORT int sudoku_generate_solution(struct Puzzle* p, int map, int adj);
/* A puzzle in play state from known data. Returns 0 (p untouched) when a
 * pointer is null, a group id is outside 0..8 or a region has other than
 * nine cells, or a solution digit is outside 1..9; else 1. */
GRIDCORE_EXPORT int sudoku_build_from_clues(struct Puzzle* p, int map, int adj, unsigned level, const int clues[81],
                                            const int solution[81], const int groups[81], const int colorMap[9]);

/* ---- batches (the harvest) ---- */
/* One batch from a single solution grid; the result is kept per thread.
 * Returns 0 when no solution grid was made, else a mask of the buckets that
 * received a clue grid. The first argument is not read. */
GRIDCORE_EXPORT int sudoku_generate_harvest(void* ignored, int map, int adj, int classifyBudget,
                                            int solutionDeadlineMs, unsigned seed);
/* Readers of the calling thread's last batch (zeros before the first). */
GRIDCORE_EXPORT void sudoku_harvest_solution(int out[81]);
GRIDCORE_EXPORT void sudoku_harvest_groupmap(int out[81]);
GRIDCORE_EXPORT void sudoku_harvest_colormap(int out[9]);
/* The clue grid of a filled bucket and its clue count; -1 (out untouched)
 * for a bucket above 9 or one that was not filled. */
GRIDCORE_EXPORT int sudoku_harvest_clues(unsigned bucket, int out[81]);

/* ---- queue data ---- */
/* A packed queue blob ("SQD0.002" header and 5232-byte records). */
struct queue_data;
/* Copies the blob; null when it is malformed. */
GRIDCORE_EXPORT struct queue_data* sudoku_queue_load(const uint8_t* bytes, size_t len);
GRIDCORE_EXPORT void sudoku_queue_free(struct queue_data* q);
GRIDCORE_EXPORT int sudoku_queue_game_count(struct queue_data* q);
/* 1 and game i copied out; 0 and nothing written for i outside the games, or
 * (with a line on stderr) for a record whose fields are out of range. */
GRIDCORE_EXPORT int sudoku_queue_get_game(struct queue_data* q, int i, uint8_t cells[5184], int colorMap[9], int* map,
                                          int* adj, int* level);
/* The number of ready puzzles the app keeps per kind. */
GRIDCORE_EXPORT int sudoku_desired_queue_depth(unsigned map, unsigned adj, unsigned bucket);

/* ---- classification ---- */
typedef struct _SudokuClassifyResultNative {
    int32_t bucket;     /* 0..9, -1 when there is none */
    int32_t solveLevel; /* -1 none, 0..15 a logic level, 16 search */
    int32_t hasSolution;
    int32_t unique;
    int32_t complete;
    int32_t clueCount;
    int32_t cellTechniques[81];
    int32_t solution[81];
    int32_t isClue[81];
    char levelName[16];   /* ASCII, NUL-terminated and padded */
    char description[64]; /* UTF-8, NUL-terminated and padded */
} _SudokuClassifyResultNative;

/* 1 with out filled; 0 for a null pointer, a clue outside 0..9, a group id
 * outside 0..8 or a region of other than nine cells. */
GRIDCORE_EXPORT int sudoku_classify_clues(const int clues[81], const int groups[81], int map, int adj,
                                          _SudokuClassifyResultNative* out);
GRIDCORE_EXPORT int sudoku_classify_handle(struct Puzzle* p, int map, int adj, _SudokuClassifyResultNative* out);
/* Per cell, its candidate mask after every technique before `method`. */
GRIDCORE_EXPORT int sudoku_candidate_state_handle(struct Puzzle* p, int map, int adj, int method, int out[81]);

/* ---- recognition ---- */
/* px: h rows of w pixels, bpp bytes each. All five return 0 without touching
 * anything unless 1 <= bpp <= 4, w >= 27, h >= 27, the buffer size fits in
 * memory arithmetic and every pointer is non-null. */
GRIDCORE_EXPORT int sudoku_ocr_recognize(const uint8_t* px, int w, int h, int bpp, int out[81]);
GRIDCORE_EXPORT int sudoku_ocr_locate(const uint8_t* px, int w, int h, int bpp, int out[4]);
GRIDCORE_EXPORT int sudoku_ocr_regions(const uint8_t* px, int w, int h, int bpp, int out[81]);
GRIDCORE_EXPORT int sudoku_ocr_detect_x(const uint8_t* px, int w, int h, int bpp);
/* Quarter turns clockwise (0..3) that make the grid in the picture upright,
 * as recognition reads it; 0 when no grid is found. */
GRIDCORE_EXPORT int sudoku_ocr_upright_turns(const uint8_t* px, int w, int h, int bpp);

#endif /* GRIDCORE_H */

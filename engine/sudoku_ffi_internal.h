// Helpers shared by the files of the C interface.
#pragma once

#include "Puzzle.h"

// True when 81 cell records are safe to use as puzzle bytes (fields in range,
// the layout set-up writes); else false with a line on stderr naming caller.
bool check_bytes(const char* caller, const PUZZLE_CELL* cells);

// Difficulty bucket 0..9 of a classifier level name or one of its aliases
// ("medium", "expert", "ultimate", "bruteforce"); -1 for any other text or null.
int level_name_bucket(const char* name);

// The process-wide group-maps directory and the paths of the map files in it.
#pragma once

#include <cstdint>
#include <string>

// Replaces the directory with a copy of dir; null stores the empty text.
void set_group_maps_dir(const char* dir);

// "<directory>/<name>.<ext>". While no directory was set, $SUDOKU_GROUP_MAPS_DIR
// (if set and not empty) is used; with neither, a one-time complaint goes to
// stderr and the empty text is returned.
std::string get_full_filename(const char* name, const char* ext);

// The 15 map-file stems, indexed 0..14.
extern const char* const jigsawGroupMapFilenames[15];

// File index for a draw 0..29: the ten "mir" files take one value each, the
// five "rot" files four values each.
int group_map_file_index(uint32_t drawn);

// Test hook: lets the missing-directory complaint be printed again.
void reset_group_maps_complaint();

/*
 * Keeps one process-wide directory behind a mutex and joins it with a file stem and extension into
 * a path. A lookup copies the directory under the lock, then tries the environment variable, and
 * gives up with an empty result. Choosing a file is separate: a draw becomes an index into the
 * stem table.
 */
#include "Filenames_cli.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex dir_mutex;
std::string s_group_maps_dir;
// Several generating threads may miss the directory at once; print once.
std::atomic<bool> complained{false};

}  // namespace

const char* const jigsawGroupMapFilenames[15] = {
    "mir01", "mir02", "mir03", "mir04", "mir05", "mir06", "mir07", "mir08",
    "mir09", "mir10", "rot_2grp01", "rot_3grp01", "rot_3grp02", "rot_3grp03", "rot_3grp04",
};

int group_map_file_index(uint32_t drawn) {
    // Integer division puts draws 10..29 in fours: 13 gives 10, 14 gives 11, 29 gives 14. A draw
    // of 30 would give 15, past the table.
    return drawn < 10 ? static_cast<int>(drawn) : 10 + static_cast<int>(drawn - 10) / 4;
}

void set_group_maps_dir(const char* dir) {
    std::lock_guard<std::mutex> lock(dir_mutex);
    s_group_maps_dir = dir ? dir : "";
}

std::string get_full_filename(const char* name, const char* ext) {
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(dir_mutex);
        dir = s_group_maps_dir;
    }
    if (dir.empty()) {
        const char* env = std::getenv("SUDOKU_GROUP_MAPS_DIR");
        if (env && *env) dir = env;
    }
    if (dir.empty()) {
        // exchange returns the old flag, so exactly one of several racing threads sees false and
        // prints.
        if (!complained.exchange(true))
            std::fputs(
                "Filenames: no group-maps directory configured \xE2\x80\x94 set $SUDOKU_GROUP_MAPS_DIR or call "
                "set_group_maps_dir().\n",
                stderr);
        return std::string();
    }
    if (dir.back() != '/') dir += '/';
    return dir + name + "." + ext;
}

void reset_group_maps_complaint() { complained.store(false); }

// The packed queue data: an 80-byte text header ("SQD0.002" and three
// four-character record counts) followed by three sections of PuzzleData
// records (solutions, puzzles, games). The app reads only the games.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Puzzle.h"

constexpr size_t kQueueHeaderBytes = 80;

class queue_data {
public:
    // A writer's blob: the header is written, the records are left for the setters.
    queue_data(unsigned nS, unsigned nP, unsigned nG);
    ~queue_data();
    queue_data(const queue_data&) = delete;
    queue_data& operator=(const queue_data&) = delete;

    // A copy of a whole blob, or null when its header or length is malformed.
    static queue_data* from_data(const void* bytes, size_t len);
    static bool parse_header(const void* bytes, uint32_t& nS, uint32_t& nP, uint32_t& nG);

    void get_data(void*& solutions, size_t& solutionsBytes, void*& puzzles, size_t& puzzlesBytes, void*& games,
                  size_t& gamesBytes);
    uint8_t* data_array() { return buffer + kQueueHeaderBytes; }
    size_t data_length() const { return (size_t(nSolutions) + nPuzzles + nGames) * kPuzzleDataBytes; }
    size_t total_length() const { return data_length() + kQueueHeaderBytes; }

    void generate_header();
    // Slot i must be below the section's count.
    void set_solution(const PuzzleData& r, int i);
    void set_puzzle(const PuzzleData& r, int i);
    void set_game(const PuzzleData& r, int i);
    const uint8_t* as_data(size_t& len) const {
        len = total_length();
        return buffer;
    }

    uint32_t game_count() const { return nGames; }
    const PuzzleData* game(uint32_t i) const {
        return reinterpret_cast<const PuzzleData*>(buffer + kQueueHeaderBytes +
                                                   (size_t(nSolutions) + nPuzzles + i) * kPuzzleDataBytes);
    }

    // False when the buffer could not be allocated (the object is then unusable).
    bool ok() const { return buffer != nullptr; }

private:
    uint8_t* buffer = nullptr;
    uint32_t nSolutions = 0;
    uint32_t nPuzzles = 0;
    uint32_t nGames = 0;

    void set_record(const PuzzleData& r, size_t slot);
};

// name.z from the group-maps directory, inflated (2 MiB at most) and parsed;
// null on any failure.
queue_data* queue_data_from_zipped_file(const char* name);

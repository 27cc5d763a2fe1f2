/*
 * Builds, parses and reads a block of fixed-size puzzle records kept in one allocation behind a
 * text header. The counts in the header fix where each section starts: solutions first, then
 * puzzles, then games. A writer constructs the object, checks ok() and fills the slots. A reader
 * goes through from_data, which accepts a block only if its length matches the counts exactly.
 */
#include "queue_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Filenames_cli.h"
#include "zipinput.h"

namespace {

constexpr int kZippedQueueCapacity = 2097152;

// One count field: four characters, each a space or a digit; leading spaces
// are skipped and the number ends at the first non-digit.
bool read_count(const uint8_t* field, uint32_t& value) {
    // The whole field is checked before parsing. "   7" gives 7, four blanks give 0, and "12 3"
    // passes the check but stops at the space and gives 12.
    for (int k = 0; k < 4; ++k)
        if (field[k] != ' ' && (field[k] < '0' || field[k] > '9')) return false;
    int k = 0;
    while (k < 4 && field[k] == ' ') ++k;
    uint32_t v = 0;
    for (; k < 4 && field[k] >= '0' && field[k] <= '9'; ++k) v = v * 10 + uint32_t(field[k] - '0');
    value = v;
    return true;
}

}  // namespace

queue_data::queue_data(unsigned nS, unsigned nP, unsigned nG) : nSolutions(nS), nPuzzles(nP), nGames(nG) {
    // The records are left uninitialised, so a writer has to fill every slot before handing out
    // the data.
    buffer = static_cast<uint8_t*>(std::malloc(total_length()));
    if (buffer) generate_header();
}

queue_data::~queue_data() { std::free(buffer); }

void queue_data::generate_header() {
    std::memset(buffer, 0, kQueueHeaderBytes);
    // The text takes 8 + 3 * 4 = 20 bytes and the rest of the header stays zero. This holds for
    // counts up to 9999; 10000 would take five characters and shift the fields after it.
    std::snprintf(reinterpret_cast<char*>(buffer), kQueueHeaderBytes, "SQD0.002%4d%4d%4d", int(nSolutions),
                  int(nPuzzles), int(nGames));
}

bool queue_data::parse_header(const void* bytes, uint32_t& nS, uint32_t& nP, uint32_t& nG) {
    // Reads the first 20 bytes without a length check, so the caller must make sure they are
    // there.
    const uint8_t* h = static_cast<const uint8_t*>(bytes);
    if (std::memcmp(h, "SQD0.002", 8) != 0) return false;
    return read_count(h + 8, nS) && read_count(h + 12, nP) && read_count(h + 16, nG);
}

queue_data* queue_data::from_data(const void* bytes, size_t len) {
    if (!bytes || len < kQueueHeaderBytes) return nullptr;
    uint32_t nS = 0, nP = 0, nG = 0;
    if (!parse_header(bytes, nS, nP, nG)) return nullptr;
    // Counts are at most 9999 each, so the size cannot overflow.
    if (len != kQueueHeaderBytes + (size_t(nS) + nP + nG) * kPuzzleDataBytes) return nullptr;
    // The constructor writes a fresh header from the parsed counts, so only the records are copied
    // from the input below.
    queue_data* q = new (std::nothrow) queue_data(nS, nP, nG);
    if (!q) return nullptr;
    if (!q->ok()) {
        delete q;
        return nullptr;
    }
    std::memcpy(q->data_array(), static_cast<const uint8_t*>(bytes) + kQueueHeaderBytes, q->data_length());
    return q;
}

void queue_data::get_data(void*& solutions, size_t& solutionsBytes, void*& puzzles, size_t& puzzlesBytes,
                          void*& games, size_t& gamesBytes) {
    // The results point into this object's buffer, so they are valid only while it lives.
    uint8_t* base = data_array();
    solutions = base;
    solutionsBytes = size_t(nSolutions) * kPuzzleDataBytes;
    puzzles = base + solutionsBytes;
    puzzlesBytes = size_t(nPuzzles) * kPuzzleDataBytes;
    games = base + solutionsBytes + puzzlesBytes;
    gamesBytes = size_t(nGames) * kPuzzleDataBytes;
}

void queue_data::set_record(const PuzzleData& r, size_t slot) {
    std::memcpy(data_array() + slot * kPuzzleDataBytes, &r, kPuzzleDataBytes);
}

void queue_data::set_solution(const PuzzleData& r, int i) { set_record(r, size_t(i)); }
// Slots run on across the sections: with 10 solutions, puzzle 2 goes to slot 12. There is no
// bounds check.
void queue_data::set_puzzle(const PuzzleData& r, int i) { set_record(r, size_t(nSolutions) + i); }
void queue_data::set_game(const PuzzleData& r, int i) { set_record(r, size_t(nSolutions) + nPuzzles + i); }

queue_data* queue_data_from_zipped_file(const char* name) {
    std::string path = get_full_filename(name, "z");
    size_t length = 0;
    uint8_t* contents = get_zipped_file_contents(path, length, kZippedQueueCapacity);
    if (!contents) return nullptr;
    queue_data* q = queue_data::from_data(contents, length);
    // from_data made its own copy, so the inflated bytes are freed whether or not parsing
    // succeeded. The caller owns the returned object and must delete it.
    std::free(contents);
    return q;
}

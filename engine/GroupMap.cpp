// Drawing one packed region map from the group-map files.
#include "GroupMap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Filenames_cli.h"
#include "glibc_compat.h"
#include "zipinput.h"

namespace {

constexpr int kMapListCapacity = 230000;
constexpr int kHeaderBytes = 80;

// A signed decimal number in a fixed-width text field, after optional leading
// blanks. False when the field holds no number or one outside int range
// (the header's widest field has ten characters).
bool read_field(const uint8_t* field, int width, int32_t& value) {
    int i = 0;
    while (i < width && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < width && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    int64_t v = 0;
    int digits = 0;
    for (; i < width && field[i] >= '0' && field[i] <= '9'; ++i, ++digits) v = v * 10 + (field[i] - '0');
    if (digits == 0) return false;
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

bool GroupMap::parseHeader(const uint8_t* data) {
    if (std::memcmp(data, "SGM0.001", 8) != 0) return false;
    if (std::memcmp(data + 8, "ROT", 3) == 0)
        symmetry = 1;
    else if (std::memcmp(data + 8, "MIR", 3) == 0)
        symmetry = 0;
    else if (std::memcmp(data + 8, "NON", 3) == 0)
        symmetry = 2;
    else
        return false;
    read_field(data + 11, 2, compressize);
    read_field(data + 13, 10, nMaps);
    return true;
}

bool GroupMap::get_random_compressed_group_map() {
    const char* stem = jigsawGroupMapFilenames[group_map_file_index(arc4random_uniform(30))];
    std::string path = get_full_filename(stem, "z");
    size_t length = 0;
    uint8_t* contents = get_zipped_file_contents(path, length, kMapListCapacity);
    if (!contents) {
        std::fprintf(stderr, "GroupMap: couldn't read %s\n", path.c_str());
        return false;
    }
    compressize = 0;
    nMaps = 0;
    // The buffer is zero-filled to its full capacity, so a short list still
    // has a readable (and then refused) header.
    bool ok = parseHeader(contents);
    // 64-bit bound: nMaps * compressize must not wrap before the comparison.
    const int64_t end = kHeaderBytes + static_cast<int64_t>(nMaps) * compressize;
    if (!ok || compressize < 1 || compressize > 40 || nMaps <= 0 || end > static_cast<int64_t>(length)) {
        std::fprintf(stderr, "GroupMap: bad header in %s (ok=%d compressize=%d nMaps=%d)\n", path.c_str(), ok ? 1 : 0,
                     compressize, nMaps);
        std::free(contents);
        return false;
    }
    const uint32_t d = arc4random_uniform(static_cast<uint32_t>(nMaps));
    std::memcpy(packed, contents + kHeaderBytes + static_cast<int64_t>(d) * compressize, static_cast<size_t>(compressize));
    std::free(contents);
    return true;
}

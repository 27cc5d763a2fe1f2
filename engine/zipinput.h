// Reading a whole zlib file into memory and inflating it in one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Files larger than this are not read at all.
constexpr long kCompressedFileGuard = 67108864;

// Inflates the zlib file at path into a zero-filled buffer of capacity bytes
// (allocated with malloc; the caller frees it). On success length receives the
// inflated size. Null on any failure (unreadable, empty, over the guard, not a
// complete zlib stream, inflated data over capacity).
uint8_t* get_zipped_file_contents(const std::string& path, size_t& length, int capacity);

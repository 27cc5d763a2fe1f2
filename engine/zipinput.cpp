/*
 * Reads a whole file into memory and inflates it in a single zlib call. The size is checked before
 * the input buffer is allocated, so an oversized file is turned away unread. Once the file is
 * open, failures go through one cleanup lambda.
 */
#include "zipinput.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

uint8_t* get_zipped_file_contents(const std::string& path, size_t& length, int capacity) {
    if (capacity <= 0) return nullptr;
    uint8_t* out = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(capacity), 1));
    if (!out) return nullptr;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::free(out);
        return nullptr;
    }
    uint8_t* in = nullptr;
    // Captures by reference, so in is still null on the early failures, where free does nothing.
    auto fail = [&]() -> uint8_t* {
        std::free(in);
        std::free(out);
        close(fd);
        return nullptr;
    };
    off_t size = lseek(fd, 0, SEEK_END);
    if (size <= 0) return fail();
    if (size > kCompressedFileGuard) {
        std::printf("%s is %ld bytes, over the %d byte compressed-file guard\n", path.c_str(), static_cast<long>(size),
                    static_cast<int>(kCompressedFileGuard));
        std::fflush(stdout);
        return fail();
    }
    // The size probe left the offset at the end, where read would return 0.
    if (lseek(fd, 0, SEEK_SET) != 0) return fail();
    in = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (!in) return fail();
    off_t got = 0;
    while (got < size) {
        ssize_t r = read(fd, in + got, static_cast<size_t>(size - got));
        if (r <= 0) break;
        got += r;
    }
    if (got < size) return fail();

    z_stream strm{};
    strm.next_in = in;
    strm.avail_in = static_cast<uInt>(size);
    strm.next_out = out;
    strm.avail_out = static_cast<uInt>(capacity);
    if (inflateInit_(&strm, "1.2.11", static_cast<int>(sizeof(z_stream))) != Z_OK) return fail();
    // Z_FINISH expects the entire stream in one call: 101 inflated bytes with a capacity of 100
    // never reach Z_STREAM_END and are refused.
    int rc = inflate(&strm, Z_FINISH);
    if (rc != Z_STREAM_END || strm.total_out > static_cast<uLong>(capacity)) {
        inflateEnd(&strm);
        return fail();
    }
    std::free(in);
    length = strm.total_out;
    close(fd);
    inflateEnd(&strm);
    return out;
}

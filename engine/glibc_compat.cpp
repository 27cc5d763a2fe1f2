/*
 * Serves random 32-bit words from a per-thread pool, refilled through getrandom once empty;
 * bounded draws and injected words go through the same pool.
 */
#include "glibc_compat.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kPoolWords = 64;
thread_local uint32_t pool[kPoolWords];
thread_local int avail = 0;

void refill_pool() {
    unsigned char* out = reinterpret_cast<unsigned char*>(pool);
    size_t got = 0;
    while (got < sizeof pool) {
        ssize_t r = getrandom(out + got, sizeof pool - got, 0);
        // Short reads and EINTR continue the loop; other errors abort, so a partly filled pool is
        // never served.
        if (r < 0) {
            if (errno == EINTR) continue;
            std::abort();
        }
        got += static_cast<size_t>(r);
    }
    avail = kPoolWords;
}

}  // namespace

extern "C" __attribute__((visibility("hidden"))) uint32_t arc4random(void) noexcept {
    if (avail == 0) refill_pool();
    return pool[--avail];
}

extern "C" __attribute__((visibility("hidden"))) uint32_t arc4random_uniform(uint32_t bound) noexcept {
    if (bound < 2) return 0;
    uint32_t threshold = (0u - bound) % bound;  // 2^32 mod bound
    for (;;) {
        uint32_t r = arc4random();
        // Dropping r below threshold leaves a multiple of bound values, hence no bias: bound 3
        // rejects only r = 0.
        if (r >= threshold) return r % bound;
    }
}

int arc4random_pool_available() { return avail; }

void arc4random_pool_inject(const uint32_t* words, int n) {
    if (n < 0) n = 0;
    if (n > kPoolWords) n = kPoolWords;
    // memcpy with a null source is undefined even for no bytes.
    if (n > 0 && words) std::memcpy(pool, words, sizeof(uint32_t) * static_cast<size_t>(n));
    else n = 0;
    // Words leave from the end, so the last one injected is drawn first.
    avail = n;
}

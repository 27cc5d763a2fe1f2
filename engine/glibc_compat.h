// The engine's own uniform random source: operating-system random bytes
// through a per-thread pool, no seeding and no locking. The names match the
// C library's newer functions; the engine's definitions are hidden, so the
// library always uses its own and exports neither.
#pragma once

#include <cstdint>
#include <cstdlib>  // may declare the C library's versions; ours must match them

extern "C" {
uint32_t arc4random(void) noexcept;
uint32_t arc4random_uniform(uint32_t bound) noexcept;
}

// Test hooks: the calling thread's pool.
int arc4random_pool_available();
// Replaces the calling thread's pool: the next n (<= 64) draws return
// words[n-1], ..., words[0] (last to first, as the pool is used).
void arc4random_pool_inject(const uint32_t* words, int n);

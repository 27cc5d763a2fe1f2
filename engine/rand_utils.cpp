#include "rand_utils.h"

#include <utility>

#include "glibc_compat.h"

int* random_combination(int k, int n, int* v) {
    // Fisher-Yates from the end, stopped after k steps.
    for (int i = 0; i < k; ++i) {
        int j = static_cast<int>(arc4random_uniform(static_cast<uint32_t>(n - i)));
        std::swap(v[j], v[n - 1 - i]);
    }
    return v + n - k;
}

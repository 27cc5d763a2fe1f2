/*
 * Steps index subsets in place, with the caller's array as the only state.
 */
#include "comb_util.h"

bool generate_combination(int k, int n, int* v) {
    if (v[k - 1] == 0) {
        for (int i = 0; i < k; ++i) v[i] = i;
        return true;
    }
    if (v[k - 1] < n - 1) {
        ++v[k - 1];
        return true;
    }
    // Length of the run of consecutive values at the end.
    int m = 1;
    while (m < k && v[k - m - 1] + 1 == v[k - m]) ++m;
    if (m == k) return false;
    // For k = 3, n = 5, {0,3,4} has m = 2 and becomes {1,2,3}.
    int base = ++v[k - m - 1];
    for (int j = 0; j < m; ++j) v[k - m + j] = base + 1 + j;
    return true;
}

void initialize_comb(int count, int* v) {
    for (int i = 0; i < count; ++i) v[i] = i;
}

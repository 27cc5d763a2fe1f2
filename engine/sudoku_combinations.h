// Precomputed k-subsets of {0..n-1} for n up to 9, built once per process.
#pragma once

// Builds the tables on first use; later calls return at once. Thread-safe.
void initialize_comb_routine();

// Number of k-element subsets of n items (0 <= k, n <= 9; 0 where k > n).
int n_combinations(int n, int k);

// The i-th k-element subset of {0..n-1} in lexicographic order, k values in
// increasing order. Callers keep 0 <= k <= n <= 9 and 0 <= i < n_combinations(n, k).
const int* combination_for_combnumber(int n, int k, int i);

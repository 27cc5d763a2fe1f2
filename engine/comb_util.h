// Small helpers for stepping through subsets.
#pragma once

// Steps the increasing array v of k values to the next k-subset of {0..n-1}
// in lexicographic order. An all-zero v starts at 0..k-1. False after the last
// subset (v unchanged). Used for k >= 2.
bool generate_combination(int k, int n, int* v);

// v[i] = i for i in 0..count-1.
void initialize_comb(int count, int* v);

// Random subsets and shuffles over the engine's random source.
#pragma once

// Moves k of the n values of v, drawn uniformly without repetition, to the
// last k places and returns v + n - k. With k == n, shuffles v uniformly.
// Requires 0 <= k <= n.
int* random_combination(int k, int n, int* v);

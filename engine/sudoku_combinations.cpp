// The subset tables behind n_combinations / combination_for_combnumber.
#include "sudoku_combinations.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "comb_util.h"

namespace {

int n_combs[10][10];
int** combs_for_n_k[10][10];  // [n][k] -> n_combs[n][k] arrays of k ints; null where k > n
std::once_flag tables_once;
// Set once the tables are built: the lookups below run in the solver's inner
// loops and skip the once-call after that.
std::atomic<bool> tables_ready{false};

int* alloc_ints(int count) {
    int* p = static_cast<int*>(std::calloc(static_cast<size_t>(count), sizeof(int)));
    if (!p) std::abort();
    return p;
}

int** alloc_list(int count) {
    int** p = static_cast<int**>(std::calloc(static_cast<size_t>(count), sizeof(int*)));
    if (!p) std::abort();
    return p;
}

void build_comb_tables() {
    for (int n = 0; n <= 9; ++n) {
        n_combs[n][0] = 1;
        combs_for_n_k[n][0] = alloc_list(1);
        combs_for_n_k[n][0][0] = alloc_ints(1);  // holds the single value 0
    }
    for (int n = 1; n <= 9; ++n) {
        for (int k = 1; k <= n; ++k) {
            long count = 1;
            for (int j = 0; j < k; ++j) count = count * (n - j) / (j + 1);  // stays integral at each step
            n_combs[n][k] = static_cast<int>(count);
            int** list = alloc_list(static_cast<int>(count));
            combs_for_n_k[n][k] = list;
            if (k == 1) {
                for (int i = 0; i < n; ++i) {
                    list[i] = alloc_ints(1);
                    list[i][0] = i;
                }
                continue;
            }
            int state[9] = {0};
            int e = 0;
            while (generate_combination(k, n, state)) {
                list[e] = alloc_ints(k);
                std::memcpy(list[e], state, sizeof(int) * static_cast<size_t>(k));
                ++e;
            }
        }
    }
}

}  // namespace

void initialize_comb_routine() {
    if (tables_ready.load(std::memory_order_acquire)) return;
    std::call_once(tables_once, [] {
        build_comb_tables();
        tables_ready.store(true, std::memory_order_release);
    });
}

int n_combinations(int n, int k) {
    initialize_comb_routine();
    return n_combs[n][k];
}

const int* combination_for_combnumber(int n, int k, int i) {
    initialize_comb_routine();
    return combs_for_n_k[n][k][i];
}

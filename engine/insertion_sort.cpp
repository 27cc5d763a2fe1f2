/*
 * Sorts in place by shifting entries right until each key's slot opens, which takes quadratic time
 * at worst.
 */
#include "insertion_sort.h"

void sort_by_insertion(int* keys, int n, void** items) {
    for (int i = 1; i < n; ++i) {
        int x = keys[i];
        void* item = items[i];
        int j = i;
        // The strict comparison stops at an equal key, so ties keep their order.
        for (; j > 0 && keys[j - 1] < x; --j) {
            keys[j] = keys[j - 1];
            items[j] = items[j - 1];
        }
        keys[j] = x;
        items[j] = item;
    }
}

void sort_by_insertion_ascending(int* keys, int n, int* items) {
    for (int i = 1; i < n; ++i) {
        int x = keys[i];
        int item = items[i];
        int j = i;
        for (; j > 0 && keys[j - 1] > x; --j) {
            keys[j] = keys[j - 1];
            items[j] = items[j - 1];
        }
        // Keys 3, 1, 2: the last pass shifts 3 and puts 2 at index 1.
        keys[j] = x;
        items[j] = item;
    }
}

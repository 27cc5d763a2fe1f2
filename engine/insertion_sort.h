// Stable insertion sorts that carry a parallel array along.
#pragma once

// keys into descending order; items[i] moves with keys[i].
void sort_by_insertion(int* keys, int n, void** items);

// keys into ascending order; items[i] moves with keys[i].
void sort_by_insertion_ascending(int* keys, int n, int* items);

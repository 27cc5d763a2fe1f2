// Fuzz target over the classification exports: jigsaw, X and altered box
// maps with few clues. Every call must end (libFuzzer's -timeout catches a
// hang) and stay inside its buffers (the sanitizers catch the rest). At exit
// it prints how many calls passed 100 ms and the slowest one. Built without
// sanitizers (replay: any main that feeds files to LLVMFuzzerTestOneInput),
// the same figures measure the bound.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "gridcore.h"

namespace {

// Region maps drawn from the shipped group-map files.
const char* const kJigsaws[] = {
    "001111122300012224300111224350062274356666674355666774355888774355888774335888744",
    "001111122000111222000313222044333552444435555444333555667777788666678888666777888",
    "000011222330011122300041112333444122533346662557444666577748886557778866555778888",
    "001111122000111222000313222044333552644435557664333577644485557688888887666687777",
    "001111122000111222000313222043333352446637755444637555444687555666687777688888887",
    "001111122000111222000012222344444445366647775336647755366687775368888875333888555",
    "001111122000111222000313222450333267455536667445333677445586677455888667448888877",
    "011111112000313222000313222400333225446637755446637755466687775466888775448888855",
};
constexpr int kJigsawCount = sizeof kJigsaws / sizeof kJigsaws[0];

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Calls are timed in the thread's CPU time (what one core spends on them,
// however busy the machine is) and in wall time.
struct Timing {
    long calls = 0, slow = 0, slowWall = 0;
    double worstMs = 0, worstWallMs = 0;
    ~Timing() {
        std::fprintf(stderr,
                     "classify_fuzz: %ld calls; CPU time: %ld over 100 ms, slowest %.1f ms; wall time: %ld over "
                     "100 ms, slowest %.1f ms\n",
                     calls, slow, worstMs, slowWall, worstWallMs);
    }
} g_timing;

template <class F>
void timed(F&& f) {
    const double c0 = thread_cpu_ms();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double ms = thread_cpu_ms() - c0;
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++g_timing.calls;
    if (ms > 100) ++g_timing.slow;
    if (wall > 100) ++g_timing.slowWall;
    if (ms > g_timing.worstMs) g_timing.worstMs = ms;
    if (wall > g_timing.worstWallMs) g_timing.worstWallMs = wall;
    if (ms > 500 && std::getenv("CLASSIFY_FUZZ_STRICT")) std::abort();
}

struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t take() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    const uint8_t head = in.take();
    const int adj = head & 1;
    int groups[81];
    switch (head >> 1 & 3) {
        case 0:  // the box map
            for (int i = 0; i < 81; ++i) groups[i] = i / 27 * 3 + i % 9 / 3;
            break;
        case 1: {  // a jigsaw
            const char* m = kJigsaws[in.take() % kJigsawCount];
            for (int i = 0; i < 81; ++i) groups[i] = m[i] - '0';
            break;
        }
        default: {  // a box map or a jigsaw with cells traded between regions
            const char* m = (head & 8) ? kJigsaws[in.take() % kJigsawCount] : nullptr;
            for (int i = 0; i < 81; ++i) groups[i] = m ? m[i] - '0' : i / 27 * 3 + i % 9 / 3;
            for (int swaps = 1 + (head >> 4 & 3); swaps > 0; --swaps) {
                const int a = in.take() % 81, b = in.take() % 81;
                const int t = groups[a];
                groups[a] = groups[b];
                groups[b] = t;
            }
            break;
        }
    }
    // Few clues: pairs of (cell, digit), at most 24.
    int clues[81] = {};
    for (int k = 0; k < 24 && in.n >= 2; ++k) {
        const int cell = in.take() % 81, digit = in.take() % 10;
        clues[cell] = digit;
    }

    _SudokuClassifyResultNative out;
    timed([&] { sudoku_classify_clues(clues, groups, 1 + (head >> 6 & 1), adj, &out); });

    // The same grid through a puzzle handle: clues are the given cells.
    if (head & 0x80) {
        int solution[81], colors[9] = {};
        for (int i = 0; i < 81; ++i) solution[i] = clues[i] ? clues[i] : 1;
        Puzzle* p = sudoku_new();
        if (p && sudoku_build_from_clues(p, 1, adj, 0, clues, solution, groups, colors)) {
            timed([&] { sudoku_classify_handle(p, 1, adj, &out); });
            int masks[81];
            const int method = in.take() % 30;
            timed([&] { sudoku_candidate_state_handle(p, 1, adj, method, masks); });
        }
        if (p) sudoku_free(p);
    }
    return 0;
}

// What a player's "New game" costs: sudoku_generate through the C interface,
// per kind and level, over a number of calls. Prints per row the delivered
// share, median, p90 and max time of a delivered puzzle, the share that
// the batch generator delivered after the attempt loop came back empty (with
// the median time the attempts had taken before it on those calls), and
// the share that the engine's classifier rates at the level asked (with the
// levels it gave the others).
//   bench_generate_requests [calls=10] [kinds=0123] [levels=0123456789] [capSeconds=60]
// Kinds: 0 square, 1 square X, 2 irregular, 3 irregular X. A call still
// running after capSeconds is cancelled and counts as not delivered.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gridcore.h"

namespace {

const char* const kKindNames[4] = {"square", "square X", "irregular", "irregular X"};

// Runs one call with stderr going to a file; returns what it wrote.
std::string captured(const std::function<void()>& f) {
    char path[] = "/tmp/bench_generate_requests_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        f();
        return {};
    }
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(fd, 2);
    f();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(fd);
    unlink(path);
    return text;
}

double at(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string kinds = argc > 2 ? argv[2] : "0123";
    const std::string levels = argc > 3 ? argv[3] : "0123456789";
    const int capSeconds = argc > 4 ? std::atoi(argv[4]) : 60;
    sudoku_set_group_maps_dir(GROUP_MAPS_ASSET_DIR);
    std::printf("%-12s %5s %9s %9s %9s %9s %9s %11s %9s  %s\n", "kind", "level", "delivered", "median_s", "p90_s",
                "max_s", "fallback", "attempts_s", "at_level", "other levels");
    for (char kc : kinds)
        for (char lc : levels) {
            const int kind = kc - '0', level = lc - '0';
            std::vector<double> seconds;
            int fallbacks = 0, atLevel = 0;
            std::vector<double> attemptsBefore;  // seconds the attempts took on calls the fallback delivered
            std::string others;
            for (int c = 0; c < calls; ++c) {
                Puzzle* p = sudoku_new();
                std::mutex m;
                std::condition_variable cv;
                bool done = false;
                std::thread watchdog([&] {
                    std::unique_lock<std::mutex> lock(m);
                    if (!cv.wait_for(lock, std::chrono::seconds(capSeconds), [&] { return done; })) sudoku_cancel(p);
                });
                int r = 0;
                const auto t0 = std::chrono::steady_clock::now();
                const std::string err = captured([&] { r = sudoku_generate(p, kind / 2, kind % 2, unsigned(level), 2); });
                const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                {
                    std::lock_guard<std::mutex> lock(m);
                    done = true;
                }
                cv.notify_one();
                watchdog.join();
                if (r == 1) {
                    seconds.push_back(s);
                    if (const size_t f = err.find("fallback delivered"); f != std::string::npos) {
                        ++fallbacks;
                        // "(N classifications, M ms)": the fallback's own time.
                        const size_t c = err.find("classifications, ", f);
                        if (c != std::string::npos)
                            attemptsBefore.push_back(std::max(0.0, s - std::atof(err.c_str() + c + 17) / 1000.0));
                    }
                    _SudokuClassifyResultNative rated{};
                    if (sudoku_classify_handle(p, kind / 2, kind % 2, &rated) && rated.bucket == level) ++atLevel;
                    else others += std::to_string(rated.bucket) + " ";
                }
                sudoku_free(p);
            }
            const double share = seconds.empty() ? 0.0 : 100.0 / double(seconds.size());
            std::printf("%-12s %5d %6d/%-2d %9.2f %9.2f %9.2f %8.0f%% %11.3f %8.0f%%  %s\n", kKindNames[kind], level,
                        int(seconds.size()), calls, at(seconds, 0.5), at(seconds, 0.9),
                        seconds.empty() ? 0.0 : at(seconds, 1.0), share * fallbacks,
                        attemptsBefore.empty() ? 0.0 : at(attemptsBefore, 0.5), share * atLevel, others.c_str());
            std::fflush(stdout);
        }
}

// Photo recognition: locating and reading a 1200-pixel photograph, the full
// recognition with its referee, and the lattice search on a page full of
// ruled lines. Figures are milliseconds per picture on one core.
//
// BM_RecognizeSet reads every 1200-pixel picture of bench/fixtures/ocr1200
// (or of the folder named by OCR_BENCH_PICTURES, e.g. made by
// `ocr_make_pictures DIR --seed 777 --count 120 --min-side 1200 --max-side 1200`)
// and reports the median and 90th percentile of the full recognition per
// picture: /0 every picture, /1 those where the referee runs, /2 those where
// it does not, /3 those where it also detects the picture's own rules.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gridcore.h"
#include "ocr_internal.h"

namespace {

struct Picture {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    RecognizeRoute route;
};

Picture load_path(const QString& path) {
    Picture p;
    QImage img(path);
    if (img.isNull()) {
        std::fprintf(stderr, "missing %s\n", qPrintable(path));
        return p;
    }
    img = img.convertToFormat(QImage::Format_RGBA8888);
    p.w = img.width();
    p.h = img.height();
    p.px.resize(size_t(p.w) * p.h * 4);
    for (int y = 0; y < p.h; ++y) std::copy_n(img.constScanLine(y), size_t(p.w) * 4, p.px.begin() + std::ptrdiff_t(y) * p.w * 4);
    return p;
}

Picture load(const char* name) { return load_path(QString::fromUtf8(OCR_BENCH_DIR) + "/" + name); }

// The 1200-pixel picture set, each picture with the route its recognition takes.
const std::vector<Picture>& picture_set() {
    static const std::vector<Picture> set = [] {
        const char* env = std::getenv("OCR_BENCH_PICTURES");
        const QString dir = env && *env ? QString::fromLocal8Bit(env) : QString::fromUtf8(OCR_BENCH_DIR) + "/ocr1200";
        std::vector<Picture> out;
        for (const QString& name : QDir(dir).entryList({"*.jpg", "*.png"}, QDir::Files, QDir::Name)) {
            Picture p = load_path(dir + "/" + name);
            if (p.px.empty()) continue;
            int digits[81];
            recognize_routed(p.px.data(), p.w, p.h, 4, digits, &p.route);
            out.push_back(std::move(p));
        }
        if (out.empty()) std::fprintf(stderr, "no pictures in %s\n", qPrintable(dir));
        return out;
    }();
    return set;
}

bool in_group(const Picture& p, int group) {
    switch (group) {
        case 1: return p.route.referee;
        case 2: return !p.route.referee;
        case 3: return p.route.rules;
        default: return true;
    }
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1) + 0.5)];
}

const Picture& photo(int k) {
    static const Picture pics[2] = {load("bench_photo_1.jpg"), load("bench_photo_2.jpg")};
    return pics[k];
}

// A 1200 x 1600 page ruled every 5 pixels both ways, with text-like blots:
// hundreds of line runs on each axis.
const Picture& ruled_page() {
    static const Picture p = [] {
        Picture q;
        q.w = 1200;
        q.h = 1600;
        q.px.assign(size_t(q.w) * q.h, 255);
        for (int y = 0; y < q.h; ++y)
            for (int x = 0; x < q.w; ++x)
                if (y % 5 == 0 || x % 5 == 0 || ((x / 7 + y / 11) % 3 == 0 && (x * 13 + y * 7) % 17 < 6))
                    q.px[size_t(y) * q.w + x] = 0;
        return q;
    }();
    return p;
}

void BM_LocateAndRead(benchmark::State& state) {
    const Picture& p = photo(int(state.range(0)));
    if (p.px.empty()) { state.SkipWithError("no picture"); return; }
    for (auto _ : state) {
        Bytes grey;
        normalised_grey(p.px.data(), p.w, p.h, 4, grey);
        int box[4], out[81];
        benchmark::DoNotOptimize(sudoku_ocr_locate(p.px.data(), p.w, p.h, 4, box));
        benchmark::DoNotOptimize(read_grid(grey.data(), p.w, p.h, out));
    }
}

void BM_Recognize(benchmark::State& state) {
    const Picture& p = photo(int(state.range(0)));
    if (p.px.empty()) { state.SkipWithError("no picture"); return; }
    for (auto _ : state) {
        int out[81];
        benchmark::DoNotOptimize(sudoku_ocr_recognize(p.px.data(), p.w, p.h, 4, out));
    }
}

void BM_RecognizeRuledPage(benchmark::State& state) {
    const Picture& p = ruled_page();
    for (auto _ : state) {
        int out[81];
        benchmark::DoNotOptimize(sudoku_ocr_recognize(p.px.data(), p.w, p.h, 1, out));
    }
    state.counters["row_lines"] = double(line_positions(p.px.data(), p.w, p.h, true).size());
}

void BM_RefereeStage(benchmark::State& state) {
    const Picture& p = photo(int(state.range(0)));
    if (p.px.empty()) { state.SkipWithError("no picture"); return; }
    Bytes grey;
    normalised_grey(p.px.data(), p.w, p.h, 4, grey);
    for (auto _ : state) {
        int out[81] = {};
        out[0] = out[1] = 5;  // a repeat, so every alternative and both detections run
        referee_stage(grey.data(), p.w, p.h, warp_size(p.w, p.h), p.px.data(), 4, out);
        benchmark::DoNotOptimize(out[0]);
    }
}

// One iteration reads every picture of the group once; a picture's time is
// its median over the iterations, the figures are taken over pictures.
void BM_RecognizeSet(benchmark::State& state) {
    std::vector<const Picture*> group;
    for (const Picture& p : picture_set())
        if (in_group(p, int(state.range(0)))) group.push_back(&p);
    if (group.empty()) { state.SkipWithError("no picture in this group"); return; }
    std::vector<std::vector<double>> times(group.size());
    for (auto _ : state)
        for (size_t k = 0; k < group.size(); ++k) {
            const Picture& p = *group[k];
            int out[81];
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(sudoku_ocr_recognize(p.px.data(), p.w, p.h, 4, out));
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            times[k].push_back(ms);
        }
    std::vector<double> best;
    for (const auto& t : times) best.push_back(percentile(t, 0.5));
    state.counters["pictures"] = double(group.size());
    state.counters["median_ms"] = percentile(best, 0.5);
    state.counters["p90_ms"] = percentile(best, 0.9);
    std::printf("recognize %s: %zu pictures, median %.1f ms, p90 %.1f ms\n",
                state.range(0) == 1   ? "with referee"
                : state.range(0) == 2 ? "without referee"
                : state.range(0) == 3 ? "with referee and rule detection"
                                      : "all pictures",
                group.size(), percentile(best, 0.5), percentile(best, 0.9));
}

}  // namespace

BENCHMARK(BM_RecognizeSet)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateAndRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recognize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefereeStage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeRuledPage)->Unit(benchmark::kMillisecond);

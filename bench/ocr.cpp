// Photo recognition: locating and reading a 1200-pixel photograph, the full
// recognition with its referee, and the lattice search on a page full of
// ruled lines. Figures are milliseconds per picture on one core.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdio>
#include <vector>

#include "gridcore.h"
#include "ocr_internal.h"

namespace {

struct Picture {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
};

Picture load(const char* name) {
    Picture p;
    QImage img(QString::fromUtf8(OCR_BENCH_DIR) + "/" + name);
    if (img.isNull()) {
        std::fprintf(stderr, "missing %s\n", name);
        return p;
    }
    img = img.convertToFormat(QImage::Format_RGBA8888);
    p.w = img.width();
    p.h = img.height();
    p.px.resize(size_t(p.w) * p.h * 4);
    for (int y = 0; y < p.h; ++y) std::copy_n(img.constScanLine(y), size_t(p.w) * 4, p.px.begin() + std::ptrdiff_t(y) * p.w * 4);
    return p;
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

}  // namespace

BENCHMARK(BM_LocateAndRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recognize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefereeStage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeRuledPage)->Unit(benchmark::kMillisecond);

// Trains the recogniser's digit network (576 inputs, 96 rectified hidden
// units, 10 classes) on cell dumps written by ocr_dump_cells, and writes the
// weight tables as C++ source. Deterministic from the seed.
//
//   ocr_train OUT.cpp [--seed S] [--epochs E] [--hidden-check] DUMP...
//
// Records whose held-out flag is set are never trained on; with them and a
// 5 % validation share the program prints its accuracy.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kIn = 576, kHid = 96, kOut = 10;

struct Sample {
    uint8_t label;
    uint8_t held;
    std::vector<float> x;
};

struct Net {
    std::vector<float> w1 = std::vector<float>(kIn * kHid), b1 = std::vector<float>(kHid),
                       w2 = std::vector<float>(kHid * kOut), b2 = std::vector<float>(kOut);
};

struct Rng {
    std::mt19937_64 g;
    double uni() { return double(g() >> 11) * 0x1.0p-53; }
};

// Same arithmetic as the engine's forward pass.
int forward(const Net& n, const float* x, float* hid, float* prob) {
    for (int j = 0; j < kHid; ++j) hid[j] = n.b1[size_t(j)];
    for (int i = 0; i < kIn; ++i) {
        if (x[i] == 0.0f) continue;
        const float* wr = &n.w1[size_t(i) * kHid];
        for (int j = 0; j < kHid; ++j) hid[j] += x[i] * wr[j];
    }
    for (int j = 0; j < kHid; ++j) hid[j] = hid[j] > 0 ? hid[j] : 0;
    float o[kOut];
    for (int k = 0; k < kOut; ++k) o[k] = n.b2[size_t(k)];
    for (int j = 0; j < kHid; ++j)
        for (int k = 0; k < kOut; ++k) o[k] += hid[j] * n.w2[size_t(j) * kOut + size_t(k)];
    float m = o[0];
    for (int k = 1; k < kOut; ++k) m = std::max(m, o[k]);
    float s = 0;
    for (int k = 0; k < kOut; ++k) { prob[k] = std::exp(o[k] - m); s += prob[k]; }
    int best = 0;
    for (int k = 0; k < kOut; ++k) {
        prob[k] /= s;
        if (prob[k] > prob[best]) best = k;
    }
    return best;
}

// Accepted reading as the engine makes it: digit written at >= 0.55.
int reading(const Net& n, const float* x) {
    float hid[kHid], p[kOut];
    const int k = forward(n, x, hid, p);
    return (k >= 1 && p[k] >= 0.55f) ? k : 0;
}

void shifted(const std::vector<float>& src, int dx, int dy, float* dst) {
    std::fill(dst, dst + kIn, 0.0f);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const int sx = x - dx, sy = y - dy;
            if (sx >= 0 && sy >= 0 && sx < 24 && sy < 24) dst[y * 24 + x] = src[size_t(sy * 24 + sx)];
        }
}

double error_rate(const Net& n, const std::vector<const Sample*>& set, long* wrongOut = nullptr) {
    long wrong = 0;
    for (const Sample* s : set) wrong += reading(n, s->x.data()) != s->label;
    if (wrongOut) *wrongOut = wrong;
    return set.empty() ? 0.0 : double(wrong) / double(set.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ocr_train OUT.cpp [--seed S] [--epochs E] DUMP...\n");
        return 2;
    }
    const std::string outPath = argv[1];
    uint64_t seed = 7;
    int epochs = 14;
    std::vector<std::string> dumps;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc) seed = std::stoull(argv[++i]);
        else if (a == "--epochs" && i + 1 < argc) epochs = std::stoi(argv[++i]);
        else dumps.push_back(a);
    }
    std::vector<Sample> all;
    for (const std::string& d : dumps) {
        std::FILE* f = std::fopen(d.c_str(), "rb");
        if (!f) { std::perror(d.c_str()); return 1; }
        uint8_t head[2];
        while (std::fread(head, 1, 2, f) == 2) {
            Sample s{head[0], head[1], std::vector<float>(kIn)};
            if (std::fread(s.x.data(), sizeof(float), kIn, f) != size_t(kIn) || s.label > 9) break;
            all.push_back(std::move(s));
        }
        std::fclose(f);
    }
    Rng rng{std::mt19937_64(seed)};
    std::vector<const Sample*> train, valid, held;
    for (const Sample& s : all) {
        if (s.held) held.push_back(&s);
        else if (rng.uni() < 0.05) valid.push_back(&s);
        else train.push_back(&s);
    }
    std::printf("samples: train %zu, validation %zu, held-out fonts %zu\n", train.size(), valid.size(), held.size());
    if (train.empty()) return 1;

    Net net;
    const float r1 = std::sqrt(6.0f / kIn), r2 = std::sqrt(6.0f / kHid);
    for (float& w : net.w1) w = float((rng.uni() * 2 - 1) * r1);
    for (float& w : net.w2) w = float((rng.uni() * 2 - 1) * r2);
    Net vel;  // momentum
    std::fill(vel.w1.begin(), vel.w1.end(), 0.0f);

    const int batch = 32;
    std::vector<int> order(train.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
    Net grad;
    float x[kIn], hid[kHid], prob[kOut], dh[kHid];
    for (int e = 0; e < epochs; ++e) {
        const float lr = 0.04f * std::pow(0.8f, float(e));
        for (size_t k = order.size(); k > 1; --k) std::swap(order[k - 1], order[size_t(rng.g() % k)]);
        double loss = 0;
        for (size_t start = 0; start < order.size(); start += batch) {
            const size_t end = std::min(order.size(), start + batch);
            std::fill(grad.w1.begin(), grad.w1.end(), 0.0f);
            std::fill(grad.b1.begin(), grad.b1.end(), 0.0f);
            std::fill(grad.w2.begin(), grad.w2.end(), 0.0f);
            std::fill(grad.b2.begin(), grad.b2.end(), 0.0f);
            for (size_t q = start; q < end; ++q) {
                const Sample& s = *train[size_t(order[q])];
                // Small shifts: the framing centres the digit, but a box
                // average can move its mass by a pixel.
                const uint64_t r = rng.g();
                const int dx = int(r % 3) - 1, dy = int((r >> 8) % 3) - 1;
                if ((r >> 16) % 2) shifted(s.x, dx, dy, x);
                else std::copy(s.x.begin(), s.x.end(), x);
                forward(net, x, hid, prob);
                loss -= std::log(std::max(prob[s.label], 1e-12f));
                float dout[kOut];
                for (int c = 0; c < kOut; ++c) dout[c] = prob[c] - (c == s.label ? 1.0f : 0.0f);
                for (int j = 0; j < kHid; ++j) {
                    float acc = 0;
                    for (int c = 0; c < kOut; ++c) {
                        grad.w2[size_t(j) * kOut + size_t(c)] += hid[j] * dout[c];
                        acc += net.w2[size_t(j) * kOut + size_t(c)] * dout[c];
                    }
                    dh[j] = hid[j] > 0 ? acc : 0.0f;
                    grad.b1[size_t(j)] += dh[j];
                }
                for (int c = 0; c < kOut; ++c) grad.b2[size_t(c)] += dout[c];
                for (int i = 0; i < kIn; ++i) {
                    if (x[i] == 0.0f) continue;
                    float* g = &grad.w1[size_t(i) * kHid];
                    for (int j = 0; j < kHid; ++j) g[j] += x[i] * dh[j];
                }
            }
            const float scale = lr / float(end - start), decay = 1e-5f;
            auto step = [&](std::vector<float>& w, std::vector<float>& v, const std::vector<float>& g) {
                for (size_t k = 0; k < w.size(); ++k) {
                    v[k] = 0.9f * v[k] - scale * g[k] - lr * decay * w[k];
                    w[k] += v[k];
                }
            };
            step(net.w1, vel.w1, grad.w1);
            step(net.b1, vel.b1, grad.b1);
            step(net.w2, vel.w2, grad.w2);
            step(net.b2, vel.b2, grad.b2);
        }
        std::printf("epoch %d: loss %.4f, validation error %.3f%%\n", e + 1, loss / double(order.size()),
                    100 * error_rate(net, valid));
        std::fflush(stdout);
    }
    long wv = 0, wh = 0, wt = 0;
    const double et = error_rate(net, train, &wt), ev = error_rate(net, valid, &wv), eh = error_rate(net, held, &wh);
    std::printf("final: train error %.3f%%, validation error %.3f%% (%ld of %zu), held-out fonts error %.3f%% (%ld of %zu)\n",
                100 * et, 100 * ev, wv, valid.size(), 100 * eh, wh, held.size());
    long confusion[10][10] = {};
    for (const Sample* s : valid) ++confusion[s->label][reading(net, s->x.data())];
    for (const Sample* s : held) ++confusion[s->label][reading(net, s->x.data())];
    std::printf("confusion (validation and held-out; row = truth, column = reading):\n");
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) std::printf(" %5ld", confusion[a][b]);
        std::printf("\n");
    }

    std::FILE* f = std::fopen(outPath.c_str(), "w");
    if (!f) { std::perror(outPath.c_str()); return 1; }
    std::fprintf(f, "// Generated by ocr_train (seed %llu, %d epochs) from cell dumps of generated pictures.\n"
                    "// Do not edit: rerun the trainer. Values are printed with enough digits to read back exactly.\n"
                    "#include \"ocr_internal.h\"\n\n", (unsigned long long)seed, epochs);
    auto table = [&](const char* decl, const std::vector<float>& v, int cols) {
        std::fprintf(f, "%s = {\n", decl);
        for (size_t k = 0; k < v.size(); ++k) {
            if (cols > 0 && k % size_t(cols) == 0) std::fprintf(f, "    {");
            // Nine significant digits read back to the same float.
            char num[32];
            std::snprintf(num, sizeof num, "%.9g", double(v[k]));
            const bool plain = !std::strpbrk(num, ".e");
            std::fprintf(f, "%s%sf", num, plain ? ".0" : "");
            const bool rowEnd = cols > 0 && (k + 1) % size_t(cols) == 0;
            std::fprintf(f, rowEnd ? "},\n" : ((k + 1) % 8 == 0 ? ",\n     " : ","));
        }
        std::fprintf(f, "%s};\n\n", cols > 0 ? "" : "\n");
    };
    table("const float kOcrW1[576][96]", net.w1, 96);
    table("const float kOcrB1[96]", net.b1, 0);
    table("const float kOcrW2[96][10]", net.w2, 10);
    table("const float kOcrB2[10]", net.b2, 0);
    std::fclose(f);
    return 0;
}

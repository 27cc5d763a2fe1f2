// Writes the shipped queue asset: a zlib-compressed "SQD0.002" blob whose
// games section holds, for every map type, variant and difficulty bucket, the
// engine's desired queue depth of distinct puzzles in play state.
//
//   build/bin/make_queue_asset [--maps DIR] [--out FILE] [--threads N] [--max-minutes M]
//
// Defaults: the shipped group maps, app/assets/queues/queues.z, every core.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Filenames_cli.h"
#include "queue_asset_builder.h"
#include "queue_data.h"

namespace {

// Writes to a temporary name beside the target and renames it at the end, so a failure part way
// leaves an existing target as it was. The temporary file is removed on any failure after it was
// opened.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the expression so that it runs even after a short write; it also
    // reports errors from flushing buffered bytes.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

}  // namespace

// Reads the options, lets the builder make the puzzles, prints its statistics to stderr, then
// packs the games into a queue_data blob, compresses it and writes it. The exit code is 2 for a
// usage error and 1 for an incomplete or failed build.
int main(int argc, char** argv) {
    std::string maps = "app/assets/group_maps";
    std::string out = "app/assets/queues/queues.z";
    queue_asset::Options opt;
    // hardware_concurrency may return 0 when the count is unknown; the clamp after option parsing
    // turns that into one thread.
    opt.threads = int(std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option by moving the loop's own i, so the loop does
        // not read the value as another option.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // Minutes are stored as seconds and may be fractional: --max-minutes 1.5 gives 90.
        if (a == "--maps")
            maps = value();
        else if (a == "--out")
            out = value();
        else if (a == "--threads")
            opt.threads = std::atoi(value());
        else if (a == "--max-minutes")
            opt.maxSeconds = std::atof(value()) * 60;
        else {
            std::fprintf(stderr, "usage: %s [--maps DIR] [--out FILE] [--threads N] [--max-minutes M]\n", argv[0]);
            return 2;
        }
    }
    if (opt.threads < 1) opt.threads = 1;
    set_group_maps_dir(maps.c_str());

    queue_asset::Builder builder(opt);
    queue_asset::Result r = builder.run();
    for (int m = 0; m < 2; ++m)
        for (int a = 0; a < 2; ++a) {
            const auto& s = r.stats[m][a];
            std::fprintf(stderr, "%-9s %-7s harvests=%lld failed=%lld duplicates=%lld worker-seconds=%.0f\n",
                         gen_map_name(m), gen_adj_name(a), (long long)s.harvests, (long long)s.failed,
                         (long long)s.duplicates, s.seconds);
        }
    std::fprintf(stderr, "%zu games in %.1f s on %d threads\n", r.games.size(), r.seconds, opt.threads);
    // An incomplete set is never written. The shortfall is listed per map, variant and bucket, and
    // the return comes before the output file is touched.
    if (r.missing > 0) {
        for (int m = 0; m < 2; ++m)
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 10; ++b)
                    if (r.missingByKind[m][a][b])
                        std::fprintf(stderr, "missing %d of %s %s %s\n", r.missingByKind[m][a][b], gen_map_name(m),
                                     gen_adj_name(a), gen_bucket_name(b));
        std::fprintf(stderr, "stopped with %d puzzles missing; nothing written\n", r.missing);
        return 1;
    }

    queue_data q(0, 0, unsigned(r.games.size()));
    if (!q.ok()) return 1;
    for (size_t i = 0; i < r.games.size(); ++i) q.set_game(r.games[i], int(i));
    size_t len = 0;
    const uint8_t* raw = q.as_data(len);
    // zlen is the buffer's capacity going into compress2 and the real compressed length coming
    // out. compressBound gives the worst case, so the resize below has to cut off the unused tail.
    uLongf zlen = compressBound(uLong(len));
    std::vector<uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw, uLong(len), Z_BEST_COMPRESSION) != Z_OK) {
        std::fprintf(stderr, "compression failed\n");
        return 1;
    }
    z.resize(zlen);
    if (!write_file(out, z)) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::fprintf(stderr, "wrote %s: %zu bytes (%zu inflated)\n", out.c_str(), z.size(), len);
    return 0;
}

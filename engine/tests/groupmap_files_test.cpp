/*
 * Checks the way from a directory name to one packed map record: building the path, choosing a
 * file, inflating it, parsing its header and copying a single record. Map lists are made in
 * memory, compressed and written to a temporary directory, while both random draws are fixed so
 * that the file and record are known. The directory set in code, the environment variable and the
 * printed-once complaint are process-wide, so tests save, restore or reset them. Refused input is
 * checked by its exact message as well as by the result.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Filenames_cli.h"
#include "GroupMap.h"
#include "glibc_compat.h"
#include "zipinput.h"

namespace fs = std::filesystem;

namespace {

// The dash is written as its three UTF-8 bytes, which the length check of 107 further down counts
// separately.
const char kComplaint[] =
    "Filenames: no group-maps directory configured \xE2\x80\x94 set $SUDOKU_GROUP_MAPS_DIR or call "
    "set_group_maps_dir().\n";

struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/morvik_maps_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

std::vector<uint8_t> deflate_bytes(const std::vector<uint8_t>& raw) {
    uLongf n = compressBound(raw.size());
    std::vector<uint8_t> out(n);
    EXPECT_EQ(compress(out.data(), &n, raw.data(), raw.size()), Z_OK);
    // compress has set n to the real length; without the cut, unused bytes of the bound would
    // follow the stream.
    out.resize(n);
    return out;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A map list: header fields as given, then `records` bytes of record data
// (record i filled with the byte i + 1).
std::vector<uint8_t> map_list(const char* word, const char* compressField, const char* nMapsField, int recordSize,
                              int records) {
    // The number fields are passed as text and the record count separately, so a header can
    // disagree with the data behind it. The fields must be 3, 2 and 10 characters wide to land in
    // the right columns.
    std::string header = std::string("SGM0.001") + word + compressField + nMapsField;
    header.resize(80, ' ');
    std::vector<uint8_t> raw(header.begin(), header.end());
    for (int i = 0; i < records; ++i) raw.insert(raw.end(), static_cast<size_t>(recordSize), static_cast<uint8_t>(i + 1));
    return raw;
}

// Pins the next two draws: the file draw (bound 30) and the record draw.
void pin_draws(uint32_t fileDraw, uint32_t record, uint32_t nMaps) {
    // Builds a large word whose remainder is the wanted record. For nMaps 3 and record 2 it is
    // 4294967295 - 3 + 2 = 4294967294, which leaves 2 modulo 3. Zero nMaps is handled apart to
    // avoid dividing by it.
    uint32_t recordWord = nMaps ? (UINT32_MAX / nMaps) * nMaps - nMaps + record : 0;
    const uint32_t words[] = {recordWord, 30 + fileDraw};  // used last to first
    arc4random_pool_inject(words, 2);
}

// Puts the environment variable back and clears the set directory at the end of a test, also when
// an ASSERT returns early. The value is copied because a later setenv may invalidate the pointer
// from getenv.
struct EnvGuard {
    std::string saved;
    bool had;
    EnvGuard() {
        const char* v = std::getenv("SUDOKU_GROUP_MAPS_DIR");
        had = v != nullptr;
        if (had) saved = v;
    }
    ~EnvGuard() {
        if (had)
            setenv("SUDOKU_GROUP_MAPS_DIR", saved.c_str(), 1);
        else
            unsetenv("SUDOKU_GROUP_MAPS_DIR");
        set_group_maps_dir(nullptr);
    }
};

}  // namespace

TEST(GroupMapFiles, PathWithAndWithoutTrailingSlash) {
    EnvGuard env;
    set_group_maps_dir("/data/maps");
    EXPECT_EQ(get_full_filename(jigsawGroupMapFilenames[2], "z"), "/data/maps/mir03.z");
    set_group_maps_dir("/data/maps/");
    // A slash is added only when the directory lacks one.
    EXPECT_EQ(get_full_filename(jigsawGroupMapFilenames[2], "z"), "/data/maps/mir03.z");
}

TEST(GroupMapFiles, EnvironmentAndTheOneComplaint) {
    EnvGuard env;
    // The complaint is printed once per process, so an earlier test may have used it up.
    reset_group_maps_complaint();
    set_group_maps_dir(nullptr);
    setenv("SUDOKU_GROUP_MAPS_DIR", "/env/maps", 1);
    EXPECT_EQ(get_full_filename("mir01", "z"), "/env/maps/mir01.z");
    set_group_maps_dir("/given");  // a set directory wins over the variable
    EXPECT_EQ(get_full_filename("mir01", "z"), "/given/mir01.z");
    // An empty set directory counts as none, and the variable applies again.
    set_group_maps_dir("");
    EXPECT_EQ(get_full_filename("mir01", "z"), "/env/maps/mir01.z");

    // An empty variable counts as unset too. The two calls below fail in both ways, yet only one
    // complaint may appear.
    setenv("SUDOKU_GROUP_MAPS_DIR", "", 1);
    ASSERT_EQ(std::strlen(kComplaint), 107u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_full_filename("mir01", "z"), "");
    unsetenv("SUDOKU_GROUP_MAPS_DIR");
    EXPECT_EQ(get_full_filename("mir01", "z"), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kComplaint);

    // A draw without a directory: the complaint is not repeated.
    GroupMap gm{};
    pin_draws(0, 0, 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gm.get_random_compressed_group_map());
    // The path is empty when no directory is known, so nothing follows the space.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GroupMap: couldn't read \n");
}

TEST(GroupMapFiles, ComplaintPrintedOnceAcrossThreads) {
    EnvGuard env;
    reset_group_maps_complaint();
    set_group_maps_dir(nullptr);
    unsetenv("SUDOKU_GROUP_MAPS_DIR");
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int k = 0; k < 20; ++k) EXPECT_EQ(get_full_filename("mir01", "z"), "");
        });
    // All threads must finish before the capture is read. Their 160 calls race for the single
    // complaint.
    for (auto& t : threads) t.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kComplaint);
}

TEST(GroupMapFiles, DrawValuesPickStems) {
    const char* expected[30];
    for (int b = 0; b < 10; ++b) expected[b] = jigsawGroupMapFilenames[b];
    const char* rot[] = {"rot_2grp01", "rot_3grp01", "rot_3grp02", "rot_3grp03", "rot_3grp04"};
    // Draws 0 to 9 give each mir file one value, and 10 to 29 give each rot file four. Draw 19
    // gives (19 - 10) / 4 = 2, which is rot_3grp02. Two thirds of the draws therefore pick a rot
    // file.
    for (int b = 10; b < 30; ++b) expected[b] = rot[(b - 10) / 4];
    for (int b = 0; b < 30; ++b) EXPECT_STREQ(jigsawGroupMapFilenames[group_map_file_index(b)], expected[b]) << b;
    EXPECT_STREQ(jigsawGroupMapFilenames[0], "mir01");
    EXPECT_STREQ(jigsawGroupMapFilenames[9], "mir10");
}

TEST(GroupMapFiles, HeaderParsing) {
    // Columns are fixed: tag and version in 0 to 7, word in 8 to 10, record size in 11 and 12,
    // count in 13 to 22. Only a wrong tag or word makes parsing fail; a number that cannot be read
    // stays 0 and a negative one is passed on, so range checks are left to the caller.
    struct Case {
        const char* header;
        bool ok;
        int symmetry, compressize, nMaps;
    } cases[] = {
        {"SGM0.001NON 7         3", true, 2, 7, 3},
        {"SGM0.001ROT20     12345", true, 1, 20, 12345},
        {"SGM0.001MIR22         1", true, 0, 22, 1},
        {"SGM0.000ROT20         1", false, -1, 0, 0},
        {"SGM0.002ROT20         1", false, -1, 0, 0},
        {"SGM0.001rot20         1", false, -1, 0, 0},
        {"SGM0.001ROT           1", true, 1, 0, 1},          // blank field: not read
        {"SGM0.001ROT209999999999", true, 1, 20, 0},         // beyond int: not read
        {"SGM0.001ROT-1        -5", true, 1, -1, -5},
    };
    for (const Case& c : cases) {
        std::string h = c.header;
        h.resize(80, ' ');
        GroupMap gm{};
        // Starting from -1 shows that a refused header leaves symmetry untouched, since 0 is a
        // real value.
        gm.symmetry = -1;
        EXPECT_EQ(gm.parseHeader(reinterpret_cast<const uint8_t*>(h.data())), c.ok) << c.header;
        EXPECT_EQ(gm.symmetry, c.symmetry) << c.header;
        EXPECT_EQ(gm.compressize, c.compressize) << c.header;
        EXPECT_EQ(gm.nMaps, c.nMaps) << c.header;
    }
}

TEST(GroupMapFiles, DrawsOneRecord) {
    EnvGuard env;
    TempDir dir;
    std::vector<uint8_t> z = deflate_bytes(map_list("ROT", "20", "         3", 20, 3));
    z.insert(z.end(), {0xDE, 0xAD});  // bytes after the stream are ignored
    write_file(dir.path + "/rot_3grp02.z", z);
    set_group_maps_dir(nullptr);  // read through the environment variable
    setenv("SUDOKU_GROUP_MAPS_DIR", dir.path.c_str(), 1);
    GroupMap gm{};
    // Draw 19 selects rot_3grp02, the only file in the directory, so any other choice would fail
    // to read.
    pin_draws(19, 2, 3);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gm.get_random_compressed_group_map());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gm.symmetry, 1);
    EXPECT_EQ(gm.compressize, 20);
    EXPECT_EQ(gm.nMaps, 3);
    // Record 2 is filled with the byte 3, so this also proves the offset 80 + 2 * 20.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(gm.packed[i], 3) << i;
    // Just compressize bytes are copied; the rest of packed stays zero.
    EXPECT_EQ(gm.packed[20], 0);
}

TEST(GroupMapFiles, RefusedFilesPrintTheirLine) {
    EnvGuard env;
    TempDir dir;
    set_group_maps_dir((dir.path + "/").c_str());
    const std::string path = dir.path + "/mir01.z";
    // One byte more than the capacity of 230000, so this file fails while inflating and never
    // reaches the header check.
    std::vector<uint8_t> oversize(230001, 7);
    // Two kinds of refusal: data that cannot be inflated gives "couldn't read", and an unusable
    // header gives the parsed values. The short list claims 4 records and so needs 80 + 4 * 22 =
    // 168 bytes, but holds 146.
    struct Case {
        std::vector<uint8_t> file;
        std::string line;
    } cases[] = {
        {deflate_bytes(map_list("MIR", " 0", "         3", 22, 3)),
         "GroupMap: bad header in " + path + " (ok=1 compressize=0 nMaps=3)\n"},
        {deflate_bytes(map_list("MIR", "41", "         3", 41, 3)),
         "GroupMap: bad header in " + path + " (ok=1 compressize=41 nMaps=3)\n"},
        {deflate_bytes(map_list("MIR", "22", "         4", 22, 3)),  // one record short
         "GroupMap: bad header in " + path + " (ok=1 compressize=22 nMaps=4)\n"},
        {deflate_bytes(map_list("MIR", "40", "2000000000", 40, 3)),  // 80 + n * 40 wraps in 32 bits
         "GroupMap: bad header in " + path + " (ok=1 compressize=40 nMaps=2000000000)\n"},
        {deflate_bytes(map_list("MIR", "40", "4294967296", 40, 3)),  // beyond int
         "GroupMap: bad header in " + path + " (ok=1 compressize=40 nMaps=0)\n"},
        {deflate_bytes(map_list("XYZ", "22", "         1", 22, 1)),
         "GroupMap: bad header in " + path + " (ok=0 compressize=0 nMaps=0)\n"},
        {std::vector<uint8_t>{'n', 'o', 't', ' ', 'z'}, "GroupMap: couldn't read " + path + "\n"},
        {std::vector<uint8_t>{}, "GroupMap: couldn't read " + path + "\n"},
        {deflate_bytes(oversize), "GroupMap: couldn't read " + path + "\n"},
    };
    for (const Case& c : cases) {
        write_file(path, c.file);
        GroupMap gm{};
        // File draw 0 selects mir01, the path that each case overwrites.
        pin_draws(0, 0, 3);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(gm.get_random_compressed_group_map());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    // Truncated stream.
    std::vector<uint8_t> good = deflate_bytes(map_list("MIR", "22", "         3", 22, 3));
    // Half a stream has a valid beginning but no end, and must give null rather than the part
    // already inflated.
    good.resize(good.size() / 2);
    write_file(path, good);
    size_t length = 0;
    EXPECT_EQ(get_zipped_file_contents(path, length, 230000), nullptr);
    EXPECT_EQ(get_zipped_file_contents(dir.path + "/missing.z", length, 230000), nullptr);
}

TEST(GroupMapFiles, SizeGuardAtSixtyFourMebibytes) {
    TempDir dir;
    const std::string path = dir.path + "/big.z";
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // 67108864 is 64 * 1024 * 1024, the largest size still let through; one byte more is refused
    // below.
    ASSERT_EQ(ftruncate(fd, 67108864), 0);  // sparse: reads as zeros
    close(fd);
    size_t length = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_zipped_file_contents(path, length, 230000), nullptr);  // passes the guard, is no zlib stream
    // The guard reports on stdout, so silence there shows that the null came from the inflating
    // step.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    fd = open(path.c_str(), O_WRONLY);
    ASSERT_EQ(ftruncate(fd, 67108865), 0);
    close(fd);
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_zipped_file_contents(path, length, 230000), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              path + " is 67108865 bytes, over the 67108864 byte compressed-file guard\n");
}

TEST(GroupMapFiles, InflatesWholeFile) {
    TempDir dir;
    const std::string path = dir.path + "/list.z";
    std::vector<uint8_t> raw = map_list("NON", "40", "         2", 40, 2);
    write_file(path, deflate_bytes(raw));
    size_t length = 0;
    uint8_t* out = get_zipped_file_contents(path, length, 230000);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(length, raw.size());
    EXPECT_EQ(std::memcmp(out, raw.data(), raw.size()), 0);
    // The buffer holds one zero byte past the reported length.
    EXPECT_EQ(out[raw.size()], 0);
    std::free(out);
    // The list is 80 + 2 * 40 = 160 bytes, so a capacity of 100 gives null and not a shortened
    // result.
    EXPECT_EQ(get_zipped_file_contents(path, length, 100), nullptr);  // over capacity
}

// The packed queue data: header parsing, exact lengths, sections, and the
// writer/reader agreement.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Filenames_cli.h"
#include "queue_data.h"

namespace {

// A blob with the given header text and count records, each record's first
// byte holding its overall slot number.
std::vector<uint8_t> blob(const std::string& header, size_t records, size_t extra = 0) {
    // The zero fill ends the header text and pads it to the full header size; extra adds trailing
    // bytes beyond the records.
    std::vector<uint8_t> b(kQueueHeaderBytes + records * kPuzzleDataBytes + extra, 0);
    std::memcpy(b.data(), header.data(), header.size());
    // Numbering starts at 1 and runs on across the sections, so a record's first byte differs from
    // the zero fill and shows which slot was read.
    for (size_t r = 0; r < records; ++r) b[kQueueHeaderBytes + r * kPuzzleDataBytes] = uint8_t(r + 1);
    return b;
}

// The caller owns the result; a rejected blob becomes an empty pointer that tests as false.
std::unique_ptr<queue_data> load(const std::vector<uint8_t>& b) {
    return std::unique_ptr<queue_data>(queue_data::from_data(b.data(), b.size()));
}

}  // namespace

TEST(QueueData, EmptyBlobAndExactLengths) {
    // The text is 20 characters: an 8-character tag, then three 4-character counts for solutions,
    // puzzles and games.
    auto empty = load(blob("SQD0.002   0   0   0", 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->game_count(), 0u);
    EXPECT_EQ(empty->total_length(), 80u);

    // counts 1, 2, 3: exactly 80 + 6 * 5232 = 31472 bytes
    auto b = blob("SQD0.002   1   2   3", 6);
    ASSERT_EQ(b.size(), 31472u);
    EXPECT_TRUE(load(b));
    auto shorter = b;
    shorter.pop_back();
    EXPECT_FALSE(load(shorter));
    auto longer = b;
    longer.push_back(0);
    EXPECT_FALSE(load(longer));
    // The buffer itself is complete; only the stated size, one byte short of the 80-byte header,
    // causes the rejection.
    EXPECT_EQ(queue_data::from_data(b.data(), 79), nullptr);
    EXPECT_EQ(queue_data::from_data(nullptr, 0), nullptr);
}

TEST(QueueData, SectionsAndGameOffsets) {
    auto b = blob("SQD0.002   1   2   3", 6);
    // bytes 20..79 of the header are ignored
    for (size_t k = 20; k < 80; ++k) b[k] = uint8_t(k);
    auto q = load(b);
    ASSERT_TRUE(q);
    void *s, *p, *g;
    size_t sn, pn, gn;
    // Fills a pointer and a byte length for each section, in stored order: solutions, puzzles,
    // games.
    q->get_data(s, sn, p, pn, g, gn);
    EXPECT_EQ(sn, 5232u);
    EXPECT_EQ(pn, 2u * 5232);
    EXPECT_EQ(gn, 3u * 5232);
    EXPECT_EQ(gn / kPuzzleDataBytes, q->game_count());
    // game 0 is the fourth record, at byte 80 + 3 * 5232 = 15776 of the input
    EXPECT_EQ(static_cast<uint8_t*>(g)[0], 4);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(q->game(0))[0], b[15776]);
    // Game 2 is the last of the six records: one solution and two puzzles precede the games, so
    // its slot number is 1 + 2 + 3 = 6.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(q->game(2))[0], 6);
    // the copy carries a canonical header, not the input's
    size_t len = 0;
    const uint8_t* out = q->as_data(len);
    EXPECT_EQ(len, b.size());
    // The string is built up to the first zero byte, so equality also proves byte 20 is zero. The
    // input held 20 there, and copying it would have made the string longer.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out)), "SQD0.002   1   2   3");
    EXPECT_EQ(out[40], 0);
}

TEST(QueueData, CountFields) {
    struct Case {
        const char* header;
        bool ok;
        uint32_t games;
    };
    // Fields are cut by position, not by spaces: in "   0   012  " the last four characters are
    // "12  ", giving 12, while "1 2 " stops at the inner space and gives 1. A blank field counts
    // as 0; signs, letters and tabs are refused.
    const Case cases[] = {
        {"SQD0.002   0   0  12", true, 12},  {"SQD0.002   0   00012", true, 12}, {"SQD0.002   0   012  ", true, 12},
        {"SQD0.002   0   01 2 ", true, 1},   {"SQD0.002   0   0    ", true, 0}, {"SQD0.002   0   0  -1", false, 0},
        {"SQD0.002   0   0  +1", false, 0},  {"SQD0.002   0   0  1x", false, 0}, {"SQD0.001   0   0   0", false, 0},
        {"SQD0.002   0   0\t  1", false, 0},
    };
    for (const Case& c : cases) {
        // Starting at 9 makes the zero-count cases meaningful: nG is 0 only if the parser wrote
        // it.
        uint32_t nS = 9, nP = 9, nG = 9;
        std::vector<uint8_t> h(80, 0);
        std::memcpy(h.data(), c.header, 20);
        EXPECT_EQ(queue_data::parse_header(h.data(), nS, nP, nG), c.ok) << c.header;
        if (c.ok) EXPECT_EQ(nG, c.games) << c.header;
    }
}

TEST(QueueData, WriterAndReaderAgree) {
    PuzzleData r{};
    // Room for one solution, no puzzles and two games. Setter indexes restart at 0 in each
    // section, so game 0 is the second record.
    queue_data w(1, 0, 2);
    ASSERT_TRUE(w.ok());
    r.level = 11;
    w.set_solution(r, 0);
    r.level = 22;
    w.set_game(r, 0);
    r.level = 33;
    w.set_game(r, 1);
    size_t len = 0;
    const uint8_t* bytes = w.as_data(len);
    EXPECT_EQ(bytes[20], 0);
    std::unique_ptr<queue_data> q(queue_data::from_data(bytes, len));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->game_count(), 2u);
    // Reading 22 rather than the solution's 11 shows that the writer and the reader skip the
    // solution section alike.
    EXPECT_EQ(q->game(0)->level, 22);
    EXPECT_EQ(q->game(1)->level, 33);

    // 9999 is the largest count that fits a four-character field.
    queue_data big(9999, 0, 0);
    ASSERT_TRUE(big.ok());
    uint32_t nS = 0, nP = 0, nG = 0;
    EXPECT_TRUE(queue_data::parse_header(big.as_data(len), nS, nP, nG));
    EXPECT_EQ(nS, 9999u);
    // five digits no longer fit the field: the header is not read back as written
    queue_data tooBig(10000, 0, 0);
    ASSERT_TRUE(tooBig.ok());
    const uint8_t* tb = tooBig.as_data(len);
    EXPECT_EQ(queue_data::from_data(tb, len), nullptr);
}

TEST(QueueData, FromZippedFileInTheMapsDirectory) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "morvik-queue-data-test";
    std::filesystem::create_directories(dir);
    auto b = blob("SQD0.002   0   0   2", 2);
    // compressBound gives the worst-case size; compress2 then lowers zlen to the bytes really
    // produced, so the writes below use zlen and not z.size().
    uLongf zlen = compressBound(uLong(b.size()));
    std::vector<uint8_t> z(zlen);
    ASSERT_EQ(compress2(z.data(), &zlen, b.data(), uLong(b.size()), 9), Z_OK);
    {
        // The inner scope closes both streams, which flushes them to disk before the loader opens
        // the files.
        std::ofstream out(dir / "games.z", std::ios::binary);
        out.write(reinterpret_cast<const char*>(z.data()), std::streamsize(zlen));
        std::ofstream bad(dir / "broken.z", std::ios::binary);
        // Half of a valid stream starts correctly but never reaches its end marker.
        bad.write(reinterpret_cast<const char*>(z.data()), std::streamsize(zlen / 2));
    }
    // This setting outlives the call, so it is reset below, before the fatal assertion on q could
    // leave the test early. Names are then given without the .z suffix.
    set_group_maps_dir(dir.c_str());
    std::unique_ptr<queue_data> q(queue_data_from_zipped_file("games"));
    EXPECT_EQ(queue_data_from_zipped_file("broken"), nullptr);
    EXPECT_EQ(queue_data_from_zipped_file("absent"), nullptr);
    set_group_maps_dir(nullptr);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->game_count(), 2u);
    // Game 1 is the second record, because the file has no solutions or puzzles ahead of its
    // games.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(q->game(1))[0], 2);
}

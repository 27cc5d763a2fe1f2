// Share links and the player's progress they carry.
#include <gtest/gtest.h>

#include <QStringList>
#include <QtEndian>

#include "config.h"
#include "import/ImportFormats.h"
#include "import/SharePayload.h"
#include "puzzle_bytes_fixture.h"

namespace {
// Every character other than 1 to 9 counts as an open cell, so both '.' and '0' can be used.
std::array<int, 81> cluesOf(const char* text) {
    std::array<int, 81> clues{};
    for (int i = 0; i < 81; ++i) clues[i] = text[i] >= '1' && text[i] <= '9' ? text[i] - '0' : 0;
    return clues;
}

// A progress on kSeventeenClues: digits, flags and marks in a few open cells.
PuzzleProgress sampleProgress() {
    PuzzleProgress p;
    p.digits[0] = 6;
    p.digits[80] = 9;
    p.markFlags[1] = true;  // flag without marks
    p.marks[2] = 0b1000000110;  // digits 1, 2, 9
    p.markFlags[3] = true;
    // 1022 has bits 1 to 9 set, so this cell carries all nine marks together with the flag.
    p.marks[3] = 1022;
    p.marks[79] = 1 << 5;
    return p;
}

// Returns the raw value of one key, without percent-decoding. The '=' is part of the comparison,
// so a longer key starting with the same letter does not match. A missing key gives a null string.
QString queryValue(const QString& link, const QString& key) {
    const QString q = link.mid(link.indexOf(u'?') + 1);
    for (const QString& piece : q.split(u'&'))
        if (piece.startsWith(key + u'=')) return piece.mid(key.size() + 1);
    return {};
}
}  // namespace

TEST(ImportShare, LinkWithoutProgressHoldsOnlyKindAndClues) {
    const auto clues = cluesOf(kSeventeenClues);
    const auto link = encodeSharePayload(SudokuAdjType::normal, clues, boxRegions(), SudokuMapType::square);
    ASSERT_TRUE(link);
    // A square map writes no regions and a missing progress writes nothing, so the clues are the
    // last part of the link.
    EXPECT_EQ(*link, QStringLiteral(MORVIK_WEB_ENDPOINT "/p?m=0&a=0&c=") + cluesToString(clues));
    EXPECT_TRUE(link->startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(cluesToString(clues).startsWith(u'.'));

    // The progress passed here is present but empty, and must leave no trace: the link still ends
    // with the regions.
    const auto irregular = encodeSharePayload(SudokuAdjType::xSudoku, clues, boxRegions(), SudokuMapType::irregular,
                                              PuzzleProgress{});
    ASSERT_TRUE(irregular);
    EXPECT_TRUE(irregular->endsWith(QStringLiteral("&g=") + groupMapToString(boxRegions())));
    EXPECT_TRUE(irregular->contains(QStringLiteral("?m=1&a=1&c=")));
    EXPECT_TRUE(groupMapToString(boxRegions()).startsWith(QStringLiteral("000111222")));
}

TEST(ImportShare, RefusesListsNoReaderCouldTakeBack) {
    const auto clues = cluesOf(kSeventeenClues);
    // One cell short: 80 instead of 81.
    std::vector<int> short80(clues.begin(), clues.end() - 1);
    EXPECT_FALSE(encodeSharePayload(SudokuAdjType::normal, short80, boxRegions(), SudokuMapType::square));
    auto bad = clues;
    bad[4] = 12;
    EXPECT_FALSE(encodeSharePayload(SudokuAdjType::normal, bad, boxRegions(), SudokuMapType::square));
    // A grid with no clue and one with no open cell are both refused, although each has 81 legal
    // digits.
    std::array<int, 81> empty{};
    EXPECT_FALSE(encodeSharePayload(SudokuAdjType::normal, empty, boxRegions(), SudokuMapType::square));
    std::array<int, 81> full{};
    full.fill(5);
    EXPECT_FALSE(encodeSharePayload(SudokuAdjType::normal, full, boxRegions(), SudokuMapType::square));
    auto badRegions = boxRegions();
    badRegions[0] = 9;
    EXPECT_FALSE(encodeSharePayload(SudokuAdjType::normal, clues, badRegions, SudokuMapType::irregular));
    badRegions[0] = 1;  // ten cells in region 1
    EXPECT_FALSE(encodeSharePayload(SudokuAdjType::normal, clues, badRegions, SudokuMapType::irregular));
    // Square maps never write regions, so they are not read.
    EXPECT_TRUE(encodeSharePayload(SudokuAdjType::normal, clues, badRegions, SudokuMapType::square));
}

TEST(ImportShare, ProgressQueryKeysAndMarksRoundTrip) {
    const auto clues = cluesOf(kSeventeenClues);
    const PuzzleProgress progress = sampleProgress();
    const QString query = progress.toQuery();
    EXPECT_TRUE(query.startsWith(QStringLiteral("&p=")));
    // The query starts with '&' so that it can be appended to a link. Its first character is
    // swapped for '?' because queryValue reads from there.
    const QString k = queryValue(u'?' + query.mid(1), QStringLiteral("k"));
    const QString p = queryValue(u'?' + query.mid(1), QStringLiteral("p"));
    // Each cell takes 10 bits, so 81 cells make 810 bits. They fill 102 bytes, and 102 / 3 * 4 =
    // 136 characters, with no padding needed.
    EXPECT_EQ(k.size(), 136);
    EXPECT_FALSE(k.contains(u'='));
    EXPECT_EQ(p.size(), 81);
    EXPECT_EQ(p.at(0), u'6');
    EXPECT_EQ(PuzzleProgress::fromQuery(clues, k, p), progress);

    // Flags without marks still write k; marks without digits write no p.
    PuzzleProgress flagOnly;
    // The flag must survive by itself; testing the marks alone before writing k would lose it.
    flagOnly.markFlags[10] = true;
    EXPECT_TRUE(flagOnly.toQuery().startsWith(QStringLiteral("&k=")));
    PuzzleProgress marksOnly;
    marksOnly.marks[10] = 4;
    EXPECT_FALSE(marksOnly.toQuery().contains(QStringLiteral("&p=")));
    EXPECT_EQ(PuzzleProgress{}.toQuery(), QString());

    // Bit layout: flag first, then digits 9 down to 1, most significant bit first.
    PuzzleProgress first;
    first.markFlags[0] = true;
    first.marks[0] = 1 << 9 | 1 << 1;
    const auto values = PuzzleProgress::_decodeMarks(PuzzleProgress::_encodeMarks(first));
    ASSERT_TRUE(values);
    // The decoded value has the flag at 512, digit 9 at 256 and digit 1 at 1, together 769 or
    // 1100000001 in binary. This order differs from the marks field, where digit n sits at bit n.
    EXPECT_EQ((*values)[0], 512 | 256 | 1);
    EXPECT_TRUE(PuzzleProgress::_encodeMarks(first).startsWith(QStringLiteral("wE")));  // 110000 000100 ...
}

TEST(ImportShare, RejectedProgressValues) {
    const auto clues = cluesOf(kSeventeenClues);
    const QString k = PuzzleProgress::_encodeMarks(sampleProgress());
    QString p(81, u'.');
    p[0] = u'5';

    EXPECT_FALSE(PuzzleProgress::fromQuery(clues, std::nullopt, std::nullopt));
    QString withZero = p;
    withZero[1] = u'0';
    EXPECT_FALSE(PuzzleProgress::fromQuery(clues, std::nullopt, withZero));
    EXPECT_FALSE(PuzzleProgress::fromQuery(clues, std::nullopt, p.left(80)));
    EXPECT_FALSE(PuzzleProgress::fromQuery(clues, k, withZero));  // a bad p drops k as well
    // With no usable p either, a k that does not decode leaves no progress at all, and the caller
    // gets nullopt instead of an empty one.
    EXPECT_FALSE(PuzzleProgress::fromQuery(clues, QString(), std::nullopt));
    EXPECT_FALSE(PuzzleProgress::fromQuery(clues, QString(p.size(), u'.'), std::nullopt));

    // 101 and 103 bytes, wrong characters, padding in the middle.
    const QByteArray bytes101(101, '\x55');
    // The decoder takes exactly 102 bytes, so one byte less and one byte more must both fail.
    const QByteArray bytes103(103, '\x55');
    EXPECT_FALSE(PuzzleProgress::_decodeMarks(QString::fromLatin1(bytes101.toBase64(QByteArray::Base64UrlEncoding))));
    EXPECT_FALSE(PuzzleProgress::_decodeMarks(QString::fromLatin1(bytes103.toBase64(QByteArray::Base64UrlEncoding))));
    QString broken = k;
    broken[5] = u'!';
    EXPECT_FALSE(PuzzleProgress::_decodeMarks(broken));
    broken = k;
    // Padding inside the text is not skipped, even though '=' belongs to Base64.
    broken[5] = u'=';
    EXPECT_FALSE(PuzzleProgress::_decodeMarks(broken));

    // The standard alphabet and padding are taken as well.
    const QByteArray bytes102(102, '\xFB');
    const QString standard = QString::fromLatin1(bytes102.toBase64());
    ASSERT_TRUE(standard.contains(u'+') || standard.contains(u'/'));
    EXPECT_TRUE(PuzzleProgress::_decodeMarks(standard));
    // 102 bytes divide evenly by 3 and need no padding, so two extra '=' signs make the text
    // malformed.
    EXPECT_TRUE(PuzzleProgress::_decodeMarks(standard + QStringLiteral("==")) == std::nullopt);
}

TEST(ImportShare, DigitOnClueCellIsIgnored) {
    const auto clues = cluesOf(kSeventeenClues);
    // The test needs a clue in cell 7 and would show nothing if the fixture puzzle changed.
    ASSERT_NE(clues[7], 0);
    QString p(81, u'.');
    p[7] = u'4';
    EXPECT_FALSE(PuzzleProgress::fromQuery(clues, std::nullopt, p));  // nothing left: no progress
    // Cell 8 is open. Its digit must be kept while the one on the clue beside it is dropped, so
    // one stray digit does not spoil the rest.
    p[8] = u'3';
    const auto progress = PuzzleProgress::fromQuery(clues, std::nullopt, p);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->digits[7], 0);
    EXPECT_EQ(progress->digits[8], 3);
    EXPECT_EQ(progress->digitsPlaced(), 1);
}

TEST(ImportShare, ProgressFromAndIntoPuzzleBytes) {
    const QByteArray bytes = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
    // A board is 81 * 64 = 5184 bytes, so 5183 is one byte short.
    EXPECT_FALSE(PuzzleProgress::fromBytes(bytes.left(5183)));
    EXPECT_FALSE(PuzzleProgress::fromBytes(QByteArray()));
    const auto fresh = PuzzleProgress::fromBytes(bytes);
    ASSERT_TRUE(fresh);
    // A board nobody has played reads as an empty progress and not as nullopt, which is kept for
    // bytes that are no board.
    EXPECT_TRUE(fresh->isEmpty());  // clue marks are not progress

    const PuzzleProgress progress = sampleProgress();
    // applyTo gives back a new board, so the original bytes can still be compared cell by cell
    // below.
    const auto applied = progress.applyTo(bytes);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->size(), bytes.size());
    EXPECT_EQ(PuzzleProgress::fromBytes(*applied), progress);
    // Clue cells are left alone; the three bytes after the pencil flag too.
    const int clueCell = 7;
    // Cell 7 is a clue; its whole record, bytes 448 to 511, must be the same as before.
    EXPECT_EQ(applied->mid(clueCell * 64, 64), bytes.mid(clueCell * 64, 64));
    // Cell 1 had its flag set, yet the bytes from 57 to the end of its record, 121 to 127 of the
    // board, must not change.
    EXPECT_EQ(applied->mid(1 * 64 + 57, 7), bytes.mid(1 * 64 + 57, 7));

    // Applying an empty progress clears what was there.
    const auto cleared = PuzzleProgress{}.applyTo(*applied);
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(PuzzleProgress::fromBytes(*cleared)->isEmpty());

    EXPECT_FALSE(progress.applyTo(bytes.left(5183)));
    EXPECT_FALSE(progress.applyTo(QByteArray()));
    // The size must match exactly: one byte too many is refused like one too few.
    EXPECT_FALSE(progress.applyTo(bytes + 'x'));

    // Answers outside 1..9 read as none; marks keep bits 1..9 only.
    QByteArray odd = bytes;
    putField(odd, 0, PuzzleBytes::kAnswerOffset, 12);
    // All sixteen bits are set, and 0xFFFF & 1022 leaves 1022, so bit 0 and the bits above 9 are
    // dropped.
    putField(odd, 0, PuzzleBytes::kMarksOffset, 0xFFFF);
    const auto read = PuzzleProgress::fromBytes(odd);
    EXPECT_EQ(read->digits[0], 0);
    EXPECT_EQ(read->marks[0], 1022);
}

TEST(ImportShare, LinkReadsBackThroughTheDetector) {
    const auto clues = cluesOf(kSeventeenClues);
    std::array<int, 81> regions{};
    for (int i = 0; i < 81; ++i) regions[i] = i / 9;  // rows as regions: the reader does not judge shapes
    const PuzzleProgress progress = sampleProgress();
    // This link uses all its parts at once: X adjacency, irregular regions, digits and marks. A
    // part that disturbs another would show up in the comparisons below.
    const auto link = encodeSharePayload(SudokuAdjType::xSudoku, clues, regions, SudokuMapType::irregular, progress);
    ASSERT_TRUE(link);
    const auto parsed = TextFormatDetector::parse(*link);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->format, QStringLiteral("morvik-web"));
    EXPECT_EQ(parsed->sourceUri, *link);
    EXPECT_EQ(parsed->clues, clues);
    EXPECT_EQ(parsed->groupMap, regions);
    EXPECT_EQ(parsed->mapType, SudokuMapType::irregular);
    EXPECT_EQ(parsed->adjType, SudokuAdjType::xSudoku);
    EXPECT_EQ(parsed->progress, progress);
}

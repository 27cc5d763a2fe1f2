/*
 * Checks the readers of the raw puzzle image: single fields, clues with regions, the count of open
 * cells, and the identity key that a puzzle shares with its turned, mirrored or renumbered forms.
 * The images come from the fixture, and the refusal tests damage a good one by a field or a byte.
 * For the symmetry test, landing moves the cells, disguise renames digits and regions on the way,
 * and the key of the result has to equal the key of the source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "puzzle/PuzzleBytes.h"
#include "puzzle_bytes_fixture.h"

namespace {

// An irregular-looking region pattern without any symmetry of its own.
std::array<int, 81> skewedRegions() {
    std::array<int, 81> r{};
    // The last % 9 keeps ids inside 0..8: cell 80 gives 8 + 2 + 0 = 10, so region 1. Region sizes
    // are uneven (region 0 has eight cells), and the identity tests still expect a key.
    for (int i = 0; i < 81; ++i) r[i] = (i / 9 + (i % 9) / 4 + (i % 7 == 0 ? 1 : 0)) % 9;
    return r;
}

// Where cell (r, c) lands under symmetry s (written out here independently
// of the reader's own tables).
int landing(int s, int r, int c) {
    // Cases 0 to 3 keep rows as rows; 4 to 7 swap row and column. Cell (0, 1) lands on 9 under s =
    // 4 and on 17 under s = 6, a clockwise quarter turn.
    switch (s) {
        case 0: return r * 9 + c;
        case 1: return (8 - r) * 9 + c;
        case 2: return r * 9 + (8 - c);
        case 3: return (8 - r) * 9 + (8 - c);
        case 4: return c * 9 + r;
        case 5: return (8 - c) * 9 + (8 - r);
        case 6: return c * 9 + (8 - r);
        default: return (8 - c) * 9 + r;
    }
}

// The puzzle moved by symmetry s with digits and regions renamed.
QByteArray disguise(const std::string& clues, const std::array<int, 81>& regions, int s,
                    const std::array<int, 9>& digitPerm, const std::array<int, 9>& regionPerm) {
    std::string movedClues(81, '0');
    std::array<int, 81> movedRegions{};
    for (int i = 0; i < 81; ++i) {
        const int to = landing(s, i / 9, i % 9);
        const char ch = clues[i];
        // digitPerm is indexed from zero but holds 1..9: clue '3' reads digitPerm[2], and a 7
        // there makes it '7'. Open cells stay '0'.
        movedClues[to] = ch >= '1' && ch <= '9' ? char('0' + digitPerm[ch - '1']) : '0';
        movedRegions[to] = regionPerm[regions[i]];
    }
    return makePuzzleBytes(movedClues.c_str(), &movedRegions);
}

}  // namespace

TEST(PuzzleBytes, CellFieldReadsLittleEndianAndRefusesTheEnd) {
    QByteArray bytes(PuzzleBytes::kSize, '\0');
    // Each byte of the value has its top bit set, so a reader that sign-extended a char would give
    // a wrong number.
    putField(bytes, 3, 44, 0xA1B2C3D4u);
    EXPECT_EQ(cellField(bytes, 3 * 64, 44), 0xA1B2C3D4u);
    EXPECT_EQ(cellField(bytes, 80 * 64, 60), 0u);                  // the last four bytes
    EXPECT_EQ(cellField(bytes, 0, PuzzleBytes::kSize - 3), std::nullopt);  // three bytes before the end
    EXPECT_EQ(cellField(bytes, 0, -1), std::nullopt);
    EXPECT_EQ(cellField(QByteArray(), 0, 0), std::nullopt);
}

TEST(PuzzleBytes, CluesAndRegions) {
    const QByteArray bytes = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
    const CluesAndRegions read = cluesAndRegions(bytes);
    for (int i = 0; i < 81; ++i) {
        EXPECT_EQ(read.clues[i], kSeventeenClues[i] - '0') << i;  // open cells read 0 despite their digit
        EXPECT_EQ(read.regions[i], boxRegions()[i]) << i;
    }
    // The 816 extra bytes are nonzero, so reading past the board would show up. A longer image is
    // accepted, while one byte too few gives the empty default.
    QByteArray longer = bytes + QByteArray(6000 - bytes.size(), '\x7f');
    EXPECT_EQ(cluesAndRegions(longer), read);
    EXPECT_EQ(cluesAndRegions(bytes.first(5183)), CluesAndRegions{});
}

TEST(PuzzleBytes, DistanceFromBytes) {
    QByteArray bytes = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
    // 81 cells less 17 clues. The solution digits stored in the open cells must not count as
    // filled.
    EXPECT_EQ(distanceFromBytes(bytes), 64);
    putField(bytes, 0, PuzzleBytes::kAnswerOffset, 6);
    putField(bytes, 1, PuzzleBytes::kAnswerOffset, 1);  // a wrong answer still fills the cell
    EXPECT_EQ(distanceFromBytes(bytes), 62);
    // Bytes that cannot be read count as a wholly open board, so a missing image never looks
    // solved.
    EXPECT_EQ(distanceFromBytes(QByteArray()), 81);
    EXPECT_EQ(distanceFromBytes(QByteArray(81 * 55, '\0')), 81);
    EXPECT_EQ(distanceFromBytes(QByteArray(81 * 56, '\0')), 81);  // stride 56 holds the answer: all open
}

TEST(PuzzleBytes, IdentityRefusesWhatIsNoPuzzle) {
    const QByteArray good = makePuzzleBytes(kSeventeenClues);
    ASSERT_TRUE(puzzleIdentity(good).has_value());
    // Unlike cluesAndRegions, the identity insists on the exact length, so one extra byte is
    // refused as well as one missing. A board without clues has no identity either.
    EXPECT_EQ(puzzleIdentity(good + '\0'), std::nullopt);
    EXPECT_EQ(puzzleIdentity(good.first(5183)), std::nullopt);
    EXPECT_EQ(puzzleIdentity(makePuzzleBytes(std::string(81, '0').c_str())), std::nullopt);

    QByteArray zeroDigit = good;
    putField(zeroDigit, 7, PuzzleBytes::kDigitOffset, 0);  // cell 7 is a clue
    EXPECT_EQ(puzzleIdentity(zeroDigit), std::nullopt);
    QByteArray tenDigit = good;
    putField(tenDigit, 7, PuzzleBytes::kDigitOffset, 10);
    EXPECT_EQ(puzzleIdentity(tenDigit), std::nullopt);
    QByteArray badRegion = good;
    // Region ids run from 0 to 8, so 9 is the first one out of range.
    putField(badRegion, 40, PuzzleBytes::kRegionOffset, 9);
    EXPECT_EQ(puzzleIdentity(badRegion), std::nullopt);
}

TEST(PuzzleBytes, IdentityOfBoxedPuzzleEndsWithTheBoxPattern) {
    const auto key = puzzleIdentity(makePuzzleBytes(kSeventeenClues));
    ASSERT_TRUE(key);
    ASSERT_EQ(key->size(), 162);
    // Every symmetry carries boxes onto boxes, so this half reads the same whichever orientation
    // the key was taken from.
    EXPECT_EQ(key->mid(81),
              "000111222000111222000111222333444555333444555333444555666777888666777888666777888");
    // Digits are named in order of first appearance: the key's first clue is 1.
    const QString cluePart = key->left(81);
    const auto firstClue = std::find_if(cluePart.begin(), cluePart.end(), [](QChar c) { return c != u'0'; });
    ASSERT_NE(firstClue, cluePart.end());
    EXPECT_EQ(*firstClue, u'1');
    EXPECT_EQ(cluePart.count(u'0'), 81 - 17);
}

TEST(PuzzleBytes, IdentityIsTheSameUnderEverySymmetryAndRenaming) {
    struct Source {
        std::string clues;
        std::array<int, 81> regions;
    };
    // The last source has only two clues, in opposite corners. Several orientations then give the
    // same clue text once digits are renamed, and only the regions tell them apart.
    const Source sources[] = {
        {kSeventeenClues, boxRegions()},
        {"000000012000035000000600070700000300000400800100000000000120000080000040050000600", boxRegions()},
        {kSeventeenClues, skewedRegions()},
        {"100000000000000000000000000000000000000000000000000000000000000000000000000000002", skewedRegions()},
    };
    // The fixed seed makes a failing disguise come back on the next run.
    std::mt19937 rng(11);
    for (const Source& src : sources) {
        const auto key = puzzleIdentity(makePuzzleBytes(src.clues.c_str(), &src.regions));
        ASSERT_TRUE(key);
        for (int s = 0; s < 8; ++s) {
            for (int round = 0; round < 3; ++round) {
                std::array<int, 9> digits{1, 2, 3, 4, 5, 6, 7, 8, 9};
                std::array<int, 9> regions{0, 1, 2, 3, 4, 5, 6, 7, 8};
                std::shuffle(digits.begin(), digits.end(), rng);
                std::shuffle(regions.begin(), regions.end(), rng);
                EXPECT_EQ(puzzleIdentity(disguise(src.clues, src.regions, s, digits, regions)), key)
                    << src.clues << " symmetry " << s;
            }
        }
    }
}

TEST(PuzzleBytes, IdentityTellsDifferentPuzzlesApart) {
    const auto a = puzzleIdentity(makePuzzleBytes(kSeventeenClues));
    std::string moved = kSeventeenClues;
    // Index 7 holds '1' and index 6 is open, so the swap keeps the clue count and the digits and
    // changes one position only.
    std::swap(moved[7], moved[6]);  // one clue one cell over
    const auto b = puzzleIdentity(makePuzzleBytes(moved.c_str()));
    const auto regions = skewedRegions();
    const auto c = puzzleIdentity(makePuzzleBytes(kSeventeenClues, &regions));
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(*a, *b);
    EXPECT_NE(*a, *c);
}

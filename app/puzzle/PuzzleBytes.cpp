/*
 * Reads clue, region and answer fields straight out of stored puzzle bytes, and reduces a puzzle
 * to a key that ignores rotation, mirroring and renaming. The readers all go through readU32,
 * which checks no bounds, so each of them tests the length first. puzzleIdentity looks at the grid
 * through the tables that sourceCell builds once, the same ones symmetrySourceCell reads.
 */
#include "puzzle/PuzzleBytes.h"

namespace {

uint32_t readU32(QByteArrayView bytes, qsizetype p) {
    // The inner cast to uint8_t stops a signed char from extending its sign: 0x80 must become 128,
    // not 0xFFFFFF80.
    const auto b = [&](qsizetype i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[p + i])); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

using SourceTables = std::array<std::array<uint8_t, 81>, 8>;

SourceTables buildSourceTables() {
    SourceTables t{};
    for (int s = 0; s < 8; ++s) {
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 9; ++c) {
                int tr = r, tc = c;
                switch (s) {
                    case 0: break;
                    case 1: tr = 8 - r; break;
                    case 2: tc = 8 - c; break;
                    case 3: tr = 8 - r; tc = 8 - c; break;
                    case 4: tr = c; tc = r; break;
                    case 5: tr = 8 - c; tc = 8 - r; break;
                    case 6: tr = c; tc = 8 - r; break;
                    case 7: tr = 8 - c; tc = r; break;
                }
                // Stored in reverse, from landing cell to source cell. Under symmetry 4, cell 1
                // (row 0, column 1) lands on row 1, column 0, so t[4][9] = 1.
                t[s][tr * 9 + tc] = static_cast<uint8_t>(r * 9 + c);
            }
        }
    }
    return t;
}

const SourceTables& sourceCell() {
    static const SourceTables tables = buildSourceTables();
    return tables;
}

}  // namespace

std::optional<uint32_t> cellField(QByteArrayView bytes, qsizetype cellOffset, qsizetype fieldOffset) {
    const qsizetype p = cellOffset + fieldOffset;
    // With fewer than 4 bytes the signed limit goes negative, so every offset is refused.
    if (cellOffset < 0 || fieldOffset < 0 || p < 0 || p > bytes.size() - 4) return std::nullopt;
    return readU32(bytes, p);
}

CluesAndRegions cluesAndRegions(QByteArrayView bytes) {
    using namespace PuzzleBytes;
    CluesAndRegions out;
    if (bytes.size() < kSize) return out;
    for (int i = 0; i < 81; ++i) {
        const qsizetype base = qsizetype(kCellStride) * i;
        if (readU32(bytes, base + kClueFlagOffset) == 1)
            out.clues[i] = static_cast<int>(readU32(bytes, base + kDigitOffset));
        out.regions[i] = static_cast<int>(readU32(bytes, base + kRegionOffset));
    }
    return out;
}

int distanceFromBytes(QByteArrayView bytes) {
    using namespace PuzzleBytes;
    if (bytes.isEmpty()) return 81;
    const qsizetype stride = bytes.size() / 81;
    // The stride follows from the length: 5184 bytes give 64. The answer field ends at byte 56, so
    // anything under 4536 bytes counts as fully open.
    if (stride < kAnswerOffset + 4) return 81;
    int open = 0;
    for (int i = 0; i < 81; ++i) {
        const qsizetype base = stride * i;
        if (readU32(bytes, base + kClueFlagOffset) == 0 && readU32(bytes, base + kAnswerOffset) == 0) ++open;
    }
    return open;
}

int symmetrySourceCell(int symmetry, int landing) {
    // Needs symmetry in 0..7 and landing in 0..80, as both index the table directly.
    return sourceCell()[symmetry][landing];
}

std::optional<QString> puzzleIdentity(QByteArrayView bytes) {
    using namespace PuzzleBytes;
    if (bytes.size() != kSize) return std::nullopt;

    std::array<int, 81> clue{};
    std::array<int, 81> region{};
    bool anyClue = false;
    for (int i = 0; i < 81; ++i) {
        const qsizetype base = qsizetype(kCellStride) * i;
        const uint32_t r = readU32(bytes, base + kRegionOffset);
        if (r > 8) return std::nullopt;
        region[i] = static_cast<int>(r);
        if (readU32(bytes, base + kClueFlagOffset) != 0) {
            const uint32_t d = readU32(bytes, base + kDigitOffset);
            if (d < 1 || d > 9) return std::nullopt;
            clue[i] = static_cast<int>(d);
            anyClue = true;
        }
    }
    if (!anyClue) return std::nullopt;

    std::array<uint8_t, 162> best{};
    bool haveBest = false;
    for (int s = 0; s < 8; ++s) {
        std::array<uint8_t, 162> candidate{};
        std::array<uint8_t, 10> digitName{};   // 0 = not named yet
        std::array<int8_t, 9> regionName;      // -1 = not named yet
        regionName.fill(-1);
        uint8_t nextDigit = 1;
        int8_t nextRegion = 0;
        for (int l = 0; l < 81; ++l) {
            const int src = sourceCell()[s][l];
            if (clue[src] != 0) {
                uint8_t& n = digitName[clue[src]];
                // Names are given in order of first appearance, so clues 7, 3, 7 become 1, 2, 1
                // whatever the original digits were. Regions are renamed the same way, from 0.
                if (n == 0) n = nextDigit++;
                candidate[l] = n;
            }
            int8_t& rn = regionName[region[src]];
            if (rn < 0) rn = nextRegion++;
            candidate[81 + l] = static_cast<uint8_t>(rn);
        }
        // The smallest of the eight candidates wins, so every orientation of a puzzle ends at the
        // same key. haveBest is needed because the all-zero start value would beat any real
        // candidate.
        if (!haveBest || candidate < best) {
            best = candidate;
            haveBest = true;
        }
    }

    QString key(162, Qt::Uninitialized);
    for (int i = 0; i < 162; ++i) key[i] = QChar(u'0' + best[i]);
    return key;
}

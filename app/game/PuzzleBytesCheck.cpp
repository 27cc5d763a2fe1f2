/*
 * Walks the 81 cells of a puzzle image and reports the first broken rule as text, then checks the
 * region sizes it counted on the way.
 */
#include "game/PuzzleBytesCheck.h"

#include <array>

#include "puzzle/PuzzleBytes.h"

namespace {
constexpr qsizetype kRowOffset = 4;
constexpr qsizetype kColumnOffset = 8;
constexpr uint32_t kMarkBits = 1022;  // digits 1..9
}  // namespace

std::optional<QString> puzzleBytesProblem(QByteArrayView bytes) {
    using namespace PuzzleBytes;
    // Must come first: the field reads below dereference their result without a test.
    if (bytes.size() != kSize)
        return QStringLiteral("puzzle bytes are %1 long, not %2").arg(bytes.size()).arg(kSize);
    std::array<int, 9> regionSize{};
    for (int i = 0; i < 81; ++i) {
        const qsizetype base = qsizetype(kCellStride) * i;
        const auto field = [&](qsizetype offset) { return *cellField(bytes, base, offset); };
        const uint32_t region = field(kRegionOffset);
        // Also guards the index into regionSize at the end of the loop.
        if (region > 8) return QStringLiteral("cell %1: region %2 out of range").arg(i).arg(region);
        if (field(kRowOffset) != uint32_t(i / 9) || field(kColumnOffset) != uint32_t(i % 9))
            return QStringLiteral("cell %1: row or column out of place").arg(i);
        if (field(kDigitOffset) > 9) return QStringLiteral("cell %1: digit out of range").arg(i);
        if (field(kAnswerOffset) > 9) return QStringLiteral("cell %1: answer out of range").arg(i);
        // Bit 0 and bits above 9 are refused: 36 (digits 2 and 5) passes, 1024 does not.
        if ((field(kMarksOffset) & ~kMarkBits) != 0) return QStringLiteral("cell %1: marks out of range").arg(i);
        ++regionSize[region];
    }
    // Needs the finished count, so it cannot move into the cell loop.
    for (int g = 0; g < 9; ++g)
        if (regionSize[g] != 9) return QStringLiteral("region %1 has %2 cells, not 9").arg(g).arg(regionSize[g]);
    return std::nullopt;
}

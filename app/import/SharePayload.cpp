/*
 * Moves a player's progress between three forms: the puzzle's byte image, the PuzzleProgress
 * arrays and the query part of a share link. On the sending side fromBytes reads an image and
 * toQuery turns the result into text, which encodeSharePayload appends to the clue and region
 * parameters. On the receiving side fromQuery rebuilds the arrays from the two query values and
 * applyTo writes them into a copy of an image. Clue cells are skipped in both directions, and
 * input of the wrong size or form yields none instead of a partial result.
 */
#include "import/SharePayload.h"

#include <QtEndian>

#include <algorithm>

#include "config.h"
#include "puzzle/PuzzleBytes.h"

namespace {
constexpr int kMaskBits = 1022;  // bits 1..9

qsizetype recordOffset(int cell, int field) {
    return qsizetype(cell) * PuzzleBytes::kCellStride + field;
}

// Does no bounds check: fromBytes and applyTo compare the size with kSize before they call it. The
// fields are little-endian whatever the host's byte order.
uint32_t readField(QByteArrayView bytes, int cell, int field) {
    return qFromLittleEndian<uint32_t>(bytes.data() + recordOffset(cell, field));
}

bool isClueCell(QByteArrayView bytes, int cell) {
    return readField(bytes, cell, PuzzleBytes::kClueFlagOffset) != 0;
}

constexpr char kUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int base64Value(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'-' || c == u'+') return 62;
    if (c == u'_' || c == u'/') return 63;
    return -1;
}

// Strict base64 of either alphabet with optional padding: any other
// character, padding inside the text or a length no encoder makes is refused.
std::optional<QByteArray> decodeBase64Loose(QStringView text) {
    qsizetype end = text.size();
    int padding = 0;
    // Takes off two '=' at most; a third stays in the text and is refused below as an unknown
    // character.
    while (end > 0 && text[end - 1] == u'=' && padding < 2) {
        --end;
        ++padding;
    }
    // Padded text must fill whole groups of four: "QQ==" passes, "QQ=" does not.
    if (padding > 0 && text.size() % 4 != 0) return std::nullopt;
    // A single leftover character holds 6 bits, too few for a byte.
    if (end % 4 == 1) return std::nullopt;
    QByteArray out;
    out.reserve(end * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const int v = base64Value(text[i].unicode());
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        // A byte is taken as soon as 8 bits are waiting. "QQ" is 16, 16: acc is 1040 with 12 bits,
        // and 1040 >> 4 gives 65, the byte "A"; the 4 bits left over are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.append(char((acc >> bits) & 0xFF));
        }
    }
    return out;
}
}  // namespace

int PuzzleProgress::digitsPlaced() const {
    return int(std::count_if(digits.begin(), digits.end(), [](int d) { return d != 0; }));
}

bool PuzzleProgress::hasPencilMarks() const {
    return std::find(markFlags.begin(), markFlags.end(), true) != markFlags.end();
}

// Marks count even where the cell's flag is off, since flag and mask are stored and sent
// separately.
bool PuzzleProgress::isEmpty() const {
    return digitsPlaced() == 0 && !hasPencilMarks() &&
           std::all_of(marks.begin(), marks.end(), [](int m) { return m == 0; });
}

std::optional<PuzzleProgress> PuzzleProgress::fromBytes(QByteArrayView bytes) {
    if (bytes.size() != PuzzleBytes::kSize) return std::nullopt;
    PuzzleProgress progress;
    for (int cell = 0; cell < 81; ++cell) {
        if (isClueCell(bytes, cell)) continue;
        const uint32_t answer = readField(bytes, cell, PuzzleBytes::kAnswerOffset);
        // Compared while still unsigned, so a huge stored word becomes 0 and not a negative digit.
        progress.digits[cell] = answer >= 1 && answer <= 9 ? int(answer) : 0;
        progress.markFlags[cell] = bytes[recordOffset(cell, PuzzleBytes::kSmallOffset)] != 0;
        progress.marks[cell] = int(readField(bytes, cell, PuzzleBytes::kMarksOffset) & kMaskBits);
    }
    return progress;
}

std::optional<QByteArray> PuzzleProgress::applyTo(QByteArrayView bytes) const {
    if (bytes.size() != PuzzleBytes::kSize) return std::nullopt;
    QByteArray out = bytes.toByteArray();
    char* data = out.data();
    for (int cell = 0; cell < 81; ++cell) {
        if (isClueCell(bytes, cell)) continue;
        // A 0 is written too, so the progress replaces what the image held in that cell and does
        // not merge with it.
        const int digit = digits[cell] >= 1 && digits[cell] <= 9 ? digits[cell] : 0;
        qToLittleEndian<uint32_t>(uint32_t(digit), data + recordOffset(cell, PuzzleBytes::kAnswerOffset));
        qToLittleEndian<uint32_t>(uint32_t(marks[cell] & kMaskBits), data + recordOffset(cell, PuzzleBytes::kMarksOffset));
        data[recordOffset(cell, PuzzleBytes::kSmallOffset)] = markFlags[cell] ? 1 : 0;
    }
    return out;
}

QString PuzzleProgress::toQuery() const {
    QString query;
    if (digitsPlaced() > 0) {
        query += QStringLiteral("&p=");
        for (int d : digits) query += d >= 1 && d <= 9 ? QChar(u'0' + d) : QChar(u'.');
    }
    // Masked to bits 1..9, the ones _encodeMarks keeps, so a stray bit elsewhere does not add a
    // "&k=" of zeros.
    const bool anyMark = hasPencilMarks() || std::any_of(marks.begin(), marks.end(), [](int m) {
                             return (m & kMaskBits) != 0;
                         });
    if (anyMark) query += QStringLiteral("&k=") + _encodeMarks(*this);
    return query;
}

QString PuzzleProgress::_encodeMarks(const PuzzleProgress& progress) {
    std::array<uint8_t, kMarksBytes> stream{};
    int cursor = 0;
    for (int cell = 0; cell < 81; ++cell) {
        // The flag is bit 9 and the mask moves down one place to bits 0..8. With the flag on and
        // candidates 1 and 9, marks is 514, 514 >> 1 is 257, and the value is 769, binary
        // 1100000001.
        const int value = (progress.markFlags[cell] ? 512 : 0) | ((progress.marks[cell] >> 1) & 0x1FF);
        for (int bit = 9; bit >= 0; --bit, ++cursor) {
            // The cursor counts bits across cells: cell 1 starts at bit 10, which is byte 1, mask
            // 32. The cells use 810 of the 816 bits, and the last six stay 0.
            if (value & (1 << bit)) stream[size_t(cursor / 8)] |= uint8_t(1 << (7 - cursor % 8));
        }
    }
    QString text;
    text.reserve(kMarksTextLength);
    for (size_t i = 0; i < stream.size(); i += 3) {  // 102 is a multiple of 3: no padding
        const uint32_t group = uint32_t(stream[i]) << 16 | uint32_t(stream[i + 1]) << 8 | stream[i + 2];
        // Three bytes make four characters, so 102 bytes give the 136 of kMarksTextLength.
        for (int shift = 18; shift >= 0; shift -= 6) text += QChar(kUrlAlphabet[(group >> shift) & 63]);
    }
    return text;
}

std::optional<std::array<int, 81>> PuzzleProgress::_decodeMarks(QStringView k) {
    const auto bytes = decodeBase64Loose(k);
    // The exact size keeps the loop in range: its last bit, 809, lies in byte 101.
    if (!bytes || bytes->size() != kMarksBytes) return std::nullopt;
    std::array<int, 81> values{};
    int cursor = 0;
    for (int cell = 0; cell < 81; ++cell) {
        int value = 0;
        for (int bit = 0; bit < 10; ++bit, ++cursor) {
            const int byte = uint8_t(bytes->at(cursor / 8));
            value = (value << 1) | ((byte >> (7 - cursor % 8)) & 1);
        }
        values[size_t(cell)] = value;
    }
    return values;
}

std::optional<PuzzleProgress> PuzzleProgress::fromQuery(std::span<const int, 81> clues, const std::optional<QString>& k,
                                                        const std::optional<QString>& p) {
    if (!k && !p) return std::nullopt;
    PuzzleProgress progress;
    if (p) {
        if (p->size() != 81) return std::nullopt;
        for (int cell = 0; cell < 81; ++cell) {
            const QChar c = p->at(cell);
            if (c == u'.') continue;
            // "0" is refused as well; a blank is written only as ".".
            if (c < u'1' || c > u'9') return std::nullopt;
            // A digit over a clue must still be a valid character, but it is then dropped.
            if (clues[size_t(cell)] == 0) progress.digits[cell] = c.unicode() - u'0';
        }
    }
    if (k) {
        const auto values = _decodeMarks(*k);
        // One unreadable value discards the whole progress, including digits already read from p.
        if (!values) return std::nullopt;
        for (int cell = 0; cell < 81; ++cell) {
            if (clues[size_t(cell)] != 0) continue;
            const int value = (*values)[size_t(cell)];
            // Undoes the packing in _encodeMarks: 769 sets the flag and gives the mask 257 << 1 =
            // 514.
            progress.markFlags[cell] = (value & 512) != 0;
            progress.marks[cell] = (value & 0x1FF) << 1;
        }
    }
    // Well-formed values with nothing in them, such as 81 dots, give the same none as unreadable
    // ones.
    if (progress.isEmpty()) return std::nullopt;
    return progress;
}

QString cluesToString(std::span<const int> clues) {
    QString text;
    text.reserve(qsizetype(clues.size()));
    // Gives one character per cell only for values 0..9, which encodeSharePayload checks before
    // calling.
    for (int c : clues) text += c == 0 ? QStringLiteral(".") : QString::number(c);
    return text;
}

QString groupMapToString(std::span<const int> groupMap) {
    QString text;
    text.reserve(qsizetype(groupMap.size()));
    for (int g : groupMap) text += QString::number(g);
    return text;
}

std::optional<QString> encodeSharePayload(SudokuAdjType adjType, std::span<const int> clues,
                                          std::span<const int> groupMap, SudokuMapType mapType,
                                          const std::optional<PuzzleProgress>& progress) {
    // The reader's own rules: 1 to 80 clues of 1..9, each region id 0..8 on nine cells.
    const auto given = std::count_if(clues.begin(), clues.end(), [](int c) { return c != 0; });
    const bool cluesReadable = clues.size() == 81 && given >= 1 && given <= 80 &&
                               std::all_of(clues.begin(), clues.end(), [](int c) { return c >= 0 && c <= 9; });
    const auto regionsReadable = [&] {
        if (groupMap.size() != 81) return false;
        std::array<int, 9> counts{};
        for (int g : groupMap) {
            // The range test must come before the count, which uses the id as an index.
            if (g < 0 || g > 8) return false;
            ++counts[size_t(g)];
        }
        return std::all_of(counts.begin(), counts.end(), [](int n) { return n == 9; });
    };
    const bool irregular = mapType == SudokuMapType::irregular;
    // Regions are checked only for an irregular map; for other types groupMap is ignored, whatever
    // it holds.
    if (!cluesReadable || (irregular && !regionsReadable())) return std::nullopt;
    QString link = QStringLiteral(MORVIK_WEB_ENDPOINT "/p?m=") + QString::number(code(mapType)) +
                   QStringLiteral("&a=") + QString::number(code(adjType)) + QStringLiteral("&c=") +
                   cluesToString(clues);
    if (irregular) link += QStringLiteral("&g=") + groupMapToString(groupMap);
    // toQuery may return an empty text, which leaves the link as it is. Its values use only
    // digits, letters, ".", "-" and "_", so they need no percent-encoding.
    if (progress) link += progress->toQuery();
    return link;
}

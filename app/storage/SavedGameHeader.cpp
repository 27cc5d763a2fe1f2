#include "storage/SavedGameHeader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "puzzle/UndoEntry.h"
#include "util/StrictJson.h"

namespace {

// Whether every byte is of the base64 alphabet. Branch-free and vectorised
// (g++ does not vectorise at -O2): the images are most of an album's bytes,
// and this runs at the speed of the quote search around it.
// Built for AVX2 too where the processor has it (picked at load time): it
// then takes half the time.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
bool allBase64(const unsigned char* p, size_t n) {
    unsigned char bad = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        const auto letter = static_cast<unsigned char>((c | 0x20) - 'a');
        const auto digit = static_cast<unsigned char>(c - '0');
        const auto ok = static_cast<unsigned char>(-(letter < 26) | -(digit < 10) | -(c == '+') | -(c == '/'));
        bad |= static_cast<unsigned char>(~ok);
    }
    return bad == 0;
}

// Deep enough for any file of ours; a deeper one is read the full way.
constexpr int kMaxDepth = 64;

class Scanner {
public:
    Scanner(const char* begin, const char* end) : _p(begin), _end(end) {}

    const char* at() const { return _p; }
    bool atEnd() const { return _p == _end; }

    void skipSpace() {
        while (_p != _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r')) ++_p;
    }
    bool take(char c) {
        skipSpace();
        if (_p == _end || *_p != c) return false;
        ++_p;
        return true;
    }
    bool peek(char c) {
        skipSpace();
        return _p != _end && *_p == c;
    }

    // At an opening quote; leaves _p after the closing one. Base64 runs of
    // thousands of characters go by memchr; a quote after an odd run of
    // backslashes is escaped.
    bool string() {
        if (_p == _end || *_p != '"') return false;
        ++_p;
        for (;;) {
            const void* q = std::memchr(_p, '"', static_cast<size_t>(_end - _p));
            if (!q) return false;
            const char* quote = static_cast<const char*>(q);
            const char* b = quote;
            while (b > _p && b[-1] == '\\') --b;
            _p = quote + 1;
            if ((quote - b) % 2 == 0) return true;
        }
    }

    // One value of any kind; *count (when given) gets the number of entries
    // of an array value.
    bool value(int depth, qsizetype* count = nullptr) {
        skipSpace();
        if (_p == _end || depth > kMaxDepth) return false;
        switch (*_p) {
        case '"':
            return string();
        case '[': {
            ++_p;
            qsizetype n = 0;
            if (!take(']')) {
                do {
                    if (!value(depth + 1)) return false;
                    ++n;
                } while (take(','));
                if (!take(']')) return false;
            }
            if (count) *count = n;
            return true;
        }
        case '{': {
            ++_p;
            if (take('}')) return true;
            do {
                skipSpace();
                if (!string() || !take(':') || !value(depth + 1)) return false;
            } while (take(','));
            return take('}');
        }
        default: {
            // A number, true, false or null: the full parser checks its spelling.
            const char* start = _p;
            while (_p != _end && !std::strchr(",]} \t\n\r", *_p)) ++_p;
            return _p != start;
        }
        }
    }

    // One entry of a stack, checked as the full reading checks it: the
    // usual shape ({"b":"<base64>","s":n,"m":n,"d":bool[,"c":bool]}) at
    // the speed of a character scan, anything else by the full reading of
    // that entry alone. False when the full reading would refuse it.
    bool stackEntry() {
        skipSpace();
        const char* start = _p;
        if (plainEntry()) return true;
        _p = start;
        if (!value(1)) return false;
        const auto json = strictjson::parse(QByteArray::fromRawData(start, _p - start));
        return json && UndoEntry::fromJson(*json).has_value();
    }

private:
    // The usual entry, with nothing the full reading could see otherwise;
    // false (nothing decided) for any other spelling.
    bool plainEntry() {
        if (!take('{')) return false;
        unsigned seen = 0;  // bits: b s m d c
        do {
            skipSpace();
            if (_end - _p < 3 || _p[0] != '"' || _p[2] != '"') return false;
            const char key = _p[1];
            _p += 3;
            if (!take(':')) return false;
            skipSpace();
            unsigned bit = 0;
            bool ok = false;
            switch (key) {
                case 'b': bit = 1, ok = base64String(); break;
                case 's': bit = 2, ok = integer(); break;
                case 'm': bit = 4, ok = integer(); break;
                case 'd': bit = 8, ok = boolean(); break;
                case 'c': bit = 16, ok = boolean(); break;
                default: return false;
            }
            if (!ok || (seen & bit)) return false;
            seen |= bit;
        } while (take(','));
        return take('}') && (seen & 15) == 15;
    }

public:
    // Base64 of whole groups without padding: what every puzzle image is.
    bool base64String() {
        if (_p == _end || *_p != '"') return false;
        const char* begin = _p + 1;
        const void* quote = std::memchr(begin, '"', static_cast<size_t>(_end - begin));
        if (!quote) return false;
        const char* q = static_cast<const char*>(quote);
        if ((q - begin) % 4 != 0 || !allBase64(reinterpret_cast<const unsigned char*>(begin), size_t(q - begin)))
            return false;
        _p = q + 1;
        return true;
    }

private:
    bool integer() {
        const char* q = _p;
        if (q != _end && *q == '-') ++q;
        const char* digits = q;
        while (q != _end && *q >= '0' && *q <= '9') ++q;
        const qsizetype n = q - digits;
        if (n == 0 || n > 18 || (n > 1 && *digits == '0') || (*digits == '0' && digits != _p)) return false;
        if (q != _end && (*q == '.' || *q == 'e' || *q == 'E')) return false;
        _p = q;
        return true;
    }
    bool boolean() {
        for (std::string_view word : {std::string_view("true"), std::string_view("false")}) {
            if (_end - _p >= qsizetype(word.size()) && std::memcmp(_p, word.data(), word.size()) == 0) {
                _p += word.size();
                return true;
            }
        }
        return false;
    }

    const char* _p;
    const char* _end;
};

}  // namespace

std::optional<TrimmedGameText> trimGameHistory(const QByteArray& text) {
    const char* begin = text.constData();
    Scanner s(begin, begin + text.size());
    TrimmedGameText out;
    out.text.reserve(12 * 1024);
    if (!s.take('{')) return std::nullopt;
    out.text.append('{');
    if (!s.take('}')) {
        bool first = true;
        do {
            if (!first) out.text.append(',');
            first = false;
            s.skipSpace();
            const char* keyStart = s.at();
            if (!s.string()) return std::nullopt;
            const std::string_view key(keyStart, static_cast<size_t>(s.at() - keyStart));
            out.text.append(keyStart, s.at() - keyStart);
            if (!s.take(':')) return std::nullopt;
            out.text.append(':');
            s.skipSpace();
            const char* valueStart = s.at();
            qsizetype* count = key == "\"undoStack\"" ? &out.undoEntries
                               : key == "\"redoStack\"" ? &out.redoEntries
                                                        : nullptr;
            const bool isArray = s.peek('[');
            if (key == "\"puzzleBytes\"" && s.base64String()) {
                // A key given twice: the full reading keeps the last one.
                if (out.puzzleBytesBase64) return std::nullopt;
                out.puzzleBytesBase64 = QByteArray(valueStart + 1, s.at() - valueStart - 2);
                out.text.append("\"\"");
            } else if (count && isArray) {
                // A key given twice: the full reading keeps the last one.
                if (*count != 0) return std::nullopt;
                s.take('[');
                qsizetype n = 0;
                if (!s.take(']')) {
                    do {
                        if (!s.stackEntry()) return std::nullopt;
                        ++n;
                    } while (s.take(','));
                    if (!s.take(']')) return std::nullopt;
                }
                *count = n;
                out.text.append("[]");
                out.stackSpans.push_back({valueStart - begin, s.at() - begin});
                // An empty stack leaves no count: mark it seen another way.
                if (n == 0) *count = -1;
            } else {
                if (!s.value(1, count)) return std::nullopt;
                out.text.append(valueStart, s.at() - valueStart);
            }
        } while (s.take(','));
        if (!s.take('}')) return std::nullopt;
    }
    out.text.append('}');
    s.skipSpace();
    if (!s.atEnd()) return std::nullopt;
    out.undoEntries = std::max<qsizetype>(out.undoEntries, 0);
    out.redoEntries = std::max<qsizetype>(out.redoEntries, 0);
    return out;
}

std::optional<SavedGame> savedGameHeaderFromJsonText(const QByteArray& text, QString* error,
                                                     std::optional<QList<std::pair<qint64, qint64>>>* stackSpans) {
    if (stackSpans) stackSpans->reset();
    const std::optional<TrimmedGameText> trimmed = trimGameHistory(text);
    if (!trimmed) return SavedGame::fromJsonText(text, error);
    std::optional<SavedGame> game = SavedGame::fromJsonText(trimmed->text, error);
    if (game && trimmed->puzzleBytesBase64) {
        const auto bytes = QByteArray::fromBase64Encoding(
            *trimmed->puzzleBytesBase64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // What the scan let through always decodes; were it not to, the full
        // reading says why.
        if (!bytes) return SavedGame::fromJsonText(text, error);
        game->puzzleBytes = *bytes;
    }
    if (game && stackSpans) *stackSpans = trimmed->stackSpans;
    if (game && (trimmed->undoEntries || trimmed->redoEntries))
        game->unreadHistory = SavedGame::UnreadHistory{trimmed->undoEntries, trimmed->redoEntries};
    return game;
}

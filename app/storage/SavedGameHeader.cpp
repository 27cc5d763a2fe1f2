#include "storage/SavedGameHeader.h"

#include <cstring>
#include <string_view>

namespace {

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

private:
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
            if (!s.value(1, count)) return std::nullopt;
            if (count && isArray) out.text.append("[]");
            else out.text.append(valueStart, s.at() - valueStart);
        } while (s.take(','));
        if (!s.take('}')) return std::nullopt;
    }
    out.text.append('}');
    s.skipSpace();
    if (!s.atEnd()) return std::nullopt;
    return out;
}

std::optional<SavedGame> savedGameHeaderFromJsonText(const QByteArray& text, QString* error) {
    const std::optional<TrimmedGameText> trimmed = trimGameHistory(text);
    if (!trimmed) return SavedGame::fromJsonText(text, error);
    std::optional<SavedGame> game = SavedGame::fromJsonText(trimmed->text, error);
    if (game && (trimmed->undoEntries || trimmed->redoEntries))
        game->unreadHistory = SavedGame::UnreadHistory{trimmed->undoEntries, trimmed->redoEntries};
    return game;
}

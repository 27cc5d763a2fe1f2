// The text formats a puzzle can be imported from. The detector tries one
// parser per format in a fixed order and takes the first puzzle read.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

#include "import/ParsedPuzzle.h"

class TextFormatParser {
public:
    virtual ~TextFormatParser() = default;
    // Cheap claim; may claim texts that parse then rejects.
    virtual bool detect(const QString& text) const = 0;
    virtual std::optional<ParsedPuzzle> parse(const QString& text) const = 0;
};

// A saved game's JSON record (a .mvkjson file).
class MvkJsonParser final : public TextFormatParser {
public:
    bool detect(const QString& text) const override;
    std::optional<ParsedPuzzle> parse(const QString& text) const override;
};

// morvik:import?<share query>, and the same with one or two slashes.
class MorvikUrlParser final : public TextFormatParser {
public:
    bool detect(const QString& text) const override;
    std::optional<ParsedPuzzle> parse(const QString& text) const override;
};

// A web share link, or any text holding a share query with a clue key.
class MorvikWebUrlParser final : public TextFormatParser {
public:
    bool detect(const QString& text) const override;
    std::optional<ParsedPuzzle> parse(const QString& text) const override;
};

// A puzzle link of the outside puzzle site (host from the build settings).
class PuzzleSiteUrlParser final : public TextFormatParser {
public:
    bool detect(const QString& text) const override;
    std::optional<ParsedPuzzle> parse(const QString& text) const override;
};

// Nine lines of nine cells; "|", "+", "-" and blanks decorate, "#" starts a comment line.
class GridLinesParser final : public TextFormatParser {
public:
    bool detect(const QString& text) const override;
    std::optional<ParsedPuzzle> parse(const QString& text) const override;
};

// 81 fields separated by commas, semicolons or line breaks.
class CsvParser final : public TextFormatParser {
public:
    bool detect(const QString& text) const override;
    std::optional<ParsedPuzzle> parse(const QString& text) const override;
};

// 81 cell characters, whitespace ignored.
class EightyOneStringParser final : public TextFormatParser {
public:
    bool detect(const QString& text) const override;
    std::optional<ParsedPuzzle> parse(const QString& text) const override;
};

// 81 cell characters, whitespace, "|", "+" and "-" ignored.
class PlainGridParser final : public TextFormatParser {
public:
    bool detect(const QString& text) const override;
    std::optional<ParsedPuzzle> parse(const QString& text) const override;
};

class TextFormatDetector {
public:
    // One parser per format, in the order of trial.
    static const std::vector<const TextFormatParser*>& parsers();
    // The first puzzle a claiming parser reads; none for blank text.
    static std::optional<ParsedPuzzle> parse(const QString& text);
};

// The where of a share query found in free text: the query after "?" and the
// whole link it belongs to.
struct ShareQueryMatch {
    QString query;
    QString link;
};
// The leftmost "[http(s)://]...?<query>" whose query (up to "#" or a blank)
// holds "c=" at a word start followed by 81 cell characters. A linear scan:
// the import screen re-reads its whole text on every edit.
std::optional<ShareQueryMatch> findShareQuery(QStringView text);

// Reads the query of a share link (the text after "?").
std::optional<ParsedPuzzle> parseImportQuery(QStringView query, const QString& format,
                                             const std::optional<QString>& sourceUri);

// Strict percent-decoding as UTF-8 ("+" stays "+"): none for a "%" without
// two hex digits, a raw character outside ASCII or bytes that are not UTF-8.
std::optional<QString> percentDecodeStrict(QStringView value);

namespace importformat {
// 81 cells "1"-"9" or a blank (".", "0", "_", "*") with 1 to 80 clues.
std::optional<std::array<int, 81>> _cluesFrom81(QStringView text);
// 81 region ids "0"-"8", each exactly nine times.
std::optional<std::array<int, 81>> _groupMapFrom81(QStringView text);
// A square puzzle over the 3x3 boxes from an 81-character cell text.
std::optional<ParsedPuzzle> _squareFrom81(QStringView cells, const QString& format,
                                          SudokuAdjType adjType = SudokuAdjType::normal,
                                          const std::optional<QString>& sourceUri = std::nullopt);
}  // namespace importformat

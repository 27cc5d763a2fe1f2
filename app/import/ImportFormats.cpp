/*
 * Turns outside text into a ParsedPuzzle by trying parsers in a fixed order until one succeeds.
 * The two share link parsers end in parseImportQuery, while the puzzle site and the plain cell
 * formats end in _squareFrom81; both read their clues through _cluesFrom81, so one cell alphabet
 * and one clue count rule hold for them. A game file takes its own route through SavedGame and
 * playableGameFile. The parsers keep no state between calls, and parse checks the text again
 * itself instead of relying on an earlier detect.
 */
#include "import/ImportFormats.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

#include "config.h"
#include "puzzle/PuzzleBytes.h"
#include "storage/SavedGame.h"

namespace importformat {

namespace {
// The cell alphabet: a clue digit, 0 for a blank, -1 for anything else.
int cellValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'1' && u <= u'9') return u - u'0';
    if (u == u'.' || u == u'0' || u == u'_' || u == u'*') return 0;
    return -1;
}
}  // namespace

std::optional<std::array<int, 81>> _cluesFrom81(QStringView text) {
    if (text.size() != 81) return std::nullopt;
    std::array<int, 81> clues{};
    int count = 0;
    for (int i = 0; i < 81; ++i) {
        const int v = cellValue(text[i]);
        // One foreign character refuses the whole text instead of counting as a blank. Texts that
        // a detect claimed by their length alone are dropped here.
        if (v < 0) return std::nullopt;
        clues[size_t(i)] = v;
        if (v != 0) ++count;
    }
    if (count < 1 || count > 80) return std::nullopt;
    return clues;
}

std::optional<std::array<int, 81>> _groupMapFrom81(QStringView text) {
    if (text.size() != 81) return std::nullopt;
    std::array<int, 81> map{};
    std::array<int, 9> counts{};
    for (int i = 0; i < 81; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'8') return std::nullopt;
        map[size_t(i)] = u - u'0';
        ++counts[size_t(u - u'0')];
    }
    // Valid characters are not enough: 81 zeros pass the loop above but give region 0 a count of
    // 81 and the others 0.
    for (int n : counts) {
        if (n != 9) return std::nullopt;
    }
    return map;
}

std::optional<ParsedPuzzle> _squareFrom81(QStringView cells, const QString& format, SudokuAdjType adjType,
                                          const std::optional<QString>& sourceUri) {
    const auto clues = _cluesFrom81(cells);
    if (!clues) return std::nullopt;
    return ParsedPuzzle{*clues, boxGroupMap(), SudokuMapType::square, adjType, format, sourceUri, nullptr, std::nullopt};
}

}  // namespace importformat

using namespace importformat;

namespace {

// Gives the text without whitespace and, if asked, without the characters that draw grid lines.
// The result never grows past 82 characters, a size that fails both the comparison with 81 in
// detect and the length check in _cluesFrom81.
QString withoutChars(QStringView text, bool alsoDecorations) {
    QString out;
    out.reserve(qMin<qsizetype>(text.size(), 256));
    for (QChar c : text) {
        if (c.isSpace()) continue;
        if (alsoDecorations && (c == u'|' || c == u'+' || c == u'-')) continue;
        out += c;
        if (out.size() > 81) break;  // long enough to say it is not 81 cells
    }
    return out;
}

bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool isQueryCellChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'.' || u == u'_' || u == u'*';
}

// "c=" (either case) at a word start within [begin, end) followed by 81 cell
// characters; begin follows a "?", which counts as a word boundary.
bool holdsClueKey(QStringView text, qsizetype begin, qsizetype end) {
    // The key takes 2 characters and the cells 81, hence 83. A longer run of cells still matches
    // here; _cluesFrom81 later refuses a value that is not exactly 81 long.
    for (qsizetype j = begin; j + 83 <= end; ++j) {
        if ((text[j] != u'c' && text[j] != u'C') || text[j + 1] != u'=') continue;
        // Keeps longer keys that merely end in c from matching: in "abc=" the c follows a word
        // character, in "&c=" it does not.
        if (j > begin && isWordChar(text[j - 1])) continue;
        qsizetype k = j + 2;
        while (k < j + 83 && isQueryCellChar(text[k])) ++k;
        if (k == j + 83) return true;
        j = k - 1;  // no "c=" can start inside the run just checked
    }
    return false;
}

}  // namespace

// Works through the runs between blanks. A "?" opens a query that reaches to "#", a blank or the
// end of the text; if it holds no clue key, the scan resumes at that end and not at the next "?",
// which keeps the total work linear.
std::optional<ShareQueryMatch> findShareQuery(QStringView text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        // One run without blanks: a match starts after the "?" before the
        // one that opens its query (or at the run's start).
        qsizetype lastQuestion = i - 1;
        qsizetype pos = i;
        while (pos < n && !text[pos].isSpace()) {
            if (text[pos] != u'?') {
                ++pos;
                continue;
            }
            // For the first "?" of a run lastQuestion is i - 1, so the link starts at i. If an
            // earlier query in the run ended at "#" without a clue key, the link starts after that
            // query's last "?".
            const qsizetype runStart = lastQuestion + 1;
            const qsizetype q = pos;
            qsizetype end = q + 1;
            lastQuestion = q;
            while (end < n && text[end] != u'#' && !text[end].isSpace()) {
                if (text[end] == u'?') lastQuestion = end;
                ++end;
            }
            if (holdsClueKey(text, q + 1, end)) {
                return ShareQueryMatch{text.sliced(q + 1, end - q - 1).toString(),
                                       text.sliced(runStart, end - runStart).toString()};
            }
            // Every later "?" before `end` opens a part of the same query.
            pos = end;
        }
        i = pos;
    }
    return std::nullopt;
}

std::optional<QString> percentDecodeStrict(QStringView value) {
    // Escapes are collected as bytes and decoded together, since one character can span several:
    // %C3%A9 is two bytes but one letter.
    QByteArray bytes;
    bytes.reserve(value.size());
    const auto hex = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return u - u'0';
        if (u >= u'a' && u <= u'f') return u - u'a' + 10;
        if (u >= u'A' && u <= u'F') return u - u'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c.unicode() > 0x7F) return std::nullopt;
        if (c != u'%') {
            bytes.append(char(c.unicode()));
            continue;
        }
        // An escape needs two more characters. For "%4" the size is 2 and i + 2 is 2, so it is
        // refused; for "%41" 2 is below 3 and the byte 0x41 is added.
        if (i + 2 >= value.size()) return std::nullopt;
        const int hi = hex(value[i + 1]);
        const int lo = hex(value[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.append(char(hi * 16 + lo));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

std::optional<ParsedPuzzle> parseImportQuery(QStringView query, const QString& format,
                                             const std::optional<QString>& sourceUri) {
    std::optional<QString> c, m, a, g, p, k;
    // Pieces without "=" are skipped. The other values are decoded before their key is looked at,
    // so a broken escape under an unknown key still refuses the whole query. A repeated key keeps
    // its last value.
    for (QStringView piece : query.split(u'&')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0) continue;
        const QStringView key = piece.first(eq);
        auto value = percentDecodeStrict(piece.sliced(eq + 1));
        if (!value) return std::nullopt;
        if (key == u"c") c = std::move(value);
        else if (key == u"m") m = std::move(value);
        else if (key == u"a") a = std::move(value);
        else if (key == u"g") g = std::move(value);
        else if (key == u"p") p = std::move(value);
        else if (key == u"k") k = std::move(value);
    }
    if (!c) return std::nullopt;
    const auto clues = _cluesFrom81(*c);
    if (!clues) return std::nullopt;
    ParsedPuzzle parsed;
    parsed.clues = *clues;
    // An absent m or a compares unequal to "1", which leaves the square map and the normal
    // adjacency.
    parsed.mapType = m == QStringLiteral("1") ? SudokuMapType::irregular : SudokuMapType::square;
    parsed.adjType = a == QStringLiteral("1") ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
    if (g) {
        // A g that is present but malformed refuses the query; the box layout stands in just for
        // an absent g.
        const auto regions = _groupMapFrom81(*g);
        if (!regions) return std::nullopt;
        parsed.groupMap = *regions;
    } else {
        parsed.groupMap = boxGroupMap();
    }
    parsed.progress = PuzzleProgress::fromQuery(parsed.clues, k, p);
    parsed.format = format;
    parsed.sourceUri = sourceUri;
    return parsed;
}

// --- game files --------------------------------------------------------------

namespace {
// A record that can be played: the whole puzzle image, every region id 0..8
// on nine cells, and nine region colours 0..3.
bool playableGameFile(const SavedGame& game) {
    // classifyParsed accepts a game file's record without running the classifier, so its regions
    // and colours have to be judged here.
    if (game.shapeError()) return false;
    if (std::any_of(game.colorMap.begin(), game.colorMap.end(), [](qint64 c) { return c < 0 || c > 3; })) return false;
    std::array<int, 9> counts{};
    for (int cell = 0; cell < 81; ++cell) {
        const auto region = cellField(game.puzzleBytes, qsizetype(cell) * PuzzleBytes::kCellStride,
                                      PuzzleBytes::kRegionOffset);
        if (!region || *region > 8) return false;
        ++counts[*region];
    }
    return std::all_of(counts.begin(), counts.end(), [](int n) { return n == 9; });
}
}  // namespace

bool MvkJsonParser::detect(const QString& text) const {
    const QStringView view = QStringView(text).trimmed();
    return view.startsWith(u'{') && view.contains(u"\"puzzleBytes\"") && view.contains(u"\"mapType\"");
}

std::optional<ParsedPuzzle> MvkJsonParser::parse(const QString& text) const {
    const auto json = strictjson::parse(QStringView(text).trimmed().toUtf8());
    if (!json || !json->is_object()) return std::nullopt;
    auto game = SavedGame::fromJson(*json);
    if (!game || !playableGameFile(*game)) return std::nullopt;
    const CluesAndRegions cr = cluesAndRegions(game->puzzleBytes);
    ParsedPuzzle parsed;
    parsed.clues = cr.clues;
    // For a map type other than irregular, the region ids in the file's bytes are checked but not
    // used; the standard boxes take their place.
    parsed.groupMap = game->mapType == SudokuMapType::irregular ? cr.regions : boxGroupMap();
    parsed.mapType = game->mapType;
    parsed.adjType = game->adjType;
    parsed.format = QStringLiteral("mvkjson");
    // The record is moved from last, because the lines above still read its bytes, map type and
    // adjacency.
    parsed.savedGame = std::make_shared<const SavedGame>(std::move(*game));
    return parsed;
}

// --- morvik: links ---------------------------------------------------------

namespace {
const QRegularExpression& morvikUrlRe() {
    static const QRegularExpression re(QStringLiteral("^morvik:/{0,2}import\\?"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
}  // namespace

bool MorvikUrlParser::detect(const QString& text) const {
    return morvikUrlRe().match(text.trimmed()).hasMatch();
}

std::optional<ParsedPuzzle> MorvikUrlParser::parse(const QString& text) const {
    const QString trimmed = text.trimmed();
    if (!morvikUrlRe().match(trimmed).hasMatch()) return std::nullopt;
    // The pattern allows no "?" before the one that ends it, so the first "?" in the text is where
    // the query begins.
    const qsizetype q = trimmed.indexOf(u'?');
    return parseImportQuery(QStringView(trimmed).sliced(q + 1), QStringLiteral("morvik-url"), trimmed);
}

// --- web share links -------------------------------------------------------

bool MorvikWebUrlParser::detect(const QString& text) const {
    return findShareQuery(text).has_value();
}

std::optional<ParsedPuzzle> MorvikWebUrlParser::parse(const QString& text) const {
    const auto match = findShareQuery(text);
    if (!match) return std::nullopt;
    return parseImportQuery(match->query, QStringLiteral("morvik-web"), match->link);
}

// --- outside puzzle site ---------------------------------------------------

namespace {
const QRegularExpression& puzzleSiteRe() {
    // Group 1 is the path segment naming the puzzle kind, group 2 the 81 cells; a segment shaped
    // like xx or xx-yy may come before them. After the cells the pattern demands "/", "?", "#" or
    // the end, so a longer run of digits does not match. Escaping the host makes its dots match
    // dots alone.
    static const QRegularExpression re(
        QStringLiteral("https?://(?:www\\.)?") + QRegularExpression::escape(QStringLiteral(MORVIK_PUZZLE_SITE_HOST)) +
        QStringLiteral("/(?:[a-z]{2}(?:-[a-z]{2})?/)?([a-z-]+)/([0-9.]{81})(?:[/?#]|$)"));
    return re;
}
}  // namespace

bool PuzzleSiteUrlParser::detect(const QString& text) const {
    return puzzleSiteRe().match(text.trimmed()).hasMatch();
}

std::optional<ParsedPuzzle> PuzzleSiteUrlParser::parse(const QString& text) const {
    const auto match = puzzleSiteRe().match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    // This is a substring test, so a longer segment that contains x-sudoku also gives an X puzzle.
    const SudokuAdjType adj =
        match.capturedView(1).contains(u"x-sudoku") ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
    return _squareFrom81(match.capturedView(2), QStringLiteral("puzzle-site"), adj, match.captured(0));
}

// --- grid texts --------------------------------------------------------------

namespace {
// Joins the cells of exactly nine lines, or gives none. A ruling such as "---+---+---" loses all
// its characters and is skipped, while a line with any other number of cells than nine ends the
// attempt. The cell characters themselves are not checked until _cluesFrom81.
std::optional<QString> cellLines(const QString& text) {
    QString joined;
    int lines = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        QString cells;
        for (QChar c : line) {
            if (c == u'|' || c == u'+' || c == u'-' || c == u' ' || c == u'\t') continue;
            cells += c;
            if (cells.size() > 9) return std::nullopt;
        }
        if (cells.isEmpty()) continue;
        if (cells.size() != 9 || ++lines > 9) return std::nullopt;
        joined += cells;
    }
    if (lines != 9) return std::nullopt;
    return joined;
}

// A comma or semicolon must occur somewhere, because line breaks separate fields too and would
// otherwise be enough. An empty field becomes a blank cell: "5,,3" yields 5, "." and 3.
std::optional<std::vector<QString>> csvCells(const QString& text) {
    const QStringView trimmed = QStringView(text).trimmed();
    if (!trimmed.contains(u',') && !trimmed.contains(u';')) return std::nullopt;
    std::vector<QString> fields;
    fields.reserve(81);
    qsizetype start = 0;
    // The index runs one past the last character so that the final field, which has no separator
    // after it, is stored as well.
    for (qsizetype i = 0; i <= trimmed.size(); ++i) {
        if (i < trimmed.size() && trimmed[i] != u',' && trimmed[i] != u';' && trimmed[i] != u'\n') continue;
        if (fields.size() == 81) return std::nullopt;
        const QStringView field = trimmed.sliced(start, i - start).trimmed();
        fields.push_back(field.isEmpty() ? QStringLiteral(".") : field.toString());
        start = i + 1;
    }
    if (fields.size() != 81) return std::nullopt;
    return fields;
}
}  // namespace

bool GridLinesParser::detect(const QString& text) const {
    return cellLines(text).has_value();
}

std::optional<ParsedPuzzle> GridLinesParser::parse(const QString& text) const {
    const auto joined = cellLines(text);
    if (!joined) return std::nullopt;
    return _squareFrom81(*joined, QStringLiteral("grid-lines"));
}

bool CsvParser::detect(const QString& text) const {
    return csvCells(text).has_value();
}

std::optional<ParsedPuzzle> CsvParser::parse(const QString& text) const {
    const auto fields = csvCells(text);
    if (!fields) return std::nullopt;
    QString joined;
    joined.reserve(81);
    for (const QString& f : *fields) {
        // No field is empty here, since csvCells wrote "." for blanks; this refuses longer ones
        // such as "12".
        if (f.size() != 1) return std::nullopt;
        joined += f;
    }
    return _squareFrom81(joined, QStringLiteral("csv"));
}

bool EightyOneStringParser::detect(const QString& text) const {
    return withoutChars(text, false).size() == 81;
}

std::optional<ParsedPuzzle> EightyOneStringParser::parse(const QString& text) const {
    return _squareFrom81(withoutChars(text, false), QStringLiteral("81-string"));
}

bool PlainGridParser::detect(const QString& text) const {
    return withoutChars(text, true).size() == 81;
}

std::optional<ParsedPuzzle> PlainGridParser::parse(const QString& text) const {
    return _squareFrom81(withoutChars(text, true), QStringLiteral("plain-grid"));
}

// --- detector ----------------------------------------------------------------

const std::vector<const TextFormatParser*>& TextFormatDetector::parsers() {
    static const MvkJsonParser mvkJson;
    static const MorvikUrlParser morvikUrl;
    static const MorvikWebUrlParser morvikWeb;
    static const PuzzleSiteUrlParser puzzleSite;
    static const GridLinesParser gridLines;
    static const CsvParser csv;
    static const EightyOneStringParser eightyOne;
    static const PlainGridParser plainGrid;
    // The order decides which label a text gets when several formats fit. A morvik: link can also
    // hold a share query, so morvikUrl stands before morvikWeb; nine bare lines of nine also make
    // 81 characters, so gridLines stands before eightyOne.
    static const std::vector<const TextFormatParser*> list{&mvkJson,   &morvikUrl, &morvikWeb,
                                                           &puzzleSite, &gridLines, &csv,
                                                           &eightyOne,  &plainGrid};
    return list;
}

std::optional<ParsedPuzzle> TextFormatDetector::parse(const QString& text) {
    if (QStringView(text).trimmed().isEmpty()) return std::nullopt;
    for (const TextFormatParser* parser : parsers()) {
        // A claim is not final: when parse gives nothing, the loop moves on to the next parser.
        if (!parser->detect(text)) continue;
        if (auto parsed = parser->parse(text)) return parsed;
    }
    return std::nullopt;
}

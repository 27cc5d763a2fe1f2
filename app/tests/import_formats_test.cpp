// The import text formats: which parser reads what, in which order.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <random>

#include "config.h"
#include "import/ImportFormats.h"
#include "puzzle_bytes_fixture.h"

namespace {
const QString kClues = QString::fromLatin1(kSeventeenClues);  // "0" for blanks

// Rewrites each "0" as ".", giving the same 81 cells in the other blank style, so parsing either
// form must end in expectedClues().
QString dotted() {
    QString t = kClues;
    t.replace(u'0', u'.');
    return t;
}

// Cuts the 81 cells into nine rows of nine, row r starting at cell r * 9: row 2 holds cells 18 to
// 26. No separator follows the last row.
QString lines(const QString& cells, const QString& sep = QStringLiteral("\n")) {
    QStringList rows;
    for (int r = 0; r < 9; ++r) rows << cells.mid(r * 9, 9);
    return rows.join(sep);
}

QString decoratedRow(const QString& row) {
    // Each arg() fills the lowest-numbered marker still left, so the nine calls must stay in
    // column order. A cell is one character and not "%", so a filled cell can't be taken for a new
    // marker.
    return QStringLiteral("| %1 %2 %3 | %4 %5 %6 | %7 %8 %9 |")
        .arg(row[0]).arg(row[1]).arg(row[2]).arg(row[3]).arg(row[4]).arg(row[5]).arg(row[6]).arg(row[7]).arg(row[8]);
}

// A border goes before rows 0, 3 and 6 and after the last row, which makes 13 lines, or 14 with
// the heading.
QString decoratedGrid(bool heading) {
    QStringList out;
    if (heading) out << QStringLiteral("# a puzzle from the paper");
    const QString border = QStringLiteral("+-------+-------+-------+");
    for (int r = 0; r < 9; ++r) {
        if (r % 3 == 0) out << border;
        out << decoratedRow(dotted().mid(r * 9, 9));
    }
    out << border;
    return out.join(u'\n');
}

std::array<int, 81> expectedClues() {
    std::array<int, 81> c{};
    // Needs the "0" form of the clues: a blank becomes 0, while "." would become -2.
    for (int i = 0; i < 81; ++i) c[i] = kSeventeenClues[i] - '0';
    return c;
}

// Nine lines of nine comma-separated cells (17 characters a line).
QString csvRows(const QString& cells) {
    QStringList rows;
    for (int r = 0; r < 9; ++r) {
        QStringList row;
        for (int c = 0; c < 9; ++c) row << cells.mid(r * 9 + c, 1);
        rows << row.join(u',');
    }
    return rows.join(u'\n');
}

// Must stay below kClues: namespace-scope objects in one file are initialised in order of
// definition, and dotted() reads kClues during this initialisation.
const QString kQueryClues = QStringLiteral("c=") + dotted();
}  // namespace

TEST(ImportFormats, EachFormatReadsItsTextWithItsLabel) {
    const QString site = QStringLiteral("https://www." MORVIK_PUZZLE_SITE_HOST "/en/x-sudoku/") + dotted();
    struct Case {
        QString text;
        QString format;
        SudokuAdjType adj = SudokuAdjType::normal;
    };
    // Each text holds the same 17 clues, so only the label and the adjacency type differ between
    // cases. In the ";" case, splitting on an empty separator adds an empty piece at each end. The
    // join is then 163 characters long, and mid(1, 161) cuts the outer two separators to leave 81
    // cells and 80 semicolons. The last two cases break the string after cell 40: whitespace there
    // still counts as an 81-string, while "|+-" makes it a plain grid.
    const std::vector<Case> cases{
        {QStringLiteral("morvik:import?m=0&a=1&") + kQueryClues, QStringLiteral("morvik-url"), SudokuAdjType::xSudoku},
        {QStringLiteral("  MORVIK://IMPORT?") + kQueryClues + QStringLiteral("\n"), QStringLiteral("morvik-url")},
        {QStringLiteral(MORVIK_WEB_ENDPOINT "/p?m=0&a=0&") + kQueryClues, QStringLiteral("morvik-web")},
        {site, QStringLiteral("puzzle-site"), SudokuAdjType::xSudoku},
        {QStringLiteral("http://" MORVIK_PUZZLE_SITE_HOST "/classic/") + dotted() + QStringLiteral("?x=1"),
         QStringLiteral("puzzle-site")},
        {lines(dotted()), QStringLiteral("grid-lines")},
        {decoratedGrid(true), QStringLiteral("grid-lines")},
        {csvRows(kClues), QStringLiteral("csv")},
        {kClues.split(QString()).join(u';').mid(1, 161), QStringLiteral("csv")},
        {kClues, QStringLiteral("81-string")},
        {QStringLiteral("  ") + kClues.left(40) + QStringLiteral("\t \r\n") + kClues.mid(40) + QStringLiteral("\n"),
         QStringLiteral("81-string")},
        {kClues.left(40) + QStringLiteral("|+-") + kClues.mid(40), QStringLiteral("plain-grid")},
    };
    for (const Case& c : cases) {
        const auto parsed = TextFormatDetector::parse(c.text);
        // EXPECT with a continue, not ASSERT, so that one unread text doesn't hide the results of
        // the later cases. The continue keeps the checks below from dereferencing an empty
        // optional.
        EXPECT_TRUE(parsed) << c.text.toStdString();
        if (!parsed) continue;
        EXPECT_EQ(parsed->format, c.format) << c.text.toStdString();
        EXPECT_EQ(parsed->clues, expectedClues()) << c.text.toStdString();
        EXPECT_EQ(parsed->groupMap, boxRegions());
        EXPECT_EQ(parsed->mapType, SudokuMapType::square);
        EXPECT_EQ(parsed->adjType, c.adj) << c.text.toStdString();
        EXPECT_FALSE(parsed->savedGame);
        EXPECT_EQ(parsed->nClues(), 17);
    }
}

TEST(ImportFormats, DecoratedGridOnThreeLinesIsAPlainGrid) {
    // The same grid without the heading, as three lines of 27 cells.
    QStringList rows;
    for (int r = 0; r < 3; ++r) {
        QString line;
        // Text line r carries grid rows r * 3 to r * 3 + 2; for r = 1 and k = 2 that is row 5,
        // cells 45 to 53. The "+" closes each decorated row.
        for (int k = 0; k < 3; ++k) line += decoratedRow(dotted().mid((r * 3 + k) * 9, 9)) + u'+';
        rows << line;
    }
    const auto parsed = TextFormatDetector::parse(rows.join(u'\n'));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->format, QStringLiteral("plain-grid"));
    EXPECT_EQ(parsed->clues, expectedClues());
}

TEST(ImportFormats, TextsNoFormatReads) {
    QString withX = lines(dotted());
    withX[5] = u'x';
    // mid(1, 161) drops the outer commas that the empty-separator split produces, leaving exactly
    // 81 fields before the last comma is added.
    const QString comma82 = kClues.split(QString()).join(u',').mid(1, 161) + u',';
    const QStringList texts{
        QString(),
        QStringLiteral(" \n\t  "),
        QString(81, u'.'),                                  // no clue
        QString::fromLatin1(kSeventeenSolution),            // every cell given
        lines(QString(81, u'0')),
        lines(QString::fromLatin1(kSeventeenSolution)),
        withX,                                              // claimed by the line format, refused by all
        comma82,                                            // a trailing comma makes an 82nd field
        QStringLiteral("morvik:import?C=") + dotted(),      // keys are case sensitive
        QStringLiteral("morvik:import?c=") + dotted().left(80),
        QStringLiteral("https://other.example/classic/") + dotted(),
        QStringLiteral("https://" MORVIK_PUZZLE_SITE_HOST "/Classic/") + dotted(),
    };
    for (const QString& t : texts) EXPECT_FALSE(TextFormatDetector::parse(t)) << t.toStdString();
    // A detect() that returns true is only a claim: this text is claimed here, yet the loop above
    // got no puzzle from it.
    EXPECT_TRUE(GridLinesParser().detect(withX));
    // Index 8 is the "C=" link, so an entry inserted before it in the list shifts this check to
    // another text.
    EXPECT_TRUE(MorvikUrlParser().detect(texts[8]));
    EXPECT_TRUE(CsvParser().detect(csvRows(kClues)));
    // Comma rows are nine lines too, so the line format has to leave them alone for the csv label
    // to be reached.
    EXPECT_FALSE(GridLinesParser().detect(csvRows(kClues)));
}

TEST(ImportFormats, BlankCharactersAndRejectedCells) {
    // The four blank characters must mean the same to the direct 81-cell reader and to the "c"
    // value of a query.
    for (QChar blank : {u'.', u'0', u'_', u'*'}) {
        QString t = dotted();
        t.replace(u'.', blank);
        const auto parsed = importformat::_squareFrom81(t, QStringLiteral("x"));
        ASSERT_TRUE(parsed) << blank.toLatin1();
        EXPECT_EQ(parsed->clues, expectedClues());
        EXPECT_EQ(parseImportQuery(QStringLiteral("c=") + t, QStringLiteral("q"), std::nullopt)->clues,
                  expectedClues());
    }
    QString bad = dotted();
    bad[3] = u'a';
    EXPECT_FALSE(importformat::_cluesFrom81(bad));
    // 82 cells: a surplus cell is refused, not cut off, even when it is blank.
    EXPECT_FALSE(importformat::_cluesFrom81(dotted() + u'.'));

    QString regions = QString::fromLatin1("000111222000111222000111222333444555333444555333444555666777888666777888666777888");
    EXPECT_EQ(importformat::_groupMapFrom81(regions), boxRegions());
    regions[0] = u'1';  // ten ones and eight zeros
    EXPECT_FALSE(importformat::_groupMapFrom81(regions));
    // Region 1 is back to nine cells, but region 0 still has eight and one cell carries 9, outside
    // the labels 0 to 8 used above.
    regions[0] = u'9';
    EXPECT_FALSE(importformat::_groupMapFrom81(regions));
}

TEST(ImportFormats, ShareQueryKeysRegionsAndProgress) {
    const QString c = QStringLiteral("c=") + dotted();
    // Regions that are the grid rows: cell i gets label i / 9, so cells 0 to 8 get 0 and cell 80
    // gets 8. Each label occurs nine times, as a valid map requires.
    const QString rows = [] {
        QString g;
        for (int i = 0; i < 81; ++i) g += QChar(u'0' + i / 9);
        return g;
    }();
    auto read = [](const QString& q) { return parseImportQuery(q, QStringLiteral("morvik-web"), QStringLiteral("src")); };

    auto p = read(QStringLiteral("m=1&") + c);  // irregular without regions: the boxes
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mapType, SudokuMapType::irregular);
    EXPECT_EQ(p->groupMap, boxRegions());
    EXPECT_EQ(p->sourceUri, QStringLiteral("src"));
    EXPECT_FALSE(p->progress);

    p = read(c + QStringLiteral("&g=") + rows);  // regions without m=1: square over those regions
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mapType, SudokuMapType::square);
    // Cell 9 is the first cell of the second row. It is in region 1 when rows are regions but in
    // region 0 when boxes are, so this tells the given map from the default.
    EXPECT_EQ(p->groupMap[9], 1);

    // The last cell changes from 8 to 0, which gives region 0 ten cells and region 8 eight.
    EXPECT_FALSE(read(c + QStringLiteral("&m=1&g=") + rows.left(80) + u'0'));  // counts not all 9
    EXPECT_FALSE(read(QStringLiteral("m=1&a=1")));
    // Neither "true" nor "01" counts as "1". Such values leave the setting off and don't make the
    // query fail.
    EXPECT_EQ(read(QStringLiteral("m=true&a=01&") + c)->mapType, SudokuMapType::square);
    EXPECT_EQ(read(QStringLiteral("m=true&a=01&") + c)->adjType, SudokuAdjType::normal);

    // A later key wins; pieces without "=" and unknown keys are ignored.
    QString other = dotted();
    other[0] = u'4';
    // Cell 0 is blank in the first "c" and 4 in the second, so reading 4 shows which one was used.
    p = read(QStringLiteral("c=") + QString(81, u'.') + QStringLiteral("&junk&x=%41&c=") + other);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->clues[0], 4);

    // Percent-decoding is strict, and "+" stays "+".
    QString encoded = c;
    encoded.replace(u'.', QStringLiteral("%2E"));
    EXPECT_EQ(read(encoded)->clues, expectedClues());
    // The bad escape sits under a key that is otherwise ignored, and still the whole query is
    // refused. The next three checks rely on the same rule.
    EXPECT_FALSE(read(c + QStringLiteral("&x=%4")));
    EXPECT_FALSE(read(c + QStringLiteral("&x=%zz")));
    EXPECT_FALSE(read(c + QStringLiteral("&x=\u00e9")));
    EXPECT_FALSE(read(c + QStringLiteral("&x=%C3")));  // cut UTF-8
    // %C3%A9 is the two-byte UTF-8 form of one character, so escapes have to be gathered as bytes
    // before they are decoded as text.
    EXPECT_EQ(percentDecodeStrict(QStringLiteral("a+b%20%C3%A9")), QStringLiteral("a+b \u00e9"));

    // Unreadable progress leaves the puzzle without progress.
    p = read(c + QStringLiteral("&p=") + QString(81, u'0'));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->progress);
    QString placed(81, u'.');
    placed[0] = u'6';
    // The same "p" is read successfully below without "k", so here it is the "k" value that makes
    // the progress drop out as a whole.
    p = read(c + QStringLiteral("&p=") + placed + QStringLiteral("&k=AAAA"));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->progress);
    p = read(c + QStringLiteral("&p=") + placed);
    ASSERT_TRUE(p && p->progress);
    EXPECT_EQ(p->progress->digits[0], 6);
}

TEST(ImportFormats, LinksInTextAndFragments) {
    const QString query = QStringLiteral("m=0&a=0&c=") + dotted();
    const QString link = QStringLiteral(MORVIK_WEB_ENDPOINT "/p?") + query;

    // In the middle of a sentence: the link ends at the first blank after it.
    auto p = TextFormatDetector::parse(QStringLiteral("Try this one: ") + link + QStringLiteral(" it is hard!"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->format, QStringLiteral("morvik-web"));
    EXPECT_EQ(p->sourceUri, link);

    // The app's own scheme with a fragment after the clues: the app-link
    // reader keeps the fragment in c and refuses; the web reader stops at "#".
    const QString withFragment = QStringLiteral("morvik://import?m=0&a=0&c=") + dotted() + QStringLiteral("#top");
    EXPECT_TRUE(MorvikUrlParser().detect(withFragment));
    EXPECT_FALSE(MorvikUrlParser().parse(withFragment));
    p = TextFormatDetector::parse(withFragment);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->format, QStringLiteral("morvik-web"));
    EXPECT_EQ(p->sourceUri, withFragment.left(withFragment.indexOf(u'#')));

    // The query may follow earlier "?"s and non-query text in the same word.
    auto m = findShareQuery(QStringLiteral("see:a?b=1#x?zc=") + dotted() + QStringLiteral("&c=") + dotted() +
                            QStringLiteral("&k=1#frag more"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->query, QStringLiteral("zc=") + dotted() + QStringLiteral("&c=") + dotted() + QStringLiteral("&k=1"));
    EXPECT_EQ(m->link, QStringLiteral("b=1#x?") + m->query);
    // "c=" inside a word is no key; the query from an earlier "?" covers later ones.
    EXPECT_FALSE(findShareQuery(QStringLiteral("x?zc=") + dotted()));
    m = findShareQuery(QStringLiteral("a?b?c=") + dotted());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->link, QStringLiteral("a?b?c=") + dotted());
    EXPECT_EQ(m->query, QStringLiteral("b?c=") + dotted());
    // A blank or a "#" between the "?" and "c=" ends the query before its clues, so neither text
    // holds a link.
    EXPECT_FALSE(findShareQuery(QStringLiteral("a?b c=") + dotted()));
    EXPECT_FALSE(findShareQuery(QStringLiteral("a?#c=") + dotted()));
}

TEST(ImportFormats, XCopyDropsTheGameFile) {
    // A bare 81-string parses with the normal adjacency type, so the xSudoku type below can come
    // only from asXSudoku(), which returns a separate puzzle.
    auto p = TextFormatDetector::parse(kClues);
    ASSERT_TRUE(p);
    const ParsedPuzzle x = p->asXSudoku();
    EXPECT_EQ(x.adjType, SudokuAdjType::xSudoku);
    EXPECT_EQ(x.clues, p->clues);
    EXPECT_EQ(x.format, p->format);
    EXPECT_FALSE(x.savedGame);
}

// The linear scan finds what the backtracking pattern of share links finds,
// on short random texts built from the characters that matter to it.
TEST(ImportFormats, ShareQueryScanAgreesWithThePattern) {
    // Capture 0 is the link and capture 1 the query. The word boundary rejects "zc=" and "_c=",
    // and 81 cells are the minimum, since the tail takes whatever follows up to a blank or "#".
    // Case is ignored, so "C=" is found here although the query reader doesn't take it as the clue
    // key.
    const QRegularExpression re(
        QStringLiteral("(?:https?://)?[^\\s?]*\\?([^#\\s]*\\bc=[0-9._*]{81}[^#\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // 40 + 41 = 81 cells, the fewest the pattern accepts. A match can therefore come from the
    // ready-made "c=" piece or from "c", "=" and the cells drawn one after another.
    const QString cells = QString(40, u'1') + QString(41, u'.');
    const QStringList pieces{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("="),
                             QStringLiteral("?"), QStringLiteral("#"), QStringLiteral(" "), QStringLiteral("\n"),
                             QStringLiteral("&"), QStringLiteral("_"), QStringLiteral("x="), QStringLiteral("c="),
                             QStringLiteral("https://"), QStringLiteral("c=") + cells, cells};
    // A fixed seed gives the same texts on every run, so a disagreement can be reproduced.
    std::mt19937 rng(81);
    int found = 0;
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // 0 to 11 pieces, so the empty text is tried as well.
        const int n = int(rng() % 12);
        for (int i = 0; i < n; ++i) text += pieces[int(rng() % pieces.size())];
        const auto expected = re.match(text);
        const auto actual = findShareQuery(text);
        ASSERT_EQ(actual.has_value(), expected.hasMatch()) << text.toStdString();
        if (!actual) continue;
        ++found;
        EXPECT_EQ(actual->query, expected.captured(1)) << text.toStdString();
        EXPECT_EQ(actual->link, expected.captured(0)) << text.toStdString();
    }
    // Two finders that never match would also agree, so enough of the texts must really contain a
    // link.
    EXPECT_GT(found, 100);
}

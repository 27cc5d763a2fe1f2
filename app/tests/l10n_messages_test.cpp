// Texts of the app's messages that are fixed in every language.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <array>

#include "config.h"
#include "l10n/LocalizationLookup.h"
#include "l10n_test_helpers.h"

namespace {

using l10ntest::catalogue;
using l10ntest::kLanguages;
using l10ntest::u8;

}  // namespace

// The arguments are single letters so that word order and separators show up exactly: "V" gives "V
// Sudoku" in English but "Sudoku V" in German, and Japanese joins the heading without spaces.
TEST(AppMessages, FixedTextsInEveryLanguage) {
    struct Row {
        const char* lang;
        const char* cell;        // cellLabel(1, 9)
        const char* screen;      // difficultyScreenTitle("V")
        const char* heading;     // qrShareHeading("V", "D")
        const char* language;    // languageName
    };
    const Row rows[] = {
        {"en", "r1c9", "V Sudoku", "V · D", "English"},
        {"de", "Z1S9", "Sudoku V", "V · D", "Deutsch"},
        {"es", "F1C9", "Sudoku V", "V · D", "Español"},
        {"fr", "L1C9", "Sudoku V", "V · D", "Français"},
        {"ja", "R1C9", "Vナンプレ", "V・D", "日本語"},
        {"uk", "\u04201\u04219", "V судоку", "V · D", "Українська"},
    };
    for (const Row& r : rows) {
        auto l = catalogue(r.lang);
        EXPECT_EQ(l->localeName(), QString::fromLatin1(r.lang));
        EXPECT_EQ(l->cellLabel(1, 9), u8(r.cell)) << r.lang;
        EXPECT_EQ(l->difficultyScreenTitle(QStringLiteral("V")), u8(r.screen)) << r.lang;
        EXPECT_EQ(l->qrShareHeading(QStringLiteral("V"), QStringLiteral("D")), u8(r.heading)) << r.lang;
        EXPECT_EQ(l->slideshowPosition(3, 12), QStringLiteral("3 / 12")) << r.lang;
        EXPECT_EQ(l->languageName(), u8(r.language)) << r.lang;
        EXPECT_EQ(l->appTitle(), QStringLiteral("Morvik")) << r.lang;
    }
}

TEST(AppMessages, GameTitleByVariantKind) {
    // Columns: square, squareX, irregular, irregularX; absent and unknown kinds give the bare label.
    const std::pair<const char*, std::array<const char*, 4>> rows[] = {
        {"en", {"H", "H X", "H Irregular", "H X Irregular"}},
        {"de", {"H", "H X", "H · Chaos", "H · Chaos X"}},
        {"es", {"H", "H X", "H · Irregular", "H · Irregular X"}},
        {"fr", {"H", "H X", "H (irrégulier)", "H X (irrégulier)"}},
        {"ja", {"H", "H（X）", "H（ジグソー）", "H（ジグソーX）"}},
        {"uk", {"H", "H X", "H · Фігурне", "H · Фігурне X"}},
    };
    // The order must match the columns above, because the index i picks both the kind and its
    // expected text.
    const QString kinds[] = {QStringLiteral("square"), QStringLiteral("squareX"), QStringLiteral("irregular"),
                             QStringLiteral("irregularX")};
    const QString h = QStringLiteral("H");
    for (const auto& [lang, texts] : rows) {
        auto l = catalogue(lang);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(l->gameTitle(h, kinds[i]), u8(texts[size_t(i)])) << lang << i;
        EXPECT_EQ(l->gameTitle(h, QString()), h) << lang;
        EXPECT_EQ(l->gameTitle(h, QStringLiteral("SquareX")), h) << lang;  // case counts
    }
}

TEST(AppMessages, VersionTexts) {
    auto en = catalogue("en");
    const QString v = QStringLiteral("v2.16.1");
    EXPECT_EQ(en->appTitleVersion(en->appTitle(), v), QStringLiteral("Morvik (v2.16.1)"));
    // The first argument does not appear in the result, as the message carries the product name
    // itself. The build text is nested: "v2.16.1" and "7" become "v2.16.1 build 7", which is then
    // put in the brackets.
    EXPECT_EQ(en->appTitleVersion(QStringLiteral("ignored"), en->appTitleBuild(v, QStringLiteral("7"))),
              QStringLiteral("Morvik (v2.16.1 build 7)"));
    const QString t = QStringLiteral("2026-10-17T15:15+0000");
    const QString yes = QStringLiteral("yes");
    // The fourth and sixth arguments are switches passed as strings: "yes" in the fourth shows the
    // build time given in the fifth, and "yes" in the sixth adds the beta mark. With "no" or an
    // empty string the part disappears together with its separator.
    EXPECT_EQ(en->settingsVersionFooter(QStringLiteral("X"), v, QStringLiteral("7"), yes, t, yes),
              QStringLiteral("Morvik v2.16.1 · build 7 · 2026-10-17T15:15+0000 · Beta test"));
    EXPECT_EQ(en->settingsVersionFooter(QStringLiteral("X"), v, QStringLiteral("?"), yes, t, yes),
              QStringLiteral("Morvik v2.16.1 · build ? · 2026-10-17T15:15+0000 · Beta test"));
    EXPECT_EQ(en->settingsVersionFooter(QStringLiteral("X"), v, QStringLiteral("7"), QStringLiteral("no"), t, QString()),
              QStringLiteral("Morvik v2.16.1 · build 7"));

    const std::array<const char*, 5> rows[] = {
        // lang, appTitleVersion, appTitleBuild, full footer, footer without build time and beta mark
        {"de", "Morvik (V)", "V Build B", "Morvik V · Build B · T · Betaversion", "Morvik V · Build B"},
        {"es", "Morvik (V)", "V compilación B", "Morvik V · compilación B · T · prueba beta", "Morvik V · compilación B"},
        {"fr", "Morvik (V)", "V build B", "Morvik V · build B · T · version bêta", "Morvik V · build B"},
        {"ja", "Morvik（V）", "V・ビルドB", "Morvik V・ビルドB・T・ベータ版", "Morvik V・ビルドB"},
        {"uk", "Morvik (V)", "V збірка B", "Morvik V · збірка B · T · бета-версія", "Morvik V · збірка B"},
    };
    const QString V = QStringLiteral("V"), B = QStringLiteral("B"), T = QStringLiteral("T");
    for (const auto& r : rows) {
        auto l = catalogue(r[0]);
        EXPECT_EQ(l->appTitleVersion(QStringLiteral("A"), V), u8(r[1])) << r[0];
        EXPECT_EQ(l->appTitleBuild(V, B), u8(r[2])) << r[0];
        EXPECT_EQ(l->settingsVersionFooter(QStringLiteral("A"), V, B, yes, T, yes), u8(r[3])) << r[0];
        // "Yes" with a capital does not count as "yes", so the beta mark stays out just as the
        // build time does for the empty string.
        EXPECT_EQ(l->settingsVersionFooter(QStringLiteral("A"), V, B, QString(), T, QStringLiteral("Yes")), u8(r[4]))
            << r[0];
    }
}

TEST(AppMessages, EnglishTextsAndProductNames) {
    auto en = catalogue("en");
    EXPECT_EQ(en->bugReportServerError(503), QStringLiteral("The server answered with error 503."));
    // Apostrophes are plain text, not quoting.
    EXPECT_EQ(en->scanNotAvailable(),
              QStringLiteral("QR scanning isn't available here. Paste the puzzle link on the Import screen instead."));
    // The host macro has to expand to a string literal, since it is joined with " link" at compile
    // time.
    EXPECT_EQ(en->importFormatPuzzleSite(), QStringLiteral(MORVIK_PUZZLE_SITE_HOST " link"));
    EXPECT_EQ(en->scanQrInstruction(), QStringLiteral("Point the camera at a Morvik or " MORVIK_PUZZLE_SITE_HOST " QR code."));
    const QString host = QStringLiteral(MORVIK_PUZZLE_SITE_HOST);
    for (const char* lang : kLanguages) {
        auto l = catalogue(lang);
        EXPECT_TRUE(l->importFormatPuzzleSite().contains(host)) << lang;
        EXPECT_TRUE(l->scanQrInstruction().contains(host)) << lang;
        EXPECT_TRUE(l->scanQrInstruction().contains(u"Morvik")) << lang;
        for (const QString& label : {l->importFormatMvkJson(), l->importFormatMorvikWeb(), l->importFormatMorvikApp()})
            EXPECT_TRUE(label.contains(u"Morvik")) << lang;
        EXPECT_TRUE(l->bugReportServerError(503).contains(u"503")) << lang;
        // A large number shows that no grouping separators are inserted: 1000000 must not become
        // "1,000,000" in any language.
        EXPECT_TRUE(l->bugReportServerError(1000000).contains(u"1000000")) << lang;
    }
}

// The French files keep a no-break space before ":", ";", "?" and "!", never a plain one.
TEST(AppMessages, FrenchTypography) {
    // The source text file is read here, not the catalogue class, so a failure can print the
    // offending line as it stands in the file.
    QFile file(QStringLiteral(L10N_SOURCE_DIR "/messages_fr.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The class holds just the ordinary space and the tab, so the no-break spaces U+00A0 and
    // U+202F pass. The whole line is searched, key included, which means a space before a colon
    // anywhere in it fails too.
    const QRegularExpression plainSpaceBefore(QStringLiteral("[ \\t][:;?!]"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'#')) continue;
        EXPECT_FALSE(line.contains(plainSpaceBefore)) << line.toStdString();
    }
}

namespace {

// A file's text, or empty.
QString fileText(const QString& path) {
    // A file that cannot be opened looks the same as an empty one, so callers have to check for
    // empty text where that matters.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// The glossary beside the catalogue: each language's word for a term is the
// one its catalogue uses, and the words it replaced appear nowhere in that
// language's catalogue or help pages.
TEST(AppMessages, OneVocabularyPerLanguage) {
    const QStringList lines = fileText(QStringLiteral(L10N_SOURCE_DIR "/glossary.txt")).split(u'\n');
    // Splitting empty text still gives one empty line, so an unreadable glossary stops here
    // instead of passing with nothing checked.
    ASSERT_GT(lines.size(), 40);
    static const QRegularExpression section(QStringLiteral("^\\[(\\w+)\\]$"));
    // A "[lang]" line fills these four, and the term lines below it use them until the next such
    // line. A term placed before the first section would fail on its key, because texts is still
    // empty.
    QString lang, catalogue, help;
    QHash<QString, QString> texts;
    int terms = 0;
    for (const QString& l : lines) {
        if (l.isEmpty() || l.startsWith(u'#')) continue;
        if (const auto m = section.match(l); m.hasMatch()) {
            lang = m.captured(1);
            texts = l10ntest::catalogueTexts(lang);
            // The raw file is kept beside the parsed texts: texts answers what one key says, while
            // this is searched as a whole. A replaced word therefore fails even in a comment line
            // of the catalogue.
            catalogue = fileText(QStringLiteral(L10N_SOURCE_DIR "/messages_") + lang + QStringLiteral(".txt"));
            // Pages are appended below, so without this the previous language's help would be
            // searched with the new language's patterns.
            help.clear();
            // English pages lie directly in the help folder and the others in a subfolder named by
            // the code. The listing does not descend into subfolders, so English does not pick up
            // the translated pages.
            const QString folder = QStringLiteral(L10N_SOURCE_DIR "/../assets/help/") + (lang == u"en" ? QString() : lang);
            for (const QString& page : QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files))
                help += fileText(folder + u'/' + page);
            ASSERT_FALSE(help.isEmpty()) << lang.toStdString();
            continue;
        }
        // A term line reads "term = word | key | avoid ; avoid". Everything after the first " = "
        // is kept, and it must split into exactly three parts. The second bar is needed even when
        // no words were replaced, and a pattern cannot contain a bar itself, so alternatives are
        // written as separate entries.
        const QStringList parts = l.section(QStringLiteral(" = "), 1).split(u'|');
        ASSERT_EQ(parts.size(), 3) << l.toStdString();
        const QString word = parts[0].trimmed(), key = parts[1].trimmed();
        ++terms;
        ASSERT_TRUE(texts.contains(key)) << lang.toStdString() << ": " << key.toStdString();
        // The word may sit inside a longer one and differ in case, so compounds and many inflected
        // forms still count.
        EXPECT_TRUE(texts.value(key).contains(word, Qt::CaseInsensitive))
            << lang.toStdString() << ": " << word.toStdString() << " not in " << key.toStdString();
        // Without replaced words the line must end right at the second bar: a lone space after it
        // would be trimmed to an empty pattern, which matches any text.
        for (const QString& avoid : parts[2].split(QStringLiteral(" ; "), Qt::SkipEmptyParts)) {
            // The Unicode option makes \w and \b treat Cyrillic and accented letters as word
            // characters. Unlike the check above, these patterns are case-sensitive unless they
            // say otherwise.
            const QRegularExpression pattern(avoid.trimmed(), QRegularExpression::UseUnicodePropertiesOption);
            ASSERT_TRUE(pattern.isValid()) << avoid.toStdString();
            EXPECT_FALSE(pattern.match(catalogue).hasMatch()) << lang.toStdString() << " catalogue: " << avoid.toStdString();
            const auto inHelp = pattern.match(help);
            // The failure shows up to 80 characters starting 30 before the match. A match at
            // position 12 would give -18, which is raised to 0.
            EXPECT_FALSE(inHelp.hasMatch()) << lang.toStdString() << " help: " << avoid.toStdString() << " in \""
                                             << help.mid(std::max<qsizetype>(0, inHelp.capturedStart() - 30), 80).toStdString() << '"';
        }
    }
    // Guards against a glossary that has lost entries: at least 48 terms in total, eight for each
    // of six languages on average. The total alone is checked, not the number per language.
    EXPECT_GE(terms, 6 * 8);
}

// The help pages: which links stay inside help, the map-type filter over the
// blocks, the per-language fallback, and every link of every shipped page.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

#include "l10n/LocalizationLookup.h"
#include "l10n_test_helpers.h"
#include "screens/help/HelpPages.h"

namespace {

// The tests check the help pages in three layers. The link rules and the map-block filter run on
// short strings, the language fallback runs on a small temporary folder, and the last group walks
// the pages shipped in the app's resources. There a page goes through loadHelpPage for its
// language and, in the link test, through selectMapBlocks for each map choice before its links are
// followed. Counts at the end of the loops keep them from passing when no page, link or marked
// term was found.
TEST(HelpPages, PageLinksAreBareNames) {
    // Names that pass are a single file with an exact lower-case .html ending, without folder,
    // anchor or space. The case with a trailing newline matters because a regular expression
    // ending in $ would by default accept it.
    const std::vector<std::pair<const char*, bool>> cases{
        {"index.html", true},     {"pencil-marks.html", true}, {"a_B9.html", true},  {"sub/page.html", false},
        {"../index.html", false}, {"index.html#top", false},   {"#top", false},      {"index.htm", false},
        {"index.HTML", false},    {".html", false},            {"", false},          {"in dex.html", false},
        {"index.html\n", false},  {"https://x.org/a.html", false},
    };
    for (const auto& [link, expected] : cases) EXPECT_EQ(help::isHelpPageLink(QString::fromUtf8(link)), expected) << link;
}

TEST(HelpPages, ExternalLinksAreHttpsWithHostOrMailtoWithAddress) {
    const std::vector<std::pair<const char*, bool>> cases{
        {"https://morvik.example/help", true}, {"mailto:reports@morvik.example", true},
        {"http://morvik.example/", false},     {"https://", false},
        {"https:///path", false},              {"mailto:", false},
        {"ftp://host/x", false},               {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},         {"index.html", false},
    };
    for (const auto& [link, expected] : cases)
        EXPECT_EQ(help::isExternalHelpLink(QString::fromUtf8(link)), expected) << link;
}

// Puts marked blocks at the top level and inside a list, next to content that a parse and rewrite
// could damage: a bare > in the style rule, entities in text and in an attribute, and elements
// without an end tag.
const char* const kMarked =
    "<!DOCTYPE html><html><head><style>p > b { color: red; }</style></head><body>"
    "<p>all</p><div data-map=\"square\"><p>sq</p></div><p data-map=\"irregular\">ir &amp; <b>more</b></p>"
    "<p data-map=\"either\">ei</p><ul><li data-map=\"square\">nested sq</li><li>kept</li></ul>"
    "<p title=\"a &quot;q&quot; &amp; b\">attr</p><br><img src=\"x.png\" alt=\"\"></body></html>";

TEST(HelpPages, MapBlocksKeepOnlyTheWantedValue) {
    struct Case {
        std::optional<SudokuMapType> map;
        QStringList kept, gone;
    };
    // With no map type the blocks marked either are the ones that stay. The search for sq also
    // hits the word square, so its absence shows that the whole element went, attribute included.
    // For square, sq and nested sq stay while ir and ei go.
    const std::vector<Case> cases{
        {std::nullopt, {"ei"}, {"sq", "ir", "nested sq"}},
        {SudokuMapType::square, {"sq", "nested sq"}, {"ir", ">ei<"}},
        {SudokuMapType::irregular, {"ir &amp; <b>more</b>"}, {"sq", ">ei<"}},
    };
    for (const Case& c : cases) {
        const QString out = help::selectMapBlocks(QString::fromUtf8(kMarked), c.map);
        for (const QString& text : c.kept) EXPECT_TRUE(out.contains(text)) << out.toStdString();
        for (const QString& text : c.gone) EXPECT_FALSE(out.contains(text)) << out.toStdString();
        // What is not marked stands as it was, escaped again where needed.
        EXPECT_TRUE(out.contains("<p>all</p>"));
        EXPECT_TRUE(out.contains("<li>kept</li>"));
        // Style content is raw text in which entities are not decoded, so an escaped > would break
        // the selector.
        EXPECT_TRUE(out.contains("<style>p > b { color: red; }</style>")) << out.toStdString();
        // Without the escaping, the value would end at its first inner quote.
        EXPECT_TRUE(out.contains("title=\"a &quot;q&quot; &amp; b\""));
        EXPECT_TRUE(out.contains("<br><img src=\"x.png\" alt=\"\"></body>"));
        // Elements such as br take no end tag, and HTML parsers read a stray </br> as a second
        // line break.
        EXPECT_FALSE(out.contains("</br>"));
    }
}

TEST(HelpPages, MalformedHtmlStillComesBackWhole) {
    // The second p implicitly closes the first, so only x belongs to the marked block. The open b
    // and p get their end tags in the output.
    const QString out = help::selectMapBlocks(QStringLiteral("<p data-map=square>x<p>y<b>z"), std::nullopt);
    EXPECT_FALSE(out.contains(u'x'));
    EXPECT_TRUE(out.contains(QStringLiteral("<p>y<b>z</b></p>"))) << out.toStdString();
    // Empty input still gives a complete document with an empty body.
    EXPECT_TRUE(help::selectMapBlocks(QString(), std::nullopt).contains(QStringLiteral("<body></body>")));
}

// A small help tree: English pages in the root, German in de/, where only-en.html has no
// counterpart, and no folder at all for French. Together they cover a translation found, a page
// not translated and a language that is absent.
class HelpFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The slash is needed because file names are appended to the root directly.
        root = dir.path() + u'/';
        write(QStringLiteral("index.html"), "en index");
        write(QStringLiteral("only-en.html"), "en only");
        write(QStringLiteral("de/index.html"), "de index");
    }
    void write(const QString& name, const QByteArray& text) {
        // Creates the language folder on demand, so a name such as de/index.html can be written in
        // one call.
        QDir().mkpath(QFileInfo(root + name).path());
        QFile f(root + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    QString root;
};

TEST_F(HelpFolder, TranslatedPageFirstThenEnglish) {
    EXPECT_EQ(help::loadHelpPage("index.html", "de", root), QStringLiteral("de index"));
    EXPECT_EQ(help::loadHelpPage("only-en.html", "de", root), QStringLiteral("en only"));
    EXPECT_EQ(help::loadHelpPage("index.html", "fr", root), QStringLiteral("en index"));
    // With neither a German nor an English page there is nothing to fall back on, and the result
    // is empty.
    EXPECT_EQ(help::loadHelpPage("missing.html", "de", root), std::nullopt);
}

TEST_F(HelpFolder, EnglishNeverAsksForATranslationAndAFailedLookupFallsBack) {
    QStringList asked;
    // Records each path it is asked about and says yes to all of them. That shows whether English
    // triggers a lookup, and lets the last check claim a German page that is not on disk.
    const help::AssetExists spy = [&](const QString& path) {
        asked << path;
        return true;
    };
    EXPECT_EQ(help::loadHelpPage("index.html", "en", root, spy), QStringLiteral("en index"));
    // English pages are the root pages themselves, so there is no translation to look up.
    EXPECT_TRUE(asked.isEmpty());
    // The lookup cannot tell: the English page serves.
    EXPECT_EQ(help::loadHelpPage("index.html", "de", root, [](const QString&) { return false; }),
              QStringLiteral("en index"));
    // Listed but unreadable: English again rather than nothing.
    EXPECT_EQ(help::loadHelpPage("only-en.html", "de", root, spy), QStringLiteral("en only"));
}

// The shipped pages, as the app reads them from its resources.
QStringList pageNames(const QString& folder) {
    // Lists only the folder itself, so the root gives the English pages without those of the
    // language folders. Sorting by name lets two lists be compared directly, and a missing folder
    // gives an empty list.
    QStringList names = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    return names;
}

TEST(HelpAssets, EveryLanguageHasEveryPage) {
    const QString root = QString::fromLatin1(help::kDefaultRoot);
    const QStringList english = pageNames(root);
    // Guards the comparison below: if the root were not found, empty lists would equal each other
    // and every language would pass.
    ASSERT_TRUE(english.contains(QStringLiteral("index.html")));
    EXPECT_GE(english.size(), 12);
    for (const QString& lang : l10n::supportedLanguages()) {
        if (lang == u"en") continue;
        // The lists must be equal, so an extra page in one language fails just as a missing one
        // does.
        EXPECT_EQ(pageNames(root + lang), english) << lang.toStdString();
    }
}

TEST(HelpAssets, EveryLinkOfEveryPageInEveryLanguageFindsItsTarget) {
    const QString root = QString::fromLatin1(help::kDefaultRoot);
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    int links = 0;
    for (const QString& lang : l10n::supportedLanguages()) {
        for (const QString& page : pageNames(root)) {
            const std::optional<QString> text = help::loadHelpPage(page, lang, root);
            ASSERT_TRUE(text) << page.toStdString();
            if (lang != u"en") {
                // The translation is what is shown, not the English fallback.
                EXPECT_NE(*text, *help::loadHelpPage(page, QStringLiteral("en"), root)) << lang.toStdString() << page.toStdString();
                EXPECT_TRUE(text->contains(QStringLiteral("lang=\"") + lang + u'"')) << lang.toStdString() << page.toStdString();
            }
            // Each page is checked in all three views because a link may sit inside a marked block
            // and show up in only one of them.
            for (const auto map : {std::optional<SudokuMapType>(), std::optional(SudokuMapType::square),
                                   std::optional(SudokuMapType::irregular)}) {
                const QString shown = help::selectMapBlocks(*text, map);
                for (auto it = href.globalMatch(shown); it.hasNext();) {
                    const QString link = it.next().captured(1);
                    ++links;
                    // External links are counted but not opened, so the test needs no network.
                    if (help::isExternalHelpLink(link)) continue;
                    // The name must pass the link rule before it is loaded; a link with an anchor,
                    // for example, stops the test here even if its page exists.
                    ASSERT_TRUE(help::isHelpPageLink(link)) << lang.toStdString() << "/" << page.toStdString() << ": " << link.toStdString();
                    EXPECT_TRUE(help::loadHelpPage(link, lang, root).has_value())
                        << lang.toStdString() << "/" << page.toStdString() << " -> " << link.toStdString();
                }
            }
        }
    }
    // 6 languages by 12 pages by 3 views make 216 page views, so there must be more than one link
    // per view on average. A pattern that stopped matching would fail here instead of passing
    // unnoticed.
    EXPECT_GT(links, 6 * 12 * 3);
}

TEST(HelpAssets, PagesUseOnlyMarkupTheBrowserRenders) {
    // Tags QTextBrowser lays out; anything else would show as plain text or vanish.
    static const QSet<QString> allowed{"html", "head", "meta", "title", "style", "body", "h1", "h2", "h3", "p",
                                       "ul", "ol", "li", "a", "b", "i", "em", "strong", "code", "br", "table",
                                       "tr", "td", "th", "div", "span"};
    // Needs a letter right after the <, so closing tags and the DOCTYPE line are skipped.
    static const QRegularExpression tag(QStringLiteral("<([a-zA-Z][a-zA-Z0-9]*)"));
    // Goes into the subfolders too, so the English root and the language folders are covered in
    // one pass.
    QDirIterator it(QString::fromLatin1(help::kDefaultRoot), {QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int pages = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        ++pages;
        for (auto m = tag.globalMatch(text); m.hasNext();) {
            // Lower-cased because HTML tag names ignore case while the set lookup does not.
            const QString name = m.next().captured(1).toLower();
            EXPECT_TRUE(allowed.contains(name)) << it.filePath().toStdString() << ": <" << name.toStdString() << ">";
        }
        EXPECT_FALSE(text.contains(QStringLiteral("<script")));
    }
    // Exactly 72 files, so adding a page or a language means changing this number.
    EXPECT_EQ(pages, 6 * 12);
}

// The help calls techniques, screens and import formats what the hint cards,
// the screens' titles and the import preview call them: every term a page
// marks with its catalogue key reads as that key's text in that language.
TEST(HelpAssets, MarkedTermsAreTheCatalogueTexts) {
    const QString root = QString::fromLatin1(help::kDefaultRoot);
    // The first group is the catalogue key, the second the text up to the next <. A term with
    // further markup inside the b element does not match and is not checked.
    static const QRegularExpression marked(QStringLiteral("<b data-key=\"(\\w+)\">([^<]*)</b>"));
    for (const QString& lang : l10n::supportedLanguages()) {
        const QHash<QString, QString> texts = l10ntest::catalogueTexts(lang);
        // An empty catalogue is reported as such for the language, before any single key is looked
        // up.
        ASSERT_FALSE(texts.isEmpty()) << lang.toStdString();
        // Started afresh for each language, so a page well marked in one cannot make up for
        // another.
        QHash<QString, int> perPage;
        for (const QString& page : pageNames(root)) {
            const std::optional<QString> text = help::loadHelpPage(page, lang, root);
            ASSERT_TRUE(text);
            for (auto it = marked.globalMatch(*text); it.hasNext();) {
                const auto m = it.next();
                ++perPage[page];
                // Comes before the comparison because value() returns an empty string for an
                // unknown key, which would look like a wrong text rather than a wrong key.
                ASSERT_TRUE(texts.contains(m.captured(1))) << lang.toStdString() << "/" << page.toStdString() << ": "
                                                           << m.captured(1).toStdString();
                // The page text is compared as written in the HTML, with entities not decoded.
                EXPECT_EQ(m.captured(2), texts.value(m.captured(1)))
                    << lang.toStdString() << "/" << page.toStdString() << ": " << m.captured(1).toStdString();
            }
        }
        // The pages that list techniques and formats name them all this way.
        EXPECT_GE(perPage.value(QStringLiteral("techniques.html")), 20) << lang.toStdString();
        EXPECT_GE(perPage.value(QStringLiteral("import-formats.html")), 7) << lang.toStdString();
    }
}

// Words the screens never use do not turn up in the help either: the help's
// word for a thing is the one the player reads in the app.
TEST(HelpAssets, PagesUseTheScreensWords) {
    const QString root = QString::fromLatin1(help::kDefaultRoot);
    struct Stray {
        const char* lang;
        const char* word;
    };
    // The search is for a substring, so the Ukrainian stem without its ending catches every form
    // of the word that begins with it.
    const Stray strays[] = {{"uk", "облас"}, {"ja", "X ナンプレ"}, {"ja", "グリッド"}};
    for (const Stray& s : strays)
        for (const QString& page : pageNames(root)) {
            const std::optional<QString> text = help::loadHelpPage(page, QString::fromLatin1(s.lang), root);
            ASSERT_TRUE(text);
            // Searches the whole page source, so a stray word in a title or an attribute counts
            // too.
            EXPECT_FALSE(text->contains(QString::fromUtf8(s.word), Qt::CaseInsensitive))
                << s.lang << "/" << page.toStdString() << ": " << s.word;
        }
}

}  // namespace

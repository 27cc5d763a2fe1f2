// The catalogue generator refuses inconsistent message files (run on small fixtures).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <string>

namespace {

using Files = std::map<QString, QString>;  // file name -> content

const Files kGood = {
    {"keys.txt",
     "@languages en uk\n"
     "@plural en = one other\n"
     "@plural uk = one few many other\n"
     "@constant host SOME_HOST\n"
     "#: the screen's title\n"
     "#: (one word)\n"
     "title\n"
     "greeting(name: text)\n"
     "count(n: int) plural n\n"
     "pick(kind: text, n: int) plural n: en = one two other\n"
     "listAndTwo(first: text, second: text)\n"
     "listAndMany(head: text, last: text) = listAndTwo(head, last)\n"
     "again = title\n"
     "fixed = \"X-Wing\"\n"
     "version(appName: text unused, v: text)\n"},
    {"messages_en.txt",
     "# English\n"
     "title = \"It's {@host}\"\n"
     "greeting = \"Hello, \\\"{name}\\\"\"\n"
     "count = \"{n, plural, one{{n} cell} other{{n} cells}}\"\n"
     "pick = \"{kind, select, row{In {n, plural, one{one row} two{two rows} other{{n} rows}}} other{{n, plural, one{a} two{b} other{c}}}}\"\n"
     "listAndTwo = \"{first} and {second}\"\n"
     "version = \"M {v}\"\n"},
    {"messages_uk.txt",
     "title = \"Т\"\n"
     "greeting = \"Привіт, {name}\"\n"
     "count = \"{n, plural, =1{одна клітинка} one{{n} клітинка} few{{n} клітинки} many{{n} клітинок} other{{n} клітинки}}\"\n"
     "pick = \"{kind, select, other{{n, plural, one{a} few{b} many{c} other{d}}}}\"\n"
     "listAndTwo = \"{first} і {second}\"\n"
     "version = \"M {v}\"\n"},
};

struct GenRun {
    int exitCode;
    QString errors;
};

GenRun runGenerator(const Files& files, const QString& outDir = QString()) {
    QTemporaryDir dir;
    for (const auto& [name, content] : files) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.toUtf8());
    }
    QProcess gen;
    QStringList args;
    if (outDir.isEmpty()) args << QStringLiteral("--check");
    args << dir.filePath(QStringLiteral("keys.txt")) << dir.path();
    if (!outDir.isEmpty()) args << outDir;
    gen.start(QStringLiteral(L10N_GEN_PATH), args);
    EXPECT_TRUE(gen.waitForFinished(5000));
    return {gen.exitCode(), QString::fromUtf8(gen.readAllStandardError())};
}

// kGood with one text replaced in one file.
Files with(const QString& file, const QString& from, const QString& to) {
    Files f = kGood;
    EXPECT_TRUE(f[file].contains(from)) << from.toStdString();
    f[file].replace(from, to);
    return f;
}

}  // namespace

TEST(L10nGenerator, AcceptsAConsistentCatalogueAndWritesOneAccessorPerKey) {
    QTemporaryDir out;
    GenRun run = runGenerator(kGood, out.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QFile header(out.filePath(QStringLiteral("AppLocalizations.h")));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QString h = QString::fromUtf8(header.readAll());
    EXPECT_TRUE(h.contains(QStringLiteral("virtual QString greeting(const QString& name) const = 0;")));
    EXPECT_TRUE(h.contains(QStringLiteral("virtual QString count(qint64 n) const = 0;")));
    EXPECT_TRUE(h.contains(QStringLiteral("QString listAndMany(const QString& head, const QString& last) const { return listAndTwo(head, last); }")));
    EXPECT_TRUE(h.contains(QStringLiteral("class AppLocalizationsUk final : public AppLocalizations")));
    EXPECT_TRUE(h.contains(QStringLiteral("    // Translator's note: the screen's title\n    // Translator's note: (one word)\n"
                                          "    virtual QString title() const = 0;")));
    // An exact value is tested before the category's form.
    QFile uk(out.filePath(QStringLiteral("AppLocalizations_uk.cpp")));
    ASSERT_TRUE(uk.open(QIODevice::ReadOnly));
    const QString ukSource = QString::fromUtf8(uk.readAll());
    EXPECT_LT(ukSource.indexOf(QStringLiteral("if (n == 1) {")), ukSource.indexOf(QStringLiteral("switch (l10n::choosePluralForm(localeName(), n,")));
    for (const char* file : {"AppLocalizations_common.cpp", "AppLocalizations_en.cpp", "AppLocalizations_uk.cpp"})
        EXPECT_TRUE(QFile::exists(out.filePath(QString::fromLatin1(file)))) << file;
}

TEST(L10nGenerator, TheAppCatalogueChecksClean) {
    QProcess gen;
    gen.start(QStringLiteral(L10N_GEN_PATH),
              {QStringLiteral("--check"), QStringLiteral(L10N_SOURCE_DIR "/keys.txt"), QStringLiteral(L10N_SOURCE_DIR)});
    ASSERT_TRUE(gen.waitForFinished(5000));
    EXPECT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
}

TEST(L10nGenerator, RefusesInconsistentCatalogues) {
    struct Case {
        const char* what;
        Files files;
        const char* error;  // part of the message on stderr
    };
    const Case cases[] = {
        {"key missing in a language", with("messages_uk.txt", "title = \"Т\"\n", ""), "key title is missing in uk"},
        {"placeholder not a parameter", with("messages_en.txt", "Hello, \\\"{name}\\\"", "Hello, {nam} {name}"),
         "messages_en.txt:3: placeholder {nam} is not a parameter of greeting"},
        {"nested placeholder not a parameter", with("messages_en.txt", "two{two rows}", "two{{kind} {m} rows}"),
         "placeholder {m} is not a parameter of pick"},
        {"plural form missing for the language", with("messages_uk.txt", " few{{n} клітинки}", ""),
         "count lacks the plural form 'few' that uk requires"},
        {"key-specific plural form missing", with("messages_en.txt", "two{b} ", ""),
         "pick lacks the plural form 'two' that en requires"},
        {"plural replaced by a plain number", with("messages_uk.txt", "{n, plural, =1{одна клітинка} one{{n} клітинка} few{{n} клітинки} many{{n} клітинок} other{{n} клітинки}}", "{n}"),
         "count needs {n, plural, ...} in uk"},
        {"select without other", with("messages_en.txt", " other{{n, plural, one{a} two{b} other{c}}}", " col{{n, plural, one{a} two{b} other{c}}}"),
         "{kind, select} lacks the form 'other'"},
        {"plural without other", with("messages_en.txt", "{n, plural, one{{n} cell} other{{n} cells}}", "{n, plural, one{{n} cell}}"),
         "{n, plural} lacks the form 'other'"},
        {"unknown plural form", with("messages_en.txt", "other{{n} cells}", "other{{n} cells} several{x}"),
         "unknown plural form 'several'"},
        {"parameter left out", with("messages_en.txt", "Hello, \\\"{name}\\\"", "Hello"), "greeting leaves out its parameter {name}"},
        {"plural on a text", with("messages_en.txt", "{first} and {second}", "{first, plural, other{x}} {second}"),
         "{first, plural} needs an int parameter"},
        {"unknown key", with("messages_en.txt", "# English\n", "stray = \"x\"\n"), "key stray is not declared"},
        {"text of a repeating key", with("messages_uk.txt", "title = \"Т\"\n", "title = \"Т\"\nagain = \"Т\"\n"),
         "key again repeats another text"},
        {"key given twice", with("messages_uk.txt", "title = \"Т\"\n", "title = \"Т\"\ntitle = \"Т\"\n"), "key title given twice"},
        {"unbalanced braces", with("messages_en.txt", "{first} and {second}", "{first} and {second"), "messages_en.txt:6:"},
        {"stray closing brace", with("messages_en.txt", "{first} and {second}", "{first} and} {second}"), "unmatched '}'"},
        {"unknown constant", with("messages_en.txt", "{@host}", "{@hots}"), "{@hots} is not a declared constant"},
        {"repeat of an unknown key", with("keys.txt", "again = title", "again = titel"), "again repeats unknown key titel"},
        {"repeat with wrong arguments", with("keys.txt", "= listAndTwo(head, last)", "= listAndTwo(head)"),
         "passes 1 arguments to listAndTwo, which takes 2"},
        {"exact value without a number", with("messages_uk.txt", "=1{", "={"), "expected a number after '=' in {n, plural}"},
        {"exact value in a select", with("messages_en.txt", " other{{n, plural, one{a}", " =1{x} other{{n, plural, one{a}"),
         "expected a select case"},
        {"exact value given twice", with("messages_uk.txt", "=1{", "=01{x} =1{"), "form '=1' given twice"},
        {"note above a blank line", with("keys.txt", "#: (one word)\n", "#: (one word)\n\n"),
         "keys.txt:5: a translator's note (#:) must stand directly above the key it explains"},
        {"note at the end", with("keys.txt", "version(appName: text unused, v: text)\n", "version(appName: text unused, v: text)\n#: stray\n"),
         "a translator's note (#:) must stand directly above the key it explains"},
        {"bad escape", with("messages_en.txt", "Hello, \\\"", "Hello, \\n\\\""), "only \\\" and \\\\ may follow a backslash"},
    };
    for (const Case& c : cases) {
        GenRun run = runGenerator(c.files);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.error))) << c.what << ": " << run.errors.toStdString();
    }
}

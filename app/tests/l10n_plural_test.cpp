// Plural choice: exact forms first, then the CLDR category of the catalogue's
// language, then the fallback chain; numbers as plain ASCII digits.
#include <gtest/gtest.h>

#include "l10n/LocalizationLookup.h"
#include "l10n/PluralChoice.h"

using l10n::PluralForm;
using l10n::choosePluralForm;
using l10n::pluralMask;

namespace {

// These masks say which forms a message supplies. The chooser sees nothing else of the message, so
// a category whose bit is missing has to fall back to another form.
constexpr unsigned kOneOther = pluralMask(PluralForm::One) | pluralMask(PluralForm::Other);
constexpr unsigned kOther = pluralMask(PluralForm::Other);
constexpr unsigned kUkrainian = pluralMask(PluralForm::One) | pluralMask(PluralForm::Few) |
                                pluralMask(PluralForm::Many) | pluralMask(PluralForm::Other);
// Two and Zero are the optional exact forms. Adding their bit to the plain one/other pair shows
// that the same count changes its answer merely because the form is supplied: English 2 gives
// Other with kOneOther and Two with kWithTwo.
constexpr unsigned kWithTwo = kOneOther | pluralMask(PluralForm::Two);
constexpr unsigned kWithZero = kOneOther | pluralMask(PluralForm::Zero);

// One row of the table: for this locale and count, with these forms supplied, the chooser must
// return the expected form.
struct Case {
    const char* locale;
    qint64 count;
    unsigned supplied;
    PluralForm expected;
};

// Fetches the catalogue for a bare language code. The check is EXPECT_TRUE because the ASSERT
// macros return without a value and do not compile in a function that returns one.
std::shared_ptr<const AppLocalizations> catalogue(const char* code) {
    auto c = lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
    EXPECT_TRUE(c);
    return c;
}

}  // namespace

TEST(PluralChoice, ExactFormsThenCategoryThenFallback) {
    // Exact forms compare the count itself, while categories look at its digits. With a two form
    // supplied, Ukrainian 2 takes Two, but 22 stays Few. Fallback starts after the category is
    // known: Ukrainian 5 is "many", and with just one and other supplied it ends at Other. Spanish
    // 1000001 is not a whole million, so it is Other even when a many form is there.
    const Case cases[] = {
        // English: one for 1 only; a supplied two form takes 2 although 2 is "other".
        {"en", 0, kOneOther, PluralForm::Other},
        {"en", 1, kOneOther, PluralForm::One},
        {"en", 2, kOneOther, PluralForm::Other},
        {"en", 2, kWithTwo, PluralForm::Two},
        {"en", 5, kWithTwo, PluralForm::Other},
        // French: 0 and 1 are "one"; a supplied zero form still wins for 0.
        {"fr", 0, kOneOther, PluralForm::One},
        {"fr", 0, kWithZero, PluralForm::Zero},
        {"ja", 0, pluralMask(PluralForm::Zero) | kOther, PluralForm::Zero},
        {"uk", 0, kUkrainian | pluralMask(PluralForm::Zero), PluralForm::Zero},
        {"de", 0, kWithZero, PluralForm::Zero},
        {"fr", 1, kWithZero, PluralForm::One},
        {"fr", 2, kOneOther, PluralForm::Other},
        // A million is "many" in Spanish and French; without a many form it falls to other.
        {"fr", 1000000, kOneOther, PluralForm::Other},
        {"fr", 1000000, kOneOther | pluralMask(PluralForm::Many), PluralForm::Many},
        {"es", 1000000, kOneOther, PluralForm::Other},
        {"es", 1000000, kOneOther | pluralMask(PluralForm::Many), PluralForm::Many},
        {"es", 1000001, kOneOther | pluralMask(PluralForm::Many), PluralForm::Other},
        {"es", 0, kOneOther, PluralForm::Other},
        // Japanese has only "other", but a supplied one form takes exactly 1.
        {"ja", 1, kOther, PluralForm::Other},
        {"ja", 1, kOneOther, PluralForm::One},
        {"ja", 2, kOneOther, PluralForm::Other},
        {"ja", 2, kWithTwo, PluralForm::Two},
        // Ukrainian.
        {"uk", 0, kUkrainian, PluralForm::Many},
        {"uk", 1, kUkrainian, PluralForm::One},
        {"uk", 2, kUkrainian, PluralForm::Few},
        {"uk", 5, kUkrainian, PluralForm::Many},
        {"uk", 11, kUkrainian, PluralForm::Many},
        {"uk", 21, kUkrainian, PluralForm::One},
        {"uk", 22, kUkrainian, PluralForm::Few},
        {"uk", 111, kUkrainian, PluralForm::Many},
        {"uk", 2, kUkrainian | pluralMask(PluralForm::Two), PluralForm::Two},
        {"uk", 22, kUkrainian | pluralMask(PluralForm::Two), PluralForm::Few},
        {"uk", 5, kOneOther, PluralForm::Other},
        // German: one for 1 only.
        {"de", 1, kOneOther, PluralForm::One},
        {"de", 21, kOneOther, PluralForm::Other},
        // A "two" category without a two form falls to few, then other (Slovenian 102 is "two").
        {"sl", 102, pluralMask(PluralForm::Few) | kOther, PluralForm::Few},
        {"sl", 102, kOther, PluralForm::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choosePluralForm(QString::fromLatin1(c.locale), c.count, c.supplied), c.expected)
            << c.locale << " " << c.count;
}

TEST(PluralChoice, IntegersArePlainAsciiDigits) {
    // Grouping would turn this into "1,000,000" or "1.000.000" depending on the language. The
    // slideshow check below looks for the same in whole messages, and uses startsWith because a
    // language may put more text after the numbers.
    EXPECT_EQ(l10n::formatInteger(1000000), QStringLiteral("1000000"));
    EXPECT_EQ(l10n::formatInteger(-42), QStringLiteral("-42"));
    for (const char* code : {"de", "en", "es", "fr", "ja", "uk"})
        EXPECT_TRUE(catalogue(code)->slideshowPosition(1, 1200).startsWith(QStringLiteral("1 / 1200"))) << code;
}

TEST(PluralChoice, CatalogueMessagesPickTheirForms) {
    auto en = catalogue("en");
    EXPECT_EQ(en->editableGridClueCount(1), QStringLiteral("1 clue"));
    EXPECT_EQ(en->editableGridClueCount(17), QStringLiteral("17 clues"));
    EXPECT_EQ(en->savedCountLabel(0), QStringLiteral("0 saved"));
    EXPECT_EQ(en->savedCountLabel(1), QStringLiteral("1 saved"));
    // The sign does not count for the category: -1 is treated like 1 and takes the singular noun,
    // while the minus stays in the printed number.
    EXPECT_EQ(en->editableGridClueCount(-1), QStringLiteral("-1 clue"));

    auto fr = catalogue("fr");
    // French counts 0 as "one", so the noun is singular here, where English has "0 saved" and
    // Spanish would use the plural.
    EXPECT_EQ(fr->editableGridClueCount(0), QString::fromUtf8("0 chiffre donné"));
    EXPECT_EQ(fr->editableGridClueCount(1000000), QString::fromUtf8("1000000 chiffres donnés"));
    auto es = catalogue("es");
    EXPECT_EQ(es->editableGridClueCount(1000000), QString::fromUtf8("1000000 números iniciales"));
    EXPECT_EQ(es->editableGridClueCount(1), QString::fromUtf8("1 número inicial"));

    auto ja = catalogue("ja");
    // Japanese has no singular, and the digits stand inside the phrase with no space around them,
    // so a pattern that assumes number, space, noun does not fit it.
    EXPECT_EQ(ja->editableGridClueCount(1), QString::fromUtf8("初期数字1個"));

    auto uk = catalogue("uk");
    // The last two digits decide. A final 1 gives the singular unless the number ends in 11: 21
    // and 101 are singular, 11 and 111 are not. A final 2 to 4 gives the few form outside 12 to
    // 14, as for 22. The rest, such as 0, 5 and 25, take the many form. The no-break space keeps
    // number and noun on one line.
    const std::pair<qint64, const char*> ukrainian[] = {
        {1, "1\u00a0початкова цифра"},   {2, "2\u00a0початкові цифри"},   {5, "5\u00a0початкових цифр"},
        {11, "11\u00a0початкових цифр"}, {21, "21\u00a0початкова цифра"}, {22, "22\u00a0початкові цифри"},
        {111, "111\u00a0початкових цифр"}, {0, "0\u00a0початкових цифр"}, {101, "101\u00a0початкова цифра"},
        {25, "25\u00a0початкових цифр"},
    };
    for (const auto& [n, text] : ukrainian) EXPECT_EQ(uk->editableGridClueCount(n), QString::fromUtf8(text)) << n;
}

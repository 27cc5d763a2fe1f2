// Language lookup and the holder of the catalogue in force.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <typeinfo>

#include "l10n/LocalizationHolder.h"
#include "l10n/LocalizationLookup.h"

// The language part of the locale picks the catalogue and the region is ignored, even a numeric
// one such as es_419. Qt fills in a default region for a bare code, so QLocale("de") reaches the
// lookup as de_DE and still has to give "de".
TEST(LocalizationLookup, LanguageCodeAloneChoosesTheCatalogue) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_AT", "de"}, {"en_GB", "en"}, {"fr_CA", "fr"}, {"es_419", "es"}, {"ja_JP", "ja"}, {"uk_UA", "uk"},
        {"de", "de"},    {"en", "en"},    {"es", "es"},    {"fr", "fr"},     {"ja", "ja"},    {"uk", "uk"},
    };
    for (const auto& [name, code] : cases) {
        QString error;
        auto l = lookupAppLocalizations(QLocale(QString::fromLatin1(name)), &error);
        // An assertion rather than an expectation, because the next line dereferences the result.
        // A failure here ends the test, so later rows are not tried.
        ASSERT_TRUE(l) << name;
        EXPECT_EQ(l->localeName(), QString::fromLatin1(code)) << name;
        EXPECT_TRUE(error.isEmpty());
    }
    // The dynamic type is compared as well, since localeName() alone would not notice a wrong
    // class reporting the right code.
    EXPECT_EQ(typeid(*lookupAppLocalizations(QLocale(QStringLiteral("de_AT")))), typeid(AppLocalizationsDe));
    EXPECT_EQ(typeid(*lookupAppLocalizations(QLocale(QStringLiteral("uk_UA")))), typeid(AppLocalizationsUk));
    // A new catalogue on every call.
    EXPECT_NE(lookupAppLocalizations(QLocale(QStringLiteral("en"))), lookupAppLocalizations(QLocale(QStringLiteral("en"))));
}

TEST(LocalizationLookup, UnsupportedLanguagesNameTheLocale) {
    // "iw" is the deprecated code of Hebrew; Qt reports it as Hebrew, which has no catalogue either.
    for (const char* name : {"pt_BR", "ru", "he", "iw"}) {
        QLocale locale(QString::fromLatin1(name));
        QString error;
        EXPECT_FALSE(lookupAppLocalizations(locale, &error)) << name;
        // The message quotes the name as Qt normalises it, not the string passed in: for "iw" the
        // text contains a name starting with "he".
        EXPECT_TRUE(error.startsWith(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") +
                                     locale.name() + QStringLiteral("\". This is likely an issue with the localizations generation tool.")))
            << error.toStdString();
        EXPECT_FALSE(l10n::isSupported(locale)) << name;
    }
    EXPECT_EQ(l10n::languageCode(QLocale(QStringLiteral("iw"))), QStringLiteral("he"));
    EXPECT_FALSE(lookupAppLocalizations(QLocale(QStringLiteral("ru"))));  // no error text asked for
    EXPECT_TRUE(l10n::isSupported(QLocale(QStringLiteral("uk_UA"))));
    // List comparison goes element by element, so the alphabetical order is part of what is fixed
    // here.
    EXPECT_EQ(l10n::supportedLanguages(), (QStringList{"de", "en", "es", "fr", "ja", "uk"}));
}

// Preferred languages come with a dash and region, and the first one with a catalogue wins. With
// no choice and {ru-RU, uk-UA}, "ru" is passed over and "uk" is returned.
TEST(LocalizationHolder, ResolvesChosenThenPreferredThenEnglish) {
    using H = LocalizationHolder;
    EXPECT_EQ(H::resolveLanguage(QStringLiteral("fr"), {QStringLiteral("de-DE")}), QStringLiteral("fr"));
    EXPECT_EQ(H::resolveLanguage(QString(), {QStringLiteral("ru-RU"), QStringLiteral("uk-UA")}), QStringLiteral("uk"));
    EXPECT_EQ(H::resolveLanguage(QString(), {QStringLiteral("ja")}), QStringLiteral("ja"));
    EXPECT_EQ(H::resolveLanguage(QString(), {QStringLiteral("pt-BR"), QStringLiteral("he")}), QStringLiteral("en"));
    EXPECT_EQ(H::resolveLanguage(QString(), {}), QStringLiteral("en"));
    // A code without a catalogue is treated as no choice.
    EXPECT_EQ(H::resolveLanguage(QStringLiteral("ru"), {QStringLiteral("es-MX")}), QStringLiteral("es"));
}

TEST(LocalizationHolder, NotifiesOnlyWhenTheLanguageChanges) {
    LocalizationHolder holder;
    ASSERT_TRUE(holder.current());
    // The spy is attached after construction, so the counts cover setLanguage() calls alone. The
    // first count of 1 presumes that the holder did not start in Japanese.
    QSignalSpy spy(&holder, &LocalizationHolder::changed);
    holder.setLanguage(QStringLiteral("ja"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(holder.texts().localeName(), QStringLiteral("ja"));
    auto japanese = holder.current();
    holder.setLanguage(QStringLiteral("ja"));
    EXPECT_EQ(spy.count(), 1);
    // Pointers are compared, not texts: setting the same language again must keep the very same
    // catalogue object.
    EXPECT_EQ(holder.current(), japanese);
    holder.setLanguage(QStringLiteral("uk"));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(holder.texts().toolbarCheck(), QString::fromUtf8("Перевірити"));
    // Screens may still hold the catalogue they built with; it stays valid.
    EXPECT_EQ(japanese->toolbarCheck(), QString::fromUtf8("チェック"));
}

TEST(LocalizationHolder, LoadsQtsOwnTranslationsForTheLanguageInForce) {
    // Switching the language with toolkit translations on also changes Qt's default locale, which
    // is global to the process. The old one is kept here and put back at the end so that other
    // tests are not affected.
    const QLocale before;
    {
        LocalizationHolder holder;
        holder.setLanguage(QStringLiteral("de"));
        holder.setInstallToolkitTranslations(true);
        // translate() returns the source text when no translator knows it, so this needs Qt's
        // German translations to be available at run time. The language was set before the option
        // was turned on; the French step below covers the opposite order.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
        EXPECT_EQ(QLocale().language(), QLocale::German);
        holder.setLanguage(QStringLiteral("fr"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    }
    // The holder takes its translator away with it.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    QLocale::setDefault(before);
}

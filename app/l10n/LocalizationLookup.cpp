/*
 * Maps a locale to its bare language code and from there to a newly made catalogue. The list in
 * supportedLanguages and the branches in lookupAppLocalizations must name the same codes:
 * LocalizationHolder picks a language from the list and uses the looked-up catalogue without a
 * null check.
 */
#include "l10n/LocalizationLookup.h"

namespace l10n {

const QStringList& supportedLanguages() {
    // Built on the first call and kept for the program's life, so callers may hold the reference.
    static const QStringList languages = {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                          QStringLiteral("fr"), QStringLiteral("ja"), QStringLiteral("uk")};
    return languages;
}

QString languageCode(const QLocale& locale) {
    // Both "de_AT" and "de_CH" give "de".
    return QLocale::languageToCode(locale.language());
}

bool isSupported(const QLocale& locale) {
    return supportedLanguages().contains(languageCode(locale));
}

QString unsupportedLocaleMessage(const QLocale& locale) {
    return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") + locale.name() +
           QStringLiteral("\". This is likely an issue with the localizations generation tool. "
                          "Please file an issue on GitHub with a reproducible sample app and the "
                          "localization generator's configuration that was used.");
}

}  // namespace l10n

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale& locale, QString* error) {
    const QString code = l10n::languageCode(locale);
    if (code == u"de") return std::make_shared<AppLocalizationsDe>(code);
    if (code == u"en") return std::make_shared<AppLocalizationsEn>(code);
    if (code == u"es") return std::make_shared<AppLocalizationsEs>(code);
    if (code == u"fr") return std::make_shared<AppLocalizationsFr>(code);
    if (code == u"ja") return std::make_shared<AppLocalizationsJa>(code);
    if (code == u"uk") return std::make_shared<AppLocalizationsUk>(code);
    // Written only on failure; after a success *error keeps its earlier content.
    if (error) *error = l10n::unsupportedLocaleMessage(locale);
    return nullptr;
}

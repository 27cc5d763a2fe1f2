// Language lookup of the message catalogue.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

#include "l10n/AppLocalizations.h"

namespace l10n {

// The catalogue's languages, as bare codes, in lookup order: de, en, es, fr, ja, uk.
const QStringList& supportedLanguages();

// The locale's language code as Qt reports it (deprecated codes already mapped to
// the current ones); country and script are ignored.
QString languageCode(const QLocale& locale);

// True when the locale's language has a catalogue, whatever its country or script.
bool isSupported(const QLocale& locale);

// The error text for a locale without a catalogue; it names the locale.
QString unsupportedLocaleMessage(const QLocale& locale);

}  // namespace l10n

// A new catalogue for the locale's language, its localeName the bare language
// code. For a language without a catalogue: nullptr, and *error (when given)
// receives l10n::unsupportedLocaleMessage. Nothing is cached.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale& locale, QString* error = nullptr);

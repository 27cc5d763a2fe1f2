// Shared pieces of the catalogue tests: the six languages and their catalogues.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "l10n/LocalizationLookup.h"

namespace l10ntest {

inline const char* const kLanguages[] = {"de", "en", "es", "fr", "ja", "uk"};

inline std::shared_ptr<const AppLocalizations> catalogue(const char* code) {
    auto c = lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
    EXPECT_TRUE(c) << code;
    return c;
}

inline QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace l10ntest

/*
 * Builds the list once, on the first call, putting "en" first and skipping it in the catalogue so
 * it appears once.
 */
#include "services/AppLocales.h"

#include "l10n/LocalizationLookup.h"

const QStringList& appSupportedLocales() {
    static const QStringList locales = [] {
        QStringList out{QStringLiteral("en")};
        for (const QString& code : l10n::supportedLanguages())
            if (code != u"en") out << code;
        return out;
    }();
    return locales;
}

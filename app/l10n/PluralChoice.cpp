#include "l10n/PluralChoice.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <mutex>

namespace l10n {
namespace {

// ICU's rules per language, made once and kept: catalogues ask for them on every
// plural message, and building them is the costly part. Null when ICU has none.
const icu::PluralRules* rulesFor(const QString& locale) {
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<icu::PluralRules>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(locale);
    if (it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(locale.toUtf8().constData()), status));
    if (U_FAILURE(status)) rules.reset();
    return cache.emplace(locale, std::move(rules)).first->second.get();
}

PluralForm fromKeyword(const icu::UnicodeString& keyword) {
    if (keyword == icu::UnicodeString(u"zero")) return PluralForm::Zero;
    if (keyword == icu::UnicodeString(u"one")) return PluralForm::One;
    if (keyword == icu::UnicodeString(u"two")) return PluralForm::Two;
    if (keyword == icu::UnicodeString(u"few")) return PluralForm::Few;
    if (keyword == icu::UnicodeString(u"many")) return PluralForm::Many;
    return PluralForm::Other;
}

}  // namespace

PluralForm pluralCategory(const QString& locale, qint64 count) {
    const icu::PluralRules* rules = rulesFor(locale);
    if (!rules) return PluralForm::Other;
    // ICU works on doubles here; every count the app shows is far below 2^53.
    return fromKeyword(rules->select(static_cast<double>(count)));
}

PluralForm choosePluralForm(const QString& locale, qint64 count, unsigned suppliedMask) {
    auto has = [suppliedMask](PluralForm f) { return (suppliedMask & pluralMask(f)) != 0; };
    if (count == 0 && has(PluralForm::Zero)) return PluralForm::Zero;
    if (count == 1 && has(PluralForm::One)) return PluralForm::One;
    if (count == 2 && has(PluralForm::Two)) return PluralForm::Two;
    PluralForm category = pluralCategory(locale, count);
    if (has(category)) return category;
    if (category == PluralForm::Two && has(PluralForm::Few)) return PluralForm::Few;
    return PluralForm::Other;
}

}  // namespace l10n

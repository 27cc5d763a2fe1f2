// Plural choice and number insertion for the message catalogue.
#pragma once

#include <QString>
#include <QtGlobal>

namespace l10n {

// Bit i of a form mask stands for the form with index i.
enum class PluralForm : int { Zero = 0, One = 1, Two = 2, Few = 3, Many = 4, Other = 5 };

constexpr unsigned pluralMask(PluralForm f) { return 1u << static_cast<int>(f); }

// The form a message with the supplied forms (mask) shows for `count` in `locale`
// (a bare language code): an exact zero, one or two form when supplied, else the
// count's CLDR category in that language, falling back to the nearest supplied
// form and finally to other. Always returns a supplied form or Other.
PluralForm choosePluralForm(const QString& locale, qint64 count, unsigned suppliedMask);

// The CLDR plural category of an integer in a language, as ICU reports it.
PluralForm pluralCategory(const QString& locale, qint64 count);

// Plain ASCII decimal digits, a leading '-' when negative, no grouping, in every language.
inline QString formatInteger(qint64 value) { return QString::number(value); }

}  // namespace l10n

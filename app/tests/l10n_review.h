// The review sheet of the catalogue: messages rendered with sample arguments,
// one list per language, written to build/l10n-review.txt by the hint-text test.
#pragma once

#include <QString>

#include <vector>

#include "l10n/AppLocalizations.h"

namespace l10ntest {

// One rendered message: what was asked (key and arguments) and the text.
struct Rendered {
    QString label;
    QString text;
};

// Every screen message (album, play screen, settings, import, editor, help and
// bug report) of one catalogue, rendered with the arguments the screens pass.
std::vector<Rendered> renderScreenTexts(const AppLocalizations& l);

}  // namespace l10ntest

// One paragraph explaining a technique hint, chosen by its technique id,
// with shorter fallbacks wherever the hint lacks what a text needs.
#pragma once

#include <QString>

#include "hints/Hint.h"
#include "l10n/AppLocalizations.h"

QString techniqueProse(const AppLocalizations& l10n, const HintTechnique& technique, SudokuMapType mapType);

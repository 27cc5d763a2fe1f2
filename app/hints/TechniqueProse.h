// One paragraph explaining a technique hint, chosen by its technique id,
// with shorter fallbacks wherever the hint lacks what a text needs.
#pragma once

#include <QString>

#include <vector>

#include "hints/Hint.h"
#include "l10n/AppLocalizations.h"

// A fish's fins: the cells of its base candidates on no cover line, in board order.
std::vector<int> fishFins(const HintTechnique& technique);

QString techniqueProse(const AppLocalizations& l10n, const HintTechnique& technique, SudokuMapType mapType);

// The words every hint text is built from: technique labels, cell and house
// labels, and lists joined with the language's "and" and "or".
#pragma once

#include <QString>
#include <QStringList>

#include "hints/Hint.h"
#include "l10n/AppLocalizations.h"

// Localized name of a technique id; the map type matters for id 32 only.
QString techniqueLabel(const AppLocalizations& l10n, int atom, SudokuMapType mapType);
// "r5c5" in English, counted from 1.
QString displayCellLabel(const AppLocalizations& l10n, int cell);
// The select key of a house: row, column, box or group, mainDiagonal, antiDiagonal.
QString houseKind(const HintHouse& house, SudokuMapType mapType);
QString houseLabel(const AppLocalizations& l10n, const HintHouse& house, SudokuMapType mapType);
// The card's title: the technique's label, naming the diagonal where a hidden
// single's house is one.
QString techniqueTitle(const AppLocalizations& l10n, const HintTechnique& t, SudokuMapType mapType);
QString andList(const AppLocalizations& l10n, const QStringList& items);
QString orList(const AppLocalizations& l10n, const QStringList& items);
// An "and" list of houses that stands after "in" / "of": each item takes the language's preposition
// where the language repeats it ("dans la ligne 9 et dans ce bloc").
QString housesAfterIn(const AppLocalizations& l10n, const QStringList& houses);
QString housesAfterOf(const AppLocalizations& l10n, const QStringList& houses);
// "group" on an irregular map, "box" on a square one.
QString boxWord(SudokuMapType mapType);

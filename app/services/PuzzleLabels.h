// Names of games, difficulties, variants, solve levels, import verdicts and
// import formats in the user's language.
#pragma once

#include <QString>

#include <optional>

#include "puzzle/PuzzleTypes.h"

class AppLocalizations;

QString difficultyLabel(const AppLocalizations& l10n, SudokuDifficulty difficulty);

// "Square", "Square X", "Irregular", "Irregular X".
QString localizedVariant(const AppLocalizations& l10n, SudokuMapType mapType, SudokuAdjType adjType);

// The select key of the game title: "square", "squareX", "irregular", "irregularX".
QString variantKind(SudokuMapType mapType, SudokuAdjType adjType);

// The title of a game, e.g. "Hard X Irregular".
QString gameTitle(const AppLocalizations& l10n, SudokuDifficulty difficulty, SudokuMapType mapType,
                  SudokuAdjType adjType);

// The technique id behind each of the classifier's solve levels 0..15 (the
// engine's own order); level 16 is brute force.
int solveLevelTechnique(int level);

// The label of a solve level 0..16; none for any other level (-1: nothing placed).
std::optional<QString> solveLevelLabel(const AppLocalizations& l10n, int level);

// The difficulty label, followed by the solve level's label when it has one.
QString importDifficultyLabel(const AppLocalizations& l10n, SudokuDifficulty difficulty, int level);

// The importer's format label ("mvkjson", "csv", ...) as the user reads it; any
// other label (also "camera" and "manual") reads as another format.
QString importFormatLabel(const AppLocalizations& l10n, const QString& format);

// Why an import was refused, by the refusal's stored index: classifierFailed (0),
// noSolution (1), multipleSolutions (2), solverIncomplete (3). The importer's
// ImportRefusal converts with code(); an index out of range reads as the
// classifier failing.
QString importRefusalLabel(const AppLocalizations& l10n, int refusalIndex);

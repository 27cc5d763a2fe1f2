/*
 * Turns enum values, level numbers and format keys into catalogue texts, keeping no state.
 * Composite labels are built from the simpler ones: the game title from the difficulty label and
 * the variant key, the import label from the difficulty and the solve level. Unknown input gets a
 * fallback text, except for solve levels, where the caller is told that there is none.
 */
#include "services/PuzzleLabels.h"

#include <array>

#include "l10n/AppLocalizations.h"

QString difficultyLabel(const AppLocalizations& l10n, SudokuDifficulty difficulty) {
    // The switch has no default, so compilers can warn when a new difficulty lacks a label. A
    // value outside the enum, for instance from a cast number, ends at the moderate label below.
    switch (difficulty) {
        case SudokuDifficulty::quickie: return l10n.difficultyQuickie();
        case SudokuDifficulty::easy: return l10n.difficultyEasy();
        case SudokuDifficulty::moderatelyEasy: return l10n.difficultyModeratelyEasy();
        case SudokuDifficulty::moderate: return l10n.difficultyModerate();
        case SudokuDifficulty::moderatelyHard: return l10n.difficultyModeratelyHard();
        case SudokuDifficulty::hard: return l10n.difficultyHard();
        case SudokuDifficulty::vicious: return l10n.difficultyVicious();
        case SudokuDifficulty::fiendish: return l10n.difficultyFiendish();
        case SudokuDifficulty::hell: return l10n.difficultyHell();
        case SudokuDifficulty::beyondHell: return l10n.difficultyBeyondHell();
    }
    return l10n.difficultyModerate();
}

QString localizedVariant(const AppLocalizations& l10n, SudokuMapType mapType, SudokuAdjType adjType) {
    // Any adjacency type other than xSudoku reads as the plain variant, just as any map type other
    // than irregular reads as square.
    const bool x = adjType == SudokuAdjType::xSudoku;
    if (mapType == SudokuMapType::irregular) return x ? l10n.variantIrregularX() : l10n.variantIrregular();
    return x ? l10n.variantSquareX() : l10n.variantSquare();
}

// These are fixed keys, not display text, and must not be translated. The four-way choice mirrors
// localizedVariant, so a new variant has to be added to both.
QString variantKind(SudokuMapType mapType, SudokuAdjType adjType) {
    const bool x = adjType == SudokuAdjType::xSudoku;
    if (mapType == SudokuMapType::irregular) return x ? QStringLiteral("irregularX") : QStringLiteral("irregular");
    return x ? QStringLiteral("squareX") : QStringLiteral("square");
}

QString gameTitle(const AppLocalizations& l10n, SudokuDifficulty difficulty, SudokuMapType mapType,
                  SudokuAdjType adjType) {
    return l10n.gameTitle(difficultyLabel(l10n, difficulty), variantKind(mapType, adjType));
}

namespace {
// The level is the index: level 5 gives 7 and level 9 gives 51. The ids do not rise with the
// level, so the array must not be sorted, and its order has to stay in step with the cases of
// solveLevelLabel.
constexpr std::array<int, 16> kSolveLevelTechniques{0, 1, 2, 3, 4, 7, 8, 25, 12, 51, 9, 10, 11, 5, 17, 26};
constexpr int kBruteForceLevel = 16;
}  // namespace

int solveLevelTechnique(int level) {
    // The table has 16 entries, so level 16, brute force, yields -1 just like a negative level: it
    // has a label but no technique id.
    if (level < 0 || level >= static_cast<int>(kSolveLevelTechniques.size())) return -1;
    return kSolveLevelTechniques[static_cast<size_t>(level)];
}

std::optional<QString> solveLevelLabel(const AppLocalizations& l10n, int level) {
    switch (level) {
        case 0: return l10n.solveLevelElimination();
        case 1: return l10n.solveLevelByDigit();
        case 2: return l10n.solveLevelRestriction();
        case 3: return l10n.solveLevelByMultipleDigits();
        case 4: return l10n.solveLevelDoubleRestriction();
        case 5: return l10n.solveLevelXWing();
        case 6: return l10n.solveLevelSwordfish();
        case 7: return l10n.solveLevelChains();
        case 8: return l10n.solveLevelXyXyzWing();
        case 9: return l10n.solveLevelWWing();
        case 10: return l10n.solveLevelJellyfish();
        case 11: return l10n.solveLevelXChain();
        case 12: return l10n.solveLevelXyChain();
        case 13: return l10n.solveLevelAls();
        case 14: return l10n.solveLevelFrankenFish();
        case 15: return l10n.solveLevelCellForcingNet();
        case kBruteForceLevel: return l10n.solveLevelBruteForce();
        default: return std::nullopt;
    }
}

QString importDifficultyLabel(const AppLocalizations& l10n, SudokuDifficulty difficulty, int level) {
    const QString label = difficultyLabel(l10n, difficulty);
    const std::optional<QString> technique = solveLevelLabel(l10n, level);
    // A level without a label, such as -1, leaves the difficulty standing alone.
    return technique ? l10n.importDifficultyWithTechnique(label, *technique) : label;
}

QString importFormatLabel(const AppLocalizations& l10n, const QString& format) {
    // The comparison is exact and case-sensitive: "csv" is recognised, "CSV" reads as another
    // format.
    if (format == u"mvkjson") return l10n.importFormatMvkJson();
    if (format == u"puzzle-site") return l10n.importFormatPuzzleSite();
    if (format == u"morvik-web") return l10n.importFormatMorvikWeb();
    if (format == u"morvik-url") return l10n.importFormatMorvikApp();
    if (format == u"grid-lines") return l10n.importFormatGridLines();
    if (format == u"csv") return l10n.importFormatCsv();
    if (format == u"81-string") return l10n.importFormat81String();
    if (format == u"plain-grid") return l10n.importFormatPlainGrid();
    return l10n.importFormatOther();
}

QString importRefusalLabel(const AppLocalizations& l10n, int refusalIndex) {
    switch (refusalIndex) {
        case 1: return l10n.refusalNoSolution();
        case 2: return l10n.refusalMultipleSolutions();
        case 3: return l10n.refusalSolverIncomplete();
        // Index 0 has no case of its own and shares this text with numbers out of range.
        default: return l10n.refusalClassifierFailed();
    }
}

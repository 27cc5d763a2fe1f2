// Texts of the screens: album, play screen, new-game dialog and app bars, settings,
// import, photo crop, grid editor, help and bug report. renderScreenTexts feeds the
// review sheet; the tests pin the texts and choices that are fixed.
#include <gtest/gtest.h>

#include <QString>

#include <array>

#include "config.h"
#include "l10n/LocalizationLookup.h"
#include "l10n_review.h"
#include "l10n_test_helpers.h"

namespace l10ntest {

// Appends in call order, so the order of the statements is the order of the review sheet. A
// message that is not added here is absent from the sheet but fails no check, so a new screen
// message needs its own entry.
std::vector<Rendered> renderScreenTexts(const AppLocalizations& l) {
    std::vector<Rendered> out;
    // Builds the label as key(arguments) and stores it beside the finished text. With empty
    // arguments the label is still written with brackets, for example "helpTitle()", so it reads
    // as a call. The label describes what was asked and has no influence on the text.
    auto add = [&out](const char* key, const QString& args, const QString& text) {
        out.push_back({QString::fromLatin1(key) + u'(' + args + u')', text});
    };
    using Getter = QString (AppLocalizations::*)() const;
    // Takes messages without arguments as pairs of name and member pointer and calls each on the
    // given catalogue. The name is typed by hand next to the pointer, and the compiler does not
    // compare the two, so a copied row must be changed in both places. Messages with arguments
    // have another signature and go through add directly.
    auto addAll = [&](std::initializer_list<std::pair<const char*, Getter>> getters) {
        for (const auto& [key, getter] : getters) add(key, {}, (l.*getter)());
    };
    // Counts that reach the plural forms of the six languages. In Ukrainian, 1 and 21 are "one",
    // 2, 3 and 22 are "few", and 0, 5 and 11 are "many"; 11 next to 21 shows that the last digit
    // alone does not decide. The values 0, 1 and 2 also reach messages with special wording for
    // nothing, a single item or a pair.
    const qint64 counts[] = {0, 1, 2, 3, 5, 11, 21, 22};

    // Album pages, play screen, new-game dialog and app bars.
    addAll({
        {"startupAlbumFailed", &AppLocalizations::startupAlbumFailed},
        {"startupPuzzlesFailed", &AppLocalizations::startupPuzzlesFailed},
        {"mapTypeSquare", &AppLocalizations::mapTypeSquare},
        {"mapTypeIrregular", &AppLocalizations::mapTypeIrregular},
        {"variantSquare", &AppLocalizations::variantSquare},
        {"variantSquareX", &AppLocalizations::variantSquareX},
        {"variantIrregular", &AppLocalizations::variantIrregular},
        {"variantIrregularX", &AppLocalizations::variantIrregularX},
        {"difficultyQuickie", &AppLocalizations::difficultyQuickie},
        {"difficultyEasy", &AppLocalizations::difficultyEasy},
        {"difficultyModeratelyEasy", &AppLocalizations::difficultyModeratelyEasy},
        {"difficultyModerate", &AppLocalizations::difficultyModerate},
        {"difficultyModeratelyHard", &AppLocalizations::difficultyModeratelyHard},
        {"difficultyHard", &AppLocalizations::difficultyHard},
        {"difficultyVicious", &AppLocalizations::difficultyVicious},
        {"difficultyFiendish", &AppLocalizations::difficultyFiendish},
        {"difficultyHell", &AppLocalizations::difficultyHell},
        {"difficultyBeyondHell", &AppLocalizations::difficultyBeyondHell},
        {"albumDeleteTitle", &AppLocalizations::albumDeleteTitle},
        {"albumDeleteCancel", &AppLocalizations::albumDeleteCancel},
        {"albumDeleteConfirm", &AppLocalizations::albumDeleteConfirm},
        {"gameListNoGamesYet", &AppLocalizations::gameListNoGamesYet},
        {"gameListTapToStart", &AppLocalizations::gameListTapToStart},
        {"gameListGenerating", &AppLocalizations::gameListGenerating},
        {"gameListAddNothingReady", &AppLocalizations::gameListAddNothingReady},
    });
    // Kept in a variable because the finished title is also the argument of gameListAddedElsewhere
    // below, which sets it into a longer sentence.
    const QString section = l.albumSectionTitle(l.variantSquareX(), l.difficultyHard());
    add("albumSectionTitle", l.variantSquareX() + QStringLiteral(", ") + l.difficultyHard(), section);
    // The longest-sounding combination is not implied by the first one: both names come from the
    // catalogue, so the sheet shows how this language joins an irregular kind with a two-word
    // difficulty.
    add("albumSectionTitle", l.variantIrregular() + QStringLiteral(", ") + l.difficultyBeyondHell(),
        l.albumSectionTitle(l.variantIrregular(), l.difficultyBeyondHell()));
    // The reason is a complete message of its own that is put behind the general sentence. The
    // label names the key of that reason, not its text, so a reader of the sheet can find the
    // inner message.
    add("gameListAddFailed", QStringLiteral("failureOther"), l.gameListAddFailed(l.failureOther()));
    add("gameListAddedElsewhere", QStringLiteral("albumSectionTitle"), l.gameListAddedElsewhere(section));
    for (qint64 n : counts) add("gameListSavedGamesCount", QString::number(n), l.gameListSavedGamesCount(n));
    addAll({
        {"tooltipAlbum", &AppLocalizations::tooltipAlbum},
        {"tooltipNewGame", &AppLocalizations::tooltipNewGame},
        {"tooltipImportPuzzle", &AppLocalizations::tooltipImportPuzzle},
        {"tooltipSharePuzzle", &AppLocalizations::tooltipSharePuzzle},
        {"tooltipSettings", &AppLocalizations::tooltipSettings},
        {"tooltipHelp", &AppLocalizations::tooltipHelp},
        {"tooltipCloseHelp", &AppLocalizations::tooltipCloseHelp},
        {"tooltipRotateLeft", &AppLocalizations::tooltipRotateLeft},
        {"tooltipRotateRight", &AppLocalizations::tooltipRotateRight},
        {"gameGenerating", &AppLocalizations::gameGenerating},
        {"gameCancel", &AppLocalizations::gameCancel},
        {"gameNoHintAvailable", &AppLocalizations::gameNoHintAvailable},
        {"gamePuzzleSolvedHint", &AppLocalizations::gamePuzzleSolvedHint},
        {"gameResetEliminationTitle", &AppLocalizations::gameResetEliminationTitle},
        {"gameResetEliminationContent", &AppLocalizations::gameResetEliminationContent},
        {"gameResetConfirm", &AppLocalizations::gameResetConfirm},
        {"gameStartOverTitle", &AppLocalizations::gameStartOverTitle},
        {"gameStartOverContent", &AppLocalizations::gameStartOverContent},
        {"gameStartOverConfirm", &AppLocalizations::gameStartOverConfirm},
        {"toolbarUndo", &AppLocalizations::toolbarUndo},
        {"toolbarRedo", &AppLocalizations::toolbarRedo},
        {"toolbarHint", &AppLocalizations::toolbarHint},
        {"toolbarAssist", &AppLocalizations::toolbarAssist},
        {"tooltipDismissHint", &AppLocalizations::tooltipDismissHint},
        {"tooltipBackToHint", &AppLocalizations::tooltipBackToHint},
        {"tooltipBack", &AppLocalizations::tooltipBack},
        {"tooltipForward", &AppLocalizations::tooltipForward},
        {"tooltipPlay", &AppLocalizations::tooltipPlay},
        {"tooltipPause", &AppLocalizations::tooltipPause},
        {"tooltipDone", &AppLocalizations::tooltipDone},
        {"newGameTitle", &AppLocalizations::newGameTitle},
        {"newGameDifficulty", &AppLocalizations::newGameDifficulty},
        {"newGameGroups", &AppLocalizations::newGameGroups},
        {"newGameXSudoku", &AppLocalizations::newGameXSudoku},
        {"newGameGenerate", &AppLocalizations::newGameGenerate},
        {"newGameCancel", &AppLocalizations::newGameCancel},
    });

    // Settings screen; the footer with the arguments its one caller passes.
    addAll({
        {"settingsTitle", &AppLocalizations::settingsTitle},
        {"settingsLanguageDevice", &AppLocalizations::settingsLanguageDevice},
        {"settingsSoundEffects", &AppLocalizations::settingsSoundEffects},
        {"settingsSoundEffectsSubtitle", &AppLocalizations::settingsSoundEffectsSubtitle},
        {"settingsWinAnimation", &AppLocalizations::settingsWinAnimation},
        {"settingsWinAnimationSubtitle", &AppLocalizations::settingsWinAnimationSubtitle},
        {"settingsLeftHanded", &AppLocalizations::settingsLeftHanded},
        {"settingsLeftHandedSubtitle", &AppLocalizations::settingsLeftHandedSubtitle},
        {"settingsShowTimer", &AppLocalizations::settingsShowTimer},
        {"settingsShowTimerSubtitle", &AppLocalizations::settingsShowTimerSubtitle},
        {"settingsShowProgress", &AppLocalizations::settingsShowProgress},
        {"settingsShowProgressSubtitle", &AppLocalizations::settingsShowProgressSubtitle},
        {"settingsEnableHints", &AppLocalizations::settingsEnableHints},
        {"settingsEnableHintsSubtitle", &AppLocalizations::settingsEnableHintsSubtitle},
        {"settingsHintArrows", &AppLocalizations::settingsHintArrows},
        {"settingsHintArrowsSubtitle", &AppLocalizations::settingsHintArrowsSubtitle},
        {"settingsCellHighlighting", &AppLocalizations::settingsCellHighlighting},
        {"settingsCellHighlightingSubtitle", &AppLocalizations::settingsCellHighlightingSubtitle},
        {"settingsAutoAnswer", &AppLocalizations::settingsAutoAnswer},
        {"settingsAutoAnswerSubtitle", &AppLocalizations::settingsAutoAnswerSubtitle},
        {"settingsAutoAnswerOff", &AppLocalizations::settingsAutoAnswerOff},
        {"settingsAutoAnswerTouch", &AppLocalizations::settingsAutoAnswerTouch},
        {"settingsAutoAnswerAuto", &AppLocalizations::settingsAutoAnswerAuto},
        {"settingsBugReporting", &AppLocalizations::settingsBugReporting},
        {"settingsBugReportingSubtitle", &AppLocalizations::settingsBugReportingSubtitle},
        {"settingsColorScheme", &AppLocalizations::settingsColorScheme},
        {"settingsColorSchemeSubtitle", &AppLocalizations::settingsColorSchemeSubtitle},
        {"settingsSchemeEarthy", &AppLocalizations::settingsSchemeEarthy},
        {"settingsSchemeMarine", &AppLocalizations::settingsSchemeMarine},
        {"settingsSchemeClassic", &AppLocalizations::settingsSchemeClassic},
        {"settingsSchemeMidnight", &AppLocalizations::settingsSchemeMidnight},
        {"settingsAnimationSpeed", &AppLocalizations::settingsAnimationSpeed},
        {"settingsAnimationSpeedSubtitle", &AppLocalizations::settingsAnimationSpeedSubtitle},
        {"settingsSpeedTeleport", &AppLocalizations::settingsSpeedTeleport},
        {"settingsSpeedFast", &AppLocalizations::settingsSpeedFast},
        {"settingsSpeedMed", &AppLocalizations::settingsSpeedMed},
        {"settingsSpeedSlow", &AppLocalizations::settingsSpeedSlow},
        {"settingsSpeedCrawl", &AppLocalizations::settingsSpeedCrawl},
        {"settingsSplitView", &AppLocalizations::settingsSplitView},
        {"settingsSplitViewSubtitle", &AppLocalizations::settingsSplitViewSubtitle},
        {"settingsAlbumSlideshow", &AppLocalizations::settingsAlbumSlideshow},
        {"settingsAlbumSlideshowSubtitle", &AppLocalizations::settingsAlbumSlideshowSubtitle},
        {"settingsManualGeneration", &AppLocalizations::settingsManualGeneration},
        {"settingsManualGenerationSubtitle", &AppLocalizations::settingsManualGenerationSubtitle},
    });
    // The "yes" values are selector words for the catalogue, not text to be shown, so they stay
    // the same in all languages. The version, build number and build time are passed in as ready
    // strings and are not formatted by the catalogue.
    const QString yes = QStringLiteral("yes"), version = QStringLiteral("v2.16.1"), built = QStringLiteral("2026-10-17T15:15+0000");
    add("settingsVersionFooter", QStringLiteral("appTitle, v2.16.1, 7, yes, 2026-10-17T15:15+0000, yes"),
        l.settingsVersionFooter(l.appTitle(), version, QStringLiteral("7"), yes, built, yes));
    // The same footer with both selectors set to "no", so the sheet shows the text with and
    // without the optional parts. The "…" in the label stands for the build time, which is the
    // same as in the entry above.
    add("settingsVersionFooter", QStringLiteral("appTitle, v2.16.1, 8, no, …, no"),
        l.settingsVersionFooter(l.appTitle(), version, QStringLiteral("8"), QStringLiteral("no"), built, QStringLiteral("no")));
    // Two steps: the inner call joins version and build number, and the outer call joins that
    // result to the title. The label spells out the nesting because the sheet shows just the final
    // text.
    add("appTitleVersion", QStringLiteral("appTitle, appTitleBuild(v2.16.1, 7)"),
        l.appTitleVersion(l.appTitle(), l.appTitleBuild(version, QStringLiteral("7"))));
    // Import screen, its preview card, photo crop and QR share.
    addAll({
        {"importTitle", &AppLocalizations::importTitle},
        {"importPasteClipboard", &AppLocalizations::importPasteClipboard},
        {"importScanQr", &AppLocalizations::importScanQr},
        {"importFromImage", &AppLocalizations::importFromImage},
        {"importEnterManually", &AppLocalizations::importEnterManually},
        {"importFixInEditor", &AppLocalizations::importFixInEditor},
        {"importFormatsHelper", &AppLocalizations::importFormatsHelper},
        {"importPasteHint", &AppLocalizations::importPasteHint},
        {"importNoFormatDetected", &AppLocalizations::importNoFormatDetected},
        {"importTryAsX", &AppLocalizations::importTryAsX},
        {"importNotAnX", &AppLocalizations::importNotAnX},
        {"importInterpretedAsX", &AppLocalizations::importInterpretedAsX},
        {"importOpenPuzzle", &AppLocalizations::importOpenPuzzle},
        {"importAddToAlbum", &AppLocalizations::importAddToAlbum},
        {"importBuildFailed", &AppLocalizations::importBuildFailed},
        {"importValueYes", &AppLocalizations::importValueYes},
        {"importValueNo", &AppLocalizations::importValueNo},
        {"gridCropTitle", &AppLocalizations::gridCropTitle},
        {"gridCropInstructions", &AppLocalizations::gridCropInstructions},
        {"gridCropScanButton", &AppLocalizations::gridCropScanButton},
        {"gridCropCouldNotOpen", &AppLocalizations::gridCropCouldNotOpen},
        {"gridCropCouldNotRead", &AppLocalizations::gridCropCouldNotRead},
        {"gridCropCheckTitle", &AppLocalizations::gridCropCheckTitle},
        {"qrShareScanInstructions", &AppLocalizations::qrShareScanInstructions},
    });
    // Difficulty comes first and variant second, the reverse of albumSectionTitle. Both are plain
    // strings, so the compiler does not notice a swap; the sheet would then show them in each
    // other's place. The printed order is up to the language: Japanese puts the variant first.
    add("importImportedAs", l.difficultyHard() + QStringLiteral(", ") + l.variantSquareX(),
        l.importImportedAs(l.difficultyHard(), l.variantSquareX()));
    // The preview card's rows: label, two spaces, value.
    const std::pair<const char*, QString (AppLocalizations::*)() const> facts[] = {
        {"importFactFormat", &AppLocalizations::importFactFormat},
        {"importFactVariant", &AppLocalizations::importFactVariant},
        {"importFactDifficulty", &AppLocalizations::importFactDifficulty},
        {"importFactClues", &AppLocalizations::importFactClues},
        {"importFactProgress", &AppLocalizations::importFactProgress},
        {"importFactUniqueSolution", &AppLocalizations::importFactUniqueSolution},
        {"importFactSolvableNoGuessing", &AppLocalizations::importFactSolvableNoGuessing},
    };
    // Sample values for the rows above, matched by position: the third fact is the difficulty, so
    // the third value is a difficulty with its technique. Both arrays have seven entries and must
    // keep the same length and order, because the loop below takes its bound from facts and uses
    // the same index here.
    const QString factValues[] = {
        l.importFormatPuzzleSite(),
        l.variantIrregularX(),
        l.importDifficultyWithTechnique(l.difficultyFiendish(), l.solveLevelXWing()),
        QStringLiteral("24"),
        l.importProgressWithMarks(l.importProgressDigits(21)),
        l.importValueYes(),
        l.importValueNo(),
    };
    // First looks up the bare word, then lets importFactLabel add the punctuation of the language,
    // then appends the sample value. The " | " belongs to the sheet and marks where the label
    // ends. In English the clue row becomes "Clues: | 24".
    for (size_t i = 0; i < std::size(facts); ++i)
        add("importFactLabel", QString::fromLatin1(facts[i].first),
            l.importFactLabel((l.*facts[i].second)()) + QStringLiteral(" | ") + factValues[i]);
    // A second difficulty and technique pair besides the one in the card above, so the joined form
    // can be judged with another technique name.
    add("importDifficultyWithTechnique", l.difficultyHard() + QStringLiteral(", ") + l.solveLevelBruteForce(),
        l.importDifficultyWithTechnique(l.difficultyHard(), l.solveLevelBruteForce()));
    for (qint64 n : counts) add("importProgressDigits", QString::number(n), l.importProgressDigits(n));
    // The progress phrase is rendered first and handed over as finished text, so the wrapper does
    // not see the number and has to read well after any of its forms. In English, 0 starts with
    // "no digits placed", 1 with "1 digit placed" and 3 with "3 digits placed". These three counts
    // reach the separate wordings.
    for (qint64 n : {0, 1, 3})
        add("importProgressWithMarks", QStringLiteral("importProgressDigits(") + QString::number(n) + u')',
            l.importProgressWithMarks(l.importProgressDigits(n)));
    // Grid editor, with the arguments the editor passes.
    addAll({
        {"editableGridEnterPuzzle", &AppLocalizations::editableGridEnterPuzzle},
        {"editableGridIrregularLabel", &AppLocalizations::editableGridIrregularLabel},
        {"editableGridXLabel", &AppLocalizations::editableGridXLabel},
        {"editableGridAttachSource", &AppLocalizations::editableGridAttachSource},
        {"editableGridUndo", &AppLocalizations::editableGridUndo},
        {"editableGridRedo", &AppLocalizations::editableGridRedo},
        {"editableGridSourceImage", &AppLocalizations::editableGridSourceImage},
        {"editableGridDigits", &AppLocalizations::editableGridDigits},
        {"editableGridRegions", &AppLocalizations::editableGridRegions},
        {"editableGridColors", &AppLocalizations::editableGridColors},
        {"editableGridSymmetry", &AppLocalizations::editableGridSymmetry},
        {"editableGridSymNone", &AppLocalizations::editableGridSymNone},
        {"editableGridSymRot180", &AppLocalizations::editableGridSymRot180},
        {"editableGridSymMirrorH", &AppLocalizations::editableGridSymMirrorH},
        {"editableGridSymMirrorV", &AppLocalizations::editableGridSymMirrorV},
        {"editableGridBoxes", &AppLocalizations::editableGridBoxes},
        {"editableGridClear", &AppLocalizations::editableGridClear},
        {"editableGridErase", &AppLocalizations::editableGridErase},
        {"editableGridTapDigit", &AppLocalizations::editableGridTapDigit},
        {"editableGridTapDigitX", &AppLocalizations::editableGridTapDigitX},
        {"editableGridTapPaintRegion", &AppLocalizations::editableGridTapPaintRegion},
        {"editableGridTapColor", &AppLocalizations::editableGridTapColor},
        {"editableGridRecolorHint", &AppLocalizations::editableGridRecolorHint},
        {"editableGridCentreLine", &AppLocalizations::editableGridCentreLine},
        {"editableGridCouldNotValidate", &AppLocalizations::editableGridCouldNotValidate},
        {"editableGridCouldNotBuild", &AppLocalizations::editableGridCouldNotBuild},
    });
    // The words are fixed selectors that the catalogue compares, not names for the user. They must
    // match its spelling exactly, since a word it does not know gets the general text instead of
    // an error.
    for (const char* sym : {"rot180", "mirrorH", "mirrorV", "none"})
        add("editableGridTapPaintRegionSym", QString::fromLatin1(sym), l.editableGridTapPaintRegionSym(QString::fromLatin1(sym)));
    // The region argument is either the selector "center" or a number in text form. A number is
    // simply inserted, but "center" may need other wording: German writes "Mittleres Gebiet"
    // instead of placing a word after "Gebiet". Rendering both shows the two sentence shapes.
    for (const char* region : {"center", "3"}) {
        const QString r = QString::fromLatin1(region);
        add("editableGridRegionPickColor", r, l.editableGridRegionPickColor(r));
        // The second argument is the number of cells in this region, shown out of 9, and the third
        // is the number placed on the whole grid, shown out of 81. Two unfinished values make it
        // easy to see which is which.
        add("editableGridRegionStatus", r + QStringLiteral(", 7, 52"), l.editableGridRegionStatus(r, 7, 52));
    }
    // One partly filled region and one full one; the full one reads "9/9".
    for (qint64 n : {4, 9}) add("editableGridRegionFill", QString::number(n), l.editableGridRegionFill(n));
    // Counts below 2 are left out here, because this wording is about a sweep over several cells.
    // From the list that leaves 2, which has its own "both" text, then 3, 5, 11, 21 and 22 for the
    // numbered forms.
    for (qint64 n : counts)
        if (n >= 2) add("editableGridEraseSwept", QString::number(n), l.editableGridEraseSwept(n));
    add("editableGridRegionCount", QStringLiteral("64"), l.editableGridRegionCount(64));
    // The message reports a region of the wrong size, so 9 is missing on purpose: it is the size
    // that is needed. 8 and 10 are the nearest misses, and 0, 1, 2, 5 and 11 reach the different
    // noun forms. The first argument is the region's number and does not affect the plural.
    for (qint64 n : {0, 1, 2, 5, 8, 10, 11})
        add("editableGridRegionSize", QStringLiteral("3, ") + QString::number(n), l.editableGridRegionSize(3, n));
    add("editableGridRegionNotConnected", QStringLiteral("9"), l.editableGridRegionNotConnected(9));
    // The first argument is the minimum and governs the noun, and the second is the number entered
    // so far, fixed at 6. In Ukrainian, 17 and 8 are "many", 1 and 21 are "one" and 22 is "few".
    // The values need not be real minimums; they are there to show the grammar.
    for (qint64 n : {17, 8, 1, 21, 22})
        add("editableGridMinClues", QString::number(n) + QStringLiteral(", 6"), l.editableGridMinClues(n, 6));
    for (qint64 n : counts) add("editableGridClueCount", QString::number(n), l.editableGridClueCount(n));
    // Help screen and bug report; a failed send carries the reason's own text.
    addAll({
        {"helpTitle", &AppLocalizations::helpTitle},
        {"bugReportButtonLabel", &AppLocalizations::bugReportButtonLabel},
        {"bugReportTitle", &AppLocalizations::bugReportTitle},
        {"bugReportFormTitle", &AppLocalizations::bugReportFormTitle},
        {"bugReportCancel", &AppLocalizations::bugReportCancel},
        {"bugReportSend", &AppLocalizations::bugReportSend},
        {"bugReportTo", &AppLocalizations::bugReportTo},
        {"bugReportSubject", &AppLocalizations::bugReportSubject},
        {"bugReportHint", &AppLocalizations::bugReportHint},
        {"bugReportScreenshot", &AppLocalizations::bugReportScreenshot},
        {"bugReportScreenshotUnavailable", &AppLocalizations::bugReportScreenshotUnavailable},
        {"bugReportIncludeDiagnostics", &AppLocalizations::bugReportIncludeDiagnostics},
        {"bugReportSent", &AppLocalizations::bugReportSent},
    });
    // The file name is inserted as it is, so it stays in Latin letters in each language.
    add("helpErrorCouldNotLoad", QStringLiteral("index.html"), l.helpErrorCouldNotLoad(QStringLiteral("index.html")));
    // The status code is first turned into a sentence by bugReportServerError, and that sentence
    // becomes the reason in bugReportFailed. The next three entries use the same outer message
    // with the general failure texts, so these must also make sense directly after it.
    add("bugReportFailed", QStringLiteral("bugReportServerError(500)"), l.bugReportFailed(l.bugReportServerError(500)));
    add("bugReportFailed", QStringLiteral("failureTimeout"), l.bugReportFailed(l.failureTimeout()));
    add("bugReportFailed", QStringLiteral("failureOffline"), l.bugReportFailed(l.failureOffline()));
    add("bugReportFailed", QStringLiteral("failureOther"), l.bugReportFailed(l.failureOther()));
    // Play, album and split-view texts, the storage note, failures, import format
    // names, refusals, sharing and scanning.
    addAll({
        {"appTitle", &AppLocalizations::appTitle},
        {"languageName", &AppLocalizations::languageName},
        {"noPuzzleLoaded", &AppLocalizations::noPuzzleLoaded},
        {"emptyPanePickAPuzzle", &AppLocalizations::emptyPanePickAPuzzle},
        {"toolbarCheck", &AppLocalizations::toolbarCheck},
        {"storageNoteTitle", &AppLocalizations::storageNoteTitle},
        {"storageNoteBody", &AppLocalizations::storageNoteBody},
        {"storageNoteAction", &AppLocalizations::storageNoteAction},
        {"storageNoteDismiss", &AppLocalizations::storageNoteDismiss},
        {"failureOffline", &AppLocalizations::failureOffline},
        {"failureTimeout", &AppLocalizations::failureTimeout},
        {"failureOther", &AppLocalizations::failureOther},
        {"importFormatMvkJson", &AppLocalizations::importFormatMvkJson},
        {"importFormatPuzzleSite", &AppLocalizations::importFormatPuzzleSite},
        {"importFormatMorvikWeb", &AppLocalizations::importFormatMorvikWeb},
        {"importFormatMorvikApp", &AppLocalizations::importFormatMorvikApp},
        {"importFormatGridLines", &AppLocalizations::importFormatGridLines},
        {"importFormatCsv", &AppLocalizations::importFormatCsv},
        {"importFormat81String", &AppLocalizations::importFormat81String},
        {"importFormatPlainGrid", &AppLocalizations::importFormatPlainGrid},
        {"importFormatOther", &AppLocalizations::importFormatOther},
        {"refusalClassifierFailed", &AppLocalizations::refusalClassifierFailed},
        {"refusalNoSolution", &AppLocalizations::refusalNoSolution},
        {"refusalMultipleSolutions", &AppLocalizations::refusalMultipleSolutions},
        {"refusalSolverIncomplete", &AppLocalizations::refusalSolverIncomplete},
        {"sharePuzzleTitle", &AppLocalizations::sharePuzzleTitle},
        {"shareWhatPuzzle", &AppLocalizations::shareWhatPuzzle},
        {"shareWhatProgress", &AppLocalizations::shareWhatProgress},
        {"shareProgressNote", &AppLocalizations::shareProgressNote},
        {"buttonCopyLink", &AppLocalizations::buttonCopyLink},
        {"linkCopied", &AppLocalizations::linkCopied},
        {"scanQrTitle", &AppLocalizations::scanQrTitle},
        {"scanQrInstruction", &AppLocalizations::scanQrInstruction},
        {"scanNotAvailable", &AppLocalizations::scanNotAvailable},
        {"scanCameraDenied", &AppLocalizations::scanCameraDenied},
        {"buttonBackToImport", &AppLocalizations::buttonBackToImport},
    });
    // The two arguments are of different sorts: the difficulty is already translated, while the
    // kind is a fixed selector that the catalogue turns into words. Passing variantSquare() here
    // instead of "square" would hand the catalogue a word it does not look for.
    for (const char* kind : {"square", "squareX", "irregular", "irregularX"})
        add("gameTitle", l.difficultyHard() + QStringLiteral(", ") + QString::fromLatin1(kind),
            l.gameTitle(l.difficultyHard(), QString::fromLatin1(kind)));
    // Unlike gameTitle, this message takes the translated variant name and inserts it.
    add("difficultyScreenTitle", l.variantIrregularX(), l.difficultyScreenTitle(l.variantIrregularX()));
    for (qint64 n : counts) add("savedCountLabel", QString::number(n), l.savedCountLabel(n));
    // Position first, then total; the numbers appear in that order, as in "1 / 1200" for 1 and
    // 1200.
    add("slideshowPosition", QStringLiteral("3, 12"), l.slideshowPosition(3, 12));
    // Variant first and difficulty second, as in albumSectionTitle and opposite to
    // importImportedAs.
    add("qrShareHeading", l.variantSquare() + QStringLiteral(", ") + l.difficultyEasy(),
        l.qrShareHeading(l.variantSquare(), l.difficultyEasy()));
    return out;
}

}  // namespace l10ntest

namespace {

using l10ntest::catalogue;
using l10ntest::kLanguages;
using l10ntest::u8;

}  // namespace

// Works in two ways: words that are fixed are compared with the table, and words that must agree
// between screens are compared with each other, so that a translator may change them as long as
// both places change together.
TEST(ScreenTexts, KindNamesAndAlbumTitlesInEveryLanguage) {
    struct Row {
        const char* lang;
        // A std::array rather than four fields, so the kinds can be written as one braced group
        // per row. The loop reads them by index, which makes their order part of the table's
        // meaning.
        std::array<const char*, 4> kinds;  // square, squareX, irregular, irregularX
        const char* deleteWord;
        const char* xSudoku;
        const char* section;  // albumSectionTitle("V", "D")
        const char* added;    // gameListAddedElsewhere("A")
    };
    // The joining messages are given single letters, so that a row shows nothing but what the
    // catalogue itself adds. For "V" and "D" German uses a short dash, Japanese a middle dot
    // without spaces and the others a long dash. For "A" Ukrainian adds quotation marks, French a
    // no-break space before the colon, and Japanese no space at all.
    const Row rows[] = {
        {"en", {"Square", "Square X", "Irregular", "Irregular X"}, "Delete", "X-Sudoku (diagonal constraints)", "V — D", "Added to A."},
        {"de", {"Standard", "Standard X", "Chaos", "Chaos X"}, "Löschen", "X-Sudoku (mit Diagonalen)", "V – D", "Spiel hinzugefügt: A."},
        {"es", {"Cuadrado", "Cuadrado X", "Irregular", "Irregular X"}, "Eliminar", "Sudoku X (diagonales)", "V — D", "Partida añadida: A."},
        {"fr", {"Carré", "Carré X", "Irrégulier", "Irrégulier X"}, "Supprimer", "Sudoku X (diagonales)", "V — D", "Partie ajoutée\u00a0: A."},
        {"ja", {"標準", "標準X", "ジグソー", "ジグソーX"}, "削除", "対角線ナンプレ（X）", "V・D", "Aに追加しました。"},
        {"uk", {"Стандартне", "Стандартне X", "Фігурне", "Фігурне X"}, "Видалити", "X-судоку (з діагоналями)", "V — D", "Гру додано до розділу «A»."},
    };
    // The language code is streamed into each check because the same line runs once per language;
    // without it a failure would not say which catalogue is meant.
    for (const Row& r : rows) {
        auto l = catalogue(r.lang);
        // mapTypeSquare and variantSquare are separate messages but are held to the same word, as
        // are the two irregular ones below, so the kind has one name wherever it is shown.
        EXPECT_EQ(l->mapTypeSquare(), u8(r.kinds[0])) << r.lang;
        EXPECT_EQ(l->variantSquare(), u8(r.kinds[0])) << r.lang;
        EXPECT_EQ(l->variantSquareX(), u8(r.kinds[1])) << r.lang;
        EXPECT_EQ(l->mapTypeIrregular(), u8(r.kinds[2])) << r.lang;
        EXPECT_EQ(l->variantIrregular(), u8(r.kinds[2])) << r.lang;
        EXPECT_EQ(l->variantIrregularX(), u8(r.kinds[3])) << r.lang;
        EXPECT_EQ(l->albumDeleteConfirm(), u8(r.deleteWord)) << r.lang;
        EXPECT_EQ(l->newGameXSudoku(), u8(r.xSudoku)) << r.lang;
        EXPECT_EQ(l->albumSectionTitle(QStringLiteral("V"), QStringLiteral("D")), u8(r.section)) << r.lang;
        EXPECT_EQ(l->gameListAddedElsewhere(QStringLiteral("A")), u8(r.added)) << r.lang;
        // The cancel buttons of the delete dialog and the new-game dialog must carry the same word
        // as the general one. The comparison is between messages, so the word itself is not fixed
        // here.
        EXPECT_EQ(l->albumDeleteCancel(), l->gameCancel()) << r.lang;
        EXPECT_EQ(l->newGameCancel(), l->gameCancel()) << r.lang;
        EXPECT_EQ(l->newGameDifficulty(), l->importFactDifficulty()) << r.lang;
        // The delete dialog shows these two words as its choices, and the user could not tell them
        // apart if they were equal.
        EXPECT_NE(l->albumDeleteConfirm(), l->gameCancel()) << r.lang;
        // English alone tells the button from the title by its capitals.
        if (QByteArray(r.lang) != "en") {
            // In the other five languages the button and the title are one and the same text, and
            // so are the new-game title and its tooltip. English is pinned further down with
            // "Start Over" for the button and "Start over" for the title.
            EXPECT_EQ(l->gameStartOverConfirm(), l->gameStartOverTitle()) << r.lang;
            EXPECT_EQ(l->newGameTitle(), l->tooltipNewGame()) << r.lang;
        }
    }
    auto en = catalogue("en");
    // Runs the whole chain with real words: the variant and difficulty give "Square X — Hard", and
    // that title is set into the sentence, which adds its own full stop. A title that ended in a
    // full stop would produce two.
    EXPECT_EQ(en->gameListAddedElsewhere(en->albumSectionTitle(en->variantSquareX(), en->difficultyHard())),
              QStringLiteral("Added to Square X — Hard."));
    // The reason is appended after the full stop and a space and gets no punctuation of its own,
    // so whoever passes it has to supply a complete sentence.
    EXPECT_EQ(en->gameListAddFailed(QStringLiteral("E")), QStringLiteral("Could not add a game. E"));
    EXPECT_EQ(en->gameStartOverConfirm(), QStringLiteral("Start Over"));
    EXPECT_EQ(en->gameStartOverTitle(), QStringLiteral("Start over"));
    // The ending is the single ellipsis character, not three dots; the two look alike but do not
    // compare equal.
    EXPECT_EQ(en->gameListGenerating(), u8("Generating puzzle…"));
}

// The table covers the counts that the six languages have in common, and the checks after it add
// the Ukrainian cases that those counts do not reach.
TEST(ScreenTexts, SavedGamesCountFormsByLanguage) {
    const std::pair<const char*, std::array<const char*, 4>> rows[] = {
        // 0, 1, 2, 5
        {"en", {"0 games", "1 game", "2 games", "5 games"}},
        {"de", {"0 Spiele", "1 Spiel", "2 Spiele", "5 Spiele"}},
        {"es", {"0 partidas", "1 partida", "2 partidas", "5 partidas"}},
        {"fr", {"0 partie", "1 partie", "2 parties", "5 parties"}},
        {"ja", {"0件", "1件", "2件", "5件"}},
        {"uk", {"0\u00a0ігор", "1\u00a0гра", "2\u00a0гри", "5\u00a0ігор"}},
    };
    // Runs parallel to the four texts in each row: texts[2] is the text for ns[2], which is 2.
    // Changing a count here means changing that column in all rows. French is the one language of
    // the table where 0 takes the singular noun.
    const qint64 ns[] = {0, 1, 2, 5};
    for (const auto& [lang, texts] : rows) {
        auto l = catalogue(lang);
        // The language and the count are both streamed, so a failure at Ukrainian 5 is reported
        // with "uk5".
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(l->gameListSavedGamesCount(ns[i]), u8(texts[i])) << lang << ns[i];
    }
    auto uk = catalogue("uk");
    // 3 shares the few form with 2. 11 ends in 1 but takes the many form, and 21 goes back to the
    // singular. A rule that looked at the last digit alone would fail on 11, and one that took the
    // singular for exactly 1 would fail on 21.
    EXPECT_EQ(uk->gameListSavedGamesCount(3), u8("3\u00a0гри"));
    EXPECT_EQ(uk->gameListSavedGamesCount(11), u8("11\u00a0ігор"));
    EXPECT_EQ(uk->gameListSavedGamesCount(21), u8("21\u00a0гра"));
}

TEST(ScreenTexts, SettingsTexts) {
    const std::pair<const char*, const char*> autoWords[] = {{"en", "Auto"}, {"de", "Auto"}, {"es", "Auto"},
                                                             {"fr", "Auto"}, {"ja", "自動"}, {"uk", "Авто"}};
    // The bound names are streamed and used inside the loop, so each pair is one language and its
    // word for the automatic setting. Four of the languages share "Auto"; Japanese and Ukrainian
    // have their own.
    for (const auto& [lang, word] : autoWords) {
        auto l = catalogue(lang);
        EXPECT_EQ(l->settingsAutoAnswerAuto(), u8(word)) << lang;
        // The screen's title and the tooltip of the button that opens it must be the same word, so
        // the user arrives where the button said.
        EXPECT_EQ(l->settingsTitle(), l->tooltipSettings()) << lang;
        // Each subtitle says more than its title.
        EXPECT_NE(l->settingsSplitView(), l->settingsSplitViewSubtitle()) << lang;
    }
    EXPECT_EQ(catalogue("fr")->settingsColorScheme(), u8("Couleurs"));
    auto en = catalogue("en");
    EXPECT_EQ(en->settingsLanguageDevice(), QStringLiteral("Use the device's language"));
    // This text makes a statement about what the app does while reporting is off, so it is pinned
    // in full. Anyone who changes the wording, or the behaviour it describes, has to look at both.
    EXPECT_EQ(en->settingsBugReportingSubtitle(),
              u8("Show the report button. Off by default — with it off, the app never contacts a server at all."));
    auto ja = catalogue("ja");
    // Japanese is the pinned footer because it adds the most around the values: middle dots as
    // separators and ビルド before the build number. The two "yes" arguments do not appear as words.
    // They select text, and with both set the footer ends in ベータ版.
    EXPECT_EQ(ja->settingsVersionFooter(ja->appTitle(), QStringLiteral("v2.16.1"), QStringLiteral("7"), QStringLiteral("yes"),
                                        QStringLiteral("2026-10-17T15:15+0000"), QStringLiteral("yes")),
              u8("Morvik v2.16.1・ビルド7・2026-10-17T15:15+0000・ベータ版"));
}

TEST(ScreenTexts, ImportTexts) {
    auto en = catalogue("en");
    // The host macros are joined with the neighbouring literals at compile time, so they must be
    // string literals and not variables. The expected text follows the configured hosts and does
    // not have to be edited when they change.
    EXPECT_EQ(en->importFormatsHelper(), QStringLiteral("Formats: 81-char string, " MORVIK_PUZZLE_SITE_HOST
                                                       " link, .sdk/.ss grid, CSV, " MORVIK_WEB_HOST " or morvik:// link, .mvkjson"));
    // Zero has a wording without a digit, one has the singular, and larger counts have the plural.
    // The next check but one passes such a phrase on as text, which shows that the addition about
    // pencil marks comes after it and leaves it unchanged.
    EXPECT_EQ(en->importProgressDigits(0), QStringLiteral("no digits placed"));
    EXPECT_EQ(en->importProgressDigits(1), QStringLiteral("1 digit placed"));
    EXPECT_EQ(en->importProgressWithMarks(en->importProgressDigits(3)), QStringLiteral("3 digits placed, with pencil marks"));
    EXPECT_EQ(en->importImportedAs(QStringLiteral("Hard"), QStringLiteral("Square X")), u8("Imported as Hard · Square X"));
    // importFactClues gives just the word, and importFactLabel adds the colon. Keeping the two
    // apart lets a language choose its own punctuation once for all rows.
    EXPECT_EQ(en->importFactLabel(en->importFactClues()), QStringLiteral("Clues:"));

    // As with the album titles, single letters stand for the inserted words, so the fields from
    // label onwards show just the punctuation and word order of the language.
    struct Row {
        const char* lang;
        const char* zero;        // importProgressDigits(0)
        const char* one;         // importProgressDigits(1)
        const char* label;       // importFactLabel("L")
        const char* withTech;    // importDifficultyWithTechnique("D", "T")
        const char* importedAs;  // importImportedAs("D", "V")
    };
    // The rows that differ in more than wording are French, with a no-break space before the
    // colon, and Japanese, with a full-width colon, brackets instead of a dash, and the variant
    // before the difficulty. Japanese therefore needs the arguments by position in the text and
    // not in the order they are passed.
    const Row rows[] = {
        {"en", "no digits placed", "1 digit placed", "L:", "D — T", "Imported as D · V"},
        {"de", "noch keine Ziffer eingetragen", "1 Ziffer eingetragen", "L:", "D – T", "Importiert: D · V"},
        {"es", "ningún número colocado", "1 número colocado", "L:", "D — T", "Importado como D · V"},
        {"fr", "aucun chiffre placé", "1 chiffre placé", "L\u00a0:", "D — T", "Grille importée\u00a0: D · V"},
        {"ja", "数字の記入なし", "1個の数字を記入済み", "L：", "D（T）", "V・Dとして読み込みました"},
        {"uk", "ще не вписано жодної цифри", "вписано 1 цифру", "L:", "D — T", "Імпортовано: D · V"},
    };
    for (const Row& r : rows) {
        auto l = catalogue(r.lang);
        EXPECT_EQ(l->importProgressDigits(0), u8(r.zero)) << r.lang;
        EXPECT_EQ(l->importProgressDigits(1), u8(r.one)) << r.lang;
        EXPECT_EQ(l->importFactLabel(QStringLiteral("L")), u8(r.label)) << r.lang;
        EXPECT_EQ(l->importDifficultyWithTechnique(QStringLiteral("D"), QStringLiteral("T")), u8(r.withTech)) << r.lang;
        EXPECT_EQ(l->importImportedAs(QStringLiteral("D"), QStringLiteral("V")), u8(r.importedAs)) << r.lang;
        // The full helper text is pinned for English alone. For each language it is enough that
        // the parts which must not be translated are present: both hosts here, and the file
        // endings, CSV and the link scheme in the loop below.
        EXPECT_TRUE(l->importFormatsHelper().contains(QStringLiteral(MORVIK_PUZZLE_SITE_HOST))) << r.lang;
        EXPECT_TRUE(l->importFormatsHelper().contains(QStringLiteral(MORVIK_WEB_HOST))) << r.lang;
        for (const char* term : {".sdk/.ss", "CSV", "morvik://", ".mvkjson"})
            EXPECT_TRUE(l->importFormatsHelper().contains(QString::fromLatin1(term))) << r.lang << term;
        // The app's name stays in Latin letters, also in Japanese and Ukrainian, where it could
        // easily be written in the local script.
        EXPECT_TRUE(l->qrShareScanInstructions().contains(QStringLiteral("Morvik"))) << r.lang;
        // Whatever a language says about pencil marks has to follow the progress phrase. The
        // phrase is handed over complete, so text in front of it would leave its beginning in the
        // middle of a sentence.
        EXPECT_TRUE(l->importProgressWithMarks(QStringLiteral("P")).startsWith(u'P')) << r.lang;
        // The code is wrapped in QByteArray so that != compares the characters; on two plain char
        // pointers it would compare addresses. English is left out of this agreement between title
        // and tooltip.
        if (QByteArray(r.lang) != "en") EXPECT_EQ(l->importTitle(), l->tooltipImportPuzzle()) << r.lang;
    }
    auto uk = catalogue("uk");
    // The noun is the object of the verb here, so its singular is "цифру", not the "цифра" used
    // where the count stands alone. The four counts cover one (21), few (22) and many (25 and 11),
    // and the verb stays the same.
    EXPECT_EQ(uk->importProgressDigits(21), u8("вписано 21 цифру"));
    EXPECT_EQ(uk->importProgressDigits(22), u8("вписано 22 цифри"));
    EXPECT_EQ(uk->importProgressDigits(25), u8("вписано 25 цифр"));
    EXPECT_EQ(uk->importProgressDigits(11), u8("вписано 11 цифр"));
    EXPECT_EQ(catalogue("fr")->importProgressDigits(0), u8("aucun chiffre placé"));  // zero before French "one"
    // The helper text names the site by its host alone. A slash would mean that a scheme or a path
    // had got into the macro and would be shown to the user.
    EXPECT_FALSE(QStringLiteral(MORVIK_WEB_HOST).contains(u'/'));
}

TEST(ScreenTexts, GridEditorTexts) {
    auto en = catalogue("en");
    // One and two have wordings without a digit, and the number appears from 3 on. For 2 this is
    // the exact two form: by category, 2 is "other" in English and would read like 3.
    EXPECT_EQ(en->editableGridEraseSwept(1), QStringLiteral("Erase this cell"));
    EXPECT_EQ(en->editableGridEraseSwept(2), QStringLiteral("Erase both these cells"));
    EXPECT_EQ(en->editableGridEraseSwept(3), QStringLiteral("Erase all 3 cells"));
    // 0 takes the plural noun and 1 the singular. The 9 in brackets is part of the sentence and is
    // not passed in.
    EXPECT_EQ(en->editableGridRegionSize(3, 0), QStringLiteral("Region 3 has 0 cells (needs 9)."));
    EXPECT_EQ(en->editableGridRegionSize(4, 1), QStringLiteral("Region 4 has 1 cell (needs 9)."));
    // The minimum comes first and the entered number second, and 17 and 12 differ so that a swap
    // would be seen.
    EXPECT_EQ(en->editableGridMinClues(17, 12),
              QStringLiteral("A uniquely-solvable puzzle of this kind needs at least 17 clues (have 12)."));
    // In English both kinds of region name fill the same gap, so the two sentences differ in that
    // one word. The table below shows languages in which "center" changes the sentence.
    EXPECT_EQ(en->editableGridRegionPickColor(QStringLiteral("center")), u8("Region center — pick a color:"));
    EXPECT_EQ(en->editableGridRegionPickColor(QStringLiteral("3")), u8("Region 3 — pick a color:"));
    // The three spaces on each side of the dot are part of the text and are compared exactly. The
    // status line keeps this spacing in all six languages.
    EXPECT_EQ(en->editableGridRegionStatus(QStringLiteral("center"), 9, 81), u8("Region center: 9/9   ·   81/81 placed"));
    // "diagonal" is not one of the known symmetry words, so this pins the general sentence that
    // unknown words fall back to. It mentions a partner but no particular symmetry.
    EXPECT_EQ(en->editableGridTapPaintRegionSym(QStringLiteral("diagonal")),
              u8("Paint the active region — its symmetric partner paints automatically."));

    // Holds the texts that are fixed word for word. What the languages must have in common, such
    // as the arrows and shared button names, is checked in the loop without a column.
    struct Row {
        const char* lang;
        const char* two;       // editableGridEraseSwept(2)
        const char* size30;    // editableGridRegionSize(3, 0)
        const char* rot;       // editableGridSymRot180
        const char* status;    // editableGridRegionStatus("center", 9, 81)
    };
    // The status column uses "center", because there most languages need an adjective of their
    // own: "Mittleres Gebiet", "Región central". The size column uses 0, where French has the
    // singular "0 case" and Ukrainian the many form. Japanese and Ukrainian also put the word for
    // "placed" before the last pair of numbers.
    const Row rows[] = {
        {"en", "Erase both these cells", "Region 3 has 0 cells (needs 9).", "Rotate 180°", "Region center: 9/9   ·   81/81 placed"},
        {"de", "Beide Felder leeren", "Gebiet 3 hat 0 Felder (nötig sind 9).", "Drehung um 180°",
         "Mittleres Gebiet: 9/9   ·   81/81 zugeordnet"},
        {"es", "Borrar estas dos casillas", "La región 3 tiene 0 casillas (necesita 9).", "Rotación 180°",
         "Región central: 9/9   ·   81/81 asignadas"},
        {"fr", "Effacer ces deux cases", "La région 3 compte 0 case (il en faut 9).", "Rotation 180°",
         "Région centrale\u00a0: 9/9   ·   81/81 attribuées"},
        {"ja", "2マスとも消す", "エリア3は0マスです（9マス必要です）。", "180°回転", "中央エリア：9/9   ·   配置済み81/81"},
        {"uk", "Очистити обидві клітинки", "Фігура 3 має 0\u00a0клітинок (потрібно 9).", "Поворот на 180°",
         "Центральна фігура: 9/9   ·   призначено 81/81"},
    };
    for (const Row& r : rows) {
        auto l = catalogue(r.lang);
        EXPECT_EQ(l->editableGridEraseSwept(2), u8(r.two)) << r.lang;
        EXPECT_EQ(l->editableGridRegionSize(3, 0), u8(r.size30)) << r.lang;
        EXPECT_EQ(l->editableGridSymRot180(), u8(r.rot)) << r.lang;
        EXPECT_EQ(l->editableGridRegionStatus(QStringLiteral("center"), 9, 81), u8(r.status)) << r.lang;
        // The short fill text has no words in it and must be the same in all languages, including
        // the digits.
        EXPECT_EQ(l->editableGridRegionFill(9), QStringLiteral("9/9")) << r.lang;
        EXPECT_EQ(l->editableGridXLabel(), QStringLiteral("X")) << r.lang;
        // The editor uses the same word for the irregular kind as the album, and below it the same
        // undo and redo words as the play screen's toolbar.
        EXPECT_EQ(l->editableGridIrregularLabel(), l->mapTypeIrregular()) << r.lang;
        EXPECT_EQ(l->editableGridUndo(), l->toolbarUndo()) << r.lang;
        EXPECT_EQ(l->editableGridRedo(), l->toolbarRedo()) << r.lang;
        // The arrows tell the two mirrors apart: left-right belongs to mirrorH and up-down to
        // mirrorV. The checks on the painting hint below expect the same arrows for the same
        // selectors, so the button and its hint cannot drift apart.
        EXPECT_TRUE(l->editableGridSymMirrorH().contains(u8("⇆"))) << r.lang;
        EXPECT_TRUE(l->editableGridSymMirrorV().contains(u8("⇅"))) << r.lang;
        // Every symmetry names itself; an unknown one gets the general text.
        EXPECT_TRUE(l->editableGridTapPaintRegionSym(QStringLiteral("rot180")).contains(u8("180°"))) << r.lang;
        EXPECT_TRUE(l->editableGridTapPaintRegionSym(QStringLiteral("mirrorH")).contains(u8("⇆"))) << r.lang;
        EXPECT_TRUE(l->editableGridTapPaintRegionSym(QStringLiteral("mirrorV")).contains(u8("⇅"))) << r.lang;
        // An unknown word and an empty string must give the same sentence. This shows that the
        // fallback does not depend on the word and does not repeat it to the user.
        EXPECT_EQ(l->editableGridTapPaintRegionSym(QStringLiteral("x")), l->editableGridTapPaintRegionSym(QString())) << r.lang;
        // The number has to appear in the sentence, as it is what tells the user which region the
        // color is for.
        EXPECT_TRUE(l->editableGridRegionPickColor(QStringLiteral("3")).contains(u'3')) << r.lang;
        // The minimum's plural form: 8 and 17 read alike but for the number (Ukrainian "many" for both).
        EXPECT_EQ(l->editableGridMinClues(8, 5), l->editableGridMinClues(17, 5).replace(QStringLiteral("17"), QStringLiteral("8")))
            << r.lang;
    }
    // The no-break space between a Ukrainian number and its noun. As a separate piece it stays
    // visible in the expected texts, where it would look like an ordinary space.
    const QString nb = QString(QChar(0x00A0));
    auto uk = catalogue("uk");
    // The sentence changes along with the noun: the singular form for 21 has no "всі", while 22
    // and 25 have it. The plural forms are therefore whole sentences and not a noun put into a
    // common frame.
    EXPECT_EQ(uk->editableGridEraseSwept(21), u8("Очистити 21") + nb + u8("клітинку"));
    EXPECT_EQ(uk->editableGridEraseSwept(22), u8("Очистити всі 22") + nb + u8("клітинки"));
    EXPECT_EQ(uk->editableGridEraseSwept(25), u8("Очистити всі 25") + nb + u8("клітинок"));
    // The noun follows the minimum, 17, and takes the many form. The entered number stands after a
    // colon without a noun, so it needs no plural form of its own and one choice is enough for a
    // sentence with two numbers.
    EXPECT_EQ(uk->editableGridMinClues(17, 12), u8("Судоку цього типу з єдиним розв’язком потребує щонайменше 17") + nb +
                                                    u8("початкових цифр (введено: 12)."));
    // The same sentence as for 0 in the table, with just the numbers changed, since Japanese has
    // one form for all counts.
    EXPECT_EQ(catalogue("ja")->editableGridRegionSize(4, 1), u8("エリア4は1マスです（9マス必要です）。"));
    // The editor's color tab and the settings entry share one word in French, so changing either
    // text means changing both.
    EXPECT_EQ(catalogue("fr")->editableGridColors(), catalogue("fr")->settingsColorScheme());
    // In these four languages the editor's regions and the groups in the new-game dialog go by one
    // name. English and Japanese are not held to that.
    for (const char* lang : {"de", "es", "fr", "uk"})
        EXPECT_EQ(catalogue(lang)->editableGridRegions(), catalogue(lang)->newGameGroups()) << lang;
}

TEST(ScreenTexts, HelpAndBugReportTexts) {
    auto en = catalogue("en");
    EXPECT_EQ(en->helpErrorCouldNotLoad(QStringLiteral("index.html")), QStringLiteral("Could not load: index.html"));
    // The outer sentence is closed before the reason starts, so the result reads as two sentences.
    // The code 500 passes through the inner message and appears as plain digits.
    EXPECT_EQ(en->bugReportFailed(en->bugReportServerError(500)),
              QStringLiteral("Could not send the report. The server answered with error 500."));
    EXPECT_EQ(en->bugReportSent(), u8("Bug report sent — thank you!"));
    // All six columns are plain strings, so a row is an array read by index and not a struct. The
    // order in the comment below is the one the loop relies on, and r[0] is both the language to
    // load and the label of a failure.
    const std::array<const char*, 6> rows[] = {
        // lang, helpTitle, bugReportTitle, helpErrorCouldNotLoad("E"), bugReportFailed("E"), bugReportSent
        {"en", "Help", "Report a bug", "Could not load: E", "Could not send the report. E", "Bug report sent — thank you!"},
        {"de", "Hilfe", "Fehler melden", "Laden fehlgeschlagen: E", "Der Bericht konnte nicht gesendet werden. E",
         "Fehlerbericht gesendet – danke!"},
        {"es", "Ayuda", "Informar de un error", "No se pudo cargar: E", "No se pudo enviar el informe. E", "Informe enviado. ¡Gracias!"},
        {"fr", "Aide", "Signaler un bug", "Chargement impossible\u00a0: E", "Impossible d’envoyer le signalement. E",
         "Signalement envoyé — merci\u00a0!"},
        {"ja", "ヘルプ", "不具合を報告", "読み込めませんでした：E", "報告を送信できませんでした。E", "不具合の報告を送信しました。ありがとうございます！"},
        {"uk", "Довідка", "Повідомити про помилку", "Не вдалося завантажити: E", "Не вдалося надіслати звіт. E",
         "Звіт про помилку надіслано — дякуємо!"},
    };
    for (const auto& r : rows) {
        auto l = catalogue(r[0]);
        EXPECT_EQ(l->helpTitle(), u8(r[1])) << r[0];
        // The help screen's title must equal the tooltip of the button that opens it, and likewise
        // the report button must equal the title of the report screen.
        EXPECT_EQ(l->helpTitle(), l->tooltipHelp()) << r[0];
        EXPECT_EQ(l->bugReportTitle(), u8(r[2])) << r[0];
        EXPECT_EQ(l->bugReportButtonLabel(), l->bugReportTitle()) << r[0];
        EXPECT_EQ(l->bugReportFormTitle(), l->gameCancel()) << r[0];
        EXPECT_EQ(l->bugReportCancel(), l->gameCancel()) << r[0];
        // The letter stands for a file name after the colon. French has a no-break space before
        // that colon, and Japanese a full-width one with nothing after it.
        EXPECT_EQ(l->helpErrorCouldNotLoad(QStringLiteral("E")), u8(r[3])) << r[0];
        // The reason is a sentence of its own behind the full stop. Japanese adds no space between
        // the two, so a caller must not add one either.
        EXPECT_EQ(l->bugReportFailed(QStringLiteral("E")), u8(r[4])) << r[0];
        EXPECT_EQ(l->bugReportSent(), u8(r[5])) << r[0];
    }
    // German sets a space before the ellipsis when whole words are left out. It is a no-break
    // space here, so the ellipsis cannot wrap to a line of its own.
    EXPECT_EQ(catalogue("de")->bugReportHint(), u8("Beschreibe, was passiert ist\u00a0…"));
}

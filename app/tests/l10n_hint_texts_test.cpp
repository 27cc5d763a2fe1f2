// Hint texts: explanation steps, technique prose, technique and solve-level names.
// One test renders every hint message of every language with realistic arguments
// into build/l10n-review.txt for proofreading; the others pin the cases whose
// form choice or wording is fixed.
#include <gtest/gtest.h>

#include "hints/HintLabels.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

#include "hints/HintLabels.h"
#include "l10n/LocalizationLookup.h"
#include "l10n_review.h"
#include "l10n_test_helpers.h"

namespace {

using l10ntest::catalogue;
using l10ntest::kLanguages;
using l10ntest::u8;
QString s(const char* s) { return QString::fromUtf8(s); }

using l10ntest::Rendered;

// Every hint message of one catalogue, rendered with arguments built the way the
// hint code builds them (the catalogue's own cell, house and list texts), once
// per select case and for the counts that reach each plural form.
std::vector<Rendered> renderAll(const AppLocalizations& l) {
    std::vector<Rendered> out;
    auto add = [&out](const char* key, const QString& args, const QString& text) {
        out.push_back({QString::fromLatin1(key) + u'(' + args + u')', text});
    };
    const QString c11 = l.cellLabel(1, 1), c15 = l.cellLabel(1, 5), c45 = l.cellLabel(4, 5), c68 = l.cellLabel(6, 8),
                  c29 = l.cellLabel(2, 9);
    const QString row3 = l.hintHouse(s("row"), 3), col5 = l.hintHouse(s("column"), 5), box = l.hintHouse(s("box"), 1),
                  group = l.hintHouse(s("group"), 4), row7 = l.hintHouse(s("row"), 7), col2 = l.hintHouse(s("column"), 2);
    const QString threeCells = l.listAndMany(c11 + l.listSeparator() + c15, c45);
    const QString twoDigits = l.listAndTwo(s("3"), s("8"));
    const QString threeDigits = l.listAndMany(s("3") + l.listSeparator() + s("6"), s("8"));
    const QString orHouses = l.listOrMany(row3 + l.listSeparator() + col5, box);
    const QString andHouses = l.listAndTwo(row3, box);
    const QString baseLines = l.listAndMany(row3 + l.listSeparator() + l.hintHouse(s("row"), 5), row7);
    const QString coverLines = l.listAndMany(col2 + l.listSeparator() + col5, l.hintHouse(s("column"), 8));
    const QString marker = l.explainArrowColor(s("blue"));
    const QStringList houseTypes = {s("row"), s("column"), s("box"), s("group"), s("mainDiagonal"), s("antiDiagonal"), s("x")};
    const QStringList sizes = {s("2"), s("3"), s("4"), s("5")};
    const QStringList boxKinds = {s("box"), s("group")};
    const QStringList kinds = {s("row"), s("column")};
    const qint64 counts[] = {1, 2, 3, 5, 21};

    for (const QString& t : houseTypes) add("hintHouse", t + s(", 3"), l.hintHouse(t, 3));
    add("hintPlaceDigit", s("7, ") + c45, l.hintPlaceDigit(7, c45));
    add("hintPlaceIt", {}, l.hintPlaceIt());
    for (qint64 n : counts) add("hintEraseNCandidate", QString::number(n), l.hintEraseNCandidate(n));
    const QString erasures = l.hintEraseDigitAtCell(3, c11) + l.listSeparator() + l.hintEraseDigitAtCell(8, c15) +
                             l.listSeparator() + l.hintEraseDigitAtCell(8, c45);
    add("hintEraseDigitAtCell", s("3, ") + c11, l.hintEraseDigitAtCell(3, c11));
    add("hintEraseSummary", erasures, l.hintEraseSummary(erasures));
    for (qint64 n : counts) add("hintAndMore", s("…, ") + QString::number(n), l.hintAndMore(erasures, n));
    add("hintApplyTechnique", {}, l.hintApplyTechnique());
    add("hintShowMe", {}, l.hintShowMe());
    add("hintStepOf", s("2, 5"), l.hintStepOf(2, 5));
    add("hintWrongDigitTitle", c45, l.hintWrongDigitTitle(c45));
    add("hintWrongDigitProse", {}, l.hintWrongDigitProse());
    add("hintClearIt", {}, l.hintClearIt());
    add("hintErasedCandidateTitle", c45, l.hintErasedCandidateTitle(c45));
    add("hintErasedCandidateProse", {}, l.hintErasedCandidateProse());
    add("hintRestoreIt", {}, l.hintRestoreIt());
    add("listSeparator", {}, u'"' + l.listSeparator() + u'"');
    add("listAndTwo", s("A, B"), l.listAndTwo(s("A"), s("B")));
    add("listAndMany", s("A, B; C"), l.listAndMany(s("A") + l.listSeparator() + s("B"), s("C")));
    add("listOrTwo", s("A, B"), l.listOrTwo(s("A"), s("B")));
    add("listOrMany", s("A, B; C"), l.listOrMany(s("A") + l.listSeparator() + s("B"), s("C")));

    const std::pair<const char*, QString (AppLocalizations::*)() const> names[] = {
        {"techniqueElimination", &AppLocalizations::techniqueElimination},
        {"techniqueHiddenSingle", &AppLocalizations::techniqueHiddenSingle},
        {"techniqueLockedCandNakedPair", &AppLocalizations::techniqueLockedCandNakedPair},
        {"techniqueHiddenNakedTripleQuad", &AppLocalizations::techniqueHiddenNakedTripleQuad},
        {"techniqueDoubleRestriction", &AppLocalizations::techniqueDoubleRestriction},
        {"techniqueAlmostLockedSet", &AppLocalizations::techniqueAlmostLockedSet},
        {"techniqueSingleDigitFish", &AppLocalizations::techniqueSingleDigitFish},
        {"techniqueXWing", &AppLocalizations::techniqueXWing},
        {"techniqueSwordfish", &AppLocalizations::techniqueSwordfish},
        {"techniqueJellyfish", &AppLocalizations::techniqueJellyfish},
        {"techniqueXChain", &AppLocalizations::techniqueXChain},
        {"techniqueXYChain", &AppLocalizations::techniqueXYChain},
        {"techniqueXYWingOrXYZWing", &AppLocalizations::techniqueXYWingOrXYZWing},
        {"techniqueXYWing", &AppLocalizations::techniqueXYWing},
        {"techniqueXYZWing", &AppLocalizations::techniqueXYZWing},
        {"techniqueFrankenXWing", &AppLocalizations::techniqueFrankenXWing},
        {"techniqueFrankenFish", &AppLocalizations::techniqueFrankenFish},
        {"techniqueFinnedFish", &AppLocalizations::techniqueFinnedFish},
        {"techniqueDoubleFinnedFish", &AppLocalizations::techniqueDoubleFinnedFish},
        {"techniqueAlsXzSingle", &AppLocalizations::techniqueAlsXzSingle},
        {"techniqueAlsXzDouble", &AppLocalizations::techniqueAlsXzDouble},
        {"techniqueAlsXyWingSingle", &AppLocalizations::techniqueAlsXyWingSingle},
        {"techniqueAlsXyWingDouble", &AppLocalizations::techniqueAlsXyWingDouble},
        {"techniqueMutantFish", &AppLocalizations::techniqueMutantFish},
        {"techniqueChains", &AppLocalizations::techniqueChains},
        {"techniqueCellForcingNet", &AppLocalizations::techniqueCellForcingNet},
        {"techniqueBruteForce", &AppLocalizations::techniqueBruteForce},
        {"techniqueGivenClue", &AppLocalizations::techniqueGivenClue},
        {"techniqueFullHouse", &AppLocalizations::techniqueFullHouse},
        {"techniqueNakedSingle", &AppLocalizations::techniqueNakedSingle},
        {"techniqueHiddenSingleBox", &AppLocalizations::techniqueHiddenSingleBox},
        {"techniqueHiddenSingleGroup", &AppLocalizations::techniqueHiddenSingleGroup},
        {"techniqueHiddenSingleLine", &AppLocalizations::techniqueHiddenSingleLine},
        {"techniqueLockedCandPointing", &AppLocalizations::techniqueLockedCandPointing},
        {"techniqueLockedCandClaiming", &AppLocalizations::techniqueLockedCandClaiming},
        {"techniqueNakedPair", &AppLocalizations::techniqueNakedPair},
        {"techniqueNakedTriple", &AppLocalizations::techniqueNakedTriple},
        {"techniqueNakedQuad", &AppLocalizations::techniqueNakedQuad},
        {"techniqueHiddenPair", &AppLocalizations::techniqueHiddenPair},
        {"techniqueHiddenTriple", &AppLocalizations::techniqueHiddenTriple},
        {"techniqueHiddenQuad", &AppLocalizations::techniqueHiddenQuad},
        {"techniqueSkyscraper", &AppLocalizations::techniqueSkyscraper},
        {"technique2StringKite", &AppLocalizations::technique2StringKite},
        {"techniqueTurbotFish", &AppLocalizations::techniqueTurbotFish},
        {"techniqueEmptyRectangle", &AppLocalizations::techniqueEmptyRectangle},
        {"techniqueFinnedXWing", &AppLocalizations::techniqueFinnedXWing},
        {"techniqueFinnedSwordfish", &AppLocalizations::techniqueFinnedSwordfish},
        {"techniqueFinnedJellyfish", &AppLocalizations::techniqueFinnedJellyfish},
        {"techniqueFrankenSwordfish", &AppLocalizations::techniqueFrankenSwordfish},
        {"techniqueFrankenJellyfish", &AppLocalizations::techniqueFrankenJellyfish},
        {"techniqueWWing", &AppLocalizations::techniqueWWing},
        {"techniqueWXYZWing", &AppLocalizations::techniqueWXYZWing},
        {"techniqueLockedCandCommonPeer", &AppLocalizations::techniqueLockedCandCommonPeer},
        {"techniqueUnknown", &AppLocalizations::techniqueUnknown},
        {"solveLevelElimination", &AppLocalizations::solveLevelElimination},
        {"solveLevelByDigit", &AppLocalizations::solveLevelByDigit},
        {"solveLevelRestriction", &AppLocalizations::solveLevelRestriction},
        {"solveLevelByMultipleDigits", &AppLocalizations::solveLevelByMultipleDigits},
        {"solveLevelDoubleRestriction", &AppLocalizations::solveLevelDoubleRestriction},
        {"solveLevelXWing", &AppLocalizations::solveLevelXWing},
        {"solveLevelSwordfish", &AppLocalizations::solveLevelSwordfish},
        {"solveLevelChains", &AppLocalizations::solveLevelChains},
        {"solveLevelXyXyzWing", &AppLocalizations::solveLevelXyXyzWing},
        {"solveLevelWWing", &AppLocalizations::solveLevelWWing},
        {"solveLevelJellyfish", &AppLocalizations::solveLevelJellyfish},
        {"solveLevelXChain", &AppLocalizations::solveLevelXChain},
        {"solveLevelXyChain", &AppLocalizations::solveLevelXyChain},
        {"solveLevelAls", &AppLocalizations::solveLevelAls},
        {"solveLevelFrankenFish", &AppLocalizations::solveLevelFrankenFish},
        {"solveLevelCellForcingNet", &AppLocalizations::solveLevelCellForcingNet},
        {"solveLevelBruteForce", &AppLocalizations::solveLevelBruteForce},
        {"explainSharedHouses", &AppLocalizations::explainSharedHouses},
        {"explainThisHouse", &AppLocalizations::explainThisHouse},
        {"explainAHouse", &AppLocalizations::explainAHouse},
        {"proseXChainFallback", &AppLocalizations::proseXChainFallback},
        {"proseXYChainFallback", &AppLocalizations::proseXYChainFallback},
        {"proseXYWingFallback", &AppLocalizations::proseXYWingFallback},
        {"proseXYZWingFallback", &AppLocalizations::proseXYZWingFallback},
        {"proseWWingFallback", &AppLocalizations::proseWWingFallback},
        {"proseSharedUnit", &AppLocalizations::proseSharedUnit},
        {"proseAlsXzFallback", &AppLocalizations::proseAlsXzFallback},
        {"proseForcingNetFallback", &AppLocalizations::proseForcingNetFallback},
        {"proseOriginalClue", &AppLocalizations::proseOriginalClue},
        {"proseBruteForce", &AppLocalizations::proseBruteForce},
        {"proseAdvancedDefault", &AppLocalizations::proseAdvancedDefault},
        {"proseFallbackPlaceGeneric", &AppLocalizations::proseFallbackPlaceGeneric},
        {"proseFallbackElimNone", &AppLocalizations::proseFallbackElimNone},
        {"proseGistFish", &AppLocalizations::proseGistFish},
        {"proseGistNakedSubset", &AppLocalizations::proseGistNakedSubset},
        {"proseGistHiddenSubset", &AppLocalizations::proseGistHiddenSubset},
    };
    for (const auto& [key, getter] : names) add(key, {}, (l.*getter)());

    // Explanation steps; each Lead twin right after its twin, with the colour word as marker.
    add("explainWeakLink", c11 + s(", ") + c15 + s(", 7"), l.explainWeakLink(c11, c15, 7));
    add("explainWeakLinkLead", marker + s(", …"), l.explainWeakLinkLead(marker, c11, c15, 7));
    for (const QString& t : houseTypes) {
        add("explainWeakLinkSameHouse", t + s(", 1"), l.explainWeakLinkSameHouse(c11, c15, t, 1, 7));
        add("explainWeakLinkSameHouseLead", t + s(", 1"), l.explainWeakLinkSameHouseLead(marker, c11, c15, t, 1, 7));
    }
    add("explainStrongLink", s("7, ") + c15 + s(", ") + c45, l.explainStrongLink(7, c15, c45));
    add("explainStrongLinkLead", marker + s(", …"), l.explainStrongLinkLead(marker, 7, c15, c45));
    add("explainStrongLinkInHouse", col5 + s(", 7, …"), l.explainStrongLinkInHouse(col5, 7, c15, c45));
    add("explainStrongLinkInHouseLead", marker + s(", …"), l.explainStrongLinkInHouseLead(marker, col5, 7, c15, c45));
    add("explainBivalue", c45 + s(", 2, 7"), l.explainBivalue(c45, 2, 7));
    add("explainBivalueLead", marker + s(", …"), l.explainBivalueLead(marker, c45, 2, 7));
    add("explainChainEnds", c11 + s(", ") + c68 + s(", 7"), l.explainChainEnds(c11, c68, 7));
    for (qint64 n : counts) {
        add("explainChainTargets", QString::number(n), l.explainChainTargets(n, n == 1 ? c29 : threeCells, 7));
        add("explainChainSummary", QString::number(n), l.explainChainSummary(n, 7, c29));
    }
    for (const char* color : {"blue", "red", "green"})
        add("explainArrowColor", s(color), l.explainArrowColor(s(color)));
    for (const QString& size : sizes) {
        add("explainNakedSubset", size + s(", …, ") + row3, l.explainNakedSubset(size, threeCells, row3));
        add("explainHiddenSubset", size + s(", ") + box + s(", …"), l.explainHiddenSubset(size, box, threeCells));
    }
    add("explainNakedSubset", s("3, …, explainSharedHouses"), l.explainNakedSubset(s("3"), threeCells, l.explainSharedHouses()));
    add("explainHiddenSubset", s("3, explainThisHouse, …"), l.explainHiddenSubset(s("3"), l.explainThisHouse(), threeCells));
    for (qint64 n : counts) {
        const QString digits = n == 1 ? s("5") : n == 2 ? twoDigits : threeDigits;
        add("explainNakedSubsetVictim", QString::number(n), l.explainNakedSubsetVictim(n, c68, row3, digits));
        add("explainHiddenSubsetVictim", QString::number(n), l.explainHiddenSubsetVictim(n, c68, digits));
    }
    add("explainNakedSubsetVictim", s("1, explainAHouse"), l.explainNakedSubsetVictim(1, c68, l.explainAHouse(), s("5")));
    add("explainNetSuppose", c45 + s(", 4"), l.explainNetSuppose(c45, 4));
    add("explainNetForced", c68 + s(", 9"), l.explainNetForced(c68, 9));
    add("explainNetContradiction", c29 + s(", 4, ") + c45, l.explainNetContradiction(c29, 4, c45));
    add("explainNetSummary", s("4, ") + c45 + s(", ") + c29, l.explainNetSummary(4, c45, c29));
    for (const QString& k : boxKinds) {
        add("explainEmptyRectangleBox", k, l.explainEmptyRectangleBox(k, 6, row3, col5));
        add("explainEmptyRectangleIndirect", k, l.explainEmptyRectangleIndirect(k, c15, 6, row3, c29));
    }
    add("explainEmptyRectangleLink", s("6, ") + c15 + s(", ") + c68, l.explainEmptyRectangleLink(6, c15, c68));
    add("explainEmptyRectangleLinkLead", marker + s(", …"), l.explainEmptyRectangleLinkLead(marker, 6, c15, c68));
    add("explainEmptyRectangleDirect", c68 + s(", ") + c29 + s(", 6"), l.explainEmptyRectangleDirect(c68, c29, 6));
    add("explainEmptyRectangleConclusion", s("6, ") + c29, l.explainEmptyRectangleConclusion(6, c29));
    add("explainEmptyRectangleSummary", c15 + s(", ") + c68 + s(", 6, ") + c29, l.explainEmptyRectangleSummary(c15, c68, 6, c29));

    // Technique prose.
    add("proseNakedSingle", orHouses + s(", ") + c45 + s(", 6"), l.proseNakedSingle(orHouses, c45, 6));
    add("proseHiddenSingle", row3 + s(", 6, ") + c45, l.proseHiddenSingle(row3, 6, c45));
    add("proseFullHouse", box + s(", 2"), l.proseFullHouse(box, 2));
    add("proseLockedCandPointing", box + s(", 4, ") + row3, l.proseLockedCandPointing(box, 4, row3));
    for (const QString& k : boxKinds) {
        const QString b = k == s("group") ? group : box;
        add("proseLockedCandClaiming", row3 + s(", 4, ") + b + s(", ") + k, l.proseLockedCandClaiming(row3, 4, b, k));
        add("proseFinnedFish", s("2, …, ") + k, l.proseFinnedFish(s("2"), 5, baseLines, coverLines, k, c29));
        add("proseFinnedFishFallback", k, l.proseFinnedFishFallback(k));
        add("proseEmptyRectangle", k, l.proseEmptyRectangle(6, b, row3, col5, k, c29));
        add("proseEmptyRectangleFallback", k, l.proseEmptyRectangleFallback(k));
        add("proseGistLockedPointing", k, l.proseGistLockedPointing(k));
        add("proseGistLockedClaiming", k, l.proseGistLockedClaiming(k));
        add("proseGistLockedCommonPeer", k, l.proseGistLockedCommonPeer(k));
    }
    add("proseLockedCandCommonPeer", row3 + s(", 4, ") + c68, l.proseLockedCandCommonPeer(row3, 4, c68));
    add("proseNakedPair", row3 + s(", ") + andHouses, l.proseNakedPair(row3, andHouses));
    for (const QString& size : sizes) {
        add("proseNakedTupleK", size, l.proseNakedTupleK(size, row3, andHouses));
        add("proseFishGeneric", size + s(", column, row"), l.proseFishGeneric(5, baseLines, coverLines, size, s("column"), s("row")));
        add("proseFishFallback", size, l.proseFishFallback(size));
        add("proseFinnedFish", size, l.proseFinnedFish(size, 5, baseLines, coverLines, s("box"), c29));
        add("proseHiddenTupleK", size, l.proseHiddenTupleK(size, col5));
    }
    add("proseFishGeneric", s("3, row, column"), l.proseFishGeneric(5, coverLines, baseLines, s("3"), s("row"), s("column")));
    for (const QString& k : kinds)
        add("proseXWing", k, k == s("column") ? l.proseXWing(5, row3, row7, col2, col5, k)
                                              : l.proseXWing(5, col2, col5, row3, row7, k));
    add("proseHiddenPair", col5, l.proseHiddenPair(col5));
    for (qint64 n : counts) {
        add("proseXChain", QString::number(n), l.proseXChain(4, n, c11, c68));
        add("proseXYChain", QString::number(n), l.proseXYChain(4, n, c11, c68));
    }
    add("proseXYWingNamed", s("…"), l.proseXYWingNamed(3, c45, c15, c68, c11));
    add("proseXYWing", s("3, ") + c11, l.proseXYWing(3, c11));
    add("proseXYZWingNamed", s("…"), l.proseXYZWingNamed(3, c45, c15, c68, c11));
    add("proseXYZWing", s("3, ") + c11, l.proseXYZWing(3, c11));
    add("proseWWingNamed", s("…"), l.proseWWingNamed(3, c15, c68, col5, c11));
    add("proseWWing", s("3, proseSharedUnit, ") + c11, l.proseWWing(3, l.proseSharedUnit(), c11));
    add("proseAlsXz", s("8, ") + c29, l.proseAlsXz(8, c29));
    add("proseForcingNet", s("1, ") + c45, l.proseForcingNet(1, c45));
    add("proseFallbackPlace", s("1, ") + c45, l.proseFallbackPlace(1, c45));
    for (qint64 n : counts) {
        add("proseFallbackElim", s("proseGistFish, ") + QString::number(n), l.proseFallbackElim(l.proseGistFish(), n));
        add("proseFallbackElimGeneric", QString::number(n), l.proseFallbackElimGeneric(n));
    }
    return out;
}

QString lowerFirst(const QString& t) { return t.isEmpty() ? t : t.left(1).toLower() + t.mid(1); }

// French wants a no-break space before ":", ";", "?" and "!" (a clock time's or a
// link's colon aside); Japanese wants full-width punctuation, so ASCII punctuation
// may only stand inside Latin words, numbers, file names and links.
void checkTypography(const char* lang, const Rendered& r, bool screen) {
    const std::string where = std::string(lang) + " " + r.label.toStdString();
    EXPECT_FALSE(r.text.isEmpty()) << where;
    EXPECT_FALSE(r.text.contains(u'{') || r.text.contains(u'}')) << where;
    // The region status of the grid editor spaces its two counts apart on purpose.
    if (!r.label.startsWith(u"editableGridRegionStatus")) EXPECT_FALSE(r.text.contains(u"  ")) << where;
    if (QByteArray(lang) == "fr") {
        static const QRegularExpression punctuation(QStringLiteral("[:;?!]"));
        for (qsizetype i = r.text.indexOf(punctuation); i >= 0; i = r.text.indexOf(punctuation, i + 1)) {
            if (r.text.mid(i, 3) == u"://") continue;
            if (i > 0 && i + 1 < r.text.size() && r.text[i - 1].isDigit() && r.text[i + 1].isDigit()) continue;
            EXPECT_TRUE(i > 0 && r.text[i - 1] == QChar(0x00A0)) << where;
        }
    }
    if (QByteArray(lang) == "ja") {
        static const QRegularExpression ascii(QStringLiteral("[,.:;()!?]"));
        static const QRegularExpression latinWords(QStringLiteral("\\.?[A-Za-z0-9]+(?:[./:+-]+[A-Za-z0-9]+)*(?:://)?"));
        QString text = r.text;
        if (screen) text.remove(latinWords);
        EXPECT_FALSE(text.contains(ascii)) << where;
    }
}

}  // namespace

TEST(HintTexts, ReviewFileAndNotation) {
    QFile file(QStringLiteral(L10N_REVIEW_PATH));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) << L10N_REVIEW_PATH;
    QTextStream review(&file);
    review << "Messages of every language, rendered with sample arguments (written by app_tests).\n";
    for (const char* lang : kLanguages) {
        auto l = catalogue(lang);
        review << "\n=== " << lang << " (" << l->languageName() << ") ===\n";
        review << "\n--- hint card, explanations and technique prose ---\n";
        for (const Rendered& r : renderAll(*l)) {
            review << r.label << "\n    " << r.text << "\n";
            checkTypography(lang, r, false);
        }
        review << "\n--- screens ---\n";
        for (const Rendered& r : l10ntest::renderScreenTexts(*l)) {
            review << r.label << "\n    " << r.text << "\n";
            checkTypography(lang, r, true);
        }
    }
    review.flush();
    EXPECT_EQ(file.error(), QFileDevice::NoError);
}

// A Lead text is the marker, the language's separator and the twin's text with a
// lower-case first letter (a text that opens with a cell name keeps it as it is).
TEST(HintTexts, LeadTextsFollowTheirTwins) {
    const std::pair<const char*, const char*> separators[] = {
        {"en", " — "}, {"de", " – "}, {"es", ": "}, {"fr", " — "}, {"ja", "："}, {"uk", " — "}};
    const QString m = QStringLiteral("@MARK@");
    for (const auto& [lang, sep] : separators) {
        auto l = catalogue(lang);
        const QString a = l->cellLabel(1, 1), b = l->cellLabel(1, 5), house = l->hintHouse(s("row"), 1);
        const std::pair<QString, QString> pairs[] = {
            {l->explainWeakLink(a, b, 7), l->explainWeakLinkLead(m, a, b, 7)},
            {l->explainWeakLinkSameHouse(a, b, s("row"), 1, 7), l->explainWeakLinkSameHouseLead(m, a, b, s("row"), 1, 7)},
            {l->explainWeakLinkSameHouse(a, b, s("box"), 1, 7), l->explainWeakLinkSameHouseLead(m, a, b, s("box"), 1, 7)},
            {l->explainStrongLink(7, a, b), l->explainStrongLinkLead(m, 7, a, b)},
            {l->explainStrongLinkInHouse(house, 7, a, b), l->explainStrongLinkInHouseLead(m, house, 7, a, b)},
            {l->explainBivalue(a, 2, 7), l->explainBivalueLead(m, a, 2, 7)},
            {l->explainEmptyRectangleLink(7, a, b), l->explainEmptyRectangleLinkLead(m, 7, a, b)},
        };
        for (const auto& [twin, lead] : pairs) {
            const QString rest = twin.startsWith(a) ? twin : lowerFirst(twin);
            EXPECT_EQ(lead, m + u8(sep) + rest) << lang;
            EXPECT_EQ(lead.count(m), 1) << lang;
        }
    }
    auto en = catalogue("en");
    // The hidden single keeps its given wording word for word.
    EXPECT_EQ(en->proseHiddenSingle(s("row 2"), 3, s("r2c5")),
              u8("Within row 2, the digit 3 can only go in r2c5: every other empty cell of row 2 sees a 3 already "
                 "placed, or has lost 3 as a candidate in an earlier step."));
    EXPECT_EQ(en->explainWeakLinkLead(s("M"), en->cellLabel(1, 1), en->cellLabel(1, 5), 7),
              s("M — r1c1 and r1c5 can not both be 7."));
    auto ja = catalogue("ja");
    EXPECT_EQ(ja->explainWeakLinkLead(s("M"), ja->cellLabel(1, 1), ja->cellLabel(1, 5), 7),
              u8("M：R1C1とR1C5の両方が7になることはありません。"));
}

TEST(HintTexts, PluralFormsOfTheExplanationSteps) {
    for (const char* lang : kLanguages) {
        auto l = catalogue(lang);
        const bool uk = QByteArray(lang) == "uk";
        auto hidden = [&](qint64 n) { return l->explainHiddenSubsetVictim(n, s("C"), s("D")); };
        // 2 takes the two form everywhere, Japanese included; 3 other, or few in Ukrainian.
        EXPECT_NE(hidden(2), hidden(3)) << lang;
        EXPECT_NE(hidden(2), hidden(1)) << lang;
        EXPECT_NE(hidden(1), hidden(3)) << lang;
        EXPECT_EQ(hidden(3), hidden(uk ? 23 : 7)) << lang;
        // The summary names the first cleared cell for one cell and counts cells otherwise.
        const QString cell = l->cellLabel(2, 9);
        EXPECT_TRUE(l->explainChainSummary(1, 7, cell).contains(cell)) << lang;
        EXPECT_NE(l->explainChainSummary(1, 7, cell), l->explainChainSummary(2, 7, cell)) << lang;
        EXPECT_FALSE(l->explainChainSummary(2, 7, cell).contains(cell)) << lang;
        EXPECT_TRUE(l->explainChainSummary(2, 7, cell).contains(u'2')) << lang;
        if (uk) EXPECT_NE(l->explainChainSummary(2, 7, cell), l->explainChainSummary(5, 7, cell));
    }
    auto en = catalogue("en");
    EXPECT_EQ(en->explainHiddenSubsetVictim(2, s("r1c1"), s("3 and 8")),
              s("r1c1 must hold one of the set's digits, so its other candidates, 3 and 8, both leave it."));
    EXPECT_EQ(en->explainNakedSubsetVictim(1, s("C"), s("H"), s("D")), en->explainNakedSubsetVictim(4, s("C"), s("H"), s("D")));
    EXPECT_EQ(en->explainChainSummary(3, 7, s("r1c1")),
              s("One end of the chain must be 7; 3 cells see both ends, so 7 can not go there."));
    auto ja = catalogue("ja");
    EXPECT_EQ(ja->explainChainSummary(1, 7, s("R2C9")),
              u8("チェーンの端のどちらかが7になります。R2C9は両端を見ているので、そこに7は入りません。"));
    auto uk = catalogue("uk");
    EXPECT_EQ(uk->explainHiddenSubsetVictim(2, s("C"), s("D")),
              u8("Клітинка C мусить містити одну з цифр набору, тож обидва її інші кандидати, D, вилучаються."));
}

TEST(HintTexts, SelectsOfTheExplanationSteps) {
    for (const char* lang : kLanguages) {
        auto l = catalogue(lang);
        EXPECT_EQ(l->explainArrowColor(s("green")), l->explainArrowColor(s("red"))) << lang;
        EXPECT_EQ(l->explainArrowColor(QString()), l->explainArrowColor(s("red"))) << lang;
        EXPECT_NE(l->explainArrowColor(s("blue")), l->explainArrowColor(s("red"))) << lang;
        // The house number is written for rows and columns only.
        EXPECT_EQ(l->explainWeakLinkSameHouse(s("A"), s("B"), s("box"), 3, 7),
                  l->explainWeakLinkSameHouse(s("A"), s("B"), s("box"), 8, 7)) << lang;
        EXPECT_TRUE(l->explainWeakLinkSameHouse(s("A"), s("B"), s("row"), 8, 7).contains(u'8')) << lang;
        EXPECT_TRUE(l->explainWeakLinkSameHouse(s("A"), s("B"), s("column"), 8, 7).contains(u'8')) << lang;
        EXPECT_EQ(l->explainWeakLinkSameHouse(s("A"), s("B"), s("nowhere"), 8, 7),
                  l->explainWeakLinkSameHouse(s("A"), s("B"), s("Row"), 8, 7)) << lang;
        EXPECT_NE(l->explainEmptyRectangleBox(s("group"), 6, s("L1"), s("L2")),
                  l->explainEmptyRectangleBox(s("box"), 6, s("L1"), s("L2"))) << lang;
        EXPECT_EQ(l->explainEmptyRectangleBox(s("x"), 6, s("L1"), s("L2")),
                  l->explainEmptyRectangleBox(s("box"), 6, s("L1"), s("L2"))) << lang;
        EXPECT_TRUE(l->explainNakedSubset(s("7"), s("C"), s("H")).contains(u'7')) << lang;
        EXPECT_TRUE(l->explainHiddenSubset(s("7"), s("H"), s("C")).contains(u'7')) << lang;
    }
    auto en = catalogue("en");
    EXPECT_EQ(en->explainWeakLinkSameHouse(s("r1c1"), s("r1c5"), s("x"), 1, 7),
              s("r1c1 and r1c5 (same house) can not both be 7."));
    EXPECT_EQ(en->explainWeakLinkSameHouse(s("r1c1"), s("r1c5"), s("row"), 1, 7),
              s("r1c1 and r1c5 (same row 1) can not both be 7."));
}

TEST(HintTexts, ChainProseCountsOnlyInflectInUkrainian) {
    for (const char* lang : kLanguages) {
        auto l = catalogue(lang);
        if (QByteArray(lang) == "uk") continue;
        // The number is inserted as it is: 5 and 1 give the same words.
        for (auto prose : {&AppLocalizations::proseXChain, &AppLocalizations::proseXYChain})
            EXPECT_EQ(((*l).*prose)(4, 5, s("S"), s("E")).replace(u'5', u'1'), ((*l).*prose)(4, 1, s("S"), s("E"))) << lang;
    }
    auto en = catalogue("en");
    EXPECT_TRUE(en->proseXChain(4, 5, s("r1c1"), s("r6c8")).startsWith(s("An X-Chain on digit 4 links 5 cells from r1c1 to r6c8,")));
    auto uk = catalogue("uk");
    const std::pair<qint64, const char*> words[] = {{1, "1\u00a0клітинку"}, {2, "2\u00a0клітинки"}, {5, "5\u00a0клітинок"},
                                                    {11, "11\u00a0клітинок"}, {21, "21\u00a0клітинку"}, {22, "22\u00a0клітинки"}};
    for (const auto& [n, w] : words) {
        EXPECT_TRUE(uk->proseXChain(4, n, s("S"), s("E")).contains(u8("з’єднує ") + u8(w) + u8(" від S до E"))) << n;
        EXPECT_TRUE(uk->proseXYChain(4, n, s("S"), s("E")).contains(u8("через ") + u8(w) + u8(" з двома"))) << n;
    }
}

TEST(HintTexts, TechniqueProseChoices) {
    auto en = catalogue("en");
    EXPECT_TRUE(en->proseFishFallback(s("3")).startsWith(s("A Swordfish on a single digit: in three base rows")));
    EXPECT_TRUE(en->proseFishFallback(s("4")).startsWith(s("A Jellyfish on a single digit: in four base rows")));
    EXPECT_TRUE(en->proseFishFallback(s("6")).startsWith(s("A 6-fish on a single digit: in 6 base rows")));
    EXPECT_TRUE(en->proseFinnedFish(s("2"), 5, s("B"), s("C"), s("box"), s("T")).startsWith(s("A finned two-fish on 5:")));
    EXPECT_TRUE(en->proseFishGeneric(5, s("B"), s("C"), s("2"), s("column"), s("row")).contains(s("Those 2 rows each need 5")));
    EXPECT_EQ(en->proseXWing(5, s("row 1"), s("row 7"), s("column 2"), s("column 5"), s("column")),
              s("For digit 5, row 1 and row 7 each have only two places for it, one in column 2 and one in column 5. "
                "Those two rows each need 5 once, in different columns, so column 2 and column 5 each get their 5 from them. "
                "That eliminates 5 from those two columns in every other row."));
    EXPECT_TRUE(en->proseXWing(5, s("a"), s("b"), s("c"), s("d"), s("row")).contains(s("Those two columns each need 5 once, in different rows")));
    EXPECT_EQ(en->proseFinnedFishFallback(s("group")),
              s("A near-fish with extra \"fin\" cells in one group; the elimination only applies where the fin's group also restricts the digit."));
    EXPECT_EQ(en->proseFallbackElim(s("G."), 1), s("G. Here it clears one candidate listed above."));
    EXPECT_EQ(en->proseFallbackElim(s("G."), 3), s("G. Here it clears the 3 candidates listed above."));
    EXPECT_TRUE(en->proseNakedTupleK(s("5"), s("H"), s("Hs"))
                    .startsWith(s("A naked 5 in H: 5 cells share only 5 candidates between them. Those 5 digits")));
    auto ja = catalogue("ja");
    EXPECT_EQ(ja->proseFallbackElim(s("G。"), 1), ja->proseFallbackElim(s("G。"), 3).replace(u'3', u'1'));

    const QString latin[] = {s("W-Wing"), s("XY-Wing"), s("XYZ-Wing")};
    for (const char* lang : kLanguages) {
        auto l = catalogue(lang);
        const QString t = s("T");
        const QString wings[3][3] = {
            {l->proseWWingNamed(3, s("A"), s("B"), s("H"), t), l->proseWWing(3, s("H"), t), {}},
            {l->proseXYWingNamed(3, s("P"), s("A"), s("B"), t), l->proseXYWing(3, t), l->proseXYWingFallback()},
            {l->proseXYZWingNamed(3, s("P"), s("A"), s("B"), t), l->proseXYZWing(3, t), l->proseXYZWingFallback()},
        };
        for (int i = 0; i < 3; ++i)
            for (const QString& text : wings[i])
                if (!text.isEmpty()) EXPECT_TRUE(text.contains(latin[i])) << lang << " " << text.toStdString();
        EXPECT_FALSE(l->proseWWingFallback().contains(s("Wing"))) << lang;
        EXPECT_TRUE(l->proseFinnedFish(s("2"), 5, s("B"), s("C"), s("group"), t) !=
                    l->proseFinnedFish(s("2"), 5, s("B"), s("C"), s("box"), t)) << lang;
        EXPECT_TRUE(l->proseHiddenTupleK(s("7"), s("H")).contains(u'7')) << lang;
        EXPECT_TRUE(l->proseFishGeneric(5, s("B"), s("C"), s("7"), s("row"), s("row")).contains(u'7')) << lang;
    }
}

TEST(HintTexts, HintCardListsAndNames) {
    auto en = catalogue("en");
    EXPECT_EQ(en->hintEraseNCandidate(1), s("Erase 1 candidate"));
    EXPECT_EQ(en->hintEraseNCandidate(3), s("Erase 3 candidates"));
    EXPECT_EQ(en->hintHouse(s("row"), 3), s("row 3"));
    EXPECT_EQ(en->hintHouse(s("box"), 3), en->hintHouse(s("box"), 9));
    EXPECT_EQ(en->hintHouse(s("nowhere"), 3), s("this house"));
    EXPECT_EQ(en->listOrMany(en->hintHouse(s("row"), 5) + en->listSeparator() + en->hintHouse(s("column"), 5),
                             en->hintHouse(s("box"), 1)),
              s("row 5, column 5, or this box"));
    auto de = catalogue("de");
    EXPECT_EQ(de->listOrMany(de->hintHouse(s("row"), 5) + de->listSeparator() + de->hintHouse(s("column"), 5),
                             de->hintHouse(s("box"), 1)),
              u8("Zeile 5, Spalte 5 oder diesem Block"));
    EXPECT_EQ(de->hintAndMore(s("W"), 1), u8("W streichen (+1 weiterer)"));
    EXPECT_EQ(de->hintAndMore(s("W"), 2), u8("W streichen (+2 weitere)"));
    EXPECT_EQ(catalogue("fr")->hintAndMore(s("W"), 1), u8("Effacer W (+1 autre)"));
    EXPECT_EQ(catalogue("ja")->hintEraseNCandidate(1), u8("候補を1個消す"));
    auto uk = catalogue("uk");
    EXPECT_EQ(uk->hintEraseNCandidate(21), u8("Викреслити 21\u00a0кандидата"));
    EXPECT_EQ(uk->hintEraseNCandidate(22), u8("Викреслити 22\u00a0кандидатів"));
    EXPECT_EQ(en->techniqueCellForcingNet(), s("Cell Forcing Net"));
    EXPECT_EQ(en->solveLevelCellForcingNet(), s("Forcing Net"));

    for (const char* lang : kLanguages) {
        auto l = catalogue(lang);
        EXPECT_EQ(l->techniqueXWing(), s("X-Wing")) << lang;
        EXPECT_EQ(l->solveLevelXWing(), s("X-Wing")) << lang;
        EXPECT_EQ(l->techniqueXYWing(), s("XY-Wing")) << lang;
        EXPECT_EQ(l->techniqueXYZWing(), s("XYZ-Wing")) << lang;
        EXPECT_EQ(l->techniqueWWing(), s("W-Wing")) << lang;
        EXPECT_EQ(l->solveLevelWWing(), s("W-Wing")) << lang;
        EXPECT_EQ(l->techniqueWXYZWing(), s("WXYZ-Wing")) << lang;
        EXPECT_EQ(l->solveLevelAls(), s("ALS")) << lang;
        EXPECT_EQ(l->techniqueSwordfish(), l->solveLevelSwordfish()) << lang;
        EXPECT_EQ(l->techniqueBruteForce(), l->solveLevelBruteForce()) << lang;
        EXPECT_EQ(l->listAndMany(s("A, B"), s("C")), l->listAndTwo(s("A, B"), s("C"))) << lang;
        if (QByteArray(lang) != "en") {
            EXPECT_EQ(l->techniqueHiddenNakedTripleQuad(), l->solveLevelByMultipleDigits()) << lang;
            EXPECT_EQ(l->techniqueLockedCandNakedPair(), l->solveLevelRestriction()) << lang;
        }
    }
}

// Findings of the native-speaker review, pinned so they do not come back.
TEST(HintTexts, ReviewedWording) {
    const QString c11 = s("C1"), c15 = s("C2"), c45 = s("C3");
    // Ukrainian "one" also covers 21: only an exact 1 names the single cell.
    auto uk = catalogue("uk");
    const QString cells = uk->listAndMany(c11 + uk->listSeparator() + c15, c45);
    EXPECT_TRUE(uk->explainChainTargets(1, c11, 7).startsWith(u8("Клітинка C1 бачить"))) << uk->explainChainTargets(1, c11, 7).toStdString();
    EXPECT_TRUE(uk->explainChainTargets(21, cells, 7).startsWith(u8("Клітинки C1, C2 та C3 бачать")));
    EXPECT_TRUE(uk->explainChainSummary(1, 7, c11).contains(u8("клітинка C1 бачить")));
    EXPECT_TRUE(uk->explainChainSummary(21, 7, c11).contains(u8("21\u00a0клітинка бачить")));
    EXPECT_FALSE(uk->explainChainSummary(21, 7, c11).contains(c11));
    EXPECT_TRUE(uk->explainChainSummary(22, 7, c11).contains(u8("22\u00a0клітинки бачать")));

    // "Some house" is any house, not a shared one.
    const std::pair<const char*, const char*> notShared[] = {
        {"de", "gemeinsam"}, {"es", "común"}, {"fr", "commun"}, {"ja", "共通"}, {"uk", "спільн"}};
    for (const auto& [lang, word] : notShared) {
        auto l = catalogue(lang);
        EXPECT_FALSE(l->proseSharedUnit().contains(u8(word))) << lang;
        EXPECT_FALSE(l->explainAHouse().contains(u8(word))) << lang;
    }
    // Technique and level names the catalogue takes as given, English words
    // kept where they are given so; the editor's erase key and the hint
    // card's clear button share one word.
    const struct {
        const char* lang;
        QString (AppLocalizations::*key)() const;
        const char* text;
    } given[] = {
        {"de", &AppLocalizations::techniqueCellForcingNet, "Forcing Net (Feld)"},
        {"de", &AppLocalizations::solveLevelCellForcingNet, "Forcing Net"},
        {"de", &AppLocalizations::solveLevelBruteForce, "Brute Force"},
        {"de", &AppLocalizations::techniqueBruteForce, "Brute Force"},
        {"de", &AppLocalizations::techniqueLockedCandPointing, "Gesperrte Kandidaten (Pointing)"},
        {"de", &AppLocalizations::techniqueLockedCandClaiming, "Gesperrte Kandidaten (Claiming)"},
        {"de", &AppLocalizations::editableGridErase, "Leeren"},
        {"es", &AppLocalizations::techniqueCellForcingNet, "Red forzada de casilla"},
        {"es", &AppLocalizations::solveLevelCellForcingNet, "Red forzada"},
        {"fr", &AppLocalizations::techniqueCellForcingNet, "Filet forçant une case"},
        {"fr", &AppLocalizations::solveLevelCellForcingNet, "Filet forçant"},
        {"ja", &AppLocalizations::techniqueCellForcingNet, "マスのフォーシングネット"},
        {"ja", &AppLocalizations::solveLevelCellForcingNet, "フォーシングネット"},
        {"ja", &AppLocalizations::techniqueAlmostLockedSet, "ALS"},
        {"uk", &AppLocalizations::techniqueCellForcingNet, "Forcing Net (від клітинки)"},
        {"uk", &AppLocalizations::solveLevelCellForcingNet, "Forcing Net"},
        {"uk", &AppLocalizations::editableGridErase, "Очистити"},
    };
    for (const auto& g : given) EXPECT_EQ((catalogue(g.lang).get()->*g.key)(), u8(g.text)) << g.lang << " " << g.text;
    for (const char* lang : {"de", "es", "fr", "ja", "uk"}) {
        auto l = catalogue(lang);
        EXPECT_EQ(l->editableGridErase(), l->hintClearIt()) << lang;
        EXPECT_NE(l->techniqueLockedCandPointing(), l->techniqueLockedCandClaiming()) << lang;
    }
    // French repeats "de" before each listed item, so lists follow "dans" instead.
    auto fr = catalogue("fr");
    const QString lines = fr->listAndMany(fr->hintHouse(s("row"), 3) + fr->listSeparator() + fr->hintHouse(s("row"), 5),
                                          fr->hintHouse(s("row"), 7));
    const QString covers = fr->listAndTwo(fr->hintHouse(s("column"), 2), fr->hintHouse(s("column"), 5));
    for (const QString& text : {fr->proseFishGeneric(5, lines, covers, s("3"), s("column"), s("row")),
                                fr->proseFinnedFish(s("3"), 5, lines, covers, s("box"), s("T"))})
        for (const QString& list : {lines, covers})
            EXPECT_FALSE(text.contains(s("de ") + list) || text.contains(s("des ") + list)) << text.toStdString();
    // Houses listed after a preposition repeat it in French, and only there.
    const QStringList two = {fr->hintHouse(s("row"), 9), fr->hintHouse(s("box"), 1)};
    EXPECT_TRUE(fr->proseNakedPair(two[0], housesAfterIn(*fr, two)).endsWith(u8("situées dans la ligne 9 et dans ce bloc.")));
    EXPECT_TRUE(fr->proseNakedTupleK(s("3"), two[0], housesAfterIn(*fr, two)).contains(u8("situées dans la ligne 9 et dans ce bloc.")));
    EXPECT_TRUE(fr->explainNakedSubset(s("2"), s("A et B"), housesAfterOf(*fr, two)).contains(u8("du reste de la ligne 9 et de ce bloc.")));
    EXPECT_TRUE(fr->explainNakedSubset(s("2"), s("A et B"), housesAfterOf(*fr, {two[0]})).contains(u8("du reste de la ligne 9.")));
    auto en = catalogue("en");
    EXPECT_TRUE(en->proseNakedPair(s("row 9"), housesAfterIn(*en, {s("row 9"), s("this box")})).endsWith(u8("in row 9 and this box.")));
    EXPECT_EQ(fr->explainWeakLinkSameHouse(s("A"), s("B"), s("row"), 1, 7),
              u8("A et B (toutes deux dans la ligne 1) ne peuvent pas contenir toutes les deux le 7."));
    EXPECT_EQ(fr->hintShowMe(), u8("Me montrer"));
    EXPECT_FALSE(fr->proseFinnedFish(s("2"), 5, lines, covers, s("box"), s("T")).contains(u8("nageoires ")));
    // The German claiming prose as given: the box kind before the box, then again.
    EXPECT_EQ(catalogue("de")->proseLockedCandClaiming(s("Zeile 3"), 4, s("diesem Block"), s("box")),
              u8("In Zeile 3 liegen alle Kandidaten für die 4 innerhalb eines einzigen Blocks, nämlich in diesem Block. "
                 "Wo die 4 in Zeile 3 auch steht, sie liegt also in diesem Block und kann deshalb sonst nirgends in "
                 "diesem Block stehen."));
    EXPECT_EQ(catalogue("ja")->explainNakedSubsetVictim(1, s("R6C8"), s("3行目"), s("5")),
              u8("R6C8はこの組と同じく、3行目にあるので、5はそこに入りません。"));
    EXPECT_EQ(catalogue("es")->editableGridBoxes(), u8("Bloques"));
    EXPECT_EQ(catalogue("es")->savedCountLabel(3), u8("3 partidas guardadas"));
    EXPECT_EQ(catalogue("uk")->techniqueElimination(), u8("Вилучення"));
}

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "hints/HintExplanation.h"
#include "hints/HintLabels.h"
#include "hints/TechniqueProse.h"
#include "hints_fixture_positions.h"
#include "../../tools/solve_corpus/text_check.h"
#include "game/HintComputation.h"
#include "l10n_test_helpers.h"

using namespace hints_test;
using l10ntest::catalogue;

namespace {

HintHouse H(HintHouseType t, int i) { return {t, i}; }
constexpr auto kRow = HintHouseType::row;
constexpr auto kCol = HintHouseType::col;
constexpr auto kBox = HintHouseType::box;
constexpr auto kDiag = HintHouseType::diagonal;
constexpr auto kSquare = SudokuMapType::square;
constexpr auto kIrregular = SudokuMapType::irregular;

HintStepPtr erase(int cell, int digit) { return std::make_shared<HintStep>(HintStep{{}, {cell, digit}}); }

int squareRegion(int cell) { return BoardGeometry::squareRegionIds()[cell]; }
std::set<int> allDigits(int) { return {1, 2, 3, 4, 5, 6, 7, 8, 9}; }

}  // namespace

TEST(HintsTexts, LabelsOfTechniquesCellsHousesAndLists) {
    const auto en = catalogue("en");
    EXPECT_EQ(techniqueLabel(*en, 32, kSquare), "Hidden Single in a Box");
    EXPECT_EQ(techniqueLabel(*en, 32, kIrregular), "Hidden Single in a Group");
    EXPECT_EQ(techniqueLabel(*en, 15, kSquare), "Unknown technique");
    EXPECT_EQ(techniqueLabel(*en, 28, kSquare), "Unknown technique");
    EXPECT_EQ(techniqueLabel(*en, 53, kSquare), "Locked Candidates (Common Peer)");
    for (const char* lang : l10ntest::kLanguages) EXPECT_EQ(techniqueLabel(*catalogue(lang), 7, kSquare), "X-Wing");
    // Every id's label matches the English display name of the numbering.
    for (int id = -1; id <= 54; ++id)
        EXPECT_EQ(techniqueLabel(*en, id, kSquare), techniqueDisplayName(id, kSquare)) << id;

    EXPECT_EQ(displayCellLabel(*en, 0), "r1c1");
    EXPECT_EQ(displayCellLabel(*en, 8), "r1c9");
    EXPECT_EQ(displayCellLabel(*en, 72), "r9c1");
    EXPECT_EQ(displayCellLabel(*en, 80), "r9c9");

    EXPECT_EQ(houseLabel(*en, H(kRow, 2), kSquare), "row 3");
    EXPECT_EQ(houseLabel(*en, H(kCol, 0), kSquare), "column 1");
    EXPECT_EQ(houseLabel(*en, H(kBox, 4), kSquare), "this box");
    EXPECT_EQ(houseLabel(*en, H(kBox, 4), kIrregular), "this group");
    EXPECT_EQ(houseLabel(*en, H(kDiag, 0), kSquare), "the main diagonal");
    EXPECT_EQ(houseLabel(*en, H(kDiag, 1), kSquare), "the anti-diagonal");
    // A hidden single's title names its house's kind: a diagonal is no row or column.
    HintTechnique single;
    single.atom = 33;
    single.houses = {H(kDiag, 1)};
    EXPECT_EQ(techniqueTitle(*en, single, kSquare), "Hidden Single in a Diagonal");
    EXPECT_EQ(techniqueTitle(*catalogue("de"), single, kSquare), "Versteckter Single in der Diagonale");
    single.houses = {H(kRow, 4)};
    EXPECT_EQ(techniqueTitle(*en, single, kSquare), "Hidden Single in a Line");
    // A W-Wing names its two cells and the digit its house links.
    HintTechnique wwing;
    wwing.atom = 51;
    wwing.houses = {H(kRow, 8)};
    wwing.candidates = {{0, 4}, {0, 8}, {39, 4}, {39, 8}, {72, 8}, {75, 8}};
    auto erase = std::make_shared<HintStep>();
    erase->target = {3, 4};
    wwing.steps = {erase};
    EXPECT_EQ(techniqueProse(*en, wwing, kSquare),
              en->proseWWingLinked(4, "r1c1", "r5c4", 8, "row 9", "r1c4"));
    EXPECT_TRUE(techniqueProse(*en, wwing, kSquare).contains("both hold just 4 and 8. In row 9, 8 has only two places"));
    // A fish's cover lines are read in board order, whatever order the search found them in.
    HintTechnique fish;
    fish.atom = 48;
    fish.houses = {H(kRow, 0), H(kRow, 3), H(kRow, 5), H(kRow, 8)};
    fish.coverHouses = {H(kCol, 1), H(kCol, 0), H(kCol, 4), H(kCol, 8)};
    auto step = std::make_shared<HintStep>();
    step->target = {10, 3};
    fish.steps = {step};
    EXPECT_TRUE(techniqueProse(*en, fish, kSquare).contains("column 1, column 2, column 5, column 9"))
        << techniqueProse(*en, fish, kSquare).toStdString();
    EXPECT_EQ(houseKind(H(kBox, 1), kIrregular), "group");

    EXPECT_EQ(andList(*en, {}), "");
    EXPECT_EQ(andList(*en, {"A"}), "A");
    EXPECT_EQ(andList(*en, {"r1c1", "r1c2"}), "r1c1 and r1c2");
    EXPECT_EQ(andList(*en, {"A", "B", "C"}), "A, B and C");
    EXPECT_EQ(orList(*en, {"A", "B"}), "A or B");
    EXPECT_EQ(orList(*en, {"A", "B", "C"}), "A, B, or C");
}

TEST(HintsTexts, ProseExamplesInEnglish) {
    const auto en = catalogue("en");
    HintTechnique single;
    single.atom = 31;
    single.houses = {H(kRow, 4), H(kCol, 4), H(kBox, 4)};
    single.target = HintCandidate{40, 7};
    // The peers show the eight other digits: placements alone made the single.
    for (int d : {1, 2, 3, 4, 5, 6, 8, 9}) single.candidates.push_back(HintCandidate{d - 1, d});
    EXPECT_EQ(techniqueProse(*en, single, kSquare),
              "Every other digit is already placed somewhere in row 5, column 5, or this box containing r5c5, so 7 "
              "is the only candidate left.");
    // The 9 is nowhere on the board: an earlier erasure took it off the cell.
    single.candidates.pop_back();
    EXPECT_EQ(techniqueProse(*en, single, kSquare),
              "Every other digit is already placed somewhere in row 5, column 5, or this box containing r5c5, or was "
              "erased from r5c5 in an earlier step, so 7 is the only candidate left.");

    HintTechnique pointing;
    pointing.atom = 34;
    pointing.houses = {H(kBox, 0)};
    pointing.coverHouses = {H(kRow, 1)};
    pointing.steps = {erase(13, 4)};
    EXPECT_EQ(techniqueProse(*en, pointing, kSquare),
              "Within this box, every candidate for 4 lies on one line, row 2. Wherever 4 goes in this box, then, it "
              "is on that line, so it can go nowhere else on row 2.");
    EXPECT_TRUE(techniqueProse(*en, pointing, kIrregular).startsWith("Within this group,"));

    HintTechnique fullHouse;
    fullHouse.atom = 30;
    fullHouse.target = HintCandidate{40, 7};
    EXPECT_EQ(techniqueProse(*en, fullHouse, kSquare), "The technique forces 7 into r5c5.");
    fullHouse.target.reset();
    EXPECT_EQ(techniqueProse(*en, fullHouse, kSquare), "A solving technique applies here.");

    HintTechnique xwing;
    xwing.atom = 7;
    xwing.houses = {H(kRow, 1), H(kRow, 5)};
    xwing.coverHouses = {H(kCol, 3)};
    xwing.steps = {erase(3, 2), erase(21, 2), erase(30, 2)};
    EXPECT_EQ(techniqueProse(*en, xwing, kSquare),
              "A digit is boxed into a row/column lattice (a fish), so it can not sit on the crossing lines outside "
              "the pattern. Here it clears the 3 candidates listed above.");

    HintTechnique xy;
    xy.atom = 11;
    xy.steps = {erase(4, 5)};
    xy.chain = {{0, 5}, {0, 8}, {1, 8}, {1, 3}, {2, 3}};
    EXPECT_EQ(techniqueProse(*en, xy, kSquare), en->proseXYChain(5, 3, "r1c1", "r1c3"));
    xy.chain.pop_back();
    EXPECT_EQ(techniqueProse(*en, xy, kSquare), en->proseXYChainFallback());

    HintTechnique xchain;
    xchain.atom = 10;
    xchain.steps = {erase(4, 5)};
    xchain.chain = {{0, 5}, {1, 5}, {10, 5}, {1, 5}};
    EXPECT_EQ(techniqueProse(*en, xchain, kSquare), en->proseXChain(5, 3, "r1c1", "r1c2"));

    HintTechnique odd;
    for (int atom : {54, -1}) {
        odd.atom = atom;
        EXPECT_EQ(techniqueProse(*en, odd, kSquare),
                  "A more advanced technique applies here; no detailed description of it is available yet.");
    }
    HintTechnique generic;
    generic.atom = 2;
    generic.steps = {erase(1, 1), erase(2, 1)};
    EXPECT_EQ(techniqueProse(*en, generic, kSquare), "This step clears the 2 candidates listed above.");
    generic.atom = 3;
    generic.steps.clear();
    EXPECT_EQ(techniqueProse(*en, generic, kSquare), "A candidate-eliminating step applies here.");
}

TEST(HintsTexts, SubsetExplanations) {
    const auto en = catalogue("en");
    HintTechnique pair;
    pair.atom = 36;
    pair.candidates = {{0, 2}, {4, 2}};
    pair.steps = {erase(8, 2)};
    // One erasure is walked through too: the prose alone names no cell of the pair.
    const auto one = buildExplanation(*en, pair, allDigits, squareRegion, kSquare, false);
    ASSERT_EQ(one->steps.size(), 2u);
    EXPECT_TRUE(one->summary.contains("r1c1 and r1c5")) << one->summary.toStdString();
    pair.steps.push_back(erase(8, 7));
    const auto e = buildExplanation(*en, pair, allDigits, squareRegion, kSquare, false);
    EXPECT_EQ(e->summary,
              "Cells r1c1 and r1c5 share only two candidates between them, so those two digits are locked in and "
              "clear from the rest of row 1.");
    ASSERT_EQ(e->steps.size(), 2u);
    EXPECT_TRUE(e->needsShowMe());
    EXPECT_EQ(e->steps[0]->text, e->summary);
    EXPECT_EQ(e->steps[1]->text, "r1c9 is in row 1 with the set, so 2 and 7 can not go there.");
    EXPECT_EQ(e->steps[1]->focus, (std::vector<HintCandidate>{{8, 2}, {8, 7}}));
    EXPECT_TRUE(e->steps[1]->showErasures);
    EXPECT_FALSE(e->steps[0]->showErasures);

    HintTechnique hidden;
    hidden.atom = 39;
    hidden.houses = {};
    hidden.candidates = {{30, 4}, {30, 6}, {31, 4}, {31, 6}};
    hidden.steps = {erase(30, 1), erase(31, 2), erase(31, 9), erase(40, 1), erase(40, 2), erase(40, 3)};
    const auto h = buildExplanation(*en, hidden, allDigits, squareRegion, kSquare, false);
    ASSERT_EQ(h->steps.size(), 4u);
    EXPECT_EQ(h->steps[1]->text, en->explainHiddenSubsetVictim(1, "r4c4", "1"));
    EXPECT_EQ(h->steps[2]->text, en->explainHiddenSubsetVictim(2, "r4c5", "2 and 9"));
    EXPECT_EQ(h->steps[3]->text, en->explainHiddenSubsetVictim(3, "r5c5", "1, 2 and 3"));
}

TEST(HintsTexts, ChainExplanationsColourAndReveal) {
    const auto en = catalogue("en");
    // An X-Chain on 4: r1c2 = r1c7 (row 1 holds 4 only there), - r5c7, = r5c3.
    HintTechnique x;
    x.atom = 42;
    x.chain = {{1, 4}, {6, 4}, {42, 4}, {38, 4}};
    x.steps = {erase(19, 4)};
    auto natural = [](int cell) -> std::set<int> {
        if (cell / 9 == 0 && cell != 1 && cell != 6) return {1};
        return {4};
    };
    for (bool arrows : {false, true}) {
        const auto e = buildExplanation(*en, x, natural, squareRegion, kSquare, arrows);
        ASSERT_EQ(e->steps.size(), 5u);
        const std::vector<int> reveal{1, 2, 3, 3, 3};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(e->steps[i]->revealLinks, reveal[i]) << i;
            EXPECT_EQ(e->steps[i]->showErasures, i == 4) << i;
        }
        EXPECT_EQ(e->steps[0]->text.contains("row 1"), true);  // conjugate in row 1
        if (!arrows) {
            for (const auto& s : e->steps) EXPECT_FALSE(s->linkColor);
            EXPECT_EQ(e->steps[1]->text, en->explainWeakLinkSameHouse("r1c7", "r5c7", "column", 7, 4));
        } else {
            EXPECT_EQ(e->steps[0]->linkColor, LinkColor::blue);
            EXPECT_EQ(e->steps[1]->linkColor, LinkColor::red);
            EXPECT_EQ(e->steps[2]->linkColor, LinkColor::blue);
            EXPECT_FALSE(e->steps[3]->linkColor);
            const auto& w = *e->steps[1];
            EXPECT_EQ(w.text.mid(w.colorStart, w.colorEnd - w.colorStart), "red");
        }
        EXPECT_EQ(e->summary, "One end of the chain must be 4; r3c2 sees both ends, so 4 can not go there.");
    }
    // On an X board a weak link along a diagonal says so, though no house of the
    // card is a diagonal: r1c1 and r5c5 share nothing else.
    HintTechnique diag;
    diag.atom = 42;
    diag.chain = {{9, 4}, {0, 4}, {40, 4}, {49, 4}};
    diag.steps = {erase(36, 4)};
    diag.onX = true;
    const auto along = buildExplanation(*en, diag, natural, squareRegion, kSquare, false);
    ASSERT_GE(along->steps.size(), 2u);
    EXPECT_EQ(along->steps[1]->text, en->explainWeakLinkSameHouse("r1c1", "r5c5", "mainDiagonal", 1, 4));
    diag.onX = false;
    EXPECT_EQ(buildExplanation(*en, diag, natural, squareRegion, kSquare, false)->steps[1]->text,
              en->explainWeakLink("r1c1", "r5c5", 4));
    x.steps = {erase(19, 4), erase(20, 4), erase(19, 4), erase(24, 4)};
    const auto three = buildExplanation(*en, x, natural, squareRegion, kSquare, false);
    EXPECT_EQ(three->summary, "One end of the chain must be 4; 3 cells see both ends, so 4 can not go there.");
    EXPECT_EQ(three->steps.back()->text, en->explainChainTargets(3, "r3c2, r3c3 and r3c7", 4));
    EXPECT_EQ(three->steps.back()->focus.size(), 4u);

    // The weak-link example: same row, arrows on and off.
    HintTechnique weak;
    weak.atom = 10;
    weak.chain = {{0, 4}, {1, 4}, {6, 4}, {7, 4}};
    weak.steps = {erase(8, 4)};
    const auto on = buildExplanation(*en, weak, allDigits, squareRegion, kSquare, true);
    EXPECT_EQ(on->steps[1]->text, QString::fromUtf8("red — r1c2 and r1c7 (same row 1) can not both be 4."));
    EXPECT_EQ(on->steps[1]->colorStart, 0);
    EXPECT_EQ(on->steps[1]->colorEnd, 3);
    const auto off = buildExplanation(*en, weak, allDigits, squareRegion, kSquare, false);
    EXPECT_EQ(off->steps[1]->text, "r1c2 and r1c7 (same row 1) can not both be 4.");
    // All nine digits natural everywhere: no house is conjugate, the plain strong link.
    EXPECT_EQ(off->steps[0]->text, en->explainStrongLink(4, "r1c1", "r1c2"));

    // Cells that share only a diagonal, in a hint that names no diagonal house,
    // share no house of the explanation's board: the plain weak link.
    HintTechnique diagonal;
    diagonal.atom = 10;
    diagonal.chain = {{8, 4}, {0, 4}, {80, 4}, {72, 4}};
    diagonal.steps = {erase(76, 4)};
    const auto d = buildExplanation(*en, diagonal, allDigits, squareRegion, kSquare, false);
    EXPECT_EQ(d->steps[1]->text, en->explainWeakLink("r1c1", "r9c9", 4));
    diagonal.houses = {H(kDiag, 0)};
    const auto dx = buildExplanation(*en, diagonal, allDigits, squareRegion, kSquare, false);
    EXPECT_EQ(dx->steps[1]->text, en->explainWeakLinkSameHouse("r1c1", "r9c9", "mainDiagonal", 1, 4));

    // A placement hint with a long chain of erasures has no walk-through.
    HintTechnique placement;
    placement.atom = 33;
    placement.target = HintCandidate{40, 5};
    placement.chain = {{1, 2}, {2, 2}, {3, 2}, {4, 2}};
    EXPECT_EQ(buildExplanation(*en, placement, allDigits, squareRegion, kSquare, true), emptyHintExplanation());
}

TEST(HintsTexts, ForcingNetAndEmptyRectangleExplanations) {
    const auto en = catalogue("en");
    HintTechnique net;
    net.atom = 26;
    net.chain = {{0, 1}, {1, 1}};
    net.steps = {erase(0, 1)};
    const auto n = buildExplanation(*en, net, allDigits, squareRegion, kSquare, true);
    ASSERT_EQ(n->steps.size(), 2u);
    EXPECT_EQ(n->steps[0]->text, en->explainNetSuppose("r1c1", 1));
    EXPECT_EQ(n->steps[0]->revealLinks, 0);
    EXPECT_EQ(n->steps[1]->revealLinks, 1);
    EXPECT_TRUE(n->steps[1]->showErasures);
    EXPECT_EQ(n->summary, en->explainNetSummary(1, "r1c1", "r1c2"));

    // Box 4 holds 6 on row 5 and column 5; row 8's strong link r8c5-r8c8 erases r5c8.
    HintTechnique er;
    er.atom = 45;
    er.houses = {H(kBox, 4), H(kRow, 4), H(kCol, 4)};
    er.candidates = {{31, 6}, {39, 6}, {40, 6}, {41, 6}, {67, 6}, {70, 6}};
    er.steps = {erase(43, 6)};
    const auto e = buildExplanation(*en, er, allDigits, squareRegion, kSquare, true);
    ASSERT_EQ(e->steps.size(), 5u);
    EXPECT_EQ(e->steps[1]->revealLinks, 0);
    EXPECT_EQ(e->steps[1]->linkColor, LinkColor::blue);
    EXPECT_EQ(e->steps[1]->text.mid(e->steps[1]->colorStart, e->steps[1]->colorEnd - e->steps[1]->colorStart),
              "blue");
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(e->steps[i]->showErasures, i == 4);
    EXPECT_EQ(e->steps[0]->focus.size(), 4u);
    // Near end r8c8 shares column 8 with the target r5c8; the far end is r8c5.
    EXPECT_EQ(e->summary, en->explainEmptyRectangleSummary("r8c8", "r8c5", 6, "r5c8"));
    EXPECT_EQ(e->steps[3]->text, en->explainEmptyRectangleIndirect("box", "r8c5", 6, "row 5", "r5c8"));
    // Houses that do not fit the shape, or cells out of range: no walk-through.
    er.houses = {H(kBox, 4), H(kRow, 4), H(kRow, 5)};
    EXPECT_EQ(buildExplanation(*en, er, allDigits, squareRegion, kSquare, true), emptyHintExplanation());
    HintTechnique bad = net;
    bad.chain = {{0, 1}, {400, 1}, {-3, 2}, {5, 5}};
    bad.atom = 10;
    EXPECT_EQ(buildExplanation(*en, bad, allDigits, squareRegion, kSquare, true), emptyHintExplanation());
}

// Every fixture's hint (and the placement reached from it) reads in all six
// languages: a label, a paragraph and, where there is one, a walk-through,
// with every placeholder filled and each colour span on its colour word. The
// sheet written under build/ is for proofreading.
TEST(HintsTexts, FixtureHintsReadInEveryLanguage) {
    const ArrowEngine engine;
    const auto positions = loadMovePositions();
    ASSERT_FALSE(positions.empty());
    const QString sheetPath = QFileInfo(QStringLiteral(L10N_REVIEW_PATH)).dir().filePath("hints-review.txt");
    QFile sheet(sheetPath);
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    QTextStream out(&sheet);
    const QChar marker(kColorMarker);
    auto checkText = [&](const QString& text, const QString& where) {
        EXPECT_FALSE(text.trimmed().isEmpty()) << where.toStdString();
        EXPECT_FALSE(text.contains('{') || text.contains('}')) << where.toStdString() << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(marker)) << where.toStdString();
    };
    for (const auto& p : positions) {
        const CandidateGrid& g = p.grid;
        const SudokuMapType mapType =
            g.geometry().regionIds() == BoardGeometry::squareRegionIds() ? kSquare : kIrregular;
        auto natural = [&](int cell) {
            std::set<int> digits;
            if (g.values[cell]) return digits;
            int used = 0;
            for (int q : g.peers(cell)) used |= 1 << g.values[q];
            for (int d = 1; d <= 9; ++d)
                if (!((used >> d) & 1)) digits.insert(d);
            return digits;
        };
        auto regionOf = [&](int cell) { return g.geometry().regionIds()[cell]; };
        std::vector<HintTechniquePtr> hints;
        if (auto h = engine.hintStep(g)) hints.push_back(hintcomputation::renderArrowHint(g, *h));
        if (auto h = engine.hintPlacement(g)) hints.push_back(hintcomputation::renderArrowHint(g, *h));
        for (const auto& t : hints) {
            for (const char* lang : l10ntest::kLanguages) {
                const auto l10n = catalogue(lang);
                const QString where = QString("%1 atom %2 %3").arg(QString::fromStdString(p.move)).arg(t->atom).arg(lang);
                const QString label = techniqueLabel(*l10n, t->atom, mapType);
                const QString prose = techniqueProse(*l10n, *t, mapType);
                checkText(label, where + " label");
                checkText(prose, where + " prose");
                out << "== " << QString::fromStdString(p.move) << " [" << lang << "] " << label << "\n" << prose << "\n";
                for (bool arrows : {false, true}) {
                    const auto e = buildExplanation(*l10n, *t, natural, regionOf, mapType, arrows);
                    if (e->steps.empty()) continue;
                    checkText(e->summary, where + " summary");
                    if (arrows) out << "  summary: " << e->summary << "\n";
                    for (size_t i = 0; i < e->steps.size(); ++i) {
                        const auto& s = *e->steps[i];
                        checkText(s.text, where + " beat");
                        if (s.linkColor) {
                            const QString word = l10n->explainArrowColor(name(*s.linkColor));
                            EXPECT_EQ(s.text.mid(s.colorStart, s.colorEnd - s.colorStart), word) << where.toStdString();
                        } else {
                            EXPECT_EQ(s.colorStart, 0);
                            EXPECT_EQ(s.colorEnd, 0);
                        }
                        EXPECT_EQ(!s.linkColor || arrows, true);
                        if (arrows) out << "  " << (i + 1) << ". " << s.text << "\n";
                    }
                }
            }
        }
    }
    // The two singles no fixture ends on: a Full House in a column, and a
    // Naked Single that placed digits alone make.
    HintTechnique fullHouse;
    fullHouse.atom = 30;
    fullHouse.houses = {H(kCol, 4)};
    fullHouse.target = HintCandidate{40, 7};
    HintTechnique nakedSingle;
    nakedSingle.atom = 31;
    nakedSingle.houses = {H(kRow, 4), H(kCol, 4), H(kBox, 4)};
    nakedSingle.target = HintCandidate{40, 7};
    for (int d : {1, 2, 3, 4, 5, 6, 8, 9}) nakedSingle.candidates.push_back(HintCandidate{d - 1, d});
    for (const auto& [move, t] : {std::pair{"Full House", &fullHouse}, std::pair{"Naked Single", &nakedSingle}})
        for (const char* lang : l10ntest::kLanguages) {
            const auto l10n = catalogue(lang);
            const QString label = techniqueLabel(*l10n, t->atom, kSquare);
            const QString prose = techniqueProse(*l10n, *t, kSquare);
            checkText(prose, QString::fromLatin1(move) + u' ' + QString::fromLatin1(lang));
            out << "== " << move << " [" << lang << "] " << label << "\n" << prose << "\n";
        }
    out.flush();
    EXPECT_GT(sheet.size(), 0);
}

// A hidden subset's hint shows the whole subset in its house, so the
// walk-through counts the subset's cells and digits, not just the cell
// erased from.
TEST(HintsTexts, HiddenSubsetHintShowsTheWholeSubset) {
    const ArrowEngine engine;
    const auto en = catalogue("en");
    int checked = 0;
    for (const auto& p : loadMovePositions()) {
        if (p.move.rfind("Hidden Pair", 0) != 0 && p.move.rfind("Hidden Triple", 0) != 0) continue;
        const CandidateGrid& g = p.grid;
        const auto h = engine.hintStep(g);
        ASSERT_TRUE(h.has_value()) << p.move;
        const auto t = hintcomputation::renderArrowHint(g, *h);
        const size_t size = p.move.rfind("Hidden Pair", 0) == 0 ? 2 : 3;
        std::set<int> cells, digits;
        for (const auto& c : t->candidates) {
            cells.insert(c.cell);
            digits.insert(c.digit);
        }
        EXPECT_EQ(cells.size(), size) << p.move;
        EXPECT_EQ(digits.size(), size) << p.move;
        ASSERT_EQ(t->houses.size(), 1u) << p.move;  // the house the subset lives in
        const auto houseCells = g.geometry().cellsOf(t->houses[0]);
        for (int cell : cells)
            EXPECT_NE(std::find(houseCells.begin(), houseCells.end(), cell), houseCells.end()) << p.move;
        auto natural = [&](int cell) {
            std::set<int> out;
            for (int d = 1; d <= 9; ++d)
                if (g.values[cell] == 0 && g.has(cell, d)) out.insert(d);
            return out;
        };
        auto regionOf = [&](int cell) { return g.geometry().regionIds()[cell]; };
        const auto e = buildExplanation(*en, *t, natural, regionOf, SudokuMapType::square, true);
        // The walk-through names the subset's digits.
        QStringList digitLabels;
        for (int d : digits) digitLabels << QString::number(d);
        const QString word = "the digits " + andList(*en, digitLabels) + " fit only";
        if (t->steps.size() >= 2)  // one erasure alone gets the paragraph, not a walk-through
            EXPECT_TRUE(e->summary.contains(word)) << p.move << ": " << e->summary.toStdString() << " atom " << t->atom;
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

// Cards name what their pattern rests on: an ALS card its two sets and the
// digit linking them, a finned fish its fins, a hidden single rings the placed
// digits that block the house's other open cells.
TEST(HintsTexts, CardsNameWhatTheirPatternRestsOn) {
    const ArrowEngine engine;
    const auto en = catalogue("en");
    const auto cellsText = [&](std::vector<int> cells) {
        std::sort(cells.begin(), cells.end());
        QStringList labels;
        for (int c : cells) labels << displayCellLabel(*en, c);
        return andList(*en, labels);
    };
    int als = 0, finned = 0, hidden = 0;
    for (const auto& p : loadMovePositions()) {
        for (const auto& hint : {engine.hintStep(p.grid), engine.hintPlacement(p.grid)}) {
            if (!hint) continue;
            const auto t = hintcomputation::renderArrowHint(p.grid, *hint);
            const QString prose = techniqueProse(*en, *t, kSquare);
            if (p.move == "Almost Locked Set" && !t->target && !hint->confirmation) {
                ASSERT_EQ(t->sets.size(), 2u) << p.move;
                EXPECT_TRUE(prose.contains(QString("One almost-locked set is ") + cellsText(t->sets[0]) + QString(", the other ") +
                                           cellsText(t->sets[1])))
                    << prose.toStdString();
                EXPECT_TRUE(prose.contains(QString("Both hold ") + QString::number(t->steps.front()->target.digit) + QString(" and ") +
                                           QString::number(t->linkDigit)))
                    << prose.toStdString();
                ++als;
            }
            if (t->atom >= 46 && t->atom <= 48) {
                const std::vector<int> fins = fishFins(*t);
                ASSERT_FALSE(fins.empty()) << p.move;
                EXPECT_TRUE(prose.contains((fins.size() == 1 ? QString("apart from the fin ") : QString("apart from the fins ")) +
                                           cellsText(fins) + QString(", in a single box")))
                    << prose.toStdString();
                ++finned;
            }
            if (t->atom == 32 || t->atom == 33) {
                for (const HintCandidate& c : t->candidates) EXPECT_EQ(p.grid.values[c.cell], t->target->digit);
                ++hidden;
            }
        }
    }
    EXPECT_GE(als, 1);
    EXPECT_GE(finned, 3);
    EXPECT_GE(hidden, 1);

    // A hidden single in row 1: r1c1 is the only place for 5, r1c2 and r1c3
    // are filled, r1c4-r1c6 see the 5 of r2c4 and r1c7-r1c9 the 5 of r3c8.
    // The ring is on those two 5s, not on the filled cells around r1c1.
    std::array<int, 81> values{};
    values[1] = 1;
    values[2] = 2;
    values[12] = 5;
    values[25] = 5;
    const CandidateGrid board(values, BoardGeometry::squareRegionIds(), false);
    const auto t = hintcomputation::renderArrowHint(
        board, ArrowHint::single(Confirmation{0, 5, "Hidden Single", {{0, 5}}, {0}}));
    ASSERT_EQ(t->atom, 33);
    EXPECT_EQ(t->candidates, (std::vector<HintCandidate>{{12, 5}, {25, 5}}));
}

// A net that names several boxes names each by a cell of it; one box alone
// stays "this box".
TEST(HintsTexts, NetNamesEachOfSeveralBoxesByACell) {
    const auto en = catalogue("en");
    HintTechnique net;
    net.atom = 26;
    net.chain = {{0, 1}, {10, 2}, {20, 3}, {30, 4}};
    net.chainCauses = {{}, {0}, {1}, {2}};
    net.chainHouses = {std::nullopt, H(kBox, 0), H(kBox, 2), H(kBox, 4)};
    auto step = std::make_shared<HintStep>();
    step->target = {0, 1};
    net.steps = {step};
    const auto label = [&](int cell) { return displayCellLabel(*en, cell); };
    const auto walk = buildExplanation(*en, net, allDigits, squareRegion, kSquare, false);
    ASSERT_EQ(walk->steps.size(), 4u);
    EXPECT_EQ(walk->steps[1]->text, en->explainNetForcedPlace(label(10), 2, en->hintBoxOfCell("box", label(10))));
    // r3c3 is not in box 3: that box is named by its first cell.
    EXPECT_EQ(walk->steps[2]->text, en->explainNetForcedPlace(label(20), 3, en->hintBoxOfCell("box", label(6))));
    EXPECT_EQ(walk->steps[3]->text, en->explainNetNoPlace(en->hintBoxOfCell("box", label(30)), 4, 1, label(0)));
    EXPECT_TRUE(walk->steps[1]->text.contains(QString("the box of ") + label(10)));

    net.chainHouses = {std::nullopt, H(kBox, 0), std::nullopt, H(kRow, 3)};
    const auto one = buildExplanation(*en, net, allDigits, squareRegion, kSquare, false);
    EXPECT_EQ(one->steps[1]->text, en->explainNetForcedPlace(label(10), 2, houseLabel(*en, H(kBox, 0), kSquare)));
}

// A long net is cut down to the placements the contradiction needs: never
// longer than the trial's own walk-through, still sound beat by beat, and
// shorter on some of the committed positions.
TEST(HintsTexts, LongNetsAreCutDownAndStaySound) {
    int cut = 0, long_ = 0;
    for (const auto& p : loadMovePositions("hints_net_positions.txt")) {
        const CandidateGrid& g = p.grid;
        for (int c = 0; c < 81; ++c)
            for (int d = 1; d <= 9; ++d) {
                if (g.values[c] || !g.has(c, d)) continue;
                const auto plain = forcingPath(g, c, d);
                if (!plain || plain->chain.size() <= kNetShortEnough) continue;
                ++long_;
                const auto shortened = shortenedForcingPath(g, c, d);
                ASSERT_TRUE(shortened);
                EXPECT_LE(shortened->chain.size(), plain->chain.size());
                if (shortened->chain.size() < plain->chain.size()) ++cut;
                HintTechnique t;
                t.atom = 26;
                t.chain = {};
                for (const Literal& l : shortened->chain) t.chain.push_back({l.cell, l.digit});
                t.chainCauses = shortened->causes;
                for (int u : shortened->units)
                    t.chainHouses.push_back(u >= 0 ? std::optional<HintHouse>(BoardGeometry::houseOfUnit(u)) : std::nullopt);
                auto step = std::make_shared<HintStep>();
                step->target = {c, d};
                t.steps = {step};
                EXPECT_EQ(HintTextChecker::netFault(g, t), "") << p.move << " r" << c / 9 + 1 << "c" << c % 9 + 1 << " " << d;
            }
    }
    EXPECT_GE(long_, 3);
    EXPECT_GE(cut, 1);
}

// The corpus checker's verdict on what cards say, on the committed positions:
// every hint's claims hold, and a forcing net's walk-through shows each
// placement a beat needs. A walk-through with a beat taken out is caught.
TEST(HintsTexts, CardsClaimOnlyWhatTheBoardShows) {
    const ArrowEngine engine;
    const HintTextChecker checker;
    TextCheckCounts counts;
    std::vector<std::pair<const CandidateGrid*, HintTechniquePtr>> nets;
    auto positions = loadMovePositions();
    for (auto& p : loadMovePositions("hints_net_positions.txt")) positions.push_back(std::move(p));
    for (const auto& p : positions) {
        for (const auto& hint : {engine.hintStep(p.grid), engine.hintPlacement(p.grid)}) {
            if (!hint) continue;
            checker.check(p.grid, *hint, counts);
            const auto t = hintcomputation::renderArrowHint(p.grid, *hint);
            if (t->atom == 26) nets.push_back({&p.grid, t});
        }
    }
    EXPECT_TRUE(counts.wrong.empty()) << (counts.examples.empty() ? "" : counts.examples.front());
    ASSERT_GE(nets.size(), 5u);

    // With the assistant off, a placement card only shows a single the board shows;
    // one that rests on erasures not made yet gives way to the step that makes them.
    int opened = 0;
    for (const auto& p : positions) {
        const auto seen = engine.hintPlacementSeen(p.grid);
        if (!seen) continue;
        if (seen->confirmation) {
            EXPECT_FALSE(seen->chain && !seen->chain->empty());
            continue;
        }
        const auto placement = engine.hintPlacement(p.grid);
        const auto step = engine.hintStep(p.grid);
        ASSERT_TRUE(step);
        EXPECT_EQ(seen->technique, step->technique);
        if (placement && placement->chain && !placement->chain->empty()) ++opened;
    }
    EXPECT_GE(opened, 1);
    EXPECT_GE(counts.walkThroughs, 5);

    // Each beat is shown with its causes; the longest walk-through loses a
    // middle beat (later causes shift down with it).
    const auto [grid, longest] = *std::max_element(
        nets.begin(), nets.end(), [](const auto& a, const auto& b) { return a.second->chain.size() < b.second->chain.size(); });
    EXPECT_EQ(HintTextChecker::netFault(*grid, *longest), "");
    ASSERT_GE(longest->chain.size(), 4u);
    EXPECT_EQ(longest->chainCauses.size(), longest->chain.size());
    const auto en = catalogue("en");
    const auto walk = buildExplanation(*en, *longest, allDigits, squareRegion, kSquare, true);
    ASSERT_EQ(walk->steps.size(), longest->chain.size());
    for (size_t i = 1; i < longest->chain.size(); ++i) {
        const auto& focus = walk->steps[i]->focus;
        for (int j : longest->chainCauses[i])
            EXPECT_NE(std::find(focus.begin(), focus.end(), longest->chain[j]), focus.end()) << i;
        EXPECT_EQ(std::count(focus.begin(), focus.end(), longest->chain[i]), 1) << i;
    }
    const size_t cut = 1;
    HintTechnique doctored = *longest;
    doctored.chain.erase(doctored.chain.begin() + cut);
    doctored.chainCauses.erase(doctored.chainCauses.begin() + cut);
    for (auto& causes : doctored.chainCauses) {
        std::vector<int> kept;
        for (int j : causes)
            if (j != static_cast<int>(cut)) kept.push_back(j > static_cast<int>(cut) ? j - 1 : j);
        causes = kept;
    }
    EXPECT_NE(HintTextChecker::netFault(*grid, doctored), "");

    // Each beat gives its reason, and the end names what ran out: a cell's
    // candidates or a house's places for a digit. A reason swapped is caught.
    ASSERT_EQ(longest->chainHouses.size(), longest->chain.size());
    const size_t n = longest->chain.size();
    for (size_t i = 1; i + 1 < n; ++i) {
        const HintCandidate beat = longest->chain[i];
        const auto& house = longest->chainHouses[i];
        const QString cell = displayCellLabel(*en, beat.cell);
        EXPECT_EQ(walk->steps[i]->text, house ? en->explainNetForcedPlace(cell, beat.digit, houseLabel(*en, *house, kSquare))
                                              : en->explainNetForcedLast(cell, beat.digit))
            << i;
    }
    const HintCandidate first = longest->chain.front(), last = longest->chain.back();
    const auto& end = longest->chainHouses.back();
    EXPECT_EQ(walk->steps.back()->text,
              end ? en->explainNetNoPlace(houseLabel(*en, *end, kSquare), last.digit, first.digit, displayCellLabel(*en, first.cell))
                  : en->explainNetNoCandidate(displayCellLabel(*en, last.cell), first.digit, displayCellLabel(*en, first.cell)));
    bool swapped = false;
    for (size_t i = 1; i + 1 < n && !swapped; ++i) {
        HintTechnique wrong = *longest;
        if (!wrong.chainHouses[i]) continue;  // a hidden single said to be the cell's last candidate
        if (popcount(grid->masks[wrong.chain[i].cell]) <= 2) continue;
        wrong.chainHouses[i].reset();
        swapped = true;
        EXPECT_NE(HintTextChecker::netFault(*grid, wrong), "") << i;
    }
}

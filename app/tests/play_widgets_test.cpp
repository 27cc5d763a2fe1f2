// The play screen's board and hint card: cell faces and colours, the pencil
// flip, progress dots, the grid's highlight rules and gestures, the hint
// painters on bad input, the hint card's texts and walk-through player, and
// screenshots of square, jigsaw and X boards and of the card in two languages.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "l10n/LocalizationHolder.h"
#include "l10n_test_helpers.h"
#include "play_test_helpers.h"
#include "storage/AppSettings.h"
#include "theme/AppTheme.h"
#include "widgets/CellWidget.h"
#include "widgets/HintOverlay.h"
#include "widgets/PuzzleGrid.h"

using namespace playtest;

namespace {

class PlayWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        DataPaths::setDocumentsDirOverride(documents.path());
        AppTheme::select("earthy");
        settings = std::make_unique<AppSettings>();
        settings->markLoaded();
    }
    void TearDown() override {
        settings.reset();
        DataPaths::setDocumentsDirOverride({});
    }
    QTemporaryDir documents;
    std::unique_ptr<AppSettings> settings;
};

QColor pixel(const QImage& img, QPointF p) { return img.pixelColor(p.toPoint()); }

// A colour close to another (antialiasing and blending leave a little slack).
bool near(const QColor& a, const QColor& b, int tol = 6) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

}  // namespace

TEST_F(PlayWidgets, CellColoursFacesAndFlip) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadKind(engine, SudokuMapType::square, SudokuAdjType::normal));
    // A region colour index outside 0..3 is drawn as the nearest of 0 or 3.
    engine.restoreColorMap({7, -2, 1, 2, 3, 0, 1, 2, 3});
    PuzzleGrid grid(&engine, settings.get());
    grid.resize(460, 460);
    const auto groups = AppTheme::groupColors();
    EXPECT_EQ(grid.cell(0)->backgroundColor(), groups[3]);
    EXPECT_EQ(grid.cell(3)->backgroundColor(), groups[0]);
    // Nothing selected and no digit highlighted: no cell is dimmed.
    for (int i = 0; i < 81; ++i) EXPECT_EQ(grid.cell(i)->backgroundColor().alpha(), 255);
    EXPECT_EQ(grid.cell(40)->backgroundColor(), groups[3]);

    // Selecting a cell: its peers keep their colour, the rest fade toward dimTarget.
    engine.selectCell(0);
    EXPECT_EQ(grid.cell(0)->backgroundColor(), CellWidget::selectedTint(groups[3]));
    EXPECT_EQ(grid.cell(8)->backgroundColor(), groups[1]);  // same row, region 2 has colour 1
    EXPECT_EQ(grid.cell(40)->backgroundColor(), CellWidget::blend(groups[3], AppTheme::dimTarget(), 0.5));

    // Teleport: a pencil flip shows the new face at once.
    settings->setCellHighlighting(true);
    grid.setFlipDuration(0);
    engine.selectCell(1);
    engine.toggleSmallMode(1);
    EXPECT_FALSE(grid.cell(1)->flipRunning());
    EXPECT_EQ(grid.cell(1)->flipValue(), 0.0);
    // With a duration the cell turns and stays at the end turned by pi.
    grid.setFlipDuration(120);
    engine.toggleSmallMode(1);
    EXPECT_TRUE(grid.cell(1)->flipRunning());
    EXPECT_TRUE(spin([&] { return !grid.cell(1)->flipRunning(); }));
    EXPECT_EQ(grid.cell(1)->flipValue(), 1.0);
    // Half way through a slow turn: the box turned with perspective over groupBorder.
    grid.setFlipDuration(1600);
    engine.toggleSmallMode(1);
    wait(560);
    const QImage mid = shoot(*grid.cell(1), "play_cell_flip_midway");
    EXPECT_TRUE(near(mid.pixelColor(1, mid.height() / 2), AppTheme::groupBorder(), 20));
    ASSERT_TRUE(spin([&] { return !grid.cell(1)->flipRunning(); }));
    // Only the cells whose pencil mode changed animate.
    for (int i = 0; i < 81; ++i)
        if (i != 1) EXPECT_FALSE(grid.cell(i)->flipRunning()) << i;

    // Dot colours: 30 clues and 20 filled.
    EXPECT_EQ(dotColor(29, 30, 20), AppTheme::groupBorder());
    EXPECT_EQ(dotColor(30, 30, 20), CellWidget::blend(AppTheme::progressDim(), AppTheme::progressBright(), 50.0 / 81));
    EXPECT_EQ(dotColor(49, 30, 20), dotColor(30, 30, 20));
    EXPECT_EQ(dotColor(50, 30, 20), AppTheme::progressEmpty());
}

TEST_F(PlayWidgets, CheckerboardErrorsAndTinySizes) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadKind(engine, SudokuMapType::square, SudokuAdjType::normal));
    PuzzleGrid grid(&engine, settings.get());
    grid.resize(460, 460);
    // A pencil cell without marks: the checkerboard, light top-left.
    engine.selectCell(0);
    engine.toggleSmallMode(0);
    for (int d = 1; d <= 9; ++d)
        if (engine.cell(0)->marks & (1 << d)) engine.toggleElimBit(0, d);
    ASSERT_EQ(engine.cell(0)->marks, 0);
    engine.selectCell(-1);
    const QImage img = grid.cell(0)->grab().toImage();
    EXPECT_TRUE(near(img.pixelColor(3, 3), AppTheme::checkerLight()));
    const int slot = (grid.cell(0)->width() - 4) / 3;
    EXPECT_TRUE(near(img.pixelColor(slot + 4, 3), AppTheme::checkerDark()));

    // Tiny sizes draw nothing and never fail.
    for (int side : {0, 1, 3, 9}) {
        grid.resize(side, side);
        EXPECT_GE(grid.cellArea().width(), 0);
        grid.grab();
    }
    DotProgress row;
    row.resize(10, 4);
    row.setCounts(17, 3);
    row.grab();
    DotProgressGrid square;
    square.resize(0, 0);
    square.grab();
}

TEST_F(PlayWidgets, HighlightRelatedAndGestures) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadKind(engine, SudokuMapType::square, SudokuAdjType::normal));
    settings->setCellHighlighting(true);
    PuzzleGrid grid(&engine, settings.get());
    grid.resize(460, 460);
    grid.show();

    // Selecting a given highlights its digit in the givens holding it.
    const int given = 7;  // r1c8 holds the clue 1
    engine.selectCell(given);
    EXPECT_EQ(grid.highlightDigit(), 1);
    EXPECT_FALSE(grid.cell(given)->props().sameDigit);
    for (int i = 0; i < 81; ++i) {
        const auto c = engine.cell(i);
        EXPECT_EQ(grid.cell(i)->props().sameDigit, i != given && c->given == 1 && c->digit == 1) << i;
        EXPECT_EQ(grid.cell(i)->props().canToggle, i == given) << i;
    }
    // A selected empty cell highlights nothing; the keypad's digit counts only without selection.
    engine.selectCell(0);
    EXPECT_EQ(grid.highlightDigit(), 0);
    engine.setHighlightedDigit(4);
    EXPECT_EQ(grid.highlightDigit(), 4);
    EXPECT_FALSE(grid.cell(0)->props().selected);

    // While a hint is shown: nothing related, no highlight.
    engine.selectCell(10);
    engine.showHint(mistakeHint(10, 0));
    EXPECT_EQ(grid.highlightDigit(), 0);
    for (int i = 0; i < 81; ++i) EXPECT_FALSE(grid.cell(i)->props().related);
    EXPECT_TRUE(grid.hintLayer()->isVisible());
    engine.dismissHint();
    EXPECT_FALSE(grid.hintLayer()->isVisible());
    EXPECT_TRUE(grid.cell(11)->props().related);

    // Gestures: a click selects; a click on the selected cell flips pencil mode;
    // a right-click on another cell only selects it.
    auto centre = [&](int i) { return grid.cell(i)->rect().center(); };
    QTest::mouseClick(grid.cell(20), Qt::LeftButton, {}, centre(20));
    EXPECT_EQ(engine.selectedCell(), 20);
    const bool before = engine.cell(20)->small;
    QTest::mouseClick(grid.cell(20), Qt::LeftButton, {}, centre(20));
    EXPECT_NE(engine.cell(20)->small, before);
    QTest::mouseClick(grid.cell(30), Qt::RightButton, {}, centre(30));
    EXPECT_EQ(engine.selectedCell(), 30);
    const bool small30 = engine.cell(30)->small;
    EXPECT_EQ(engine.cell(20)->small, !before);
    QTest::mouseClick(grid.cell(30), Qt::RightButton, {}, centre(30));
    EXPECT_NE(engine.cell(30)->small, small30);
    // The layers let every touch through to the cells.
    EXPECT_TRUE(grid.hintLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(PlayWidgets, HintPaintersTakeBadInputQuietly) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadKind(engine, SudokuMapType::square, SudokuAdjType::normal));
    QImage img(300, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    HintTechnique t;
    t.atom = 10;
    t.chain = {{0, 1}, {0, 1}, {200, 3}, {5, 12}, {6, 4}, {-1, 1}};  // bad cells and digits, coincident points
    t.candidates = {{81, 1}, {-5, 2}, {3, 3}};
    t.houses = {{HintHouseType::row, 12}, {HintHouseType::box, 99}, {HintHouseType::col, -1}};
    t.steps = {erase(90, 1, {{0, 1}}), nullptr, erase(4, 4, {{4, 4}, {300, 1}})};
    const auto hint = techniqueHint(t);
    auto step = std::make_shared<ExplanationStep>();
    step->revealLinks = 1000;  // beyond the chain
    step->focus = {{82, 1}, {2, 0}, {3, 3}};
    step->showErasures = true;
    for (bool arrows : {false, true}) {
        gridpaint::drawHint(p, QSizeF(300, 300), *hint, engine, nullptr, arrows);
        gridpaint::drawHint(p, QSizeF(300, 300), *hint, engine, step.get(), arrows);
        gridpaint::drawHint(p, QSizeF(0, 0), *hint, engine, step.get(), arrows);
    }
    gridpaint::drawHint(p, QSizeF(300, 300), *mistakeHint(500, 0), engine, nullptr, true);
    // Points closer than 2 px: no curve, no head.
    QImage blank(40, 40, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    {
        QPainter q(&blank);
        gridpaint::drawArrow(q, QPointF(20, 20), QPointF(21, 20.5), Qt::black);
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(blank.pixelColor(x, y), QColor(Qt::white));
    // The side midpoint faces the target; a tie goes to the side.
    const QSizeF s(90, 90);
    EXPECT_EQ(gridpaint::cellSideMid(s, 0, QPointF(50, 5)), QPointF(10, 5));
    EXPECT_EQ(gridpaint::cellSideMid(s, 40, QPointF(45, 80)), QPointF(45, 50));
    EXPECT_EQ(gridpaint::cellSideMid(s, 40, QPointF(35, 35)), QPointF(40, 45));
    EXPECT_EQ(gridpaint::smallDigitCenter(s, 40, 5), QPointF(45, 45));
}

namespace {

// The hint cases of the board screenshots on the seventeen-clue position.
struct BoardCase {
    const char* name;
    std::function<HintPtr()> hint;
    bool arrows;
    std::optional<int> revealLinks;
};

std::vector<BoardCase> boardCases() {
    HintTechnique placement;
    placement.atom = 33;
    placement.houses = {{HintHouseType::row, 4}};
    placement.candidates = {{40, 5}};
    placement.target = HintCandidate{40, 6};
    HintTechnique chain;
    chain.atom = 10;
    chain.houses = {{HintHouseType::col, 1}};
    chain.chain = {{1, 4}, {6, 4}, {42, 4}, {38, 4}};
    chain.candidates = chain.chain;
    chain.steps = {erase(19, 4, {{1, 4}, {38, 4}}), erase(10, 4, {{7, 1}, {1, 4}})};
    HintTechnique subset;
    subset.atom = 36;
    subset.houses = {{HintHouseType::box, 4}, {HintHouseType::row, 3}};
    subset.candidates = {{30, 2}, {30, 6}, {32, 2}, {32, 6}};
    subset.steps = {erase(31, 2, {{30, 2}, {32, 2}}), erase(41, 6, {{30, 6}, {32, 6}})};
    // A net: r2c2 and r3c3 both follow from the supposition, r3c4 from both.
    HintTechnique net;
    net.atom = 26;
    net.chain = {{10, 3}, {11, 5}, {20, 7}, {21, 5}, {23, 5}};
    net.chainCauses = {{}, {0}, {0}, {1, 2}, {3}};
    net.candidates = {{10, 3}};
    net.steps = {erase(10, 3, {{10, 3}})};
    return {
        {"mistake", [] { return mistakeHint(0, 0); }, true, {}},
        {"net_step3", [net] { return techniqueHint(net); }, true, 3},
        {"placement", [placement] { return techniqueHint(placement); }, true, {}},
        {"chain", [chain] { return techniqueHint(chain); }, true, {}},
        {"chain_step2", [chain] { return techniqueHint(chain); }, true, 2},
        {"subset", [subset] { return techniqueHint(subset); }, true, {}},
        {"arrows_off", [chain] { return techniqueHint(chain); }, false, {}},
    };
}

}  // namespace

TEST_F(PlayWidgets, BoardScreenshots) {
    struct Kind {
        const char* name;
        SudokuMapType map;
        SudokuAdjType adj;
    };
    const Kind kinds[] = {{"square", SudokuMapType::square, SudokuAdjType::normal},
                          {"jigsaw", SudokuMapType::irregular, SudokuAdjType::normal},
                          {"x", SudokuMapType::square, SudokuAdjType::xSudoku}};
    for (const Kind& kind : kinds) {
        PuzzleEngine engine;
        ASSERT_TRUE(loadKind(engine, kind.map, kind.adj)) << kind.name;
        // Pencil marks (one cell without any), a wrong and a right answer, check mode on.
        for (int cell : {2, 12, 13}) {
            engine.selectCell(cell);
            engine.toggleSmallMode(cell);
        }
        for (int d : {1, 4, 6, 9}) engine.toggleElimBit(2, d);
        for (int d : {2, 3, 4, 5, 6, 7}) engine.toggleElimBit(12, d);
        engine.setUserAnswer(0, solutionDigit(0) % 9 + 1);
        engine.setUserAnswer(4, solutionDigit(4));
        engine.setCheckAnswer(true);
        engine.selectCell(-1);
        PuzzleGrid grid(&engine, settings.get());
        grid.resize(460, 460);
        for (const BoardCase& c : boardCases()) {
            settings->setHintArrows(c.arrows);
            engine.showHint(c.hint());
            if (c.revealLinks) {
                auto step = std::make_shared<ExplanationStep>();
                step->revealLinks = *c.revealLinks;
                step->focus = {{42, 4}};
                engine.setExplainStep(step);
            }
            const QImage img = shoot(grid, QStringLiteral("play_board_%1_%2").arg(kind.name, c.name));
            const QRect area = grid.cellArea();
            const double w = area.width() / 9.0;
            // The frame is drawn; the wrong answer's cell holds errorText ink.
            EXPECT_TRUE(near(pixel(img, QPointF(area.left() - 1, area.center().y())), AppTheme::groupBorder(), 30));
            if (std::string(c.name) == "mistake") {
                // The 3 px red ring along cell 0's edge.
                EXPECT_TRUE(near(pixel(img, QPointF(area.left() + 1, area.top() + w / 2)), AppTheme::hintRed(), 40));
            }
            engine.dismissHint();
        }
        if (kind.adj == SudokuAdjType::xSudoku) {
            EXPECT_FALSE(grid.diagonalLayer()->isHidden());
        } else {
            EXPECT_TRUE(grid.diagonalLayer()->isHidden());
        }
    }
}

TEST_F(PlayWidgets, SummaryOfEliminations) {
    const auto en = l10ntest::catalogue("en");
    EXPECT_EQ(summarizeEliminations({}, *en), "Apply technique");
    std::vector<HintStepPtr> steps = {erase(0, 1), erase(1, 2), erase(2, 3)};
    EXPECT_EQ(summarizeEliminations(steps, *en), "Erase 1 at r1c1, 2 at r1c2, 3 at r1c3");
    steps.push_back(erase(3, 4));
    steps.push_back(erase(4, 5));
    EXPECT_EQ(summarizeEliminations(steps, *en), "Erase 1 at r1c1, 2 at r1c2, 3 at r1c3 (+2 more)");
}

TEST_F(PlayWidgets, HintCardBodiesAndWalkThrough) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadKind(engine, SudokuMapType::square, SudokuAdjType::normal));
    LocalizationHolder l10n;
    l10n.setLanguage("en");
    HintOverlay card(&engine, &l10n, settings.get());
    card.resize(390, 260);

    card.setHint(mistakeHint(10, 0), SudokuMapType::square);
    EXPECT_EQ(card.titleText(), "Wrong digit at r2c2");
    EXPECT_EQ(card.applyText(), "Clear it");
    EXPECT_FALSE(card.showMeOffered());
    card.setHint(mistakeHint(10, 4), SudokuMapType::square);
    EXPECT_EQ(card.titleText(), "Erased candidate at r2c2");
    EXPECT_EQ(card.applyText(), "Restore it");

    HintTechnique none;
    none.atom = 34;
    card.setHint(techniqueHint(none), SudokuMapType::square);
    EXPECT_EQ(card.subtitleText(), "Apply technique");
    EXPECT_EQ(card.applyText(), "Erase 0 candidates");

    // A subset with a walk-through: no subtitle, Show me offered.
    HintTechnique pair;
    pair.atom = 36;
    pair.candidates = {{0, 2}, {4, 2}};
    pair.steps = {erase(8, 2), erase(8, 7)};
    const auto pairHint = techniqueHint(pair);
    engine.showHint(pairHint);
    card.setHint(pairHint, SudokuMapType::square);
    ASSERT_TRUE(card.showMeOffered());
    EXPECT_TRUE(card.subtitleText().isEmpty());
    EXPECT_EQ(card.proseText(), card.explanation().summary);
    const int beats = static_cast<int>(card.explanation().steps.size());
    ASSERT_GE(beats, 2);

    // The player: Show me publishes beat 0 and arms the 2600 ms timer.
    QTest::mouseClick(card.findChild<QPushButton*>("hintShowMe"), Qt::LeftButton);
    EXPECT_EQ(card.stepIndex(), 0);
    EXPECT_TRUE(card.playing());
    EXPECT_TRUE(card.timerActive());
    EXPECT_EQ(engine.explainStep(), card.explanation().steps[0]);
    EXPECT_FALSE(card.findChild<QToolButton*>("hintPrev")->isEnabled());
    // Pausing keeps the beat.
    card.togglePlay();
    EXPECT_FALSE(card.timerActive());
    EXPECT_EQ(engine.explainStep(), card.explanation().steps[0]);
    card.next();
    EXPECT_EQ(card.stepIndex(), 1);
    EXPECT_EQ(card.titleText(), QString("Step 2 of %1").arg(beats));
    card.prev();
    EXPECT_EQ(card.stepIndex(), 0);
    // Next on the last beat goes back to the normal body and the whole hint.
    for (int i = 0; i < beats; ++i) card.next();
    EXPECT_FALSE(card.stepIndex());
    EXPECT_EQ(engine.explainStep(), nullptr);

    // The timer firing on the last beat returns too.
    card.startShowMe();
    for (int i = 1; i < beats; ++i) card.next();
    EXPECT_EQ(card.stepIndex(), beats - 1);
    EXPECT_TRUE(card.timerActive());
    EXPECT_TRUE(spin([&] { return !card.stepIndex(); }, HintOverlay::kBeatMs + 2000));

    // The language changes mid walk-through: rebuilt in the new language,
    // without reading the arrows setting again.
    card.startShowMe();
    settings->setHintArrows(!settings->hintArrows());
    l10n.setLanguage("de");
    EXPECT_EQ(card.stepIndex(), 0);
    EXPECT_NE(card.titleText(), "Step 1 of 2");

    // Another hint starts afresh.
    card.setHint(mistakeHint(3, 0), SudokuMapType::square);
    EXPECT_FALSE(card.stepIndex());
    EXPECT_FALSE(card.timerActive());
}

TEST_F(PlayWidgets, BeatTextColoursItsUtf16Range) {
    ExplanationStep s;
    s.text = QString::fromUtf8("red — 😀 r1c2");
    s.linkColor = LinkColor::red;
    s.colorStart = 0;
    s.colorEnd = 3;
    const QString html = beatRichText(s);
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:800;color:%1\">red</span>").arg(AppTheme::hintRed().name())));
    s.colorStart = 6;  // the emoji's two UTF-16 units
    s.colorEnd = 8;
    EXPECT_TRUE(beatRichText(s).contains(QString::fromUtf8("\">😀</span>")));
    s.colorStart = 50;  // out of range: clamped, nothing lost
    s.colorEnd = 90;
    EXPECT_TRUE(beatRichText(s).contains("r1c2"));
}

TEST_F(PlayWidgets, HintCardScreenshots) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadKind(engine, SudokuMapType::square, SudokuAdjType::normal));
    LocalizationHolder l10n;
    HintTechnique chain;
    chain.atom = 10;
    chain.chain = {{1, 4}, {6, 4}, {42, 4}, {38, 4}};
    chain.steps = {erase(19, 4)};
    settings->setHintArrows(true);
    for (const char* lang : {"en", "ja"}) {
        l10n.setLanguage(lang);
        HintOverlay card(&engine, &l10n, settings.get());
        card.setHint(mistakeHint(10, 0), SudokuMapType::square);
        card.resize(390, std::min(300, card.contentHeight(390)));
        EXPECT_GT(card.contentHeight(390), 60);
        const QImage a = shoot(card, QStringLiteral("play_hintcard_mistake_%1").arg(lang));
        EXPECT_EQ(a.pixelColor(card.width() / 2, 1), QColor::fromRgba(0xFFD32F2F));

        const auto hint = techniqueHint(chain);
        engine.showHint(hint);
        card.setHint(hint, SudokuMapType::square);
        card.resize(390, std::min(300, card.contentHeight(390)));
        shoot(card, QStringLiteral("play_hintcard_chain_%1").arg(lang));
        card.startShowMe();
        card.next();
        card.resize(390, std::min(300, card.contentHeight(390)));
        shoot(card, QStringLiteral("play_hintcard_beat_%1").arg(lang));
        EXPECT_TRUE(card.findChild<QLabel*>("hintBeat")->text().contains("font-weight:800"));
        engine.dismissHint();
    }
}

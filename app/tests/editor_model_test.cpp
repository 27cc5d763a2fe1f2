// The grid editor's rules: start, symmetry painting, undo per stroke, sweeps,
// colours, validation, the puzzle handed to the album and the grid text.
#include <gtest/gtest.h>

#include <QLocale>

#include "game/PuzzleEngine.h"
#include "import/PuzzleImporter.h"
#include "l10n/LocalizationLookup.h"
#include "screens/editor/EditorModel.h"

namespace {

const AppLocalizations& en() {
    static auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    return *texts;
}

std::unique_ptr<EditorModel> make(EditorInputs in = {}, PuzzleEngine* engine = nullptr) {
    return std::make_unique<EditorModel>(std::move(in), en(), engine);
}

std::vector<int> boxesVec() { return {EditorModel::boxes().begin(), EditorModel::boxes().end()}; }

// A jigsaw map: the boxes with columns 2 and 3 of the top band traded.
std::vector<int> jigsaw() {
    auto g = boxesVec();
    for (int r = 0; r < 3; ++r) {
        g[size_t(r * 9 + 2)] = 1;
        g[size_t(r * 9 + 3)] = 0;
    }
    return g;
}

// A known 17-clue puzzle with one solution.
constexpr const char* k17 = "000000010400000000020000000000050407008000300001090000300400200050100000000806000";

std::array<int, 81> cluesOf(const char* text) {
    std::array<int, 81> c{};
    for (int i = 0; i < 81; ++i) c[size_t(i)] = text[i] == '.' ? 0 : text[i] - '0';
    return c;
}

}  // namespace

TEST(EditorModel, StartPicksTheMapFromTheGivenRegions) {
    {  // the boxes under another numbering are square
        auto mirrored = boxesVec();
        for (int& g : mirrored) g = 8 - g;
        EditorInputs in;
        in.groups = mirrored;
        auto m = make(in);
        EXPECT_FALSE(m->irregular());
        EXPECT_EQ(m->groupMap(), EditorModel::boxes());
    }
    {  // one cell off: irregular, digits mode
        auto g = boxesVec();
        g[2] = 1;
        EditorInputs in;
        in.groups = g;
        auto m = make(in);
        EXPECT_TRUE(m->irregular());
        EXPECT_EQ(m->mode(), EditorMode::digits);
        EXPECT_EQ(m->groupMap()[2], 1);
    }
    for (size_t n : {80u, 82u}) {  // wrong lengths are ignored
        EditorInputs in;
        in.groups = std::vector<int>(n, 0);
        auto m = make(in);
        EXPECT_FALSE(m->irregular());
        EXPECT_EQ(m->groupMap(), EditorModel::boxes());
    }
    {  // ids out of range in outside input read as unassigned
        auto g = boxesVec();
        g[0] = 42;
        EditorInputs in;
        in.groups = g;
        auto m = make(in);
        EXPECT_TRUE(m->irregular());
        EXPECT_EQ(m->groupMap()[0], -1);
    }
}

TEST(EditorModel, SameRegionsIsAPartitionTest) {
    auto a = boxesVec(), b = boxesVec();
    for (int& g : b) g = (g + 4) % 9;
    EXPECT_TRUE(EditorModel::sameRegions(a, b));
    b[0] = b[40];
    EXPECT_FALSE(EditorModel::sameRegions(a, b));
}

TEST(EditorModel, SymmetryPartners) {
    auto m = make();
    m->setIrregular(true);
    struct Case {
        EditorSym sym;
        int cell, partner;
    };
    for (const Case& c : {Case{EditorSym::none, 10, 10}, Case{EditorSym::rot180, 0, 80}, Case{EditorSym::rot180, 40, 40},
                          Case{EditorSym::mirrorH, 10, 16}, Case{EditorSym::mirrorH, 4, 4},
                          Case{EditorSym::mirrorV, 10, 64}, Case{EditorSym::mirrorV, 36, 36}}) {
        m->setSym(c.sym);
        EXPECT_EQ(m->partnerCell(c.cell), c.partner) << int(c.sym) << " " << c.cell;
    }
}

TEST(EditorModel, PaintingWithSymmetry) {
    auto m = make();
    m->setIrregular(true);
    ASSERT_EQ(m->mode(), EditorMode::regions);
    m->setSym(EditorSym::rot180);
    m->setBrush(2);
    m->tapCell(0, false);
    EXPECT_EQ(m->groupMap()[0], 2);
    EXPECT_EQ(m->groupMap()[80], 3);
    // The centre cell takes only the centre region.
    const int depth = m->undoDepth();
    m->tapCell(40, false);
    EXPECT_EQ(m->groupMap()[40], -1);
    EXPECT_EQ(m->error(), en().editableGridCentreLine());
    EXPECT_EQ(m->undoDepth(), depth);
    m->setBrush(8);
    m->tapCell(40, false);
    EXPECT_EQ(m->groupMap()[40], 8);
    EXPECT_FALSE(m->error());
    // Erasing with a mirror unassigns the partner too.
    m->setSym(EditorSym::mirrorH);
    m->loadBoxes();
    m->secondaryTapCell(10);
    EXPECT_EQ(m->groupMap()[10], -1);
    EXPECT_EQ(m->groupMap()[16], -1);
    m->setSym(EditorSym::mirrorV);
    m->loadBoxes();
    m->setBrush(-1);
    m->tapCell(10, false);
    EXPECT_EQ(m->groupMap()[10], -1);
    EXPECT_EQ(m->groupMap()[64], -1);
}

TEST(EditorModel, UndoRecordsChangesOnlyAndAStrokeIsOneStep) {
    auto m = make();
    m->tapCell(5, false);
    m->setDigit(4);
    EXPECT_EQ(m->undoDepth(), 1);
    m->setDigit(4);  // same digit: nothing recorded
    EXPECT_EQ(m->undoDepth(), 1);

    m->setIrregular(true);
    m->setBrush(0);
    for (int cell : {0, 1, 2, 9, 10}) m->paintCellPan(cell);
    m->paintPanEnd();
    EXPECT_EQ(m->undoDepth(), 2);
    m->tapCell(0, false);  // already region 0
    EXPECT_EQ(m->undoDepth(), 2);
    m->undo();
    for (int cell : {0, 1, 2, 9, 10}) EXPECT_EQ(m->groupMap()[size_t(cell)], -1);
    EXPECT_TRUE(m->canRedo());
    m->redo();
    EXPECT_EQ(m->groupMap()[10], 0);
    m->undo();
    m->tapCell(3, false);  // a new change empties the redo stack
    EXPECT_FALSE(m->canRedo());
    // Undo past the switch to irregular brings back the boxes but keeps the map type.
    m->undo();
    m->undo();
    EXPECT_TRUE(m->irregular());
    EXPECT_EQ(m->groupMap(), EditorModel::boxes());
    EXPECT_EQ(m->clues()[5], 0);
    EXPECT_FALSE(m->canUndo());
}

TEST(EditorModel, SquareMapAddsWithTheBoxesWhateverUndoLeft) {
    auto m = make({cluesOf(k17)});
    m->setIrregular(true);
    m->setBrush(3);
    m->tapCell(0, false);  // recorded: map with one painted cell
    m->setIrregular(false);
    m->undo();  // brings back the painted, mostly unassigned map
    EXPECT_FALSE(m->irregular());
    auto parsed = m->puzzleToAdd();
    ASSERT_TRUE(std::holds_alternative<ParsedPuzzle>(parsed));
    EXPECT_EQ(std::get<ParsedPuzzle>(parsed).groupMap, EditorModel::boxes());
    EXPECT_EQ(std::get<ParsedPuzzle>(parsed).mapType, SudokuMapType::square);
}

TEST(EditorModel, SweepErase) {
    auto m = make({cluesOf(k17)});
    // Dismissed: nothing erased, nothing marked.
    m->sweepStart(7);
    m->sweepExtend(9);
    m->sweepExtend(9);
    m->sweepExtend(25);
    auto cells = m->sweepEnd();
    EXPECT_EQ(cells, (std::vector<int>{7, 9, 25}));
    EXPECT_EQ(m->swept().size(), 3u);
    m->finishSweep(cells, false);
    EXPECT_TRUE(m->swept().empty());
    EXPECT_EQ(m->clues()[7], 1);
    EXPECT_FALSE(m->canUndo());
    // Chosen: one undo step.
    m->sweepStart(7);
    m->sweepExtend(9);
    m->finishSweep(m->sweepEnd(), true);
    EXPECT_EQ(m->clues()[7], 0);
    EXPECT_EQ(m->clues()[9], 0);
    EXPECT_EQ(m->undoDepth(), 1);
    // One cell acts at once as a secondary tap.
    m->sweepStart(19);
    EXPECT_TRUE(m->sweepEnd().empty());
    EXPECT_EQ(m->clues()[19], 0);
    // In colors mode no sweep starts and a secondary tap does nothing.
    auto g = boxesVec();
    g[2] = 1;
    EditorInputs in;
    in.clues = cluesOf(k17);
    in.groups = g;
    auto j = make(in);
    j->setMode(EditorMode::colors);
    j->sweepStart(3);
    EXPECT_FALSE(j->sweeping());
    j->secondaryTapCell(3);
    EXPECT_EQ(j->groupMap()[3], 1);
    EXPECT_FALSE(j->canUndo());
}

TEST(EditorModel, ColoursFollowSymmetryAndRefuseNeighbours) {
    EditorInputs in;
    in.groups = jigsaw();
    auto m = make(in);
    ASSERT_TRUE(m->irregular());
    // Without symmetry region 1 takes the lowest colour its neighbours leave.
    auto plain = m->computeColors();
    EXPECT_EQ(plain[0], 0);
    EXPECT_EQ(plain[1], 1);
    m->setMode(EditorMode::colors);
    m->tapCell(40, false);
    EXPECT_EQ(m->colorRegion(), 4);
    const auto forbidden = m->forbiddenColorsFor(4);
    ASSERT_FALSE(forbidden.empty());
    const auto before = m->computeColors();
    m->pickColor(forbidden.front());  // a neighbour's colour: ignored
    EXPECT_EQ(m->computeColors(), before);
    // Region 2 (top right) and its partner 3 (middle left) do not touch: with a
    // symmetry 3 follows 2's colour, without one it takes the lowest free colour.
    m->tapCell(8, false);
    ASSERT_EQ(m->colorRegion(), 2);
    m->pickColor(3);
    EXPECT_EQ(m->computeColors()[2], 3);
    EXPECT_EQ(m->computeColors()[3], 2);  // the lowest its neighbours 0 and 1 leave free
    m->setSym(EditorSym::rot180);
    EXPECT_EQ(m->computeColors()[3], 3);
    // Region 1 touches region 0: it never follows 0's override.
    m->tapCell(0, false);
    const auto refused = m->forbiddenColorsFor(0);
    int free = 0;
    while (std::find(refused.begin(), refused.end(), free) != refused.end()) ++free;
    m->pickColor(free);
    EXPECT_EQ(m->computeColors()[0], free);
    EXPECT_NE(m->computeColors()[1], free);
    // Before any region is chosen every index is refused.
    auto fresh = make(in);
    fresh->setMode(EditorMode::colors);
    fresh->pickColor(2);
    EXPECT_EQ(fresh->computeColors(), plain);
}

TEST(EditorModel, ValidationOrder) {
    auto m = make();
    m->setIrregular(true);
    EXPECT_EQ(m->validateRegions(), en().editableGridRegionCount(0));
    m->loadBoxes();
    EXPECT_FALSE(m->validateRegions());
    // ids 2 and 5 both of size 8: only the first is named.
    m->setBrush(8);
    m->tapCell(8, false);   // from box 2
    m->tapCell(35, false);  // from box 5
    EXPECT_EQ(m->validateRegions(), QStringLiteral("Region 3 has 8 cells (needs 9)."));
    // Sizes right but shapes broken: regions 1 and 5 trade a cell.
    m->loadBoxes();
    m->setBrush(0);
    m->tapCell(40, false);
    m->setBrush(4);
    m->tapCell(0, false);
    EXPECT_EQ(m->validateRegions(), QStringLiteral("Region 1 is not one connected shape."));
}

TEST(EditorModel, MinimumCluesAndAddingFlow) {
    auto sixteen = cluesOf(k17);
    for (auto& d : sixteen)
        if (d) {
            d = 0;
            break;
        }
    auto m = make({sixteen});
    auto r = m->puzzleToAdd();
    ASSERT_TRUE(std::holds_alternative<QString>(r));
    EXPECT_EQ(std::get<QString>(r), en().editableGridMinClues(17, 16));
    // Square X needs only 8: this one passes the count (and may fail later).
    std::array<int, 81> eight{};
    for (int i = 0; i < 8; ++i) eight[size_t(i)] = i + 1;
    auto x = make({eight, SudokuAdjType::xSudoku});
    EXPECT_TRUE(std::holds_alternative<ParsedPuzzle>(x->puzzleToAdd()));
    // The full path: classify, then build a game whose raw payload is the clue text.
    auto good = make({cluesOf(k17)});
    auto p = good->puzzleToAdd();
    ASSERT_TRUE(std::holds_alternative<ParsedPuzzle>(p));
    EXPECT_EQ(std::get<ParsedPuzzle>(p).format, QStringLiteral("manual"));
    const auto result = classifyParsed(std::get<ParsedPuzzle>(p));
    auto game = good->gameFrom(result);
    ASSERT_TRUE(std::holds_alternative<SavedGame>(game)) << std::get<QString>(game).toStdString();
    const auto& g = std::get<SavedGame>(game);
    ASSERT_TRUE(g.origin && g.origin->rawPayload);
    EXPECT_EQ(*g.origin->rawPayload, cluesToString(cluesOf(k17)));
    // Two solutions: the refusal's label.
    auto few = make({eight});
    few->setX(false);
    ImportResult refused;
    refused.refusal = ImportRefusal::multipleSolutions;
    EXPECT_EQ(std::get<QString>(few->gameFrom(refused)), en().refusalMultipleSolutions());
    EXPECT_EQ(std::get<QString>(few->gameFrom(ImportResult{})), en().editableGridCouldNotValidate());
}

TEST(EditorModel, GridTextAndEngineOverride) {
    PuzzleEngine engine;
    {
        auto m = make({}, &engine);
        const QString text = m->describeGrid();
        const QStringList lines = text.split(u'\n');
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("clues ") + QString(81, u'.'));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("map   000111222000111222")));
        EXPECT_EQ(lines[2], QStringLiteral("scan confirm: square, normal, 0 clues"));
        EXPECT_TRUE(engine.hasGridTextOverride());
        EXPECT_EQ(engine.gridText(), text);
        auto later = make({}, &engine);
        m.reset();  // an earlier editor leaves the later one's override alone
        EXPECT_TRUE(engine.hasGridTextOverride());
        later->setIrregular(true);
        EXPECT_TRUE(engine.gridText().contains(QStringLiteral("map   ---")));
    }
    EXPECT_FALSE(engine.hasGridTextOverride());
}

TEST(EditorModel, HintAndStatusLines) {
    auto m = make();
    EXPECT_EQ(m->hint(), en().editableGridTapDigit());
    m->setX(true);
    EXPECT_EQ(m->hint(), en().editableGridTapDigitX());
    m->setIrregular(true);
    EXPECT_EQ(m->hint(), en().editableGridTapPaintRegion());
    m->setSym(EditorSym::mirrorV);
    EXPECT_EQ(m->hint(), en().editableGridTapPaintRegionSym(QStringLiteral("mirrorV")));
    m->setBrush(8);
    m->loadBoxes();
    EXPECT_EQ(m->statusLine(), en().editableGridRegionStatus(QStringLiteral("center"), 9, 81));
    m->setBrush(-1);
    m->tapCell(0, false);  // the eraser: the count of assigned cells of 81
    EXPECT_EQ(m->statusLine(), en().editableGridRegionCount(79));
    m->setMode(EditorMode::digits);
    EXPECT_EQ(m->hint(), en().editableGridTapDigit());
    EXPECT_EQ(m->statusLine(), en().editableGridClueCount(0));
}

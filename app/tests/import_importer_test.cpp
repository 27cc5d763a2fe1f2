// The importer: the engine's verdict on parsed clues and the album game built
// from an importable verdict, against the real engine.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include "config.h"
#include "fake_engine.h"
#include "import/ImportFormats.h"
#include "import/PuzzleImporter.h"
#include "import/SharePayload.h"
#include "puzzle/PuzzleBytes.h"
#include "puzzle/PuzzleFFI.h"
#include "puzzle/QueueData.h"
#include "puzzle_bytes_fixture.h"

namespace {
// A moderately easy classic puzzle with one solution.
constexpr const char* kEasy =
    "530070000600195000098000060800060003400803001700020006060000280000419005000080079";

// Turns 81 characters into parsed clues through the importer's own square reader, labelled with
// the format "81-string". The text has to be one that reader accepts, because EXPECT_TRUE records
// a failure but does not stop the dereference after it.
ParsedPuzzle parsedOf(const char* cells) {
    auto p = importformat::_squareFrom81(QString::fromLatin1(cells), QStringLiteral("81-string"));
    EXPECT_TRUE(p);
    return *p;
}

// Finds the first queue game whose mapType is 1, so that a test can use real irregular regions and
// real solution digits. The result is nullopt when the resource cannot be opened, the queue does
// not load or no such game is in it.
std::optional<QueueGame> firstIrregularQueueGame() {
    QFile f(QStringLiteral(":/assets/queues/queues.z"));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // qUncompress expects a big-endian size of four bytes ahead of the zlib data, and the asset is
    // stored without one. The size written here is 8 << 20 = 8388608, so the prefix bytes are 00
    // 80 00 00.
    QByteArray framed(4, '\0');
    qToBigEndian<quint32>(8u << 20, framed.data());
    SudokuQueueHandle queue = sudokuQueueLoad(qUncompress(framed + f.readAll()));
    std::optional<QueueGame> found;
    // The null test on the handle comes first, so the count is not asked of a queue that failed to
    // load. An unreadable count becomes 0 and ends the loop as well.
    for (int i = 0; queue && i < sudokuQueueGameCount(queue).value_or(0) && !found; ++i) {
        auto g = sudokuQueueGetGame(queue, i);
        if (g && g->mapType == 1) found = g;
    }
    // The queue can be freed before returning because found is a QueueGame value of its own and
    // not the handle.
    sudokuQueueFree(queue);
    return found;
}

// Tells whether touching cells of different regions have different colours. Looking right and down
// from each cell meets every adjacent pair once. Map values index colours directly, so they must
// lie in 0..8.
bool neighboursDiffer(const std::array<int, 81>& map, const std::array<int, 9>& colours) {
    for (int i = 0; i < 81; ++i) {
        // The column test keeps the last cell of a row from being compared with the first of the
        // next: cell 8 gives 8 % 9 = 8, so cells 8 and 9 are not treated as neighbours.
        if (i % 9 < 8 && map[i] != map[i + 1] && colours[map[i]] == colours[map[i + 1]]) return false;
        if (i < 72 && map[i] != map[i + 9] && colours[map[i]] == colours[map[i + 9]]) return false;
    }
    return true;
}

// Reads region ids from text with no validation, so the caller must supply at least 81 characters,
// each a digit.
std::array<int, 81> mapOf(const char* text) {
    std::array<int, 81> m{};
    for (int i = 0; i < 81; ++i) m[i] = text[i] - '0';
    return m;
}

// A played game of kEasy made by the importer, as its file's text.
SavedGame playedGame() {
    // The game passes through classification and building like a user's import, so its bytes,
    // colours and distance fit together before a test alters one of them.
    auto result = classifyParsed(parsedOf(kEasy));
    auto game = buildImportedGame(result, PuzzleOrigin::paste, QStringLiteral("x"));
    EXPECT_TRUE(game);
    return *game;
}
}  // namespace

TEST(ImportImporter, VerdictsOfTheEngine) {
    struct Case {
        const char* cells;
        // An empty refusal means that the clues must be importable.
        std::optional<ImportRefusal> refusal;
    };
    // Two clues swapped into a contradiction; too few clues for one solution.
    const std::vector<Case> cases{
        {kEasy, std::nullopt},
        {"550070000600195000098000060800060003400803001700020006060000280000419005000080079", ImportRefusal::noSolution},
        {"530070000600195000098000060800060003400803001700020006060000280000419005000000000",
         ImportRefusal::multipleSolutions},
        {"100000000000000000000000000000000000000000000000000000000000000000000000000000000",
         ImportRefusal::multipleSolutions},
    };
    // Refusal, importable() and difficulty have to agree in each case. The classification is
    // expected even for refused clues, since here the engine did answer; its absence marks an
    // engine that gave no verdict, as the next test shows.
    for (const Case& c : cases) {
        const ImportResult r = classifyParsed(parsedOf(c.cells));
        EXPECT_EQ(r.refusal, c.refusal) << c.cells;
        EXPECT_TRUE(r.classification) << c.cells;
        EXPECT_EQ(r.importable(), !c.refusal);
        EXPECT_EQ(r.difficulty.has_value(), !c.refusal);
        // A refused result must not turn into a game, whatever origin and payload the caller
        // gives.
        if (c.refusal) EXPECT_FALSE(buildImportedGame(r, PuzzleOrigin::paste, QString()));
    }
}

TEST(ImportImporter, EngineWithoutVerdictOrWithoutLogic) {
    FakeEngine engine;
    // No stub for sudoku_classify_clues has been set yet, so the engine gives no verdict. That is
    // reported as its own refusal and not as a puzzle without a solution.
    ImportResult r = classifyParsed(parsedOf(kEasy));
    EXPECT_EQ(r.refusal, ImportRefusal::classifierFailed);
    EXPECT_FALSE(r.classification);
    EXPECT_FALSE(r.difficulty);

    // One solution that the logical solver does not reach; and a unique,
    // complete report without a level.
    engine.stub(EngineLibrary::Export::sudoku_classify_clues,
                [](const int32_t*, const int32_t*, int32_t, int32_t, SudokuClassifyResultNative* out) -> int32_t {
                    *out = {};
                    // The bucket is filled in here, yet complete = 0 must win: the refusal is
                    // solverIncomplete and no difficulty is taken from the report.
                    out->bucket = 5;
                    out->hasSolution = 1;
                    out->unique = 1;
                    out->complete = 0;
                    return 1;
                });
    r = classifyParsed(parsedOf(kEasy));
    EXPECT_EQ(r.refusal, ImportRefusal::solverIncomplete);
    EXPECT_TRUE(r.classification);
    EXPECT_FALSE(r.difficulty);
    engine.stub(EngineLibrary::Export::sudoku_classify_clues,
                [](const int32_t*, const int32_t*, int32_t, int32_t, SudokuClassifyResultNative* out) -> int32_t {
                    *out = {};
                    // All three flags are good here, so the bucket alone causes the refusal: 42
                    // matches no difficulty level.
                    out->bucket = 42;
                    out->hasSolution = 1;
                    out->unique = 1;
                    out->complete = 1;
                    return 1;
                });
    EXPECT_EQ(classifyParsed(parsedOf(kEasy)).refusal, ImportRefusal::solverIncomplete);
    // No solution wins over whatever else is reported.
    engine.stub(EngineLibrary::Export::sudoku_classify_clues,
                [](const int32_t*, const int32_t*, int32_t, int32_t, SudokuClassifyResultNative* out) -> int32_t {
                    *out = {};
                    // The report contradicts itself on purpose: it claims unique and complete, but
                    // hasSolution = 0 has to be judged before either of them.
                    out->bucket = 3;
                    out->hasSolution = 0;
                    out->unique = 1;
                    out->complete = 1;
                    return 1;
                });
    EXPECT_EQ(classifyParsed(parsedOf(kEasy)).refusal, ImportRefusal::noSolution);
}

TEST(ImportImporter, ClueImportWithoutProgress) {
    const ParsedPuzzle parsed = parsedOf(kEasy);
    const ImportResult r = classifyParsed(parsed);
    ASSERT_TRUE(r.importable());
    const QString payload = QString::fromLatin1(kEasy);
    const auto game = buildImportedGame(r, PuzzleOrigin::paste, payload);
    ASSERT_TRUE(game);
    // 36 characters is a UUID written without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(game->uuid.size(), 36);
    EXPECT_EQ(game->difficulty, *r.difficulty);
    EXPECT_EQ(game->mapType, SudokuMapType::square);
    EXPECT_EQ(game->puzzleBytes.size(), PuzzleBytes::kSize);
    // Two colours are enough for the nine boxes, laid out like a chessboard: boxes 0, 2, 4, 6 and
    // 8 get colour 0 and the rest get colour 1.
    EXPECT_EQ(game->colorMap, (QList<qint64>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
    // Distance counts the cells still to be filled. The puzzle has 30 clues, so a fresh import
    // starts at 81 - 30 = 51.
    EXPECT_EQ(game->distance, 81 - parsed.nClues());
    EXPECT_FALSE(game->receivedProgress);
    EXPECT_FALSE(game->userHasWon);
    EXPECT_EQ(game->elapsedSeconds, 0);
    EXPECT_TRUE(game->undoStack.isEmpty());
    EXPECT_EQ(cluesAndRegions(game->puzzleBytes).clues, parsed.clues);
    ASSERT_TRUE(game->origin);
    EXPECT_EQ(game->origin->kind, PuzzleOrigin::paste);
    EXPECT_EQ(game->origin->format, QStringLiteral("81-string"));
    // Plain digits have no link to point back to, so the source stays empty while the raw payload
    // is kept.
    EXPECT_EQ(game->origin->sourceUri, std::nullopt);
    EXPECT_EQ(game->origin->rawPayload, payload);
    // Building twice from one result gives two ids, so importing the same puzzle again makes a
    // separate game.
    EXPECT_NE(buildImportedGame(r, PuzzleOrigin::paste, payload)->uuid, game->uuid);

    // The bytes load and play in the engine.
    PuzzleFFI puzzle;
    // The bytes are restored before the map and adjacency types are set up. The engine's own
    // distance is then compared with the one the importer stored.
    ASSERT_TRUE(puzzle.restoreBytes(game->puzzleBytes));
    ASSERT_TRUE(puzzle.setupLoaded(game->mapType, game->adjType));
    EXPECT_EQ(puzzle.distance(), game->distance);

    // Unusable colours from the caller are refused, not stored.
    EXPECT_FALSE(buildImportedGame(r, PuzzleOrigin::paste, payload, std::array<int, 9>{0, 1, 0, 1, 7, 1, 0, 1, 0}));
}

TEST(ImportImporter, ShareLinkWithProgressAndIrregularRegions) {
    const auto queued = firstIrregularQueueGame();
    ASSERT_TRUE(queued);
    const CluesAndRegions cr = cluesAndRegions(queued->puzzleBytes);
    // A right answer, a wrong answer and pencil marks in three open cells.
    std::vector<int> open;
    for (int i = 0; i < 81; ++i)
        if (cr.clues[i] == 0) open.push_back(i);
    // The test indexes open[0] to open[2] below, so fewer open cells must end it here.
    ASSERT_GE(open.size(), 3u);
    // Reads a cell's solution digit straight from the board bytes. Each cell takes 64 bytes, so
    // the record of cell 10 starts at byte 640.
    const auto solution = [&](int cell) {
        return int(cellField(queued->puzzleBytes, qsizetype(cell) * 64, PuzzleBytes::kDigitOffset).value_or(0));
    };
    PuzzleProgress progress;
    progress.digits[open[0]] = solution(open[0]);
    // Makes a digit that is wrong but still legal: 4 becomes 5, and 9 becomes 9 % 9 + 1 = 1.
    progress.digits[open[1]] = solution(open[1]) % 9 + 1;
    progress.markFlags[open[2]] = true;
    // Bit n stands for digit n, so 0b110 marks the digits 1 and 2.
    progress.marks[open[2]] = 0b110;
    const auto link = encodeSharePayload(SudokuAdjType::normal, cr.clues, cr.regions, SudokuMapType::irregular, progress);
    ASSERT_TRUE(link);
    // The words ahead of the link check that the detector finds a link inside other text. The
    // source stored with the game must later be the bare link, without "look: ".
    const auto parsed = TextFormatDetector::parse(QStringLiteral("look: ") + *link);
    ASSERT_TRUE(parsed && parsed->progress);
    const ImportResult r = classifyParsed(*parsed);
    ASSERT_TRUE(r.importable()) << int(r.refusal.value_or(ImportRefusal::classifierFailed));

    const auto game = buildImportedGame(r, PuzzleOrigin::qrCode, *link);
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->receivedProgress);
    EXPECT_EQ(game->mapType, SudokuMapType::irregular);
    EXPECT_EQ(PuzzleProgress::fromBytes(game->puzzleBytes), progress);
    // Two cells received a digit. The third has just a flag and marks, so it still counts as open.
    EXPECT_EQ(game->distance, int(open.size()) - 2);  // a wrong answer counts as filled
    EXPECT_EQ(cluesAndRegions(game->puzzleBytes).regions, cr.regions);
    std::array<int, 9> colours{};
    // A colour missing from the list is read as -1, so two touching regions without a colour would
    // fail the neighbour check instead of passing unnoticed.
    for (int i = 0; i < 9; ++i) colours[i] = int(game->colorMap.value(i, -1));
    EXPECT_TRUE(neighboursDiffer(cr.regions, colours));
    EXPECT_EQ(game->origin->kind, PuzzleOrigin::qrCode);
    EXPECT_EQ(game->origin->format, QStringLiteral("morvik-web"));
    EXPECT_EQ(game->origin->sourceUri, *link);
}

TEST(ImportImporter, GameFileImportKeepsThePlayersGame) {
    SavedGame file = playedGame();
    file.elapsedSeconds = 321;
    file.hintsUsed = true;
    file.checkAnswer = true;
    // The flag is false in the file but expected true after the import, which shows that it is
    // worked out from the board and not copied.
    file.receivedProgress = false;
    // The entry takes the board as it is before the pencil mark below, so the undo step and the
    // current board differ and each must survive by itself.
    file.undoStack.append(UndoEntry{file.puzzleBytes, 4, SudokuMarker::pencil, false, false});
    // A pencil mark in an open cell is progress.
    int open = 0;
    while (cluesAndRegions(file.puzzleBytes).clues[open] != 0) ++open;
    // Sets the mark for digit 3. The clues start with 5, 3, 0, so the search stops at cell 2.
    putField(file.puzzleBytes, open, PuzzleBytes::kMarksOffset, 1u << 3);
    // With no origin in the file, the one checked after the import can come from nowhere but the
    // importer.
    file.origin.reset();

    // The blank line and spaces ahead of the JSON check that leading white space does not hide a
    // game file.
    const QString text = QStringLiteral("\n  ") + QString::fromUtf8(file.toJsonText());
    const auto parsed = TextFormatDetector::parse(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->format, QStringLiteral("mvkjson"));
    ASSERT_TRUE(parsed->savedGame);
    EXPECT_EQ(parsed->groupMap, boxRegions());

    const ImportResult r = classifyParsed(*parsed);
    // A game file brings its level along, so its result has a difficulty but no engine
    // classification.
    EXPECT_FALSE(r.classification);
    EXPECT_EQ(r.difficulty, file.difficulty);
    const auto game = buildImportedGame(r, PuzzleOrigin::imported, text);
    ASSERT_TRUE(game);
    EXPECT_NE(game->uuid, file.uuid);
    EXPECT_EQ(game->elapsedSeconds, 321);
    EXPECT_TRUE(game->hintsUsed);
    EXPECT_TRUE(game->checkAnswer);
    EXPECT_EQ(game->undoStack, file.undoStack);
    EXPECT_EQ(game->puzzleBytes, file.puzzleBytes);
    EXPECT_EQ(game->colorMap, file.colorMap);
    EXPECT_EQ(game->distance, file.distance);
    EXPECT_TRUE(game->receivedProgress);
    EXPECT_EQ(game->origin->kind, PuzzleOrigin::imported);
    EXPECT_EQ(game->origin->format, QStringLiteral("mvkjson"));

    // The level of a game file stands even when its clues would not classify.
    SavedGame sparse = file;
    // A single clue is refused as multipleSolutions when it comes as plain text, as the verdict
    // test shows. The level found here can therefore come from the file alone.
    sparse.puzzleBytes = makePuzzleBytes("100000000000000000000000000000000000000000000000000000000000000000000000000000000");
    sparse.difficulty = SudokuDifficulty::hell;
    const auto sparseParsed = TextFormatDetector::parse(QString::fromUtf8(sparse.toJsonText()));
    ASSERT_TRUE(sparseParsed);
    const ImportResult sparseResult = classifyParsed(*sparseParsed);
    EXPECT_EQ(sparseResult.difficulty, SudokuDifficulty::hell);
    const auto sparseGame = buildImportedGame(sparseResult, PuzzleOrigin::imported, QString());
    ASSERT_TRUE(sparseGame);
    EXPECT_FALSE(sparseGame->receivedProgress);  // nothing played, nothing received
}

TEST(ImportImporter, GameFilesThatCannotBePlayedAreNotRead) {
    const SavedGame good = playedGame();
    // The unchanged game must parse, or the refusals below would prove nothing about the damage
    // done to each copy.
    ASSERT_TRUE(MvkJsonParser().parse(QString::fromUtf8(good.toJsonText())));

    // Each copy gets one kind of damage: a board one byte short, eight colours instead of nine,
    // colour 4 outside 0..3, region id 9 outside 0..8, and regions of unequal size.
    std::vector<SavedGame> bad(5, good);
    bad[0].puzzleBytes.chop(1);
    bad[1].colorMap.removeLast();
    bad[2].colorMap[0] = 4;
    putField(bad[3].puzzleBytes, 0, PuzzleBytes::kRegionOffset, 9);
    putField(bad[4].puzzleBytes, 0, PuzzleBytes::kRegionOffset, 1);  // ten cells in region 1
    for (size_t i = 0; i < bad.size(); ++i) {
        const QString text = QString::fromUtf8(bad[i].toJsonText());
        // detect() still claims the damaged text, because its keys are in place. The refusal comes
        // from reading it, and the detector must not fall back to another format.
        EXPECT_TRUE(MvkJsonParser().detect(text)) << i;
        EXPECT_FALSE(TextFormatDetector::parse(text)) << i;
    }
    // Not claimed without the key "mapType"; not read when it is no JSON.
    QString noMap = QString::fromUtf8(good.toJsonText());
    noMap.replace(QStringLiteral("\"mapType\""), QStringLiteral("\"map\""));
    EXPECT_FALSE(MvkJsonParser().detect(noMap));
    EXPECT_FALSE(MvkJsonParser().parse(QStringLiteral("{\"puzzleBytes\": \"\", \"mapType\": 0")));
    EXPECT_FALSE(MvkJsonParser().parse(QStringLiteral("{\"puzzleBytes\": \"\", \"mapType\": 0}")));
}

TEST(ImportImporter, RegionColours) {
    EXPECT_EQ(colorMapFromGroupMap(boxRegions()), (std::array<int, 9>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
    // Greedy in region order runs out of colours on this valid jigsaw map.
    const auto jigsaw =
        mapOf("000112222001111122000011222333445555334444455333747558367747858666777888666667888");
    const auto colours = colorMapFromGroupMap(jigsaw);
    ASSERT_TRUE(colours);
    EXPECT_TRUE(neighboursDiffer(jigsaw, *colours));
    // The palette has four colours, numbered 0 to 3.
    for (int c : *colours) EXPECT_TRUE(c >= 0 && c <= 3);
    // Scattered regions that touch every other: no four colours do.
    EXPECT_FALSE(colorMapFromGroupMap(
        mapOf("442283077751764485732721650652548002534784116804762350312161561720143838363065808")));
    auto outOfRange = boxRegions();
    // Region ids run from 0 to 8, so 9 has no slot among the nine colours.
    outOfRange[3] = 9;
    EXPECT_FALSE(colorMapFromGroupMap(outOfRange));
    // The span views a temporary array. That works because the temporary lives until the end of
    // the full expression, so the call must stay on one statement.
    EXPECT_FALSE(colorMapFromGroupMap(std::span<const int>(boxRegions()).first(80)));
}

TEST(ImportImporter, RawPayloadIsCutAt512Units) {
    EXPECT_EQ(importer::_truncatedPayload(QString(600, u'a')), QString(512, u'a'));
    EXPECT_EQ(importer::_truncatedPayload(QString(512, u'b')), QString(512, u'b'));
    EXPECT_EQ(importer::_truncatedPayload(QStringLiteral("short")), QStringLiteral("short"));
    // A pair that would straddle the cut is dropped whole.
    const QString pair = QStringLiteral("\U0001F600");
    // The emoji takes two UTF-16 units, here at indexes 511 and 512. A plain cut after 512 units
    // would keep the first half alone, so the result is one unit shorter than the limit.
    const QString text = QString(511, u'c') + pair + QStringLiteral("tail");
    const QString cut = importer::_truncatedPayload(text);
    EXPECT_EQ(cut, QString(511, u'c'));
    // One letter less puts the pair at indexes 510 and 511, so it fits the limit exactly and
    // stays.
    const QString fits = QString(510, u'c') + pair + QStringLiteral("tail");
    EXPECT_EQ(importer::_truncatedPayload(fits), QString(510, u'c') + pair);
}

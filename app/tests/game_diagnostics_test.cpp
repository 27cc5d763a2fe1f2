// The grid text and the reproduction record of a bug report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "game/PuzzleEngine.h"
#include "game_test_helpers.h"
#include "hints/Hint.h"

// Loads a puzzle into an engine, changes its state and compares the two report texts with what is
// expected. The grid text is built from the current board plus an optional scan note, and an
// override can take the place of the board part. The reproduction record is JSON that also
// describes the hint on screen, so the tests show one hint after another and read the record
// again. Cells are numbered 0 to 80 row by row, and the texts name them by row and column from 1.
TEST(GameDiagnostics, GridTextShowsCluesMapStateAndTheScanNote) {
    PuzzleEngine engine;
    engine.setScanImage(std::nullopt, QStringLiteral("scan note"));
    // The note alone is not enough: without a puzzle the text stays empty and there is no record.
    EXPECT_EQ(engine.gridText(), QString());
    EXPECT_FALSE(engine.bugRepro());

    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    engine.setUserAnswer(0, 6);
    engine.toggleSmallMode(1);
    engine.toggleElimBit(1, 9);
    const QStringList lines = engine.gridText().split(u'\n');
    ASSERT_EQ(lines.size(), 4);  // loading cleared the note
    QString clues = QString::fromLatin1(kSeventeenClues).replace(u'0', u'.');
    EXPECT_EQ(lines[0], QStringLiteral("clues ") + clues);
    // One digit per cell, giving its region from 0 to 8. The first row reads 000111222, so cells 0
    // to 2 belong to region 0.
    EXPECT_EQ(lines[1], QStringLiteral("map   000111222000111222000111222333444555333444555333444555666777888666777888666777888"));
    // The answer 6 replaces only the first character. The small mode and the elimination mark on
    // cell 1 leave no trace in this line.
    EXPECT_EQ(lines[2], QStringLiteral("state 6") + clues.mid(1));
    EXPECT_EQ(lines[3], QStringLiteral("in play: square, normal"));

    engine.setScanImage(std::nullopt, QString());
    // Three line breaks are the four board lines: an empty note adds no line of its own.
    EXPECT_EQ(engine.gridText().count(u'\n'), 3);
    engine.setScanImage(QByteArray("png"), QStringLiteral("crop 3"));
    EXPECT_TRUE(engine.gridText().endsWith(QStringLiteral("normal\ncrop 3")));

    // The editor's grid wins while it is open; its failure gives "".
    engine.setGridTextOverride([] { return std::optional<QString>(QStringLiteral("editor")); });
    // The override replaces the board lines, but the note still follows. When it returns nothing
    // or throws, the note is dropped too and the whole text is empty.
    EXPECT_EQ(engine.gridText(), QStringLiteral("editor\ncrop 3"));
    engine.setGridTextOverride([]() -> std::optional<QString> { return std::nullopt; });
    EXPECT_EQ(engine.gridText(), QString());
    engine.setGridTextOverride([]() -> std::optional<QString> { throw std::runtime_error("editor gone"); });
    EXPECT_EQ(engine.gridText(), QString());
}

TEST(GameDiagnostics, BugReproNamesTheHintOnScreen) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    const auto hintOf = [&] {
        const auto json = nlohmann::ordered_json::parse(engine.bugRepro()->toStdString());
        return QString::fromStdString(json["hint"].get<std::string>());
    };
    const auto json = nlohmann::ordered_json::parse(engine.bugRepro()->toStdString());
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    // ordered_json keeps the order of the text, so this checks the order of the keys as well as
    // their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"mapType", "adjType", "digitAssistant", "hint", "puzzleBytes_b64"}));
    EXPECT_EQ(json["puzzleBytes_b64"].get<std::string>(), engine.snapshotBytes()->toBase64().toStdString());
    EXPECT_EQ(hintOf(), QStringLiteral("none"));

    // Cell 80 is row 80 / 9 = 8 and column 80 % 9 = 8, counted from 0, hence r9c9.
    engine.showHint(std::make_shared<const Hint>(Hint{std::make_shared<HintMistake>(HintMistake{80, 0}), nullptr}));
    EXPECT_EQ(hintOf(), QStringLiteral("mistake at r9c9"));

    auto placement = std::make_shared<HintTechnique>();
    placement->atom = 31;
    // Cell 24 is row 2, column 6 from 0, so the text says r3c7. A technique with a target reads as
    // a placement.
    placement->target = HintCandidate{24, 4};
    engine.showHint(std::make_shared<const Hint>(Hint{nullptr, placement}));
    EXPECT_EQ(hintOf(), QStringLiteral("Naked Single (atom 31): place 4 at r3c7"));

    auto elimination = std::make_shared<HintTechnique>();
    elimination->atom = 7;
    // No target is set, so the steps are listed as eliminations in their order: cell 1 is r1c2,
    // and cell 28 = 3 * 9 + 1 is r4c2.
    elimination->steps = {std::make_shared<HintStep>(HintStep{{}, HintCandidate{1, 5}}),
                          std::make_shared<HintStep>(HintStep{{}, HintCandidate{28, 5}})};
    engine.showHint(std::make_shared<const Hint>(Hint{nullptr, elimination}));
    EXPECT_EQ(hintOf(), QStringLiteral("X-Wing (atom 7): erase 5@r1c2, 5@r4c2"));
}

TEST(GameDiagnostics, ShowHintComparesByIdentity) {
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    ChangeCounter changes(engine);
    const auto mistake = std::make_shared<HintMistake>(HintMistake{3, 0});
    const auto hint = std::make_shared<const Hint>(Hint{mistake, nullptr});
    engine.showHint(hint);
    EXPECT_EQ(changes.count, 2);  // hints used, then the hint
    EXPECT_TRUE(engine.hintsUsed());
    engine.showHint(hint);
    EXPECT_EQ(changes.count, 2);
    // A new object with the same content still counts as a new hint. It adds one change, not two,
    // because the engine already records that hints were used.
    engine.showHint(std::make_shared<const Hint>(Hint{mistake, nullptr}));  // equal, not the same
    EXPECT_EQ(changes.count, 3);
    engine.dismissHint();
    EXPECT_EQ(changes.count, 4);
    EXPECT_FALSE(engine.currentHint());
}

// Queue entries and the prefill record in JSON, the reskin, and the new
// album games made from entries and engines.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "game/PuzzleEngine.h"
#include "puzzle/PuzzleBytes.h"
#include "queues_test_helpers.h"
#include "storage/QueueEntry.h"
#include "storage/QueueGames.h"
#include "storage_test_helpers.h"

namespace sj = strictjson;

namespace {
sj::Json entryJson(const char* text) {
    // The parse result is dereferenced unchecked, so the text must be valid JSON. The bad entries
    // below are well-formed text with wrong contents.
    return *sj::parse(QByteArray(text));
}
int clueCount(const QByteArray& bytes) {
    int n = 0;
    // Each true comparison adds one. A field past the end of a short buffer reads as 0 and so
    // counts as no clue.
    for (int i = 0; i < 81; ++i) n += cellField(bytes, i * 64, PuzzleBytes::kClueFlagOffset).value_or(0) == 1;
    return n;
}
}  // namespace

TEST(QueueEntry, AllKindsInTheirFixedOrder) {
    const auto& kinds = allPuzzleKinds();
    // A key is map, adjacency and difficulty code, and the position is map * 20 + adjacency * 10 +
    // difficulty. So 1_0_7 sits at 20 + 0 + 7 = 27, and the last kind, 1_1_9, at 39.
    EXPECT_EQ(kinds[0].key(), "0_0_0");
    EXPECT_EQ(kinds[13].key(), "0_1_3");
    EXPECT_EQ(kinds[27].key(), "1_0_7");
    EXPECT_EQ(kinds[39].key(), "1_1_9");
    for (int i = 0; i < kKindCount; ++i) EXPECT_EQ(puzzleKindIndex(kinds[static_cast<size_t>(i)]), i);
}

TEST(QueueEntry, JsonReadsCodesByTheSchemaRuleAndRoundTrips) {
    const QString bytes = QString::fromLatin1(QByteArray(5184, '\x07').toBase64());
    // Without a schemaVersion the difficulty is read on the six-level scale. Map and adjacency
    // codes out of range are pulled to the nearest valid one: 7 becomes 1 and -3 becomes 0.
    const auto old = PuzzleQueueEntry::fromJson(entryJson(
        QStringLiteral(R"({"puzzleBytes":"%1","colorMap":[0,1,2,3,0,1,2,3,0],"mapType":7,"adjType":-3,"difficulty":2})")
            .arg(bytes).toUtf8()));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->difficulty, SudokuDifficulty::moderate);  // six-level code 2
    EXPECT_EQ(old->mapType, SudokuMapType::irregular);
    EXPECT_EQ(old->adjType, SudokuAdjType::normal);
    const sj::Json written = old->toJson();
    // Sixteen characters cover the opening brace, the first name and the quote that starts its
    // value, which pins puzzleBytes as the first member.
    EXPECT_EQ(sj::dump(written).left(16), QByteArray(R"({"puzzleBytes":")"));
    EXPECT_EQ(written["mapType"], 1);
    EXPECT_EQ(written["adjType"], 0);
    // Moderate is 2 on the old scale and 3 on the new one. The schemaVersion written beside it
    // matters: without it, the 3 would be read back as hard.
    EXPECT_EQ(written["difficulty"], 3);
    EXPECT_EQ(written["schemaVersion"], 2);

    const auto v2 = PuzzleQueueEntry::fromJson(entryJson(
        QStringLiteral(R"({"puzzleBytes":"%1","colorMap":[3],"mapType":0,"adjType":1,"difficulty":2,"schemaVersion":2})")
            .arg(bytes).toUtf8()));
    ASSERT_TRUE(v2);
    // The same code 2 as above, now on the ten-level scale.
    EXPECT_EQ(v2->difficulty, SudokuDifficulty::moderatelyEasy);
    EXPECT_EQ(v2->colorMap, QList<qint64>{3});  // lengths are not checked here

    const auto back = PuzzleQueueEntry::fromJson(v2->toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->puzzleBytes, v2->puzzleBytes);
    EXPECT_EQ(back->colorMap, v2->colorMap);
    EXPECT_EQ(back->kind(), v2->kind());
}

TEST(QueueEntry, BadMapsFailWithTheReason) {
    // In order: not an object, no mapType, a code given as text, invalid base64, a fractional
    // colour, and a schemaVersion given as text. "AAAA" decodes to three bytes, and that short
    // length is not what makes an entry fail here.
    const char* cases[] = {
        R"([1,2])",
        R"({"puzzleBytes":"AAAA","colorMap":[0],"adjType":0,"difficulty":1})",
        R"({"puzzleBytes":"AAAA","colorMap":[0],"mapType":"0","adjType":0,"difficulty":1})",
        R"({"puzzleBytes":"A!A?","colorMap":[0],"mapType":0,"adjType":0,"difficulty":1})",
        R"({"puzzleBytes":"AAAA","colorMap":[0.5],"mapType":0,"adjType":0,"difficulty":1})",
        R"({"puzzleBytes":"AAAA","colorMap":[0],"mapType":0,"adjType":0,"difficulty":1,"schemaVersion":"2"})",
    };
    for (const char* text : cases) {
        QString why;
        EXPECT_FALSE(PuzzleQueueEntry::fromJson(entryJson(text), &why)) << text;
        EXPECT_FALSE(why.isEmpty()) << text;
    }
    // null schema reads as version 1
    EXPECT_EQ(PuzzleQueueEntry::fromJson(entryJson(
                  R"({"puzzleBytes":"AAAA","colorMap":[],"mapType":0,"adjType":0,"difficulty":4,"schemaVersion":null})"))
                  ->difficulty,
              SudokuDifficulty::fiendish);
}

TEST(QueueEntry, PrefillRecordJson) {
    // A record must be an object with a "taken" map, and its counts must be numbers. One wrong
    // count in either map rejects the whole record.
    EXPECT_FALSE(AssetPrefill::fromJson("[1,2]"));
    EXPECT_FALSE(AssetPrefill::fromJson(R"({"seeded":{}})"));
    EXPECT_FALSE(AssetPrefill::fromJson(R"({"taken":{"0_0_0":"3"}})"));
    EXPECT_FALSE(AssetPrefill::fromJson(R"({"taken":{},"seeded":{"0_0_0":true}})"));
    EXPECT_FALSE(AssetPrefill::fromJson("not json"));

    const auto noSeeded = AssetPrefill::fromJson(R"({"taken":{"0_0_1":2.9,"0_0_0":4}})");
    ASSERT_TRUE(noSeeded);
    EXPECT_TRUE(noSeeded->seeded.isEmpty());
    // Fractions are cut off, not rounded: 2.9 is read as 2.
    EXPECT_EQ(noSeeded->taken.value("0_0_1"), 2);
    // Kinds are written in the order they were read, with 0_0_1 ahead of 0_0_0, and a missing
    // "seeded" comes out as an empty map.
    EXPECT_EQ(noSeeded->toJson(), QByteArray(R"({"taken":{"0_0_1":2,"0_0_0":4},"seeded":{}})"));

    KindCounts counts;
    for (const PuzzleKind& k : allPuzzleKinds()) counts.set(k.key(), 5);
    const AssetPrefill delivered = AssetPrefill::alreadyDelivered(counts);
    // Changing the source counts afterwards must not reach the record, which keeps its 5.
    counts.set("0_0_0", 99);
    EXPECT_EQ(delivered.taken.value("0_0_0"), 5);
    EXPECT_EQ(delivered.taken.items().size(), 40u);
    EXPECT_TRUE(delivered.seeded.isEmpty());
    EXPECT_EQ(AssetPrefill::fromJson(delivered.toJson()), delivered);
}

TEST(QueueEntry, ReskinKeepsKindColoursIdentityAndClueCount) {
    const QList<PuzzleQueueEntry> asset = assetEntries();
    ASSERT_GE(asset.size(), 40);
    for (const PuzzleQueueEntry& e : {asset[0], asset[asset.size() / 2], asset.back()}) {
        // Symmetry 0 with each digit mapped to itself is the neutral reskin, so the bytes must
        // match exactly.
        const PuzzleQueueEntry same = reskinnedWith(e, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        EXPECT_EQ(same.puzzleBytes, e.puzzleBytes);
        // The caller has no say in how reskinned changes the board, so several rounds give
        // different outcomes a chance to appear.
        for (int round = 0; round < 4; ++round) {
            const PuzzleQueueEntry r = reskinned(e);
            EXPECT_EQ(r.kind(), e.kind());
            EXPECT_EQ(r.colorMap.constData(), e.colorMap.constData());  // shared, not copied
            EXPECT_EQ(puzzleIdentity(r.puzzleBytes), puzzleIdentity(e.puzzleBytes));
            EXPECT_EQ(clueCount(r.puzzleBytes), clueCount(e.puzzleBytes));
        }
    }
    // Bytes too short to be a board come back untouched instead of failing.
    PuzzleQueueEntry shortOne;
    shortOne.puzzleBytes = QByteArray(100, '\x02');
    EXPECT_EQ(reskinned(shortOne).puzzleBytes, shortOne.puzzleBytes);
}

TEST(QueueGames, FromEntryThroughAnEngine) {
    const PuzzleQueueEntry entry = assetEntryOf({SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::hard});
    ASSERT_EQ(entry.puzzleBytes.size(), 5184);
    QString why;
    const auto game = savedGameFromEntry(entry, QStringLiteral("u-1"), &why);
    ASSERT_TRUE(game) << why.toStdString();
    EXPECT_EQ(game->uuid, "u-1");
    // A fresh game has no answers yet, so every cell that is not a clue is still open.
    EXPECT_EQ(game->distance, 81 - clueCount(entry.puzzleBytes));
    EXPECT_EQ(game->colorMap, entry.colorMap);
    EXPECT_EQ(game->mapType, SudokuMapType::irregular);
    EXPECT_EQ(game->adjType, SudokuAdjType::xSudoku);
    EXPECT_EQ(game->difficulty, SudokuDifficulty::hard);
    EXPECT_FALSE(game->origin);
    EXPECT_FALSE(game->shapeError());
    const sj::Json j = game->toJson();
    EXPECT_EQ(j["elapsedSeconds"], 0);
    EXPECT_TRUE(j["undoStack"].empty());
    EXPECT_TRUE(j["redoStack"].empty());

    PuzzleQueueEntry broken = entry;
    // 300 bytes are too few for a board. The reason has to name the size found, so that a bad
    // entry can be recognised from a message.
    broken.puzzleBytes = entry.puzzleBytes.left(300);
    EXPECT_FALSE(savedGameFromEntry(broken, QStringLiteral("u-2"), &why));
    EXPECT_TRUE(why.contains("300")) << why.toStdString();
}

TEST(QueueGames, StraightFromEntrySharesItsBytes) {
    const PuzzleQueueEntry entry = assetEntries().value(0);
    const SavedGame a = entryToSavedGame(entry);
    const SavedGame b = entryToSavedGame(entry);
    // One entry can be turned into several games, and each gets a uuid of its own.
    EXPECT_NE(a.uuid, b.uuid);
    // Equal data pointers show that the bytes are shared. QByteArray copies on write, so a later
    // change to one game's bytes would not reach the entry or the other game.
    EXPECT_EQ(a.puzzleBytes.constData(), entry.puzzleBytes.constData());
    EXPECT_EQ(b.puzzleBytes.constData(), entry.puzzleBytes.constData());
    EXPECT_EQ(a.distance, distanceFromBytes(entry.puzzleBytes));
}

TEST(QueueGames, FromTheDialogAndFromAnEngine) {
    // An engine that was never given a puzzle yields no game.
    PuzzleEngine empty;
    EXPECT_FALSE(savedGameFromEngine(empty, QStringLiteral("x")));

    // Runs the dialog path to its end with a given generator, so the cases below differ only in
    // what that generator does to the engine.
    const auto run = [](GenerateInto fn) {
        return waitFor(savedGameFromDialog(fn, SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy,
                                           QStringLiteral("d-1")));
    };
    // Set from inside the generator to prove that it was called. It is only compared with null
    // later, because the engine need not outlive the call.
    PuzzleEngine* seen = nullptr;
    EXPECT_FALSE(run([&seen](PuzzleEngine& e) {
        seen = &e;
        return QtFuture::makeReadyFuture(false);
    }));
    ASSERT_NE(seen, nullptr);
    // Reporting success is not enough: the engine is still empty, so no game comes out.
    EXPECT_FALSE(run([](PuzzleEngine&) { return QtFuture::makeReadyFuture(true); }));  // no puzzle in it

    const PuzzleQueueEntry entry = assetEntryOf({SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::easy});
    const auto game = run([&entry](PuzzleEngine& e) {
        // The engine already carries the requested difficulty when the generator starts.
        EXPECT_EQ(e.difficulty(), SudokuDifficulty::easy);
        // The entry keeps its colours as 64-bit integers while the engine takes a vector of int,
        // hence the copy.
        std::vector<int> colors(entry.colorMap.begin(), entry.colorMap.end());
        return QtFuture::makeReadyFuture(e.loadFromBytes(entry.puzzleBytes, colors));
    });
    ASSERT_TRUE(game);
    EXPECT_EQ(game->uuid, "d-1");
    EXPECT_EQ(game->difficulty, SudokuDifficulty::easy);
    EXPECT_EQ(game->colorMap, entry.colorMap);
    EXPECT_EQ(game->distance, 81 - clueCount(entry.puzzleBytes));
}

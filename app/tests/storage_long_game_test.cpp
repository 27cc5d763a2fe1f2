// A long game is never lost: 5,000 undo entries (every pencil mark adds one,
// each holding a whole puzzle image, about 35 MB in the file) are saved,
// listed at the next start, opened and undone to the first move.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "game/PuzzleEngine.h"
#include "game_test_helpers.h"
#include "storage/GameSnapshot.h"
#include "storage/SavedGameStore.h"
#include "storage_test_helpers.h"

TEST(StorageLongGame, FiveThousandUndoEntriesAreSavedListedOpenedAndUndone) {
    TempDocuments docs;
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, kSeventeenClues));
    const QByteArray start = *engine.snapshotBytes();
    std::vector<int> open;
    for (int i = 0; i < 81; ++i)
        if (kSeventeenClues[i] == '0' || kSeventeenClues[i] == '.') open.push_back(i);
    for (int i = 0; engine.undoStack().size() < 5000; ++i) {
        const int cell = open[static_cast<size_t>(i) % open.size()];
        engine.toggleElimBit(cell, 1 + i % 9);
    }
    const qsizetype moves = engine.undoStack().size();
    const SavedGame game = savedGameOf(engine, QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e5f"));
    {
        SavedGameStore store;
        ASSERT_TRUE(waitFor(store.load()).ok());
        const StoreResult saved = store.save(game);
        ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    }
    const qint64 size = QFileInfo(docs.file(game.uuid + QStringLiteral(".mvkjson"))).size();
    EXPECT_GT(size, 30LL * 1024 * 1024);
    EXPECT_LT(size, SavedGameStore::kMaxGameFileBytes);

    // The next start lists it, and opening it gives every entry back.
    SavedGameStore store;
    ASSERT_TRUE(waitFor(store.load()).ok());
    ASSERT_EQ(store.games().size(), 1);
    EXPECT_TRUE(store.skippedFiles().isEmpty());
    EXPECT_EQ(store.games().front().undoCount(), moves);
    QString why;
    const auto full = store.gameWithHistory(game.uuid, &why);
    ASSERT_TRUE(full) << why.toStdString();
    PuzzleEngine again;
    ASSERT_TRUE(loadSavedGame(again, *full, &why)) << why.toStdString();
    ASSERT_EQ(again.undoStack().size(), moves);
    while (!again.undoStack().isEmpty()) again.undo();
    EXPECT_EQ(*again.snapshotBytes(), start);
}

// The shipped queue asset through the queue-data wrappers: every game is an
// engine-made puzzle that loads, plays and keeps its identity when disguised.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include <random>
#include <set>
#include <vector>

#include "puzzle/PuzzleBytes.h"
#include "puzzle/PuzzleFFI.h"
#include "puzzle/QueueData.h"

namespace {
QByteArray inflatedQueueAsset() {
    QFile f(QStringLiteral(":/assets/queues/queues.z"));
    // A resource that cannot be opened gives an empty array, which the test reports together with
    // a failed inflate.
    if (!f.open(QIODevice::ReadOnly)) return {};
    // qUncompress wants the zlib stream behind a big-endian size hint.
    QByteArray framed(4, '\0');
    // The hint is the expected inflated size, 8u << 20 = 8388608 bytes, stored as 00 80 00 00.
    qToBigEndian<quint32>(8u << 20, framed.data());
    return qUncompress(framed + f.readAll());
}
}  // namespace

TEST(QueueAsset, EveryGameLoadsAndKeepsItsIdentityWhenDisguised) {
    const QByteArray data = inflatedQueueAsset();
    ASSERT_FALSE(data.isEmpty()) << "the shipped queue asset is missing or does not inflate";
    SudokuQueueHandle queue = sudokuQueueLoad(data);
    ASSERT_NE(queue, nullptr);
    const auto count = sudokuQueueGameCount(queue);
    ASSERT_TRUE(count);
    ASSERT_GT(*count, 0);

    std::mt19937 rng(17);
    std::set<QString> keys;
    for (int i = 0; i < *count; ++i) {
        const auto game = sudokuQueueGetGame(queue, i);
        ASSERT_TRUE(game) << i;
        EXPECT_TRUE(game->difficulty >= 0 && game->difficulty <= 9);
        const auto key = puzzleIdentity(game->puzzleBytes);
        ASSERT_TRUE(key) << i;
        // Disguised forms share a key, so the final size check also catches a puzzle shipped a
        // second time turned or renumbered.
        keys.insert(*key);

        std::vector<int> perm{1, 2, 3, 4, 5, 6, 7, 8, 9};
        std::shuffle(perm.begin(), perm.end(), rng);
        // The remainder picks one of the eight symmetries, 0 to 7, and perm stays a permutation of
        // 1..9, so the puzzle itself is unchanged.
        const QByteArray disguised = sudokuTransformPuzzle(game->puzzleBytes, int(rng() % 8), perm);
        EXPECT_EQ(puzzleIdentity(disguised), key) << i;

        PuzzleFFI puzzle;
        ASSERT_TRUE(puzzle.restoreBytes(disguised));
        // The engine takes the bytes first and then the map and adjacency types. An unknown code
        // falls back to a plain square game.
        ASSERT_TRUE(puzzle.setupLoaded(fromCode<SudokuMapType>(game->mapType).value_or(SudokuMapType::square),
                                       fromCode<SudokuAdjType>(game->adjType).value_or(SudokuAdjType::normal)));
        // The engine's own count of open cells has to agree with the count read straight from the
        // bytes.
        EXPECT_EQ(puzzle.distance(), distanceFromBytes(disguised));
        EXPECT_EQ(puzzle.getState(), SudokuPuzzleState::unfinished);
    }
    EXPECT_EQ(keys.size(), size_t(*count));  // no puzzle is shipped twice
    // Valid indices end at count - 1, so count itself must give nothing.
    EXPECT_EQ(sudokuQueueGetGame(queue, *count), std::nullopt);
    sudokuQueueFree(queue);
}

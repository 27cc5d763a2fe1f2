// Board pictures: what the renderer draws where (probed pixel by pixel on
// square, jigsaw and X games) and how the cache keeps, shares, replaces and
// drops them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>

#include <cmath>
#include <memory>

#include "puzzle_bytes_fixture.h"
#include "util/ErrorLog.h"
#include "storage/ThumbnailCache.h"
#include "storage_test_helpers.h"
#include "widgets/CachedThumbnail.h"

namespace {

constexpr double kCell = 512.0 / 9.0;
constexpr double kMini = (kCell - 4.0) / 3.0;

// Colours far apart, so that a probe tells them apart.
ThumbnailColours probeColours() {
    ThumbnailColours c;
    c.bg = 0xFF808080;
    c.gridLine = 0xFF00FF00;
    c.groupBorder = 0xFF000000;
    c.groupColors = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    c.checkerLight = 0xFFC0C0C0;
    c.checkerDark = 0xFF404040;
    c.pencilText = 0xFF0000FF;
    c.clueText = 0xFF101010;
    c.userText = 0xFF0080FF;
    c.errorText = 0xFFFF0000;
    c.goldGlow = 0x80FF8000;
    return c;
}

std::array<int, 81> rowRegions() {
    std::array<int, 81> r{};
    for (int i = 0; i < 81; ++i) r[static_cast<size_t>(i)] = i / 9;
    return r;
}

SavedGame thumbGame(const QString& uuid, QByteArray bytes, SudokuMapType mapType = SudokuMapType::square,
                    SudokuAdjType adjType = SudokuAdjType::normal) {
    SavedGame g = makeGame(uuid, QStringLiteral("2026-01-01T10:00:00"), mapType, adjType);
    g.puzzleBytes = std::move(bytes);
    return g;
}

// The seventeen-clue puzzle with a few open cells played: cell 2 a right
// answer, cell 3 a wrong one, cell 4 in pencil mode without marks, cell 5 with
// marks 1, 5 and 9, clue cell 7 in pencil mode with marks.
QByteArray playedBytes(const std::array<int, 81>* regions = nullptr) {
    QByteArray b = makePuzzleBytes(kSeventeenClues, regions, kSeventeenSolution);
    putField(b, 2, PuzzleBytes::kAnswerOffset, 3);   // solution 3
    putField(b, 3, PuzzleBytes::kAnswerOffset, 1);   // solution 7
    putField(b, 4, PuzzleBytes::kSmallOffset, 1);
    putField(b, 5, PuzzleBytes::kSmallOffset, 1);
    putField(b, 5, PuzzleBytes::kMarksOffset, (1u << 1) | (1u << 5) | (1u << 9));
    putField(b, 7, PuzzleBytes::kSmallOffset, 1);
    putField(b, 7, PuzzleBytes::kMarksOffset, 0x3FE);
    return b;
}

QImage render(const SavedGame& game) {
    ThumbnailImage r = ThumbnailCache::drawGame(game, probeColours());
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    return r.image;
}

QRgb at(const QImage& image, double x, double y) {
    return image.pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

// A point well inside cell (row, col), away from lines and digits.
QRgb cellCorner(const QImage& image, int row, int col) {
    return at(image, col * kCell + 5.5, row * kCell + 5.5);
}

int countInCell(const QImage& image, int cell, QRgb colour) {
    int n = 0;
    const int x0 = static_cast<int>(std::ceil((cell % 9) * kCell)) + 2, y0 = static_cast<int>(std::ceil((cell / 9) * kCell)) + 2;
    for (int y = y0; y < y0 + 52; ++y)
        for (int x = x0; x < x0 + 52; ++x) n += image.pixel(x, y) == colour;
    return n;
}

// Where a reader can look at the pictures (thumbdump draws the same games).
void keep(const QImage& image, const SavedGame& game, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/thumbnails");
    QDir().mkpath(dir);
    image.save(dir + u'/' + name + QStringLiteral(".png"));
    QFile f(dir + u'/' + name + QStringLiteral(".mvkjson"));
    if (f.open(QIODevice::WriteOnly)) f.write(game.toJsonText());
}

}  // namespace

TEST(ThumbnailRender, SquareGameBoxesDigitsPencilAndChecking) {
    SavedGame game = thumbGame(QStringLiteral("sq"), playedBytes());
    const QImage off = render(game);
    ASSERT_EQ(off.size(), QSize(512, 512));
    const ThumbnailColours c = probeColours();
    // Boxes 0, 2, 4, 6, 8 take the first colour, the others the second.
    for (int box = 0; box < 9; ++box) {
        const int row = (box / 3) * 3 + 1, col = (box % 3) * 3 + 1;
        EXPECT_EQ(cellCorner(off, row, col), c.groupColors[box & 1]) << "box " << box;
    }
    // Box borders thick in the border colour, lines inside a box thin.
    EXPECT_EQ(at(off, 3 * kCell, 0.5 * kCell), c.groupBorder);
    EXPECT_NE(at(off, 1 * kCell, 0.5 * kCell), c.groupBorder);
    // Checker of the pencil cell without marks: light where a + b is even.
    const double x4 = 4 * kCell + 1, y4 = 1;
    EXPECT_EQ(at(off, x4 + kMini / 2, y4 + kMini / 2), c.checkerLight);
    EXPECT_EQ(at(off, x4 + (kMini + 1) + kMini / 2, y4 + kMini / 2), c.checkerDark);
    EXPECT_EQ(at(off, x4 + 2 * (kMini + 1) + kMini / 2, y4 + 2 * (kMini + 1) + kMini / 2), c.checkerLight);
    // Pencil marks of the open cell; none on the clue in pencil mode.
    EXPECT_GT(countInCell(off, 5, c.pencilText), 5);
    EXPECT_EQ(countInCell(off, 7, c.pencilText), 0);
    EXPECT_GT(countInCell(off, 7, c.clueText), 20);
    // Without checking both answers are in the player's colour.
    EXPECT_GT(countInCell(off, 2, c.userText), 20);
    EXPECT_GT(countInCell(off, 3, c.userText), 20);
    EXPECT_EQ(countInCell(off, 3, c.errorText), 0);
    keep(off, game, QStringLiteral("square"));

    game.checkAnswer = true;
    const QImage on = render(game);
    EXPECT_GT(countInCell(on, 2, c.userText), 20);
    EXPECT_EQ(countInCell(on, 2, c.errorText), 0);
    EXPECT_GT(countInCell(on, 3, c.errorText), 20);
    EXPECT_EQ(countInCell(on, 3, c.userText), 0);
    keep(on, game, QStringLiteral("square_checking"));
}

TEST(ThumbnailRender, JigsawGameTakesItsColourMapClamped) {
    const std::array<int, 81> regions = rowRegions();
    SavedGame game = thumbGame(QStringLiteral("jig"), playedBytes(&regions), SudokuMapType::irregular);
    game.colorMap = {3, 0, 1, 2, 3, 0, 1, 2, 7};
    const QImage image = render(game);
    const ThumbnailColours c = probeColours();
    const std::array<int, 9> expected{3, 0, 1, 2, 3, 0, 1, 2, 3};
    for (int row = 0; row < 9; ++row) EXPECT_EQ(cellCorner(image, row, 6), c.groupColors[expected[row]]) << row;
    // Rows are the regions here: thick between rows, thin across a row.
    EXPECT_EQ(at(image, 6.5 * kCell, 1 * kCell), c.groupBorder);
    EXPECT_NE(at(image, 3 * kCell, 1.5 * kCell), c.groupBorder);
    keep(image, game, QStringLiteral("jigsaw"));
}

TEST(ThumbnailRender, XGameBandsTheDiagonalCellsOnly) {
    SavedGame game = thumbGame(QStringLiteral("x"), makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution),
                               SudokuMapType::square, SudokuAdjType::xSudoku);
    const QImage image = render(game);
    const ThumbnailColours c = probeColours();
    // On both diagonals of open cells the band tints the background.
    const auto tinted = [&](double x, double y, int box) {
        const QRgb p = at(image, x, y);
        return p != c.groupColors[box & 1] && qRed(p) > qBlue(p);
    };
    EXPECT_TRUE(tinted(1 * kCell + 6, 1 * kCell + 6, 0));         // (1,1), main
    EXPECT_TRUE(tinted(4 * kCell + 6, 4 * kCell + 6, 4));         // centre, main
    EXPECT_TRUE(tinted(5 * kCell - 6, 4 * kCell + 6, 4));         // centre, anti
    EXPECT_TRUE(tinted(8 * kCell - 6, 1 * kCell + 6, 2));         // (1,7), anti
    // Beside a diagonal corner, in the neighbour cell, an unclipped band would
    // show; clipped per cell it does not.
    EXPECT_EQ(at(image, 1 * kCell + 5, 1 * kCell - 5), c.groupColors[0]);  // cell (0,1)
    EXPECT_EQ(at(image, 1 * kCell - 5, 1 * kCell + 5), c.groupColors[0]);  // cell (1,0)
    // The same game without the X variant has no band.
    game.adjType = SudokuAdjType::normal;
    EXPECT_EQ(at(render(game), 4 * kCell + 6, 4 * kCell + 6), c.groupColors[0]);
    game.adjType = SudokuAdjType::xSudoku;
    keep(image, game, QStringLiteral("x"));
}

// The album holds its records cut down to the card fields: each draws the
// very picture of its whole game, and a bad region fails it the same way.
TEST(ThumbnailRender, AnAlbumRecordDrawsAsItsWholeGame) {
    const std::array<int, 81> regions = rowRegions();
    std::vector<SavedGame> games = {thumbGame(QStringLiteral("sq"), playedBytes()),
                                    thumbGame(QStringLiteral("jig"), playedBytes(&regions), SudokuMapType::irregular),
                                    thumbGame(QStringLiteral("x"), playedBytes(), SudokuMapType::square,
                                              SudokuAdjType::xSudoku)};
    games.push_back(games.front());
    games.back().checkAnswer = true;
    for (const SavedGame& whole : games) {
        SavedGame card = whole;
        card.compactForAlbum();
        ASSERT_FALSE(card.cardCells.isEmpty()) << whole.uuid.toStdString();
        EXPECT_EQ(render(card), render(whole)) << whole.uuid.toStdString();
    }
    QByteArray badRegion = playedBytes();
    putField(badRegion, 40, PuzzleBytes::kRegionOffset, 9);
    SavedGame bad = thumbGame(QStringLiteral("bad"), badRegion);
    bad.compactForAlbum();
    ASSERT_FALSE(bad.cardCells.isEmpty());
    EXPECT_FALSE(ThumbnailCache::drawGame(bad, probeColours()).ok());
}

TEST(ThumbnailRender, BadRecordsFailTheirRenderOnly) {
    const std::array<int, 81> regions = rowRegions();
    struct Case {
        const char* what;
        SavedGame game;
    };
    SavedGame shortBytes = thumbGame(QStringLiteral("a"), playedBytes().left(5000));
    SavedGame shortColours = thumbGame(QStringLiteral("b"), playedBytes(&regions), SudokuMapType::irregular);
    shortColours.colorMap = {0, 1, 2, 3, 0};
    QByteArray badRegion = playedBytes();
    putField(badRegion, 40, PuzzleBytes::kRegionOffset, 9);
    SavedGame outOfRange = thumbGame(QStringLiteral("c"), badRegion);
    QByteArray negative = playedBytes();
    putField(negative, 0, PuzzleBytes::kRegionOffset, uint32_t(-1));
    SavedGame negativeRegion = thumbGame(QStringLiteral("d"), negative);
    for (const Case& k : {Case{"short bytes", shortBytes}, Case{"short colour map", shortColours},
                          Case{"region 9", outOfRange}, Case{"region -1", negativeRegion}}) {
        const ThumbnailImage r = ThumbnailCache::drawGame(k.game, probeColours());
        EXPECT_FALSE(r.ok()) << k.what;
        EXPECT_TRUE(r.image.isNull()) << k.what;
    }
    // A square game does not read its colour map.
    shortColours.mapType = SudokuMapType::square;
    shortColours.puzzleBytes = playedBytes();
    EXPECT_TRUE(ThumbnailCache::drawGame(shortColours, probeColours()).ok());
}

TEST(ThumbnailCache, JoinsRendersSharesPicturesAndNotifiesOnce) {
    ThumbnailCache cache(probeColours);
    QSignalSpy spy(&cache, &ThumbnailCache::changed);
    const SavedGame game = thumbGame(QStringLiteral("g"), playedBytes());
    QFuture<ThumbnailImage> first = cache.get(game);
    QFuture<ThumbnailImage> second = cache.get(game);
    const ThumbnailImage a = waitFor(first), b = waitFor(second);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.image.cacheKey(), b.image.cacheKey());  // one render, one picture
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(cache.hasFresh(game));
    ASSERT_TRUE(cache.imageFor(game));
    EXPECT_EQ(cache.imageFor(game)->cacheKey(), a.image.cacheKey());
    // A kept picture comes back at once, without drawing or notifying.
    QFuture<ThumbnailImage> third = cache.get(game);
    EXPECT_TRUE(third.isFinished());
    EXPECT_EQ(third.result().image.cacheKey(), a.image.cacheKey());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(cache.keptBytes(), 512 * 512 * 4);

    // Checking switched on: no longer fresh; drawn again and replaced.
    SavedGame checked = game;
    checked.checkAnswer = true;
    EXPECT_FALSE(cache.hasFresh(checked));
    EXPECT_FALSE(cache.imageFor(checked));
    const ThumbnailImage c = waitFor(cache.get(checked));
    ASSERT_TRUE(c.ok());
    EXPECT_NE(c.image.cacheKey(), a.image.cacheKey());
    EXPECT_EQ(cache.keptCount(), 1);
    EXPECT_FALSE(cache.hasFresh(game));

    // Evict notifies only when something went.
    const int before = spy.count();
    cache.evict(QStringLiteral("nobody"));
    EXPECT_EQ(spy.count(), before);
    cache.evict(game.uuid);
    EXPECT_EQ(spy.count(), before + 1);
    EXPECT_EQ(cache.keptCount(), 0);
    // The caller's handle outlives the cache's.
    EXPECT_EQ(c.image.size(), QSize(512, 512));
}

TEST(ThumbnailCache, KeepsSixtyLeastRecentlyUsedGoFirst) {
    ThumbnailCache cache(probeColours);
    constexpr int kSmall = 128;  // sixty of these fit the byte budget
    const QByteArray bytes = playedBytes();
    QList<SavedGame> games;
    for (int i = 0; i < 61; ++i) games.push_back(thumbGame(QStringLiteral("g%1").arg(i, 2, 10, QChar('0')), bytes));
    for (int i = 0; i < 60; ++i) waitFor(cache.get(games[i], kSmall));
    EXPECT_EQ(cache.keptCount(), 60);
    // g00 is used again: g01 is now the least recently used.
    waitFor(cache.get(games[0], kSmall));
    waitFor(cache.get(games[60], kSmall));
    EXPECT_EQ(cache.keptCount(), 60);
    EXPECT_TRUE(cache.hasFresh(games[0], kSmall));
    EXPECT_FALSE(cache.hasFresh(games[1], kSmall));
    EXPECT_TRUE(cache.hasFresh(games[60], kSmall));
    EXPECT_EQ(cache.keptOrder().back(), games[60].uuid);
    // imageFor does not count as use.
    cache.imageFor(games[2], kSmall);
    waitFor(cache.get(games[1], kSmall));
    EXPECT_FALSE(cache.hasFresh(games[2], kSmall));

    QSignalSpy spy(&cache, &ThumbnailCache::changed);
    cache.clearAll();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(cache.keptCount(), 0);
    EXPECT_EQ(cache.keptBytes(), 0);
}

TEST(ThumbnailCache, DrawsAndKeepsEachSideAskedForWithinTheByteBudget) {
    // Device pixels round up to the step, within one step and the largest side.
    const std::pair<int, int> sides[] = {{0, 64}, {1, 64}, {64, 64}, {65, 128}, {200, 256}, {512, 512}, {2000, 512}};
    for (const auto& [asked, side] : sides) EXPECT_EQ(ThumbnailCache::sideFor(asked), side) << asked;

    ThumbnailCache cache(probeColours);
    const QByteArray bytes = playedBytes();
    const SavedGame game = thumbGame(QStringLiteral("s"), bytes);
    const ThumbnailImage small = waitFor(cache.get(game, 180));
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(small.image.size(), QSize(192, 192));
    EXPECT_FALSE(cache.hasFresh(game));  // the largest side is another picture
    EXPECT_EQ(cache.anyImageFor(game)->cacheKey(), small.image.cacheKey());
    const ThumbnailImage large = waitFor(cache.get(game));
    EXPECT_EQ(cache.keptCount(), 2);
    EXPECT_EQ(cache.keptBytes(), (192 * 192 + 512 * 512) * 4);
    EXPECT_EQ(cache.anyImageFor(game)->cacheKey(), large.image.cacheKey());
    EXPECT_EQ(cache.imageFor(game, 192)->cacheKey(), small.image.cacheKey());

    // The small picture is the large one drawn smaller: the same colour in
    // the middle of every cell's background (cell 0 holds a clue, probe its corner).
    for (int i : {0, 4, 40, 80}) {
        const auto probe = [&](const QImage& image) {
            const double c = image.width() / 9.0;
            return QColor(image.pixel(static_cast<int>((i % 9) * c + c * 0.12), static_cast<int>((i / 9) * c + c * 0.12)));
        };
        const QColor a = probe(small.image), b = probe(large.image);
        EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 24)
            << "cell " << i;
    }

    // A new state of the game lets every side of the old one go.
    SavedGame checked = game;
    checked.checkAnswer = true;
    waitFor(cache.get(checked, 100));
    EXPECT_EQ(cache.keptCount(), 1);
    EXPECT_FALSE(cache.anyImageFor(game));

    // Large pictures are kept up to the byte budget, not up to sixty.
    cache.clearAll();
    QList<SavedGame> games;
    for (int i = 0; i < 30; ++i) games.push_back(thumbGame(QStringLiteral("b%1").arg(i), bytes));
    for (const SavedGame& g : games) waitFor(cache.get(g));
    EXPECT_EQ(cache.keptCount(), static_cast<int>(ThumbnailCache::kByteBudget / (512 * 512 * 4)));
    EXPECT_LE(cache.keptBytes(), ThumbnailCache::kByteBudget);
    EXPECT_TRUE(cache.hasFresh(games.back()));
    EXPECT_FALSE(cache.hasFresh(games.front()));
}

TEST(ThumbnailCache, FailedRenderIsLoggedOnceAndRetriedWhenTheGameChanges) {
    ThumbnailCache cache(probeColours);
    const size_t logged = ErrorLog::instance().entries().size();
    SavedGame game = thumbGame(QStringLiteral("bad"), playedBytes().left(100));
    const ThumbnailImage r1 = waitFor(cache.get(game));
    EXPECT_FALSE(r1.ok());
    ASSERT_EQ(ErrorLog::instance().entries().size(), std::min<size_t>(logged + 1, ErrorLog::kCapacity));
    EXPECT_EQ(ErrorLog::instance().entries().back().source, "thumbnail");
    // Same game, same sig: the same failure, not drawn (nor logged) again.
    const ThumbnailImage r2 = waitFor(cache.get(game));
    EXPECT_FALSE(r2.ok());
    EXPECT_EQ(r2.error, r1.error);
    EXPECT_EQ(ErrorLog::instance().entries().size(), std::min<size_t>(logged + 1, ErrorLog::kCapacity));
    EXPECT_FALSE(cache.hasFresh(game));
    // Mended bytes are a new sig: drawn anew.
    SavedGame mended = game;  // records are values: a change is a new record
    mended.puzzleBytes = playedBytes();
    EXPECT_TRUE(waitFor(cache.get(mended)).ok());
    EXPECT_TRUE(cache.hasFresh(mended));
}

TEST(ThumbnailCache, WarmDrawsWhatIsNotFreshAndClearAllLetsRendersLand) {
    ThumbnailCache cache(probeColours);
    const QByteArray bytes = playedBytes();
    const QList<SavedGame> games{thumbGame("w1", bytes), thumbGame("w2", bytes), thumbGame("w3", bytes)};
    waitFor(cache.get(games[0]));
    QSignalSpy spy(&cache, &ThumbnailCache::changed);
    cache.warm(games);
    cache.clearAll();  // renders started before still land
    while (cache.keptCount() < 2) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(cache.hasFresh(games[0]));
    EXPECT_TRUE(cache.hasFresh(games[1]));
    EXPECT_TRUE(cache.hasFresh(games[2]));
    EXPECT_EQ(spy.count(), 3);  // clearAll and two arrivals
}

TEST(CachedThumbnail, KeepsTheOldPictureOfTheSameGameAndBlanksForAnother) {
    ThumbnailCache cache(probeColours);
    SavedGame game = thumbGame(QStringLiteral("t1"), playedBytes());
    auto view = std::make_unique<CachedThumbnail>(cache, game);
    view->resize(200, 200);
    EXPECT_FALSE(view->hasImage());
    while (!view->hasImage()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 firstKey = view->image().cacheKey();
    QImage shot = view->grab().toImage();
    EXPECT_NE(shot.pixel(100, 100), QColor::fromRgba(probeColours().bg).rgb());

    // A new state of the same game: the old picture stays until the new one.
    SavedGame checked = game;
    checked.checkAnswer = true;
    view->setGame(checked);
    EXPECT_TRUE(view->hasImage());
    EXPECT_EQ(view->image().cacheKey(), firstKey);
    while (view->image().cacheKey() == firstKey) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(cache.hasFresh(checked, view->side()));

    // Drawn at the size it shows: 200 pixels ask for 256; grown to 400, the
    // 256-pixel picture stays until the 448-pixel one comes.
    EXPECT_EQ(view->side(), 256);
    EXPECT_EQ(view->image().size(), QSize(256, 256));
    const qint64 smallKey = view->image().cacheKey();
    view->resize(400, 400);
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->side(), 448);
    while (view->image().size() != QSize(448, 448)) {
        EXPECT_TRUE(view->image().cacheKey() == smallKey || view->image().size() == QSize(448, 448));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    view->hide();
    view->resize(200, 200);

    // Another game without a fresh picture: the background at once, until
    // its own arrives (a failing one keeps it).
    const SavedGame other = thumbGame(QStringLiteral("t2"), playedBytes());
    view->setGame(other);
    EXPECT_FALSE(view->hasImage());
    EXPECT_EQ(view->grab().toImage().pixel(100, 100), QColor::fromRgba(probeColours().bg).rgb());
    while (!view->hasImage()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const SavedGame broken = thumbGame(QStringLiteral("t4"), playedBytes().left(64));
    view->setGame(broken);
    EXPECT_FALSE(view->hasImage());
    waitFor(cache.get(broken));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->hasImage());
    shot = view->grab().toImage();
    EXPECT_EQ(shot.pixel(100, 100), QColor::fromRgba(probeColours().bg).rgb());

    // Gone before its picture arrives: nothing breaks, the picture lands in the cache.
    const SavedGame third = thumbGame(QStringLiteral("t3"), playedBytes());
    view->setGame(third);
    const int side = view->side();
    view.reset();
    while (!cache.hasFresh(third, side)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

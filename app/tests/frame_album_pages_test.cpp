// Album positions, the pages that stand for them, the shells' sizes and the
// split view's handle.
#include <gtest/gtest.h>

#include "frame_test_helpers.h"
#include "screens/shell/AlbumPages.h"
#include "services/AlbumHandle.h"

namespace {

using Kind = AlbumPageInfo::Kind;

QStringList keysOf(const std::vector<AlbumPageInfo>& pages) {
    QStringList out;
    for (const auto& p : pages) out << p.key;
    return out;
}

TEST(AlbumPath, LevelCutAndText) {
    const AlbumPath home;
    EXPECT_EQ(home.level(), AlbumLevel::home);
    EXPECT_EQ(home.toString(), "AlbumPath(null, null, null, null)");
    const AlbumPath slide{SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::beyondHell, "U"};
    EXPECT_EQ(slide.level(), AlbumLevel::slide);
    EXPECT_EQ(slide.toString(), "AlbumPath(irregular, xSudoku, beyondHell, U)");
    const AlbumPath variant = slide.upTo(AlbumLevel::variant);
    EXPECT_EQ(variant, (AlbumPath{SudokuMapType::irregular, SudokuAdjType::xSudoku, std::nullopt, std::nullopt}));
    EXPECT_EQ(slide.upTo(AlbumLevel::slide), slide);
    EXPECT_EQ(slide.upTo(AlbumLevel::home), home);
    EXPECT_EQ(variant.upTo(AlbumLevel::difficulty), variant);  // not deeper: unchanged
    EXPECT_EQ(variant.withSlide("V").level(), AlbumLevel::slide);
}

TEST(AlbumPages, PhoneStackForASlideWithAnOpenGame) {
    AlbumState state;
    state.path = {SudokuMapType::irregular, SudokuAdjType::xSudoku, SudokuDifficulty::beyondHell, "U"};
    state.openGameUuid = "U";
    state.generation = 7;
    const auto pages = albumPages(state, false, false);  // the phone uses the slideshow anyway
    EXPECT_EQ(keysOf(pages), (QStringList{"album", "album/irregular.xSudoku", "album/irregular.xSudoku/beyondHell",
                                          "album/irregular.xSudoku/beyondHell/slides", "game/7"}));
    EXPECT_EQ(pages[3].kind, Kind::slideshow);
    EXPECT_EQ(pages[3].level, AlbumLevel::slide);
    EXPECT_EQ(pages[4].level, std::nullopt);
    EXPECT_EQ(pages[4].heroTag, "slide_grid_U");
}

TEST(AlbumPages, SplitViewWithoutSlideshowScrollsToTheSlide) {
    AlbumState state;
    state.path = {SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::hard, "S"};
    state.scrollTo = "T";
    state.openGameUuid = "S";
    auto pages = albumPages(state, false, true);
    EXPECT_EQ(keysOf(pages), (QStringList{"album", "album/square.normal", "album/square.normal/hard"}));
    EXPECT_EQ(pages[2].scrollTo, "S");
    // With the slideshow on, the slide is a page and the list scrolls to scrollTo.
    pages = albumPages(state, true, true);
    EXPECT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[2].scrollTo, "T");
    // A game open on the phone above a game list has no hero tag.
    state.path.slide.reset();
    pages = albumPages(state, true, false);
    EXPECT_EQ(pages.back().kind, Kind::game);
    EXPECT_TRUE(pages.back().heroTag.isEmpty());
    // Home alone: just the home page.
    EXPECT_EQ(keysOf(albumPages(AlbumState{}, true, true)), QStringList{"album"});
}

TEST(AlbumPages, ShellSizes) {
    EXPECT_FALSE(isTabletSize(QSize(1280, 599)));
    EXPECT_TRUE(isTabletSize(QSize(600, 1280)));
    EXPECT_FALSE(isTabletSize(QSize(390, 844)));
    EXPECT_EQ(albumPaneWidth(700), 300);
    EXPECT_EQ(albumPaneWidth(1000), 380);
    EXPECT_EQ(albumPaneWidth(1400), 460);
    // Tiny or broken widths never give a pane wider than the window or below zero.
    EXPECT_EQ(albumPaneWidth(120), 120);
    EXPECT_EQ(albumPaneWidth(0), 0);
    EXPECT_EQ(albumPaneWidth(-5), 0);
}

TEST(AlbumHandle, DetachOnlyByTheAttachedNavigatorAndShowInAlbum) {
    AlbumHandle handle;
    TestAlbum album;
    QWidget first, second;
    handle.attach(&album, &first);
    handle.detach(&second);  // not attached: nothing changes
    EXPECT_EQ(handle.navigator(), &first);
    EXPECT_EQ(handle.session(), &album);

    // Split view shown: no leave; the game's section opens, scrolled to the game.
    int pops = 0;
    handle.showInAlbum([&] { ++pops; }, album, SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::easy,
                       "G");
    EXPECT_EQ(pops, 1);
    EXPECT_FALSE(album.calls.contains("leave"));
    EXPECT_EQ(album.path(), (AlbumPath{SudokuMapType::square, SudokuAdjType::xSudoku, SudokuDifficulty::easy, {}}));
    EXPECT_EQ(album.scrollTo(), "G");

    // Phone layout (nothing attached): the open game is left first.
    handle.detach(&first);
    EXPECT_EQ(handle.session(), nullptr);
    handle.showInAlbum({}, album, SudokuMapType::irregular, SudokuAdjType::normal, SudokuDifficulty::hell, "H");
    EXPECT_TRUE(album.calls.contains("leave"));
    EXPECT_EQ(album.scrollTo(), "H");
}

}  // namespace

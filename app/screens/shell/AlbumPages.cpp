/*
 * Derives the album's page list from a position without touching any widget or session, and
 * computes the sizes used to pick and divide the layouts. Each page is added only if the one it
 * rests on is there, so the list always starts with home and has no gaps.
 */
#include "screens/shell/AlbumPages.h"

#include <algorithm>

std::vector<AlbumPageInfo> albumPages(const AlbumState& state, bool slideshow, bool inSplitView) {
    // The phone always steps through the slideshow.
    if (!inSplitView) slideshow = true;
    const AlbumPath& path = state.path;
    std::vector<AlbumPageInfo> pages;
    pages.push_back({QStringLiteral("album"), AlbumLevel::home, AlbumPageInfo::Kind::home, std::nullopt, {}});
    if (path.mapType && path.adjType) {
        const QString variant = QStringLiteral("album/%1.%2").arg(name(*path.mapType), name(*path.adjType));
        pages.push_back({variant, AlbumLevel::variant, AlbumPageInfo::Kind::difficulty, std::nullopt, {}});
        if (path.difficulty) {
            const QString section = variant + u'/' + name(*path.difficulty);
            // With the slideshow off, a slide has no page of its own; the list scrolls to it
            // instead, ahead of any target in the state.
            const std::optional<QString> scrollTo = (!slideshow && path.slide) ? path.slide : state.scrollTo;
            pages.push_back({section, AlbumLevel::difficulty, AlbumPageInfo::Kind::gameList, scrollTo, {}});
            if (path.slide && slideshow)
                pages.push_back({section + QStringLiteral("/slides"), AlbumLevel::slide,
                                 AlbumPageInfo::Kind::slideshow, std::nullopt, {}});
        }
    }
    if (!inSplitView && state.openGameUuid) {
        // Read before the game page is added, while back() is still the page under it. Home is
        // always present, so back() has an element.
        const bool onSlide = pages.back().kind == AlbumPageInfo::Kind::slideshow;
        pages.push_back({QStringLiteral("game/%1").arg(state.generation), std::nullopt, AlbumPageInfo::Kind::game,
                         std::nullopt, onSlide ? QStringLiteral("slide_grid_") + *state.openGameUuid : QString()});
    }
    return pages;
}

bool isTabletSize(const QSize& size) { return std::min(size.width(), size.height()) >= 600; }

int albumPaneWidth(int windowWidth) {
    // A width of 1010 gives 383; 700 gives 266, raised to 300; 1400 gives 532, cut to 460.
    const int wanted = std::clamp(static_cast<int>(0.38 * std::max(0, windowWidth)), 300, 460);
    // The minimum of 300 can exceed a small window: a width of 200 gives 200, and a negative width
    // gives 0.
    return std::max(0, std::min(wanted, windowWidth));
}

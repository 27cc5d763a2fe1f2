// Which album pages stand for a position in the album, and the sizes that choose
// and divide the shells.
#pragma once

#include <QSize>
#include <QString>

#include <optional>
#include <vector>

#include "storage/AlbumPath.h"

struct AlbumPageInfo {
    enum class Kind { home, difficulty, gameList, slideshow, game };
    QString key;
    std::optional<AlbumLevel> level;  // none for the game page
    Kind kind = Kind::home;
    std::optional<QString> scrollTo;  // the game list's scroll target
    QString heroTag;                  // the game page's shared-element tag

    bool operator==(const AlbumPageInfo&) const = default;
};

struct AlbumState {
    AlbumPath path;
    std::optional<QString> scrollTo;
    std::optional<QString> openGameUuid;
    int generation = 0;
};

// The pages, bottom first: home, the variant's difficulties, the game list, the
// slideshow (the phone always uses it) and, on the phone, the open game.
std::vector<AlbumPageInfo> albumPages(const AlbumState& state, bool slideshow, bool inSplitView);

// True when the shorter side is at least 600 logical pixels.
bool isTabletSize(const QSize& size);

// The split view's album pane: 0.38 of the width, kept within 300..460 and never
// wider than the window.
int albumPaneWidth(int windowWidth);

// What the album pages and both shells read and move of the album session: the
// position, the game list's scroll target and which game is open. The album
// session implements it; the frame depends on nothing else of the session.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "storage/AlbumPath.h"

class AlbumNavigation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AlbumPath path() const = 0;
    virtual std::optional<QString> scrollTo() const = 0;
    // The uuid of the game loaded in the live game, none when no game is open.
    virtual std::optional<QString> openGameUuid() const = 0;
    // Raised by one at every change of the open game.
    virtual int generation() const = 0;

    // Moves to `path`; notifies unless both equal the current ones.
    virtual void goTo(const AlbumPath& path, const std::optional<QString>& scrollTo = std::nullopt) = 0;
    // The album page of `level` has left the page stack: cut the path above it; notifies.
    virtual void removed(AlbumLevel level) = 0;
    // Cut a slide to its difficulty, scrolled to that game; no notification.
    virtual void dropSlide() = 0;
    // Path := the open game's slide; no notification.
    virtual void alignToGame() = 0;
    // Starts closing the open game (written back); not awaited by the frame.
    virtual void leave() = 0;

signals:
    void changed();
};

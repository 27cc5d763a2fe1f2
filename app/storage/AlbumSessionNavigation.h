// The album session as the frame's shells and pages see it: the position,
// the scroll target and the open game, with the session's notifications.
#pragma once

#include <QPointer>

#include "storage/AlbumNavigation.h"
#include "storage/AlbumSession.h"

class AlbumSessionNavigation : public AlbumNavigation {
    Q_OBJECT
public:
    explicit AlbumSessionNavigation(AlbumSession& session, QObject* parent = nullptr);

    AlbumSession* session() const { return _session; }

    AlbumPath path() const override;
    std::optional<QString> scrollTo() const override;
    std::optional<QString> openGameUuid() const override;
    int generation() const override;
    void goTo(const AlbumPath& path, const std::optional<QString>& scrollTo = std::nullopt) override;
    void removed(AlbumLevel level) override;
    void dropSlide() override;
    void alignToGame() override;
    void leave() override;

private:
    QPointer<AlbumSession> _session;
};

/*
 * Passes the frame's reads and moves on to the album session and repeats its change signal. The
 * session is held weakly: once it is destroyed, reads give the home path, no value or generation
 * 0, and moves do nothing.
 */
#include "storage/AlbumSessionNavigation.h"

AlbumSessionNavigation::AlbumSessionNavigation(AlbumSession& session, QObject* parent)
    : AlbumNavigation(parent), _session(&session) {
    // Signal to signal, so listeners of this object need no access to the session.
    connect(&session, &AlbumSession::changed, this, &AlbumNavigation::changed);
}

AlbumPath AlbumSessionNavigation::path() const { return _session ? _session->path() : AlbumPath{}; }

std::optional<QString> AlbumSessionNavigation::scrollTo() const {
    return _session ? _session->scrollTo() : std::nullopt;
}

std::optional<QString> AlbumSessionNavigation::openGameUuid() const {
    if (!_session || !_session->openGame()) return std::nullopt;
    return _session->openGame()->uuid;
}

int AlbumSessionNavigation::generation() const { return _session ? _session->generation() : 0; }

void AlbumSessionNavigation::goTo(const AlbumPath& path, const std::optional<QString>& scrollTo) {
    if (_session) _session->goTo(path, scrollTo);
}

void AlbumSessionNavigation::removed(AlbumLevel level) {
    if (_session) _session->removed(level);
}

void AlbumSessionNavigation::dropSlide() {
    if (_session) _session->dropSlide();
}

void AlbumSessionNavigation::alignToGame() {
    if (_session) _session->alignToGame();
}

void AlbumSessionNavigation::leave() {
    // The returned future is dropped, as the frame does not wait for the close.
    if (_session) _session->leave();
}

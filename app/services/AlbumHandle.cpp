/*
 * Holds the split view's session and page stack, and moves the album to a given game's section on
 * either layout.
 */
#include "services/AlbumHandle.h"

void AlbumHandle::attach(AlbumNavigation* session, QWidget* navigator) {
    _session = session;
    _navigator = navigator;
}

void AlbumHandle::detach(QWidget* navigator) {
    if (navigator != _navigator.data()) return;
    _session = nullptr;
    _navigator = nullptr;
}

void AlbumHandle::showInAlbum(const std::function<void()>& popRootToFirst, AlbumNavigation& session, SudokuMapType mapType,
                              SudokuAdjType adjType, SudokuDifficulty difficulty, const QString& uuid,
                              const std::function<void()>& openBeside) {
    if (popRootToFirst) popRootToFirst();
    // An empty _session stands for the phone layout, here and in the last step; the session passed
    // as an argument is used on both layouts.
    if (!_session) session.leave();
    session.goTo(AlbumPath{mapType, adjType, difficulty, std::nullopt}, uuid);
    if (_session && openBeside) openBeside();
}

// The split view's handle on its album: while a split-view shell is shown, its
// album navigation and album page stack; both empty on the phone layout.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "puzzle/PuzzleTypes.h"
#include "storage/AlbumNavigation.h"

class AlbumHandle {
public:
    AlbumNavigation* session() const { return _session; }
    QWidget* navigator() const { return _navigator; }

    // Called by the split-view shell only.
    void attach(AlbumNavigation* session, QWidget* navigator);
    // Clears the handle only when `navigator` is the attached one: a new shell
    // that attached before the old one went keeps its place.
    void detach(QWidget* navigator);

    // Shows a newly added game in its album section: the root stack back to its
    // first page, the open game left on the phone layout, then the game's section
    // scrolled to the game. In the split view `openBeside` opens the new game in the
    // play pane, so the pane shows the game whose card is marked.
    void showInAlbum(const std::function<void()>& popRootToFirst, AlbumNavigation& session, SudokuMapType mapType, SudokuAdjType adjType,
                     SudokuDifficulty difficulty, const QString& uuid, const std::function<void()>& openBeside = {});

private:
    QPointer<AlbumNavigation> _session;
    QPointer<QWidget> _navigator;
};

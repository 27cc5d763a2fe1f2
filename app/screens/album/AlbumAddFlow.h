// Adding one game to an album section, shared by the game list and the
// slideshow: from the kind's queue of ready puzzles (waiting while it is
// empty), or, with manual generation on, through the new-game dialog. The new
// game is saved, becomes its kind's cover, and the host scrolls to it; a game
// of another kind (the dialog lets the player change every choice) is
// announced instead. Failures are logged under "add game" and told.
//
// UI thread only. The flow belongs to its host screen and ends with it; work
// that finishes after the host is gone still saves the game, but shows and
// scrolls nothing.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "puzzle/PuzzleTypes.h"
#include "storage/SavedGame.h"

class AppContext;
class PuzzleEngine;
class QWidget;

// A game made for the album, or why none could be made (an empty error with
// no game: nothing to add, nothing to tell).
struct AddedGame {
    std::optional<SavedGame> game;
    QString error;
};

class AlbumAddFlow : public QObject {
    Q_OBJECT
public:
    // Takes the kind's next ready puzzle as a new game. While the queue is
    // empty it calls setWaiting(true) and polls as long as keepWaiting()
    // holds; setWaiting(false) before it ends.
    using QueueSource = std::function<QFuture<AddedGame>(
        AppContext& context, SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty,
        std::function<bool()> keepWaiting, std::function<void(bool)> setWaiting)>;
    // Shows the new-game dialog for the engine over `host`; true after a generation.
    using GenerateInto = std::function<QFuture<bool>(PuzzleEngine& engine)>;
    // Turns a dialog-driven generation into a new game (a fresh engine preset to the kind).
    using DialogSource = std::function<QFuture<std::optional<SavedGame>>(
        const GenerateInto& generate, SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty,
        const QString& uuid)>;

    // Installed with the queue store; without one, adding from the queue fails with a message.
    static QueueSource& queueSource();
    // Installed with the queue store's helpers.
    static DialogSource& generateFromDialog();
    // Shows the new-game dialog; replaceable (tests).
    static std::function<QFuture<bool>(QWidget* host, AppContext& context, PuzzleEngine& engine)>& showDialog();

    AlbumAddFlow(AppContext& context, QWidget* host, SudokuMapType mapType, SudokuAdjType adjType,
                 SudokuDifficulty difficulty);

    bool adding() const { return _adding; }
    bool waitingForQueue() const { return _waiting; }
    // Completes when the add is over; a second call while one runs returns at once.
    QFuture<void> addToAlbum();

    // How the host brings the new game into view.
    std::function<void(const QString& uuid)> scrollTo;

signals:
    void changed();

private:
    QFuture<AddedGame> fromQueue();
    QFuture<AddedGame> fromDialog();
    void finish(const AddedGame& added);
    void tell(const QString& text);
    bool hostShown() const;

    AppContext& _context;
    QPointer<QWidget> _host;
    SudokuMapType _mapType;
    SudokuAdjType _adjType;
    SudokuDifficulty _difficulty;
    bool _adding = false;
    bool _waiting = false;
};

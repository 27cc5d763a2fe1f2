// One album game as a card: its board picture (live while the game is being
// played), a badge with the cells still to fill or a check mark when done, an
// origin badge for games that came in from outside, and a border on the
// section's cover game. A click is a tap; a long press or a right click asks
// to delete.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "storage/SavedGame.h"

class LiveGame;
class PuzzleEngine;
class QTimer;
class ThumbnailCache;

class GameCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    GameCard(PuzzleEngine* engine, ThumbnailCache& cache, const SavedGame& game, bool isExemplar,
             QWidget* parent = nullptr);

    const SavedGame& game() const { return _game; }
    bool isExemplar() const { return _exemplar; }
    void setExemplar(bool on);
    // The card a question is about (delete?): marked so the player sees which one.
    bool isAsked() const { return _asked; }
    void setAsked(bool on);
    // The album session's open game; the card follows the live game while it is this one.
    void setOpenGameUuid(const std::optional<QString>& uuid);
    // The state the badges show (the live one for the open game).
    const SavedGame& shown() const { return _shown; }

    // A game whose record cannot be drawn or played (a damaged file): the
    // card shows this text instead of a picture, and a tap asks to delete.
    bool damaged() const;
    std::function<QString()> damagedText;

    std::function<void()> onTap;
    std::function<void()> onLongPress;

    // The badges' icon name for an origin kind; empty for none (generated games).
    static QString originIcon(PuzzleOrigin origin);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Decor;
    SavedGame _game;
    SavedGame _shown;
    bool _exemplar;
    bool _asked = false;
    LiveGame* _live = nullptr;
    Decor* _decor = nullptr;
    QTimer* _press;
    bool _longFired = false;
};

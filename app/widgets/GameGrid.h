// The album section's games as a scrolling grid of cards. Only the cards of
// the rows in view (and one row either side) exist, so a section of hundreds
// of games scrolls as lightly as a short one.
#pragma once

#include <QHash>
#include <QList>
#include <QScrollArea>

#include <functional>
#include <optional>

#include "storage/SavedGame.h"

class GameCard;
class PuzzleEngine;
class QVariantAnimation;
class ThumbnailCache;

class GameGrid : public QScrollArea {
    Q_OBJECT
public:
    GameGrid(PuzzleEngine* engine, ThumbnailCache& cache, QWidget* parent = nullptr);

    void setGames(const QList<SavedGame>& games, const std::optional<QString>& coverUuid);
    void setOpenGameUuid(const std::optional<QString>& uuid);
    const QList<SavedGame>& games() const { return _games; }

    // The text a damaged game's card shows.
    std::function<QString()> damagedText;
    // Called for the card at an index.
    std::function<void(int index)> onTap;
    std::function<void(int index)> onLongPress;

    // The card of a game when it exists (it is in or near the view).
    GameCard* card(const QString& uuid) const { return _cards.value(uuid); }
    int cardCount() const { return static_cast<int>(_cards.size()); }
    // Scrolls to `offset` over `ms` (eased out); at once for 0 ms.
    void animateTo(int offset, int ms);
    bool animating() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();

    PuzzleEngine* _engine;
    ThumbnailCache& _cache;
    QWidget* _content;
    QList<SavedGame> _games;
    std::optional<QString> _cover;
    std::optional<QString> _open;
    QHash<QString, GameCard*> _cards;
    QVariantAnimation* _scroll;
};

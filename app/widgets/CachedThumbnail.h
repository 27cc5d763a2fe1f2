// A game's board picture from the app's thumbnail cache. While the same game
// is drawn anew its previous picture stays; another game without a fresh
// picture shows the background colour until its own arrives.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "storage/SavedGame.h"

class ThumbnailCache;

class CachedThumbnail : public QWidget {
    Q_OBJECT
public:
    CachedThumbnail(ThumbnailCache& cache, const SavedGame& game, QWidget* parent = nullptr);

    const SavedGame& game() const { return _game; }
    // Shows another game, or a new state of the same one.
    void setGame(const SavedGame& game);

    bool hasImage() const { return !_image.isNull(); }
    QImage image() const { return _image; }

    QSize sizeHint() const override { return {160, 160}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resolveImage(const SavedGame& game, bool sameGame = false);
    void setImage(const QImage& image);
    void onCacheChanged();

    QPointer<ThumbnailCache> _cache;
    SavedGame _game;
    QImage _image;
    bool _requested = false;  // a render of the shown game is on its way
};

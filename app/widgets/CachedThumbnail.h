// A game's board picture from the app's thumbnail cache, drawn at the size
// this element shows it (in device pixels, in the cache's steps). While the
// same game is drawn anew, or at a new size, its previous picture stays;
// another game without a fresh picture shows the background colour until its
// own arrives.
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

    // The side of the picture shown or on its way.
    int side() const { return _side; }
    // The side this element's size asks for.
    int wantedSide() const;

    QSize sizeHint() const override { return {160, 160}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Resolves in a later turn of the event loop, once the layout has sized
    // this element; several calls resolve once.
    void resolveLater();
    void resolveImage(const SavedGame& game, bool sameGame = false);
    void setImage(const QImage& image);
    void onCacheChanged();

    QPointer<ThumbnailCache> _cache;
    SavedGame _game;
    QImage _image;
    int _side = 0;
    int _clearings = 0;  // the cache's clearings when the picture was asked for
    bool _requested = false;  // a render of the shown game is on its way
    bool _resolvePending = false;
};

#include "widgets/CachedThumbnail.h"

#include <QPainter>

#include "storage/ThumbnailCache.h"

CachedThumbnail::CachedThumbnail(ThumbnailCache& cache, const SavedGame& game, QWidget* parent)
    : QWidget(parent), _cache(&cache), _game(game) {
    connect(&cache, &ThumbnailCache::changed, this, &CachedThumbnail::onCacheChanged);
    resolveImage(_game);
}

void CachedThumbnail::setGame(const SavedGame& game) {
    const bool sameGame = game.uuid == _game.uuid;
    if (sameGame && game.thumbSig() == _game.thumbSig()) return;
    _game = game;
    resolveImage(_game, sameGame);
}

void CachedThumbnail::resolveImage(const SavedGame& game, bool sameGame) {
    if (!_cache) return;
    if (std::optional<QImage> fresh = _cache->imageFor(game)) {
        setImage(*fresh);
        return;
    }
    if (!sameGame) setImage({});
    const QString uuid = game.uuid;
    const quint64 sig = game.thumbSig();
    // A failed render is logged by the cache; this keeps what it shows.
    // When this element goes first, the continuation does not run and the
    // arriving picture is released with the future.
    _requested = true;
    _cache->get(game).then(this, [this, uuid, sig](const ThumbnailImage& result) {
        if (_game.uuid != uuid || _game.thumbSig() != sig) return;
        _requested = false;
        if (result.ok()) setImage(result.image);
    });
}

void CachedThumbnail::setImage(const QImage& image) {
    _image = image;
    update();
}

void CachedThumbnail::onCacheChanged() {
    if (!_cache) return;
    if (std::optional<QImage> fresh = _cache->imageFor(_game)) {
        if (fresh->cacheKey() != _image.cacheKey()) setImage(*fresh);
        return;
    }
    // The cache let the picture go (a new colour scheme clears it): drawn
    // again, with the old picture shown until the new one comes.
    if (!_image.isNull() && !_requested) resolveImage(_game, true);
}

void CachedThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (_image.isNull()) {
        painter.fillRect(rect(), QColor::fromRgba(_cache ? _cache->colours().bg : ThumbnailColours{}.bg));
        return;
    }
    QSizeF size = QSizeF(_image.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2.0, (height() - size.height()) / 2.0, size.width(),
                        size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, _image);
}

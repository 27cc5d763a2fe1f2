#include "widgets/CachedThumbnail.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "storage/ThumbnailCache.h"

CachedThumbnail::CachedThumbnail(ThumbnailCache& cache, const SavedGame& game, QWidget* parent)
    : QWidget(parent), _cache(&cache), _game(game) {
    connect(&cache, &ThumbnailCache::changed, this, &CachedThumbnail::onCacheChanged);
    // Whatever picture of the game is kept shows at once; the one of the
    // right size is asked for once the layout has given this element a size.
    if (std::optional<QImage> any = cache.anyImageFor(game)) _image = *any;
    resolveLater();
}

int CachedThumbnail::wantedSide() const {
    // Before any layout has sized it, the element's own default size would
    // ask for a needless picture: the size hint stands in.
    const QSize shown = testAttribute(Qt::WA_Resized) ? size() : sizeHint();
    const int logical = std::max(1, std::min(shown.width(), shown.height()));
    return ThumbnailCache::sideFor(static_cast<int>(std::ceil(logical * devicePixelRatioF())));
}

void CachedThumbnail::resolveLater() {
    if (_resolvePending) return;
    _resolvePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _resolvePending = false;
            if (_side != wantedSide()) resolveImage(_game, true);
        },
        Qt::QueuedConnection);
}

void CachedThumbnail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_side != 0 && _side != wantedSide()) resolveLater();
}

void CachedThumbnail::setGame(const SavedGame& game) {
    const bool sameGame = game.uuid == _game.uuid;
    if (sameGame && game.thumbSig() == _game.thumbSig()) return;
    _game = game;
    resolveImage(_game, sameGame);
}

void CachedThumbnail::resolveImage(const SavedGame& game, bool sameGame) {
    if (!_cache) return;
    const int side = wantedSide();
    _side = side;
    _clearings = _cache->clearings();
    if (std::optional<QImage> fresh = _cache->imageFor(game, side)) {
        _requested = false;
        setImage(*fresh);
        return;
    }
    if (std::optional<QImage> any = _cache->anyImageFor(game))
        setImage(*any);  // another size of the same state, until this one comes
    else if (!sameGame)
        setImage({});
    const QString uuid = game.uuid;
    const quint64 sig = game.thumbSig();
    // A failed render is logged by the cache; this keeps what it shows.
    // When this element goes first, the continuation does not run and the
    // arriving picture is released with the future.
    _requested = true;
    _cache->get(game, side).then(this, [this, uuid, sig, side](const ThumbnailImage& result) {
        if (_game.uuid != uuid || _game.thumbSig() != sig || _side != side) return;
        _requested = false;
        if (result.ok()) setImage(result.image);
    });
}

void CachedThumbnail::setImage(const QImage& image) {
    _image = image;
    update();
}

void CachedThumbnail::onCacheChanged() {
    if (!_cache || _side == 0) return;
    if (std::optional<QImage> fresh = _cache->imageFor(_game, _side)) {
        if (fresh->cacheKey() != _image.cacheKey()) setImage(*fresh);
        return;
    }
    // The cache was cleared (a new colour scheme): drawn again, with the old
    // picture shown until the new one comes. A picture let go for room is
    // not: this element still holds it, and asking again would push out
    // another element's.
    if (!_image.isNull() && !_requested && _cache->clearings() != _clearings) resolveImage(_game, true);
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

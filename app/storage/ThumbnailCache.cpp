#include "storage/ThumbnailCache.h"

#include <QFont>
#include <QFutureWatcher>
#include <QPromise>
#include <QPainter>
#include <QPen>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "puzzle/PuzzleBytes.h"
#include "puzzle/PuzzleFFI.h"
#include "util/ErrorLog.h"

namespace {

std::optional<std::array<CellData, 81>> readCells(const QByteArray& bytes, QString* error) {
    if (bytes.size() < PuzzleBytes::kSize) {
        *error = QStringLiteral("puzzle bytes are %1 long, %2 needed").arg(bytes.size()).arg(PuzzleBytes::kSize);
        return std::nullopt;
    }
    // A scratch engine object: restored, read, freed. No set-up: only the
    // cells' stored fields are read.
    PuzzleFFI scratch;
    if (!scratch.isLive()) {
        *error = QStringLiteral("the engine gave no puzzle object");
        return std::nullopt;
    }
    if (!scratch.restoreBytes(bytes)) {
        *error = QStringLiteral("the engine refused the puzzle bytes");
        return std::nullopt;
    }
    std::array<CellData, 81> cells{};
    for (int i = 0; i < 81; ++i) {
        const std::optional<CellData> cell = scratch.getCell(i);
        if (!cell) {
            *error = QStringLiteral("cell %1 could not be read").arg(i);
            return std::nullopt;
        }
        if (cell->group < 0 || cell->group > 8) {
            *error = QStringLiteral("cell %1 has region %2").arg(i).arg(cell->group);
            return std::nullopt;
        }
        cells[static_cast<size_t>(i)] = *cell;
    }
    return cells;
}

// The cells of an album record, from its card fields alone: the engine's
// reading needs the whole puzzle bytes. Refused like the engine refuses them
// where a field is out of range or a region has other than nine cells.
std::optional<std::array<CellData, 81>> readCardCells(const SavedGame& game, QString* error) {
    std::optional<std::array<CellData, 81>> cells = game.cardCellData();
    if (!cells) {
        *error = QStringLiteral("card cells are %1 long").arg(game.cardCells.size());
        return std::nullopt;
    }
    int regionSize[9] = {};
    for (int i = 0; i < 81; ++i) {
        const CellData& cell = (*cells)[static_cast<size_t>(i)];
        if (cell.group > 8) {
            *error = QStringLiteral("cell %1 has region %2").arg(i).arg(cell.group);
            return std::nullopt;
        }
        if (cell.digit > 9 || cell.answer > 9) {
            *error = QStringLiteral("the engine refused the puzzle bytes");
            return std::nullopt;
        }
        ++regionSize[cell.group];
    }
    for (const int n : regionSize)
        if (n != 9) {
            *error = QStringLiteral("the engine refused the puzzle bytes");
            return std::nullopt;
        }
    return cells;
}

// A font whose em is `pixels` high on this image, fractions kept.
QFont fontOfPixels(const QImage& image, double pixels, int weight, bool italic) {
    QFont font;
    font.setPointSizeF(pixels * 72.0 / image.logicalDpiY());
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

}  // namespace

ThumbnailCache::ThumbnailCache(ColourSource colours, QObject* parent) : QObject(parent), _colours(std::move(colours)) {
    _pool.setMaxThreadCount(2);
}

ThumbnailCache::~ThumbnailCache() {
    _pool.waitForDone();
}

void ThumbnailCache::setColourSource(ColourSource colours) {
    _colours = std::move(colours);
}

ThumbnailColours ThumbnailCache::colours() const {
    return _colours ? _colours() : ThumbnailColours{};
}

int ThumbnailCache::sideFor(int devicePixels) {
    const int stepped = (std::max(devicePixels, 1) + kSideStep - 1) / kSideStep * kSideStep;
    return std::min(stepped, kSide);
}

QString ThumbnailCache::renderKey(const QString& uuid, quint64 sig, int side) {
    return uuid + u'#' + QString::number(sig) + u'@' + QString::number(side);
}

std::vector<ThumbnailCache::Kept>::iterator ThumbnailCache::find(const QString& uuid, int side) {
    return std::find_if(_images.begin(), _images.end(),
                        [&](const Kept& k) { return k.uuid == uuid && k.side == side; });
}

std::vector<ThumbnailCache::Kept>::const_iterator ThumbnailCache::find(const QString& uuid, int side) const {
    return std::find_if(_images.begin(), _images.end(),
                        [&](const Kept& k) { return k.uuid == uuid && k.side == side; });
}

void ThumbnailCache::notify() {
    if (!_disposed) emit changed();
}

QFuture<ThumbnailImage> ThumbnailCache::get(const SavedGame& game, int side) {
    side = sideFor(side);
    const quint64 sig = game.thumbSig();
    auto it = find(game.uuid, side);
    if (it != _images.end() && it->sig == sig) {
        // Used: to the newest end.
        Kept kept = std::move(*it);
        _images.erase(it);
        _images.push_back(std::move(kept));
        return QtFuture::makeReadyFuture(ThumbnailImage{_images.back().image, {}});
    }
    const QString key = renderKey(game.uuid, sig, side);
    if (auto pending = _inFlight.constFind(key); pending != _inFlight.constEnd()) return *pending;

    // The store step always runs in a later turn of the event loop, also for a
    // render that is over before this returns, so that the key is in flight
    // first and nothing is stored or told inside get.
    auto promise = std::make_shared<QPromise<ThumbnailImage>>();
    promise->start();
    auto* watcher = new QFutureWatcher<ThumbnailImage>(this);
    const QString uuid = game.uuid;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, promise, key, uuid, sig, side] {
        const ThumbnailImage result = watcher->future().isValid() && watcher->future().resultCount() > 0
                                          ? watcher->result()
                                          : ThumbnailImage{{}, QStringLiteral("the render ended without a picture")};
        watcher->deleteLater();
        storeRendered(key, uuid, sig, side, result);
        promise->addResult(result);
        promise->finish();
    });
    watcher->setFuture(_renderGame(game, side));
    QFuture<ThumbnailImage> stored = promise->future();
    _inFlight.insert(key, stored);
    return stored;
}

QFuture<ThumbnailImage> ThumbnailCache::_renderGame(const SavedGame& game, int side) {
    return QtConcurrent::run(&_pool, &ThumbnailCache::drawGame, game, colours(), side);
}

void ThumbnailCache::storeRendered(const QString& key, const QString& uuid, quint64 sig, int side,
                                   const ThumbnailImage& result) {
    if (!result.ok()) {
        // The key stays in flight: the same game and sig answer with this
        // failure without drawing again; a changed game draws anew.
        ErrorLog::instance().add(QStringLiteral("thumbnail of %1: %2").arg(uuid, result.error), std::nullopt,
                                 QStringLiteral("thumbnail"));
        return;
    }
    _inFlight.remove(key);
    if (_disposed) return;
    if (auto older = find(uuid, side); older != _images.end()) _images.erase(older);
    // Pictures of another state of the game, at other sides, are stale.
    std::erase_if(_images, [&](const Kept& k) { return k.uuid == uuid && k.sig != sig; });
    qint64 bytes = keptBytes();
    const qint64 incoming = result.image.sizeInBytes();
    while (!_images.empty() &&
           (_images.size() >= static_cast<size_t>(kCapacity) || bytes + incoming > kByteBudget)) {
        bytes -= _images.front().image.sizeInBytes();
        _images.erase(_images.begin());
    }
    _images.push_back(Kept{uuid, result.image, sig, side});
    notify();
}

std::optional<QImage> ThumbnailCache::imageFor(const SavedGame& game, int side) const {
    auto it = find(game.uuid, sideFor(side));
    if (it == _images.end() || it->sig != game.thumbSig()) return std::nullopt;
    return it->image;
}

bool ThumbnailCache::hasFresh(const SavedGame& game, int side) const {
    auto it = find(game.uuid, sideFor(side));
    return it != _images.end() && it->sig == game.thumbSig();
}

std::optional<QImage> ThumbnailCache::anyImageFor(const SavedGame& game) const {
    const quint64 sig = game.thumbSig();
    const Kept* best = nullptr;
    for (const Kept& k : _images)
        if (k.uuid == game.uuid && k.sig == sig && (!best || k.side > best->side)) best = &k;
    if (!best) return std::nullopt;
    return best->image;
}

void ThumbnailCache::evict(const QString& uuid) {
    if (std::erase_if(_images, [&](const Kept& k) { return k.uuid == uuid; }) > 0) notify();
}

void ThumbnailCache::warm(const QList<SavedGame>& games, int side) {
    // The returned futures are dropped: the pictures land in the cache.
    for (const SavedGame& game : games)
        if (!hasFresh(game, side)) get(game, side);
}

void ThumbnailCache::clearAll() {
    _images.clear();
    ++_clearings;
    notify();
}

void ThumbnailCache::dispose() {
    _images.clear();
    _disposed = true;
}

qint64 ThumbnailCache::keptBytes() const {
    qint64 total = 0;
    for (const Kept& k : _images) total += k.image.sizeInBytes();
    return total;
}

QList<QString> ThumbnailCache::keptOrder() const {
    QList<QString> out;
    for (const Kept& k : _images) out.push_back(k.uuid);
    return out;
}

ThumbnailImage ThumbnailCache::drawGame(const SavedGame& game, const ThumbnailColours& colours, int side) {
    QString error;
    const std::optional<std::array<CellData, 81>> read =
        game.cardCells.isEmpty() ? readCells(game.puzzleBytes, &error) : readCardCells(game, &error);
    if (!read) return {{}, error};
    const std::array<CellData, 81>& cells = *read;
    const bool irregular = game.mapType == SudokuMapType::irregular;
    if (irregular && game.colorMap.size() < 9)
        return {{}, QStringLiteral("the colour map has %1 entries, 9 needed").arg(game.colorMap.size())};

    constexpr double S = kSide;
    constexpr double c = S / 9.0;          // cell side
    constexpr double m = (c - 4.0) / 3.0;  // mini-square side: three of them and four 1-pixel gaps fill a cell
    constexpr double p = m + 1.0;          // mini-square pitch

    // Laid out on a 512-unit square and scaled to the side asked for; lines
    // stay at least a device pixel wide so that small pictures keep them.
    side = sideFor(side);
    const double scale = side / S;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {{}, QStringLiteral("no memory for the picture")};
    image.fill(Qt::transparent);
    QPainter painter;
    if (!painter.begin(&image)) return {{}, QStringLiteral("the picture could not be painted")};
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(scale, scale);

    const QPen thin(QColor::fromRgba(colours.gridLine), std::max(1.0, 1.0 / scale));
    const QPen thick(QColor::fromRgba(colours.groupBorder), std::max(3.0, 1.5 / scale));
    const auto square = [&](int i) { return QRectF((i % 9) * c, (i / 9) * c, c, c); };

    // Backgrounds, and the checker of a pencil cell without marks.
    for (int i = 0; i < 81; ++i) {
        const CellData& cell = cells[static_cast<size_t>(i)];
        const qint64 e = irregular ? std::clamp<qint64>(game.colorMap[cell.group], 0, 3) : (cell.group & 1);
        painter.fillRect(square(i), QColor::fromRgba(colours.groupColors[static_cast<size_t>(e)]));
        if (cell.small && cell.marks == 0) {
            const double left = (i % 9) * c + 1.0, top = (i / 9) * c + 1.0;
            for (int j = 0; j < 9; ++j) {
                const int a = j / 3, b = j % 3;
                painter.fillRect(QRectF(left + b * p, top + a * p, m, m),
                                 QColor::fromRgba((a + b) % 2 ? colours.checkerDark : colours.checkerLight));
            }
        }
    }

    // Region lines: thick between regions, thin inside one.
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, k = i % 9;
        if (k < 8) {
            painter.setPen(cells[static_cast<size_t>(i)].group == cells[static_cast<size_t>(i + 1)].group ? thin : thick);
            painter.drawLine(QPointF((k + 1) * c, r * c), QPointF((k + 1) * c, (r + 1) * c));
        }
        if (r < 8) {
            painter.setPen(cells[static_cast<size_t>(i)].group == cells[static_cast<size_t>(i + 9)].group ? thin : thick);
            painter.drawLine(QPointF(k * c, (r + 1) * c), QPointF((k + 1) * c, (r + 1) * c));
        }
    }

    // Pencil marks of open cells.
    const double pencilSize = (c - 5.0) / 3.0;
    painter.setFont(fontOfPixels(image, pencilSize, 400, false));
    painter.setPen(QColor::fromRgba(colours.pencilText));
    for (int i = 0; i < 81; ++i) {
        const CellData& cell = cells[static_cast<size_t>(i)];
        if (!cell.small || cell.given || cell.marks == 0) continue;
        const int r = i / 9, k = i % 9;
        for (int d = 1; d <= 9; ++d) {
            if (!(cell.marks & (1 << d))) continue;
            const int a = (d - 1) / 3, b = (d - 1) % 3;
            const double t = r * c + 1.0 + a * p;
            painter.drawText(QRectF(k * c + 1.0 + b * p, t + (m - pencilSize) / 2.0, m, pencilSize), Qt::AlignCenter,
                             QString::number(d));
        }
    }

    // Clues upright and bold; answers italic, in the error colour when
    // checking is on and the answer is wrong.
    const double digitSize = 0.55 * c;
    const QFont clueFont = fontOfPixels(image, digitSize, 700, false);
    const QFont answerFont = fontOfPixels(image, digitSize, 400, true);
    for (int i = 0; i < 81; ++i) {
        const CellData& cell = cells[static_cast<size_t>(i)];
        const int r = i / 9, k = i % 9;
        const QRectF line(k * c, r * c + (c - digitSize) / 2.0, c, digitSize);
        if (cell.given) {
            painter.setFont(clueFont);
            painter.setPen(QColor::fromRgba(colours.clueText));
            painter.drawText(line, Qt::AlignCenter, QString::number(cell.digit));
        } else if (cell.answer >= 1 && cell.answer <= 9 && !cell.small) {
            const bool wrong = game.checkAnswer && cell.answer != cell.digit;
            painter.setFont(answerFont);
            painter.setPen(QColor::fromRgba(wrong ? colours.errorText : colours.userText));
            painter.drawText(line, Qt::AlignCenter, QString::number(cell.answer));
        }
    }

    // X variant: a translucent band along both diagonals, clipped cell by
    // cell so that it covers the diagonal cells and no neighbours.
    if (game.adjType == SudokuAdjType::xSudoku) {
        QPen band(QColor::fromRgba(colours.goldGlow), std::sqrt(2.0) * c / 4.0);
        band.setCapStyle(Qt::FlatCap);
        painter.setPen(band);
        for (int i = 0; i < 9; ++i) {
            painter.save();
            painter.setClipRect(QRectF(i * c, i * c, c, c));
            painter.drawLine(QPointF(i * c, i * c), QPointF((i + 1) * c, (i + 1) * c));
            painter.restore();
            painter.save();
            painter.setClipRect(QRectF((8 - i) * c, i * c, c, c));
            painter.drawLine(QPointF((9 - i) * c, i * c), QPointF((8 - i) * c, (i + 1) * c));
            painter.restore();
        }
    }

    // Frame: half of the thick pen falls outside the picture.
    painter.setPen(thick);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0, 0, S, S));
    if (!painter.end()) return {{}, QStringLiteral("the picture could not be painted")};
    return {image, {}};
}

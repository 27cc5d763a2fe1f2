#include "screens/photo/CropGeometry.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace crop {

namespace {
// Rounds halves away from zero, as the scan note writes its edges.
long roundAway(double v) { return std::lround(v); }
}  // namespace

double containScale(QSizeF view, QSizeF picture) {
    if (picture.width() <= 0 || picture.height() <= 0) return 0;
    return std::min(view.width() / picture.width(), view.height() / picture.height());
}

QRectF displayedImageRect(QSizeF view, QSizeF picture) {
    const double s = containScale(view, picture);
    const double w = picture.width() * s, h = picture.height() * s;
    return {(view.width() - w) / 2, (view.height() - h) / 2, w, h};
}

QRectF defaultCrop(QSizeF view, QSizeF picture) {
    const QRectF shown = displayedImageRect(view, picture);
    const double side = 0.82 * std::min(shown.width(), shown.height());
    return {shown.center().x() - side / 2, shown.center().y() - side / 2, side, side};
}

std::optional<QRectF> guideFromLocated(const QRectF& located, QSizeF view, QSizeF picture) {
    const QRectF shown = displayedImageRect(view, picture);
    if (picture.width() <= 0) return std::nullopt;
    const double s = shown.width() / picture.width();
    const QRectF mapped(shown.left() + located.left() * s, shown.top() + located.top() * s, located.width() * s,
                        located.height() * s);
    const QRectF cut = mapped.intersected(shown);
    if (cut.width() < kMinGuide || cut.height() < kMinGuide) return std::nullopt;
    return cut;
}

QRectF cropToImagePx(const QRectF& crop, QSizeF view, QSizeF picture) {
    const QRectF shown = displayedImageRect(view, picture);
    const double s = containScale(view, picture);
    if (s <= 0) return {};
    auto x = [&](double v) { return std::clamp((v - shown.left()) / s, 0.0, picture.width()); };
    auto y = [&](double v) { return std::clamp((v - shown.top()) / s, 0.0, picture.height()); };
    const double l = x(crop.left()), t = y(crop.top()), r = x(crop.right()), b = y(crop.bottom());
    return {l, t, r - l, b - t};
}

QRectF moveCrop(const QRectF& box, QPointF delta, QSizeF view, QSizeF picture) {
    const QRectF shown = displayedImageRect(view, picture);
    // A box larger than the shown picture (the view shrank) is first cut to it.
    const double w = std::min(box.width(), shown.width()), h = std::min(box.height(), shown.height());
    const double left = std::clamp(box.left() + delta.x(), shown.left(), shown.right() - w);
    const double top = std::clamp(box.top() + delta.y(), shown.top(), shown.bottom() - h);
    return {left, top, w, h};
}

QRectF resizeCrop(const QRectF& box, QPointF delta, QSizeF view, QSizeF picture) {
    const QRectF shown = displayedImageRect(view, picture);
    // Keep the corner inside the picture, then the room it leaves.
    const double left = std::clamp(box.left(), shown.left(), shown.right());
    const double top = std::clamp(box.top(), shown.top(), shown.bottom());
    const double room = std::max(0.0, std::min(shown.right() - left, shown.bottom() - top));
    const double wanted = box.width() + (delta.x() + delta.y()) / 2;
    // With less than 48 px of room the room wins: the box never leaves the picture.
    const double side = std::min(std::max(wanted, kMinBox), room);
    return {left, top, side, side};
}

std::optional<Rgba> cropToRgba(const QImage& picture, const QRectF& rect) {
    const int w = int(std::lround(rect.width())), h = int(std::lround(rect.height()));
    if (w <= 0 || h <= 0 || picture.isNull()) return std::nullopt;
    QImage out(w, h, QImage::Format_RGBA8888);
    if (out.isNull()) return std::nullopt;
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.drawImage(QRectF(0, 0, w, h), picture, rect);
    }
    Rgba rgba;
    rgba.width = w;
    rgba.height = h;
    rgba.bytes.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        std::copy_n(out.constScanLine(y), size_t(w) * 4, rgba.bytes.begin() + std::ptrdiff_t(y) * w * 4);
    return rgba;
}

std::optional<QByteArray> cropToPng(const QImage& picture, const QRectF& rect) {
    const int w = int(std::lround(rect.width())), h = int(std::lround(rect.height()));
    if (w <= 0 || h <= 0 || picture.isNull()) return std::nullopt;
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull()) return std::nullopt;
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.drawImage(QRectF(0, 0, w, h), picture, rect);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !out.save(&buffer, "PNG") || png.isEmpty()) return std::nullopt;
    return png;
}

QImage rotateImage90(const QImage& picture, bool left) {
    if (picture.isNull()) return {};
    QTransform turn;
    turn.rotate(left ? -90 : 90);
    return picture.transformed(turn);
}

QRectF rotateRect90(const QRectF& r, QSizeF before, bool left) {
    // Counter-clockwise: (x, y) -> (y, W - x); clockwise: (x, y) -> (H - y, x).
    if (left) return QRectF(QPointF(r.top(), before.width() - r.right()), QPointF(r.bottom(), before.width() - r.left()));
    return QRectF(QPointF(before.height() - r.bottom(), r.left()), QPointF(before.height() - r.top(), r.right()));
}

std::optional<QRectF> locatedSquare(int left, int top, int right, int bottom) {
    const double w = right - left, h = bottom - top;
    if (w < kMinPicture || h < kMinPicture) return std::nullopt;
    const double side = std::max(w, h) * 1.04;
    const QPointF c((left + right) / 2.0, (top + bottom) / 2.0);
    return QRectF(c.x() - side / 2, c.y() - side / 2, side, side);
}

QString scanNote(QSize picture, const QRectF& r) {
    return QStringLiteral("source %1x%2, read %3,%4-%5,%6 (%7x%8)")
        .arg(picture.width())
        .arg(picture.height())
        .arg(roundAway(r.left()))
        .arg(roundAway(r.top()))
        .arg(roundAway(r.right()))
        .arg(roundAway(r.bottom()))
        .arg(roundAway(r.right() - r.left()))
        .arg(roundAway(r.bottom() - r.top()));
}

QImage decodePicture(const QByteArray& bytes, bool* incomplete) {
    // Phone photos pass Qt's default 256 MB limit once decoded to 32 bits per pixel.
    if (QImageReader::allocationLimit() < 1024) QImageReader::setAllocationLimit(1024);
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    // A phone photo is read at a bounded size: the grid needs no more, and a
    // 100 MP picture would otherwise take seconds and gigabytes to decode.
    const QSize full = reader.size();
    if (full.isValid() && double(full.width()) * full.height() > kMaxDecodedPixels) {
        const double s = std::sqrt(kMaxDecodedPixels / (double(full.width()) * full.height()));
        reader.setScaledSize(QSize(std::max(1, int(full.width() * s)), std::max(1, int(full.height() * s))));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        // A file that starts as a picture but does not decode is damaged.
        if (incomplete && !format.isEmpty()) *incomplete = true;
        return {};
    }
    // A cut-off JPEG or PNG still decodes, with the missing part grey: such a
    // picture is refused rather than shown as if it were whole.
    if (!looksComplete(bytes, format)) {
        if (incomplete) *incomplete = true;
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

namespace {

// Walks a JPEG's segments and entropy-coded scans to its end marker; true
// when the stream reaches it. Whatever follows the end (a motion photo's
// video, padding) is not the picture's business.
bool jpegStreamEnds(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    qsizetype i = 2;
    while (i < n) {
        // Markers may be padded with any number of 0xFF bytes.
        if (p[i] != 0xFF) return false;
        while (i < n && p[i] == 0xFF) ++i;
        if (i >= n) return false;
        const unsigned char marker = p[i++];
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (i + 2 > n) return false;
        const qsizetype length = (qsizetype(p[i]) << 8) | p[i + 1];
        if (length < 2 || i + length > n) return false;
        i += length;
        if (marker != 0xDA) continue;
        // A scan: entropy-coded bytes up to the next marker other than a
        // stuffed zero or a restart marker.
        for (;;) {
            const void* ff = std::memchr(p + i, 0xFF, static_cast<size_t>(n - i));
            if (!ff) return false;
            i = static_cast<const unsigned char*>(ff) - p;
            if (i + 1 >= n) return false;
            const unsigned char next = p[i + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                i += next == 0xFF ? 1 : 2;
                continue;
            }
            break;
        }
    }
    return false;
}

// Walks a PNG's chunks to its end chunk.
bool pngStreamEnds(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 8;
    while (i + 12 <= n) {
        const quint32 length = (quint32(p[i]) << 24) | (quint32(p[i + 1]) << 16) | (quint32(p[i + 2]) << 8) | p[i + 3];
        if (std::memcmp(p + i + 4, "IEND", 4) == 0) return true;
        if (length > quint32(n - i - 12)) return false;
        i += 12 + qsizetype(length);
    }
    return false;
}

}  // namespace

bool looksComplete(const QByteArray& bytes, const QByteArray& format) {
    // A cut-off stream decodes with its missing part grey; data after the
    // stream's end (motion photos, padding) does not count.
    if (format == "jpeg" || format == "jpg") return jpegStreamEnds(bytes);
    if (format == "png") return pngStreamEnds(bytes);
    return true;
}

}  // namespace crop

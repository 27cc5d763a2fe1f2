// The photo crop screen's geometry and picture work, apart from its widgets:
// fitting the picture in the view, placing, moving and resizing the square
// box, mapping it back to picture pixels, rendering crops and quarter turns.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace crop {

constexpr double kMinBox = 48;        // smallest box side in view pixels
constexpr double kMinGuide = 24;      // a located square showing less than this is not used
constexpr int kMinPicture = 27;       // the engine refuses smaller pictures

double containScale(QSizeF view, QSizeF picture);
QRectF displayedImageRect(QSizeF view, QSizeF picture);
QRectF defaultCrop(QSizeF view, QSizeF picture);
std::optional<QRectF> guideFromLocated(const QRectF& located, QSizeF view, QSizeF picture);
QRectF cropToImagePx(const QRectF& crop, QSizeF view, QSizeF picture);

// The box moved by a drag, kept inside the shown picture.
QRectF moveCrop(const QRectF& box, QPointF delta, QSizeF view, QSizeF picture);
// The box resized by a drag from its bottom-right corner: a square with the
// same top-left corner, at least 48 px where the picture has room for it.
QRectF resizeCrop(const QRectF& box, QPointF delta, QSizeF view, QSizeF picture);

struct Rgba {
    std::vector<uint8_t> bytes;  // 4 per pixel, rows top to bottom
    int width = 0, height = 0;
};
// The picture's rect rendered one pixel per picture pixel; none when a side
// rounds to 0 or less.
std::optional<Rgba> cropToRgba(const QImage& picture, const QRectF& rect);
std::optional<QByteArray> cropToPng(const QImage& picture, const QRectF& rect);

// A quarter turn: counter-clockwise when `left`.
QImage rotateImage90(const QImage& picture, bool left);
// A rectangle in a picture of `before` size, turned with the picture.
QRectF rotateRect90(const QRectF& rect, QSizeF before, bool left);

// The grid square from a located box [left, top, right, bottom]: centred on
// it, side the longer side times 1.04. None for a box under 27 px.
std::optional<QRectF> locatedSquare(int left, int top, int right, int bottom);

// "source WxH, read l,t-r,b (wxh)" for the bug report.
QString scanNote(QSize picture, const QRectF& rect);

// Pictures larger than this are decoded scaled down to it.
constexpr double kMaxDecodedPixels = 4.2e6;

// Decodes a picture of any format Qt reads (the first frame), large photos
// scaled down to kMaxDecodedPixels. A null picture when it cannot, or when the file is cut off
// (then *incomplete is set).
QImage decodePicture(const QByteArray& bytes, bool* incomplete = nullptr);

// False for a JPEG without its end marker or a PNG without its end chunk.
bool looksComplete(const QByteArray& bytes, const QByteArray& format);

}  // namespace crop

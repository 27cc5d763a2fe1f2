/*
 * Encodes a text into a grid of QR modules with libqrencode and paints that grid. The view encodes
 * when its text is set and keeps the grid, while each repaint draws a new image from it. A text
 * that gave no grid is painted as a plain white square.
 */
#include "screens/import/QrCodeView.h"

#include <QPainter>

#include <algorithm>

#include <qrencode.h>

std::optional<QrModules> encodeQr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return std::nullopt;
    QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code) return std::nullopt;
    QrModules modules;
    modules.size = code->width;
    modules.dark.resize(size_t(code->width) * code->width);
    // The lowest bit of each libqrencode byte holds the colour; the other bits are flags about the
    // module's role.
    for (size_t i = 0; i < modules.dark.size(); ++i) modules.dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return modules;
}

QImage renderQr(const QrModules& modules, int side, int margin) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (modules.size <= 0) return image;
    QPainter painter(&image);
    // Stays fractional so the modules fill the area inside the margins: side 200, margin 10 and 21
    // modules give 180 / 21 = 8.57, so the first module spans 10 to 18 and the second 18 to 27.
    const qreal module = qreal(side - 2 * margin) / modules.size;
    for (int y = 0; y < modules.size; ++y) {
        for (int x = 0; x < modules.size; ++x) {
            if (!modules.dark[size_t(y) * modules.size + x]) continue;
            // Whole pixels on both edges, so neighbouring modules leave no seam.
            const int left = margin + int(std::floor(x * module));
            const int top = margin + int(std::floor(y * module));
            const int right = margin + int(std::floor((x + 1) * module));
            const int bottom = margin + int(std::floor((y + 1) * module));
            painter.fillRect(QRect(left, top, right - left, bottom - top), Qt::black);
        }
    }
    return image;
}

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("qr code"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QrCodeView::setText(const QString& text) {
    // After a failed encoding _modules is empty, so the same text is tried again.
    if (text == _text && _modules) return;
    _text = text;
    _modules = encodeQr(text);
    update();
}

// For example 300 gives 268, while 220 gives 200, not 188.
int QrCodeView::sideFor(int availableWidth) { return std::clamp(std::min(availableWidth - 32, 420), 200, 420); }

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int side = std::min(width(), height());
    painter.drawImage(0, 0, renderQr(_modules.value_or(QrModules{}), side));
}

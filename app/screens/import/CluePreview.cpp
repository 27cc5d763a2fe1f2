/*
 * Draws a nine by nine puzzle in layers: white ground, region fills, X diagonals, thin grid,
 * region borders, then digits and marks. Later layers cover earlier ones, so the order of the
 * steps matters. The widget only keeps the data and calls paintCluePreview, which works with any
 * painter. Cells and fonts scale with the given size, while pen widths are fixed.
 */
#include "screens/import/CluePreview.h"

#include <QFontMetricsF>
#include <QPainter>

#include "import/PuzzleImporter.h"
#include "theme/AppTheme.h"

std::array<int, 9> previewRegionColours(const std::array<int, 81>& groupMap) {
    if (auto colours = colorMapFromGroupMap(groupMap)) return *colours;
    std::array<int, 9> fallback{};
    // Regions 0 to 8 get 0, 1, 2, 3, 0, 1, 2, 3, 0. Neighbours may then share a colour, but each
    // value is still a valid palette index.
    for (int r = 0; r < 9; ++r) fallback[r] = r % 4;
    return fallback;
}

namespace {
// Centres the visible ink of the text, not its line box, using the font set on the painter
// beforehand. The ink rectangle is relative to the baseline, so its top is usually negative: with
// a box centre at y 10 and ink of height 8 and top -8, the baseline lands at 10 - 4 + 8 = 14 and
// the ink spans 6 to 14.
void drawCentred(QPainter& painter, const QRectF& box, const QString& text) {
    const QFontMetricsF metrics(painter.font());
    const QRectF ink = metrics.tightBoundingRect(text);
    const QPointF at(box.center().x() - ink.width() / 2 - ink.left(), box.center().y() - ink.height() / 2 - ink.top());
    painter.drawText(at, text);
}
}  // namespace

void paintCluePreview(QPainter& painter, qreal size, const CluePreviewData& data) {
    static const std::array<QColor, 4> palette{QColor(0xD5, 0xE8, 0xD4), QColor(0xDA, 0xE8, 0xFC),
                                               QColor(0xF8, 0xCE, 0xCC), QColor(0xFF, 0xF2, 0xCC)};
    const qreal a = size / 9;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, size, size), Qt::white);

    const std::array<int, 9> colours = previewRegionColours(data.groupMap);
    // An id outside 0 to 8 counts as region 0, because the result indexes the nine colours.
    auto region = [&](int cell) { return data.groupMap[cell] >= 0 && data.groupMap[cell] < 9 ? data.groupMap[cell] : 0; };
    for (int cell = 0; cell < 81; ++cell) {
        const QRectF box((cell % 9) * a, (cell / 9) * a, a, a);
        painter.fillRect(box, palette[colours[region(cell)] % 4]);
    }
    if (data.isX) {
        // The gold of the game's X band, strong enough to read over the pastels.
        QColor x = AppTheme::winGold();
        x.setAlphaF(0.45);
        for (int i = 0; i < 9; ++i) {
            painter.fillRect(QRectF(i * a, i * a, a, a), x);
            // The centre cell lies on both diagonals. Filling it twice with the translucent gold
            // would make it darker than the rest.
            if (i != 4) painter.fillRect(QRectF((8 - i) * a, i * a, a, a), x);
        }
    }

    painter.setPen(QPen(AppTheme::gridLine(), 0.5));
    for (int i = 0; i <= 9; ++i) {
        painter.drawLine(QPointF(i * a, 0), QPointF(i * a, size));
        painter.drawLine(QPointF(0, i * a), QPointF(size, i * a));
    }
    const QPen border(AppTheme::groupBorder(), 1.8);
    painter.setPen(border);
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) {
            const int cell = row * 9 + col;
            // Looking only right and down draws each inner edge once. The column check also keeps
            // cell + 1 from wrapping into the next row, as it would from cell 8 to cell 9.
            if (col < 8 && region(cell) != region(cell + 1))
                painter.drawLine(QPointF((col + 1) * a, row * a), QPointF((col + 1) * a, (row + 1) * a));
            if (row < 8 && region(cell) != region(cell + 9))
                painter.drawLine(QPointF(col * a, (row + 1) * a), QPointF((col + 1) * a, (row + 1) * a));
        }
    }
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen width, so the whole stroke stays inside: at size 140 the rectangle
    // runs from 0.9 to 139.1 and the ink from 0 to 140.
    painter.drawRect(QRectF(0.9, 0.9, size - 1.8, size - 1.8));

    QFont digitFont = painter.font();
    // At size 140 a cell is about 15.6 wide, which gives 9 pixels here and 4 for the marks. The
    // lower bound of 1 is needed because a pixel size of 0 is not valid.
    digitFont.setPixelSize(std::max(1, int(0.62 * a)));
    QFont clueFont = digitFont;
    clueFont.setBold(true);
    QFont answerFont = digitFont;
    answerFont.setItalic(true);
    QFont markFont = digitFont;
    markFont.setPixelSize(std::max(1, int(0.9 * a / 3)));
    for (int cell = 0; cell < 81; ++cell) {
        const QRectF box((cell % 9) * a, (cell / 9) * a, a, a);
        const int clue = data.clues[cell];
        if (clue >= 1 && clue <= 9) {
            painter.setFont(clueFont);
            painter.setPen(QColor(0x1A, 0x0A, 0x00));
            drawCentred(painter, box, QString::number(clue));
            // A clue wins: progress stored for the same cell is not drawn.
            continue;
        }
        if (!data.progress) continue;
        const int digit = data.progress->digits[cell];
        if (digit >= 1 && digit <= 9) {
            painter.setFont(answerFont);
            painter.setPen(QColor(0x1F, 0x4E, 0x79));
            drawCentred(painter, box, QString::number(digit));
        } else if (data.progress->markFlags[cell]) {
            painter.setFont(markFont);
            painter.setPen(QColor(0x6B, 0x6B, 0x6B));
            for (int d = 1; d <= 9; ++d) {
                // Bit d stands for mark d and bit 0 is not read, so a value of 18 (2 + 16) shows
                // the marks 1 and 4.
                if (!(data.progress->marks[cell] & (1 << d))) continue;
                // The marks fill a three by three block within the cell: mark 6 goes to column 5 %
                // 3 = 2 and row 5 / 3 = 1.
                const QRectF sub(box.left() + ((d - 1) % 3) * a / 3, box.top() + ((d - 1) / 3) * a / 3, a / 3, a / 3);
                drawCentred(painter, sub, QString::number(d));
            }
        }
    }
    painter.restore();
}

CluePreview::CluePreview(QWidget* parent) : QWidget(parent) { setFixedSize(140, 140); }

void CluePreview::setData(const CluePreviewData& data) {
    if (data == _data) return;
    _data = data;
    update();
}

void CluePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCluePreview(painter, std::min(width(), height()), _data);
}

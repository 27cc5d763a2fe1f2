/*
 * Picks the font size for a title each time it paints, so a new text, font or box needs no stored
 * result to be reset. fit tries one line near the label's own size, then two lines down to the
 * floor, and at last cuts the text short; paintEvent draws the lines it returns.
 */
#include "widgets/FittedTitle.h"

#include <QFontInfo>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace {

// A one-line shrink goes no further than this below the title's own size;
// two lines go down to the floor.
constexpr int kOneLineShrink = 3;
constexpr int kFloorPixels = 12;

QFont sized(QFont f, int pixels) {
    f.setPixelSize(pixels);
    return f;
}

// The text broken into lines of at most `width` at this font (words first,
// anywhere only inside a word longer than a line).
QStringList wrapped(const QString& text, const QFont& font, int width, bool anywhere) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Trimming drops the space left at the end of a broken line.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Catches a single word wider than the line, which word wrapping leaves whole.
bool allWithin(const QStringList& lines, const QFontMetrics& fm, int width) {
    return std::all_of(lines.begin(), lines.end(), [&](const QString& l) { return fm.horizontalAdvance(l) <= width; });
}

}  // namespace

FittedTitle::FittedTitle(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // The title's length has no say in the layout's width; with the minimum width of 0 below, it
    // takes what it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize FittedTitle::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

FittedTitle::Fit FittedTitle::fit() const {
    const QString text = this->text().simplified();
    const QRect box = contentsRect();
    // QFontInfo gives pixels even for a font set in points. From a base of 20, one line is tried
    // at 20, 19, 18 and 17.
    const int base = std::max(kFloorPixels, QFontInfo(font()).pixelSize());
    for (int px = base; px >= base - kOneLineShrink && px >= kFloorPixels; --px)
        if (QFontMetrics(sized(font(), px)).horizontalAdvance(text) <= box.width()) return {px, {text}, false};
    for (int px = base; px >= kFloorPixels; --px) {
        const QFont f = sized(font(), px);
        const QFontMetrics fm(f);
        // Two lines of 24 need 48, so a box 40 high moves on to a smaller size.
        if (2 * fm.lineSpacing() > box.height()) continue;
        const QStringList lines = wrapped(text, f, box.width(), false);
        if (lines.size() <= 2 && allWithin(lines, fm, box.width())) return {px, lines, false};
    }
    // Too long even so: the first line whole, the rest cut short.
    const QFont f = sized(font(), kFloorPixels);
    const QFontMetrics fm(f);
    if (2 * fm.lineSpacing() > box.height())
        return {kFloorPixels, {fm.elidedText(text, Qt::ElideRight, box.width())}, true};
    const QStringList lines = wrapped(text, f, box.width(), true);
    // The text was simplified, so it has no leading space and the first line's length marks where
    // the rest begins.
    const QString first = lines.value(0);
    const QString rest = text.mid(first.size()).trimmed();
    return {kFloorPixels, {first, fm.elidedText(rest, Qt::ElideRight, box.width())}, true};
}

void FittedTitle::paintEvent(QPaintEvent*) {
    const Fit shown = fit();
    QPainter p(this);
    const QFont f = sized(font(), shown.pixelSize);
    p.setFont(f);
    p.setPen(palette().color(foregroundRole()));
    const QFontMetrics fm(f);
    const QRect box = contentsRect();
    const int height = static_cast<int>(shown.lines.size()) * fm.lineSpacing();
    // Centres the lines as a block: two of 16 in a box of 44 start 6 below its top. Only the
    // horizontal part of the label's alignment is used.
    int y = box.top() + (box.height() - height) / 2;
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    for (const QString& line : shown.lines) {
        p.drawText(QRect(box.left(), y, box.width(), fm.lineSpacing()), int(horizontal | Qt::AlignVCenter), line);
        y += fm.lineSpacing();
    }
}

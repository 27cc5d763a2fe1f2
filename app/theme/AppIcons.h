// The one icon provider: glyphs of the bundled icon font, looked up by name
// (the names of tools/icon_names.txt) and drawn in any colour and size.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace AppIcons {

// The glyph's code point, or 0 for a name the bundled font does not carry.
char32_t codePoint(const QString& name);

// The icon's family, loaded from the assets at first use.
QString family();

// Draws the glyph centred in `box`, `size` pixels high. Nothing for an unknown name.
void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour, qreal size);

// A pixmap of `size` logical pixels at the given device pixel ratio.
QPixmap pixmap(const QString& name, const QColor& colour, int size, qreal dpr = 1.0);

// An icon whose normal and disabled modes are drawn in `colour` and its faded form.
QIcon icon(const QString& name, const QColor& colour, int size = 24);

}  // namespace AppIcons

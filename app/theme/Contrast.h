// Contrast between two colours as the web's accessibility guidelines measure it,
// and a text colour chosen to be readable on a given ground.
#pragma once

#include <QColor>

namespace contrast {

// Text at least this far from its ground; large text and marks that are not text.
constexpr double kText = 4.5;
constexpr double kLarge = 3.0;

// Relative luminance of an opaque colour, 0 (black) to 1 (white).
double luminance(const QColor& colour);

// (lighter + 0.05) / (darker + 0.05), from 1 to 21.
double ratio(const QColor& a, const QColor& b);

// `preferred` when it stands out from `ground` by `wanted`; else the nearest colour
// of its hue, darkened on a light ground or lightened on a dark one, that does.
QColor readableOn(const QColor& preferred, const QColor& ground, double wanted = kText);

// `colour` laid over `ground` by its alpha: what the eye sees of a translucent colour.
QColor over(const QColor& colour, const QColor& ground);

}  // namespace contrast

#include "theme/Contrast.h"

#include <cmath>

namespace contrast {

namespace {

double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

}  // namespace

double luminance(const QColor& colour) {
    const QColor c = colour.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& colour, const QColor& ground) {
    const double a = colour.alphaF();
    QColor opaque = colour;
    opaque.setAlphaF(1);
    return mix(ground, opaque, a);
}

QColor readableOn(const QColor& preferred, const QColor& ground, double wanted) {
    const QColor start = over(preferred, ground);
    if (ratio(start, ground) >= wanted) return start;
    // Towards black on a light ground, towards white on a dark one, in small steps,
    // so the colour keeps as much of its hue as the ratio allows.
    const QColor end = luminance(ground) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 100; ++step) {
        const QColor c = mix(start, end, step / 100.0);
        if (ratio(c, ground) >= wanted) return c;
    }
    return end;
}

}  // namespace contrast

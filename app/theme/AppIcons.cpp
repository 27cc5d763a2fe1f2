/*
 * Turns icon names into glyphs of a bundled font, drawn straight onto a painter or into pixmaps
 * and icons. The first lookup loads the font and its name table together and keeps the result,
 * good or bad, for the life of the process, so the application object must exist by then. icon()
 * builds on pixmap(), pixmap() on paint() and paint() on codePoint(), where an unknown name and a
 * failed load both give 0.
 */
#include "theme/AppIcons.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>

#include "util/ErrorLog.h"
#include "theme/BundledFonts.h"

namespace {

constexpr auto kFontAsset = ":/assets/fonts/material_icons/MaterialIcons-Regular.subset.ttf";
constexpr auto kCodePointsAsset = ":/assets/fonts/material_icons/codepoints.txt";
constexpr auto kLicenceAsset = ":/assets/fonts/material_icons/LICENSE.txt";

struct IconFont {
    QString family;
    QHash<QString, char32_t> codes;
};

IconFont load() {
    IconFont font;
    // Added at the first icon lookup, and even when the font then fails to load.
    LicenceRegistry::add(QStringLiteral("Material Icons"), [] {
        QFile f(QString::fromLatin1(kLicenceAsset));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    });
    QFile codes(QString::fromLatin1(kCodePointsAsset));
    if (codes.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : codes.readAll().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            // Takes only "name hex" with a single space: "foo e001" stores 57345 under foo. Blank
            // lines are skipped, and a repeated name keeps its last code.
            if (parts.size() != 2) continue;
            bool ok = false;
            const uint code = parts[1].toUInt(&ok, 16);
            if (ok && code > 0 && code <= 0x10FFFF) font.codes.insert(QString::fromLatin1(parts[0]), code);
        }
    }
    QFile data(QString::fromLatin1(kFontAsset));
    const int id = data.open(QIODevice::ReadOnly) ? QFontDatabase::addApplicationFontFromData(data.readAll()) : -1;
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty() || font.codes.isEmpty()) {
        ErrorLog::instance().add(QStringLiteral("The icon font could not be loaded"), std::nullopt, QStringLiteral("font"));
        // With an empty table codePoint() gives 0 for each name, so no stray characters are drawn
        // in some other font.
        font.codes.clear();
    } else {
        font.family = families.first();
    }
    return font;
}

const IconFont& iconFont() {
    static const IconFont font = load();
    return font;
}

}  // namespace

namespace AppIcons {

char32_t codePoint(const QString& name) { return iconFont().codes.value(name, 0); }

QString family() { return iconFont().family; }

void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour, qreal size) {
    const char32_t code = codePoint(name);
    if (code == 0 || size <= 0) return;
    QFont font(family());
    font.setPixelSize(std::max(1, qRound(size)));
    // Keeps Qt from taking a missing glyph out of another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&code, 1));
    painter.restore();
}

QPixmap pixmap(const QString& name, const QColor& colour, int size, qreal dpr) {
    const int logical = std::max(1, size);
    QPixmap pm(QSize(logical, logical) * dpr);
    // Set before the painter opens, so drawing is in logical units: size 24 at ratio 2 is a 48 by
    // 48 pixel image painted as a 24 by 24 box.
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, QRectF(0, 0, logical, logical), name, colour, logical);
    return pm;
}

QIcon icon(const QString& name, const QColor& colour, int size) {
    QIcon out;
    for (qreal dpr : {1.0, 2.0}) {
        out.addPixmap(pixmap(name, colour, size, dpr), QIcon::Normal);
        QColor faded = colour;
        // Replaces the colour's own alpha rather than scaling it.
        faded.setAlphaF(0.38f);
        out.addPixmap(pixmap(name, faded, size, dpr), QIcon::Disabled);
    }
    return out;
}

}  // namespace AppIcons

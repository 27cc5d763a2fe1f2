/*
 * Keeps one pointer to the scheme in force and derives from it the palette and style sheet for the
 * whole application. select() moves the pointer and emits changed() but restyles nothing itself,
 * so applyTo() has to run after it for the toolkit's own widgets to follow. Palette and style
 * sheet are worked out afresh on each call, so there is no cache to invalidate.
 */
#include "theme/AppTheme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "theme/BundledFonts.h"
#include "theme/Contrast.h"

namespace {

// Points into the array appSchemes() returns, which must therefore stay in place; select() tells
// schemes apart by address.
const AppScheme* currentScheme = &appSchemes()[0];

// The colour a fraction `t` of the way from `a` to `b`.
QColor mix(const QColor& a, const QColor& b, double t) {
    // Works channel by channel and gives an opaque result, dropping any alpha: 200 taken 0.55 of
    // the way to 255 is about 230. `t` has to stay within 0..1 to keep the channels in range.
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A tone of the seed's hue: lightness 0..1 with the seed's saturation damped,
// the way a tonal palette is read off one seed colour.
QColor tone(const QColor& seed, double lightness, double saturationScale = 1.0) {
    const QColor hsl = seed.toHsl();
    // Qt reports hue -1 for a grey. Hue 0 can stand in for it because a grey's saturation is 0, so
    // the tone stays grey.
    const float hue = hsl.hslHueF() < 0 ? 0.0f : hsl.hslHueF();
    return QColor::fromHslF(hue, static_cast<float>(std::min(1.0, hsl.hslSaturationF() * saturationScale)),
                            static_cast<float>(lightness));
}

// Qt style sheets read eight hex digits as #AARRGGBB, so alpha survives: opaque red is #ffff0000.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }

}  // namespace

PaletteChanges& AppTheme::changes() {
    static PaletteChanges instance;
    return instance;
}

const AppScheme& AppTheme::current() { return *currentScheme; }

bool AppTheme::select(const QString& name) {
    const AppScheme* chosen = &appSchemes()[0];
    for (const AppScheme& scheme : appSchemes()) {
        if (scheme.qName() == name) {
            chosen = &scheme;
            break;
        }
    }
    if (chosen == currentScheme) return false;
    // Moved before the signal, so that a listener called at once already reads the new colours
    // through the getters.
    currentScheme = chosen;
    emit changes().changed();
    return true;
}

std::array<QColor, 4> AppTheme::groupColors() {
    std::array<QColor, 4> out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = c(current().groupColors[i]);
    return out;
}

QColor AppTheme::secondaryText() { return contrast::readableOn(gridLine(), bg()); }

QPalette AppTheme::palette() {
    const bool dark = isDark();
    const QColor seed = gridLine();
    const QColor background = bg();
    const QColor text = clueText();
    // A dark scheme gets a light accent with dark text on it, a light scheme a dark accent with
    // white text. Change `primary` and `onPrimary` together, or highlighted text may lose its
    // contrast.
    const QColor primary = dark ? tone(seed, 0.72, 0.9) : tone(seed, 0.38);
    const QColor onPrimary = dark ? tone(seed, 0.14) : QColor(Qt::white);
    const QColor surfaceHigh = dark ? mix(background, tone(seed, 0.5, 0.4), 0.12) : mix(background, Qt::white, 0.55);
    const QColor button = keypadBg();

    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, surfaceHigh);
    p.setColor(QPalette::AlternateBase, button);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, dark ? QColor(Qt::white) : QColor(Qt::black));
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, onPrimary);
    p.setColor(QPalette::Link, userText());
    p.setColor(QPalette::LinkVisited, userText());
    p.setColor(QPalette::PlaceholderText, contrast::readableOn(seed, surfaceHigh));
    p.setColor(QPalette::ToolTipBase, appBarBg());
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Light, mix(button, Qt::white, 0.5));
    p.setColor(QPalette::Midlight, mix(button, Qt::white, 0.25));
    p.setColor(QPalette::Mid, mix(button, seed, 0.5));
    p.setColor(QPalette::Dark, mix(button, seed, 0.8));
    p.setColor(QPalette::Shadow, dark ? QColor(0, 0, 0) : mix(seed, Qt::black, 0.6));
    // setColor() without a group writes all colour groups, so the disabled colours must be set
    // after the calls above or they would be overwritten. A text channel of 0 on a background of
    // 200 fades to 110.
    const QColor disabledText = mix(text, background, 0.55);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, mix(primary, background, 0.5));
    return p;
}

// `filled` is a property the button has to be given, while `flat` is QPushButton's own, so
// setFlat(true) matches as well. Qt matches such selectors when it polishes a widget; a property
// changed later needs a re-polish to show.
QString AppTheme::styleSheet() {
    const QString bar = css(appBarBg());
    const QString pressed = css(appBarBg().lighter(isDark() ? 150 : 140));
    return QStringLiteral(
               "QPushButton[filled=\"true\"] { background: %1; color: white; border: none;"
               " border-radius: 18px; padding: 8px 20px; }"
               "QPushButton[filled=\"true\"]:pressed { background: %2; }"
               "QPushButton[filled=\"true\"]:disabled { background: %3; color: %4; }"
               "QPushButton[flat=\"true\"] { background: transparent; border: none; color: %5;"
               " padding: 8px 12px; }"
               "QToolTip { background: %1; color: white; border: none; padding: 4px; }"
               // The bar's icon buttons: a soft round glow under the pointer instead of
               // the style's light panel, which hid the white icons.
               "AppBar QToolButton { background: transparent; border: none; border-radius: 24px; }"
               "AppBar QToolButton:hover { background: rgba(255, 255, 255, 36); }"
               "AppBar QToolButton:pressed { background: rgba(255, 255, 255, 72); }")
        .arg(bar, pressed, css(keypadBg()), css(gridLine()), css(clueText()));
}

void AppTheme::applyTo(QApplication& app) {
    // Fusion paints from the palette, where a platform style may ignore parts of it.
    if (app.style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(palette());
    app.setStyleSheet(styleSheet());
    // Repeated calls do not lengthen the family list, as withBundledFonts() skips names already in
    // it.
    app.setFont(withBundledFonts(QApplication::font()));
}

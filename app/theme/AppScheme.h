// The four colour schemes. Every colour the app paints with, except a few fixed
// ones (white on app bars and badges), comes from the scheme in force.
#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

#include <array>
#include <string_view>

struct AppScheme {
    std::string_view name;  // the ColorSchemeChoice name stored in the settings
    bool dark = false;

    QRgb appBarBg;        // app bar and filled buttons, with white text
    QRgb dimTarget;       // cells unrelated to the selection fade toward it
    QRgb checkerLight;    // checker of a candidate cell without candidates
    QRgb checkerDark;
    QRgb hintBlue;        // strong-link arrows
    QRgb hintTarget;      // hint house fill, pattern boxes, target rings
    QRgb hintRed;         // mistakes, weak links, erasures
    QRgb bg;              // every screen's background
    QRgb gridLine;        // thin grid lines, secondary text and icons
    QRgb groupBorder;     // region borders and grid frame
    QRgb clueText;        // given digits and the main text colour
    QRgb userText;        // the player's digits
    QRgb errorText;       // wrong digits while checking; destructive buttons
    QRgb pencilText;      // candidate digits
    QRgb sameDigitCell;   // tint of cells holding the highlighted digit
    QRgb clueCell;        // clue cells in the import preview
    QRgb keypadBg;        // keys, selected rows, placeholders, banners
    QRgb winGold;         // switched-on keys, the solved badge
    QRgb unassignedCell;  // editor cells of no region
    QRgb goldGlow;        // translucent band along the X diagonals
    QRgb progressEmpty;
    QRgb progressDim;
    QRgb progressBright;

    std::array<QRgb, 4> groupColors;  // region fills by colour index

    QString qName() const { return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())); }
};

// earthy, marine, classic, midnight, in that order.
const std::array<AppScheme, 4>& appSchemes();

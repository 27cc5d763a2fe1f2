// The colour scheme in force, process-wide. Screens read the getters while they
// paint or build and repaint when AppTheme::changes() emits changed().
#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>

#include <array>

#include "theme/AppScheme.h"

class QApplication;

// Carries no state: it only tells listeners that the scheme changed.
class PaletteChanges : public QObject {
    Q_OBJECT
signals:
    void changed();
};

class AppTheme {
public:
    // Makes the first scheme whose name equals `name` current (earthy when none
    // does). True when the scheme changed; only then are listeners told, at once.
    static bool select(const QString& name);

    static PaletteChanges& changes();
    static const AppScheme& current();

    static QColor appBarBg() { return c(current().appBarBg); }
    static QColor dimTarget() { return c(current().dimTarget); }
    static QColor checkerLight() { return c(current().checkerLight); }
    static QColor checkerDark() { return c(current().checkerDark); }
    static QColor hintBlue() { return c(current().hintBlue); }
    static QColor hintTarget() { return c(current().hintTarget); }
    static QColor hintRed() { return c(current().hintRed); }
    static QColor bg() { return c(current().bg); }
    static QColor gridLine() { return c(current().gridLine); }
    static QColor groupBorder() { return c(current().groupBorder); }
    static QColor clueText() { return c(current().clueText); }
    static QColor userText() { return c(current().userText); }
    static QColor errorText() { return c(current().errorText); }
    static QColor pencilText() { return c(current().pencilText); }
    static QColor sameDigitCell() { return c(current().sameDigitCell); }
    static QColor clueCell() { return c(current().clueCell); }
    static QColor keypadBg() { return c(current().keypadBg); }
    static QColor winGold() { return c(current().winGold); }
    static QColor unassignedCell() { return c(current().unassignedCell); }
    static QColor goldGlow() { return c(current().goldGlow); }
    static QColor progressEmpty() { return c(current().progressEmpty); }
    static QColor progressDim() { return c(current().progressDim); }
    static QColor progressBright() { return c(current().progressBright); }
    static std::array<QColor, 4> groupColors();
    // Secondary text (notes, captions, status lines) in the grid-line hue, at a
    // contrast that reads on the screen's ground.
    static QColor secondaryText();
    static bool isDark() { return current().dark; }

    // The toolkit's palette for the current scheme: roles derived from the seed
    // colour (gridLine) with the scheme's brightness; window and base are bg.
    static QPalette palette();
    // Rules for what the palette cannot say: app bars and filled buttons.
    static QString styleSheet();
    // Fusion style (once), palette, style sheet and the font with the bundled
    // fallbacks on the whole application.
    static void applyTo(QApplication& app);

private:
    static QColor c(QRgb rgb) { return QColor::fromRgba(rgb); }
};

// The colours a board picture is drawn in. The storage layer knows no colour
// scheme: whoever owns the thumbnail cache hands it the current scheme's
// colours through a source function, read at the start of every render.
#pragma once

#include <QRgb>

#include <array>

struct ThumbnailColours {
    QRgb bg = 0xFFF6F4EF;            // placeholder while no picture is ready
    QRgb gridLine = 0xFF8E8A82;      // thin lines inside a region
    QRgb groupBorder = 0xFF3B342C;   // region borders and the frame
    std::array<QRgb, 4> groupColors{0xFFFBF8F2, 0xFFE9E3D6, 0xFFDCE6EE, 0xFFEDE0E6};
    QRgb checkerLight = 0xFFD6D2CA;  // a pencil cell without marks
    QRgb checkerDark = 0xFFACA89F;
    QRgb pencilText = 0xFF3D5C7A;
    QRgb clueText = 0xFF17110B;
    QRgb userText = 0xFF1B4C8C;
    QRgb errorText = 0xFFC62A0A;
    QRgb goldGlow = 0x38C89040;      // translucent band along the X diagonals

    bool operator==(const ThumbnailColours&) const = default;
};

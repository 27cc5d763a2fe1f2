// The geometry of the album's card grid: square tiles of at most about 200
// logical pixels, 12 between them, 16 of padding round the grid. The layout
// and the scroll that brings a card into view read the same numbers.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace gamegrid {

inline constexpr int kPadding = 16;
inline constexpr int kSpacing = 12;
inline constexpr int kMaxTile = 200;

// Columns for an inner width (the width less the padding): max(1, ceil(w / 212)).
inline int columns(double innerWidth) {
    if (!(innerWidth > 0)) return 1;
    return std::clamp(static_cast<int>(std::ceil(innerWidth / (kMaxTile + kSpacing))), 1, 100);
}

inline double tileSize(double innerWidth) {
    const int c = columns(innerWidth);
    return std::max(0.0, (innerWidth - kSpacing * (c - 1)) / c);
}

inline double innerWidth(double outerWidth) { return std::max(0.0, outerWidth - 2 * kPadding); }

// Top of the row that holds card `index`, in the grid's content.
inline double rowTop(int index, double innerWidth) {
    const int row = index / columns(innerWidth);
    return row * (tileSize(innerWidth) + kSpacing) + kPadding;
}

inline double contentHeight(int count, double innerWidth) {
    if (count <= 0) return 2 * kPadding;
    const int c = columns(innerWidth);
    const int rows = (count + c - 1) / c;
    return rows * tileSize(innerWidth) + (rows - 1) * kSpacing + 2 * kPadding;
}

// The scroll offset that shows the card just enough: none when it is in view.
inline std::optional<double> scrollTarget(int index, double innerWidth, double offset, double viewport) {
    const double top = rowTop(index, innerWidth);
    const double bottom = top + tileSize(innerWidth);
    if (top < offset) return top;
    if (bottom > offset + viewport) return bottom - viewport;
    return std::nullopt;
}

}  // namespace gamegrid

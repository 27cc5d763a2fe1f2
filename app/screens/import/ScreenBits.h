// Small pieces the import family's screens share.
#pragma once

#include <QString>

class AppBar;
class PageStack;
class QLabel;
class QScrollArea;
class QToolButton;
class QWidget;

namespace importscreens {
// The page stack that holds `widget` as one of its pages, or null.
PageStack* stackOf(QWidget* widget);
// An app bar with a back button that pops `page` from its stack, and a title label.
AppBar* backBar(QWidget* page, QLabel** title, QToolButton** back = nullptr);
// Lays `page` out as the family's screens are: the back bar on top and, below
// it, a scroll area that scrolls only up and down, which is returned.
QScrollArea* barAndScroll(QWidget* page, QLabel** title);
// A line of `pixels` in `colour` (an ARGB name), wrapped and centred.
void styleNote(QLabel* label, int pixels, const QString& colour);
}  // namespace importscreens

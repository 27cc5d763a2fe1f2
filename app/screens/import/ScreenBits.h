// Small pieces the import family's screens share.
#pragma once

#include <QString>

class AppBar;
class PageStack;
class QLabel;
class QToolButton;
class QWidget;

namespace importscreens {
// The page stack that holds `widget` as one of its pages, or null.
PageStack* stackOf(QWidget* widget);
// An app bar with a back button that pops `page` from its stack, and a title label.
AppBar* backBar(QWidget* page, QLabel** title, QToolButton** back = nullptr);
// A line at `points` in `colour` (an ARGB name), wrapped and centred.
void styleNote(QLabel* label, int points, const QString& colour);
}  // namespace importscreens

// Small pieces the album's section screens share: the back button of their
// app bar and the bar's title.
#pragma once

class AppBar;
class QLabel;
class QToolButton;
class QWidget;

namespace albumchrome {
// A back arrow that pops the page stack holding `screen`.
QToolButton* backButton(QWidget* screen);
// The bar's title: white, one line, elided by the bar's width.
QLabel* titleLabel(QWidget* parent = nullptr);
// Pops the page stack that holds `screen`; false when there is none.
bool popScreen(QWidget* screen);
}  // namespace albumchrome

// A one-line label that ends in "…" when its box is narrower than its text,
// instead of cutting the text off; text() keeps the whole text.
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

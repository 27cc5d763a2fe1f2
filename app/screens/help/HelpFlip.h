// The help screen's page turn: the old look turns away about the vertical axis,
// a plain panel in the scheme's background turns with it, and past the half
// the new look turns in. Painted over the page stack from grabbed pictures.
#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

class HelpFlip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 600;

    // Covers `over` (the page stack) and deletes itself when the turn ends.
    // Forward shows `to` at the end; backward runs the same turn in reverse.
    static HelpFlip* start(QWidget* over, const QPixmap& to, bool forward);

    // The turn at animation value v in [0, 1]: the angle, and whether the page
    // (rather than the plain panel) is shown.
    static qreal angleAt(qreal v);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HelpFlip(QWidget* over, const QPixmap& to);
    QPixmap _to;
    qreal _value = 0;
};

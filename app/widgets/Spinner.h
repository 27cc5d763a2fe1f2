// A small indeterminate progress circle: an arc that turns while it is shown.
#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

class Spinner : public QWidget {
    Q_OBJECT
public:
    // `colour` invalid: the scheme's border colour, read at every paint.
    Spinner(int size, qreal stroke, QColor colour = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal _stroke;
    QColor _colour;
    QTimer* _timer;
    int _angle = 0;
};

// An app-bar title that shows its whole text wherever it can: on one line at
// its own size, or a little smaller, else over two lines at a size stepped
// down to a floor. Only a text too long even for that ends in "…". text()
// keeps the whole text.
#pragma once

#include <QLabel>
#include <QStringList>

class FittedTitle : public QLabel {
public:
    explicit FittedTitle(QWidget* parent = nullptr);

    // How the text is shown in the current size.
    struct Fit {
        int pixelSize = 0;
        QStringList lines;
        bool elided = false;
    };
    Fit fit() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One row of an album list (a variant on home, a difficulty in a variant):
// cover, title, subtitle and a chevron; a tap, Enter or Space activates it,
// Up and Down move between rows.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

class AlbumRow : public QWidget {
    Q_OBJECT
public:
    // What differs between the lists: the cover's side, the row's vertical
    // margin, the subtitle's size, whether long texts wrap.
    struct Look {
        int thumbSize;
        int verticalMargin;
        int subtitlePixels;
        bool wrapTexts;
    };

    explicit AlbumRow(Look look, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle);
    void setSelected(bool selected);
    // The cover: a widget drawing the game's board, or none for the placeholder.
    void setCover(QWidget* cover);

    QString titleText() const;
    QString subtitleText() const;
    QLabel* titleLabel() const { return _title; }
    QLabel* subtitleLabel() const { return _subtitle; }
    bool isSelected() const { return _selected; }
    bool hasCover() const { return _cover; }

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyColours();
    Look _look;
    QWidget* _thumb;
    QPointer<QWidget> _cover;
    QLabel* _title;
    QLabel* _subtitle;
    QLabel* _chevron;
    bool _selected = false;
};

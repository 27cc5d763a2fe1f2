// Small painted pieces of the grid editor: the app bar's on/off switches,
// region chips and colour swatches, the picture panel beside the grid, the
// full-screen picture page with its zoom, and the little glyphs the icon font
// lacks.
#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <optional>

class QPainter;

namespace editorglyph {
enum class Glyph { none, dotInCircle, backspace, blocked, check, palette };
void paint(QPainter& p, const QRectF& box, Glyph glyph, const QColor& colour);
}  // namespace editorglyph

// A bold label followed by an on/off switch.
class EditorToggle : public QAbstractButton {
    Q_OBJECT
public:
    EditorToggle(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A region chip (54 x 44) or a colour swatch (48 x 40).
class PaletteButton : public QAbstractButton {
    Q_OBJECT
public:
    PaletteButton(QSize size, QWidget* parent = nullptr);
    void set(const QColor& fill, const QString& label, editorglyph::Glyph glyph, const QString& count,
             const QColor& countColour, bool countBold, bool selected, bool dimmed, editorglyph::Glyph mark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _fill, _countColour;
    QString _label, _count;
    editorglyph::Glyph _glyph = editorglyph::Glyph::none, _mark = editorglyph::Glyph::none;
    bool _countBold = false, _selected = false, _dimmed = false;
};

// The picture beside the grid, or a button that asks for one.
class SourcePanel : public QWidget {
    Q_OBJECT
public:
    explicit SourcePanel(QWidget* parent = nullptr);
    void setPicture(const std::optional<QByteArray>& bytes);
    bool hasPicture() const { return !_image.isNull(); }
    void retranslate(const QString& attachText, const QString& caption);

signals:
    void attachRequested();
    void openRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF pictureRect() const;
    std::optional<QByteArray> _bytes;
    QImage _image;
    QImage _scaled;  // _image at the size last drawn
    QString _caption;
    QAbstractButton* _attach;
};

// A picture fitted to the view, magnified with the wheel up to 8 times and
// moved by dragging.
class ZoomView : public QWidget {
    Q_OBJECT
public:
    explicit ZoomView(QImage image, QWidget* parent = nullptr);
    double zoom() const { return _zoom; }
    void setZoom(double zoom, QPointF at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF shown() const;
    void clampPan();
    QImage _image;
    double _zoom = 1.0;
    QPointF _pan, _last;
};

// The full-screen page that shows the source picture.
class SourceImagePage : public QWidget {
    Q_OBJECT
public:
    SourceImagePage(const QImage& image, const QString& title, QWidget* parent = nullptr);
    ZoomView* view() const { return _view; }
signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZoomView* _view;
};

// Frame the Sudoku grid of a photo in a square box, turn it upright, and read
// it; the screen then gives its place on the page stack to the grid editor,
// filled with what was read.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class AppContext;
class PuzzleEngine;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class CropCanvas;

// What one scan read, handed to the editor.
struct ScanOutcome {
    std::optional<std::array<int, 81>> digits;
    std::optional<std::array<int, 81>> regions;
    bool x = false;
    std::optional<QByteArray> png;
    QString note;
    bool rendered = false;  // the crop could be rendered at all
    // The whole picture as the player turned it (JPEG); empty when it was not turned.
    QByteArray turnedSource;
};

class GridCropScreen : public QWidget {
    Q_OBJECT
public:
    GridCropScreen(AppContext& context, QByteArray imageBytes, PuzzleEngine* engine = nullptr,
                   QWidget* parent = nullptr);
    ~GridCropScreen() override;

    const QImage& image() const { return _image; }
    std::optional<QRectF> cropBox() const { return _crop; }
    std::optional<QRectF> located() const { return _located; }
    bool busy() const { return _busy; }
    bool failed() const { return _failed; }
    bool decoded() const { return !_image.isNull() || _failed; }
    CropCanvas* canvas() const { return _canvas; }

    void moveCrop(QPointF delta);
    void resizeCrop(QPointF delta);
    void rotate(bool left);
    void scan();

    // The view coordinates the box is drawn in: the canvas's own.
    std::optional<QSizeF> viewSize() const { return _viewSize; }

signals:
    // Decoding ended (well or not); a scan handed over or stopped.
    void decodeFinished();
    void scanFinished(bool handedOver);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CropCanvas;
    void decode();
    void placeBox(QSizeF view);
    void placeOnCanvas();
    void finishScan(const ScanOutcome& outcome, QRectF rect);
    void sync();
    void setBusy(bool on);

    AppContext& _context;
    QByteArray _imageBytes;
    QPointer<PuzzleEngine> _engine;
    QImage _image;
    std::optional<QSizeF> _viewSize;
    std::optional<QRectF> _crop;
    bool _busy = false;
    bool _failed = false;
    int _quarterTurns = 0;  // clockwise, 0..3: how far the player turned the picture
    bool _damaged = false;  // the picture decoded only in part
    std::optional<QRectF> _located;

    QLabel* _title = nullptr;
    QLabel* _instructions = nullptr;
    QLabel* _failure = nullptr;
    QLabel* _spinner = nullptr;
    CropCanvas* _canvas = nullptr;
    QToolButton* _rotateLeft = nullptr;
    QToolButton* _rotateRight = nullptr;
    QPushButton* _scan = nullptr;
    QTimer* _spin = nullptr;
    int _spinStep = 0;
};

// The picture with the box, its mask and the resize handle.
class CropCanvas : public QWidget {
    Q_OBJECT
public:
    explicit CropCanvas(GridCropScreen& screen, QWidget* parent = nullptr);
    // The resize handle's touch area in view coordinates.
    QRectF handleArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, move, resize };
    GridCropScreen& _screen;
    Drag _drag = Drag::none;
    QPointF _last;
};

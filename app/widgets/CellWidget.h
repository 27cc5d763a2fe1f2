// One cell of the play grid: a given, an answer or the pencil marks over the
// region colour, turned about its vertical axis when pencil mode changes.
// The grid keeps the 81 views and hands each its fields on every rebuild;
// a view repaints only when what it draws changed.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "puzzle/PuzzleTypes.h"

class PuzzleEngine;
class QVariantAnimation;

struct CellProps {
    bool selected = false;
    bool related = false;
    bool sameDigit = false;
    bool checkAnswer = false;
    int flipMs = 0;
    bool canToggle = false;  // only the selected cell offers the pencil toggle
    bool operator==(const CellProps&) const = default;
};

class CellWidget : public QWidget {
    Q_OBJECT
public:
    CellWidget(int index, PuzzleEngine* engine, QWidget* parent = nullptr);
    ~CellWidget() override;

    int index() const { return _index; }
    const CellProps& props() const { return _props; }
    // Takes the new fields and the engine's current cell; repaints when needed.
    void setProps(const CellProps& props);

    std::function<void()> onSelect;
    std::function<void()> onToggleCandidates;

    // The background the cell shows now (for tests and the grid's screenshots).
    QColor backgroundColor() const;
    bool flipRunning() const;
    double flipValue() const;

    // Blend helpers shared with tests.
    static QColor blend(const QColor& a, const QColor& b, double t);
    static QColor selectedTint(const QColor& base);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void paintFace(QPainter& p, const QRectF& box, bool pencil, const CellData& data) const;

    int _index;
    PuzzleEngine* _engine;
    CellProps _props;
    // What the last paint depended on besides the props.
    std::optional<CellData> _data;
    int _colorIndex = 0;
    bool _dimmingActive = false;
    bool _lastPencil = false;
    bool _previousPencil = false;
    QVariantAnimation* _flip;
    double _flipV = 0.0;  // 0 at rest, 1 after a finished turn
    bool _pressed = false;
};

// 81 dots in a row: clues, then filled cells, then the empty rest.
class DotProgress : public QWidget {
    Q_OBJECT
public:
    explicit DotProgress(QWidget* parent = nullptr);
    void setCounts(int clues, int filled);
    QSize sizeHint() const override { return {270, 20}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int _clues = 0;
    int _filled = 0;
};

// The same 81 dots as a 9 x 9 square, as large as its place allows.
class DotProgressGrid : public QWidget {
    Q_OBJECT
public:
    explicit DotProgressGrid(QWidget* parent = nullptr);
    void setCounts(int clues, int filled);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int _clues = 0;
    int _filled = 0;
};

// The dot colour of dot i (shared by both painters).
QColor dotColor(int i, int clues, int filled);

// The 9 x 9 board of the play screen: 81 cell views under the region lines,
// the X bands and, while a hint is shown, the hint highlights. It follows the
// live game and the settings; the static layers are cached pixmaps that are
// drawn again only when their size, colours or regions change.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "hints/Hint.h"
#include "hints/HintExplanation.h"

class AppSettings;
class CellWidget;
class PuzzleEngine;

namespace gridpaint {

// Cell and candidate geometry of a square area of the given size.
QPointF smallDigitCenter(const QSizeF& size, int cell, int digit);
QPointF cellSideMid(const QSizeF& size, int cell, QPointF towards);

void drawRegionLines(QPainter& p, const QSizeF& size, const PuzzleEngine& engine);
void drawDiagonalBands(QPainter& p, const QSizeF& size);
// Quadratic arrow with a filled head; nothing when the points are closer than 2 px.
void drawArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour);
void drawArrowEnds(QPainter& p, QPointF from, QPointF to, const QColor& colour, bool startRing, double u,
                   bool slashTarget = false);
void drawSlashedRing(QPainter& p, QPointF centre, const QColor& colour, double u);
void drawHint(QPainter& p, const QSizeF& size, const Hint& hint, const PuzzleEngine& engine,
              const ExplanationStep* step, bool arrows);

}  // namespace gridpaint

class PuzzleGrid : public QWidget {
    Q_OBJECT
public:
    PuzzleGrid(PuzzleEngine* engine, AppSettings* settings, QWidget* parent = nullptr);
    ~PuzzleGrid() override;

    void setFlipDuration(int ms);
    int flipDuration() const { return _flipMs; }

    // Hands every cell and layer its fields from the live game (what an engine
    // notification does).
    void rebuild();

    // The square cell area inside the frame, in this widget's coordinates.
    QRect cellArea() const;
    CellWidget* cell(int i) const { return _cells[static_cast<size_t>(i)]; }
    // The highlight digit of the last rebuild, 0 for none.
    int highlightDigit() const { return _highlight; }
    QWidget* hintLayer() const;
    QWidget* diagonalLayer() const;
    // How often the cached static layers were drawn (for tests and benchmarks).
    int staticLayerPaints() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    class LinesLayer;
    class DiagonalLayer;
    class HintLayer;

    void layoutChildren();

    QPointer<PuzzleEngine> _engine;
    QPointer<AppSettings> _settings;
    int _flipMs = 0;
    int _highlight = 0;
    std::array<CellWidget*, 81> _cells{};
    LinesLayer* _lines;
    DiagonalLayer* _diagonal;
    HintLayer* _hint;
};

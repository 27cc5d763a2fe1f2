/*
 * Draws the editor's 9 x 9 grid and turns mouse input into calls on the model, which holds the
 * puzzle. When the model changes, a snapshot of what is visible is taken and compared with the one
 * last shown; only a difference causes a repaint, and painting reads the snapshot rather than the
 * model. A left press paints a region stroke or taps a cell, while the right button sweeps over
 * cells. Signals ask the owner to open the keypad or the sweep menu.
 */
#include "screens/editor/EditorGridView.h"

#include <QInputDevice>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointingDevice>

#include <cmath>

#include "screens/editor/EditorModel.h"
#include "theme/AppTheme.h"

EditorGridView::EditorGridView(EditorModel& model, QWidget* parent) : QWidget(parent), _model(model) {
    setObjectName(QStringLiteral("editorGrid"));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    // Filled before the first paint, which reads only this snapshot for the puzzle.
    _shown = current();
    connect(&_model, &EditorModel::changed, this, &EditorGridView::refresh);
    // Colours of the theme are not part of the snapshot, so refresh would see no change; the
    // repaint is asked for directly.
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, qOverload<>(&QWidget::update));
}

// Whatever paintEvent needs from the model must be added here and to the comparison, or its
// changes will not show.
EditorGridView::Inputs EditorGridView::current() const {
    Inputs in;
    in.clues = _model.clues();
    in.groups = _model.groupMap();
    in.irregular = _model.irregular();
    if (in.irregular) in.colors = _model.computeColors();
    in.selected = _model.selectedCell();
    in.highlighted = _model.colorRegion();
    in.x = _model.adjType() == SudokuAdjType::xSudoku;
    in.swept = _model.swept();
    return in;
}

void EditorGridView::refresh() {
    Inputs in = current();
    if (in == _shown) return;
    _shown = std::move(in);
    update();
}

// Cells are square and sized by the width alone. At width 450 a cell is 50, so (120, 260) is
// column 2, row 5, cell 47. The clamp keeps a drag that leaves the widget on the nearest border
// cell: (-30, 470) gives cell 72.
int EditorGridView::cellAt(QPointF pos) const {
    const double size = width() / 9.0;
    if (size <= 0) return 0;
    const int col = std::clamp(int(pos.x() / size), 0, 8);
    const int row = std::clamp(int(pos.y() / size), 0, 8);
    return row * 9 + col;
}

void EditorGridView::mousePressEvent(QMouseEvent* event) {
    const int cell = cellAt(event->position());
    if (event->button() == Qt::RightButton) {
        _model.sweepStart(cell);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const auto type = event->pointingDevice() ? event->pointingDevice()->type() : QInputDevice::DeviceType::Mouse;
    // Mouse events made from touch do not count as a mouse, whatever device they name; the model
    // gets this as a flag with the tap.
    const bool synthesized = event->source() != Qt::MouseEventNotSynthesized;
    const bool mouse = !synthesized && (type == QInputDevice::DeviceType::Mouse || type == QInputDevice::DeviceType::TouchPad);
    if (_model.irregular() && _model.mode() == EditorMode::regions) {
        // The press paints as the drag's first cell: one undo step per stroke.
        _painting = true;
        _model.paintCellPan(cell);
        return;
    }
    if (_model.tapCell(cell, mouse)) emit popupKeypadRequested(event->globalPosition().toPoint());
}

void EditorGridView::mouseMoveEvent(QMouseEvent* event) {
    const int cell = cellAt(event->position());
    if (event->buttons() & Qt::RightButton) _model.sweepExtend(cell);
    // The flag keeps a left drag that began as a plain tap from painting.
    if ((event->buttons() & Qt::LeftButton) && _painting) _model.paintCellPan(cell);
}

void EditorGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && _painting) {
        _painting = false;
        _model.paintPanEnd();
    }
    if (_model.sweeping()) {
        auto cells = _model.sweepEnd();
        // The menu opens at the pointer, and not at all for an empty sweep.
        if (!cells.empty()) emit sweepMenuRequested(std::move(cells), event->globalPosition().toPoint());
    }
}

void EditorGridView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Inputs& in = _shown;
    const double c = width() / 9.0;
    const auto palette = AppTheme::groupColors();
    auto cellRect = [c](int cell) { return QRectF((cell % 9) * c, (cell / 9) * c, c, c); };
    auto tint = [](QColor col, double alpha) {
        col.setAlphaF(alpha);
        return col;
    };

    for (int cell = 0; cell < 81; ++cell) {
        const QRectF r = cellRect(cell);
        QColor fill = AppTheme::bg();
        if (in.irregular) {
            const int g = in.groups[size_t(cell)];
            // A group outside 0 to 8 means the cell is unassigned. An assigned cell keeps the
            // plain background while no colouring is available.
            if (g < 0 || g > 8) fill = AppTheme::unassignedCell();
            else if (in.colors) fill = palette[size_t(std::clamp((*in.colors)[size_t(g)], 0, 3))];
        }
        p.fillRect(r, fill);
        // The tints are translucent and add up, so a cell can be selected, swept and highlighted
        // at once.
        if (cell == in.selected) p.fillRect(r, tint(AppTheme::userText(), 0.22));
        if (std::find(in.swept.begin(), in.swept.end(), cell) != in.swept.end())
            p.fillRect(r, tint(AppTheme::errorText(), 0.2));
        if (in.irregular && in.highlighted >= 0 && in.groups[size_t(cell)] == in.highlighted)
            p.fillRect(r, tint(AppTheme::userText(), 0.16));
    }

    if (in.x) {
        QPen band(AppTheme::goldGlow(), c * std::sqrt(2.0) / 4.0);
        band.setCapStyle(Qt::FlatCap);
        p.setPen(band);
        for (int i = 0; i < 9; ++i) {
            QRectF a = cellRect(i * 9 + i);
            // A flat-ended diagonal band sticks out past the cell's corners, by 5 pixels when a
            // cell is 40, so each piece is clipped to its cell. Row 2 has cells 20 and 24; in row
            // 4 both fall on cell 40.
            p.save();
            p.setClipRect(a);
            p.drawLine(a.topLeft(), a.bottomRight());
            p.restore();
            QRectF b = cellRect(i * 9 + (8 - i));
            p.save();
            p.setClipRect(b);
            p.drawLine(b.topRight(), b.bottomLeft());
            p.restore();
        }
    }

    p.setPen(QPen(tint(AppTheme::gridLine(), 0.6), 0.5));
    for (int j = 0; j <= 9; ++j) {
        p.drawLine(QPointF(j * c, 0), QPointF(j * c, 9 * c));
        p.drawLine(QPointF(0, j * c), QPointF(9 * c, j * c));
    }

    QPen thick(AppTheme::groupBorder(), 2);
    thick.setCapStyle(Qt::SquareCap);
    p.setPen(thick);
    const double edge = 9 * c - 1;  // the frame stays inside the widget
    if (!in.irregular) {
        for (int j = 0; j <= 9; j += 3) {
            const double at = std::clamp(j * c, 1.0, edge);
            p.drawLine(QPointF(at, 0), QPointF(at, 9 * c));
            p.drawLine(QPointF(0, at), QPointF(9 * c, at));
        }
    } else {
        // All unassigned values become -1, so no border is drawn between two unassigned cells.
        auto id = [&](int cell) {
            const int g = in.groups[size_t(cell)];
            return (g >= 0 && g <= 8) ? g : -1;
        };
        // Looking only right and down visits each shared edge once: cell 12 is compared with 13
        // and 21. The outer frame is drawn separately.
        for (int cell = 0; cell < 81; ++cell) {
            const int row = cell / 9, col = cell % 9;
            if (col < 8 && id(cell) != id(cell + 1))
                p.drawLine(QPointF((col + 1) * c, row * c), QPointF((col + 1) * c, (row + 1) * c));
            if (row < 8 && id(cell) != id(cell + 9))
                p.drawLine(QPointF(col * c, (row + 1) * c), QPointF((col + 1) * c, (row + 1) * c));
        }
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1, 1, edge - 1, edge - 1));
    }

    QFont font = p.font();
    font.setBold(true);
    // A pixel size must be above 0, even in a tiny widget; cells of 40 give 24.
    font.setPixelSize(std::max(1, int(0.6 * c)));
    p.setFont(font);
    p.setPen(AppTheme::clueText());
    for (int cell = 0; cell < 81; ++cell) {
        const int d = in.clues[size_t(cell)];
        // 0 marks a cell without a clue.
        if (d > 0) p.drawText(cellRect(cell), Qt::AlignCenter, QString::number(d));
    }
}

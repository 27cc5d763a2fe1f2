// The editor's grid: draws the clues, regions, colours, X bands, selection and
// swept cells, and turns pointer input into the model's tap, paint and sweep
// operations. Takes no keyboard input.
#pragma once

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class EditorModel;

class EditorGridView : public QWidget {
    Q_OBJECT
public:
    explicit EditorGridView(EditorModel& model, QWidget* parent = nullptr);

    // The cell under a point of this widget, clamped to the grid.
    int cellAt(QPointF pos) const;

signals:
    // A mouse or trackpad tap in digits mode asks for the popup keypad there.
    void popupKeypadRequested(QPoint globalPos);
    // A sweep over two or more cells asks whether to erase them.
    void sweepMenuRequested(std::vector<int> cells, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What the painter draws; the grid repaints only when it differs.
    struct Inputs {
        std::array<int, 81> clues{}, groups{};
        std::optional<std::array<int, 9>> colors;
        int selected = -1, highlighted = -1;
        bool x = false, irregular = false;
        std::vector<int> swept;
        bool operator==(const Inputs&) const = default;
    };
    Inputs current() const;
    void refresh();

    EditorModel& _model;
    Inputs _shown;
    bool _painting = false;
};

// A small picture of a puzzle: regions in four colours, the X diagonals, clues
// upright and bold, and the progress a link carries (digits in italics, pencil
// marks small and grey).
#pragma once

#include <QWidget>

#include <array>
#include <optional>

#include "import/SharePayload.h"

struct CluePreviewData {
    std::array<int, 81> clues{};
    std::array<int, 81> groupMap{};
    bool isX = false;
    std::optional<PuzzleProgress> progress;
    bool operator==(const CluePreviewData&) const = default;
};

// The colour 0..3 of every region; region id mod 4 where the four-colouring
// fails, so an odd map still draws.
std::array<int, 9> previewRegionColours(const std::array<int, 81>& groupMap);

// Paints the preview into `size` × `size` pixels at `painter`'s origin.
void paintCluePreview(QPainter& painter, qreal size, const CluePreviewData& data);

class CluePreview : public QWidget {
    Q_OBJECT
public:
    explicit CluePreview(QWidget* parent = nullptr);
    // Repaints only when the data differs.
    void setData(const CluePreviewData& data);
    const CluePreviewData& data() const { return _data; }
    QSize sizeHint() const override { return {140, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CluePreviewData _data;
};

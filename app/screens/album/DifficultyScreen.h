// One variant's ten difficulty levels, each with its section's cover game and
// the number of saved games; a tap opens the section's game list.
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

#include "puzzle/PuzzleTypes.h"
#include "widgets/AlbumRow.h"

class AppBar;
class AppContext;
class QLabel;

// One difficulty row: the section's cover, the level's name and its count.
class DifficultyRow : public AlbumRow {
    Q_OBJECT
public:
    static constexpr int kThumbSize = 48;
    explicit DifficultyRow(QWidget* parent = nullptr) : AlbumRow({kThumbSize, 6, 13, false}, parent) {}
};

class DifficultyScreen : public QWidget {
    Q_OBJECT
public:
    DifficultyScreen(AppContext& context, SudokuMapType mapType, SudokuAdjType adjType, QWidget* parent = nullptr);

    DifficultyRow* row(SudokuDifficulty d) const { return _rows[static_cast<size_t>(code(d))]; }
    std::optional<SudokuDifficulty> selected() const { return _selected; }
    QString titleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void select(SudokuDifficulty d);

    AppContext& _context;
    SudokuMapType _mapType;
    SudokuAdjType _adjType;
    AppBar* _bar;
    QWidget* _settings = nullptr;
    QLabel* _title;
    std::array<DifficultyRow*, 10> _rows{};
    std::optional<SudokuDifficulty> _selected;
};

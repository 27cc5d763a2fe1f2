// One variant's ten difficulty levels, each with its section's cover game and
// the number of saved games; a tap opens the section's game list.
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

#include "puzzle/PuzzleTypes.h"

class AppBar;
class AppContext;
class QLabel;

class DifficultyRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThumbSize = 48;
    explicit DifficultyRow(QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle);
    void setSelected(bool on);
    void setCover(QWidget* cover);  // none: the placeholder
    bool isSelected() const { return _selected; }
    QString titleText() const;
    QString subtitleText() const;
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
    QWidget* _thumb;
    QPointer<QWidget> _cover;
    QLabel* _title;
    QLabel* _subtitle;
    QLabel* _chevron;
    bool _selected = false;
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

// One album section (a variant at one difficulty) as a grid of game cards:
// add a game (from the queue, or the new-game dialog), import, open a game
// (its slide, or in the split view the game pane) and delete one with a long
// press.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "puzzle/PuzzleTypes.h"
#include "storage/SavedGame.h"
#include "widgets/ConfirmSheet.h"

class AlbumAddFlow;
class AppBar;
class AppContext;
class EmptyHint;
class GameGrid;
class QLabel;
class QStackedLayout;
class QToolButton;

class GameListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollMs = 300;

    GameListScreen(AppContext& context, SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty,
                   std::optional<QString> scrollTo, QWidget* parent = nullptr);

    QList<SavedGame> sectionGames() const;
    AlbumAddFlow* addFlow() const { return _flow; }
    GameGrid* grid() const { return _grid; }
    EmptyHint* emptyHint() const { return _empty; }
    QWidget* waitingCard() const { return _waitingCard; }
    QToolButton* addButton() const { return _add; }
    QToolButton* importButton() const { return _import; }
    QWidget* barSpinner() const { return _barSpinner; }
    QString titleText() const;
    bool showsGrid() const;
    // The delete question while it is open.
    ConfirmSheet* deleteDialog() const { return _deleteDialog; }

    void openGame(int index);
    void deleteGame(const QString& uuid);
    // Scrolls the grid, after the next frame, just enough to show the game's card.
    void ensureVisible(const QString& uuid);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshBar();
    void followSession();
    void scrollNow(const QString& uuid);

    AppContext& _context;
    SudokuMapType _mapType;
    SudokuAdjType _adjType;
    SudokuDifficulty _difficulty;
    std::optional<QString> _scrollTo;
    AlbumAddFlow* _flow;
    AppBar* _bar;
    QWidget* _settings = nullptr;
    QLabel* _title;
    QToolButton* _import;
    QToolButton* _add;
    QWidget* _barSpinner;
    QStackedLayout* _body;
    EmptyHint* _empty;
    QWidget* _gridHolder;
    GameGrid* _grid;
    QWidget* _waitingCard;
    QLabel* _waitingText;
    QPointer<ConfirmSheet> _deleteDialog;
};

// One album section, one game at a time as a large board: swipe or step with
// the arrows, tap the board to open the game. The slide shown becomes the
// section's cover and the album position's slide.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "puzzle/PuzzleTypes.h"
#include "storage/SavedGame.h"

class AlbumAddFlow;
class AppBar;
class AppContext;
class EmptyHint;
class QLabel;
class QToolButton;
class QVariantAnimation;
class SlidePager;

// The board's side and the space kept below it for an area of w x h; the
// play screen's portrait layout sizes its grid and keypad the same way.
struct SlideBoard {
    double side = 0;
    double below = 0;
    bool operator==(const SlideBoard&) const = default;
};
SlideBoard slideBoardSize(double width, double height);

class SlideshowScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageMs = 300;

    SlideshowScreen(AppContext& context, SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty,
                    std::optional<QString> slide, QWidget* parent = nullptr);

    int currentPage() const { return _current; }
    const QList<SavedGame>& games() const { return _games; }
    // The store's latest copy of the game at `index` of the list.
    SavedGame slide(int index) const;
    AlbumAddFlow* addFlow() const { return _flow; }
    QToolButton* addButton() const { return _add; }
    QToolButton* shareButton() const { return _share; }
    QLabel* positionLabel() const { return _position; }
    QWidget* leftArrow() const;
    QWidget* rightArrow() const;
    SlidePager* pager() const { return _pager; }
    QString titleText() const;
    // Warmed neighbours of the last call (for tests).
    QList<QString> lastWarmed() const { return _lastWarmed; }

    void nextPage();
    void prevPage();
    void activateGame(int index);
    // After an add to this section: read the section again and jump to the game.
    void scrollToNew(const QString& uuid);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void syncGames();
    void warmAround(int index);
    void pageChanged(int index);
    void refresh();
    void followSession();

    AppContext& _context;
    SudokuMapType _mapType;
    SudokuAdjType _adjType;
    SudokuDifficulty _difficulty;
    std::optional<QString> _slide;
    QList<SavedGame> _games;
    int _current = 0;
    AlbumAddFlow* _flow;
    AppBar* _bar;
    QWidget* _settings = nullptr;
    QLabel* _title;
    QLabel* _position;
    QToolButton* _share;
    QToolButton* _add;
    QWidget* _addSpinner;
    SlidePager* _pager;
    EmptyHint* _empty = nullptr;
    QList<QString> _lastWarmed;
    bool _warmedOnce = false;
};

// The paged view: the current slide and its neighbours, slid sideways by an
// animation or the pointer; arrows over the edges.
class SlidePager : public QWidget {
    Q_OBJECT
public:
    explicit SlidePager(SlideshowScreen* screen, AppContext& context);
    void setCount(int count, int current);
    void jumpTo(int index);
    void animateTo(int index, int ms);
    bool animating() const;
    void rebuildPages();
    QWidget* pageWidget(int index) const;
    QWidget* leftArrow() const { return _left; }
    QWidget* rightArrow() const { return _right; }

signals:
    void pageSettled(int index);
    void tapped(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();
    void updateArrows();
    QWidget* makePage(int index);

    SlideshowScreen* _screen;
    AppContext& _context;
    int _count = 0;
    double _offset = 0;  // the page shown, fractional while moving
    QHash<int, QWidget*> _pages;
    QVariantAnimation* _anim;
    QWidget* _left;
    QWidget* _right;
    std::optional<QPointF> _pressAt;
    double _pressOffset = 0;
    bool _dragged = false;
};

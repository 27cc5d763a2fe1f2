// The game body of the play screen: the grid, a keypad under it (portrait)
// or beside it in a strip that can be dragged to either side (landscape),
// the timer and progress display, and the hint card over the keypad.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class AppContext;
class DotProgress;
class DotProgressGrid;
class HintOverlay;
class KeypadBase;
class PuzzleEngine;
class PuzzleGrid;
class QLabel;
class QVariantAnimation;

class TopBar : public QWidget {
    Q_OBJECT
public:
    TopBar(AppContext& app, PuzzleEngine& engine, QWidget* parent = nullptr);
    void refresh();
    QLabel* timeLabel() const { return _time; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place();
    AppContext& _app;
    QPointer<PuzzleEngine> _engine;
    QLabel* _time;
    DotProgress* _dots;
};

class SidePanel : public QWidget {
    Q_OBJECT
public:
    SidePanel(AppContext& app, PuzzleEngine& engine, QWidget* parent = nullptr);
    void refresh();

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place();
    AppContext& _app;
    QPointer<PuzzleEngine> _engine;
    QLabel* _time;
    DotProgressGrid* _dots;
};

// The landscape box: the grid centred in the free part, the keypad strip
// with its handle at position t (0 left, 1 right).
class DraggableKeypadLayout : public QWidget {
    Q_OBJECT
public:
    DraggableKeypadLayout(AppContext& app, PuzzleEngine& engine, PuzzleGrid* grid, QWidget* parent = nullptr);
    void setKeypadWidth(double k);
    void refresh();
    double position() const { return _t; }
    bool dragging() const { return _dragging; }
    bool snapping() const;
    KeypadBase* keypad() const { return _keypad; }
    QWidget* handle() const;

    // The drag steps (the handle's mouse events call them).
    void dragStart();
    void dragUpdate(double dx);
    void dragEnd();

signals:
    // The keypad moved (a resize, a drag step or the snap after it).
    void placed();

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    class Handle;
    void place();
    AppContext& _app;
    QPointer<PuzzleGrid> _grid;
    KeypadBase* _keypad;
    Handle* _handle;
    double _k = 100;
    double _t = 1;
    bool _dragging = false;
    bool _keypadLeft = false;
    double _snapStart = 0, _snapEnd = 0;
    QVariantAnimation* _snap;
};

class GameBody : public QWidget {
    Q_OBJECT
public:
    GameBody(AppContext& app, PuzzleEngine& engine, const QString& heroTag, std::function<void()> applyHint,
             QWidget* parent = nullptr);
    ~GameBody() override;

    void rebuild();
    bool portrait() const { return _portrait; }
    PuzzleGrid* grid() const { return _grid; }
    KeypadBase* keypad() const;
    HintOverlay* hintCard() const { return _card; }
    TopBar* topBar() const { return _top; }
    SidePanel* sidePanel() const { return _side; }
    DraggableKeypadLayout* strip() const { return _drag; }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(); }

private:
    void arrange();
    void placeLandscapeCard();
    AppContext& _app;
    QPointer<PuzzleEngine> _engine;
    std::function<void()> _applyHint;
    PuzzleGrid* _grid;
    TopBar* _top;
    SidePanel* _side;
    KeypadBase* _portraitKeypad = nullptr;
    DraggableKeypadLayout* _drag = nullptr;
    HintOverlay* _card;
    bool _portrait = true;
    bool _arranged = false;
};

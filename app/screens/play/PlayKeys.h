// The play screen's keys and keypads: nine digit keys, the undo, redo,
// assist and hint keys with their long-press and right-click shortcuts, and
// the hold-to-check key; the portrait keypad (one digit row over the action
// row) and the landscape one (three rows of three over the action row).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class AppContext;
class PuzzleEngine;
class QTimer;
class QVariantAnimation;

// A colour that moves to each new target over 200 ms, repainting its owner.
class ColourFade {
public:
    explicit ColourFade(QWidget* owner);
    void setTarget(const QColor& colour);
    // The next target stands at once (a colour scheme change, not a state change).
    void reset() { _set = false; }
    QColor current() const { return _current; }

private:
    QWidget* _owner;
    QVariantAnimation* _anim;
    QColor _current;
    QColor _target;
    bool _set = false;
};

// True when the portrait arrangement gives a grid at least as large.
bool preferPortraitKeypad(bool sidePanel, double w, double h);
void keypadOnDigit(PuzzleEngine& engine, int digit, bool candidateMode);
// Asks for a hint (the classification may run first) and shows it, or a
// short message when there is none.
void keypadShowHint(QWidget* context, AppContext& app, PuzzleEngine& engine);
// Opens the confirmation dialog; the engine restarts only on confirm.
QWidget* keypadConfirmRestart(QWidget* context, AppContext& app, PuzzleEngine& engine);
QWidget* keypadConfirmResetElimination(QWidget* context, AppContext& app, PuzzleEngine& engine);
QString formatTime(int seconds);
// A cell is selected and in pencil mode.
bool candidateMode(const PuzzleEngine& engine);

class DigitKey : public QAbstractButton {
    Q_OBJECT
public:
    DigitKey(int digit, QWidget* parent = nullptr);
    void setState(int remaining, bool candidateMode, double scale);
    void resetColour() { _fade.reset(); }
    int digit() const { return _digit; }
    int remaining() const { return _remaining; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int _digit;
    ColourFade _fade{this};
    int _remaining = 9;
    bool _candidate = false;
    double _scale = 1;
};

class ActionKey : public QAbstractButton {
    Q_OBJECT
public:
    ActionKey(const QString& icon, QWidget* parent = nullptr);
    void setState(const QString& label, bool enabled, bool active, bool forfeit, double scale);
    void resetColour() { _fade.reset(); }
    std::function<void()> onTap;
    std::function<void()> onLongPress;
    bool active() const { return _active; }
    bool forfeit() const { return _forfeit; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString _icon;
    ColourFade _fade{this};
    bool _active = false;
    bool _forfeit = false;
    double _scale = 1;
    QTimer* _longPress;
    bool _longFired = false;
    bool _down = false;
};

class CheckKey : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kLatchMs = 500;
    CheckKey(AppContext& app, PuzzleEngine& engine, QWidget* parent = nullptr);
    ~CheckKey() override;
    void setState(const QString& label, double scale);
    void resetColour() { _fade.reset(); }
    bool latched() const { return _latched; }
    bool pressed() const { return _pressed; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool event(QEvent*) override;

private:
    void tock();
    AppContext& _app;
    QPointer<PuzzleEngine> _engine;
    bool _pressed = false;
    bool _latched = false;
    bool _onAtPress = false;
    QTimer* _latch;
    ColourFade _fade{this};
    double _scale = 1;
};

// The keys of either keypad, refreshed from the engine on every build.
class KeypadBase : public QWidget {
    Q_OBJECT
public:
    KeypadBase(AppContext& app, PuzzleEngine& engine, bool landscape, QWidget* parent = nullptr);
    void refresh();
    DigitKey* digitKey(int d) const { return _digits[static_cast<size_t>(d - 1)]; }
    ActionKey* undoKey() const { return _undo; }
    ActionKey* redoKey() const { return _redo; }
    ActionKey* assistKey() const { return _assist; }
    ActionKey* hintKey() const { return _hint; }
    CheckKey* checkKey() const { return _check; }

protected:
    void resizeEvent(QResizeEvent*) override { refresh(); }
    void place();
    void placePortrait();
    void placeLandscape();
    // Portrait: keypad height / 100; landscape: width / 140.
    double scale() const { return _landscape ? width() / 140.0 : height() / 100.0; }
    std::vector<QWidget*> actionKeys() const;

    bool _landscape;

    AppContext& _app;
    QPointer<PuzzleEngine> _engine;
    std::vector<DigitKey*> _digits;
    ActionKey* _undo;
    ActionKey* _redo;
    ActionKey* _assist;
    CheckKey* _check;
    ActionKey* _hint;
};

class PortraitKeypad : public KeypadBase {
    Q_OBJECT
public:
    PortraitKeypad(AppContext& app, PuzzleEngine& engine, QWidget* parent = nullptr)
        : KeypadBase(app, engine, false, parent) {}
};

class LandscapeKeypad : public KeypadBase {
    Q_OBJECT
public:
    LandscapeKeypad(AppContext& app, PuzzleEngine& engine, QWidget* parent = nullptr)
        : KeypadBase(app, engine, true, parent) {}
};

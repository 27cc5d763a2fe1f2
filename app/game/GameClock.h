// The game clock: one tick a second into the live game while a puzzle is
// loaded, not solved and not being generated, and while the play screen
// runs it (it stops the clock when it is hidden or torn down).
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class PuzzleEngine;

class GameClock : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    explicit GameClock(PuzzleEngine* engine, QObject* parent = nullptr);

    void setRunning(bool on);
    bool running() const { return _running; }
    // True while ticks reach the engine.
    bool ticking() const { return _timer.isActive(); }

private:
    void update();

    QPointer<PuzzleEngine> _engine;
    QTimer _timer;
    bool _running = false;
};

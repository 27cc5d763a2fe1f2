#include "game/GameClock.h"

#include "game/PuzzleEngine.h"

GameClock::GameClock(PuzzleEngine* engine, QObject* parent) : QObject(parent), _engine(engine) {
    _timer.setInterval(kTickMs);
    connect(&_timer, &QTimer::timeout, this, [this] {
        if (_engine) _engine->tickSecond();
    });
    if (_engine) connect(_engine, &PuzzleEngine::changed, this, &GameClock::update);
}

void GameClock::setRunning(bool on) {
    _running = on;
    update();
}

void GameClock::update() {
    const bool tick = _running && _engine && _engine->hasPuzzle() && !_engine->solved() && !_engine->isGenerating();
    // A running timer keeps its phase; restarting it on every change would
    // hold the clock back while the player is busy.
    if (tick && !_timer.isActive())
        _timer.start();
    else if (!tick)
        _timer.stop();
}

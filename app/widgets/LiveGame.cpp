/*
 * Keeps one child widget made by the builder and replaces it whole for each record to draw. A
 * change of the open game and each engine signal while this game is open both end in show().
 */
#include "widgets/LiveGame.h"

#include <QVBoxLayout>

#include "game/PuzzleEngine.h"
#include "storage/GameSnapshot.h"

LiveGame::LiveGame(PuzzleEngine* engine, SavedGame game, Builder builder, QWidget* parent)
    : QWidget(parent), _engine(engine), _game(std::move(game)), _builder(std::move(builder)) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void LiveGame::setOpenGameUuid(const std::optional<QString>& uuid) {
    if (uuid == _openUuid) return;
    _openUuid = uuid;
    rebuild();
}

void LiveGame::rebuild() {
    // Without this the view of a game no longer open would go on following the engine.
    disconnect(_listening);
    _listening = {};
    const bool open = _engine && _openUuid && *_openUuid == _game.uuid;
    if (!open) {
        show(_game);
        return;
    }
    const auto follow = [this] {
        if (!_engine) return;
        show(liveEntry(*_engine, _game).value_or(_game));
    };
    _listening = connect(_engine, &PuzzleEngine::changed, this, follow);
    follow();
}

void LiveGame::show(const SavedGame& record) {
    QWidget* next = _builder ? _builder(this, record) : nullptr;
    if (_child) {
        _layout->removeWidget(_child);
        // Deferred, so that a handler of the old child that led here can still finish.
        _child->deleteLater();
    }
    _child = next;
    if (_child) _layout->addWidget(_child);
    _shown = record;
    ++_builds;
}

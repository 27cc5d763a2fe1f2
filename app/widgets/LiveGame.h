// A view of one album game that follows the live engine while the game is
// the open one, and shows its stored record otherwise. Only the view of the
// open game listens to the engine.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "storage/SavedGame.h"

class PuzzleEngine;
class QVBoxLayout;

class LiveGame : public QWidget {
    Q_OBJECT
public:
    // Makes the widget that draws a record.
    using Builder = std::function<QWidget*(QWidget* parent, const SavedGame& game)>;

    LiveGame(PuzzleEngine* engine, SavedGame game, Builder builder, QWidget* parent = nullptr);

    const SavedGame& game() const { return _game; }
    // The album session's open game; the view is built again when it changes.
    void setOpenGameUuid(const std::optional<QString>& uuid);
    // The record the shown widget was built from, and how often it was built.
    const SavedGame& shown() const { return _shown; }
    int builds() const { return _builds; }

private:
    void rebuild();
    void show(const SavedGame& record);

    QPointer<PuzzleEngine> _engine;
    SavedGame _game;
    Builder _builder;
    std::optional<QString> _openUuid;
    QMetaObject::Connection _listening;
    QVBoxLayout* _layout = nullptr;
    QWidget* _child = nullptr;
    SavedGame _shown;
    int _builds = 0;
};

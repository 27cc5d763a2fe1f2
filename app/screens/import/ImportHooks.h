// What the import screen reaches of screens and sessions built elsewhere. Each
// entry stays empty until its part registers it with one assignment; the
// screen then leaves that way in or out (its button disabled) on its own.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "puzzle/PuzzleTypes.h"
#include "storage/PuzzleOrigin.h"
#include "storage/SavedGame.h"
#include "storage/SavedGameStore.h"

class AppContext;
class QWidget;

// What the grid editor is opened with from the import screen.
struct EditorRequest {
    std::array<int, 81> clues{};
    SudokuAdjType adjType = SudokuAdjType::normal;
    std::optional<std::array<int, 81>> groups;  // only for an irregular map
    PuzzleOrigin origin = PuzzleOrigin::imported;
    std::optional<QString> sourceText;
    bool operator==(const EditorRequest&) const = default;
};

struct ImportHooks {
    // The photo crop screen for a picture's encoded bytes.
    std::function<QWidget*(AppContext& context, const QByteArray& imageBytes)> gridCropScreen;
    // The grid editor.
    std::function<QWidget*(AppContext& context, const EditorRequest& request)> editorScreen;
    // Loads a saved game into the live game (the album session's open).
    std::function<QFuture<StoreResult>(AppContext& context, const SavedGame& game)> openGame;
    // The album's cached picture of a game file's record, 140 px square.
    std::function<QWidget*(AppContext& context, const SavedGame& game)> thumbnail;
};

// The one registry, process-wide.
ImportHooks& importHooks();

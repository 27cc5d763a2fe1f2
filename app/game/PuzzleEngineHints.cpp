// The hint entry point: the classification is made once per puzzle on a
// worker, from a copy of the clues and regions, never on the UI thread.
#include <QtConcurrent/QtConcurrentRun>

#include "util/WorkPools.h"
#include "game/HintComputation.h"
#include "game/PuzzleEngine.h"

namespace {
template <typename T>
QFuture<T> ready(T value) {
    return QtFuture::makeReadyFuture(std::move(value));
}
}  // namespace

QFuture<bool> PuzzleEngine::prepareClassification() {
    if (_classification) return ready(true);
    if (!_ffi) return ready(false);
    if (_classifying) return *_classifying;
    std::array<int, 81> clues{};
    std::array<int, 81> groups{};
    for (size_t i = 0; i < 81; ++i) {
        const auto& c = _cells[i];
        if (!c) return ready(false);
        clues[i] = c->given == 1 ? c->digit : 0;
        groups[i] = c->group;
    }
    const quint64 serial = _puzzleSerial;
    const SudokuMapType mapType = _mapType;
    const SudokuAdjType adjType = _adjType;
    QFuture<std::optional<PuzzleClassification>> work =
        QtConcurrent::run(workpools::background(), [clues, groups, mapType, adjType] { return classifyClues(clues, groups, mapType, adjType); });
    QFuture<bool> done = work.then(this, [this, serial](std::optional<PuzzleClassification> result) {
        // A classification of an earlier puzzle is of no use any more.
        if (serial != _puzzleSerial) return false;
        _classifying.reset();
        if (!result) return false;  // tried again on the next request
        _classification = std::move(result);
        return true;
    });
    // A classification that was done before its continuation was attached
    // has already run it here; only one still on its way is remembered.
    if (!done.isFinished()) _classifying = done;
    return done;
}

QFuture<PuzzleEngine::HintPtr> PuzzleEngine::requestHint() {
    if (!_ffi) return ready(HintPtr{});
    if (_classification) return ready(computeHint(*this, *_classification, !_digitAssistant));
    const quint64 serial = _puzzleSerial;
    return prepareClassification().then(this, [this, serial](bool ok) -> HintPtr {
        if (!ok || serial != _puzzleSerial || !_ffi || !_classification) return nullptr;
        return computeHint(*this, *_classification, !_digitAssistant);
    });
}

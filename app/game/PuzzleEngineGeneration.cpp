// Generation of a new puzzle on a one-shot worker. The UI thread allocates
// the engine object and may only cancel it while the worker generates in it.
#include <QDebug>
#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

#include "util/WorkPools.h"
#include "game/PuzzleEngine.h"

// The object being generated and the user's cancel. Shared with the worker
// task only to keep the object alive until the worker is done with it, also
// when the engine goes away meanwhile.
struct PuzzleEngine::GenerationRun {
    PuzzleFFI puzzle;
    std::atomic<bool> cancelled{false};
};

namespace {
// The engine clears its cancel flags when a generation begins, so a cancel
// that lands just before that is lost; it is repeated at this pace until the
// run ends, which bounds the wait after a cancel.
constexpr int kCancelRepeatMs = 20;
}  // namespace

const PuzzleFFI* PuzzleEngine::generatingPuzzle() const {
    return _generation ? &_generation->puzzle : nullptr;
}

QFuture<std::optional<GenerationRecord>> PuzzleEngine::runGeneration(quintptr address, SudokuMapType mapType,
                                                                     SudokuAdjType adjType,
                                                                     SudokuDifficulty difficulty,
                                                                     std::shared_ptr<void> keepAlive) {
    auto body = [address, mapType, adjType, difficulty,
                 keepAlive = std::move(keepAlive)]() -> std::optional<GenerationRecord> {
        try {
            PuzzleFFI puzzle = PuzzleFFI::fromAddress(address);
            if (!puzzle.generate(mapType, adjType, difficulty)) return std::nullopt;
            const auto bytes = puzzle.snapshotBytes();
            const auto colors = puzzle.getColorMap();
            if (!bytes || !colors) return std::nullopt;
            return GenerationRecord{*bytes, *colors};
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("Generation worker error: %1").arg(QString::fromUtf8(e.what()));
        } catch (...) {
            qDebug().noquote() << QStringLiteral("Generation worker error: unknown");
        }
        return std::nullopt;
    };
    return QtConcurrent::run(workpools::background(), std::move(body));
}

QFuture<bool> PuzzleEngine::generateNewPuzzle(SudokuMapType mapType, SudokuAdjType adjType,
                                              SudokuDifficulty difficulty) {
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> result = promise->future();
    const auto finishWith = [promise](bool ok) {
        // The run's end and the engine's destruction can both answer (the
        // watcher's deletion may still be pending); finishing twice would run
        // the caller's continuation twice.
        if (promise->future().isFinished()) return;
        promise->addResult(ok);
        promise->finish();
    };
    if (_isGenerating || _disposed) {
        finishWith(false);
        return result;
    }

    _isGenerating = true;
    notifyListeners();

    _mapType = mapType;
    _adjType = adjType;
    _difficulty = difficulty;
    if (_ffi) {
        _ffi->dispose();
        _ffi.reset();
    }
    auto run = std::make_shared<GenerationRun>();
    if (!run->puzzle.isLive()) {
        _isGenerating = false;
        notifyListeners();
        finishWith(false);
        return result;
    }
    _generation = run;

    auto* watcher = new QFutureWatcher<std::optional<GenerationRecord>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, finishWith] {
        watcher->deleteLater();
        std::optional<GenerationRecord> record;
        if (watcher->future().resultCount() > 0) record = watcher->result();
        bool ok = false;
        try {
            ok = finishGeneration(run, std::move(record));
        } catch (...) {
            ok = false;
        }
        if (_cancelRepeat) _cancelRepeat->stop();
        _generation.reset();
        _isGenerating = false;
        notifyListeners();
        finishWith(ok);
    });
    // When the engine goes away first, the caller still gets its answer.
    connect(this, &QObject::destroyed, watcher, [finishWith] { finishWith(false); });
    watcher->setFuture(runGeneration(run->puzzle.address(), mapType, adjType, difficulty, run));
    return result;
}

bool PuzzleEngine::finishGeneration(const std::shared_ptr<GenerationRun>& run,
                                    std::optional<GenerationRecord> record) {
    // The user's cancel wins even when the engine never saw it; a disposed
    // engine adopts nothing.
    if (!record || run->cancelled.load() || _disposed || !run->puzzle.setupLoaded(_mapType, _adjType)) {
        run->puzzle.dispose();
        return false;
    }
    _ffi = std::make_unique<PuzzleFFI>(std::move(run->puzzle));
    _classification.reset();
    ++_puzzleSerial;
    _classifying.reset();
    _colorMap = record->colorMap;
    _undoEntries.clear();
    _redoEntries.clear();
    _moveLog.clear();
    _techniqueCache.clear();
    _selectedCell = -1;
    _marker = SudokuMarker::pen;
    _digitAssistant = false;
    _checkAnswer = false;
    _solved = false;
    _hintsUsed = false;
    _hadCheckError = false;
    _receivedProgress = false;
    _elapsedSeconds = 0;
    _heldSingles.clear();
    rereadAll();
    return true;
}

void PuzzleEngine::cancelGeneration() {
    if (!_generation) return;
    _generation->cancelled.store(true);
    _generation->puzzle.cancel();
    _cancelling = _generation;
    if (!_cancelRepeat) {
        _cancelRepeat = new QTimer(this);
        _cancelRepeat->setInterval(kCancelRepeatMs);
        connect(_cancelRepeat, &QTimer::timeout, this, [this] {
            if (const auto run = _cancelling.lock())
                run->puzzle.cancel();
            else
                _cancelRepeat->stop();
        });
    }
    _cancelRepeat->start();
}

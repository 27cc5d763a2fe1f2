// The one live game every screen watches: the current engine puzzle, a cache
// of its 81 cells, selection, play flags, undo and redo, the move log, the
// hint state and the play time. All operations run on the UI thread; only
// generation and classification run on workers, over their own data.
//
// Screens paint from cells(), never from native calls. Every operation that
// changes what screens show emits changed() once (see changeQuietly).
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// AutoAnswerMode: the settings own the enumeration the play screen copies in.
#include "puzzle/AutoAnswerMode.h"
#include "puzzle/PuzzleClassification.h"
#include "puzzle/PuzzleFFI.h"
#include "puzzle/PuzzleTypes.h"
// The one undo record of the app, shared with the saved-game files.
#include "puzzle/UndoEntry.h"

struct Hint;
struct HintTechnique;
struct ExplanationStep;
class QTimer;

// The earliest mistake of the player: a wrong answer (erased false, digit the
// answer) or a removed pencil mark of the solution digit (erased true).
struct FirstError {
    int cell = 0;
    int digit = 0;
    bool erased = false;
    bool operator==(const FirstError&) const = default;
};

// What a generation worker hands back: a copy of the new puzzle's bytes and
// the colours the engine chose for its regions.
struct GenerationRecord {
    QByteArray bytes;
    std::array<int, 9> colorMap{};
    bool operator==(const GenerationRecord&) const = default;
};

// The saved play state a loader hands over with a puzzle.
struct LoadOptions {
    bool checkAnswer = false;
    bool digitAssistant = false;
    int elapsedSeconds = 0;
    bool hadCheckError = false;
    bool hintsUsed = false;
    bool receivedProgress = false;
    // The saved win; a grid that the engine finds correct counts as won too.
    bool userHasWon = false;
    std::optional<QList<UndoEntry>> redoStack;
    std::optional<QList<UndoEntry>> undoStack;
};

class PuzzleEngine : public QObject {
    Q_OBJECT
public:
    using HintPtr = std::shared_ptr<const Hint>;
    using HintTechniquePtr = std::shared_ptr<const HintTechnique>;
    using ExplanationStepPtr = std::shared_ptr<const ExplanationStep>;
    using Cells = std::array<std::optional<CellData>, 81>;

    explicit PuzzleEngine(QObject* parent = nullptr);
    ~PuzzleEngine() override;

    // ---- fields other subsystems read ----
    const std::optional<QByteArray>& scanSource() const { return _scanSource; }
    const std::optional<QByteArray>& scanImage() const { return _scanImage; }
    const std::optional<QString>& scanNote() const { return _scanNote; }
    const PuzzleFFI* ffi() const { return _ffi.get(); }
    bool hasPuzzle() const { return _ffi != nullptr; }
    int selectedCell() const { return _selectedCell; }
    int highlightedDigit() const { return _highlightedDigit; }
    SudokuMarker marker() const { return _marker; }
    bool digitAssistant() const { return _digitAssistant; }
    bool checkAnswer() const { return _checkAnswer; }
    bool solved() const { return _solved; }
    bool hintsUsed() const { return _hintsUsed; }
    bool hadCheckError() const { return _hadCheckError; }
    bool receivedProgress() const { return _receivedProgress; }
    bool isGenerating() const { return _isGenerating; }
    int elapsedSeconds() const { return _elapsedSeconds; }
    AutoAnswerMode autoAnswerMode() const { return _autoAnswerMode; }
    bool animateAutoAnswer() const { return _animateAutoAnswer; }
    const QHash<int, int>& heldSingles() const { return _heldSingles; }
    const PuzzleFFI* generatingPuzzle() const;
    SudokuMapType mapType() const { return _mapType; }
    SudokuAdjType adjType() const { return _adjType; }
    SudokuDifficulty difficulty() const { return _difficulty; }
    const Cells& cells() const { return _cells; }
    const std::array<int, 9>& colorMap() const { return _colorMap; }
    const std::optional<PuzzleClassification>& classification() const { return _classification; }
    const HintPtr& currentHint() const { return _currentHint; }
    const std::vector<int>& committedEliminations() const { return _committedEliminations; }
    // The hint solver's cache by grid signature; read and filled only by it.
    QHash<QString, HintTechniquePtr>& techniqueCache() { return _techniqueCache; }
    const QHash<QString, HintTechniquePtr>& techniqueCache() const { return _techniqueCache; }
    const std::vector<int>& moveLog() const { return _moveLog; }
    const ExplanationStepPtr& explainStep() const { return _explainStep; }
    bool disposed() const { return _disposed; }

    // ---- fields other subsystems write ----
    void setScanSource(std::optional<QByteArray> bytes) { _scanSource = std::move(bytes); }
    // Installed by the grid editor while it is open; none means it failed.
    void setGridTextOverride(std::function<std::optional<QString>()> fn) { _gridTextOverride = std::move(fn); }
    bool hasGridTextOverride() const { return static_cast<bool>(_gridTextOverride); }
    void setAutoAnswerMode(AutoAnswerMode mode) { _autoAnswerMode = mode; }
    void setAnimateAutoAnswer(bool on) { _animateAutoAnswer = on; }
    // Loaders set the kind right before loadFromFFI.
    void setMapType(SudokuMapType t) { _mapType = t; }
    void setAdjType(SudokuAdjType t) { _adjType = t; }
    void setDifficulty(SudokuDifficulty d) { _difficulty = d; }

    // ---- live game state ----
    // Takes the puzzle (freeing the previous one) with its saved play state.
    // A colour list of another length is cut or padded to nine entries.
    void loadFromFFI(PuzzleFFI puzzle, const std::vector<int>& colorMap, const LoadOptions& options = {});
    // Checks saved puzzle bytes, builds an engine puzzle of the current kind
    // from them and loads it. False (the engine untouched) when the bytes are
    // no readable puzzle; the reason is in *why.
    bool loadFromBytes(const QByteArray& bytes, const std::vector<int>& colorMap, const LoadOptions& options = {},
                       QString* why = nullptr);
    std::optional<CellData> cell(int i) const;
    void selectCell(int i, bool touchAutoAnswer = false);
    void setHighlightedDigit(int digit);
    void setUserAnswer(int i, int digit);
    void clearUserAnswer(int i) { setUserAnswer(i, 0); }
    void toggleSmallMode(int i);
    void toggleElimBit(int i, int digit);
    void undo();
    void redo();
    bool hasUndo() const { return !_undoEntries.empty(); }
    bool hasRedo() const { return !_redoEntries.empty(); }
    QList<UndoEntry> undoStack() const { return _undoEntries; }
    QList<UndoEntry> redoStack() const { return _redoEntries; }
    std::optional<QByteArray> snapshotBytes() const;
    void notifyListeners();
    // Runs fn with notifications held back; at most one follows, queued on
    // the event loop, and none when the engine is disposed by then.
    void changeQuietly(const std::function<void()>& fn);
    void dispose();

    // ---- automatic answers, digit assistant, checking ----
    bool canAutoAnswer(int i) const;
    bool autoAnswerOneDeferred(int i);
    void propagateCell(int i);
    std::vector<int> collectAutoAnswerOffsets();
    void toggleDigitAssistant();
    void resetElimination();
    void restart();
    void setCheckAnswer(bool on);
    std::optional<FirstError> firstError(const std::array<int, 81>& solution) const;
    std::array<bool, 10> maxedDigits() const;
    std::array<int, 10> remainingDigits() const;
    int userFilledCount() const;
    int clueCount() const;
    int distance() const;
    bool areNeighbors(int a, int b) const;

    // ---- background generation ----
    // True when a new puzzle was loaded. Must not be started while one runs
    // (it then ends false at once).
    QFuture<bool> generateNewPuzzle(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty);
    // The run then ends false, even when the engine had not begun yet.
    void cancelGeneration();
    // One generation on a worker thread, in place on the puzzle object at
    // address. keepAlive is held until the worker is done with the object.
    static QFuture<std::optional<GenerationRecord>> runGeneration(quintptr address, SudokuMapType mapType,
                                                                  SudokuAdjType adjType, SudokuDifficulty difficulty,
                                                                  std::shared_ptr<void> keepAlive = {});

    // ---- hints, explanation, timer, colours, scan ----
    // The hint for the position now. The classification it needs is computed
    // once per puzzle on a worker; the future is ready at once when it is
    // known. None without a puzzle or classification.
    QFuture<HintPtr> requestHint();
    // Starts the classification on a worker when it is not known yet.
    QFuture<bool> prepareClassification();
    void showHint(const HintPtr& hint);
    void dismissHint() { showHint(nullptr); }
    void markHintUsed();
    void commitEliminations(const std::vector<int>& codes);
    void setExplainStep(const ExplanationStepPtr& step);
    void tickSecond();
    void setColorMapRotation(const std::array<int, 9>& base, int k);
    void restoreColorMap(const std::array<int, 9>& colors);
    void setScanImage(std::optional<QByteArray> png, std::optional<QString> note);

    // ---- diagnostic texts ----
    QString gridText() const;
    std::optional<QString> bugRepro() const;

signals:
    void changed();

private:
    struct GenerationRun;

    UndoEntry currentEntry(const QByteArray& bytes) const;
    void pushUndo();
    void applyEntry(const UndoEntry& entry);
    void stepBack(QList<UndoEntry>& from, QList<UndoEntry>& to, const char* label);
    void rereadCell(int i);
    void rereadAll();
    void rereadPeers(int i);
    void afterCellEdit(int i);
    void holdSingles();
    bool isMaxed(int digit) const;
    bool autoAnswerStep(int i);
    void silentPass();
    void silentPassIfSet();
    void winTest();
    void noteCheckError();
    bool finishGeneration(const std::shared_ptr<GenerationRun>& run, std::optional<GenerationRecord> record);
    void resetForNewPuzzle();

    std::optional<QByteArray> _scanSource;
    std::optional<QByteArray> _scanImage;
    std::optional<QString> _scanNote;
    std::function<std::optional<QString>()> _gridTextOverride;
    std::unique_ptr<PuzzleFFI> _ffi;
    int _selectedCell = -1;
    int _highlightedDigit = 0;
    SudokuMarker _marker = SudokuMarker::pen;
    bool _digitAssistant = false;
    bool _checkAnswer = false;
    bool _solved = false;
    bool _hintsUsed = false;
    bool _hadCheckError = false;
    bool _receivedProgress = false;
    bool _isGenerating = false;
    int _elapsedSeconds = 0;
    AutoAnswerMode _autoAnswerMode = AutoAnswerMode::none;
    bool _animateAutoAnswer = false;
    QHash<int, int> _heldSingles;
    std::shared_ptr<GenerationRun> _generation;
    SudokuMapType _mapType = SudokuMapType::square;
    SudokuAdjType _adjType = SudokuAdjType::normal;
    SudokuDifficulty _difficulty = SudokuDifficulty::moderate;
    Cells _cells{};
    std::array<int, 9> _colorMap{};
    std::optional<PuzzleClassification> _classification;
    HintPtr _currentHint;
    std::vector<int> _committedEliminations;
    QHash<QString, HintTechniquePtr> _techniqueCache;
    std::vector<int> _moveLog;
    QList<UndoEntry> _undoEntries;
    QList<UndoEntry> _redoEntries;
    ExplanationStepPtr _explainStep;
    bool _quiet = false;
    bool _notifyPending = false;
    bool _disposed = false;

    // Counts loaded puzzles, so a classification of an earlier puzzle that
    // arrives late is dropped.
    quint64 _puzzleSerial = 0;
    std::optional<QFuture<bool>> _classifying;
    QTimer* _cancelRepeat = nullptr;
    std::weak_ptr<GenerationRun> _cancelling;  // what the repeated cancel aims at
};

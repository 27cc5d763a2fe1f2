/*
 * Runs the live game on top of a PuzzleFFI puzzle, whose 81 cells are mirrored in _cells. An edit
 * checks its input, pushes an undo entry, changes the puzzle, rereads the cells that may have
 * changed, tests for a win or answers single marks, and then notifies. Hints, counts and error
 * checks read the mirror, so an edit that is not reread stays invisible to them. Undo and redo
 * exchange whole snapshots between two stacks, and _heldSingles stops cells that already show one
 * mark from answering themselves.
 */
#include "game/PuzzleEngine.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "game/PuzzleBytesCheck.h"
#include "util/ErrorLog.h"

namespace {

bool validCell(int i) {
    return i >= 0 && i < 81;
}

// The digit d when the mask is exactly bit d of 1..9, else 0.
int singleDigit(int marks) {
    // Mask 32 gives 5; 36 (digits 2 and 5), 0 and the lone bit 0 all give 0.
    for (int d = 1; d <= 9; ++d)
        if (marks == (1 << d)) return d;
    return 0;
}

}  // namespace

PuzzleEngine::PuzzleEngine(QObject* parent) : QObject(parent) {}

PuzzleEngine::~PuzzleEngine() {
    dispose();
}

std::optional<CellData> PuzzleEngine::cell(int i) const {
    if (!validCell(i)) return std::nullopt;
    return _cells[static_cast<size_t>(i)];
}

std::optional<QByteArray> PuzzleEngine::snapshotBytes() const {
    if (!_ffi) return std::nullopt;
    return _ffi->snapshotBytes();
}

// ---- notification ----

void PuzzleEngine::notifyListeners() {
    // After dispose no signal goes out, so listeners are not called on a puzzle that is gone.
    if (_disposed) return;
    // However many notifications arrive during a quiet change, they leave a single flag behind and
    // lead to one signal.
    if (_quiet) {
        _notifyPending = true;
        return;
    }
    emit changed();
}

// Runs fn with notifications held back, then sends at most one, and only if something asked for
// it.
void PuzzleEngine::changeQuietly(const std::function<void()>& fn) {
    const auto finish = [this] {
        _quiet = false;
        if (!_notifyPending) return;
        _notifyPending = false;
        // Queued, so the signal comes from the event loop after the caller has returned. The
        // engine may be destroyed or disposed of by then, hence the guarded pointer and the second
        // test.
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<PuzzleEngine>(this)] {
                if (self && !self->_disposed) emit self->changed();
            },
            Qt::QueuedConnection);
    };
    _quiet = true;
    try {
        fn();
    } catch (...) {
        // Without this an exception from fn would leave the engine silent for good.
        finish();
        throw;
    }
    finish();
}

// ---- cell cache ----

void PuzzleEngine::rereadCell(int i) {
    if (!_ffi || !validCell(i)) return;
    _cells[static_cast<size_t>(i)] = _ffi->getCell(i);
}

void PuzzleEngine::rereadAll() {
    if (!_ffi) return;
    for (int i = 0; i < 81; ++i) _cells[static_cast<size_t>(i)] = _ffi->getCell(i);
}

void PuzzleEngine::rereadPeers(int i) {
    if (!validCell(i) || !_cells[static_cast<size_t>(i)]) return;
    // A copy, not a reference: the loop rereads cell i as well and would replace the data it
    // compares against.
    const CellData me = *_cells[static_cast<size_t>(i)];
    const bool x = _adjType == SudokuAdjType::xSudoku;
    for (int j = 0; j < 81; ++j) {
        const auto& other = _cells[static_cast<size_t>(j)];
        if (!other) continue;
        // Peers share a row, column or group, and in an X puzzle also a diagonal: row equals
        // column on one, row plus column is 8 on the other. Cell 40 (row 4, column 4) lies on
        // both.
        const bool peer = other->row == me.row || other->col == me.col || other->group == me.group ||
                          (x && me.row == me.col && other->row == other->col) ||
                          (x && me.row + me.col == 8 && other->row + other->col == 8);
        if (peer || j == i) rereadCell(j);
    }
}

// With the assistant on, an edit can change marks in the peers too, so rereading the one cell
// would leave the mirror stale.
void PuzzleEngine::afterCellEdit(int i) {
    rereadCell(i);
    if (_digitAssistant) rereadPeers(i);
}

// Remembers every open cell that already shows a single mark, with its mask. canAutoAnswer refuses
// such a cell while the mask is unchanged, so loading, undoing or restarting does not set off
// answers by itself. It reads the mirror and therefore has to follow rereadAll.
void PuzzleEngine::holdSingles() {
    _heldSingles.clear();
    for (int i = 0; i < 81; ++i) {
        const auto& c = _cells[static_cast<size_t>(i)];
        if (!c || c->given == 1 || c->answer != 0 || !c->small) continue;
        if (singleDigit(c->marks) != 0) _heldSingles.insert(i, c->marks);
    }
}

bool PuzzleEngine::isMaxed(int digit) const {
    return digit >= 1 && digit <= 9 && maxedDigits()[static_cast<size_t>(digit)];
}

// ---- undo ----

UndoEntry PuzzleEngine::currentEntry(const QByteArray& bytes) const {
    return UndoEntry{bytes, _selectedCell, _marker, _digitAssistant, _checkAnswer};
}

// Must run before the change it protects, since it stores the state as it is now. A new entry ends
// the redo line; if no snapshot can be taken, both stacks stay as they were.
void PuzzleEngine::pushUndo() {
    const auto bytes = snapshotBytes();
    if (!bytes) return;
    _undoEntries.push_back(currentEntry(*bytes));
    _redoEntries.clear();
}

// Expects the entry's bytes to be in the puzzle already, because rereadAll fetches the cells from
// there. Committed eliminations are not part of an entry and are dropped, as they may not fit the
// restored position.
void PuzzleEngine::applyEntry(const UndoEntry& entry) {
    _committedEliminations.clear();
    // Entries can come from a saved game, so a selection outside 0..80 becomes none.
    _selectedCell = entry.selected >= 0 && entry.selected < 81 ? static_cast<int>(entry.selected) : -1;
    _marker = entry.marker;
    _digitAssistant = entry.digitAssistant;
    _checkAnswer = entry.checkAnswer;
    rereadAll();
    holdSingles();
}

// A damaged entry (from a damaged saved game) is dropped alone: the game and
// the other stack stay as they are.
void PuzzleEngine::stepBack(QList<UndoEntry>& from, QList<UndoEntry>& to, const char* label) {
    if (from.empty() || !_ffi) return;
    // Taken before the restore overwrites the position; it becomes the entry on the other stack.
    const auto current = snapshotBytes();
    if (!current) return;
    const UndoEntry entry = from.back();
    std::optional<QString> problem = puzzleBytesProblem(entry.puzzleBytes);
    if (!problem && !_ffi->restoreBytes(entry.puzzleBytes)) problem = QStringLiteral("the engine refused the puzzle bytes");
    // Popped whether or not the restore worked, so a damaged entry cannot block the ones beneath
    // it.
    from.pop_back();
    if (problem) {
        ErrorLog::instance().add(QStringLiteral("damaged %1 entry dropped: %2").arg(QLatin1String(label), *problem),
                                 std::nullopt, QString::fromLatin1(label));
        notifyListeners();
        return;
    }
    // Has to precede applyEntry: currentEntry reads the selection, marker and switches, which
    // still describe the position being left.
    to.push_back(currentEntry(*current));
    applyEntry(entry);
    notifyListeners();
}

void PuzzleEngine::undo() {
    stepBack(_undoEntries, _redoEntries, "undo");
}

void PuzzleEngine::redo() {
    stepBack(_redoEntries, _undoEntries, "redo");
}

// ---- loading ----

void PuzzleEngine::loadFromFFI(PuzzleFFI puzzle, const std::vector<int>& colorMap, const LoadOptions& options) {
    // Takes over a puzzle that is already set up and resets what belonged to the previous game
    // before applying the options. The cells are reread before holdSingles and winTest, which both
    // depend on them.
    _scanSource.reset();
    _scanImage.reset();
    _scanNote.reset();
    if (_ffi) _ffi->dispose();
    _ffi = std::make_unique<PuzzleFFI>(std::move(puzzle));
    _classification.reset();
    ++_puzzleSerial;
    _classifying.reset();
    _committedEliminations.clear();
    _undoEntries.clear();
    _redoEntries.clear();
    _moveLog.clear();
    // Cache keys hold values and masks but no regions, so an entry from another puzzle could match
    // by accident.
    _techniqueCache.clear();
    if (options.undoStack) _undoEntries = *options.undoStack;
    if (options.redoStack) _redoEntries = *options.redoStack;
    _selectedCell = -1;
    _marker = SudokuMarker::pen;
    _digitAssistant = options.digitAssistant;
    _checkAnswer = options.checkAnswer;
    // A won game stays won when it is opened again, so its clock stays still
    // and writing it back keeps the win.
    _solved = options.userHasWon;
    _hintsUsed = options.hintsUsed;
    _hadCheckError = options.hadCheckError;
    _receivedProgress = options.receivedProgress;
    _elapsedSeconds = options.elapsedSeconds;
    rereadAll();
    holdSingles();
    winTest();
    _colorMap.fill(0);
    // A shorter colour list leaves the remaining regions at 0, and entries past the ninth are
    // ignored.
    for (size_t i = 0; i < 9 && i < colorMap.size(); ++i) _colorMap[i] = colorMap[i];
    // Square boxes ignore the given colours and alternate 0 and 1 by box number, which makes a
    // chequered board.
    if (_mapType == SudokuMapType::square)
        for (int i = 0; i < 9; ++i) _colorMap[static_cast<size_t>(i)] = i & 1;
    notifyListeners();
}

// Every check runs on a separate puzzle, so a failure leaves the current game as it was and puts
// the reason in why, if given. _mapType and _adjType are read here, not set, and must already fit
// the bytes.
bool PuzzleEngine::loadFromBytes(const QByteArray& bytes, const std::vector<int>& colorMap,
                                 const LoadOptions& options, QString* why) {
    const auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (const auto problem = puzzleBytesProblem(bytes)) return fail(*problem);
    PuzzleFFI puzzle;
    if (!puzzle.isLive()) return fail(QStringLiteral("no engine puzzle could be made"));
    if (!puzzle.restoreBytes(bytes)) return fail(QStringLiteral("the engine refused the puzzle bytes"));
    if (!puzzle.setupLoaded(_mapType, _adjType)) return fail(QStringLiteral("the engine could not set the puzzle up"));
    loadFromFFI(std::move(puzzle), colorMap, options);
    return true;
}

// ---- play ----

void PuzzleEngine::selectCell(int i, bool touchAutoAnswer) {
    // Choosing the selected cell again does nothing, not even an undo entry. Any other selection
    // counts as an undoable move and so clears redo.
    if (i == _selectedCell || !_ffi) return;
    if (i != -1 && !validCell(i)) return;
    pushUndo();
    _selectedCell = i;
    _highlightedDigit = 0;
    // Harmless for -1, which canAutoAnswer refuses. If the answer completes its digit, the
    // selection just made is dropped again.
    if (touchAutoAnswer && autoAnswerStep(i)) winTest();
    notifyListeners();
}

void PuzzleEngine::setHighlightedDigit(int digit) {
    // The same digit a second time switches the highlight off.
    _highlightedDigit = digit == _highlightedDigit ? 0 : digit;
    _selectedCell = -1;
    notifyListeners();
}

void PuzzleEngine::setUserAnswer(int i, int digit) {
    if (!_ffi || !validCell(i) || digit < 0 || digit > 9) return;
    const auto& c = _cells[static_cast<size_t>(i)];
    if (!c || c->given == 1) return;
    // Copied now because c refers to the mirror, which rereadCell overwrites.
    const int previous = c->answer;
    pushUndo();
    _ffi->setUserAnswer(i, digit, previous, _digitAssistant);
    rereadCell(i);
    // Logged as cell * 16 + digit, so a 5 in cell 40 is 645; clearing with 0 leaves no entry.
    // firstError uses the log to put mistakes in order.
    if (digit > 0) _moveLog.push_back(i * 16 + digit);
    if (_digitAssistant) rereadPeers(i);
    // Once a digit is fully placed the selection is dropped.
    if (digit > 0 && isMaxed(digit)) _selectedCell = -1;
    winTest();
    if (_checkAnswer) noteCheckError();
    silentPassIfSet();
    notifyListeners();
}

void PuzzleEngine::toggleSmallMode(int i) {
    if (!_ffi || !validCell(i)) return;
    const auto& before = _cells[static_cast<size_t>(i)];
    if (before && before->given == 1) return;
    pushUndo();
    // Kept as a plain bool because before and after refer to the same slot of the mirror.
    const bool wasSmall = before && before->small;
    _ffi->toggleSmallMode(i);
    rereadCell(i);
    const auto& after = _cells[static_cast<size_t>(i)];
    if (wasSmall && after) {
        // Leaving mark mode with exactly one mark turns that mark into the answer.
        if (const int d = singleDigit(after->marks)) {
            _ffi->setUserAnswer(i, d, 0, _digitAssistant);
            afterCellEdit(i);
            if (isMaxed(d)) _selectedCell = -1;
            winTest();
        }
    }
    silentPassIfSet();
    notifyListeners();
}

void PuzzleEngine::toggleElimBit(int i, int digit) {
    if (!_ffi || !validCell(i) || digit < 0 || digit > 9) return;
    pushUndo();
    const auto& before = _cells[static_cast<size_t>(i)];
    // Tells an erasure from an added mark, and has to be read before the toggle changes the slot.
    const bool had = before && digit >= 1 && (before->marks & (1 << digit)) != 0;
    _ffi->toggleElimBit(i, digit);
    rereadCell(i);
    const auto& after = _cells[static_cast<size_t>(i)];
    // Erasures are logged as the negative code, -645 for a 5 taken from cell 40, so they cannot be
    // confused with answers.
    if (had && after && (after->marks & (1 << digit)) == 0) _moveLog.push_back(-(i * 16 + digit));
    // An erasure releases the cell, an added mark holds it. Taking 2 from marks 2 and 5 leaves
    // mask 32, which may answer itself; writing a first 5 gives the same 32 but must not turn into
    // an answer at once. This comes before the silent pass, which consults the holds.
    if (had)
        _heldSingles.remove(i);
    else
        _heldSingles.insert(i, after ? after->marks : 0);
    silentPassIfSet();
    notifyListeners();
}

void PuzzleEngine::dispose() {
    if (_disposed) return;
    // Set first, so a notification raised while generation is cancelled is dropped and a second
    // call returns early.
    _disposed = true;
    cancelGeneration();
    _generation.reset();
    if (_ffi) {
        _ffi->dispose();
        _ffi.reset();
    }
}

// ---- automatic answers ----

bool PuzzleEngine::canAutoAnswer(int i) const {
    if (!validCell(i)) return false;
    const auto& c = _cells[static_cast<size_t>(i)];
    if (!c || c->given == 1 || c->answer != 0 || !c->small) return false;
    const auto held = _heldSingles.constFind(i);
    // The hold applies to one exact mask, so a cell whose marks have changed since then is free
    // again.
    if (held != _heldSingles.cend() && *held == c->marks) return false;
    // Clearing the lowest bit leaves nothing only when a single bit was set: 32 & 31 is 0, while
    // 36 & 35 is 32.
    return c->marks > 0 && (c->marks & (c->marks - 1)) == 0;
}

// Answers one cell without an undo entry, win test or notification; those are left to the caller,
// so that a pass over many cells does them once.
bool PuzzleEngine::autoAnswerStep(int i) {
    if (!_ffi || !canAutoAnswer(i)) return false;
    const int d = singleDigit(_cells[static_cast<size_t>(i)]->marks);
    // Mask 1 passes the single-bit test but stands for no digit.
    if (d == 0) return false;
    _heldSingles.remove(i);
    _ffi->toggleSmallMode(i);
    _ffi->setUserAnswer(i, d, 0, _digitAssistant);
    afterCellEdit(i);
    if (isMaxed(d)) _selectedCell = -1;
    return true;
}

void PuzzleEngine::silentPass() {
    if (!_ffi) return;
    // Repeats until a whole round answers nothing, because with the assistant on an answer can
    // bring a peer already passed down to one mark.
    bool answered = true;
    while (answered) {
        answered = false;
        for (int i = 0; i < 81; ++i)
            if (autoAnswerStep(i)) answered = true;
    }
    winTest();
}

void PuzzleEngine::silentPassIfSet() {
    if (_autoAnswerMode == AutoAnswerMode::auto_ && !_animateAutoAnswer) silentPass();
}

// A trial run: it answers the cells for real to learn their order, then puts the position, mirror
// and selection back. Without a snapshot there would be no way back, so it returns an empty list.
std::vector<int> PuzzleEngine::collectAutoAnswerOffsets() {
    std::vector<int> out;
    if (!_ffi) return out;
    const auto bytes = _ffi->snapshotBytes();
    if (!bytes) return out;
    const Cells savedCells = _cells;
    const int savedSelection = _selectedCell;
    bool answered = true;
    while (answered) {
        answered = false;
        for (int i = 0; i < 81; ++i) {
            if (autoAnswerStep(i)) {
                out.push_back(i);
                answered = true;
            }
        }
    }
    _ffi->restoreBytes(*bytes);
    _cells = savedCells;
    _selectedCell = savedSelection;
    return out;
}

// Like autoAnswerStep, but the peers are not reread and no win is tested. The caller completes the
// move with propagateCell for the same cell; until then the mirror may show old marks in the
// peers.
bool PuzzleEngine::autoAnswerOneDeferred(int i) {
    if (!_ffi || !canAutoAnswer(i)) return false;
    const int d = singleDigit(_cells[static_cast<size_t>(i)]->marks);
    if (d == 0) return false;
    _ffi->toggleSmallMode(i);
    _ffi->setUserAnswer(i, d, 0, _digitAssistant);
    rereadCell(i);
    if (isMaxed(d)) _selectedCell = -1;
    notifyListeners();
    return true;
}

void PuzzleEngine::propagateCell(int i) {
    if (!_ffi) return;
    if (_digitAssistant) rereadPeers(i);
    winTest();
    notifyListeners();
}

// Sets the flag but never clears it, so a game once won stays won through later edits.
void PuzzleEngine::winTest() {
    if (_solved || !_ffi) return;
    if (_ffi->getState() == SudokuPuzzleState::correct) _solved = true;
}

// ---- digit assistant, restart ----

void PuzzleEngine::toggleDigitAssistant() {
    if (!_ffi) return;
    pushUndo();
    if (_digitAssistant) {
        _digitAssistant = false;
        _ffi->digitAssistantHide();
        rereadAll();
    } else {
        // Decides between bringing existing marks up to date and filling in all marks, so it has
        // to look at the cells before the assistant touches them.
        const bool anyMarked = std::any_of(_cells.begin(), _cells.end(), [](const std::optional<CellData>& c) {
            return c && c->given != 1 && c->answer == 0 && c->marks >= 1;
        });
        _digitAssistant = true;
        if (anyMarked) {
            _ffi->digitAssistantUpdate();
        } else {
            _ffi->digitAssistantAll();
            // The old holds refer to marks that have just been replaced; singles that come out of
            // the fill may answer themselves.
            _heldSingles.clear();
        }
        rereadAll();
        silentPassIfSet();
    }
    notifyListeners();
}

// Takes the full fill even when the player has marks, where toggleDigitAssistant would only update
// them.
void PuzzleEngine::resetElimination() {
    if (!_ffi) return;
    pushUndo();
    _digitAssistant = true;
    _ffi->digitAssistantAll();
    _heldSingles.clear();
    rereadAll();
    silentPassIfSet();
    notifyListeners();
}

void PuzzleEngine::restart() {
    if (!_ffi) return;
    // Makes the restart itself undoable. The move log, elapsed time and hint flag carry on.
    pushUndo();
    _committedEliminations.clear();
    _ffi->restart();
    _selectedCell = -1;
    _solved = false;
    rereadAll();
    holdSingles();
    notifyListeners();
}

// ---- checking ----

void PuzzleEngine::setCheckAnswer(bool on) {
    if (_checkAnswer == on) return;
    _checkAnswer = on;
    // Wrong answers already on the board count from the moment checking is switched on.
    if (on) noteCheckError();
    notifyListeners();
}

void PuzzleEngine::noteCheckError() {
    // Once set the flag stays, even if the wrong answer is corrected.
    if (_hadCheckError) return;
    for (const auto& c : _cells) {
        if (c && c->given != 1 && c->answer != 0 && c->answer != c->digit) {
            _hadCheckError = true;
            return;
        }
    }
}

// Finds the current mistake whose latest log entry is oldest. Mistakes since put right are
// ignored, because only the cells as they stand are compared with the solution.
std::optional<FirstError> PuzzleEngine::firstError(const std::array<int, 81>& solution) const {
    // Rank of the last log entry equal to code, or none.
    const auto lastIndex = [this](int code) -> std::optional<int> {
        // Searches from the end, so a digit entered, removed and entered again ranks by its last
        // entry.
        for (size_t k = _moveLog.size(); k-- > 0;)
            if (_moveLog[k] == code) return static_cast<int>(k);
        return std::nullopt;
    };
    int best = 1 << 30;
    std::optional<FirstError> result;
    for (int i = 0; i < 81; ++i) {
        const auto& c = _cells[static_cast<size_t>(i)];
        if (!c || c->given == 1) continue;
        const int s = solution[static_cast<size_t>(i)];
        if (c->answer != 0) {
            const int a = c->answer;
            if (a == s) continue;
            // A wrong answer missing from the log ranks from -81 (cell 0) to -1 (cell 80): ahead
            // of every logged mistake, and by cell number among its own kind.
            const int rank = lastIndex(i * 16 + a).value_or(i - 81);
            if (rank < best) {
                best = rank;
                result = FirstError{i, a, false};
            }
        } else {
            if (s < 1 || s > 9 || (c->marks & (1 << s)) != 0) continue;
            // A missing solution mark is a mistake only if the player erased it; a cell where it
            // was never written is passed over.
            const auto rank = lastIndex(-(i * 16 + s));
            if (!rank) continue;
            if (*rank < best) {
                best = *rank;
                result = FirstError{i, s, true};
            }
        }
    }
    return result;
}

// ---- counting ----

std::array<bool, 10> PuzzleEngine::maxedDigits() const {
    if (!_ffi) return {};
    return _ffi->maxedDigits().value_or(std::array<bool, 10>{});
}

std::array<int, 10> PuzzleEngine::remainingDigits() const {
    std::array<int, 10> left;
    left.fill(9);
    for (const auto& c : _cells) {
        if (!c) continue;
        const int d = c->given == 1 ? c->digit : c->answer;
        if (d >= 1 && d <= 9) --left[static_cast<size_t>(d)];
    }
    // A digit placed ten times would give -1 and is shown as 0. Index 0 is never counted down and
    // stays 9.
    for (int& n : left) n = std::clamp(n, 0, 9);
    return left;
}

int PuzzleEngine::userFilledCount() const {
    return static_cast<int>(std::count_if(_cells.begin(), _cells.end(), [](const std::optional<CellData>& c) {
        return c && c->given == 0 && c->answer > 0;
    }));
}

int PuzzleEngine::clueCount() const {
    return static_cast<int>(std::count_if(_cells.begin(), _cells.end(),
                                          [](const std::optional<CellData>& c) { return c && c->given != 0; }));
}

// Falls back to 81 when there is no puzzle or it gives no figure.
int PuzzleEngine::distance() const {
    if (!_ffi) return 81;
    return _ffi->distance().value_or(81);
}

bool PuzzleEngine::areNeighbors(int a, int b) const {
    if (!_ffi || !validCell(a) || !validCell(b)) return false;
    return _ffi->areNeighbors(a, b).value_or(false);
}

// ---- hint state, timer, colours, scan ----

void PuzzleEngine::showHint(const HintPtr& hint) {
    if (hint == _currentHint) return;
    if (hint) markHintUsed();
    _currentHint = hint;
    _explainStep.reset();
    notifyListeners();
}

void PuzzleEngine::markHintUsed() {
    if (_hintsUsed) return;
    _hintsUsed = true;
    notifyListeners();
}

// Takes the same cell * 16 + digit codes that buildGrid reads, skips those already present and
// does not notify.
void PuzzleEngine::commitEliminations(const std::vector<int>& codes) {
    for (int code : codes)
        if (std::find(_committedEliminations.begin(), _committedEliminations.end(), code) ==
            _committedEliminations.end())
            _committedEliminations.push_back(code);
}

void PuzzleEngine::setExplainStep(const ExplanationStepPtr& step) {
    if (step == _explainStep) return;
    _explainStep = step;
    notifyListeners();
}

// The signal also reaches GameClock::update, which leaves a running timer alone.
void PuzzleEngine::tickSecond() {
    ++_elapsedSeconds;
    notifyListeners();
}

void PuzzleEngine::setColorMapRotation(const std::array<int, 9>& base, int k) {
    // Keeps colours within 0..3: base 2 turned by 3 gives 5 & 3 = 1.
    for (size_t i = 0; i < 9; ++i) _colorMap[i] = (k + base[i]) & 3;
    notifyListeners();
}

void PuzzleEngine::restoreColorMap(const std::array<int, 9>& colors) {
    _colorMap = colors;
    notifyListeners();
}

// Loading a puzzle clears both values, so this has to be called after the load. It sends no
// notification.
void PuzzleEngine::setScanImage(std::optional<QByteArray> png, std::optional<QString> note) {
    _scanImage = std::move(png);
    _scanNote = std::move(note);
}

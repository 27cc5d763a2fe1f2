/*
 * Keeps a sudoku grid's clues and region map while they are edited, and turns them into a game for
 * the album. Operations change the state and then emit `changed()`. Edits to clues or regions
 * mostly run through `mutate`, which records one undo step, while a painting drag collects its
 * cells between `paintCellPan` and `paintPanEnd` and records one step for the whole stroke. Region
 * ids run from 0 to 8, with -1 for a cell that has no region. Adding takes two steps:
 * `puzzleToAdd` checks the grid, then `gameFrom` turns the classification of that puzzle into a
 * game or a message.
 */
#include "screens/editor/EditorModel.h"

#include <algorithm>

#include "game/PuzzleEngine.h"
#include "import/PuzzleImporter.h"
#include "import/SharePayload.h"
#include "l10n/AppLocalizations.h"
#include "services/PuzzleLabels.h"

namespace {

constexpr int kPaletteSize = 4;  // the scheme's four region colours

// The editor whose grid text the live game shows; a later editor takes over
// and an earlier one leaves its override alone when it goes.
EditorModel* g_overrideOwner = nullptr;

}  // namespace

QString editorSymName(EditorSym sym) {
    switch (sym) {
        case EditorSym::rot180: return QStringLiteral("rot180");
        case EditorSym::mirrorH: return QStringLiteral("mirrorH");
        case EditorSym::mirrorV: return QStringLiteral("mirrorV");
        case EditorSym::none: break;
    }
    return QStringLiteral("none");
}

const std::array<int, 81>& EditorModel::boxes() { return boxGroupMap(); }

// True when both maps cut the grid into the same groups, whatever ids they use. It builds a
// one-to-one pairing of ids as it walks the cells, and needs both directions: where `a` has
// regions 0 and 1 but `b` has 5 for both, `ab` accepts 0 to 5 and 1 to 5, and only `ba` notices
// that 5 already belongs to 0.
bool EditorModel::sameRegions(std::span<const int> a, std::span<const int> b) {
    if (a.size() != 81 || b.size() != 81) return false;
    std::vector<std::pair<int, int>> ab, ba;
    auto lookup = [](const std::vector<std::pair<int, int>>& m, int k) -> std::optional<int> {
        for (const auto& [key, v] : m)
            if (key == k) return v;
        return std::nullopt;
    };
    for (size_t i = 0; i < 81; ++i) {
        const auto x = lookup(ab, a[i]);
        const auto y = lookup(ba, b[i]);
        if (x && *x != b[i]) return false;
        if (y && *y != a[i]) return false;
        if (!x) ab.emplace_back(a[i], b[i]);
        if (!y) ba.emplace_back(b[i], a[i]);
    }
    return true;
}

// Ids are shown from one, so 0 gives "1" and 7 gives "8". Region 8 is named apart because it is
// its own partner under symmetry.
QString EditorModel::regionSelector(int id) { return id == 8 ? QStringLiteral("center") : QString::number(id + 1); }

EditorModel::EditorModel(EditorInputs inputs, const AppLocalizations& texts, PuzzleEngine* engine, QObject* parent)
    : QObject(parent), _in(std::move(inputs)), _texts(texts), _engine(engine), _adjType(_in.adjType) {
    // A clue outside 0 to 9 becomes 0, an empty cell, so later code can rely on the range.
    for (int i = 0; i < 81; ++i) {
        const int d = _in.clues[size_t(i)];
        _clues[size_t(i)] = (d >= 0 && d <= 9) ? d : 0;
    }
    _groupMap = boxes();
    // A region list of any other length is ignored and the grid stays square on the standard
    // boxes.
    if (_in.groups && _in.groups->size() == 81) {
        for (size_t i = 0; i < 81; ++i) {
            const int g = (*_in.groups)[i];
            _groupMap[i] = (g >= 0 && g <= 8) ? g : -1;
        }
        // Only the grouping counts here. Boxes numbered 1 to 9 still match, and the model then
        // takes the numbering of `boxes()` and stays square.
        if (!sameRegions(*_in.groups, boxes())) _mapType = SudokuMapType::irregular;
        else _groupMap = boxes();
    }
    if (_engine) {
        // The engine keeps this callback and may call it after the editor is gone, so it holds a
        // guarded pointer and gives no text once that pointer is null.
        QPointer<EditorModel> self(this);
        _engine->setGridTextOverride([self]() -> std::optional<QString> {
            if (!self) return std::nullopt;
            return self->describeGrid();
        });
        g_overrideOwner = this;
    }
}

EditorModel::~EditorModel() {
    // With editors A and then B created, B owns the override: destroying A must leave it in place,
    // and only B's end removes it. `_engine` is a guarded pointer too, so an engine destroyed
    // first is skipped.
    if (g_overrideOwner == this) {
        g_overrideOwner = nullptr;
        if (_engine) _engine->setGridTextOverride({});
    }
}

// ---- readers ----

int EditorModel::clueCount() const {
    return int(std::count_if(_clues.begin(), _clues.end(), [](int d) { return d != 0; }));
}

int EditorModel::cellsOf(int region) const { return int(std::count(_groupMap.begin(), _groupMap.end(), region)); }

int EditorModel::unassignedCount() const {
    return int(std::count_if(_groupMap.begin(), _groupMap.end(), [](int g) { return g < 0 || g > 8; }));
}

// The cell that mirrors this one, or the cell itself without symmetry or on the axis. Cell 10 (row
// 1, column 1) pairs with 70 under rot180, 16 under mirrorH and 64 under mirrorV. Applying it
// twice gives the first cell back.
int EditorModel::partnerCell(int cell) const {
    const int row = cell / 9, col = cell % 9;
    switch (_sym) {
        case EditorSym::rot180: return 80 - cell;
        case EditorSym::mirrorH: return row * 9 + (8 - col);
        case EditorSym::mirrorV: return (8 - row) * 9 + col;
        case EditorSym::none: break;
    }
    return cell;
}

std::optional<QByteArray> EditorModel::sourceImage() const {
    // A picture attached in the editor wins over the one it was opened with, and the engine's scan
    // comes last.
    if (_attachedImage) return _attachedImage;
    if (_in.sourceImage) return _in.sourceImage;
    // The live game's last scan belongs to a puzzle read from a photo; a grid typed in
    // or imported as text has no picture of its own.
    if (_in.origin == PuzzleOrigin::camera && _engine && _engine->scanSource() && !_engine->scanSource()->isEmpty())
        return _engine->scanSource();
    return std::nullopt;
}

int EditorModel::paletteSize() const { return kPaletteSize; }

// Gives each region a palette index in four passes: find which regions touch, place the user's
// choices, copy those to symmetric partners, then fill the rest greedily. The order matters, since
// each pass works around the colours already set, and -1 marks a region still without one.
std::array<int, 9> EditorModel::computeColors() const {
    std::array<std::array<bool, 9>, 9> nb{};
    for (int cell = 0; cell < 81; ++cell) {
        const int g = _groupMap[size_t(cell)];
        if (g < 0 || g > 8) continue;
        auto touch = [&](int other) {
            const int h = _groupMap[size_t(other)];
            if (h < 0 || h > 8 || h == g) return;
            nb[size_t(g)][size_t(h)] = nb[size_t(h)][size_t(g)] = true;
        };
        // Looking right and down is enough, because `touch` records the pair both ways and so each
        // border is met once.
        if (cell % 9 < 8) touch(cell + 1);
        if (cell / 9 < 8) touch(cell + 9);
    }
    std::array<int, 9> colors;
    colors.fill(-1);
    std::array<bool, 9> overridden{};
    for (const auto& [id, index] : _colorOverrides) {
        if (id < 0 || id > 8) continue;
        colors[size_t(id)] = index;
        overridden[size_t(id)] = true;
    }
    auto neighbourHas = [&](int region, int color) {
        for (int o = 0; o < 9; ++o)
            if (nb[size_t(region)][size_t(o)] && colors[size_t(o)] == color) return true;
        return false;
    };
    // A coloured region passes its colour to its partner, if that has none and no neighbour of the
    // partner uses it. With region 2 set to colour 1, region 3 also gets 1 unless it touches a
    // region of colour 1, region 2 included.
    if (_sym != EditorSym::none) {
        for (int a = 0; a < 9; ++a) {
            const int p = partnerGroup(a);
            if (p == a || colors[size_t(a)] < 0 || colors[size_t(p)] >= 0 || overridden[size_t(p)]) continue;
            if (!neighbourHas(p, colors[size_t(a)])) colors[size_t(p)] = colors[size_t(a)];
        }
    }
    // Takes the lowest colour that no neighbour has so far: with neighbours on 0 and 1 the region
    // gets 2. If the neighbours use all four, it gets 0.
    for (int id = 0; id < 9; ++id) {
        if (colors[size_t(id)] != -1) continue;
        int pick = 0;
        for (int c = 0; c < paletteSize(); ++c)
            if (!neighbourHas(id, c)) {
                pick = c;
                break;
            } else if (c == paletteSize() - 1) {
                pick = 0;
            }
        colors[size_t(id)] = pick;
    }
    return colors;
}

// The colours of the regions sharing an edge with this one, sorted and without repeats. They come
// from `computeColors`, so automatic colours block a choice just as chosen ones do.
std::vector<int> EditorModel::forbiddenColorsFor(int region) const {
    std::vector<int> out;
    if (region < 0 || region > 8) return out;
    const auto colors = computeColors();
    for (int cell = 0; cell < 81; ++cell) {
        if (_groupMap[size_t(cell)] != region) continue;
        const int row = cell / 9, col = cell % 9;
        const int around[4][2] = {{row, col - 1}, {row, col + 1}, {row - 1, col}, {row + 1, col}};
        for (const auto& rc : around) {
            if (rc[0] < 0 || rc[0] > 8 || rc[1] < 0 || rc[1] > 8) continue;
            const int h = _groupMap[size_t(rc[0] * 9 + rc[1])];
            if (h < 0 || h > 8 || h == region) continue;
            const int c = colors[size_t(h)];
            if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Two rows of 81 characters and a summary line. An empty clue is a dot and an unassigned cell a
// dash; the spaces after "map" line the second row up with the first.
QString EditorModel::describeGrid() const {
    QString clues = QStringLiteral("clues "), map = QStringLiteral("map   ");
    for (int i = 0; i < 81; ++i) {
        const int d = _clues[size_t(i)];
        clues += d == 0 ? QChar(u'.') : QChar(char16_t(u'0' + d));
        const int g = _groupMap[size_t(i)];
        map += (g >= 0 && g <= 8) ? QChar(char16_t(u'0' + g)) : QChar(u'-');
    }
    const QString confirm = QStringLiteral("scan confirm: %1, %2, %3 clues")
                                .arg(irregular() ? QStringLiteral("irregular") : QStringLiteral("square"),
                                     _adjType == SudokuAdjType::xSudoku ? QStringLiteral("xSudoku")
                                                                        : QStringLiteral("normal"))
                                .arg(clueCount());
    return clues + u'\n' + map + u'\n' + confirm;
}

QString EditorModel::hint() const {
    // The mode matters only for an irregular grid; a square one gets a digit hint, with its own
    // wording for X.
    if (irregular()) {
        if (_mode == EditorMode::colors) return _texts.editableGridTapColor();
        if (_mode == EditorMode::regions)
            return _sym == EditorSym::none ? _texts.editableGridTapPaintRegion()
                                           : _texts.editableGridTapPaintRegionSym(editorSymName(_sym));
        return _texts.editableGridTapDigit();
    }
    return _adjType == SudokuAdjType::xSudoku ? _texts.editableGridTapDigitX() : _texts.editableGridTapDigit();
}

QString EditorModel::statusLine() const {
    if (irregular() && _mode == EditorMode::regions) {
        const int placed = 81 - unassignedCount();
        // The eraser has no region of its own: the line names the cells placed.
        if (_activeRegion < 0) return _texts.editableGridRegionCount(placed);
        return _texts.editableGridRegionStatus(regionSelector(_activeRegion), cellsOf(_activeRegion), placed);
    }
    return _texts.editableGridClueCount(clueCount());
}

// ---- undo ----

EditSnapshot EditorModel::snapshot() const { return {_clues, _groupMap}; }

// A snapshot holds clues and regions only, so mode, symmetry, map type and colour choices stay as
// they are. The error and the swept marks go, because they refer to the grid being replaced.
void EditorModel::restore(const EditSnapshot& s) {
    _clues = s.clues;
    _groupMap = s.groups;
    _error.reset();
    _swept.clear();
}

// Runs an edit and records the earlier state only if clues or regions really differ afterwards.
// Painting a cell with the region it already has therefore adds no undo step and keeps the redo
// steps. A real change drops them, since they lead on from a state that no longer follows.
template <typename F>
void EditorModel::mutate(F&& change) {
    const EditSnapshot before = snapshot();
    change();
    if (!(snapshot() == before)) {
        _undoStack.push_back(before);
        _redoStack.clear();
    }
}

void EditorModel::undo() {
    if (_undoStack.empty()) return;
    // The current state must be saved before `restore` overwrites it, or there would be nothing to
    // redo.
    _redoStack.push_back(snapshot());
    // Copied, not referenced, because `pop_back` destroys the stack's element before `restore`
    // reads it.
    const EditSnapshot s = _undoStack.back();
    _undoStack.pop_back();
    restore(s);
    emit changed();
}

void EditorModel::redo() {
    if (_redoStack.empty()) return;
    _undoStack.push_back(snapshot());
    const EditSnapshot s = _redoStack.back();
    _redoStack.pop_back();
    restore(s);
    emit changed();
}

// ---- editing ----

void EditorModel::setDigit(int digit) {
    // Needs a selected cell; digit 0 empties it.
    if (_selectedCell < 0 || _selectedCell > 80 || digit < 0 || digit > 9) return;
    mutate([&] {
        _clues[size_t(_selectedCell)] = digit;
        _error.reset();
    });
    emit changed();
}

// Clears a cell's region and its partner's. The caller must have checked the range and must take
// care of the undo step and the signal, as for `paintCell`.
void EditorModel::eraseCell(int cell) {
    _error.reset();
    _groupMap[size_t(cell)] = -1;
    if (_sym != EditorSym::none) _groupMap[size_t(partnerCell(cell))] = -1;
}

void EditorModel::paintCell(int cell) {
    if (_activeRegion < 0) {
        eraseCell(cell);
        return;
    }
    _error.reset();
    if (_sym == EditorSym::none) {
        _groupMap[size_t(cell)] = _activeRegion;
        return;
    }
    const int p = partnerCell(cell);
    // A cell on the axis is its own partner, so its region must be its own partner as well. Only 8
    // is: region 2 would ask for 2 and 3 in the same cell. Other brushes leave the cell alone and
    // set the message.
    if (p == cell) {
        if (_activeRegion == 8) _groupMap[size_t(cell)] = 8;
        else _error = _texts.editableGridCentreLine();
        return;
    }
    // The partner cell gets the partner region, not the same one. Under rot180, brush 2 on cell 10
    // puts 2 there and 3 in cell 70; brush 8 puts 8 in both.
    _groupMap[size_t(cell)] = _activeRegion;
    _groupMap[size_t(p)] = partnerGroup(_activeRegion);
}

bool EditorModel::tapCell(int cell, bool mousePointer) {
    if (cell < 0 || cell > 80) return false;
    if (irregular() && _mode == EditorMode::colors) {
        const int g = _groupMap[size_t(cell)];
        // Tapping an unassigned cell leaves no region chosen, and `pickColor` then does nothing.
        _colorRegion = (g >= 0 && g <= 8) ? g : -1;
        emit changed();
        return false;
    }
    if (irregular() && _mode == EditorMode::regions) {
        mutate([&] { paintCell(cell); });
        emit changed();
        return false;
    }
    _selectedCell = cell;
    // Stays set from the first mouse tap in digits mode; a later touch does not clear it.
    if (mousePointer) _pointerInput = true;
    emit changed();
    return mousePointer;
}

void EditorModel::secondaryTapCell(int cell) {
    if (cell < 0 || cell > 80) return;
    if (irregular() && _mode == EditorMode::colors) return;
    if (irregular() && _mode == EditorMode::regions) {
        mutate([&] { eraseCell(cell); });
        emit changed();
        return;
    }
    // The selection must move first, because `setDigit` acts on the selected cell.
    _selectedCell = cell;
    setDigit(0);
    emit changed();
}

void EditorModel::paintCellPan(int cell) {
    if (cell < 0 || cell > 80 || !(irregular() && _mode == EditorMode::regions)) return;
    // The first cell of a drag saves the grid before anything is painted. Later cells are painted
    // without `mutate`, so the stroke is undone in one step and not cell by cell.
    if (!_painting) {
        _painting = true;
        _strokeStart = snapshot();
    }
    paintCell(cell);
    emit changed();
}

void EditorModel::paintPanEnd() {
    if (!_painting) return;
    _painting = false;
    const auto start = _strokeStart;
    _strokeStart.reset();
    // A stroke that left the grid as it was adds no undo step. Without a stroke in progress the
    // call has returned above, so ending twice is harmless.
    if (start && !(*start == snapshot())) {
        _undoStack.push_back(*start);
        _redoStack.clear();
    }
    emit changed();
}

void EditorModel::sweepStart(int cell) {
    if (cell < 0 || cell > 80) return;
    // Colours mode has nothing for a sweep to erase.
    if (irregular() && _mode == EditorMode::colors) return;
    _sweeping = true;
    _swept = {cell};
    emit changed();
}

void EditorModel::sweepExtend(int cell) {
    if (!_sweeping || cell < 0 || cell > 80) return;
    // A cell is marked once, in the order first reached; moving back over it does not unmark it.
    if (std::find(_swept.begin(), _swept.end(), cell) != _swept.end()) return;
    _swept.push_back(cell);
    emit changed();
}

std::vector<int> EditorModel::sweepEnd() {
    if (!_sweeping) return {};
    _sweeping = false;
    std::vector<int> cells = _swept;
    // The marks are kept so the cells stay visible while the user is asked; `finishSweep` removes
    // them.
    if (cells.size() >= 2) return cells;
    _swept.clear();
    if (cells.size() == 1) secondaryTapCell(cells.front());
    emit changed();
    return {};
}

void EditorModel::finishSweep(const std::vector<int>& cells, bool erase) {
    // The marks go whether or not the user chose to erase.
    _swept.clear();
    if (erase) {
        // One `mutate` for the whole list makes the sweep a single undo step. In regions mode it
        // clears regions and their partners; otherwise it empties clues and leaves regions alone.
        mutate([&] {
            _error.reset();
            const bool regions = irregular() && _mode == EditorMode::regions;
            for (int cell : cells) {
                if (cell < 0 || cell > 80) continue;
                if (regions) {
                    _groupMap[size_t(cell)] = -1;
                    if (_sym != EditorSym::none) _groupMap[size_t(partnerCell(cell))] = -1;
                } else {
                    _clues[size_t(cell)] = 0;
                }
            }
        });
    }
    emit changed();
}

void EditorModel::setMode(EditorMode mode) {
    // Selection and colour region belong to the mode being left. Clearing them means a digit or
    // colour does nothing until a cell is tapped again.
    _mode = mode;
    _selectedCell = -1;
    _colorRegion = -1;
    emit changed();
}

void EditorModel::setSym(EditorSym sym) {
    // Cells already painted are not changed; the symmetry applies to later painting and erasing.
    _sym = sym;
    _error.reset();
    emit changed();
}

void EditorModel::setBrush(int region) {
    _activeRegion = (region >= 0 && region <= 8) ? region : -1;
    emit changed();
}

void EditorModel::loadBoxes() {
    // Replaces the regions but not the map type: an irregular grid stays irregular and can be
    // reshaped from the boxes.
    mutate([&] {
        _groupMap = boxes();
        _error.reset();
    });
    emit changed();
}

void EditorModel::clearRegions() {
    mutate([&] {
        _groupMap.fill(-1);
        // The colour choices were made for regions that no longer have cells.
        _colorOverrides.clear();
        _error.reset();
    });
    emit changed();
}

// Switches between a square and an irregular grid without `mutate`, so the switch itself is no
// undo step. Turning it on starts from an empty map in regions mode. Turning it off brings back
// the boxes and drops symmetry and mode, which only matter for irregular grids.
void EditorModel::setIrregular(bool on) {
    _error.reset();
    _colorOverrides.clear();
    if (on) {
        _mapType = SudokuMapType::irregular;
        _groupMap.fill(-1);
        _mode = EditorMode::regions;
        _selectedCell = -1;
    } else {
        _mapType = SudokuMapType::square;
        _groupMap = boxes();
        _sym = EditorSym::none;
        _mode = EditorMode::digits;
    }
    emit changed();
}

void EditorModel::setX(bool on) {
    _adjType = on ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
    _error.reset();
    emit changed();
}

void EditorModel::pickColor(int index) {
    if (_colorRegion < 0 || index < 0 || index >= paletteSize()) return;
    // A colour used by a touching region is refused silently, which keeps a choice from matching
    // its neighbours.
    const auto forbidden = forbiddenColorsFor(_colorRegion);
    if (std::find(forbidden.begin(), forbidden.end(), index) != forbidden.end()) return;
    // Replaces an earlier choice in place, so the list holds one entry per region.
    for (auto& [id, c] : _colorOverrides)
        if (id == _colorRegion) {
            c = index;
            emit changed();
            return;
        }
    _colorOverrides.emplace_back(_colorRegion, index);
    emit changed();
}

void EditorModel::attachImage(const QByteArray& bytes) {
    // Empty data is ignored and an earlier attached picture stays.
    if (bytes.isEmpty()) return;
    _attachedImage = bytes;
    emit changed();
}

void EditorModel::setBusy(bool on) {
    _busy = on;
    emit changed();
}

void EditorModel::setError(std::optional<QString> error) {
    _error = std::move(error);
    emit changed();
}

// ---- adding ----

bool EditorModel::isConnected(int id) const {
    // Flood fill from the region's first cell: the region is one piece if the fill reaches as many
    // cells as the region has. An empty region counts as not connected.
    std::vector<int> cells;
    for (int i = 0; i < 81; ++i)
        if (_groupMap[size_t(i)] == id) cells.push_back(i);
    if (cells.empty()) return false;
    std::array<bool, 81> seen{};
    std::vector<int> stack{cells.front()};
    seen[size_t(cells.front())] = true;
    size_t reached = 0;
    while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        ++reached;
        const int row = c / 9, col = c % 9;
        // Edges only; cells meeting at a corner do not connect.
        const int around[4][2] = {{row, col - 1}, {row, col + 1}, {row - 1, col}, {row + 1, col}};
        for (const auto& rc : around) {
            if (rc[0] < 0 || rc[0] > 8 || rc[1] < 0 || rc[1] > 8) continue;
            const int n = rc[0] * 9 + rc[1];
            if (seen[size_t(n)] || _groupMap[size_t(n)] != id) continue;
            // Marked when pushed, not when popped. Otherwise a cell with two reached neighbours
            // could be stacked twice and `reached` would count too many.
            seen[size_t(n)] = true;
            stack.push_back(n);
        }
    }
    return reached == cells.size();
}

std::optional<QString> EditorModel::validateRegions() const {
    // Reports the first problem found, or nothing. Three free cells give the message for 78 placed
    // cells; after that come regions without exactly nine cells, then regions in several pieces.
    // Messages number regions from one.
    const int unassigned = unassignedCount();
    if (unassigned > 0) return _texts.editableGridRegionCount(81 - unassigned);
    for (int id = 0; id < 9; ++id)
        if (const int n = cellsOf(id); n != 9) return _texts.editableGridRegionSize(id + 1, n);
    for (int id = 0; id < 9; ++id)
        if (!isConnected(id)) return _texts.editableGridRegionNotConnected(id + 1);
    return std::nullopt;
}

std::variant<ParsedPuzzle, QString> EditorModel::puzzleToAdd() const {
    if (irregular())
        if (auto problem = validateRegions()) return *problem;
    // A plain square grid needs 17 clues; an X or irregular one needs 8. Twelve clues are enough
    // for an X grid and refused for a plain one.
    const int minimum = (!irregular() && _adjType == SudokuAdjType::normal) ? 17 : 8;
    if (clueCount() < minimum) return _texts.editableGridMinClues(minimum, clueCount());
    ParsedPuzzle parsed;
    parsed.clues = _clues;
    // A square map is always the boxes, whatever an undo left in the regions.
    parsed.groupMap = irregular() ? _groupMap : boxes();
    parsed.mapType = _mapType;
    parsed.adjType = _adjType;
    parsed.format = _in.origin == PuzzleOrigin::camera ? QStringLiteral("camera") : QStringLiteral("manual");
    return parsed;
}

std::variant<SavedGame, QString> EditorModel::gameFrom(const ImportResult& result) const {
    // The checks run in order: a refusal first, then a missing difficulty, and last a game that
    // could not be built. Each gives its own message.
    if (result.refusal) return importRefusalLabel(_texts, *result.refusal);
    if (!result.difficulty) return _texts.editableGridCouldNotValidate();
    // Text the grid came from is kept as it was given, even after edits; without it the current
    // clues are written out.
    const QString raw = _in.sourceText ? *_in.sourceText : cluesToString(_clues);
    std::optional<std::array<int, 9>> colors;
    // Square grids carry no region colours.
    if (irregular()) colors = computeColors();
    auto game = buildImportedGame(result, _in.origin, raw, colors);
    if (!game) return _texts.editableGridCouldNotBuild();
    return *game;
}

// The grid editor's data and every editing rule, kept apart from its widgets:
// clues, region map, symmetry painting, undo per stroke, sweeps, region
// colours, validation and the puzzle that goes to the album.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "import/ParsedPuzzle.h"
#include "puzzle/PuzzleTypes.h"
#include "storage/PuzzleOrigin.h"
#include "storage/SavedGame.h"

class AppLocalizations;
class PuzzleEngine;
struct ImportResult;

enum class EditorSym : int { none, rot180, mirrorH, mirrorV };
enum class EditorMode : int { digits, regions, colors };

// The select key of a symmetry in the painting hint ("none", "rot180", ...).
QString editorSymName(EditorSym sym);

struct EditSnapshot {
    std::array<int, 81> clues{};
    std::array<int, 81> groups{};
    bool operator==(const EditSnapshot&) const = default;
};

struct EditorInputs {
    std::array<int, 81> clues{};
    SudokuAdjType adjType = SudokuAdjType::normal;
    PuzzleOrigin origin = PuzzleOrigin::imported;
    std::optional<QString> title;
    std::optional<QString> sourceText;
    std::optional<QByteArray> sourceImage;
    std::optional<std::vector<int>> groups;
};

class EditorModel : public QObject {
    Q_OBJECT
public:
    // `engine` may be null (no live game): then no grid-text override and no
    // scan picture.
    EditorModel(EditorInputs inputs, const AppLocalizations& texts, PuzzleEngine* engine = nullptr,
                QObject* parent = nullptr);
    ~EditorModel() override;

    static const std::array<int, 81>& boxes();
    static bool sameRegions(std::span<const int> a, std::span<const int> b);
    static int partnerGroup(int id) { return id == 8 ? 8 : (id ^ 1); }
    static QString regionSelector(int id);

    // ---- state ----
    const EditorInputs& inputs() const { return _in; }
    const std::array<int, 81>& clues() const { return _clues; }
    const std::array<int, 81>& groupMap() const { return _groupMap; }
    SudokuAdjType adjType() const { return _adjType; }
    SudokuMapType mapType() const { return _mapType; }
    bool irregular() const { return _mapType == SudokuMapType::irregular; }
    EditorSym sym() const { return _sym; }
    EditorMode mode() const { return _mode; }
    int selectedCell() const { return _selectedCell; }
    bool canUndo() const { return !_undoStack.empty(); }
    bool canRedo() const { return !_redoStack.empty(); }
    int undoDepth() const { return int(_undoStack.size()); }
    bool painting() const { return _painting; }
    const std::vector<int>& swept() const { return _swept; }
    bool sweeping() const { return _sweeping; }
    bool pointerInput() const { return _pointerInput; }
    int activeRegion() const { return _activeRegion; }
    int colorRegion() const { return _colorRegion; }
    const std::optional<QString>& error() const { return _error; }
    bool busy() const { return _busy; }

    int clueCount() const;
    int cellsOf(int region) const;
    int unassignedCount() const;
    int partnerCell(int cell) const;
    std::optional<QByteArray> sourceImage() const;
    std::array<int, 9> computeColors() const;
    std::vector<int> forbiddenColorsFor(int region) const;
    QString describeGrid() const;
    QString hint() const;
    QString statusLine() const;

    // ---- operations ----
    void setDigit(int digit);
    // A primary tap; true when the popup keypad should open (a mouse or
    // trackpad tap in digits mode).
    bool tapCell(int cell, bool mousePointer);
    void secondaryTapCell(int cell);
    void paintCellPan(int cell);
    void paintPanEnd();
    void sweepStart(int cell);
    void sweepExtend(int cell);
    // Ends a sweep: the marked cells when two or more are to be offered for
    // erasing (they stay marked until `finishSweep`); a one-cell sweep acts as
    // a secondary tap at once and gives an empty list.
    std::vector<int> sweepEnd();
    void finishSweep(const std::vector<int>& cells, bool erase);
    void setMode(EditorMode mode);
    void setSym(EditorSym sym);
    void setBrush(int region);  // -1 the eraser
    void loadBoxes();
    void clearRegions();
    void setIrregular(bool on);
    void setX(bool on);
    void pickColor(int index);
    void undo();
    void redo();
    void attachImage(const QByteArray& bytes);
    void setBusy(bool on);
    void setError(std::optional<QString> error);

    // ---- adding ----
    std::optional<QString> validateRegions() const;
    // The puzzle to classify, or the message that stops the adding.
    std::variant<ParsedPuzzle, QString> puzzleToAdd() const;
    // The album game from a classification, or the message that stops it.
    std::variant<SavedGame, QString> gameFrom(const ImportResult& result) const;

signals:
    void changed();

private:
    EditSnapshot snapshot() const;
    void restore(const EditSnapshot& s);
    template <typename F>
    void mutate(F&& change);
    void paintCell(int cell);
    void eraseCell(int cell);
    bool isConnected(int id) const;
    int paletteSize() const;

    EditorInputs _in;
    const AppLocalizations& _texts;
    QPointer<PuzzleEngine> _engine;
    std::array<int, 81> _clues{};
    std::array<int, 81> _groupMap{};
    SudokuAdjType _adjType;
    SudokuMapType _mapType = SudokuMapType::square;
    EditorSym _sym = EditorSym::none;
    EditorMode _mode = EditorMode::digits;
    int _selectedCell = -1;
    std::vector<EditSnapshot> _undoStack, _redoStack;
    bool _painting = false;
    std::optional<EditSnapshot> _strokeStart;
    std::vector<int> _swept;
    bool _sweeping = false;
    bool _pointerInput = false;
    std::optional<QByteArray> _attachedImage;
    int _activeRegion = 0;
    int _colorRegion = -1;
    std::vector<std::pair<int, int>> _colorOverrides;  // region id -> palette index
    std::optional<QString> _error;
    bool _busy = false;
};

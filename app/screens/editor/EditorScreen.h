// The grid editor: enter or correct a puzzle by hand (clues, a square or
// painted irregular map, region colours, the X variant) and add it to the
// album. The rules live in EditorModel; this screen lays out its controls.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "screens/editor/EditorModel.h"
#include "widgets/PageStack.h"

class AppBar;
class QBoxLayout;
class AppContext;
class EditorGridView;
class EditorToggle;
class PaletteButton;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class SourcePanel;

class EditorScreen : public QWidget, public LeaveGuard {
    Q_OBJECT
public:
    EditorScreen(AppContext& context, EditorInputs inputs, PuzzleEngine* engine = nullptr, QWidget* parent = nullptr);
    ~EditorScreen() override;

    EditorModel& model() { return *_model; }
    EditorGridView* grid() const { return _grid; }
    QMenu* openMenu() const { return _menu; }

    // Picks a picture for the panel; by default the clipboard's image, else a
    // file chooser. Tests put their own.
    using ImageSource = std::function<std::optional<QByteArray>()>;
    void setImageSource(ImageSource source) { _imageSource = std::move(source); }

    // Adding to the album; the result arrives through the event loop.
    void addToAlbum();

    // Entered work that leaving would throw away: asks to keep editing or discard.
    bool holdsUnsavedWork() const override;
    void confirmLeave(std::function<void()> leave) override;

signals:
    // Adding ended: the new game's uuid, or empty when it stopped.
    void addFinished(const QString& uuid);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void sync();
    void placeGridArea();
    bool toolsFitBeside(bool regions, bool colours) const;
    void openPopupKeypad(QPoint globalPos);
    void openSweepMenu(std::vector<int> cells, QPoint globalPos);
    void attachSource();
    void showSourcePage();
    void finishAdd(const ImportResult& result);

    AppContext& _context;
    std::unique_ptr<EditorModel> _model;
    ImageSource _imageSource;

    AppBar* _bar = nullptr;
    QLabel* _title = nullptr;
    QToolButton* _attach = nullptr;
    QToolButton* _undo = nullptr;
    QToolButton* _redo = nullptr;
    EditorToggle* _irregularToggle = nullptr;
    EditorToggle* _xToggle = nullptr;
    QWidget* _toggleStrip = nullptr;
    QWidget* _barToggles = nullptr;
    QWidget* _modeBar = nullptr;
    std::array<QPushButton*, 3> _modeButtons{};
    QWidget* _symBar = nullptr;
    QComboBox* _symBox = nullptr;
    QLabel* _hint = nullptr;
    QBoxLayout* _work = nullptr;
    QWidget* _tools = nullptr;
    QWidget* _statusRow = nullptr;
    QWidget* _gridArea = nullptr;
    EditorGridView* _grid = nullptr;
    SourcePanel* _source = nullptr;
    QWidget* _errorRow = nullptr;
    QLabel* _errorIcon = nullptr;
    QLabel* _errorText = nullptr;
    QWidget* _regionPalette = nullptr;
    std::array<PaletteButton*, 10> _chips{};
    QWidget* _colorPalette = nullptr;
    QLabel* _colorHeading = nullptr;
    std::array<PaletteButton*, 4> _swatches{};
    QWidget* _keypad = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _add = nullptr;
    QPointer<QMenu> _menu;
    bool _syncing = false;
    bool _added = false;
    int _chipsPerRow = 0;
    bool _toolsBeside = false;
    bool _popupUsed = false;  // a digit was picked from the popup keypad
};

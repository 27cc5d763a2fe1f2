/*
 * Builds the puzzle editor's page once and from then on refreshes it as a whole. build() creates
 * the widgets and connects them to EditorModel calls or to methods here, and sync() carries the
 * model's state, the theme colours and the translated texts back into the widgets. Model, palette
 * and language changes and resizes all end in sync(), so handlers change the model and leave the
 * widgets alone. The popup keypad and the sweep menu share _menu, so one is open at a time. Adding
 * to the album runs from addToAlbum() through a background check to finishAdd(), which saves the
 * game and leaves the editor.
 */
#include "screens/editor/EditorScreen.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QtConcurrent>

#include "import/PuzzleImporter.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocalizationHolder.h"
#include "screens/editor/EditorGridView.h"
#include "screens/editor/EditorParts.h"
#include "screens/photo/CropGeometry.h"
#include "services/AppContext.h"
#include "services/PuzzleLabels.h"
#include "storage/AlbumSession.h"
#include "storage/SavedGameStore.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/FittedTitle.h"
#include "widgets/MessageHost.h"
#include "widgets/PageStack.h"
#include "util/WorkPools.h"
#include "widgets/ConfirmSheet.h"
#include "services/FailureMessage.h"
#include "widgets/ImageFilePicker.h"

namespace {

constexpr int kWideBar = 600;     // switches in the app bar from this width
// The comparison is strict both in placeGridArea() and in toolsFitBeside(), so an area exactly 700
// wide still stacks the picture above the grid. The two must agree, or the tools are placed for a
// layout that is not used.
constexpr int kSideBySide = 700;  // picture beside the grid above this width

// HexArgb writes #AARRGGBB, so a translucent theme colour keeps its alpha inside a style sheet.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }

// Walks up from the parent, so w itself is not considered. The result is null for a null w or a
// screen outside a stack, and callers have to test it.
PageStack* nearestStack(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* s = qobject_cast<PageStack*>(p)) return s;
    return nullptr;
}

// A picture on the clipboard wins over the file dialog, which then does not open at all. An empty
// or undecodable clipboard picture, or a failed encoding, falls through to the dialog.
std::optional<QByteArray> defaultImageSource(QWidget* parent, const QString& filterLabel) {
    if (const QMimeData* mime = QApplication::clipboard()->mimeData(); mime && mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            // The clipboard hands over pixels while the model takes encoded bytes, hence the PNG
            // written to memory.
            if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") && !png.isEmpty()) return png;
        }
    }
    return pickImageFile(parent, filterLabel);
}

}  // namespace

// The context is kept by reference and has to outlive the screen. The signals are connected only
// after build(), because sync() uses the widgets without null checks, and the closing sync() fills
// in the texts and colours that build() leaves out.
EditorScreen::EditorScreen(AppContext& context, EditorInputs inputs, PuzzleEngine* engine, QWidget* parent)
    : QWidget(parent), _context(context),
      _model(std::make_unique<EditorModel>(std::move(inputs), context.texts(), engine)) {
    setObjectName(QStringLiteral("editorScreen"));
    build();
    connect(_model.get(), &EditorModel::changed, this, &EditorScreen::sync);
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &EditorScreen::sync);
    connect(&context.localization(), &LocalizationHolder::changed, this, &EditorScreen::sync);
    sync();
}

EditorScreen::~EditorScreen() {
    // The children read the model: they go before it does.
    if (_menu) delete _menu.data();
    // C++ destroys the members, _model among them, before the QWidget base deletes its children.
    // Without this line the grid view would still hold a reference to a model that is gone.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Runs once, from the constructor. The order of the column's addWidget calls is the order on
// screen from top to bottom. Several object names are more than labels: sync() finds symLabel,
// boxesButton, clearButton and keyErase by name, so a rename has to be made in both places.
void EditorScreen::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // App bar: back, title, picture, undo, redo and (when wide) the two switches.
    _bar = new AppBar(this);
    auto* back = AppBar::iconButton(QStringLiteral("arrow_back"), QString());
    back->setObjectName(QStringLiteral("editorBack"));
    // Esc and Alt+Left go back too; the button leaves the keyboard focus to the page.
    back->setFocusPolicy(Qt::NoFocus);
    // The stack is looked up at the click, not here, since the screen need not be inside one yet
    // while it is being built.
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (auto* stack = nearestStack(this)) stack->back();
    });
    _bar->setLeading(back);
    _title = new FittedTitle;
    _title->setObjectName(QStringLiteral("editorTitle"));
    QFont tf = _title->font();
    tf.setPixelSize(20);
    _title->setFont(tf);
    _bar->setTitleWidget(_title);
    _attach = AppBar::iconButton(QStringLiteral("image"), QString());
    _undo = AppBar::iconButton(QStringLiteral("undo"), QString());
    _redo = AppBar::iconButton(QStringLiteral("redo"), QString());
    _attach->setObjectName(QStringLiteral("editorAttach"));
    _undo->setObjectName(QStringLiteral("editorUndo"));
    _redo->setObjectName(QStringLiteral("editorRedo"));
    _bar->addAction(_attach);
    _bar->addAction(_undo);
    _bar->addAction(_redo);
    connect(_attach, &QAbstractButton::clicked, this, &EditorScreen::attachSource);
    connect(_undo, &QAbstractButton::clicked, _model.get(), &EditorModel::undo);
    connect(_redo, &QAbstractButton::clicked, _model.get(), &EditorModel::redo);

    _irregularToggle = new EditorToggle(QString());
    _irregularToggle->setObjectName(QStringLiteral("irregularToggle"));
    _xToggle = new EditorToggle(QString());
    _xToggle->setObjectName(QStringLiteral("xToggle"));
    // White suits both places where the switches can stand, since sync() paints the strip under
    // the bar in the app bar's colour too.
    for (EditorToggle* t : {_irregularToggle, _xToggle}) {
        QPalette pal = t->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        t->setPalette(pal);
    }
    // Connected to clicked and not toggled: setChecked() in sync() emits toggled but not clicked,
    // so refreshing the switch does not write back to the model.
    connect(_irregularToggle, &QAbstractButton::clicked, this, [this](bool on) { _model->setIrregular(on); });
    connect(_xToggle, &QAbstractButton::clicked, this, [this](bool on) { _model->setX(on); });
    // The two holders start without switches. sync() puts the pair into this one or into the strip
    // below, depending on the width, and that also gives the switches their first parent.
    _barToggles = new QWidget;
    auto* barRow = new QHBoxLayout(_barToggles);
    barRow->setContentsMargins(8, 0, 4, 0);
    barRow->setSpacing(12);
    _bar->addAction(_barToggles);
    column->addWidget(_bar);

    _toggleStrip = new QWidget(this);
    _toggleStrip->setObjectName(QStringLiteral("toggleStrip"));
    _toggleStrip->setFixedHeight(48);
    _toggleStrip->setAutoFillBackground(true);
    auto* stripRow = new QHBoxLayout(_toggleStrip);
    stripRow->setContentsMargins(8, 0, 12, 0);
    stripRow->setSpacing(16);
    // The stretch goes in first, so switches appended later by sync() end up at the right edge.
    stripRow->addStretch(1);
    column->addWidget(_toggleStrip);

    // Mode bar.
    _modeBar = new QWidget(this);
    auto* modeRow = new QHBoxLayout(_modeBar);
    modeRow->setContentsMargins(12, 8, 12, 0);
    modeRow->setSpacing(0);
    // A button group is exclusive by default, so one mode at a time is checked.
    auto* modes = new QButtonGroup(_modeBar);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(_modeBar);
        b->setCheckable(true);
        b->setObjectName(QStringLiteral("mode%1").arg(i));
        b->setMinimumHeight(36);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        modes->addButton(b, i);
        modeRow->addWidget(b);
        _modeButtons[size_t(i)] = b;
        // The button index is cast straight to EditorMode, and sync() compares it the same way. A
        // change in the order of the enum therefore needs the same change in the button texts and
        // icons.
        connect(b, &QAbstractButton::clicked, this, [this, i] { _model->setMode(static_cast<EditorMode>(i)); });
    }
    column->addWidget(_modeBar);

    // Symmetry bar.
    _symBar = new QWidget(this);
    auto* symRow = new QHBoxLayout(_symBar);
    symRow->setContentsMargins(12, 4, 8, 0);
    auto* symLabel = new QLabel(_symBar);
    symLabel->setObjectName(QStringLiteral("symLabel"));
    symRow->addWidget(symLabel);
    _symBox = new QComboBox(_symBar);
    _symBox->setObjectName(QStringLiteral("symBox"));
    // Items are added without text, which sync() sets in the current language. Their positions
    // have to follow the order of EditorSym, since the index is cast to it in both directions.
    for (int i = 0; i < 4; ++i) _symBox->addItem(QString(), i);
    symRow->addWidget(_symBox);
    symRow->addStretch(1);
    auto* boxesButton = new QPushButton(_symBar);
    boxesButton->setObjectName(QStringLiteral("boxesButton"));
    boxesButton->setFlat(true);
    auto* clearButton = new QPushButton(_symBar);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    clearButton->setFlat(true);
    symRow->addWidget(boxesButton);
    symRow->addWidget(clearButton);
    // activated fires for a choice by the user only, so setCurrentIndex() in sync() does not come
    // back here as a new choice.
    connect(_symBox, &QComboBox::activated, this, [this](int index) {
        // Keeps an index outside the four items from being cast to an enum value that does not
        // exist.
        if (index < 0 || index > 3) return;
        _model->setSym(static_cast<EditorSym>(index));
    });
    connect(boxesButton, &QAbstractButton::clicked, _model.get(), &EditorModel::loadBoxes);
    connect(clearButton, &QAbstractButton::clicked, _model.get(), &EditorModel::clearRegions);
    column->addWidget(_symBar);

    _hint = new QLabel(this);
    _hint->setObjectName(QStringLiteral("editorHint"));
    _hint->setWordWrap(true);
    _hint->setAlignment(Qt::AlignCenter);
    _hint->setContentsMargins(12, 6, 12, 6);
    column->addWidget(_hint);

    // Grid area: the grid, with the picture panel beside or above it.
    _gridArea = new QWidget(this);
    _gridArea->setObjectName(QStringLiteral("gridArea"));
    _gridArea->setMinimumHeight(120);
    // The grid and the picture panel have no layout. placeGridArea() sets their geometry by hand,
    // which is why this widget's resize events are watched through the event filter installed
    // below.
    _grid = new EditorGridView(*_model, _gridArea);
    _source = new SourcePanel(_gridArea);
    connect(_source, &SourcePanel::attachRequested, this, &EditorScreen::attachSource);
    connect(_source, &SourcePanel::openRequested, this, &EditorScreen::showSourcePage);
    connect(_grid, &EditorGridView::popupKeypadRequested, this, &EditorScreen::openPopupKeypad);
    connect(_grid, &EditorGridView::sweepMenuRequested, this, &EditorScreen::openSweepMenu);
    _gridArea->installEventFilter(this);
    // The grid with its tools (palettes, keypad) under it, or beside it where the
    // window is too short for both one above the other.
    _work = new QBoxLayout(QBoxLayout::TopToBottom);
    _work->setSpacing(0);
    // The stretch of 1 gives the grid area all the room the tools leave. A plain QBoxLayout is
    // used because sync() can turn its direction without rebuilding anything.
    _work->addWidget(_gridArea, 1);
    _tools = new QWidget(this);
    _tools->setObjectName(QStringLiteral("editorTools"));
    auto* toolColumn = new QVBoxLayout(_tools);
    toolColumn->setContentsMargins(0, 0, 0, 0);
    toolColumn->setSpacing(0);
    _work->addWidget(_tools);
    column->addLayout(_work, 1);

    _errorRow = new QWidget(this);
    auto* errorLine = new QHBoxLayout(_errorRow);
    errorLine->setContentsMargins(12, 4, 12, 4);
    errorLine->setSpacing(6);
    _errorIcon = new QLabel(_errorRow);
    _errorIcon->setFixedSize(18, 18);
    _errorText = new QLabel(_errorRow);
    _errorText->setObjectName(QStringLiteral("editorError"));
    _errorText->setWordWrap(true);
    // The verdict on the puzzle stands right above the add button it holds back.
    _errorText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    errorLine->addWidget(_errorText, 1);
    errorLine->addWidget(_errorIcon);
    // An error line comes and goes while digits are typed: its room stays.
    QSizePolicy errorPolicy = _errorRow->sizePolicy();
    errorPolicy.setRetainSizeWhenHidden(true);
    _errorRow->setSizePolicy(errorPolicy);

    // Region palette: nine chips and the eraser.
    _regionPalette = new QWidget(this);
    auto* chipGrid = new QGridLayout(_regionPalette);
    chipGrid->setContentsMargins(8, 6, 8, 6);
    chipGrid->setSpacing(6);
    // Buttons 0 to 8 choose a region and button 9 sends -1, the value sync() compares with
    // activeRegion() to highlight the eraser. The chips are not laid out here: sync() places them
    // once it knows how many fit in a row.
    for (int i = 0; i < 10; ++i) {
        auto* chip = new PaletteButton(QSize(54, 44), _regionPalette);
        chip->setObjectName(i < 9 ? QStringLiteral("chip%1").arg(i) : QStringLiteral("chipEraser"));
        _chips[size_t(i)] = chip;
        connect(chip, &QAbstractButton::clicked, this, [this, i] { _model->setBrush(i < 9 ? i : -1); });
    }
    // This stretch and the one after the keypad centre the visible tool vertically when the tools
    // stand beside the grid.
    toolColumn->addStretch(1);
    toolColumn->addWidget(_regionPalette, 0, Qt::AlignHCenter);

    // Colour palette: heading and one swatch per palette colour.
    _colorPalette = new QWidget(this);
    auto* colourColumn = new QVBoxLayout(_colorPalette);
    colourColumn->setContentsMargins(8, 6, 8, 6);
    _colorHeading = new QLabel(_colorPalette);
    _colorHeading->setObjectName(QStringLiteral("colorHeading"));
    _colorHeading->setAlignment(Qt::AlignCenter);
    colourColumn->addWidget(_colorHeading);
    auto* swatchRow = new QHBoxLayout;
    swatchRow->addStretch(1);
    // The swatch number is the colour number: pickColor(), computeColors() and the forbidden list
    // in sync() are all matched against the same 0 to 3.
    for (int i = 0; i < 4; ++i) {
        auto* s = new PaletteButton(QSize(48, 40), _colorPalette);
        s->setObjectName(QStringLiteral("swatch%1").arg(i));
        _swatches[size_t(i)] = s;
        swatchRow->addWidget(s);
        connect(s, &QAbstractButton::clicked, this, [this, i] { _model->pickColor(i); });
    }
    swatchRow->addStretch(1);
    colourColumn->addLayout(swatchRow);
    toolColumn->addWidget(_colorPalette);

    // Keypad: 1..9 in three rows and a wide Erase key.
    _keypad = new QWidget(this);
    _keypad->setObjectName(QStringLiteral("editorKeypad"));
    auto* keys = new QGridLayout(_keypad);
    keys->setContentsMargins(8, 6, 8, 6);
    keys->setHorizontalSpacing(8);
    keys->setVerticalSpacing(6);
    // The tenth pass makes the Erase key, which sends digit 0. Digits fill rows of three: 5 lands
    // in row (5 - 1) / 3 = 1, column (5 - 1) % 3 = 1, the centre. Erase spans the row below, and
    // its width of 172 is three keys of 52 plus two gaps of 8.
    for (int d = 1; d <= 10; ++d) {
        auto* key = new QPushButton(_keypad);
        key->setObjectName(d <= 9 ? QStringLiteral("key%1").arg(d) : QStringLiteral("keyErase"));
        key->setFixedSize(d <= 9 ? QSize(52, 44) : QSize(172, 44));
        if (d <= 9) key->setText(QString::number(d));
        const int digit = d <= 9 ? d : 0;
        connect(key, &QAbstractButton::clicked, this, [this, digit] { _model->setDigit(digit); });
        if (d <= 9) keys->addWidget(key, (d - 1) / 3, (d - 1) % 3, Qt::AlignCenter);
        else keys->addWidget(key, 3, 0, 1, 3, Qt::AlignCenter);
    }
    toolColumn->addWidget(_keypad, 0, Qt::AlignHCenter);
    toolColumn->addStretch(1);
    column->addWidget(_errorRow);

    // Status row.
    auto* statusRow = new QWidget(this);
    _statusRow = statusRow;
    auto* statusLine = new QHBoxLayout(statusRow);
    statusLine->setContentsMargins(12, 6, 12, 10);
    _status = new QLabel(statusRow);
    _status->setObjectName(QStringLiteral("editorStatus"));
    // With the width hint ignored, a long status text cannot push the window wider. It takes what
    // the add button leaves.
    _status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A long count line (jigsaw regions, in some languages) wraps beside the add button.
    _status->setWordWrap(true);
    _add = new QPushButton(statusRow);
    _add->setObjectName(QStringLiteral("addToAlbum"));
    _add->setMinimumHeight(40);
    connect(_add, &QAbstractButton::clicked, this, &EditorScreen::addToAlbum);
    statusLine->addWidget(_status, 1);
    statusLine->addWidget(_add);
    column->addWidget(statusRow);
}

// Rewrites the widgets from the model on each call, so it may be called at any time after build().
// The order inside matters: bars and hint are settled before the tools are placed, because
// toolsFitBeside() measures them.
void EditorScreen::sync() {
    // Showing, hiding and laying out widgets in here can cause events that ask for another sync().
    // Such nested calls are dropped. The flag is cleared on the last line only, so an early return
    // added in between would stop the page from refreshing again.
    if (_syncing) return;
    _syncing = true;
    const AppLocalizations& t = _context.texts();
    const EditorModel& m = *_model;
    const bool irregular = m.irregular();
    // At most one of these two can be true, and both are false for a puzzle that is not irregular,
    // whatever the mode. With both false the digit keypad is the tool in use.
    const bool regions = irregular && m.mode() == EditorMode::regions;
    const bool colours = irregular && m.mode() == EditorMode::colors;

    _title->setText(m.inputs().title ? *m.inputs().title : t.editableGridEnterPuzzle());
    QPalette white = _title->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    _title->setPalette(white);
    _attach->setToolTip(t.editableGridAttachSource());
    _attach->setAccessibleName(t.editableGridAttachSource());
    _undo->setToolTip(t.editableGridUndo());
    _undo->setAccessibleName(t.editableGridUndo());
    _redo->setToolTip(t.editableGridRedo());
    _redo->setAccessibleName(t.editableGridRedo());
    _undo->setEnabled(m.canUndo());
    _redo->setEnabled(m.canRedo());
    _irregularToggle->setText(t.editableGridIrregularLabel());
    _xToggle->setText(t.editableGridXLabel());
    _irregularToggle->setChecked(irregular);
    _xToggle->setChecked(m.adjType() == SudokuAdjType::xSudoku);

    // Where the switches stand follows the width.
    const bool wide = width() >= kWideBar;
    QWidget* host = wide ? _barToggles : _toggleStrip;
    // Adding a widget to another layout also moves it to that layout's parent, so the pair changes
    // place only when the width crosses the limit, or on the first call, when it has no parent
    // yet. The cast relies on build() giving both holders a QHBoxLayout.
    if (_irregularToggle->parentWidget() != host) {
        auto* layout = static_cast<QHBoxLayout*>(host->layout());
        layout->addWidget(_irregularToggle);
        layout->addWidget(_xToggle);
    }
    _barToggles->setVisible(wide);
    _toggleStrip->setVisible(!wide);
    QPalette strip = _toggleStrip->palette();
    strip.setColor(QPalette::Window, AppTheme::appBarBg());
    _toggleStrip->setPalette(strip);
    // The labels may have changed with the language, so the layout has to ask both switches for
    // their size again.
    _irregularToggle->updateGeometry();
    _xToggle->updateGeometry();

    // Bars.
    _modeBar->setVisible(irregular);
    const QString modeTexts[3] = {t.editableGridDigits(), t.editableGridRegions(), t.editableGridColors()};
    // The empty third name selects the branch that paints the palette glyph by hand.
    const QString modeIcons[3] = {QStringLiteral("edit"), QStringLiteral("grid_4x4"), QString()};
    for (int i = 0; i < 3; ++i) {
        QPushButton* b = _modeButtons[size_t(i)];
        b->setText(modeTexts[i]);
        if (!modeIcons[i].isEmpty()) b->setIcon(AppIcons::icon(modeIcons[i], AppTheme::clueText(), 18));
        else {
            // The pixmap holds physical pixels while the painting below uses logical ones: at a
            // pixel ratio of 2 it is 36 pixels wide and still drawn as an 18 unit box, which keeps
            // the glyph sharp.
            QPixmap pm(18 * devicePixelRatio(), 18 * devicePixelRatio());
            pm.setDevicePixelRatio(devicePixelRatio());
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            editorglyph::paint(p, QRectF(0, 0, 18, 18), editorglyph::Glyph::palette, AppTheme::clueText());
            // The painter has to let go of the pixmap before it is copied into the icon.
            p.end();
            b->setIcon(QIcon(pm));
        }
        // In an exclusive group Qt ignores unchecking the checked button, so the loop relies on
        // the one call with true. Going from mode 0 to mode 2, the call for button 0 does nothing,
        // and checking button 2 then releases it.
        b->setChecked(static_cast<int>(m.mode()) == i);
        // Only the outer corners are rounded, so the three buttons read as one pill.
        const QString radius = i == 0 ? QStringLiteral("border-top-left-radius: 18px; border-bottom-left-radius: 18px;")
                               : i == 2 ? QStringLiteral("border-top-right-radius: 18px; border-bottom-right-radius: 18px;")
                                        : QString();
        b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; background: %2; color: %3; padding: 0 8px; %4 }"
                                        "QPushButton:checked { background: %5; font-weight: bold; }")
                             .arg(css(AppTheme::gridLine()), css(AppTheme::bg()), css(AppTheme::clueText()), radius,
                                  css(AppTheme::sameDigitCell())));
    }
    _symBar->setVisible(regions);
    if (auto* label = _symBar->findChild<QLabel*>(QStringLiteral("symLabel"))) label->setText(t.editableGridSymmetry());
    const QString symTexts[4] = {t.editableGridSymNone(), t.editableGridSymRot180(), t.editableGridSymMirrorH(),
                                 t.editableGridSymMirrorV()};
    for (int i = 0; i < 4; ++i) _symBox->setItemText(i, symTexts[i]);
    _symBox->setCurrentIndex(static_cast<int>(m.sym()));
    if (auto* b = _symBar->findChild<QPushButton*>(QStringLiteral("boxesButton"))) b->setText(t.editableGridBoxes());
    if (auto* b = _symBar->findChild<QPushButton*>(QStringLiteral("clearButton"))) b->setText(t.editableGridClear());

    const QColor hintColour = AppTheme::secondaryText();
    _hint->setText(m.hint());
    _hint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(css(hintColour)));
    // Reserves the height of the wrapped text at the current width, which toolsFitBeside() then
    // counts as well. Before the first layout there may be no width to measure against.
    if (width() > 0) _hint->setMinimumHeight(_hint->heightForWidth(width()));

    // Picture panel.
    _source->setPicture(m.sourceImage());
    _source->retranslate(t.editableGridAttachSource(), t.editableGridSourceImage());
    placeGridArea();

    // Error line.
    _errorRow->setVisible(m.error().has_value());
    if (m.error()) {
        _errorText->setText(*m.error());
        _errorText->setStyleSheet(
            QStringLiteral("color: %1; font-size: 14px; font-weight: bold;").arg(css(AppTheme::errorText())));
        QPixmap pm(18 * devicePixelRatio(), 18 * devicePixelRatio());
        pm.setDevicePixelRatio(devicePixelRatio());
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        editorglyph::paint(p, QRectF(0, 0, 18, 18), editorglyph::Glyph::blocked, AppTheme::errorText());
        p.end();
        _errorIcon->setPixmap(pm);
    }

    // Tools under the grid, or beside it when that gives the grid more room.
    const bool toolsBeside = toolsFitBeside(regions, colours);
    // The layout is turned only when the answer changes. The right margin of 12 is the same 12
    // that toolsFitBeside() adds to the width of the tools.
    if (toolsBeside != _toolsBeside) {
        _toolsBeside = toolsBeside;
        _work->setDirection(toolsBeside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        _tools->setContentsMargins(toolsBeside ? QMargins(0, 0, 12, 0) : QMargins());
    }

    // Bottom panel.
    const auto palette = AppTheme::groupColors();
    _regionPalette->setVisible(regions);
    if (regions) {
        const auto colors = m.computeColors();
        auto* grid = static_cast<QGridLayout*>(_regionPalette->layout());
        // Five chips a row on a phone and beside the grid, all ten in a row when there is room.
        const int perRow = !toolsBeside && width() >= 10 * 60 + 16 ? 10 : 5;
        // The grid is refilled only when the row length changes. With five in a row, chip 7 goes
        // to row 7 / 5 = 1, column 7 % 5 = 2, and the eraser closes the second row.
        if (perRow != _chipsPerRow) {
            for (PaletteButton* chip : _chips) grid->removeWidget(chip);
            for (int i = 0; i < 10; ++i) grid->addWidget(_chips[size_t(i)], i / perRow, i % perRow);
            _chipsPerRow = perRow;
            grid->invalidate();
            _regionPalette->updateGeometry();
        }
        for (int i = 0; i < 9; ++i) {
            const int n = m.cellsOf(i);
            // A region is complete with exactly nine cells. Then its count is bold and in the
            // border colour; with fewer or more it is in the error colour, slightly faded.
            QColor countColour = n == 9 ? AppTheme::groupBorder() : AppTheme::errorText();
            if (n != 9) countColour.setAlphaF(0.8);
            // The clamp keeps the palette index within the four colours even if a region's
            // computed colour lies outside them.
            _chips[size_t(i)]->set(palette[size_t(std::clamp(colors[size_t(i)], 0, 3))], QString::number(i + 1),
                      i == 8 ? editorglyph::Glyph::dotInCircle : editorglyph::Glyph::none, t.editableGridRegionFill(n),
                      countColour, n == 9, m.activeRegion() == i, false, editorglyph::Glyph::none);
        }
        _chips[9]->set(AppTheme::keypadBg(), QString(), editorglyph::Glyph::backspace,
                                                    QString(), QColor(), false, m.activeRegion() == -1, false,
                                                    editorglyph::Glyph::none);
    }
    _colorPalette->setVisible(colours);
    if (colours) {
        // A negative value means that no region is chosen yet. The heading then shows the hint,
        // and all four swatches are disabled.
        const int region = m.colorRegion();
        _colorHeading->setText(region < 0 ? t.editableGridRecolorHint()
                                          : t.editableGridRegionPickColor(EditorModel::regionSelector(region)));
        _colorHeading->setStyleSheet(QStringLiteral("color: %1;").arg(css(AppTheme::clueText())));
        const auto colors = m.computeColors();
        const auto forbidden = region < 0 ? std::vector<int>{} : m.forbiddenColorsFor(region);
        for (int i = 0; i < 4; ++i) {
            // The test for region >= 0 has to come first, as it guards the index into colors.
            const bool current = region >= 0 && colors[size_t(region)] == i;
            const bool disabled =
                region < 0 || std::find(forbidden.begin(), forbidden.end(), i) != forbidden.end();
            auto* s = _swatches[size_t(i)];
            // The check mark takes precedence: a colour that is both current and forbidden shows
            // the check, yet its swatch is still disabled.
            s->set(palette[size_t(i)], QString(), editorglyph::Glyph::none, QString(), QColor(), false, current, disabled,
                   current ? editorglyph::Glyph::check
                           : (disabled ? editorglyph::Glyph::blocked : editorglyph::Glyph::none));
            s->setEnabled(!disabled);
        }
    }
    // Put away for the popup keypad once the player has picked a digit from it (not at
    // the first click, when the player may still reach for it), the keypad keeps its
    // room: the grid must not move under the pointer.
    QSizePolicy keypadPolicy = _keypad->sizePolicy();
    // Room is kept in digit mode only. With a palette showing, the keypad gives its space up
    // completely.
    keypadPolicy.setRetainSizeWhenHidden(!(regions || colours));
    _keypad->setSizePolicy(keypadPolicy);
    // Both conditions are needed: a pointer user who has not yet used the popup keeps the keypad,
    // and it comes back as soon as the model no longer reports pointer input.
    _keypad->setVisible(!(regions || colours) && !(m.pointerInput() && _popupUsed));
    const QString keyCss = QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                          " font-weight: bold; font-size: 18px; }")
                               .arg(css(AppTheme::keypadBg()), css(AppTheme::clueText()));
    _keypad->setStyleSheet(keyCss);
    if (auto* erase = _keypad->findChild<QPushButton*>(QStringLiteral("keyErase"))) erase->setText(t.editableGridErase());

    _status->setText(m.statusLine());
    _status->setStyleSheet(QStringLiteral("color: %1;").arg(css(AppTheme::secondaryText())));
    _add->setText(t.importAddToAlbum());
    _add->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 20));
    // The button stays off while an earlier add is being checked or saved. addToAlbum() tests the
    // same flag itself.
    _add->setEnabled(!m.busy());
    _add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 20px;"
                                       " padding: 0 16px; font-weight: bold; } QPushButton:disabled { background: %2; }")
                            .arg(css(AppTheme::appBarBg()), css(AppTheme::gridLine())));
    // Bars and panels come and go with the state: settle the column now, not
    // after the next frame, so the grid area is measured against them.
    layout()->activate();
    update();
    _syncing = false;
}

// Called from sync() and again from the event filter when the grid area changes size, because a
// layout pass may resize the area after sync() has already placed its contents.
void EditorScreen::placeGridArea() {
    const QRect area = _gridArea->rect();
    // The picture panel is always there, so that the first digit does not
    // move the grid aside for it.
    _source->setVisible(true);
    QRect gridBox;
    if (area.width() > kSideBySide) {
        // In an area 1000 x 600 the picture gets the left 500, less 8 on each side, and the grid
        // is a square of min(500, 600) - 16 = 484 in the right half.
        const int half = area.width() / 2;
        _source->setGeometry(QRect(area.left(), area.top(), half, area.height()).adjusted(8, 8, -8, -8));
        gridBox = QRect(area.left() + half, area.top(), area.width() - half, area.height());
    } else {
        // The strip is taller once there is a picture to show; without one it only has to hold the
        // attach button.
        const int strip = _source->hasPicture() ? 108 : 64;
        _source->setGeometry(QRect(area.left(), area.top(), area.width(), strip));
        gridBox = QRect(area.left(), area.top() + strip, area.width(), std::max(0, area.height() - strip));
    }
    // The 16 leaves at least 8 free on each side. A very small area gives a side of 0 and not a
    // negative size.
    const int side = std::max(0, std::min(gridBox.width(), gridBox.height()) - 16);
    // QRect::center() rounds down for even sizes, and the + 1 makes up for it. For a box from 500
    // to 999 the centre is 749, and 749 - 242 + 1 = 508 leaves 8 free on the left and 8 on the
    // right.
    _grid->setGeometry(QRect(gridBox.center().x() - side / 2 + 1, gridBox.center().y() - side / 2 + 1, side, side));
}

// Decides from size hints alone, without moving anything, so that it can run before the layout is
// turned. The bars must already be shown or hidden for the current state.
bool EditorScreen::toolsFitBeside(bool regions, bool colours) const {
    // The grid's side with the tools under it and with them beside it; beside only
    // where that is clearly larger (a short landscape window).
    int fixed = 0;
    // Hidden bars take no height, except the error row, which keeps its room while hidden.
    // isHidden() is asked and not isVisible(), as the latter is false for all of them until the
    // window itself is shown.
    for (QWidget* w : {static_cast<QWidget*>(_bar), _toggleStrip, _modeBar, _symBar, static_cast<QWidget*>(_hint),
                       _errorRow, _statusRow})
        if (w == _errorRow || !w->isHidden()) fixed += std::max(w->minimumHeight(), w->sizeHint().height());
    const int free = height() - fixed;
    QWidget* tool = regions ? _regionPalette : colours ? _colorPalette : _keypad;
    const QSize toolSize = tool->sizeHint();
    // Ten chips of 54 with a gap of 6 each, plus margins of 8 on both sides, make 616. sync() uses
    // the same sum for its row length, so the two have to change together.
    const int chipRowWidth = 10 * 60 + 16;
    // A row of chips is 44 high plus a gap of 6, and 12 is the top and bottom margin: 112 for two
    // rows, 62 for one.
    const int underHeight =
        regions ? (width() >= chipRowWidth ? 1 : 2) * 50 + 12 : toolSize.height();
    const int besideWidth = (regions ? 5 * 60 + 16 : toolSize.width()) + 12;
    // Estimates the side of the square grid for a given area, following the split made in
    // placeGridArea() but leaving out its margins.
    auto gridSide = [](int w, int h) {
        // The picture panel takes half of a wide area and a strip of a narrow one.
        return w > kSideBySide ? std::min(w / 2, h) : std::min(w, h - 64);
    };
    const int under = gridSide(width(), free - underHeight);
    const int beside = gridSide(width() - besideWidth, free);
    // Beside has to win by more than a fifth, so the tools do not jump for a small gain. With 300
    // free in a window 1200 wide and a keypad of 188 x 206, under gives 94 and beside gives
    // min(500, 300) = 300. Since 300 is more than 94 * 6 / 5 = 112, the tools go beside.
    return beside > under * 6 / 5;
}

// The place of the switches, the height of the hint, the chip rows and the side for the tools all
// depend on the size, so a resize needs a full sync().
void EditorScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sync();
}

void EditorScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::bg());
}

bool EditorScreen::eventFilter(QObject* watched, QEvent* event) {
    // The grid area's size settles after ours: place the grid when it does.
    if (watched == _gridArea && event->type() == QEvent::Resize) placeGridArea();
    // A press on a key of the bottom keypad while the popup keypad is open types
    // that key, rather than only closing the popup.
    if (watched == _menu && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The menu is a window of its own, so the press and the keys can be compared in screen
        // coordinates only.
        const QPoint at = press->globalPosition().toPoint();
        // A press inside the popup is left to the popup's own buttons.
        if (!_menu->geometry().contains(at) && _keypad->isVisible()) {
            for (auto* key : _keypad->findChildren<QPushButton*>())
                if (key->isVisible() && QRect(key->mapToGlobal(QPoint()), key->size()).contains(at)) {
                    // With WA_DeleteOnClose the menu is deleted later, from the event loop, so
                    // closing it inside its own event filter does not destroy it under the running
                    // call. Returning true then keeps the menu from handling the same press again.
                    _menu->close();
                    key->click();
                    return true;
                }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Builds a new keypad for each request and returns at once, since popup() does not wait for a
// choice. The result arrives through the buttons' clicked handlers.
void EditorScreen::openPopupKeypad(QPoint globalPos) {
    if (_menu) _menu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popupKeypad"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* pad = new QWidget(menu);
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(0);
    // Same arrangement as the bottom keypad: the tenth button is Erase and sends 0. There are no
    // gaps here, so its width is 3 * 44 = 132.
    for (int d = 1; d <= 10; ++d) {
        auto* b = new QToolButton(pad);
        b->setObjectName(d <= 9 ? QStringLiteral("popupKey%1").arg(d) : QStringLiteral("popupKeyErase"));
        b->setAutoRaise(true);
        b->setFixedSize(d <= 9 ? QSize(44, 44) : QSize(132, 44));
        const int digit = d <= 9 ? d : 0;
        if (d <= 9) {
            b->setText(QString::number(d));
            QFont f = b->font();
            f.setBold(true);
            f.setPixelSize(18);
            b->setFont(f);
        } else {
            QPixmap pm(24, 24);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            editorglyph::paint(p, QRectF(0, 0, 24, 24), editorglyph::Glyph::backspace, AppTheme::clueText());
            p.end();
            b->setIcon(QIcon(pm));
            b->setIconSize(QSize(24, 24));
        }
        // The handlers belong to the menu and not to the screen, so the screen is held through a
        // guarded pointer and tested after the menu has closed.
        QPointer<EditorScreen> self(this);
        connect(b, &QAbstractButton::clicked, menu, [self, menu, digit] {
            menu->close();
            if (!self) return;
            // Set before setDigit(), so that the sync() caused by the model's change already sees
            // it and can put the bottom keypad away.
            self->_popupUsed = true;
            self->_model->setDigit(digit);
        });
        if (d <= 9) grid->addWidget(b, (d - 1) / 3, (d - 1) % 3);
        else grid->addWidget(b, 3, 0, 1, 3);
    }
    // A QMenu shows actions and not bare widgets; the widget action carries the whole pad as a
    // single entry.
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(pad);
    menu->addAction(action);
    // Lets eventFilter() see presses outside the popup, which go to the open menu and not to the
    // key under the pointer.
    menu->installEventFilter(this);
    _menu = menu;
    menu->popup(globalPos);
}

// Offers to erase the swept cells. finishSweep() is called whether the entry is chosen or the menu
// is dismissed, with the flag telling which, so the model learns the end of the sweep in both
// cases.
void EditorScreen::openSweepMenu(std::vector<int> cells, QPoint globalPos) {
    if (_menu) _menu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sweepMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* erase = menu->addAction(_context.texts().editableGridEraseSwept(qint64(cells.size())));
    erase->setObjectName(QStringLiteral("eraseSwept"));
    // Shared between two handlers that run at different times; the last one holding it frees it.
    auto chosen = std::make_shared<bool>(false);
    connect(erase, &QAction::triggered, menu, [chosen] { *chosen = true; });
    QPointer<EditorScreen> self(this);
    // The menu hides before its action fires: decide once both have run.
    connect(menu, &QMenu::aboutToHide, this, [self, chosen, cells] {
        // A zero timer runs after the current event is done, by which time a chosen entry has set
        // the flag. With self as its context, the call is dropped if the screen is destroyed
        // first.
        QTimer::singleShot(0, self, [self, chosen, cells] {
            if (self) self->_model->finishSweep(cells, *chosen);
        });
    });
    _menu = menu;
    menu->popup(globalPos);
}

void EditorScreen::attachSource() {
    // A source set in _imageSource replaces the clipboard and file dialog completely. No result or
    // empty bytes, as after a cancelled dialog, leave the model untouched.
    auto bytes = _imageSource ? _imageSource() : defaultImageSource(this, _context.texts().imagePickerFilter());
    if (bytes && !bytes->isEmpty()) _model->attachImage(*bytes);
}

// Does nothing if there is no picture, if its bytes do not decode or if the screen is in no stack.
void EditorScreen::showSourcePage() {
    const auto bytes = _model->sourceImage();
    if (!bytes) return;
    const QImage image = crop::decodePicture(*bytes);
    if (image.isNull()) return;
    PageStack* stack = nearestStack(this);
    if (!stack) return;
    // Created only after all the checks, because it has no parent yet and an early return would
    // leak it.
    auto* page = new SourceImagePage(image, _context.texts().editableGridSourceImage());
    QPointer<PageStack> guard(stack);
    connect(page, &SourceImagePage::closeRequested, stack, [guard] {
        if (guard) guard->pop();
    });
    stack->push(page, QStringLiteral("sourceImage"));
}

// First half of adding: the model either hands out a parsed puzzle or a message that says why it
// cannot. Each attempt that gets past the busy test ends with addFinished, where an empty string
// means failure, unless the screen is destroyed while the check runs.
void EditorScreen::addToAlbum() {
    if (_model->busy()) return;
    auto prepared = _model->puzzleToAdd();
    if (auto* message = std::get_if<QString>(&prepared)) {
        _model->setError(*message);
        emit addFinished(QString());
        return;
    }
    // Set before the work starts, so that a second click cannot start another check.
    _model->setBusy(true);
    // The engine judges the puzzle off the UI thread.
    auto* watcher = new QFutureWatcher<ImportResult>(this);
    // Connected before setFuture(), so that a quick result is not missed. The handler runs on the
    // UI thread, and with this as its context it does not run once the screen is gone.
    connect(watcher, &QFutureWatcher<ImportResult>::finished, this, [this, watcher] {
        // Deletion is deferred to the event loop, so the result can still be read on the next
        // line.
        watcher->deleteLater();
        finishAdd(watcher->result());
    });
    // The worker gets its own copy of the puzzle and touches neither the model nor a widget, so
    // editing may go on meanwhile.
    watcher->setFuture(QtConcurrent::run(workpools::background(), [parsed = std::get<ParsedPuzzle>(prepared)] { return classifyParsed(parsed); }));
}

// Second half of adding, back on the UI thread. Both failures take the same way out: clear busy,
// show the message, emit an empty id and stay in the editor.
void EditorScreen::finishAdd(const ImportResult& result) {
    const AppLocalizations& t = _context.texts();
    auto built = _model->gameFrom(result);
    if (auto* message = std::get_if<QString>(&built)) {
        _model->setBusy(false);
        _model->setError(*message);
        emit addFinished(QString());
        return;
    }
    const SavedGame game = std::get<SavedGame>(built);
    SavedGameStore& store = _context.savedGameStore();
    if (const StoreResult saved = store.save(game); !saved) {
        _model->setBusy(false);
        _model->setError(t.gameListAddFailed(storageFailureMessage(t, saved.error)));
        emit addFinished(QString());
        return;
    }
    // Comes after the save has succeeded, so the exemplar refers to a game that is in the store.
    store.setExemplar(game.mapType, game.adjType, game.difficulty, game.uuid);
    // Set before the navigation below, so that holdsUnsavedWork() is already false when the screen
    // is left.
    _added = true;
    if (auto* host = MessageHost::of(this))
        host->show(t.importImportedAs(difficultyLabel(t, game.difficulty), localizedVariant(t, game.mapType, game.adjType)),
                   3000);
    _model->setBusy(false);
    const QString uuid = game.uuid;
    emit addFinished(uuid);
    // Showing the game closes this screen: nothing of it is used after this.
    QPointer<PageStack> root = qobject_cast<PageStack*>(_context.rootStack());
    if (!root) root = nearestStack(this);
    // Captures the guarded pointer by value and not the screen, as it may run after the screen has
    // been destroyed.
    auto popRoot = [root] {
        if (root) root->popToFirst();
    };
    // With an album session, the handle receives both the way back and a function to open the
    // game, which carries its own copy of the game and a pointer to the context. Without a session
    // the stack just returns to its first page.
    if (AlbumNavigation* session = _context.albumSession())
        _context.albumHandle().showInAlbum(popRoot, *session, game.mapType, game.adjType, game.difficulty, uuid,
                                           [context = &_context, game] { context->album().open(game); });
    else
        popRoot();
}

// The undo history stands for changes: an untouched editor, or one where each step has been
// undone, can be left without a question.
bool EditorScreen::holdsUnsavedWork() const { return !_added && _model->canUndo(); }

void EditorScreen::confirmLeave(std::function<void()> leave) {
    // A second request while the question is open is ignored, and its leave callback is dropped.
    // The sheet is looked for under the whole window too, as it need not be a child of this
    // screen.
    if (findChild<ConfirmSheet*>() || window()->findChild<ConfirmSheet*>(QStringLiteral("editorDiscardDialog"))) return;
    const AppLocalizations& t = _context.texts();
    ConfirmSheet::ask(this, QStringLiteral("editorDiscardDialog"), t.editorDiscardTitle(), QString(),
                      t.editorDiscardKeep(), t.editorDiscardConfirm(), std::move(leave), true);
}

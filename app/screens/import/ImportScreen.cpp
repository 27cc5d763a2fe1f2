/*
 * Gathers puzzle text, lets the model read it and shows the outcome, with ways to open, add or
 * edit the puzzle. Pasted and scanned text goes through capped and takeText, typing comes through
 * the field's textChanged, and both end in reparse. The model's changed signal runs rebuild, which
 * sets the widgets from the model's state. A text too long for the field is kept whole in
 * _heldText, so sourceText, not the field, gives the current text. An import builds and saves the
 * game before it leaves the page, and _busy bars a second one meanwhile.
 */
#include "screens/import/ImportScreen.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "import/ImportFormats.h"
#include "l10n/AppLocalizations.h"
#include "puzzle/PuzzleBytes.h"
#include "screens/import/CluePreview.h"
#include "screens/import/QrScanScreen.h"
#include "screens/import/ScreenBits.h"
#include "screens/import/VerdictRow.h"
#include "services/AppContext.h"
#include "services/PuzzleLabels.h"
#include "storage/AlbumSession.h"
#include "storage/SavedGameStore.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "theme/Contrast.h"
#include "widgets/AppBar.h"
#include "widgets/MessageHost.h"
#include "widgets/Spinner.h"
#include "widgets/PageStack.h"
#include "widgets/ImageFilePicker.h"

using namespace importscreens;

namespace {
constexpr int kMessageMs = 3000;

// The import field shows at most ImportScreen::kMaxFieldChars: laying out
// megabytes of one unbroken line would freeze the window. A longer paste
// goes to the screen whole, which reads it in the background.
class CappedField : public QPlainTextEdit {
public:
    CappedField(QWidget* parent, std::function<void(const QString&)> onLong)
        : QPlainTextEdit(parent), _onLong(std::move(onLong)) {}

protected:
    // Qt calls this for pasted and for dropped content. Text within the limit goes in plain at the
    // cursor, replacing a selection, and content without text is left to the base class.
    void insertFromMimeData(const QMimeData* source) override {
        if (!source || !source->hasText()) return QPlainTextEdit::insertFromMimeData(source);
        QString text = source->text();
        // The document counts one closing separator as a character, hence the 1, and a selection
        // is about to be replaced, so it does not count. With 100 characters in the field and 30
        // selected this is 101 - 1 - 30 = 70.
        const qsizetype kept = document()->characterCount() - 1 - textCursor().selectedText().size();
        if (text.size() + kept > ImportScreen::kMaxFieldChars) {
            // A long paste replaces the field: no format reads it mixed in.
            _onLong(text);
            return;
        }
        textCursor().insertText(text);
        ensureCursorVisible();
    }

private:
    std::function<void(const QString&)> _onLong;
};
constexpr int kContentMaxWidth = 720;

// Keeps the alpha, which rebuild needs for the faint tone of disabled buttons.
QString hex(const QColor& colour) { return colour.name(QColor::HexArgb); }
}  // namespace

ImportScreen::ImportScreen(AppContext& context, const QString& initialText, QWidget* parent)
    : QWidget(parent), _context(context) {
    _scroll = barAndScroll(this, &_title);
    _content = new QWidget(_scroll);
    _content->setMaximumWidth(kContentMaxWidth);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    _paste = makeButton(QStringLiteral("content_paste"), true);
    _scan = makeButton(QStringLiteral("qr_code_scanner"), false);
    _image = makeButton(QStringLiteral("image"), false);
    _editor = makeButton(QStringLiteral("grid_on"), false);
    connect(_paste, &QPushButton::clicked, this, &ImportScreen::pasteFromClipboard);
    connect(_scan, &QPushButton::clicked, this, &ImportScreen::scanQr);
    connect(_image, &QPushButton::clicked, this, &ImportScreen::pickImage);
    connect(_editor, &QPushButton::clicked, this, &ImportScreen::editInGrid);
    _buttons = new QGridLayout;
    _buttons->setSpacing(8);
    column->addLayout(_buttons);

    _formats = new QLabel(_content);
    _formats->setWordWrap(true);
    column->addWidget(_formats);

    // The text is cut to the import limit first, so what takeText holds and reads is already
    // within it.
    _field = new CappedField(_content, [this](const QString& text) { takeText(capped(text)); });
    // Puzzle texts and links are long runs without spaces: breaking them
    // anywhere reads as well, and lays a long line out some twenty times faster.
    _field->setWordWrapMode(QTextOption::WrapAnywhere);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(13);
    _field->setFont(mono);
    _field->setTabChangesFocus(true);
    connect(_field, &QPlainTextEdit::textChanged, this, [this] {
        fitField();
        // Set while setFieldText writes. Without this check, filling the field with the start of a
        // long text would look like an edit: the held text would be dropped and only the shown
        // part read.
        if (_settingText) return;
        // An edit of the field: the field's text is what counts now.
        _heldText.reset();
        reparse(_field->toPlainText());
    });
    column->addWidget(_field);
    _parsingSpinner = new Spinner(24, 2, {}, _content);
    _parsingSpinner->hide();
    column->addWidget(_parsingSpinner, 0, Qt::AlignHCenter);

    _noFormat = new VerdictRow(_content);
    column->addWidget(_noFormat);

    _card = new QWidget(_content);
    _card->setObjectName(QStringLiteral("importPreviewCard"));
    _card->setAttribute(Qt::WA_StyledBackground);
    auto* cardRow = new QHBoxLayout(_card);
    cardRow->setContentsMargins(12, 12, 12, 12);
    cardRow->setSpacing(16);
    _facts = new QVBoxLayout;
    _facts->setSpacing(4);
    cardRow->addLayout(_facts, 1);
    column->addWidget(_card);

    _refusal = new VerdictRow(_content);
    column->addWidget(_refusal);
    _tryAsX = makeButton(QStringLiteral("close"), false);
    _notAnX = makeButton(QStringLiteral("undo"), false);
    // Reads sourceText, so a long text is read again whole and not just the part the field shows.
    connect(_tryAsX, &QPushButton::clicked, this, [this] { reparse(sourceText(), true); });
    connect(_notAnX, &QPushButton::clicked, this, [this] { reparse(sourceText()); });
    column->addWidget(_tryAsX, 0, Qt::AlignLeft);
    column->addWidget(_notAnX, 0, Qt::AlignLeft);
    _interpretedAsX = new VerdictRow(_content);
    column->addWidget(_interpretedAsX);
    _open = makeButton(QStringLiteral("play_arrow"), true);
    _add = makeButton(QStringLiteral("add"), false);
    connect(_open, &QPushButton::clicked, this, &ImportScreen::openPuzzle);
    connect(_add, &QPushButton::clicked, this, &ImportScreen::addToAlbum);
    column->addWidget(_open);
    column->addWidget(_add);
    column->addStretch(1);

    auto* holder = new QWidget(_scroll);
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    // Stretches rather than an alignment: an aligned item gets its size hint
    // and wrapped lines would lose their height.
    centring->addStretch(1);
    // The high stretch gives the content nearly all the width until it reaches its maximum; what
    // is left over is then shared by the two sides, which centres it.
    centring->addWidget(_content, 100);
    centring->addStretch(1);
    _scroll->setWidget(holder);

    // From here on each finished reading redraws the screen, so the code that starts one does not
    // call rebuild itself.
    connect(&_model, &ImportModel::changed, this, &ImportScreen::rebuild);
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &ImportScreen::rebuild);
    layoutButtons();
    fitField();
    rebuild();

    if (!initialText.isEmpty()) {
        // After the first frame: the text goes in quietly and is read once.
        QPointer<ImportScreen> self = this;
        QTimer::singleShot(0, this, [self, initialText] {
            if (!self) return;
            const QString text = self->capped(initialText);
            self->setFieldText(text);
            self->reparse(text);
        });
    }
}

// The icon name is only stored as a property. rebuild makes the icon from it in the colours in
// force, so a palette change reaches the icons as well. _content must exist first, as it becomes
// the parent.
QPushButton* ImportScreen::makeButton(const QString& icon, bool filled) {
    auto* button = new QPushButton(_content);
    button->setProperty("iconName", icon);
    if (filled) button->setProperty("filled", true);
    button->setMinimumHeight(40);
    return button;
}

// Without a default label the compiler can warn when a new Part is not handled. The null at the
// end is for a value outside the enumeration.
QPushButton* ImportScreen::button(Part part) const {
    switch (part) {
        case Part::paste: return _paste;
        case Part::scan: return _scan;
        case Part::image: return _image;
        case Part::editor: return _editor;
        case Part::tryAsX: return _tryAsX;
        case Part::notAnX: return _notAnX;
        case Part::open: return _open;
        case Part::add: return _add;
    }
    return nullptr;
}

void ImportScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The page stack settles focus after the page is shown: take it after that.
    QPointer<ImportScreen> self = this;
    QTimer::singleShot(0, this, [self] {
        // If the page has been destroyed or hidden before the timer fires, the focus stays where
        // it is.
        if (self && self->isVisible()) self->_field->setFocus();
    });
}

void ImportScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
    layoutCard();
}

void ImportScreen::layoutCard() {
    // Picture beside the facts where both fit; on a phone the picture stands above
    // them, so a long word of a fact never widens the page under its scroll bar.
    auto* row = static_cast<QBoxLayout*>(_card->layout());
    // The content is as wide as the window but at most 720. A window of 400 therefore stacks the
    // card, while one of 900 counts as 720 and sets picture and facts side by side.
    const bool stacked = std::min(width(), kContentMaxWidth) < 480;
    const auto direction = stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (row->direction() != direction) row->setDirection(direction);
    // There is no picture before the first result. Its alignment depends on the direction, so it
    // is set again on each call.
    if (_picture) row->setAlignment(_picture, stacked ? Qt::AlignHCenter : Qt::AlignTop);
}

void ImportScreen::layoutButtons() {
    // Four in a row where they fit, else two by two, else one under another
    // (long labels in some languages on a phone); never wider than the window.
    const QList<QPushButton*> buttons{_paste, _scan, _image, _editor};
    // All four are measured by the widest one, so the columns can be taken as equally wide.
    int widest = 0;
    for (QPushButton* b : buttons) widest = std::max(widest, b->sizeHint().width());
    const int room = std::min(width(), kContentMaxWidth) - 32;  // the column's side margins
    // With a widest button of 150 and a spacing of 8, four need 4 * 150 + 3 * 8 = 624. A content
    // width of 720 leaves 688, so they fit; a window of 360 leaves 328, enough for the 308 that
    // two need. At a widest of 170 two need 348, and the buttons go one under another.
    const auto fits = [&](int n) { return n * widest + (n - 1) * _buttons->spacing() <= room; };
    const int columns = std::min(width(), kContentMaxWidth) >= 640 && fits(4) ? 4 : fits(2) ? 2 : 1;
    // This runs on each resize and each rebuild, so the buttons are moved only when the number of
    // columns changes.
    if (columns == _buttonColumns) return;
    _buttonColumns = columns;
    for (QPushButton* b : buttons) _buttons->removeWidget(b);
    // Index 3 in two columns goes to row 1, column 1, so the buttons keep their reading order in
    // every arrangement.
    for (int i = 0; i < buttons.size(); ++i) _buttons->addWidget(buttons[i], i / columns, i % columns);
}

void ImportScreen::fitField() {
    // 3 to 6 lines, growing with the text.
    const int lines = std::clamp(int(_field->document()->size().height()), 3, 6);
    // A plain text document reports its height in lines, not pixels, so the line count is turned
    // into pixels here. The margins of document and widget are added, or the last line would be
    // clipped. An empty field is still three lines high.
    const int height = lines * _field->fontMetrics().lineSpacing() + 2 * int(_field->document()->documentMargin()) +
                       _field->contentsMargins().top() + _field->contentsMargins().bottom() + 4;
    _field->setFixedHeight(height);
}

// A text of exactly kMaxImportChars passes unchanged. A longer one loses its end, and the user is
// told, since what is left may read differently or not at all.
QString ImportScreen::capped(const QString& text) {
    if (text.size() <= kMaxImportChars) return text;
    tellTextCut();
    return text.left(kMaxImportChars);
}

// The limit is given in units of 1024 characters. When no message host is found for the screen,
// the text is still cut but no message appears.
void ImportScreen::tellTextCut() {
    if (QPointer<MessageHost> messages = MessageHost::of(this))
        messages->show(_context.texts().importTextCut(int(kMaxImportChars / 1024)), kMessageMs, MessageHost::Style::error);
}

// While a text is held, the field shows only its first kMaxFieldChars characters. Code that reads
// again, imports or opens the editor must ask here, or it would work on a cut puzzle.
QString ImportScreen::sourceText() const { return _heldText.value_or(_field->toPlainText()); }

// Starts a fresh reading, not as an X. The held text has to be set or cleared in step with the
// field, because a later X reading and the import go back to sourceText. A text of exactly
// kMaxFieldChars still goes into the field whole.
void ImportScreen::takeText(const QString& text, bool fromScan) {
    if (text.size() > kMaxFieldChars) {
        _heldText = text;
        setFieldText(text.left(kMaxFieldChars));
        _field->moveCursor(QTextCursor::End);
    } else {
        _heldText.reset();
        setFieldText(text);
    }
    reparse(text, false, fromScan);
}

// setPlainText sends textChanged before it returns, so the flag covers just that signal. The field
// is resized but nothing is read: the caller has to call reparse afterwards.
void ImportScreen::setFieldText(const QString& text) {
    _settingText = true;
    _field->setPlainText(text);
    _settingText = false;
}

// The length alone picks the way. A text of up to kMaxFieldChars has its result when this returns;
// for a longer one the result is empty until the background run is in.
void ImportScreen::reparse(const QString& text, bool asX, bool fromScan) {
    if (text.size() > kMaxFieldChars) _model.reparseInBackground(text, asX, fromScan);
    else _model.reparse(text, asX, fromScan);
}

// Tries in order a long text, a text some format reads, a picture, and last any other text. A
// readable puzzle thus wins over a picture, while a picture copied along with an unrelated caption
// is still taken as the picture.
void ImportScreen::pasteFromClipboard() {
    QClipboard* clipboard = QApplication::clipboard();
    const QString text = capped(clipboard->text());
    // A long text is text, whatever else the clipboard holds: it is read in
    // the background rather than tried here.
    if (text.size() > kMaxFieldChars || (!text.isEmpty() && TextFormatDetector::parse(text))) {
        takeText(text);
        return;
    }
    const QImage image = clipboard->image();
    // Without a registered crop screen the picture is passed over, and a text on the clipboard
    // still gets its turn below.
    if (!image.isNull() && importHooks().gridCropScreen) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The hook takes encoded bytes, and PNG packs the pixels without loss.
        image.save(&buffer, "PNG");
        if (auto* root = qobject_cast<PageStack*>(_context.rootStack()))
            root->push(importHooks().gridCropScreen(_context, bytes), QStringLiteral("gridCrop"));
        return;
    }
    // A text that no format reads goes into the field all the same, so the user sees it next to
    // the note that nothing was recognised.
    if (!text.isEmpty()) takeText(text);
}

// The scan reports back later, when this screen may be gone, so the callback holds a guarded
// pointer. No scan or an empty one leaves the field as it was. The true passed to takeText marks
// the text as scanned, which makes the game's origin qrCode.
void ImportScreen::scanQr() {
    QPointer<ImportScreen> self = this;
    scanQrPuzzle(_context, [self](const std::optional<QString>& scanned) {
        if (!self || !scanned || scanned->isEmpty()) return;
        self->takeText(self->capped(*scanned), true);
    });
}

// The hook is checked before the picker opens, so the user is not asked for a file that could not
// be used. Without bytes from the picker the screen stays as it is.
void ImportScreen::pickImage() {
    if (!importHooks().gridCropScreen) return;
    const std::optional<QByteArray> bytes = pickImageFile(this, _context.texts().imagePickerFilter());
    if (!bytes) return;
    if (auto* root = qobject_cast<PageStack*>(_context.rootStack()))
        root->push(importHooks().gridCropScreen(_context, *bytes), QStringLiteral("gridCrop"));
}

// The request carries the whole source text, also when the field shows only its beginning.
void ImportScreen::editInGrid() {
    if (!importHooks().editorScreen) return;
    const EditorRequest request = _model.editorRequest(sourceText());
    if (auto* root = qobject_cast<PageStack*>(_context.rootStack()))
        root->push(importHooks().editorScreen(_context, request), QStringLiteral("editor"));
}

// Builds the game, saves it, makes it the exemplar and reports it, then leaves in one of two ways.
// Opening waits for the hook's future and pops this page when that succeeds; adding shows the game
// in the album or returns to the root's first page. Once _busy is set, each way out calls done
// itself or leaves that to the opening's continuation.
void ImportScreen::importGame(bool open) {
    if (_busy || !_model.importable()) return;
    if (open && !importHooks().openGame) return;
    _busy = true;
    // Disables both import buttons at once, as the model does not change here and would not cause
    // a redraw.
    rebuild();
    const AppLocalizations& l10n = _context.texts();
    SavedGameStore& store = _context.savedGameStore();
    // Looked up while the page still stands in its stack, since later it may have been popped. The
    // guarded pointers turn null if one of these objects is destroyed in the meantime.
    QPointer<PageStack> own = stackOf(this);
    QPointer<PageStack> root = qobject_cast<PageStack*>(_context.rootStack());
    QPointer<MessageHost> messages = MessageHost::of(this);
    QPointer<ImportScreen> self = this;
    // Captures only the guarded pointer, so it may be called after the page has been popped and
    // deleted.
    auto done = [self] {
        if (!self) return;
        self->_busy = false;
        self->rebuild();
    };

    // Reading through the result is valid because importable() holds only when there is one.
    const std::optional<SavedGame> game =
        buildImportedGame(*_model.result(), _model.origin(), sourceText());
    if (!game) {
        if (messages) messages->show(l10n.importBuildFailed(), kMessageMs, MessageHost::Style::error);
        done();
        return;
    }
    const StoreResult saved = store.save(*game);
    if (!saved) {
        // Nothing was added: say so and keep the screen as it is.
        if (messages) messages->show(l10n.importBuildFailed(), kMessageMs, MessageHost::Style::error);
        done();
        return;
    }
    // Comes after the save has succeeded, so the exemplar names a game that the store has
    // accepted.
    store.setExemplar(game->mapType, game->adjType, game->difficulty, game->uuid);
    if (messages) {
        messages->show(l10n.importImportedAs(difficultyLabel(l10n, game->difficulty),
                                             localizedVariant(l10n, game->mapType, game->adjType)),
                       kMessageMs);
    }

    if (open) {
        // The call may return before the game is open, so _busy stays set until the continuation
        // runs. With this screen as its context, the continuation runs on the screen's thread and
        // is dropped if the screen is destroyed first.
        QFuture<StoreResult> opening = importHooks().openGame(_context, *game);
        opening.then(this, [self, own, done](const StoreResult& result) {
            done();
            // A game that did not open stays saved in the album; the screen
            // stays too, so the user can try again or add it.
            if (!result.ok()) {
                qWarning().noquote() << QStringLiteral("imported game did not open: ") + result.error;
                return;
            }
            // Pops only while this page is on top. If another page has been pushed meanwhile, a
            // pop would remove that one instead.
            if (self && own && own->top() == self) own->pop();
        });
        return;
    }
    // A local reference, so the callbacks below need not capture this screen, which may go away
    // when the stack is popped back to its first page.
    AppContext& context = _context;
    if (AlbumNavigation* session = context.albumSession()) {
        // The game is copied into the last callback, because the local one ends with this method
        // and the callback may run later. The root pointer is checked again when the first
        // callback runs.
        context.albumHandle().showInAlbum([root] { if (root) root->popToFirst(); }, *session, game->mapType,
                                          game->adjType, game->difficulty, game->uuid,
                                          [&context, added = *game] { context.album().open(added); });
    } else if (root) {
        root->popToFirst();
    }
    done();
}

// Reads the plain text that rebuild stores on each label, since the label's own text is markup.
// The lines come in the order of importFacts.
QStringList ImportScreen::factLines() const {
    QStringList lines;
    for (int i = 0; i < _facts->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(_facts->itemAt(i)->widget())) lines << label->property("plain").toString();
    }
    return lines;
}

// Sets the widgets anew from the model, the palette and _busy, so it can be called at any time
// once the constructor has made them. Without a result it stops after hiding the card, whose old
// contents stay in place until the next result.
void ImportScreen::rebuild() {
    const AppLocalizations& l10n = _context.texts();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppTheme::bg());
    setPalette(pal);
    _scroll->widget()->setPalette(pal);

    const std::optional<ImportResult>& result = _model.result();
    _title->setText(l10n.importTitle());
    const auto iconFor = [](QPushButton* b, bool filled) {
        b->setIcon(AppIcons::icon(b->property("iconName").toString(),
                              filled ? QColor(Qt::white) : contrast::readableOn(AppTheme::gridLine(), AppTheme::bg(), contrast::kLarge), 18));
    };
    _paste->setText(l10n.importPasteClipboard());
    _scan->setText(l10n.importScanQr());
    _image->setText(l10n.importFromImage());
    _editor->setText(result ? l10n.importFixInEditor() : l10n.importEnterManually());
    layoutButtons();  // the labels' widths decide how many fit in a row
    // The photo crop screen and the grid editor stand elsewhere; until they are
    // registered their buttons lead nowhere.
    _image->setEnabled(static_cast<bool>(importHooks().gridCropScreen));
    _editor->setEnabled(static_cast<bool>(importHooks().editorScreen));
    QColor faint = AppTheme::gridLine();
    faint.setAlphaF(0.35);
    // The colours are filled in by one call. %4 stands twice, so the text and border of a disabled
    // button share the faint tone.
    const QString outlined =
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 20px;"
                       " padding: 6px 14px; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:disabled { color: %4; border-color: %4; }")
            .arg(hex(AppTheme::clueText()), hex(AppTheme::gridLine()), hex(AppTheme::keypadBg()), hex(faint));
    for (QPushButton* b : {_paste, _scan, _image, _editor, _tryAsX, _notAnX, _open, _add}) {
        const bool filled = b == _paste || b == _open;
        iconFor(b, filled);
        // Paste and open keep the look that goes with their filled property; the outline would
        // override it.
        if (!filled) b->setStyleSheet(outlined);
    }

    const QColor formats = AppTheme::secondaryText();
    _formats->setText(l10n.importFormatsHelper());
    _formats->setStyleSheet(QStringLiteral("color: %1; font-size: 11pt;").arg(hex(formats)));
    _field->setPlaceholderText(l10n.importPasteHint());
    _field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: 8px; padding: 4px; }")
                              .arg(hex(AppTheme::clueCell()), hex(AppTheme::clueText()), hex(AppTheme::gridLine())));

    const bool blank = _field->toPlainText().trimmed().isEmpty();
    _parsingSpinner->setVisible(_model.parsing());
    // The check for a running parse matters: a long text has no result while it is being read, and
    // the note would appear although a format may yet match.
    _noFormat->setVisible(!blank && !result && !_model.parsing());
    _noFormat->set(QStringLiteral("help_outline"), AppTheme::errorText(), l10n.importNoFormatDetected());

    _card->setVisible(result.has_value());
    _refusal->setVisible(result && result->refusal);
    _tryAsX->setVisible(_model.offersTryAsX());
    _notAnX->setVisible(_model.offersNotAnX());
    _interpretedAsX->setVisible(_model.showsInterpretedAsX());
    _open->setVisible(result.has_value());
    _add->setVisible(result.has_value());
    _tryAsX->setText(l10n.importTryAsX());
    _notAnX->setText(l10n.importNotAnX());
    _interpretedAsX->set(QStringLiteral("help_outline"), AppTheme::userText(), l10n.importInterpretedAsX());
    _open->setText(l10n.importOpenPuzzle());
    _add->setText(l10n.importAddToAlbum());
    // A result that cannot be imported leaves both buttons in view but disabled. Opening needs its
    // hook as well, while adding works without it.
    _open->setEnabled(_model.importable() && !_busy && static_cast<bool>(importHooks().openGame));
    _add->setEnabled(_model.importable() && !_busy);
    if (!result) return;

    if (result->refusal) _refusal->set(QStringLiteral("close"), AppTheme::errorText(), importRefusalLabel(l10n, *result->refusal));

    // The card: the picture, then the facts.
    _card->setStyleSheet(QStringLiteral("#importPreviewCard { background: %1; border-radius: 12px; }").arg(hex(AppTheme::clueCell())));
    auto* cardRow = static_cast<QHBoxLayout*>(_card->layout());
    const std::shared_ptr<const SavedGame>& saved = result->parsed.savedGame;
    // Names the saved game the picture belongs to; a puzzle that is no game file has none.
    const std::optional<QString> pictureOf = saved ? std::optional<QString>(saved->uuid) : std::nullopt;
    const bool useHookThumbnail = saved && importHooks().thumbnail;
    // The picture stays while it shows the same game and is of the right kind. The last comparison
    // is true when the kind is wrong: a thumbnail is wanted while the drawn preview stands, or the
    // preview is wanted while a thumbnail stands. Typing a plain puzzle therefore keeps one
    // preview and only gives it new data.
    if (!_picture || pictureOf != _pictureOf || (useHookThumbnail == (_cluePreview != nullptr))) {
        // Deleting the widget also takes it out of the card's layout. _cluePreview may point to
        // this same widget, so it has to be cleared along with it.
        delete _picture;
        _cluePreview = nullptr;
        if (useHookThumbnail) {
            _picture = importHooks().thumbnail(_context, *saved);
            _picture->setParent(_card);
            _picture->setFixedSize(140, 140);
        } else {
            _cluePreview = new CluePreview(_card);
            _picture = _cluePreview;
        }
        _pictureOf = pictureOf;
        cardRow->insertWidget(0, _picture, 0, Qt::AlignTop);
        // The picture was inserted with top alignment; on a stacked card this call changes it to
        // centred.
        layoutCard();
    }
    if (_cluePreview) {
        CluePreviewData data;
        if (saved) {
            // A game file without the album's picture: its own clues and progress.
            const CluesAndRegions cells = cluesAndRegions(saved->puzzleBytes);
            data.clues = cells.clues;
            data.groupMap = cells.regions;
            data.isX = saved->adjType == SudokuAdjType::xSudoku;
            data.progress = PuzzleProgress::fromBytes(saved->puzzleBytes);
        } else {
            data.clues = result->parsed.clues;
            data.groupMap = result->parsed.groupMap;
            data.isX = result->parsed.adjType == SudokuAdjType::xSudoku;
            data.progress = result->parsed.progress;
        }
        _cluePreview->setData(data);
    }

    const auto facts = importFacts(l10n, *result);
    // Labels are reused and only the difference is added or removed: going from six facts to four
    // deletes the last two. takeAt hands over the layout item, which does not own its widget, so
    // both are deleted.
    while (_facts->count() > int(facts.size())) {
        QLayoutItem* item = _facts->takeAt(_facts->count() - 1);
        delete item->widget();
        delete item;
    }
    while (_facts->count() < int(facts.size())) {
        auto* line = new QLabel(_card);
        line->setWordWrap(true);
        line->setTextFormat(Qt::RichText);
        _facts->addWidget(line);
    }
    for (size_t i = 0; i < facts.size(); ++i) {
        auto* line = static_cast<QLabel*>(_facts->itemAt(int(i))->widget());
        // The same line without markup, kept for factLines.
        line->setProperty("plain", l10n.importFactLabel(facts[i].first) + QStringLiteral("  ") + facts[i].second);
        // Label and value are escaped so that a "<" or "&" in them shows as written. All four
        // markers are filled in one call, so a percent sign followed by a digit inside a value is
        // not taken for a marker.
        line->setText(QStringLiteral("<span style=\"font-size:12pt; color:%1\">%2&nbsp;&nbsp;</span>"
                                     "<span style=\"font-size:12pt; font-weight:700; color:%3\">%4</span>")
                          .arg(contrast::readableOn(AppTheme::gridLine(), AppTheme::clueCell()).name(),
                               l10n.importFactLabel(facts[i].first).toHtmlEscaped(),
                               AppTheme::clueText().name(), facts[i].second.toHtmlEscaped()));
    }
    _facts->setAlignment(Qt::AlignTop);
}

// The screen is created only when there is a stack to push it on. It gets no starting text, so it
// opens with an empty field.
void pushImportScreen(AppContext& context) {
    if (auto* root = qobject_cast<PageStack*>(context.rootStack()))
        root->push(new ImportScreen(context), QStringLiteral("import"));
}

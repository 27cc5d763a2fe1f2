/*
 * Runs a full-page QR scanner that hands the first non-empty text it reads back to its opener.
 * scanQrPuzzle pushes the screen on the root page stack, and from there the scanner's signals
 * drive it: a detection stops the scanner and pops the page with the text, while a failure
 * switches the stacked body to a panel with a message and a back button. The visible side follows
 * from _failure, and once _done is set both signals are ignored.
 */
#include "screens/import/QrScanScreen.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "l10n/AppLocalizations.h"
#include "screens/import/ScreenBits.h"
#include "services/AppContext.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/PageStack.h"

using namespace importscreens;

namespace {
// The preview with the aiming frame and the instruction laid over it.
class ScanView : public QWidget {
public:
    ScanView(QWidget* preview, QWidget* frame, QLabel* instruction, QWidget* parent)
        : QWidget(parent), _preview(preview), _frame(frame), _instruction(instruction) {}

protected:
    // Places the children by hand because they overlap. In a 360 × 640 view the frame sits at (60,
    // 200), and the instruction is 312 wide with its bottom edge 40 pixels above the view's.
    // Raising both keeps the preview from covering them.
    void resizeEvent(QResizeEvent*) override {
        _preview->setGeometry(rect());
        _frame->setGeometry((width() - 240) / 2, (height() - 240) / 2, 240, 240);
        const int textHeight = _instruction->heightForWidth(width() - 48);
        _instruction->setGeometry(24, height() - 40 - textHeight, width() - 48, textHeight);
        _frame->raise();
        _instruction->raise();
    }

private:
    QWidget* _preview;
    QWidget* _frame;
    QLabel* _instruction;
};
}  // namespace

QrScanScreen::QrScanScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), _context(context), _scanner(createQrScanner(this)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    AppBar* bar = backBar(this, &_title);
    bar->setBackground(Qt::black);
    outer->addWidget(bar);

    auto* body = new QWidget(this);
    _body = new QStackedLayout(body);
    _scanning = new QWidget(body);
    QWidget* preview = _scanner->createPreview(_scanning);
    _frame = new QWidget(_scanning);
    _frame->setObjectName(QStringLiteral("scanFrame"));
    // Lets mouse events pass through the frame to what lies beneath it.
    _frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    _frame->setStyleSheet(
        QStringLiteral("#scanFrame { border: 2px solid rgba(255,255,255,178); border-radius: 12px; background: transparent; }"));
    _instruction = new QLabel(_scanning);
    _instruction->setWordWrap(true);
    _instruction->setAlignment(Qt::AlignHCenter);
    _instruction->setStyleSheet(QStringLiteral("color: white; font-size: 13pt; background: transparent;"));
    auto* view = new ScanView(preview, _frame, _instruction, _scanning);
    auto* scanningLayout = new QVBoxLayout(_scanning);
    scanningLayout->setContentsMargins(0, 0, 0, 0);
    scanningLayout->addWidget(view);
    // ScanView sets geometry in its own coordinates, so the three widgets must be its children,
    // not its siblings.
    preview->setParent(view);
    _frame->setParent(view);
    _instruction->setParent(view);

    _unavailable = new QWidget(body);
    _unavailable->setAutoFillBackground(true);
    auto* panel = new QVBoxLayout(_unavailable);
    panel->setContentsMargins(32, 32, 32, 32);
    panel->setSpacing(16);
    panel->addStretch(1);
    _cameraIcon = new QLabel(_unavailable);
    _cameraIcon->setAlignment(Qt::AlignHCenter);
    _unavailableText = new QLabel(_unavailable);
    _unavailableText->setWordWrap(true);
    _unavailableText->setAlignment(Qt::AlignHCenter);
    _back = new QPushButton(_unavailable);
    _back->setProperty("filled", true);
    connect(_back, &QPushButton::clicked, this, [this] {
        if (PageStack* stack = stackOf(this)) stack->pop();
    });
    panel->addWidget(_cameraIcon);
    panel->addWidget(_unavailableText);
    panel->addWidget(_back, 0, Qt::AlignHCenter);
    panel->addStretch(1);

    _body->addWidget(_scanning);
    _body->addWidget(_unavailable);
    outer->addWidget(body, 1);

    // The signals are connected and the texts filled in before start(), so a failure reported
    // during that call already finds a complete screen.
    connect(_scanner, &QrScanner::detected, this, &QrScanScreen::onDetect);
    connect(_scanner, &QrScanner::failed, this, &QrScanScreen::onFailure);
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &QrScanScreen::rebuild);
    rebuild();
    _scanner->start();
}

QrScanScreen::~QrScanScreen() = default;

bool QrScanScreen::showsUnavailable() const { return _failure.has_value(); }

QString QrScanScreen::unavailableText() const { return _unavailableText->text(); }

// Takes the first non-empty entry: a list of "", "A", "B" yields "A". If every entry is empty,
// scanning simply goes on.
void QrScanScreen::onDetect(const QStringList& texts) {
    if (_done) return;
    QString taken;
    for (const QString& text : texts) {
        if (!text.isEmpty()) {
            taken = text;
            break;
        }
    }
    if (taken.isEmpty()) return;
    // Set before stopping, so a further detection that arrives meanwhile cannot beep or pop a
    // second time.
    _done = true;
    QApplication::beep();
    QPointer<PageStack> stack = stackOf(this);
    QPointer<QrScanScreen> self = this;
    // The screen or the stack may be gone by the time the scanner has stopped, hence the guarded
    // pointers. The check of the top page keeps this from popping another page that has come to
    // lie above.
    _scanner->stop([stack, self, taken] {
        if (stack && self && stack->top() == self) stack->pop(taken);
    });
}

// A failure after a text was taken is dropped, so the closing page does not flip to the
// unavailable panel.
void QrScanScreen::onFailure(QrScanFailure failure) {
    if (_done) return;
    _failure = failure;
    rebuild();
}

// Runs at construction, on a palette change and on a failure, so it must be repeatable: it sets
// state on existing widgets and creates none.
void QrScanScreen::rebuild() {
    const AppLocalizations& l10n = _context.texts();
    _title->setText(l10n.scanQrTitle());
    _instruction->setText(l10n.scanQrInstruction());
    // The screen's own palette has a black window colour for the camera side; this panel needs the
    // theme's background set explicitly.
    QPalette pal = _unavailable->palette();
    pal.setColor(QPalette::Window, AppTheme::bg());
    _unavailable->setPalette(pal);
    // The icon font has no crossed-out camera: the camera glyph with a stroke.
    QPixmap icon = AppIcons::pixmap(QStringLiteral("photo_camera"), AppTheme::gridLine(), 56);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppTheme::gridLine(), 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(6, 6), QPointF(50, 50));
    }
    _cameraIcon->setPixmap(icon);
    _unavailableText->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::clueText().name()));
    // Without a failure this picks the general message too, which does no harm because the panel
    // is then hidden.
    _unavailableText->setText(_failure == QrScanFailure::permissionDenied ? l10n.scanCameraDenied()
                                                                          : l10n.scanNotAvailable());
    _back->setText(l10n.buttonBackToImport());
    _body->setCurrentWidget(_failure ? _unavailable : _scanning);
}

// A non-null callback gets an empty optional when there is no root stack, in that case before this
// function returns. Otherwise it is copied into the page's result handler, since the result comes
// later.
void scanQrPuzzle(AppContext& context, std::function<void(const std::optional<QString>&)> done) {
    auto* root = qobject_cast<PageStack*>(context.rootStack());
    if (!root) {
        if (done) done(std::nullopt);
        return;
    }
    root->push(new QrScanScreen(context), QStringLiteral("qrScan"), [done](const QVariant& result) {
        if (!done) return;
        // Anything but a non-empty string, such as a page closed without a scan, counts as no
        // result.
        if (result.typeId() == QMetaType::QString && !result.toString().isEmpty()) done(result.toString());
        else done(std::nullopt);
    });
}

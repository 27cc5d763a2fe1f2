/*
 * Decodes a photo, frames the Sudoku grid in it with a box the player can adjust, and reads the
 * boxed part into an editor page. decode() and scan() work on copies on a background pool, and
 * their watchers bring the results back to the UI thread, where the screen's fields are changed.
 * _image and _located are in picture pixels, while _crop is in canvas pixels and means something
 * only together with _viewSize. CropCanvas paints these fields and turns drags into moveCrop() and
 * resizeCrop(). sync() derives what is shown and enabled from _image, _failed and _busy, so a
 * change to those has to be followed by it.
 */
#include "screens/photo/GridCropScreen.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "game/PuzzleEngine.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocalizationHolder.h"
#include "puzzle/GridRecognition.h"
#include "screens/editor/EditorScreen.h"
#include "screens/photo/CropGeometry.h"
#include "services/AppContext.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/MessageHost.h"
#include "widgets/PageStack.h"
#include "util/WorkPools.h"

namespace {

// What the background decoding hands back. `located` is in the pixels of `image` as it stands
// after `turns`, so the two have to be turned together. A null image means failure, and
// `incomplete` then tells damage from a format that could not be read.
struct Decoded {
    QImage image;
    std::optional<QRectF> located;
    int turns = 0;            // quarter turns clockwise already given to image
    bool incomplete = false;  // the file is cut off or damaged
};

// Searches the whole picture and widens the box found to a square. A box from (100, 100) to (300,
// 280) has a longer side of 200, so the square is 208 wide around (200, 190), from (96, 86) to
// (304, 294).
std::optional<QRectF> locate(const QImage& picture) {
    const auto rgba = crop::cropToRgba(picture, QRectF(0, 0, picture.width(), picture.height()));
    if (!rgba) return std::nullopt;
    const auto box = locateSudokuGridPixels(rgba->bytes, rgba->width, rgba->height);
    if (!box) return std::nullopt;
    return crop::locatedSquare((*box)[0], (*box)[1], (*box)[2], (*box)[3]);
}

// A photo taken sideways or upside down is turned so that its grid stands
// upright on the crop screen and in the editor.
void turnUpright(Decoded& d) {
    // The square is 4% larger than the box and may reach past the picture's edge; cutting it there
    // keeps empty pixels out of the crop. `located` must be set, which decode() checks before the
    // call.
    const auto rgba = crop::cropToRgba(d.image, d.located->intersected(QRectF(QPointF(0, 0), d.image.size())));
    if (!rgba) return;
    const int turns = uprightTurnsOfGridPixels(rgba->bytes, rgba->width, rgba->height);
    for (int q = 0; q < turns; ++q) {
        QImage turned = crop::rotateImage90(d.image, false);
        if (turned.isNull()) return;
        // Needs the picture's size from before this turn, so it comes before the image is
        // replaced. In a 400x300 picture the square from (50, 40) to (150, 140) becomes (160, 50)
        // to (260, 150). A turn that fails returns earlier, with image, square and count still in
        // agreement.
        d.located = crop::rotateRect90(*d.located, d.image.size(), false);
        d.image = std::move(turned);
        ++d.turns;
    }
}

// One frame of the spinner: 18 logical px, drawn at the screen's pixel ratio. drawArc counts in
// sixteenths of a degree, counter-clockwise when positive, so each step turns the 270 degree arc
// 30 degrees clockwise, and twelve steps of the 60 ms timer make a full turn.
QPixmap spinnerPixmap(int step, qreal dpr) {
    QPixmap pm(int(18 * dpr), int(18 * dpr));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 2.2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawArc(QRectF(2, 2, 14, 14), -step * 30 * 16, 270 * 16);
    return pm;
}

}  // namespace

// `engine` may be null: finishScan() then skips the scan report, and the editor is given the same
// null.
GridCropScreen::GridCropScreen(AppContext& context, QByteArray imageBytes, PuzzleEngine* engine, QWidget* parent)
    : QWidget(parent), _context(context), _imageBytes(std::move(imageBytes)), _engine(engine) {
    setObjectName(QStringLiteral("gridCropScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(AppBar::kHeight);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 0, 4, 0);
    auto* back = AppBar::iconButton(QStringLiteral("arrow_back"), QString());
    back->setObjectName(QStringLiteral("cropBack"));
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &QAbstractButton::clicked, this, [this] {
        // The stack is looked up at the click, since the page may not have been put in one when it
        // is built; without a stack the button does nothing.
        for (QWidget* p = parentWidget(); p; p = p->parentWidget())
            if (auto* stack = qobject_cast<PageStack*>(p)) {
                stack->back();
                return;
            }
    });
    barRow->addWidget(back);
    _title = new QLabel(bar);
    QFont tf = _title->font();
    tf.setPixelSize(20);
    _title->setFont(tf);
    barRow->addWidget(_title, 1);
    column->addWidget(bar);

    _instructions = new QLabel(this);
    _instructions->setWordWrap(true);
    _instructions->setContentsMargins(16, 8, 16, 8);
    column->addWidget(_instructions);

    auto* main = new QWidget(this);
    auto* stack = new QVBoxLayout(main);
    stack->setContentsMargins(0, 0, 0, 0);
    _failure = new QLabel(main);
    _failure->setObjectName(QStringLiteral("cropFailure"));
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setWordWrap(true);
    _spinner = new QLabel(main);
    _spinner->setAlignment(Qt::AlignCenter);
    // The canvas shares its place with the failure text and the spinner; sync() shows one of the
    // three at a time.
    _canvas = new CropCanvas(*this, main);
    stack->addWidget(_failure, 1);
    stack->addWidget(_spinner, 1);
    stack->addWidget(_canvas, 1);
    column->addWidget(main, 1);

    auto* bottom = new QWidget(this);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(12, 8, 12, 12);
    _rotateLeft = AppBar::iconButton(QStringLiteral("rotate_left"), QString());
    _rotateRight = AppBar::iconButton(QStringLiteral("rotate_right"), QString());
    _rotateLeft->setObjectName(QStringLiteral("rotateLeft"));
    _rotateRight->setObjectName(QStringLiteral("rotateRight"));
    _scan = new QPushButton(bottom);
    _scan->setObjectName(QStringLiteral("scanButton"));
    _scan->setMinimumHeight(44);
    bottomRow->addWidget(_rotateLeft);
    bottomRow->addWidget(_rotateRight);
    bottomRow->addStretch(1);
    bottomRow->addWidget(_scan);
    column->addWidget(bottom);
    connect(_rotateLeft, &QAbstractButton::clicked, this, [this] { rotate(true); });
    connect(_rotateRight, &QAbstractButton::clicked, this, [this] { rotate(false); });
    connect(_scan, &QAbstractButton::clicked, this, &GridCropScreen::scan);

    _spin = new QTimer(this);
    _spin->setInterval(60);
    // The spinner has no animation of its own: it moves because each tick runs sync() with the
    // next step.
    connect(_spin, &QTimer::timeout, this, [this] {
        ++_spinStep;
        sync();
    });
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &GridCropScreen::sync);
    connect(&context.localization(), &LocalizationHolder::changed, this, &GridCropScreen::sync);
    sync();
    decode();
}

GridCropScreen::~GridCropScreen() = default;

void GridCropScreen::decode() {
    crop::decodePicture({});  // raises the decoder's allocation limit on this thread first
    _spin->start();
    QPointer<GridCropScreen> self(this);
    // The watcher is a child of the screen, so if the page goes first the finished handler never
    // runs. The worker holds its own copy of the bytes and does not touch the screen.
    auto* watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher] {
        watcher->deleteLater();
        Decoded d = watcher->result();
        _spin->stop();
        if (d.image.isNull()) {
            _failed = true;
            _damaged = d.incomplete;
        } else {
            _image = std::move(d.image);
            _located = d.located;
            _quarterTurns = d.turns;
            _crop.reset();
        }
        // The order matters: sync() shows the canvas, and placeOnCanvas() passes over a hidden
        // one.
        sync();
        placeOnCanvas();
        emit decodeFinished();
    });
    watcher->setFuture(QtConcurrent::run(workpools::background(), [bytes = _imageBytes] {
        Decoded d;
        d.image = crop::decodePicture(bytes, &d.incomplete);
        // The grid is looked for before turning, because turnUpright() judges the direction from
        // the located part alone.
        if (!d.image.isNull()) d.located = locate(d.image);
        if (d.located) turnUpright(d);
        return d;
    }));
}

// Notes the canvas size on each call but chooses a box only when there is none, so a resize does
// not throw away the player's box. decode() and rotate() clear _crop to have a new one chosen
// here.
void GridCropScreen::placeBox(QSizeF view) {
    _viewSize = view;
    if (_crop || _image.isNull()) return;
    const QSizeF picture = _image.size();
    std::optional<QRectF> guide;
    if (_located) guide = crop::guideFromLocated(*_located, view, picture);
    // The default box is used when no grid was found or too little of it shows. A 1000x500 picture
    // in a 500x500 view is shown 500x250, so the box is 0.82 * 250 = 205 wide, with its corner at
    // (147.5, 147.5).
    _crop = guide ? *guide : crop::defaultCrop(view, picture);
    _canvas->update();
}

void GridCropScreen::moveCrop(QPointF delta) {
    if (!_viewSize || !_crop || _image.isNull()) return;
    _crop = crop::moveCrop(*_crop, delta, *_viewSize, _image.size());
    _canvas->update();
}

// The top-left corner stays, and the side grows by the mean of the two movements: a drag of (20,
// 10) makes a 200 px box 215 px, if the picture has room.
void GridCropScreen::resizeCrop(QPointF delta) {
    if (!_viewSize || !_crop || _image.isNull()) return;
    _crop = crop::resizeCrop(*_crop, delta, *_viewSize, _image.size());
    _canvas->update();
}

void GridCropScreen::rotate(bool left) {
    if (_image.isNull() || _busy) return;
    setBusy(true);
    const QSizeF before = _image.size();
    QImage turned = crop::rotateImage90(_image, left);
    if (turned.isNull()) {
        setBusy(false);
        return;
    }
    _image = std::move(turned);
    // A left turn counts as three clockwise ones, so left after right gives (1 + 3) % 4 = 0. The
    // count includes the turns made while decoding, and 0 means the picture stands as it was
    // received.
    _quarterTurns = (_quarterTurns + (left ? 3 : 1)) % 4;
    // The located square turns with the picture, so the new box frames the grid again.
    if (_located) _located = crop::rotateRect90(*_located, before, left);
    // The old box was placed on the picture's former shape. Until placeOnCanvas() sets a new one,
    // the canvas paints the picture alone.
    _crop.reset();
    setBusy(false);
    placeOnCanvas();
}

void GridCropScreen::placeOnCanvas() {
    // The canvas has just been shown: let the column give it its size first.
    if (layout()) layout()->activate();
    // A canvas that is hidden or has no size yet is passed over here; its resizeEvent() calls
    // placeBox() once it gets one.
    if (_canvas->isVisible() && !_canvas->size().isEmpty()) placeBox(_canvas->size());
}

void GridCropScreen::setBusy(bool on) {
    _busy = on;
    // The timer also drives the spinner shown while decoding, so it stops only once decoding has
    // ended, with a picture or a failure.
    if (on) _spin->start();
    else if (!_image.isNull() || _failed) _spin->stop();
    sync();
}

void GridCropScreen::scan() {
    // A second scan is refused while one runs, and so is one started before there is a picture and
    // a box.
    if (_image.isNull() || !_viewSize || !_crop || _busy) return;
    setBusy(true);
    // Fixed before the work starts, because the box can still be dragged during the scan. In the
    // 500x500 view of a 1000x500 picture, the default box at (147.5, 147.5) with side 205 maps to
    // (295, 45) with side 410.
    const QRectF rect = crop::cropToImagePx(*_crop, *_viewSize, _image.size());
    auto* watcher = new QFutureWatcher<ScanOutcome>(this);
    connect(watcher, &QFutureWatcher<ScanOutcome>::finished, this, [this, watcher, rect] {
        watcher->deleteLater();
        finishScan(watcher->result(), rect);
    });
    // The engine reads the crop off the UI thread; the picture is shared, not copied.
    watcher->setFuture(QtConcurrent::run(workpools::background(), [image = _image, rect, turned = _quarterTurns != 0] {
        ScanOutcome out;
        // The editor shows the source picture the way up the player chose.
        if (turned) {
            QBuffer buffer(&out.turnedSource);
            // If the encoding fails the bytes are emptied, and finishScan() falls back to the
            // photo as received.
            if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", 90)) out.turnedSource.clear();
        }
        if (const auto rgba = crop::cropToRgba(image, rect)) {
            // Tells a crop that gave no pixels from one that was read without finding digits;
            // finishScan() treats the two differently.
            out.rendered = true;
            out.digits = recognizeSudokuGridPixels(rgba->bytes, rgba->width, rgba->height);
            out.regions = detectSudokuRegionsPixels(rgba->bytes, rgba->width, rgba->height);
            out.x = detectSudokuXPixels(rgba->bytes, rgba->width, rgba->height);
        }
        out.png = crop::cropToPng(image, rect);
        out.note = crop::scanNote(image.size(), rect);
        return out;
    }));
}

// Ends a scan on the UI thread, in one of three ways: an unusable crop keeps this page, a page
// outside a stack stops here, and otherwise the editor takes its place. scanFinished is emitted
// once on each way.
void GridCropScreen::finishScan(const ScanOutcome& outcome, QRectF rect) {
    const AppLocalizations& t = _context.texts();
    // Half a pixel of slack because rendering rounds the sides: 26.5 becomes 27 and passes, 26.4
    // becomes 26 and is refused.
    const bool tooSmall = rect.width() < crop::kMinPicture - 0.5 || rect.height() < crop::kMinPicture - 0.5;
    if (!outcome.rendered || tooSmall) {
        // Nothing the engine could read: say so and keep the screen usable.
        setBusy(false);
        if (auto* host = MessageHost::of(this)) host->show(t.gridCropCouldNotRead(), 3000, MessageHost::Style::error);
        emit scanFinished(false);
        return;
    }
    // Not an end: the message is shown, yet the editor still opens, without clues from the scan,
    // but with the regions and diagonals if those were found.
    if (!outcome.digits) {
        if (auto* host = MessageHost::of(this)) host->show(t.gridCropCouldNotRead(), 3000, MessageHost::Style::error);
    }
    if (_engine) {
        _engine->setScanSource(_imageBytes);  // the report keeps the photo as received
        _engine->setScanImage(outcome.png, outcome.note);
    }
    PageStack* stack = nullptr;
    for (QWidget* p = parentWidget(); p && !stack; p = p->parentWidget()) stack = qobject_cast<PageStack*>(p);
    if (!stack) {
        setBusy(false);
        emit scanFinished(false);
        return;
    }
    EditorInputs in;
    if (outcome.digits) in.clues = *outcome.digits;
    in.adjType = outcome.x ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
    in.origin = PuzzleOrigin::camera;
    in.title = t.gridCropCheckTitle();
    in.sourceImage = outcome.turnedSource.isEmpty() ? _imageBytes : outcome.turnedSource;
    if (outcome.regions) in.groups = std::vector<int>(outcome.regions->begin(), outcome.regions->end());
    auto* editor = new EditorScreen(_context, std::move(in), _engine);
    // Emitted before the page is replaced. Busy stays on along this way, so no other scan can
    // start from here.
    emit scanFinished(true);
    stack->replace(editor, QStringLiteral("editor"));
}

// Can run at any time and as often as needed: it only copies state into the widgets. The timer,
// the theme, the language and setBusy() all lead here.
void GridCropScreen::sync() {
    const AppLocalizations& t = _context.texts();
    _title->setText(t.gridCropTitle());
    QPalette white = _title->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    _title->setPalette(white);
    _instructions->setText(t.gridCropInstructions());
    _instructions->setStyleSheet(QStringLiteral("color: rgba(255,255,255,178); font-size: 13pt;"));
    _failure->setText(_damaged ? t.pictureDamaged() : t.gridCropCouldNotOpen());
    _failure->setStyleSheet(QStringLiteral("color: rgba(255,255,255,178);"));
    _failure->setVisible(_failed);
    // Neither a picture nor a failure yet means that the worker is still decoding.
    const bool decoding = _image.isNull() && !_failed;
    _spinner->setVisible(decoding);
    if (decoding) _spinner->setPixmap(spinnerPixmap(_spinStep, devicePixelRatio()).scaled(36, 36));
    _canvas->setVisible(!_image.isNull());
    _rotateLeft->setToolTip(t.tooltipRotateLeft());
    _rotateLeft->setAccessibleName(t.tooltipRotateLeft());
    _rotateRight->setToolTip(t.tooltipRotateRight());
    _rotateRight->setAccessibleName(t.tooltipRotateRight());
    _scan->setText(t.gridCropScanButton());
    _scan->setIcon(_busy ? QIcon(spinnerPixmap(_spinStep, devicePixelRatio()))
                         : AppIcons::icon(QStringLiteral("qr_code_scanner"), Qt::white, 18));
    _scan->setIconSize(QSize(18, 18));
    _scan->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 22px;"
                                        " padding: 0 18px; font-weight: bold; } QPushButton:disabled { background: #555; }")
                             .arg(AppTheme::appBarBg().name()));
    // The buttons stay enabled while decoding; rotate() and scan() return early then, because
    // there is no picture.
    for (QWidget* w : {static_cast<QWidget*>(_rotateLeft), static_cast<QWidget*>(_rotateRight),
                       static_cast<QWidget*>(_scan)})
        w->setEnabled(!_busy);
    _canvas->update();
}

void GridCropScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// ---- canvas ----

CropCanvas::CropCanvas(GridCropScreen& screen, QWidget* parent) : QWidget(parent), _screen(screen) {
    setObjectName(QStringLiteral("cropCanvas"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The area that takes a resize drag, 28 px square around the corner and so larger than the circle
// of radius 9 drawn there. Without a box it is empty and contains no point.
QRectF CropCanvas::handleArea() const {
    if (!_screen._crop) return {};
    const QPointF corner = _screen._crop->bottomRight();
    return {corner.x() - 14, corner.y() - 14, 28, 28};
}

void CropCanvas::resizeEvent(QResizeEvent*) { _screen.placeBox(size()); }

void CropCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    const QImage& image = _screen._image;
    if (image.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The same rectangle that cropToImagePx() works from. If the two differed, the scan would read
    // another part than the one framed on the screen.
    p.drawImage(crop::displayedImageRect(size(), image.size()), image);
    if (!_screen._crop) return;
    const QRectF box = *_screen._crop;
    QPainterPath all;
    all.addRect(rect());
    QPainterPath hole;
    hole.addRect(box);
    // Darkens all but the box: the box is cut out of the canvas area before filling.
    p.fillPath(all.subtracted(hole), QColor(0, 0, 0, 140));
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(AppTheme::winGold());
    p.drawEllipse(box.bottomRight(), 9, 9);
}

void CropCanvas::mousePressEvent(QMouseEvent* event) {
    _last = event->position();
    _drag = Drag::none;
    if (event->button() != Qt::LeftButton || !_screen._crop) return;
    // The handle is tested first because part of it lies inside the box, where a press would
    // otherwise start a move.
    if (handleArea().contains(_last)) _drag = Drag::resize;
    else if (_screen._crop->contains(_last)) _drag = Drag::move;
}

void CropCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF delta = event->position() - _last;
    // Moved along with each event, so delta is the step since the last one; the screen adds each
    // step to the box as it then stands.
    _last = event->position();
    if (_drag == Drag::move) _screen.moveCrop(delta);
    else if (_drag == Drag::resize) _screen.resizeCrop(delta);
}

void CropCanvas::mouseReleaseEvent(QMouseEvent*) { _drag = Drag::none; }

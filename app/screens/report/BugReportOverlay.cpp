/*
 * Floats a draggable button over the wrapped pages and turns a tap on it into a report form filled
 * with captured data. Settings changes, language changes, resizes and drags all lead to place(),
 * which sizes the pages and the form, shows or hides the button and picks its position. Until a
 * drag stores an offset, a timer keeps looking for a spot that covers no content; after that the
 * stored offset decides. openReport collects the game data and pictures before it builds the form,
 * and closeReport undoes that and brings the button back.
 */
#include "screens/report/BugReportOverlay.h"

#include <QBuffer>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <QtMath>

#include <limits>

#include "game/PuzzleEngine.h"
#include "l10n/LocalizationHolder.h"
#include "screens/report/BugReportForm.h"
#include "services/AppContext.h"
#include "storage/AppSettings.h"
#include "theme/AppIcons.h"
#include "widgets/PageStack.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int kEdge = 4;
constexpr int kButtonBox = 52;  // the button and its border room
constexpr qreal kDefaultTop = 0.42;
constexpr int kThumbnailPx = 480;

// Encodes in memory and returns nullopt for a null image or a failed write, so a caller never gets
// half a picture.
std::optional<QByteArray> png(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
    return bytes;
}

}  // namespace

BugButton::BugButton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bugButton"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab only, so a click on the button does not take the keyboard focus away from
    // the page.
    setFocusPolicy(Qt::TabFocus);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 89));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(5);
    setGraphicsEffect(shadow);
}

void BugButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 230), 2));
    p.setBrush(QColor(0xD3, 0x2F, 0x2F));
    // The pen is 2 wide and straddles the outline, so the ellipse is drawn 1 pixel in to keep the
    // whole ring inside the widget.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    // A bug, not an exclamation mark: the button offers a report, it does not warn.
    const int icon = 28;
    p.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                 AppIcons::icon(QStringLiteral("bug_report"), Qt::white, icon).pixmap(icon, icon));
}

void BugButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Global positions are used because the button moves under the pointer during a drag, which
    // would shift local coordinates with it.
    _pressAt = _lastAt = event->globalPosition();
    _dragging = false;
}

void BugButton::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF at = event->globalPosition();
    // A press becomes a drag only after a Manhattan distance of 4: a move of (2, 1) is still a
    // tap, (2, 2) is not. _lastAt stays at the press point until then, so the first delta covers
    // the whole distance and the button does not lag behind.
    if (!_dragging && (at - _pressAt).manhattanLength() < 4) return;
    _dragging = true;
    emit dragged(at - _lastAt);
    _lastAt = at;
}

void BugButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (!_dragging && rect().contains(event->position().toPoint())) emit tapped();
    _dragging = false;
}

void BugButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

BugReportOverlay::BugReportOverlay(AppContext& context, QWidget* child, LiveGame liveGame, QWidget* parent)
    : QWidget(parent),
      _context(context),
      _child(child),
      _liveGame(std::move(liveGame)),
      _button(new BugButton(this)),
      _endpoint(bugreport::defaultEndpoint()) {
    setObjectName(QStringLiteral("bugReportOverlay"));
    _child->setParent(this);
    // Changing the parent hides a widget, so the child has to be shown again.
    _child->show();
    _button->raise();
    connect(_button, &BugButton::tapped, this, &BugReportOverlay::openReport);
    connect(_button, &BugButton::dragged, this, &BugReportOverlay::drag);
    connect(&context.settings(), &AppSettings::changed, this, &BugReportOverlay::place);
    connect(&context.localization(), &LocalizationHolder::changed, this, &BugReportOverlay::place);
    _watch = new QTimer(this);
    _watch->setInterval(600);
    // Pages can change without any signal to this overlay, so the place is worked out afresh every
    // 600 ms while the timer runs.
    connect(_watch, &QTimer::timeout, this, [this] { _button->move(freePlace()); });
    place();
}

QList<QRect> BugReportOverlay::contentRects() const {
    // What the player reads or touches: buttons, texts, fields and the painted
    // leaves (cells, cards' pictures, keys); not the grounds they stand on.
    QList<QRect> out;
    if (!_child) return out;
    // A quarter of the overlay's area: at 400 by 800, a childless painted widget of 80000 square
    // pixels or more counts as ground, not content.
    const int large = width() * height() / 4;
    for (QWidget* w : _child->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window()) continue;
        const QRect shown = w->visibleRegion().boundingRect();
        if (shown.isEmpty()) continue;
        bool content = qobject_cast<QAbstractButton*>(w) != nullptr;
        if (auto* label = qobject_cast<QLabel*>(w)) content = !label->text().isEmpty() || !label->pixmap().isNull();
        if (!content) {
            bool leaf = true;
            for (QObject* o : w->children())
                if (auto* c = qobject_cast<QWidget*>(o); c && c->isVisible()) leaf = false;
            // The exact class name is compared, so a subclass of QWidget or QFrame that paints
            // itself still counts as content.
            const QByteArray type = w->metaObject()->className();
            content = leaf && type != "QWidget" && type != "QFrame" && shown.width() * shown.height() < large;
        }
        if (content) out << shown.translated(w->mapTo(this, QPoint()));
    }
    return out;
}

QPoint BugReportOverlay::freePlace() const {
    const QSize window = size();
    const QPoint home = buttonPlace(std::nullopt, window);
    const QList<QRect> content = contentRects();
    // Sums the overlap with each content rectangle; where two of them overlap each other the
    // shared part counts twice, which does not matter for the test against zero.
    auto covered = [&](QPoint at) {
        const QRect box(at, QSize(BugButton::kSize, BugButton::kSize));
        qint64 area = 0;
        for (const QRect& r : content) {
            const QRect both = r & box;
            area += qint64(both.width()) * both.height();
        }
        return area;
    };
    const QPoint now = _button->pos();
    // Keeps a free place while the default one is still covered, so the button does not hop
    // between equally good spots on each timer tick. Once the default place is clear it goes back
    // there.
    if (_button->isVisible() && now != home && covered(now) == 0 && covered(home) > 0) return now;
    // Along the right edge from the default place outwards, then the bottom, then the left.
    QList<QPoint> candidates{home};
    const int right = home.x(), top = kEdge, bottom = std::max(kEdge, window.height() - kButtonBox);
    for (int d = 16; d < window.height(); d += 16) {
        if (home.y() + d <= bottom) candidates << QPoint(right, home.y() + d);
        if (home.y() - d >= top) candidates << QPoint(right, home.y() - d);
    }
    for (int x = right - 16; x >= kEdge; x -= 16) candidates << QPoint(x, bottom);
    for (int d = 0; d < window.height(); d += 16) {
        if (home.y() + d <= bottom) candidates << QPoint(kEdge, home.y() + d);
        if (d > 0 && home.y() - d >= top) candidates << QPoint(kEdge, home.y() - d);
    }
    QPoint best = home;
    // Starting from the maximum lets the first candidate win at once. The strict comparison then
    // keeps the earlier candidate on a tie, so the order of the list is the order of preference.
    qint64 least = std::numeric_limits<qint64>::max();
    for (const QPoint& at : candidates) {
        const qint64 c = covered(at);
        if (c < least) least = c, best = at;
        if (c == 0) break;
    }
    return best;
}

QPoint BugReportOverlay::buttonPlace(const std::optional<QPointF>& offset, const QSize& window, int topInset) {
    // In a 400 by 800 window the default is (348, 336), and an offset of (500, -20) is clamped to
    // (348, 4). The inner std::max keeps the upper bound from falling below the lower one in a
    // tiny window, which std::clamp does not allow.
    const QPointF at = offset.value_or(QPointF(window.width() - kButtonBox, window.height() * kDefaultTop));
    const qreal left = std::clamp(at.x(), qreal(kEdge), qreal(std::max(kEdge, window.width() - kButtonBox)));
    const qreal top = std::clamp(at.y(), qreal(topInset + kEdge),
                                 qreal(std::max(topInset + kEdge, window.height() - kButtonBox)));
    return QPointF(left, top).toPoint();
}

bool BugReportOverlay::reportingOn() const { return _context.settings().bugReporting(); }

void BugReportOverlay::place() {
    _child->setGeometry(rect());
    const bool on = reportingOn();
    // closeReport clears _form and calls place() itself, so the nested call finds no form and the
    // recursion ends there.
    if (!on && _form) closeReport();
    if (_form) _form->setGeometry(rect());
    _button->setVisible(on && !_form);
    _button->setAccessibleName(_context.texts().bugReportButtonLabel());
    _button->setToolTip(_context.texts().bugReportButtonLabel());
    // A dragged button stays where the player put it; until then it is looked at
    // again as the pages change under it, and only while it is shown.
    const bool shown = _button->isVisibleTo(this);
    if (_buttonOffset)
        _button->move(buttonPlace(_buttonOffset, size()));
    else if (shown)
        _button->move(freePlace());
    if (shown && !_buttonOffset)
        _watch->start();
    else
        _watch->stop();
    _button->raise();
}

void BugReportOverlay::drag(const QPointF& delta) {
    // The stored offset moves freely; only the shown place is clamped.
    // From where the button is shown when the player first drags it.
    const QPointF start = _buttonOffset.value_or(QPointF(_button->pos()));
    // With the button at x 348 on the right limit, dragging 30 further stores 378 while it still
    // shows at 348. The pointer must come back those 30 before the button moves, so the two stay
    // together.
    _buttonOffset = start + delta;
    place();
}

void BugReportOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

std::optional<QByteArray> BugReportOverlay::capture(std::optional<int> maxPx) const {
    if (!_child || _child->width() <= 0 || _child->height() <= 0) return std::nullopt;
    qreal ratio = 2.0;
    if (const QWindow* handle = window()->windowHandle()) ratio = std::clamp(handle->devicePixelRatio(), 1.0, 3.0);
    else ratio = std::clamp(devicePixelRatioF(), 1.0, 3.0);
    const int longest = std::max(_child->width(), _child->height());
    // The limit only ever lowers the ratio: a 1200 by 800 child with maxPx 480 gets 0.4 and an
    // image of 480 by 320, while a small child is not enlarged past the screen's ratio.
    if (maxPx && longest > 0) ratio = std::clamp(qreal(*maxPx) / longest, 0.1, ratio);
    // The pages only: the button and the form are this overlay's children, not the child's.
    QImage image(QSize(qCeil(_child->width() * ratio), qCeil(_child->height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    // Lets the painter work in the child's logical coordinates while the image holds the scaled
    // pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    _child->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return png(image);
}

void BugReportOverlay::openReport() {
    // _capturing blocks a second call that arrives while the pictures are being taken, when _form
    // is not yet set.
    if (_capturing || _form || !reportingOn()) return;
    _capturing = true;
    bugreport::ReportData data;
    // The live game, in this order; what was read before a failure stays.
    if (PuzzleEngine* engine = _liveGame ? _liveGame() : nullptr) {
        data.repro = engine->bugRepro();
        data.originImage = engine->scanSource();
        data.scanImage = engine->scanImage();
        data.grid = engine->gridText();
    }
    data.screenshot = capture();
    data.thumbnail = capture(kThumbnailPx);
    // The callback is kept by the form, so it holds a guarded pointer and does nothing if the
    // overlay is already gone.
    QPointer<BugReportOverlay> self(this);
    auto* form = new BugReportForm(_context, std::move(data), [self] {
        if (self) self->closeReport();
    }, this);
    form->setEndpoint(_endpoint);
    form->setTimeoutMs(_timeoutMs);
    form->setGeometry(rect());
    _form = form;
    form->show();
    form->raise();
    _capturing = false;
    place();
}

void BugReportOverlay::closeReport() {
    if (!_form) return;
    BugReportForm* form = _form;
    // Cleared before place() runs, so that the button is shown again. Deletion is deferred because
    // this call can come from the form's own onClose, with the form's code still on the stack.
    _form = nullptr;
    form->hide();
    form->deleteLater();
    place();
}

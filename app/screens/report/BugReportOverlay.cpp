#include "screens/report/BugReportOverlay.h"

#include <QBuffer>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <QtMath>

#include "game/PuzzleEngine.h"
#include "l10n/LocalizationHolder.h"
#include "screens/report/BugReportForm.h"
#include "services/AppContext.h"
#include "storage/AppSettings.h"

namespace {

constexpr int kEdge = 4;
constexpr int kButtonBox = 52;  // the button and its border room
constexpr qreal kDefaultTop = 0.42;
constexpr int kThumbnailPx = 480;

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
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    // The exclamation mark, 30 px high.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal cx = width() / 2.0;
    const qreal top = (height() - 30) / 2.0 + 3;
    p.drawRoundedRect(QRectF(cx - 2.5, top, 5, 17), 2.5, 2.5);
    p.drawEllipse(QPointF(cx, top + 22.5), 3, 3);
}

void BugButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    _pressAt = _lastAt = event->globalPosition();
    _dragging = false;
}

void BugButton::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF at = event->globalPosition();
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
    _child->show();
    _button->raise();
    connect(_button, &BugButton::tapped, this, &BugReportOverlay::openReport);
    connect(_button, &BugButton::dragged, this, &BugReportOverlay::drag);
    connect(&context.settings(), &AppSettings::changed, this, &BugReportOverlay::place);
    connect(&context.localization(), &LocalizationHolder::changed, this, &BugReportOverlay::place);
    place();
}

QPoint BugReportOverlay::buttonPlace(const std::optional<QPointF>& offset, const QSize& window, int topInset) {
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
    if (!on && _form) closeReport();
    if (_form) _form->setGeometry(rect());
    _button->setVisible(on && !_form);
    _button->setAccessibleName(_context.texts().bugReportButtonLabel());
    _button->setToolTip(_context.texts().bugReportButtonLabel());
    _button->move(buttonPlace(_buttonOffset, size()));
    _button->raise();
}

void BugReportOverlay::drag(const QPointF& delta) {
    // The stored offset moves freely; only the shown place is clamped.
    const QPointF start = _buttonOffset.value_or(QPointF(width() - kButtonBox, height() * kDefaultTop));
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
    if (maxPx && longest > 0) ratio = std::clamp(qreal(*maxPx) / longest, 0.1, ratio);
    // The pages only: the button and the form are this overlay's children, not the child's.
    QImage image(QSize(qCeil(_child->width() * ratio), qCeil(_child->height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    _child->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return png(image);
}

void BugReportOverlay::openReport() {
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
    _form = nullptr;
    form->hide();
    form->deleteLater();
    place();
}

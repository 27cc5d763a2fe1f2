/*
 * Draws and operates one focusable list row. The constructor lays out the cover area, the two
 * texts and the chevron and ties the colours to palette changes; the setters can then change the
 * content at any time. A left-button release inside the row and the activation keys both end in
 * activated(), which carries no data, so the receiver must know which row it connected to. The row
 * paints its own selection ground and focus ring, beneath its child widgets.
 */
#include "widgets/AlbumRow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "theme/AppIcons.h"
#include "theme/AppTheme.h"

namespace {

// The cover without a game: a rounded square with a grid icon.
class PlaceholderThumb : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(clip, AppTheme::keypadBg());
        AppIcons::paint(p, QRectF(rect()), QStringLiteral("grid_4x4"), AppTheme::gridLine(), width() / 2);
    }
};

}  // namespace

AlbumRow::AlbumRow(Look look, QWidget* parent)
    : QWidget(parent), _look(look), _thumb(new PlaceholderThumb(this)), _title(new QLabel(this)),
      _subtitle(new QLabel(this)), _chevron(new QLabel(this)) {
    // Focus by Tab and by click; the key handling and the focus ring depend on it.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, look.verticalMargin, 16, look.verticalMargin);
    row->setSpacing(16);
    _thumb->setFixedSize(look.thumbSize, look.thumbSize);
    row->addWidget(_thumb);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title->setWordWrap(look.wrapTexts);
    _subtitle->setWordWrap(look.wrapTexts);
    // This stretch and its twin below the subtitle keep the texts centred vertically.
    texts->addStretch(1);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    texts->addStretch(1);
    // The texts take the spare width, which pushes the chevron to the right edge.
    row->addLayout(texts, 1);
    row->addWidget(_chevron);
    // A cover of 56 with margins of 8, for example, gives at least 72 pixels.
    setMinimumHeight(look.thumbSize + 2 * look.verticalMargin);
    applyColours();
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &AlbumRow::applyColours);
}

void AlbumRow::setTexts(const QString& title, const QString& subtitle) {
    _title->setText(title);
    _subtitle->setText(subtitle);
    // Focus lands on the row and not on its labels, so the row's own name carries both texts.
    setAccessibleName(title + QStringLiteral(", ") + subtitle);
}

QString AlbumRow::titleText() const { return _title->text(); }
QString AlbumRow::subtitleText() const { return _subtitle->text(); }

void AlbumRow::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    update();
}

// The row takes over the cover as a child of the thumbnail area and schedules the previous one for
// deletion, so the widget passed must not be the current cover. With null, the placeholder shows
// again once the old cover is gone.
void AlbumRow::setCover(QWidget* cover) {
    if (_cover) _cover->deleteLater();
    _cover = cover;
    if (!cover) return;
    cover->setParent(_thumb);
    // The thumbnail area has a fixed size, so geometry and mask are set once and need no resize
    // handling.
    cover->setGeometry(_thumb->rect());
    // Clipped to the placeholder's rounded corners; taps go to the row.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(_thumb->rect()), 4, 4);
    cover->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    // setParent hides a widget, so it has to be shown explicitly.
    cover->show();
}

void AlbumRow::applyColours() {
    _title->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600; font-size: 16px;").arg(AppTheme::clueText().name(QColor::HexArgb)));
    // The secondary line: the main text colour, softened.
    QColor secondary = AppTheme::clueText();
    // The alpha reaches the style sheet only through the HexArgb name; the default form of name()
    // drops it.
    secondary.setAlphaF(0.7f);
    _subtitle->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px;").arg(secondary.name(QColor::HexArgb)).arg(_look.subtitlePixels));
    // A pixmap does not follow the palette, so it is made anew on each change.
    _chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), AppTheme::gridLine(), 24, devicePixelRatioF()));
    update();
}

void AlbumRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (_selected) p.fillRect(rect(), AppTheme::keypadBg());
    if (hasFocus()) {
        QColor ring = AppTheme::gridLine();
        ring.setAlphaF(0.6f);
        p.setPen(QPen(ring, 2));
        // A pen 2 pixels wide is centred on its line; the inset of 1 keeps the whole stroke inside
        // the row.
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void AlbumRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);  // other buttons (back among them) go to the page stack
}

void AlbumRow::mouseReleaseEvent(QMouseEvent* event) {
    // After an accepted press the release arrives here even if the pointer has left the row, so
    // letting go outside cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit activated();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AlbumRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: emit activated(); return;
        // Up and Down follow the tab order, so from the last row they can reach a widget that is
        // no row.
        case Qt::Key_Down: focusNextChild(); return;
        case Qt::Key_Up: focusPreviousChild(); return;
        default: QWidget::keyPressEvent(event);
    }
}

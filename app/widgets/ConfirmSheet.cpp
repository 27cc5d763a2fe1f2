/*
 * Asks a yes-or-no question on a sheet laid over a whole window. ask builds the sheet as a child
 * of that window, fills in the texts, places and shows it, and returns at once; the result comes
 * later through the callback. Buttons, keys and backdrop clicks all end in answer, which takes
 * only the first one. An event filter on the window keeps the sheet fitted to it.
 */
#include "widgets/ConfirmSheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "theme/AppTheme.h"

namespace {
constexpr int kMargin = 16;
constexpr int kMaxCardWidth = 420;
}  // namespace

ConfirmSheet::ConfirmSheet(QWidget* window) : QWidget(window) {
    // Closing deletes the sheet, so a pointer returned by ask must not be used after the answer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("confirmCard"));
    _card->setAttribute(Qt::WA_StyledBackground);
    _card->setStyleSheet(QStringLiteral("#confirmCard { background: %1; border-radius: 12px; }")
                             .arg(AppTheme::bg().name()));
    auto* col = new QVBoxLayout(_card);
    col->setContentsMargins(20, 18, 20, 12);
    col->setSpacing(10);
    _title = new QLabel(_card);
    _title->setWordWrap(true);
    QFont f = _title->font();
    f.setPixelSize(20);
    f.setWeight(QFont::DemiBold);
    _title->setFont(f);
    col->addWidget(_title);
    _text = new QLabel(_card);
    _text->setWordWrap(true);
    col->addWidget(_text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    _cancel = new QPushButton(_card);
    _cancel->setObjectName(QStringLiteral("dialogCancel"));
    _cancel->setFlat(true);
    _confirm = new QPushButton(_card);
    _confirm->setObjectName(QStringLiteral("dialogConfirm"));
    _confirm->setProperty("filled", true);
    row->addWidget(_cancel);
    row->addWidget(_confirm);
    col->addLayout(row);
    connect(_cancel, &QPushButton::clicked, this, [this] { answer(false); });
    connect(_confirm, &QPushButton::clicked, this, [this] { answer(true); });
    window->installEventFilter(this);
}

ConfirmSheet* ConfirmSheet::ask(QWidget* over, const QString& objectName, const QString& title, const QString& text,
                                const QString& cancel, const QString& confirm, std::function<void()> onConfirm,
                                bool destructive) {
    QWidget* window = over ? over->window() : nullptr;
    // Without a widget there is no window to cover: the caller gets null and the callback never
    // runs.
    if (!window) return nullptr;
    auto* sheet = new ConfirmSheet(window);
    sheet->setObjectName(objectName);
    sheet->_title->setText(title);
    sheet->_text->setText(text);
    sheet->_text->setVisible(!text.isEmpty());
    sheet->_cancel->setText(cancel);
    sheet->_confirm->setText(confirm);
    // A destructive answer is said in red, on the card's own ground.
    if (destructive) {
        sheet->_confirm->setProperty("filled", false);
        sheet->_confirm->setFlat(true);
        sheet->_confirm->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(AppTheme::errorText().name()));
    }
    sheet->_onConfirm = std::move(onConfirm);
    // Enter answers with the safe choice.
    sheet->_cancel->setDefault(true);
    sheet->_cancel->setAutoDefault(true);
    sheet->_confirm->setAutoDefault(false);
    // Must follow the texts, as the card's height depends on how they wrap.
    sheet->place();
    sheet->show();
    sheet->raise();
    sheet->_cancel->setFocus();
    return sheet;
}

QString ConfirmSheet::title() const { return _title->text(); }

QString ConfirmSheet::text() const { return _text->text(); }

void ConfirmSheet::answer(bool confirmed) {
    // A second answer, such as another click before the deletion, is dropped, so the callback runs
    // at most once.
    if (_answered) return;
    _answered = true;
    hide();
    // Held in a local so that the callback no longer depends on the sheet, which is closed before
    // it runs.
    auto onConfirm = std::move(_onConfirm);
    close();
    if (confirmed && onConfirm) onConfirm();
}

void ConfirmSheet::place() {
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    // A window 360 wide gives a card of 328, one 800 wide the full 420. Below 32 the result is
    // negative, so it is raised to 0 when set.
    const int width = std::min(kMaxCardWidth, window->width() - 2 * kMargin);
    _card->setFixedWidth(std::max(width, 0));
    // Uses the height the wrapped text needs at this width, or the size hint if the layout gives
    // none, but leaves the margin above and below.
    const int height = std::min(_card->heightForWidth(width) > 0 ? _card->heightForWidth(width) : _card->sizeHint().height(),
                                window->height() - 2 * kMargin);
    _card->setFixedHeight(std::max(height, 0));
    _card->move((window->width() - _card->width()) / 2, (window->height() - _card->height()) / 2);
}

bool ConfirmSheet::eventFilter(QObject* watched, QEvent* event) {
    // Only reacts to the window's resize; the event still goes on to the window.
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void ConfirmSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

void ConfirmSheet::mousePressEvent(QMouseEvent* event) {
    // Accepted so that clicks do not reach the window's content below. Presses on the card's bare
    // parts do nothing.
    event->accept();
    if (!_card->geometry().contains(event->position().toPoint())) answer(false);
}

void ConfirmSheet::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            answer(false);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter confirms only while the confirm button has the focus; with the focus elsewhere
            // it cancels.
            answer(_confirm->hasFocus());
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

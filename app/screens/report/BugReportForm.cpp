/*
 * Builds the bug report form in its constructor and runs one exchange at a time with ReportSender.
 * refresh() sets the buttons, the spinner and the diagnostics text from _sending, the check box
 * and the typed text, and is called after a change in any of them. send() raises _sending and
 * posts; the finished() handler shows the outcome, clears _sending and, after a success, calls
 * _onClose a moment later. The form does not close itself: that is left to _onClose.
 */
#include "screens/report/BugReportForm.h"

#include "widgets/FittedTitle.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/LocalizationHolder.h"
#include "services/AppContext.h"
#include "util/ErrorLog.h"
#include "services/FailureMessage.h"
#include "theme/AppTheme.h"
#include "theme/Contrast.h"
#include "widgets/MessageHost.h"

namespace {

constexpr int kCloseAfterSentMs = 900;
constexpr int kSentMessageMs = 3000;
constexpr int kFailMessageMs = 6000;
// The column is 8 px wider than the longest label let into it, so a label at the limit still
// stands clear of its value.
constexpr int kLabelColumn = 64;
constexpr int kLabelsBesideMax = 56;
const QColor kRed(0xD3, 0x2F, 0x2F);

}  // namespace

BugReportForm::BugReportForm(AppContext& context, bugreport::ReportData data, std::function<void()> onClose,
                             QWidget* parent)
    : QWidget(parent),
      _context(context),
      _data(std::move(data)),
      _onClose(std::move(onClose)),
      _endpoint(bugreport::defaultEndpoint()),
      _sender(new bugreport::ReportSender(this)) {
    setObjectName(QStringLiteral("bugReportForm"));
    setAutoFillBackground(true);
    // The bar is white with near-black text in every scheme; the sheet below it takes
    // the scheme's ground and text, so typed text reads in Midnight as in Classic.
    const QColor ground = AppTheme::bg();
    const QColor text = AppTheme::clueText();
    const QColor secondary = AppTheme::secondaryText();
    // Blended onto white here because name(), used in the style sheets below, drops the alpha:
    // QColor(0, 0, 0, 222) by itself would come out as pure black.
    const QColor barText = contrast::over(QColor(0, 0, 0, 222), Qt::white);
    const QColor field = AppTheme::palette().color(QPalette::Base);
    const QColor outline = contrast::readableOn(AppTheme::gridLine(), ground, contrast::kLarge);
    // The accent and the placeholder colour are worked out against the text field's ground, where
    // they are drawn, and the outline against the sheet around it.
    const QColor accent = contrast::readableOn(kRed, field);
    QPalette sheet = AppTheme::palette();
    sheet.setColor(QPalette::Window, ground);
    sheet.setColor(QPalette::WindowText, text);
    sheet.setColor(QPalette::Text, text);
    sheet.setColor(QPalette::PlaceholderText, contrast::readableOn(secondary, field));
    setPalette(sheet);
    const AppLocalizations& t = context.texts();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Title bar: Cancel, the title, Send (a spinner while sending).
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("reportBar"));
    bar->setAutoFillBackground(true);
    QPalette white = bar->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, barText);
    white.setColor(QPalette::ButtonText, barText);
    bar->setPalette(white);
    // 56, or more when the text is scaled up: (24 scaled) + 32.
    const qreal textScale = QFontInfo(font()).pixelSize() / 14.0;
    bar->setFixedHeight(std::max(56, qRound(24 * std::max(1.0, textScale)) + 32));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 12, 0);
    _cancel = new QToolButton(bar);
    _cancel->setObjectName(QStringLiteral("reportCancel"));
    _cancel->setText(t.bugReportCancel());
    _cancel->setAutoRaise(true);
    _cancel->setFixedWidth(92);
    QFont cancelFont = _cancel->font();
    // The loop below counts this size down, so it has to be in pixels. It compares with 84, which
    // leaves 8 of the 92 px free, and stops at 8 px even if the text is still too wide.
    cancelFont.setPixelSize(16);
    cancelFont.setWeight(QFont::DemiBold);
    // One line, shrunk to fit the 92 px.
    while (cancelFont.pixelSize() > 8 && QFontMetrics(cancelFont).horizontalAdvance(_cancel->text()) > 84)
        cancelFont.setPixelSize(cancelFont.pixelSize() - 1);
    _cancel->setFont(cancelFont);
    _cancel->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; } QToolButton:disabled { color: #9e9e9e; }")
                               .arg(kRed.name()));
    row->addWidget(_cancel);
    auto* title = _title = new FittedTitle(bar);
    title->setText(t.bugReportTitle());
    title->setObjectName(QStringLiteral("reportTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(barText.name()));
    title->setMinimumWidth(0);
    row->addWidget(title, 1);
    _spinner = new QProgressBar(bar);
    // Equal limits of 0 turn the bar into a busy indicator with no percentage.
    _spinner->setRange(0, 0);
    _spinner->setFixedSize(20, 20);
    _spinner->setTextVisible(false);
    _spinner->hide();
    row->addWidget(_spinner);
    _send = new QToolButton(bar);
    _send->setObjectName(QStringLiteral("reportSend"));
    _send->setText(t.bugReportSend());
    _send->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border: none; border-radius: 18px;"
                                        " padding: 8px 20px; font-weight: 600; }"
                                        " QToolButton:disabled { background: #f2f2f2; color: #757575; }")
                             .arg(kRed.name()));
    row->addWidget(_send);
    layout->addWidget(bar);
    auto* barLine = new QFrame(this);
    barLine->setFrameShape(QFrame::HLine);
    barLine->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::keypadBg().name()));
    layout->addWidget(barLine);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent until setWidget() below hands it to the scroll area, which then owns and
    // deletes it.
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(sheet);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 12, 16, 16);
    list->setSpacing(10);

    // "To" and "Subject": labels in a 64 px column when both fit in 56 px, above their values otherwise.
    QFont labelFont = font();
    const QFontMetrics labelMetrics(labelFont);
    // Both labels are tested together, so one long translation moves both rows to the stacked form
    // and they stay alike.
    _labelsBeside = labelMetrics.horizontalAdvance(t.bugReportTo()) <= kLabelsBesideMax &&
                    labelMetrics.horizontalAdvance(t.bugReportSubject()) <= kLabelsBesideMax;
    const auto addLabelRow = [&](const QString& label, const QString& value, const QString& name) {
        auto* labelWidget = new QLabel(label, content);
        labelWidget->setStyleSheet(QStringLiteral("color: %1;").arg(secondary.name()));
        auto* valueWidget = new QLabel(value, content);
        valueWidget->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
        valueWidget->setObjectName(name);
        valueWidget->setWordWrap(true);
        valueWidget->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (_labelsBeside) {
            auto* line = new QHBoxLayout;
            labelWidget->setFixedWidth(kLabelColumn);
            line->addWidget(labelWidget, 0, Qt::AlignTop);
            line->addWidget(valueWidget, 1);
            list->addLayout(line);
        } else {
            auto* column = new QVBoxLayout;
            column->setSpacing(2);
            column->addWidget(labelWidget);
            column->addWidget(valueWidget);
            list->addLayout(column);
        }
    };
    addLabelRow(t.bugReportTo(), bugreport::recipient(), QStringLiteral("reportTo"));
    addLabelRow(t.bugReportSubject(), bugreport::subject(), QStringLiteral("reportSubject"));
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::keypadBg().name()));
    list->addWidget(divider);

    _body = new QPlainTextEdit(content);
    _body->setObjectName(QStringLiteral("reportBody"));
    _body->setPlaceholderText(t.bugReportHint());
    _body->setTabChangesFocus(true);
    _body->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %2; border-radius: 4px; padding: 6px;"
                                        " background: %3; color: %4; } QPlainTextEdit:focus { border: 2px solid %1; }")
                             .arg(accent.name(), outline.name(), field.name(), text.name()));
    // The field is 3 to 8 lines high plus 20 px for padding and border; with a line spacing of 17
    // that is 71 to 156 px. Longer text scrolls inside it.
    const int line = QFontMetrics(_body->font()).lineSpacing();
    _body->setMinimumHeight(3 * line + 20);
    _body->setMaximumHeight(8 * line + 20);
    list->addWidget(_body);

    auto* caption = new QLabel(t.bugReportScreenshot(), content);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    QFont captionFont = caption->font();
    captionFont.setWeight(QFont::DemiBold);
    caption->setFont(captionFont);
    list->addWidget(caption);
    _screenshot = new QLabel(content);
    _screenshot->setObjectName(QStringLiteral("reportScreenshot"));
    _screenshot->setAlignment(Qt::AlignCenter);
    _screenshot->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid %1; padding: 4px; }").arg(AppTheme::keypadBg().name()));
    QPixmap shot;
    // A missing picture and bytes that do not load as PNG both end in the text below. Only this
    // preview is scaled: 800 x 1200 becomes 213 x 320 and a smaller picture is enlarged, while
    // requestBody() gets the original bytes from _data.
    if (_data.screenshot && shot.loadFromData(*_data.screenshot, "PNG")) {
        // Scaled to fit a box a little narrower than the form.
        _screenshot->setPixmap(shot.scaled(QSize(320, 320), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        _screenshot->setText(t.bugReportScreenshotUnavailable());
        // Added to the sheet already set, since a new sheet alone would drop the border and
        // padding.
        _screenshot->setStyleSheet(_screenshot->styleSheet() + QStringLiteral(" QLabel { color: %1; }").arg(secondary.name()));
    }
    list->addWidget(_screenshot);

    _includeDiagnostics = new QCheckBox(t.bugReportIncludeDiagnostics(), content);
    _includeDiagnostics->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(text.name()));
    _includeDiagnostics->setObjectName(QStringLiteral("reportIncludeDiagnostics"));
    _includeDiagnostics->setChecked(true);
    list->addWidget(_includeDiagnostics);
    // Made once; send() reads the text back from this label, so the report carries what is shown
    // here.
    _diagnostics = new QLabel(bugreport::diagnostics(QLocale(context.texts().localeName())), content);
    _diagnostics->setObjectName(QStringLiteral("reportDiagnostics"));
    _diagnostics->setWordWrap(true);
    _diagnostics->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    _diagnostics->setFont(mono);
    // Its light grey box in every scheme, so its text stays near-black.
    _diagnostics->setStyleSheet(
        QStringLiteral("QLabel { background: #f2f2f2; color: %1; padding: 8px; }").arg(barText.name()));
    list->addWidget(_diagnostics);
    list->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // The form's own messages show over the form.
    _messages = new MessageHost(this);

    connect(_cancel, &QToolButton::clicked, this, [this] {
        if (!_sending && _onClose) _onClose();
    });
    connect(_send, &QToolButton::clicked, this, &BugReportForm::send);
    connect(_includeDiagnostics, &QCheckBox::toggled, this, &BugReportForm::refresh);
    connect(_body, &QPlainTextEdit::textChanged, this, &BugReportForm::refresh);
    // Three outcomes: a 2xx status leads to closing, another status such as 500 is shown as a
    // server error, and no status means a timeout or a network failure, whose kind picks the
    // message.
    connect(_sender, &bugreport::ReportSender::finished, this, [this](const bugreport::SendResult& result) {
        const AppLocalizations& t = _context.texts();
        if (result.ok()) {
            _messages->show(t.bugReportSent(), kSentMessageMs);
            QPointer<BugReportForm> self(this);
            // The form stays up for 900 ms so the message can be read. Passing this as the context
            // cancels the call if the form is destroyed first.
            QTimer::singleShot(kCloseAfterSentMs, this, [self] {
                if (self && self->_onClose) self->_onClose();
            });
        } else if (result.status) {
            fail(t.bugReportServerError(*result.status));
        } else {
            // The network layer's own wording goes to the log, from which send() takes the errors
            // for the next report; the user sees the text for the failure kind.
            ErrorLog::instance().add(result.errorText, std::nullopt, QStringLiteral("bug report"));
            fail(failureMessage(t, result.failure.value_or(FailureKind::other)));
        }
        // Reached on success and failure alike. The typed text stays, so a failed report can be
        // sent again.
        _sending = false;
        refresh();
    });
    refresh();
}

void BugReportForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The description takes the focus once the form is on screen.
    QPointer<QPlainTextEdit> body(_body);
    // A zero timer fires after the current event is done, so the focus is not set in the middle of
    // showing. This happens at every show, not just the first.
    QTimer::singleShot(0, this, [body] {
        if (body) body->setFocus(Qt::OtherFocusReason);
    });
}

// The one place that turns the state into what the widgets show, so whoever changes _sending has
// to call it. During a send the spinner takes the place of Send, and Cancel is greyed out.
void BugReportForm::refresh() {
    _diagnostics->setVisible(_includeDiagnostics->checkState() != Qt::Unchecked);
    _cancel->setEnabled(!_sending);
    _send->setVisible(!_sending);
    // A report says what happened: Send waits for the first words.
    _send->setEnabled(!_body->toPlainText().trimmed().isEmpty());
    _spinner->setVisible(_sending);
}

void BugReportForm::send() {
    // The same test as in refresh(): text of spaces and line breaks alone counts as empty. Only
    // the test trims; the report gets the text as typed.
    if (_sending || _body->toPlainText().trimmed().isEmpty()) return;
    _sending = true;
    refresh();
    // A partly checked box counts as ticked.
    const bool include = _includeDiagnostics->checkState() != Qt::Unchecked;
    const QByteArray body = bugreport::requestBody(_data, _body->toPlainText(), include, _diagnostics->text(),
                                                   ErrorLog::instance().forReport());
    _sender->send(_endpoint, body, _timeoutMs);
}

// Only shows the message; the caller clears _sending and refreshes.
void BugReportForm::fail(const QString& message) {
    _messages->show(_context.texts().bugReportFailed(message), kFailMessageMs, MessageHost::Style::error);
}

/*
 * Turns one saved game into a link and shows it as a QR code, a copy button and selectable text.
 * The constructor builds the widgets once; rebuild() then fills in texts, colours and visibility,
 * and runs again when the share choice or the palette changes. Each rebuild makes _link anew with
 * shareLinkFor(), and copyLink() hands out that same value. rebuild() ends in fitLinkText(), which
 * ends in fitQr(), and a resize enters at fitLinkText(), so the text's height is settled before
 * the code takes the room that is left.
 */
#include "screens/import/QrShareScreen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "import/SharePayload.h"
#include "l10n/AppLocalizations.h"
#include "puzzle/PuzzleBytes.h"
#include "screens/import/QrCodeView.h"
#include "screens/import/ScreenBits.h"
#include "services/AppContext.h"
#include "services/PuzzleLabels.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/MessageHost.h"
#include "widgets/PageStack.h"

using namespace importscreens;

// The result can be narrower than the request: when no choice is offered, `shareProgress` is
// ignored and the link carries the bare puzzle.
ShareLink shareLinkFor(const SavedGame& game, bool shareProgress) {
    ShareLink out;
    const QByteArray bytes = game.boardBytes();
    const CluesAndRegions cells = cluesAndRegions(bytes);
    const std::optional<PuzzleProgress> progress = PuzzleProgress::fromBytes(bytes);
    // A finished game, bytes that give no progress and progress with nothing in it all leave the
    // player without a choice.
    out.choiceOffered = !game.userHasWon && progress && !progress->isEmpty();
    out.progressShared = out.choiceOffered && shareProgress;
    // Bytes shorter than a whole puzzle give no clues, and the encoder refuses
    // a grid without clues: no link rather than one nobody can read.
    out.link = encodeSharePayload(game.adjType, cells.clues, cells.regions, game.mapType,
                                  out.progressShared ? progress : std::nullopt);
    return out;
}

// The game is taken by value and kept const, so the page goes on showing the state it was opened
// with, whatever happens to the caller's game.
QrShareScreen::QrShareScreen(AppContext& context, SavedGame game, QWidget* parent)
    : QWidget(parent), _context(context), _game(std::move(game)) {
    // This also gives the page its layout and sets _title, so it has to run before rebuild(),
    // which uses both.
    _scroll = barAndScroll(this, &_title);
    auto* content = new QWidget(_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    _heading = new QLabel(content);
    _heading->setAlignment(Qt::AlignHCenter);
    _heading->setWordWrap(true);
    _instructions = new QLabel(content);

    _choice = new QWidget(content);
    auto* segments = new QHBoxLayout(_choice);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    _puzzleSegment = new QPushButton(_choice);
    _progressSegment = new QPushButton(_choice);
    // A button group is exclusive by default: checking one segment unchecks the other, and a click
    // on the checked one leaves it checked.
    auto* group = new QButtonGroup(_choice);
    for (QPushButton* segment : {_puzzleSegment, _progressSegment}) {
        segment->setCheckable(true);
        segment->setMinimumHeight(40);
        group->addButton(segment);
        segments->addWidget(segment);
    }
    // clicked comes from a press and not from setChecked(), so rebuild() can set the check marks
    // without calling itself again through these two connections.
    connect(_puzzleSegment, &QPushButton::clicked, this, [this] { setShareProgress(false); });
    connect(_progressSegment, &QPushButton::clicked, this, [this] { setShareProgress(true); });
    _progressNote = new QLabel(content);

    _qrBox = new QWidget(content);
    _qrBox->setObjectName(QStringLiteral("qrBox"));
    // The selector keeps the white background and the round corners on the box itself; a bare rule
    // would be passed on to its children as well. The white does not follow the theme, so the code
    // keeps a light border in a dark palette.
    _qrBox->setStyleSheet(QStringLiteral("#qrBox { background: white; border-radius: 12px; }"));
    auto* boxLayout = new QVBoxLayout(_qrBox);
    boxLayout->setContentsMargins(16, 16, 16, 16);
    _qr = new QrCodeView(_qrBox);
    boxLayout->addWidget(_qr);

    _copy = new QPushButton(content);
    _copy->setMinimumHeight(40);
    connect(_copy, &QPushButton::clicked, this, &QrShareScreen::copyLink);
    // A link has no blanks to wrap at: a read-only text view breaks it anywhere
    // and still lets the user select it.
    _linkText = new QTextEdit(content);
    _linkText->setReadOnly(true);
    _linkText->setFrameShape(QFrame::NoFrame);
    _linkText->setWordWrapMode(QTextOption::WrapAnywhere);
    // With both bars off the view cannot scroll, so its height has to hold the whole link;
    // fitLinkText() sees to that.
    _linkText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _linkText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _linkText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _unavailable = new QLabel(content);

    column->addWidget(_heading);
    column->addWidget(_instructions);
    column->addWidget(_choice, 0, Qt::AlignHCenter);
    column->addWidget(_progressNote);
    column->addWidget(_qrBox, 0, Qt::AlignHCenter);
    column->addWidget(_unavailable);
    column->addWidget(_copy, 0, Qt::AlignHCenter);
    column->addWidget(_linkText);
    column->addStretch(1);
    // Set once the layout is filled, and before rebuild(), which reaches the page through
    // _scroll->widget().
    _scroll->setWidget(content);

    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &QrShareScreen::rebuild);
    rebuild();
}

// Keeps the wish even for a game that offers no choice; _link.progressShared tells what was really
// put in the link.
void QrShareScreen::setShareProgress(bool on) {
    _shareProgress = on;
    rebuild();
}

void QrShareScreen::copyLink() {
    if (!_link.link) return;
    QApplication::clipboard()->setText(*_link.link);
    // Told after the write has gone through, and only while the screen stands.
    QTimer::singleShot(0, this, [this] {
        if (MessageHost* host = MessageHost::of(this)) host->show(_context.texts().linkCopied(), 3000);
    });
}

// A new width wraps the link at other places, which changes its height and so the room for the
// code.
void QrShareScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitLinkText();
}

void QrShareScreen::fitQr() {
    // As wide as the window allows, but on a short desktop window no taller than
    // leaves the rest of the page in view: the page does not scroll for the code.
    int side = QrCodeView::sideFor(width() - 48);
    QWidget* page = _scroll->widget();
    // The page's hint counts the code at its present height, so taking that away leaves what
    // everything else needs. With a hint of 700 and a code of 300, the others need 400, and a
    // viewport of 650 leaves 250 for the code.
    const int others = page->sizeHint().height() - _qr->height();
    const int room = _scroll->viewport()->height() - others;
    // The width decides unless the height leaves less. Room of 120 still gives 200, and then the
    // page has to scroll after all.
    if (room < side) side = std::max(200, room);
    _qr->setFixedSize(side, side);
}

void QrShareScreen::fitLinkText() {
    // 48 is the column's two side margins of 24: a page 400 wide wraps the link at 352. The floor
    // of 100 keeps the width positive while the page is still tiny.
    _linkText->document()->setTextWidth(std::max(100, width() - 48));
    _linkText->setFixedHeight(int(_linkText->document()->size().height()) + 4);
    // Last, because fitQr() measures the page with the text's new height in it.
    fitQr();
}

void QrShareScreen::rebuild() {
    const AppLocalizations& l10n = _context.texts();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppTheme::bg());
    setPalette(pal);
    _scroll->widget()->setPalette(pal);

    // Made first, since the visibility of nearly everything below depends on it.
    _link = shareLinkFor(_game, _shareProgress);
    const QString grid = AppTheme::gridLine().name(QColor::HexRgb);
    const QColor note = AppTheme::secondaryText();
    const QColor linkColour = AppTheme::secondaryText();

    _title->setText(l10n.sharePuzzleTitle());
    _heading->setText(l10n.qrShareHeading(localizedVariant(l10n, _game.mapType, _game.adjType),
                                          difficultyLabel(l10n, _game.difficulty)));
    _heading->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 700;")
                                .arg(AppTheme::clueText().name(QColor::HexArgb)));
    _instructions->setText(l10n.qrShareScanInstructions());
    styleNote(_instructions, 12, note.name(QColor::HexArgb));

    _choice->setVisible(_link.choiceOffered);
    _puzzleSegment->setText(l10n.shareWhatPuzzle());
    _progressSegment->setText(l10n.shareWhatProgress());
    _puzzleSegment->setChecked(!_shareProgress);
    _progressSegment->setChecked(_shareProgress);
    const QString segment = QStringLiteral(
        "QPushButton { border: 1px solid %1; padding: 6px 16px; color: %2; background: transparent; %3 }"
        "QPushButton:checked { background: %4; }");
    const QString selected = AppTheme::keypadBg().name(QColor::HexArgb);
    _puzzleSegment->setStyleSheet(segment.arg(grid, AppTheme::clueText().name(),
                                              QStringLiteral("border-top-left-radius: 20px; border-bottom-left-radius: 20px;"),
                                              selected));
    // The right segment has no left border of its own: the left one's right border divides them,
    // so the line is 1 px wide and not 2.
    _progressSegment->setStyleSheet(segment.arg(grid, AppTheme::clueText().name(),
                                                QStringLiteral("border-left: none; border-top-right-radius: 20px;"
                                                               " border-bottom-right-radius: 20px;"),
                                                selected));
    // Follows what the link holds and not the button, so the note cannot speak of progress that
    // was left out.
    _progressNote->setVisible(_link.progressShared);
    _progressNote->setText(l10n.shareProgressNote());
    styleNote(_progressNote, 12, note.name(QColor::HexArgb));

    // Either the code, the copy button and the link text are shown, or the message that there is
    // no link.
    const bool hasLink = _link.link.has_value();
    _qrBox->setVisible(hasLink);
    _copy->setVisible(hasLink);
    _linkText->setVisible(hasLink);
    _unavailable->setVisible(!hasLink);
    _unavailable->setText(l10n.shareLinkUnavailable());
    styleNote(_unavailable, 13, AppTheme::errorText().name(QColor::HexArgb));
    // Without a link the view keeps its former text, which nobody sees because its box is hidden.
    if (hasLink) _qr->setText(*_link.link);
    _copy->setText(l10n.buttonCopyLink());
    _copy->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                        " border-radius: 18px; padding: 8px 16px; }")
                             .arg(AppTheme::clueText().name(), grid));
    _copy->setIcon(AppIcons::icon(QStringLiteral("content_copy"), AppTheme::gridLine(), 18));
    _linkText->setPlainText(_link.link.value_or(QString()));
    // Alignment belongs to the paragraph and not to the widget, so it is set after the text has
    // been put in.
    _linkText->setAlignment(Qt::AlignHCenter);
    _linkText->setStyleSheet(QStringLiteral("QTextEdit { color: %1; background: transparent; font-family: monospace;"
                                            " font-size: 11px; }")
                                 .arg(linkColour.name(QColor::HexArgb)));
    // Last, since the text and the font size set above decide how tall the link is.
    fitLinkText();
}

// Does nothing when the root stack is not a PageStack; the screen is built only after that check
// and gets its own copy of the game.
void pushQrShareScreen(AppContext& context, const SavedGame& game) {
    if (auto* root = qobject_cast<PageStack*>(context.rootStack()))
        root->push(new QrShareScreen(context, game), QStringLiteral("qrShare"));
}

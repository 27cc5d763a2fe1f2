/*
 * Asks for a level, a group shape and the X rule, then has the engine generate a puzzle while the
 * dialog stays open with a spinner. The choices live in _difficulty, _mapType and _adjType;
 * handlers change these, and refresh() brings the widgets into line with them. ask() opens the
 * dialog without blocking and returns a future for its outcome: true for a generated puzzle, false
 * for a cancelled or failed one, and empty when the dialog was dismissed. The end of a generation
 * reaches the dialog through a guarded pointer, as the dialog may be gone by then.
 */
#include "screens/album/NewGameDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "game/PuzzleEngine.h"
#include "l10n/AppLocalizations.h"
#include "services/AppContext.h"
#include "services/PuzzleLabels.h"
#include "theme/AppTheme.h"
#include "widgets/FlowLayout.h"
#include "widgets/Spinner.h"

namespace {
// The colours are written into the returned text, so a theme change has to build and set the style
// again, which refresh() does.
QString chipStyle(bool selected) {
    if (selected)
        return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px; padding: 4px 12px; }")
            .arg(AppTheme::groupBorder().name());
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 14px; padding: 4px 12px; }")
        .arg(AppTheme::clueText().name(), AppTheme::gridLine().name());
}
}  // namespace

// The choices start from the engine's present settings. Changing them here touches only the
// dialog's own fields, and the engine hears of them in startGame().
NewGameDialog::NewGameDialog(AppContext& context, PuzzleEngine& engine, QWidget* parent)
    : QDialog(parent),
      _context(context),
      _engine(engine),
      _difficulty(engine.difficulty()),
      _mapType(engine.mapType()),
      _adjType(engine.adjType()) {
    setObjectName(QStringLiteral("newGameDialog"));
    const AppLocalizations& l10n = context.texts();
    setWindowTitle(l10n.newGameTitle());
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    _title = new QLabel(l10n.newGameTitle(), content);
    QFont tf = _title->font();
    tf.setPixelSize(22);
    _title->setFont(tf);
    column->addWidget(_title);
    column->addSpacing(8);
    _difficultyHeading = new QLabel(l10n.importFactDifficulty(), content);
    QFont hf = _difficultyHeading->font();
    hf.setWeight(QFont::DemiBold);
    _difficultyHeading->setFont(hf);
    column->addWidget(_difficultyHeading);
    auto* chips = new FlowLayout(nullptr, 6, 6);
    // As in the array of chips, the level's number is the index, and refresh() compares it with
    // code(_difficulty) to find the selected chip.
    for (int i = 0; i < 10; ++i) {
        const auto d = static_cast<SudokuDifficulty>(i);
        auto* chip = new QPushButton(difficultyLabel(l10n, d), content);
        chip->setObjectName(QStringLiteral("chip_") + name(d));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, d] {
            _difficulty = d;
            refresh();
        });
        chips->addWidget(chip);
        _chips[static_cast<size_t>(i)] = chip;
    }
    column->addLayout(chips);
    column->addSpacing(12);
    _groupsHeading = new QLabel(l10n.newGameGroups(), content);
    _groupsHeading->setFont(hf);
    column->addWidget(_groupsHeading);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    _square = new QPushButton(l10n.mapTypeSquare(), content);
    _irregular = new QPushButton(l10n.mapTypeIrregular(), content);
    for (QPushButton* b : {_square, _irregular}) {
        b->setCheckable(true);
        segments->addWidget(b, 1);
    }
    connect(_square, &QPushButton::clicked, this, [this] {
        _mapType = SudokuMapType::square;
        refresh();
    });
    connect(_irregular, &QPushButton::clicked, this, [this] {
        _mapType = SudokuMapType::irregular;
        refresh();
    });
    column->addLayout(segments);
    column->addSpacing(8);
    _x = new QCheckBox(l10n.newGameXSudoku(), content);
    // This handler only stores the choice and does not call refresh(), which itself sets the box
    // and so can raise this signal.
    connect(_x, &QCheckBox::toggled, this, [this](bool on) {
        _adjType = on ? SudokuAdjType::xSudoku : SudokuAdjType::normal;
    });
    column->addWidget(_x);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    _cancel = new QPushButton(l10n.gameCancel(), this);
    _cancel->setProperty("flat", true);
    _generate = new QPushButton(l10n.newGameGenerate(), this);
    _generate->setDefault(true);
    // The spinner is a child of the button but in no layout, so refresh() has to place it by hand.
    _spinner = new Spinner(16, 2, Qt::white, _generate);
    _spinner->hide();
    connect(_cancel, &QPushButton::clicked, this, &NewGameDialog::onCancel);
    connect(_generate, &QPushButton::clicked, this, &NewGameDialog::startGame);
    actions->addWidget(_cancel);
    actions->addWidget(_generate);
    outer->addLayout(actions);
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &NewGameDialog::refresh);
    // Never wider or taller than the window it stands over (a phone-sized
    // window): the chips wrap and the content scrolls instead.
    QSize size(420, 460);
    // The margin is taken off the parent's window first and the floor of 240 by 240 is applied
    // last. A window of 360 by 640 leaves 336 by 592, which gives a dialog of 336 by 460. Without
    // a parent the size stays 420 by 460.
    if (parent) size = size.boundedTo(parent->window()->size() - QSize(24, 48)).expandedTo(QSize(240, 240));
    resize(size);
    refresh();
}

void NewGameDialog::refresh() {
    for (int i = 0; i < 10; ++i) {
        QPushButton* chip = _chips[static_cast<size_t>(i)];
        const bool on = code(_difficulty) == i;
        chip->setStyleSheet(chipStyle(on));
        chip->setProperty("selected", on);
    }
    // The two buttons are checkable on their own, with no group to link them. A click on the one
    // already selected would uncheck it, so both are set again from _mapType.
    _square->setChecked(_mapType == SudokuMapType::square);
    _irregular->setChecked(_mapType == SudokuMapType::irregular);
    _x->setChecked(_adjType == SudokuAdjType::xSudoku);
    _generate->setEnabled(!_generating);
    // The text makes way for the spinner, and the min-width in the style keeps the empty button
    // from shrinking to nothing.
    _generate->setText(_generating ? QString() : _context.texts().newGameGenerate());
    _generate->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px; padding: 6px 18px; min-width: 72px; }")
                                 .arg(AppTheme::groupBorder().name()));
    _spinner->setVisible(_generating);
    _spinner->move((_generate->width() - _spinner->width()) / 2, (_generate->height() - _spinner->height()) / 2);
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::clueText().name()));
    update();
}

void NewGameDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::bg());
}

// While a puzzle is being made this only asks the engine to stop; the handler in startGame()
// closes the dialog when the run ends. Otherwise it closes at once with the outcome false.
void NewGameDialog::onCancel() {
    if (_generating) {
        // The dialog stays until the generation has ended.
        _engine.cancelGeneration();
        return;
    }
    closeWith(false);
}

// The outcome is stored before done(), because done() emits finished and ask() reads the outcome
// in that handler. The code 2 for false keeps it apart from QDialog::Rejected, which is 0 and is
// used for a dismissal.
void NewGameDialog::closeWith(bool ok) {
    _outcome = ok;
    done(ok ? 1 : 2);
}

void NewGameDialog::reject() {
    // Escape or the window's close: dismissed; a running generation goes on.
    _outcome.reset();
    // The empty outcome tells the caller that this was a dismissal and neither a success nor a
    // cancel. The dialog is hidden from here on, so the end of a running generation will not close
    // it a second time.
    QDialog::done(QDialog::Rejected);
}

void NewGameDialog::startGame() {
    // Guards against a second run. The flag is set before refresh(), which then disables the
    // button and shows the spinner.
    if (_generating) return;
    _generating = true;
    refresh();
    QPointer<NewGameDialog> self(this);
    QFuture<bool> run = _engine.generateNewPuzzle(_mapType, _adjType, _difficulty);
    const auto ended = [self](QFuture<bool> f) {
        bool ok = false;
        try {
            // result() rethrows an exception from the generation, so it has to be called inside
            // the try. Any exception counts as a failure, with ok false.
            ok = f.result();
            qDebug().noquote() << QStringLiteral("generateNewPuzzle returned ok=%1").arg(ok ? "true" : "false");
        } catch (const std::exception& e) {
            ok = false;
            qDebug().noquote() << QStringLiteral("generateNewPuzzle threw: %1\n").arg(QString::fromUtf8(e.what()));
        } catch (...) {
            ok = false;
            qDebug().noquote() << QStringLiteral("generateNewPuzzle threw: unknown error\n");
        }
        // The guarded pointer is null once the dialog has been deleted, and a dismissed dialog may
        // still exist but is not visible. In both cases the result is only logged.
        const bool mounted = self && self->isVisible();
        qDebug().noquote() << QStringLiteral("mounted=%1, calling pop(%2)")
                                  .arg(mounted ? "true" : "false", ok ? "true" : "false");
        if (mounted) self->closeWith(ok);
    };
    // The application object as context brings the handler to its thread, where widgets may be
    // used, and lets it run even when the dialog has gone. Taking the future instead of a bool
    // lets the handler see exceptions too.
    run.then(QCoreApplication::instance(), ended);
}

// The promise is shared with the finished handler, which keeps it alive after this function has
// returned.
QFuture<std::optional<bool>> NewGameDialog::ask(QWidget* host, AppContext& context, PuzzleEngine& engine) {
    auto promise = std::make_shared<QPromise<std::optional<bool>>>();
    promise->start();
    auto* dialog = new NewGameDialog(context, engine, host ? host->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog deletes itself on close, but only once control is back in the event loop, so its
    // outcome can still be read here. The result code is ignored because the outcome already tells
    // the three cases apart.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int) {
        promise->addResult(dialog->outcome());
        promise->finish();
    });
    dialog->open();
    return promise->future();
}

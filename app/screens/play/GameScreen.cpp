/*
 * Runs the play screen around one puzzle engine: a bar, a body that follows the engine's state,
 * the second clock, saving, the automatic-answer cascade and the win animation. Engine changes
 * arrive through one signal, which arms the autosave timer and calls redraw(); redraw() rebuilds
 * only what no longer fits and puts off the starts of animation and cascade to the event loop.
 * Saves meet in save(), which refuses while another save runs, after settle(), during destruction,
 * or when the album has a different game open. Both animations change the engine for a time, so
 * leaving or destroying the screen has to put back the colours, and destruction also completes a
 * half-done answer.
 */
#include "screens/play/GameScreen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindowStateChangeEvent>

#include <exception>
#include <set>

#include "game/PuzzleEngine.h"
#include "hints/Hint.h"
#include "l10n/LocalizationHolder.h"
#include "screens/play/PlayLayout.h"
#include "services/AppContext.h"
#include "util/ErrorLog.h"
#include "services/Guarded.h"
#include "services/PuzzleLabels.h"
#include "services/SoundService.h"
#include "storage/AlbumSession.h"
#include "storage/AppSettings.h"
#include "storage/GameSnapshot.h"
#include "storage/SavedGameStore.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/FittedTitle.h"
#include "widgets/AppTitle.h"
#include "widgets/EmptyHint.h"
#include "widgets/PageStack.h"
#include "widgets/SettingsAction.h"
#include "platform/SessionEnd.h"
#include "services/FailureMessage.h"
#include "screens/play/PlayKeys.h"
#include "widgets/MessageHost.h"
#include "l10n/AppLocalizations.h"

// Can be replaced from outside; startWinAnimation() tests it first, so an empty function simply
// means no sound.
std::function<void(bool clean)> playWinSound = [](bool clean) { SoundService::instance().playWin(clean); };

namespace {

// One hint, one check error or received progress is enough to make a win not clean. The result
// picks the sound and the length of the colour animation.
bool isClean(const PuzzleEngine& e) { return !e.hintsUsed() && !e.hadCheckError() && !e.receivedProgress(); }

// Kept in _bodyKind as an int. The value -1 matches none of these and so forces buildBody() to
// build again.
enum BodyKind { kGenerating = 0, kEmpty = 1, kGame = 2 };

}  // namespace

// A non-null splitViewSession means the split view: no back or album button, and leaveGame() does
// nothing. With neither session, leaveGame() pops the page stack itself. Without a game nothing is
// ever saved, as save() needs _current for the name and identity of the record.
GameScreen::GameScreen(AppContext& app, PuzzleEngine& engine, std::optional<QString> heroTag,
                       std::optional<SavedGame> game, std::function<void(const SavedGame&)> onAdopt,
                       PlaySession* session, PlaySession* splitViewSession, QWidget* parent)
    : QWidget(parent),
      _app(app),
      _engine(&engine),
      _heroTag(std::move(heroTag)),
      _onAdopt(std::move(onAdopt)),
      _session(session),
      _splitSession(splitViewSession),
      _current(std::move(game)),
      _clock(new QTimer(this)),
      _win(new QVariantAnimation(this)),
      _cascadeTimer(new QTimer(this)) {
    setObjectName("gameScreen");
    setAutoFillBackground(true);
    // A puzzle already solved on opening counts as celebrated, so reopening a finished game brings
    // no sound, message or animation.
    _winShown = engine.solved();
    // Lifecycle: the app hidden or suspended, and quitting, save the game.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) guarded([this] { autosave(); });
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { guarded([this] { autosave(); }); });
    // A signal, the session's end or a lost display: no window event comes first.
    connect(&SessionEnd::instance(), &SessionEnd::saveNow, this, [this] { guarded([this] { autosave(); }); });
    // While playing: one save a short while after a move, never one per key.
    _autosaveTimer = new QTimer(this);
    _autosaveTimer->setSingleShot(true);
    _autosaveTimer->setInterval(kAutosaveMs);
    connect(_autosaveTimer, &QTimer::timeout, this, [this] { guarded([this] { autosaveIfChanged(); }); });
    // The state last known to be stored. autosaveIfChanged() compares against it, so a game that
    // is only opened and looked at is not written again.
    if (_current) {
        _savedBytes = _current->puzzleBytes;
        _savedUndo = _current->undoCount();
        _savedRedo = _current->redoCount();
    }
    // Registers settle() with the session once the constructor has returned. Passing this as owner
    // lets the destructor tell later whether the callback is still its own.
    afterFrame([this] {
        if (PlaySession* s = albumSession()) s->setSettle([this] { settle(); }, this);
    });
    _win->setStartValue(0.0);
    _win->setEndValue(1.0);
    _win->setDuration(kWinMs);
    connect(_win, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { guarded([&] { onWinTick(v.toDouble()); }); });
    connect(_win, &QVariantAnimation::finished, this, [this] { guarded([this] { endWinAnimation(); }); });
    _clock->setInterval(1000);
    connect(_clock, &QTimer::timeout, this, [this] { guarded([this] { tick(); }); });
    // Ticks for as long as the screen lives; tick() decides whether a second counts.
    _clock->start();
    _cascadeTimer->setSingleShot(true);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // An empty bar only to hold the place in the layout: buildBar() works by replacing an existing
    // bar.
    _bar = new AppBar(this);
    col->addWidget(_bar);
    _bodyHolder = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(_bodyHolder);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_bodyHolder, 1);
    buildBar();
    connect(&engine, &PuzzleEngine::changed, this, [this] {
        // A running timer is not restarted, so the first change of a burst sets the time of the
        // save. Restarting on each change would put the save off for as long as the player keeps
        // typing.
        if (!_autosaveTimer->isActive()) _autosaveTimer->start();
        guarded([this] { redraw(); });
    });
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, [this] { guarded([this] { redraw(); }); });
    connect(&app.localization(), &LocalizationHolder::changed, this, [this] {
        guarded([this] {
            // Called directly because redraw() rebuilds the bar only when the title differs, and
            // the tooltips need the new language even if the title reads the same.
            buildBar();
            _bodyKind = -1;
            redraw();
        });
    });
    redraw();
}

// The order matters: _disposing is set first, so that redraw(), save() and queued afterFrame()
// calls turn back, then the signals are cut, and only then is the engine touched.
GameScreen::~GameScreen() {
    _disposing = true;
    // Nothing reaches the half-destroyed screen while its children go.
    if (_engine) _engine->disconnect(this);
    AppTheme::changes().disconnect(this);
    _app.localization().disconnect(this);
    qApp->disconnect(this);
    // Another screen may have registered with the same session since; its callback must stay.
    if (PlaySession* s = albumSession(); s && s->settleOwner() == this) s->setSettle(nullptr, nullptr);
    _clock->stop();
    _cascadeTimer->stop();
    if (_engine) {
        guarded([this] {
            // The engine can outlive the screen, so it must not be left with an answer whose
            // effects were never propagated or with colours rotated by the win animation.
            _engine->changeQuietly([this] {
                flushDeferredCell();
                cancelWinAnimation();
            });
        });
    }
    _win->disconnect(this);
}

// Runs fn when control is back in the event loop. redraw() is called from inside the engine's
// change signal, and starting a cascade or animation there would change the engine in the middle
// of its own notification. With this as context, Qt drops the call if the screen is gone by then.
void GameScreen::afterFrame(std::function<void()> fn) {
    QTimer::singleShot(0, this, [this, fn] {
        if (_disposing) return;
        guarded(fn);
    });
}

// The top-level window is known for certain only when shown and can differ after a move to another
// parent, so the filter moves along with it.
void GameScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Minimise and close of the window save as well.
    if (QWidget* w = window(); w && w != _watchedWindow) {
        if (_watchedWindow) _watchedWindow->removeEventFilter(this);
        _watchedWindow = w;
        w->installEventFilter(this);
    }
}

// Only listens: the event is passed on to the base class, so minimising and closing go their
// normal way after the save.
bool GameScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedWindow) {
        if (event->type() == QEvent::WindowStateChange && _watchedWindow->isMinimized()) guarded([this] { autosave(); });
        if (event->type() == QEvent::Close) guarded([this] { autosave(); });
    }
    return QWidget::eventFilter(watched, event);
}

bool GameScreen::winRunning() const { return _win->state() == QAbstractAnimation::Running; }

// An empty title means there is no puzzle to name; buildBar() then shows the app's title instead.
QString GameScreen::titleText() const {
    if (!_engine) return {};
    const AppLocalizations& t = _app.texts();
    if (_engine->isGenerating()) return t.gameGenerating();
    if (_engine->hasPuzzle()) return gameTitle(t, _engine->difficulty(), _engine->mapType(), _engine->adjType());
    return {};
}

void GameScreen::buildBar() {
    // A fresh bar each time: the title, the back button and the actions follow the state.
    auto* old = _bar;
    _bar = new AppBar(this);
    // The layout hands back the old bar's item, which is ours to delete.
    delete static_cast<QVBoxLayout*>(layout())->replaceWidget(old, _bar);
    // The rebuild may have been set off from a button of this very bar, so it is deleted only
    // after that handler has returned.
    old->deleteLater();
    const AppLocalizations& t = _app.texts();
    const bool phone = _splitSession == nullptr;
    if (phone) {
        auto* back = AppBar::iconButton(QStringLiteral("arrow_back"), QApplication::translate("QShortcut", "Back"));
        back->setObjectName("backButton");
        connect(back, &QToolButton::clicked, this, [this] { guarded([this] { leaveGame(); }); });
        _bar->setLeading(back);
    }
    const QString title = titleText();
    if (title.isEmpty()) {
        _bar->setTitleWidget(new AppTitle([this]() -> const AppLocalizations& { return _app.texts(); }));
    } else {
        auto* label = new FittedTitle;
        label->setText(title);
        label->setObjectName("gameTitle");
        QFont f = label->font();
        f.setPixelSize(20);
        f.setWeight(QFont::Medium);
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("color:white"));
        _bar->setTitleWidget(label);
    }
    if (shareGame && _engine && _engine->hasPuzzle() && !_engine->isGenerating() && _current) {
        auto* share = AppBar::iconButton(QStringLiteral("qr_code"), t.tooltipSharePuzzle());
        share->setObjectName("shareButton");
        connect(share, &QToolButton::clicked, this, [this] {
            guarded([this] {
                // Tested again at the click, because the bar is rebuilt only for a new title or
                // language and the state may have moved on since.
                if (!_engine || !_current || !shareGame) return;
                // Shares the game as it stands in the engine; if no live entry can be made, the
                // last stored one is shared.
                shareGame(liveEntry(*_engine, *_current).value_or(*_current));
            });
        });
        _bar->addAction(share);
    }
    auto* import = AppBar::iconButton(QStringLiteral("content_paste"), t.tooltipImportPuzzle());
    import->setObjectName("importButton");
    import->setEnabled(static_cast<bool>(_app.parts().importScreen));
    connect(import, &QToolButton::clicked, this, [this] {
        auto* root = qobject_cast<PageStack*>(_app.rootStack());
        if (!root || !_app.parts().importScreen) return;
        if (QWidget* screen = _app.parts().importScreen(QString())) root->push(screen, QStringLiteral("import"));
    });
    _bar->addAction(import);
    if (helpScreen) {
        auto* help = AppBar::iconButton(QStringLiteral("help_outline"), t.tooltipHelp());
        help->setObjectName("helpButton");
        connect(help, &QToolButton::clicked, this, [this] {
            guarded([this] {
                if (_engine && helpScreen) helpScreen(static_cast<int>(_engine->mapType()));
            });
        });
        _bar->addAction(help);
    }
    _bar->addAction(new SettingsAction(_app, false));
    if (phone) {
        auto* album = AppBar::iconButton(QStringLiteral("grid_on"), t.tooltipAlbum());
        album->setObjectName("albumButton");
        connect(album, &QToolButton::clicked, this, [this] { guarded([this] { leaveGame(); }); });
        _bar->addAction(album);
    }
    // redraw() compares this with titleText(). Without it, every redraw with a title would build a
    // new bar.
    _bar->setProperty("titleText", title);
}

// Does nothing while the kind stays the same, so moves within a game keep the existing GameBody
// and whatever state it holds.
void GameScreen::buildBody() {
    if (!_engine) return;
    PuzzleEngine& e = *_engine;
    // Generating is tested first: it wins even if the engine still has a puzzle.
    const int kind = e.isGenerating() ? kGenerating : !e.hasPuzzle() ? kEmpty : kGame;
    if (kind == _bodyKind) return;
    _bodyKind = kind;
    QLayout* lay = _bodyHolder->layout();
    // takeAt() hands over the layout item, which is deleted here, but not the widget. The widget
    // is hidden at once and deleted later, since a click on one of its buttons, such as cancel,
    // may be what led here.
    while (QLayoutItem* item = lay->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    _body = nullptr;
    const AppLocalizations& t = _app.texts();
    if (kind == kGenerating) {
        auto* view = new QWidget;
        auto* col = new QVBoxLayout(view);
        col->addStretch(1);
        auto* spinner = new QProgressBar(view);
        // Equal minimum and maximum of 0 make Qt show a busy indicator rather than a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumWidth(160);
        col->addWidget(spinner, 0, Qt::AlignHCenter);
        col->addSpacing(16);
        auto* label = new QLabel(t.gameListGenerating(), view);
        QFont f = label->font();
        f.setPixelSize(16 * 4 / 3);
        label->setFont(f);
        col->addWidget(label, 0, Qt::AlignHCenter);
        col->addSpacing(16);
        auto* cancel = new QPushButton(t.gameCancel(), view);
        cancel->setObjectName("cancelGeneration");
        cancel->setFlat(true);
        // The handler holds a guarded pointer and is tied to the view, so it needs neither the
        // screen nor a living engine.
        QPointer<PuzzleEngine> eng = _engine;
        connect(cancel, &QPushButton::clicked, view, [eng] {
            if (eng) eng->cancelGeneration();
        });
        col->addWidget(cancel, 0, Qt::AlignHCenter);
        col->addStretch(1);
        lay->addWidget(view);
    } else if (kind == kEmpty) {
        auto* button = new QPushButton(t.newGameTitle());
        button->setObjectName("newGameButton");
        button->setProperty("filled", true);
        button->setEnabled(static_cast<bool>(newGameDialog));
        connect(button, &QPushButton::clicked, this, [this] {
            if (newGameDialog) guarded([this] { newGameDialog(this); });
        });
        lay->addWidget(new EmptyHint(t.noPuzzleLoaded(), QString(), button));
    } else {
        _body = new GameBody(_app, e, _heroTag.value_or(QString()), [this] { guarded([this] { applyHint(); }); });
        lay->addWidget(_body);
    }
}

void GameScreen::redraw() {
    if (!_engine || _disposing) return;
    PuzzleEngine& e = *_engine;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppTheme::bg());
    setPalette(pal);
    // Repeated on every redraw because a hint or a check error during play changes which of the
    // two sounds will be needed.
    if (e.hasPuzzle() && !e.solved()) SoundService::instance().preloadWin(isClean(e));
    if (e.solved() && !_winShown) {
        // Several redraws can queue this before the first one runs, and an undo can come between.
        // The second test lets only one start, as startWinAnimation() sets _winShown.
        afterFrame([this] {
            if (!_winShown && _engine && _engine->solved()) startWinAnimation();
        });
    }
    // Taking back the last move arms the celebration again for the next solve.
    if (!e.solved()) _winShown = false;
    if (!e.hasPuzzle() || e.isGenerating()) cancelAutoAnswerCascade();
    // The flag is tested here and again in the queued call, so several redraws in a row still
    // start a single cascade.
    if (e.autoAnswerMode() == AutoAnswerMode::auto_ && e.animateAutoAnswer() && !_cascadeRunning && e.hasPuzzle() &&
        !e.solved()) {
        afterFrame([this] {
            if (!_cascadeRunning) startAutoAnswerCascade();
        });
    }
    if (_bar->property("titleText").toString() != titleText()) buildBar();
    buildBody();
}

void GameScreen::tick() {
    if (_engine && _engine->hasPuzzle() && !_engine->solved() && !_engine->isGenerating()) _engine->tickSecond();
}

// Nothing here clears _settled again: from now on save() turns back at once, so a save that is
// still wanted has to come before this call.
void GameScreen::settle() {
    _settled = true;
    cancelWinAnimation();
}

// Returns true when the screen has dealt with going back itself, false in the split view, where
// there is nothing to leave.
bool GameScreen::handleBack() {
    if (_splitSession) return false;
    guarded([this] { leaveGame(); });
    return true;
}

// With a session, leaving is the session's work. Without one the screen settles and pops the
// nearest PageStack among its parents; if there is none, it stays where it is.
void GameScreen::leaveGame() {
    if (_splitSession) return;
    if (!_session) {
        settle();
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* stack = qobject_cast<PageStack*>(w)) {
                stack->pop();
                break;
            }
        }
        return;
    }
    _session->leave();
}

void GameScreen::autosave() { save(true); }

// With now set, as on quitting or minimising, the win animation is cut short and the store
// flushed; the timer's save does neither. _saving stays set through the _onAdopt call and the
// failure message, so a save they set off returns at once.
void GameScreen::save(bool now) {
    if (!_current || _saving || _settled || _disposing) return;
    if (!_engine || !_engine->hasPuzzle() || _engine->isGenerating()) return;
    // A screen left behind by a switch must never write the live game (now
    // another one) under its own game's name.
    if (const auto& open = _app.album().openGame(); open && open->uuid != _current->uuid) return;
    // Puts the player's own colours back first, so that the snapshot is not taken in the middle of
    // a rotation.
    if (now) cancelWinAnimation();
    _saving = true;
    QString error;
    std::optional<SavedGame> entry;
    SavedGameStore& store = _app.savedGameStore();
    try {
        // Only the snapshot is taken here; encoding and writing run on the
        // store's writer thread, and a failed write is kept and retried there.
        entry = snapshotGame(*_current, *_engine, store, &error);
        // The process may end right after such a save, so the write is not left waiting.
        if (entry && now) store.flush();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        entry.reset();
    }
    if (entry) {
        // snapshotGame() may return an entry with another uuid. _current takes it over, and the
        // owner is told so that it follows the same record.
        const QString before = _current->uuid;
        _current = entry;
        _savedBytes = entry->puzzleBytes;
        _savedUndo = entry->undoStack.size();
        _savedRedo = entry->redoStack.size();
        _saveFailureTold = false;
        if (entry->uuid != before && _onAdopt) guarded([&] { _onAdopt(*entry); });
    } else if (!error.isEmpty()) {
        // A record the store can never write (the store tells write failures itself).
        ErrorLog::instance().add(QStringLiteral("autosave failed: ") + error, std::nullopt, QStringLiteral("autosave"));
        // Every failure is logged, but the player is told once until a save succeeds again;
        // otherwise the message would return with each autosave.
        if (!_saveFailureTold) {
            _saveFailureTold = true;
            const AppLocalizations& t = _app.texts();
            if (MessageHost* messages = MessageHost::of(this))
                messages->show(t.gameSaveFailed(storageFailureMessage(t, error)), 5000, MessageHost::Style::error);
        }
    }
    _saving = false;
}

bool GameScreen::autosavePending() const { return _autosaveTimer && _autosaveTimer->isActive(); }

void GameScreen::autosaveIfChanged() {
    if (!_current || !_engine || !_engine->hasPuzzle() || _engine->isGenerating()) return;
    // Saving cuts the win animation short: wait for it.
    if (winRunning() || _cascadeRunning) {
        _autosaveTimer->start();
        return;
    }
    const std::optional<QByteArray> bytes = _engine->snapshotBytes();
    if (!bytes) return;
    // The stack sizes catch what the bytes can miss: after a move and its undo the grid can be the
    // same as before, yet redo has grown from 0 to 1 and is worth storing.
    if (*bytes == _savedBytes && _engine->undoStack().size() == _savedUndo &&
        _engine->redoStack().size() == _savedRedo)
        return;
    save(false);
}

// Carries out the current hint in one of three ways: take back a mistake, enter the answer, or
// strike out candidates. The hint is dismissed afterwards in each case.
void GameScreen::applyHint() {
    if (!_engine) return;
    PuzzleEngine& e = *_engine;
    const PuzzleEngine::HintPtr hint = e.currentHint();
    if (!hint) return;
    if (hint->mistake) {
        // A digit other than 0 names a wrong elimination, which is toggled back; 0 means the
        // cell's answer itself is wrong and is cleared.
        const int cell = hint->mistake->cell;
        if (hint->mistake->digit != 0)
            e.toggleElimBit(cell, hint->mistake->digit);
        else
            e.clearUserAnswer(cell);
    } else if (hint->technique && hint->technique->target) {
        const HintCandidate target = *hint->technique->target;
        e.selectCell(target.cell);
        if (const auto c = e.cell(target.cell); c && c->small) e.toggleSmallMode(target.cell);
        e.setUserAnswer(target.cell, target.digit);
    } else if (hint->technique) {
        std::set<int> seen;
        std::vector<int> codes;
        for (const HintStepPtr& step : hint->technique->steps) {
            if (!step) continue;
            const HintCandidate t = step->target;
            if (t.cell < 0 || t.cell > 80 || t.digit < 1 || t.digit > 9) continue;
            // Cell and digit share one number: cell 10 with digit 7 gives 10 * 16 + 7 = 167.
            // Digits stay below 16, so no two pairs collide, and a candidate named by several
            // steps is handled once. A second toggle would undo the first.
            if (!seen.insert(t.cell * 16 + t.digit).second) continue;
            codes.push_back(t.cell * 16 + t.digit);
            const auto c = e.cell(t.cell);
            if (!c || c->given == 1 || c->answer != 0) continue;
            if (!c->small) e.toggleSmallMode(t.cell);
            // Bit d of marks stands for digit d, so digit 7 is tested with 1 << 7 = 128. Since the
            // call toggles, it is made only where the mark is set.
            if (c->marks & (1 << t.digit)) e.toggleElimBit(t.cell, t.digit);
        }
        // The erasures count for the next hint even where no mark stood to take out
        // (the assistant off): without them the same card came back for ever.
        e.commitEliminations(codes);
    }
    e.dismissHint();
}

// ---- automatic-answer cascade ----

void GameScreen::startAutoAnswerCascade() {
    if (_cascadeRunning || !_engine) return;
    const std::vector<int> cells = _engine->collectAutoAnswerOffsets();
    if (cells.empty()) return;
    _queue.assign(cells.begin(), cells.end());
    _cascadeRunning = true;
    const int ms = milliseconds(_app.settings().animationSpeed());
    // One timer serves both beats, so the old handler has to go before the next is connected;
    // otherwise both would run on the same timeout.
    _cascadeTimer->disconnect();
    connect(_cascadeTimer, &QTimer::timeout, this, [this, ms] { guarded([&] { driveNextAutoAnswer(ms); }); });
    _cascadeTimer->start(ms / 2);
}

// Shows one answer and leaves its effects for the second beat. Until then _deferredCell remembers
// the debt, together with its puzzle, so that flushDeferredCell() can settle it if the screen goes
// away in between.
void GameScreen::driveNextAutoAnswer(int ms) {
    if (_queue.empty() || !_engine || _disposing) {
        finishAutoAnswerCascade();
        return;
    }
    const int cell = _queue.front();
    _queue.pop_front();
    if (_engine->autoAnswerOneDeferred(cell)) {
        _deferredCell = cell;
        _deferredPuzzle = _engine->ffi();
    }
    _cascadeTimer->disconnect();
    connect(_cascadeTimer, &QTimer::timeout, this, [this, cell, ms] {
        guarded([&] {
            if (!_engine || _disposing) {
                finishAutoAnswerCascade();
                return;
            }
            // Cleared before propagating, so that the same cell cannot be propagated a second time
            // by a flush.
            _deferredCell.reset();
            _engine->propagateCell(cell);
            if (!_queue.empty() && !_engine->solved()) {
                _cascadeTimer->disconnect();
                connect(_cascadeTimer, &QTimer::timeout, this, [this, ms] { guarded([&] { driveNextAutoAnswer(ms); }); });
                _cascadeTimer->start(ms / 2);
            } else {
                finishAutoAnswerCascade();
            }
        });
    });
    _cascadeTimer->start(ms);
}

// Looks again in the next turn of the event loop, because propagated answers can make further
// cells ready. The chain ends when startAutoAnswerCascade() finds no cells.
void GameScreen::finishAutoAnswerCascade() {
    _cascadeTimer->disconnect();
    _queue.clear();
    _cascadeRunning = false;
    afterFrame([this] {
        if (!_engine) return;
        const PuzzleEngine& e = *_engine;
        if (e.autoAnswerMode() == AutoAnswerMode::auto_ && e.animateAutoAnswer() && !e.solved() && !_cascadeRunning)
            startAutoAnswerCascade();
    });
}

void GameScreen::cancelAutoAnswerCascade() {
    // redraw() comes here each time while there is no puzzle or one is being generated; without
    // this test every such call would queue another look for cells.
    if (!_cascadeRunning && !_cascadeTimer->isActive()) return;
    _cascadeTimer->stop();
    finishAutoAnswerCascade();
}

// Propagates only if the engine still holds the puzzle the answer was entered in; in another
// puzzle the same cell number would mean something else.
void GameScreen::flushDeferredCell() {
    const std::optional<int> cell = _deferredCell;
    _deferredCell.reset();
    if (cell && _engine && _engine->ffi() == _deferredPuzzle) _engine->propagateCell(*cell);
}

// ---- win animation ----

void GameScreen::startWinAnimation() {
    if (!_engine) return;
    // Taken before the first tick, since every rotation starts from this map and the end restores
    // it.
    _savedColors = _engine->colorMap();
    _winShown = true;
    const bool clean = isClean(*_engine);
    const AppSettings& s = _app.settings();
    if (s.soundEffects() && playWinSound) playWinSound(clean);
    // Said in words too, once per win: a colour flash alone is easy to miss (and is off
    // for those who switched the animation off).
    if (MessageHost* messages = MessageHost::of(this))
        messages->show(_app.texts().gameSolved(formatTime(_engine->elapsedSeconds())), 4000);
    if (!s.winAnimation()) return;
    _win->stop();
    if (clean) {
        _win->setStartValue(0.0);
        _win->setEndValue(1.0);
        _win->setDuration(kWinMs);
    } else {
        _win->setStartValue(0.0);
        // onWinTick() divides the full range into 32 steps, so 0.125 covers 32 * 0.125 = 4 of
        // them: a single round of the four rotations in 400 ms, where a clean win gets eight
        // rounds.
        _win->setEndValue(0.125);
        _win->setDuration(400);
    }
    _win->start();
}

void GameScreen::onWinTick(double v) {
    if (!_savedColors || !_engine) return;
    const int step = std::clamp(static_cast<int>(std::floor(32 * v)), 0, 31);
    const int k = step % 4 + 1;
    _engine->setColorMapRotation(*_savedColors, k);
}

// Reached both from the natural end and from a cancel. Emptying _savedColors makes a second call
// harmless and stops late ticks from rotating again.
void GameScreen::endWinAnimation() {
    if (_savedColors) {
        if (_engine) _engine->restoreColorMap(*_savedColors);
        _savedColors.reset();
    }
}

// Stopping a Qt animation before its end emits no finished(), so the colours are restored by a
// direct call.
void GameScreen::cancelWinAnimation() {
    if (winRunning()) _win->stop();
    endWinAnimation();
}

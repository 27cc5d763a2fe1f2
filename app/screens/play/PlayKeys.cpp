/*
 * Turns presses on the keypad into engine calls, and the engine's state back into the look and
 * position of the keys. A press calls the engine and leaves the keys as they are; the engine's
 * changed signal then runs KeypadBase::refresh, which hands each key its new state and lays the
 * pad out again. Sizes follow one scale factor taken from the pad's own size, so a resize takes
 * the same path. The engine is held through QPointer and tested before use, because timers,
 * dialogs and hint requests can finish after it is gone. Restart and the elimination reset pass
 * through a confirmation first.
 */
#include "screens/play/PlayKeys.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <exception>

#include "game/PuzzleEngine.h"
#include "hints/Hint.h"
#include "l10n/AppLocalizations.h"
#include "services/AppContext.h"
#include "util/ErrorLog.h"
#include "services/Guarded.h"
#include "services/SoundService.h"
#include "storage/AppSettings.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "theme/Contrast.h"
#include "widgets/MessageHost.h"
#include "widgets/ConfirmSheet.h"

namespace {

// The box is inset by 1 pixel so that the 2 pixel forfeit outline, centred on the path, covers
// pixels 0 to 2 and is not cut off at the widget's edge.
void paintKeyBox(QPainter& p, const QRectF& r, bool forfeit) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    p.fillPath(path, AppTheme::keypadBg());
    if (forfeit) {
        p.setPen(QPen(AppTheme::hintRed(), 2));
        p.drawPath(path);
    }
}

// Over the window, never wider or taller than it, with Cancel on Enter.
QWidget* confirmDialog(QWidget* context, const QString& name, const QString& title, const QString& content,
                       const QString& cancel, const QString& confirm, std::function<void()> onConfirm) {
    return ConfirmSheet::ask(context, name, title, content, cancel, confirm,
                             [onConfirm = std::move(onConfirm)] { guarded(onConfirm); });
}

}  // namespace

// Compares the grid side each arrangement would leave; a tie goes to portrait. With w 400, h 800
// and no panel, portrait gives min(384, 567) = 384 against min(800, 220) = 220, so true. With w
// 1000, h 600 and a panel, the panel takes 90 (132 clamped), and portrait's 417 loses to 0.55 *
// 910 = 500.5, so false.
bool preferPortraitKeypad(bool sidePanel, double w, double h) {
    const double portrait = std::min(w - 16, (h - 44) * 3 / 4);
    const double panel = sidePanel ? std::clamp(0.22 * h, 50.0, 90.0) : 0.0;
    const double landscape = std::min(h, 0.55 * (w - panel));
    return portrait >= landscape;
}

// False without a selection, and also when the engine returns no cell for the selected index.
bool candidateMode(const PuzzleEngine& engine) {
    const int sel = engine.selectedCell();
    if (sel < 0) return false;
    const auto c = engine.cell(sel);
    return c && c->small;
}

// A selected cell that is not a given takes the digit: as a toggled elimination bit in candidate
// mode, else as its answer. Pressing the digit the cell already holds passes 0 instead, so 5 on a
// cell answered 5 clears it. With no selection, or on a given, the press changes no cell and only
// sets the highlighted digit.
void keypadOnDigit(PuzzleEngine& engine, int digit, bool candidate) {
    const int sel = engine.selectedCell();
    const auto c = sel >= 0 ? engine.cell(sel) : std::nullopt;
    if (c && c->given != 1) {
        if (candidate)
            engine.toggleElimBit(sel, digit);
        else
            engine.setUserAnswer(sel, c->answer == digit ? 0 : digit);
        return;
    }
    engine.setHighlightedDigit(digit);
}

void keypadShowHint(QWidget* context, AppContext& app, PuzzleEngine& engine) {
    QPointer<QWidget> ctx = context;
    QPointer<PuzzleEngine> eng = &engine;
    // May run long after this function returns, so widget and engine are weak pointers that are
    // tested first. The context is captured by reference and must outlive the request.
    auto show = [ctx, eng, &app](const PuzzleEngine::HintPtr& hint) {
        if (!ctx || !eng) return;
        if (!hint) {
            eng->dismissHint();
            if (MessageHost* host = MessageHost::of(ctx)) {
                host->dismiss();
                if (eng->solved())
                    host->show(app.texts().gamePuzzleSolvedHint(), 3000);
                else
                    host->show(app.texts().gameNoHintAvailable(), 6000);
            }
            return;
        }
        // Picks the cell to select: a mistake comes first, then the technique's target, then the
        // target of its first step. If none of them exists the value stays -1 and the selection is
        // left alone.
        int cell = -1;
        if (hint->mistake)
            cell = hint->mistake->cell;
        else if (hint->technique && hint->technique->target)
            cell = hint->technique->target->cell;
        else if (hint->technique && !hint->technique->steps.empty() && hint->technique->steps.front())
            cell = hint->technique->steps.front()->target.cell;
        if (cell >= 0 && cell < 81) eng->selectCell(cell);
        eng->showHint(hint);
    };
    QFuture<PuzzleEngine::HintPtr> future = engine.requestHint();
    // An answer that is already there is shown within this call, without a trip through the event
    // loop. A future can be finished yet hold no result, and result() needs one, so that case is
    // passed on as a null hint and ends in the message branch.
    if (future.isFinished()) {
        guarded([&] { show(future.resultCount() > 0 ? future.result() : nullptr); });
        return;
    }
    // The widget is the context of both continuations, so they run in its thread, where touching
    // widgets is allowed. If the request itself throws, the first one is skipped and the error
    // goes to the log; errors inside show are handled by its own guard.
    future.then(context, [show](const PuzzleEngine::HintPtr& hint) { guarded([&] { show(hint); }); })
        .onFailed(context, [](const std::exception& e) { ErrorLog::instance().add(e, std::nullopt, QStringLiteral("async")); });
}

QWidget* keypadConfirmRestart(QWidget* context, AppContext& app, PuzzleEngine& engine) {
    const AppLocalizations& t = app.texts();
    // The dialog can stay open while the game is closed, so the engine is looked up again at the
    // moment of confirming.
    QPointer<PuzzleEngine> eng = &engine;
    return confirmDialog(context, "startOverDialog", t.gameStartOverTitle(), t.gameStartOverContent(), t.gameCancel(),
                         t.gameStartOverConfirm(), [eng] {
                             if (eng) eng->restart();
                         });
}

QWidget* keypadConfirmResetElimination(QWidget* context, AppContext& app, PuzzleEngine& engine) {
    const AppLocalizations& t = app.texts();
    QPointer<PuzzleEngine> eng = &engine;
    return confirmDialog(context, "resetEliminationDialog", t.gameResetEliminationTitle(),
                         t.gameResetEliminationContent(), t.gameCancel(), t.gameResetConfirm(), [eng] {
                             if (eng) eng->resetElimination();
                         });
}

// Hours appear only once there are any: 125 gives 02:05 and 3725 gives 01:02:05. Negative input
// counts as 0. The padding only widens, so 100 hours or more keep all their digits.
QString formatTime(int seconds) {
    seconds = std::max(0, seconds);
    const int h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    if (h == 0) return two(m) + u':' + two(s);
    return two(h) + u':' + two(m) + u':' + two(s);
}

// ---- colour fade ----

ColourFade::ColourFade(QWidget* owner) : _owner(owner), _anim(new QVariantAnimation(owner)) {
    // The animation is a child of the owner, which deletes it. Its handler captures this object's
    // address, so a ColourFade must stay where it was built, as a member of its owner, and not be
    // copied or moved.
    _anim->setDuration(200);
    QObject::connect(_anim, &QVariantAnimation::valueChanged, owner, [this](const QVariant& v) {
        _current = v.value<QColor>();
        _owner->update();
    });
}

// Asking for the present target again leaves a running fade undisturbed, which matters because
// every refresh calls this.
void ColourFade::setTarget(const QColor& colour) {
    if (_set && colour == _target) return;
    if (!_set) {
        // The first colour stands at once.
        _set = true;
        _current = _target = colour;
        return;
    }
    _target = colour;
    _anim->stop();
    // Starts from the colour on screen, not from the old target, so a change in the middle of a
    // fade does not jump.
    _anim->setStartValue(_current);
    _anim->setEndValue(colour);
    _anim->start();
}

// ---- digit key ----

DigitKey::DigitKey(int digit, QWidget* parent) : QAbstractButton(parent), _digit(digit) {
    // Keys take no keyboard focus, so a click leaves it with whichever widget had it.
    setFocusPolicy(Qt::NoFocus);
    setText(QString::number(digit));
    setAccessibleName(QString::number(digit));
    setCursor(Qt::PointingHandCursor);
}

// The colour target is set before the early return, because the palette can change while count,
// mode and scale stay the same.
void DigitKey::setState(int remaining, bool candidate, double scale) {
    _fade.setTarget(remaining == 0 ? AppTheme::gridLine() : candidate ? AppTheme::pencilText() : AppTheme::clueText());
    if (remaining == _remaining && candidate == _candidate && scale == _scale) return;
    _remaining = remaining;
    _candidate = candidate;
    _scale = scale;
    update();
}

void DigitKey::paintEvent(QPaintEvent*) {
    // At 2 pixels or less the inset box would be empty, so there is nothing to draw.
    if (width() <= 2 || height() <= 2) return;
    QPainter p(this);
    const bool exhausted = _remaining == 0;
    if (exhausted) p.setOpacity(0.45);
    paintKeyBox(p, rect(), false);
    const double x = _scale;
    QFont f = font();
    // Sizes are pixels at scale 1: at 0.8 an answer digit is 14 and a pencil digit 10. The floor
    // of 1 is needed because setPixelSize accepts only positive sizes, and the scale is near 0
    // while the pad has hardly any height or width.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround((_candidate ? 13 : 18) * x))));
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(_fade.current());
    p.drawText(rect(), Qt::AlignCenter, QString::number(_digit));
    QFont small = font();
    small.setPixelSize(std::max(1, static_cast<int>(std::lround(9 * x))));
    small.setWeight(QFont::DemiBold);
    p.setFont(small);
    // The count in the key's corner, readable on the key (a spent digit stays faint: it is off).
    p.setPen(exhausted ? AppTheme::gridLine() : contrast::readableOn(AppTheme::isDark() ? QColor(Qt::white) : AppTheme::gridLine(), AppTheme::keypadBg()));
    p.drawText(rect().adjusted(0, 0, -3, -3), Qt::AlignRight | Qt::AlignBottom, QString::number(_remaining));
}

// ---- action key ----

ActionKey::ActionKey(const QString& icon, QWidget* parent) : QAbstractButton(parent), _icon(icon), _longPress(new QTimer(this)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    _longPress->setSingleShot(true);
    _longPress->setInterval(500);
    connect(_longPress, &QTimer::timeout, this, [this] {
        // Set before the callback runs, so that the release ending this hold is not also taken as
        // a tap. The enabled test is repeated because the key may have been disabled during the
        // half second.
        _longFired = true;
        if (isEnabled() && onLongPress) guarded(onLongPress);
    });
}

void ActionKey::setState(const QString& label, bool enabled, bool active, bool forfeit, double scale) {
    setAccessibleName(label);
    setToolTip(label);
    setText(label);
    setEnabled(enabled);
    // Active wins over enabled, so an active key is gold even while disabled.
    _fade.setTarget(active ? AppTheme::winGold() : enabled ? AppTheme::clueText() : AppTheme::gridLine());
    if (active == _active && forfeit == _forfeit && scale == _scale) return;
    _active = active;
    _forfeit = forfeit;
    _scale = scale;
    update();
}

void ActionKey::paintEvent(QPaintEvent*) {
    if (width() <= 2 || height() <= 2) return;
    QPainter p(this);
    paintKeyBox(p, rect(), _forfeit);
    AppIcons::paint(p, QRectF(rect()), _icon, _fade.current(), std::max(1.0, 22 * _scale));
}

// The base class handler is not called, so mouse clicks on this key emit no clicked signal;
// actions have to be attached through onTap and onLongPress. Only the left button starts the hold
// timer, and only if there is a long-press action.
void ActionKey::mousePressEvent(QMouseEvent* e) {
    if (!isEnabled()) return;
    _down = true;
    _longFired = false;
    if (e->button() == Qt::LeftButton && onLongPress) _longPress->start();
    e->accept();
}

// The timer stops before anything else, so a release after 300 ms can no longer turn into a long
// press. Letting go outside the key cancels the press. A right click runs the long-press action at
// once, with no hold.
void ActionKey::mouseReleaseEvent(QMouseEvent* e) {
    _longPress->stop();
    if (!_down) return;
    _down = false;
    if (!isEnabled() || !rect().contains(e->position().toPoint())) return;
    if (e->button() == Qt::RightButton) {
        if (onLongPress) guarded(onLongPress);
    } else if (e->button() == Qt::LeftButton && !_longFired) {
        if (onTap) guarded(onTap);
    }
    e->accept();
}

// ---- check key ----

CheckKey::CheckKey(AppContext& app, PuzzleEngine& engine, QWidget* parent)
    : QAbstractButton(parent), _app(app), _engine(&engine), _latch(new QTimer(this)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    _latch->setSingleShot(true);
    _latch->setInterval(kLatchMs);
    // Reaching the end of the hold makes check mode stay on after the release; the sound tells the
    // player it can be let go.
    connect(_latch, &QTimer::timeout, this, [this] {
        _latched = true;
        tock();
    });
    SoundService::instance().preloadTock();
}

CheckKey::~CheckKey() { _latch->stop(); }

void CheckKey::tock() {
    if (_app.settings().soundEffects()) SoundService::instance().playTock();
}

void CheckKey::setState(const QString& label, double scale) {
    setAccessibleName(label);
    setToolTip(label);
    setText(label);
    _scale = scale;
    if (_engine) _fade.setTarget(_engine->checkAnswer() ? AppTheme::winGold() : AppTheme::clueText());
    update();
}

void CheckKey::paintEvent(QPaintEvent*) {
    if (width() <= 2 || height() <= 2 || !_engine) return;
    QPainter p(this);
    paintKeyBox(p, rect(), _engine->hadCheckError());
    AppIcons::paint(p, QRectF(rect()), QStringLiteral("check_circle"), _fade.current(), std::max(1.0, 22 * _scale));
}

// Check mode goes on at the press itself, so the player sees it while holding. The latch timer
// starts only if the mode was off; a press while it is on clears the latch, and its release then
// switches the mode off.
void CheckKey::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (!_engine) return;
    guarded([&] {
        // The mode at this press decides what a right-click of the same click does.
        _onAtPress = _engine->checkAnswer();
        _pressed = true;
        _latched = false;
        if (!_onAtPress) {
            _engine->setCheckAnswer(true);
            _latch->start();
        }
    });
}

// From off, a 200 ms hold ends with the mode off again, while a 600 ms hold has latched at 500 ms
// and leaves it on. The next short click then turns it off.
void CheckKey::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (!_engine) return;
    guarded([&] {
        _latch->stop();
        if (_pressed) {
            _pressed = false;
            if (!_latched) _engine->setCheckAnswer(false);
        }
        if (e->button() == Qt::RightButton) {
            // A right click toggles. The engine's flag can't be asked here, since the press and
            // the lines above have already changed it, so the value stored at the press decides.
            if (_onAtPress) {
                _engine->setCheckAnswer(false);
                _latched = false;
            } else {
                _engine->setCheckAnswer(true);
                _latched = true;
                tock();
            }
        }
    });
}

bool CheckKey::event(QEvent* e) {
    if (e->type() == QEvent::TouchCancel || e->type() == QEvent::Leave) {
        // Only a touch cancel counts; leaving with the mouse down keeps the press.
        if (e->type() == QEvent::TouchCancel && _engine) {
            // A cancelled touch ends the press without a normal release, so the hold is wound up
            // here: the timer stops, and a mode that has not latched goes off.
            _latch->stop();
            if (_pressed && !_latched) _engine->setCheckAnswer(false);
            _pressed = false;
        }
    }
    return QAbstractButton::event(e);
}

// ---- keypads ----

KeypadBase::KeypadBase(AppContext& app, PuzzleEngine& engine, bool landscape, QWidget* parent)
    : QWidget(parent), _landscape(landscape), _app(app), _engine(&engine) {
    for (int d = 1; d <= 9; ++d) {
        auto* key = new DigitKey(d, this);
        key->setObjectName(QStringLiteral("digit%1").arg(d));
        connect(key, &QAbstractButton::clicked, this, [this, d] {
            // The mode is read at click time, so the digit goes by the cell selected then, not by
            // the one selected when the pad was built.
            if (_engine) guarded([&] { keypadOnDigit(*_engine, d, candidateMode(*_engine)); });
        });
        _digits.push_back(key);
    }
    _undo = new ActionKey(QStringLiteral("undo"), this);
    _undo->setObjectName("undoKey");
    _redo = new ActionKey(QStringLiteral("redo"), this);
    _redo->setObjectName("redoKey");
    _assist = new ActionKey(QStringLiteral("auto_fix_high"), this);
    _assist->setObjectName("assistKey");
    _check = new CheckKey(app, engine, this);
    _check->setObjectName("checkKey");
    _hint = new ActionKey(QStringLiteral("lightbulb"), this);
    _hint->setObjectName("hintKey");
    _undo->onTap = [this] { if (_engine) _engine->undo(); };
    _undo->onLongPress = [this] { if (_engine) keypadConfirmRestart(this, _app, *_engine); };
    _redo->onTap = [this] { if (_engine) _engine->redo(); };
    _assist->onTap = [this] { if (_engine) _engine->toggleDigitAssistant(); };
    _assist->onLongPress = [this] { if (_engine) keypadConfirmResetElimination(this, _app, *_engine); };
    _hint->onTap = [this] { if (_engine) keypadShowHint(this, _app, *_engine); };
    connect(&engine, &PuzzleEngine::changed, this, [this] { guarded([this] { refresh(); }); });
    // A new colour scheme: every key takes its new colours at once.
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, [this] {
        // The fades are reset before refresh, so the targets it sets are taken without fading from
        // the old palette. A key whose state is unchanged asks for no repaint of its own; the
        // final update covers the whole pad, child keys included.
        guarded([this] {
            for (DigitKey* key : _digits) key->resetColour();
            for (ActionKey* key : {_undo, _redo, _assist, _hint}) key->resetColour();
            _check->resetColour();
            refresh();
            update();
        });
    });
    refresh();
}

std::vector<QWidget*> KeypadBase::actionKeys() const {
    std::vector<QWidget*> keys{_undo, _redo, _assist, _check};
    // Without the hint key the remaining four share the full row width.
    if (_app.settings().enableHints()) keys.push_back(_hint);
    return keys;
}

void KeypadBase::refresh() {
    if (!_engine) return;
    const PuzzleEngine& e = *_engine;
    const double x = scale();
    const auto remaining = e.remainingDigits();
    const bool cand = candidateMode(e);
    // The counts are indexed by the digit itself, 1 to 9, while the key list starts at 0.
    for (int d = 1; d <= 9; ++d) _digits[static_cast<size_t>(d - 1)]->setState(remaining[static_cast<size_t>(d)], cand, x);
    const AppLocalizations& t = _app.texts();
    _undo->setState(t.toolbarUndo(), e.hasUndo(), false, false, x);
    _redo->setState(t.toolbarRedo(), e.hasRedo(), false, false, x);
    _assist->setState(t.toolbarAssist(), true, e.digitAssistant(), false, x);
    _check->setState(t.toolbarCheck(), x);
    _hint->setState(t.toolbarHint(), e.hasPuzzle() && !e.solved(), false, e.hintsUsed(), x);
    const bool hints = _app.settings().enableHints();
    // Tests isHidden, not isVisible, because a key counts as not visible until the pad itself is
    // shown. Placing comes afterwards, since the number of keys in the row may have changed.
    if (_hint->isHidden() == hints) _hint->setVisible(hints);
    place();
}

namespace {

// n boxes of equal width across `width` with `gap` between them.
void row(const std::vector<QWidget*>& keys, double left, double top, double width, double height, double gap) {
    const size_t n = keys.size();
    if (n == 0) return;
    // Each position is computed in fractions and rounded only when set, so rounding errors don't
    // add up along the row. Nine keys in 388 with gap 3 are (388 - 24) / 9 = 40.4 wide.
    const double w = std::max(0.0, (width - gap * double(n - 1)) / double(n));
    for (size_t i = 0; i < n; ++i) {
        const double x0 = left + double(i) * (w + gap);
        keys[i]->setGeometry(QRectF(x0, top, w, std::max(0.0, height)).toRect());
    }
}

}  // namespace

void KeypadBase::place() {
    if (_landscape)
        placeLandscape();
    else
        placePortrait();
}

// At height 100 the scale is 1: margins of 4 and 8 and a gap of 4 leave 84, split 11 to 10 into a
// digit row of 44 and an action row of 40.
void KeypadBase::placePortrait() {
    const double x = scale();
    const double left = 6, right = 6, top = 4 * x, bottom = 8 * x;
    const double w = std::max(0.0, width() - left - right);
    const double h = std::max(0.0, height() - top - bottom - 4 * x);
    const double digitH = h * 11 / 21, actionH = h * 10 / 21;
    row(std::vector<QWidget*>(_digits.begin(), _digits.end()), left, top, w, digitH, 3 * x);
    row(actionKeys(), left, top + digitH + 4 * x, w, actionH, 4 * x);
    for (QWidget* k : actionKeys()) k->update();
}

// The scale comes from the width alone, and the block is centred in the height. At 140 by 200 the
// digit keys are 40 by 30 and the block is 136 high, so it starts at 32. In a low pad the start
// never goes above the inset.
void KeypadBase::placeLandscape() {
    const double x = scale();
    const double inset = 6 * x;
    const double w = std::max(0.0, width() - 2 * inset);
    const double keyW = std::max(0.0, (w - 8 * x) / 3);
    const double keyH = keyW * 3 / 4;
    const double actionH = 32 * x;
    const double total = 3 * keyH + 8 * x + 6 * x + actionH;
    const double top = std::max(inset, (height() - total) / 2);
    for (int i = 0; i < 9; ++i) {
        // Digits run row by row: digit 6 has index 5, so row 1, column 2.
        const int r = i / 3, c = i % 3;
        _digits[static_cast<size_t>(i)]->setGeometry(
            QRectF(inset + c * (keyW + 4 * x), top + r * (keyH + 4 * x), keyW, keyH).toRect());
    }
    row(actionKeys(), inset, top + 3 * keyH + 8 * x + 6 * x, w, actionH, 4 * x);
}

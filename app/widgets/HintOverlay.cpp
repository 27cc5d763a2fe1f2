/*
 * Shows a hint as a card with two faces: a normal one with title, prose and an apply button, and a
 * walk-through that steps through the explanation beat by beat. _index decides between them: empty
 * means the normal face, a number means that beat. Changes of state run through setHint(),
 * startShowMe(), next(), prev(), togglePlay() and stop(), which update _index and _playing first
 * and then call rebuildBody() to make the widgets anew. push() hands the current beat to the
 * engine, and explanation() builds the beats on demand and caches them until the hint or the
 * language changes.
 */
#include "widgets/HintOverlay.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "game/PuzzleEngine.h"
#include "hints/HintLabels.h"
#include "hints/TechniqueProse.h"
#include "l10n/LocalizationHolder.h"
#include "l10n/LocalizationLookup.h"
#include "services/Guarded.h"
#include "storage/AppSettings.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"

namespace {

// Fixed colours rather than AppTheme ones, so the mistake card keeps its look when the palette
// changes.
const QColor kMistakeBg = QColor::fromRgba(0xFFFFEBEE);
const QColor kMistakeBorder = QColor::fromRgba(0xFFD32F2F);
const QColor kMistakeAccent = QColor::fromRgba(0xFFB71C1C);
const QColor kMistakeFill = QColor::fromRgba(0xFFFFCDD2);

QColor alpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// name() gives #rrggbb and drops the alpha; translucent colours have to go through rgba().
QString css(const QColor& c) { return c.name(); }

QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QToolButton* iconButton(const QString& icon, const QColor& colour, int size, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(AppIcons::icon(icon, colour, size));
    b->setIconSize(QSize(size, size));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// Names at most three eliminations and counts the rest: five steps list three and pass 2 as the
// number left over. With three or fewer there is nothing left to count and the plain summary is
// used.
QString summarizeEliminations(const std::vector<HintStepPtr>& steps, const AppLocalizations& l10n) {
    if (steps.empty()) return l10n.hintApplyTechnique();
    QStringList items;
    for (const HintStepPtr& s : steps) {
        if (items.size() >= 3) break;
        if (!s) continue;
        items << l10n.hintEraseDigitAtCell(s->target.digit, displayCellLabel(l10n, s->target.cell));
    }
    const QString joined = items.join(l10n.listSeparator());
    const qint64 more = static_cast<qint64>(steps.size()) - items.size();
    return more > 0 ? l10n.hintAndMore(joined, more) : l10n.hintEraseSummary(joined);
}

// Works out the digits still possible in a cell from the digits on the board alone, without
// looking at pencil marks. The result is empty for an index outside 0 to 80, a missing cell, a
// given or a cell already answered.
std::set<int> naturalCandidates(const PuzzleEngine& engine, int cell) {
    std::set<int> out;
    if (cell < 0 || cell > 80) return out;
    const auto& cells = engine.cells();
    const auto& me = cells[static_cast<size_t>(cell)];
    if (!me || me->given == 1 || me->answer != 0) return out;
    const bool x = engine.adjType() == SudokuAdjType::xSudoku;
    const int r = cell / 9, c = cell % 9;
    bool seen[10] = {};
    for (int i = 0; i < 81; ++i) {
        if (i == cell) continue;
        const auto& o = cells[static_cast<size_t>(i)];
        if (!o) continue;
        const int orow = i / 9, ocol = i % 9;
        bool peer = orow == r || ocol == c || o->group == me->group;
        // In an X-Sudoku the diagonals count as well. Cell 10 is row 1, column 1, so the main
        // diagonal applies; cell 40, at row 4 and column 4, lies on both since 4 + 4 = 8.
        if (x) peer = peer || (r == c && orow == ocol) || (r + c == 8 && orow + ocol == 8);
        if (!peer) continue;
        // The player's answers rule digits out just as givens do, right or wrong; an unanswered
        // cell holds 0 and falls outside the range below.
        const int shown = o->given == 1 ? o->digit : o->answer;
        if (shown >= 1 && shown <= 9) seen[shown] = true;
    }
    for (int d = 1; d <= 9; ++d)
        if (!seen[d]) out.insert(d);
    return out;
}

QString beatRichText(const ExplanationStep& step) {
    const QString& text = step.text;
    auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
    const QString plain = QStringLiteral("<span style=\"color:%1\">").arg(css(AppTheme::clueText()));
    if (!step.linkColor) return plain + esc(text) + "</span>";
    const int n = static_cast<int>(text.size());
    // The offsets are forced into the text and into order: 8 to 14 in a text of 10 characters
    // becomes 8 to 10, and an end before the start gives an empty coloured part.
    const int start = std::clamp(step.colorStart, 0, n);
    const int end = std::clamp(step.colorEnd, start, n);
    const QColor colour = *step.linkColor == LinkColor::blue ? AppTheme::hintBlue() : AppTheme::hintRed();
    // The text is cut first and each piece escaped afterwards, because the offsets count raw
    // characters. Escaping first would turn "<" into "&lt;" and shift whatever follows.
    return plain + esc(text.left(start)) +
           QStringLiteral("<span style=\"font-weight:800;color:%1\">").arg(css(colour)) +
           esc(text.mid(start, end - start)) + "</span>" + esc(text.mid(end)) + "</span>";
}

HintOverlay::HintOverlay(PuzzleEngine* engine, LocalizationHolder* localization, AppSettings* settings, QWidget* parent)
    : QFrame(parent), _engine(engine), _localization(localization), _settings(settings), _timer(new QTimer(this)) {
    setObjectName("hintCard");
    setAutoFillBackground(false);
    _timer->setInterval(kBeatMs);
    connect(_timer, &QTimer::timeout, this, [this] { guarded([this] { next(true); }); });
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(12, 8, 8, 10);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
    if (localization) {
        connect(localization, &LocalizationHolder::changed, this, [this] {
            // A new language: the walk-through is built again at its next use.
            _explanation.reset();
            // A walk-through under way stays on its beat if the new explanation is long enough,
            // and otherwise falls back to the normal face. explanation() is called first so that
            // _explanation is filled before it is read.
            if (_index) {
                const int keep = *_index;
                explanation();
                if (keep < static_cast<int>(_explanation->steps.size())) {
                    _index = keep;
                    push();
                } else {
                    _index.reset();
                    push();
                }
            }
            rebuildBody();
        });
    }
    // The colours are written into the widgets' style sheets and icons when they are built, so a
    // repaint alone would keep the old palette.
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, [this] { rebuildBody(); });
}

HintOverlay::~HintOverlay() {
    _timer->stop();
    // Otherwise the engine would be left with the step of a card that is gone.
    if (_engine) _engine->setExplainStep(nullptr);
}

// Falls back to English, loaded once and kept for the life of the program, so callers always get
// usable texts even without a localization.
const AppLocalizations& HintOverlay::texts() const {
    if (_localization) return _localization->texts();
    static const auto english = lookupAppLocalizations(QLocale(QLocale::English));
    return *english;
}

void HintOverlay::setHint(const HintPtr& hint, SudokuMapType mapType) {
    // Setting the same hint again must not throw the player out of a running walk-through.
    if (hint == _hint && mapType == _mapType) return;
    _timer->stop();
    _index.reset();
    _playing = false;
    _explanation.reset();
    _hint = hint;
    _mapType = mapType;
    rebuildBody();
}

// Returns the cached explanation while the language it was built with is still the current one.
// Without a technique or an engine, or when building gives nothing, the cache holds an empty
// explanation, so callers can read steps without a null check. The arrows setting is read at build
// time and shows at the next build.
const HintExplanation& HintOverlay::explanation() {
    const auto current = _localization ? _localization->current() : nullptr;
    if (_explanation && current == _explainedWith) return *_explanation;
    _explainedWith = current;
    if (!_hint || !_hint->technique || !_engine) {
        _explanation = emptyHintExplanation();
        return *_explanation;
    }
    // The two callbacks hold the engine through a QPointer, so a call after it is gone yields no
    // candidates or region -1.
    QPointer<PuzzleEngine> engine = _engine;
    const NaturalCandidates natural = [engine](int cell) {
        return engine ? naturalCandidates(*engine, cell) : std::set<int>{};
    };
    const RegionOf regionOf = [engine](int cell) {
        if (!engine || cell < 0 || cell > 80) return -1;
        const auto& c = engine->cells()[static_cast<size_t>(cell)];
        return c ? c->group : -1;
    };
    const bool arrows = _settings ? _settings->hintArrows() : false;
    _explanation = buildExplanation(texts(), *_hint->technique, natural, regionOf, _mapType, arrows);
    if (!_explanation) _explanation = emptyHintExplanation();
    return *_explanation;
}

bool HintOverlay::timerActive() const { return _timer->isActive(); }

// Makes the engine show what _index says: the beat at that position, or nothing when _index is
// empty or out of range. It has to follow each change of _index, or board and card would show
// different beats.
void HintOverlay::push() {
    if (!_engine) return;
    if (!_index) {
        _engine->setExplainStep(nullptr);
        return;
    }
    const auto& steps = explanation().steps;
    const int i = *_index;
    _engine->setExplainStep(i >= 0 && i < static_cast<int>(steps.size()) ? steps[static_cast<size_t>(i)] : nullptr);
}

// Starts a full interval while playing and leaves the timer stopped while paused.
void HintOverlay::arm() {
    _timer->stop();
    if (_playing) _timer->start();
}

// _index and _playing are set before rebuildBody(), which picks the face from the first and the
// play or pause icon from the second. An explanation without steps leaves the normal face up.
void HintOverlay::startShowMe() {
    if (explanation().steps.empty()) return;
    _index = 0;
    _playing = true;
    push();
    arm();
    rebuildBody();
}

// Moves on one beat, or ends the walk-through from the last: with 4 beats, index 2 goes to 3 and
// index 3 calls stop(). An automatic step restarts the timer; a step by hand leaves its countdown
// as it was.
void HintOverlay::next(bool automatic) {
    if (!_index) return;
    const int beats = static_cast<int>(explanation().steps.size());
    if (*_index < beats - 1) {
        _index = *_index + 1;
        push();
        if (automatic) arm();
        rebuildBody();
    } else {
        stop();
    }
}

void HintOverlay::prev() {
    if (!_index || *_index <= 0) return;
    _index = *_index - 1;
    push();
    rebuildBody();
}

void HintOverlay::togglePlay() {
    _playing = !_playing;
    arm();
    rebuildBody();
}

void HintOverlay::stop() {
    _timer->stop();
    // Cleared before push(), which then takes the step off the engine, and before rebuildBody(),
    // which then builds the normal face.
    _index.reset();
    _playing = false;
    push();
    rebuildBody();
}

QString HintOverlay::titleText() const { return _title; }
QString HintOverlay::subtitleText() const { return _subtitle; }
QString HintOverlay::proseText() const { return _prose; }
QString HintOverlay::applyText() const { return _apply; }
bool HintOverlay::showMeOffered() const { return _showMe; }

// Replaces the whole body and resets the strings behind titleText() and the other getters, so none
// of them can return text from the previous face. With no hint the card is left without a body.
void HintOverlay::rebuildBody() {
    if (_body) {
        _body->hide();
        // Deleted later because the call often comes from the click of a button inside this very
        // body, which must survive until its signal returns. Hiding it first takes it out of sight
        // and out of the layout's reckoning in the meantime.
        _body->deleteLater();
        _body = nullptr;
    }
    _proseLabel = nullptr;
    _title.clear();
    _subtitle.clear();
    _prose.clear();
    _apply.clear();
    _showMe = false;
    if (!_hint) return;
    _body = new QWidget(this);
    _outer->addWidget(_body);
    if (_index)
        buildWalkThrough();
    else
        buildNormal();
    _body->show();
    update();
}

void HintOverlay::buildNormal() {
    const AppLocalizations& l10n = texts();
    const bool mistake = isMistake();
    const QColor accent = mistake ? kMistakeAccent : AppTheme::groupBorder();
    const QColor text = AppTheme::clueText();
    if (mistake) {
        const QString cell = displayCellLabel(l10n, _hint->mistake->cell);
        // A digit here means the mistake is a candidate that was wrongly erased and can be
        // restored; 0 means a wrong digit was placed and has to be cleared.
        if (_hint->mistake->digit != 0) {
            _title = l10n.hintErasedCandidateTitle(cell);
            _prose = l10n.hintErasedCandidateProse();
            _apply = l10n.hintRestoreIt();
        } else {
            _title = l10n.hintWrongDigitTitle(cell);
            _prose = l10n.hintWrongDigitProse();
            _apply = l10n.hintClearIt();
        }
    } else if (_hint->technique) {
        const HintTechnique& t = *_hint->technique;
        const HintExplanation& ex = explanation();
        _title = techniqueTitle(l10n, t, _mapType);
        if (t.target) {
            _subtitle = l10n.hintPlaceDigit(t.target->digit, displayCellLabel(l10n, t.target->cell));
            _apply = l10n.hintPlaceIt();
        } else {
            // The list of eliminations is left out for a subset technique that has an explanation,
            // whose summary then stands as the prose below.
            if (!(isSubsetAtom(t.atom) && !ex.steps.empty())) _subtitle = summarizeEliminations(t.steps, l10n);
            _apply = l10n.hintEraseNCandidate(static_cast<qint64>(t.steps.size()));
        }
        _prose = ex.steps.empty() ? techniqueProse(l10n, t, _mapType) : ex.summary;
        _showMe = ex.needsShowMe();
    }

    auto* col = new QVBoxLayout(_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(_title, _body);
    title->setObjectName("hintTitle");
    title->setWordWrap(true);
    // When the card is short of room the text below scrolls; the title keeps its lines.
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    QFont tf = title->font();
    tf.setWeight(QFont::DemiBold);
    tf.setPixelSize(16);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color:%1").arg(css(accent)));
    titles->addWidget(title);
    if (!_subtitle.isEmpty()) {
        auto* sub = new QLabel(_subtitle, _body);
        sub->setObjectName("hintSubtitle");
        sub->setWordWrap(true);
        sub->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        sub->setStyleSheet(QStringLiteral("color:%1").arg(css(text)));
        titles->addWidget(sub);
    }
    // The stretch also tells rowHeight() which item wraps; without it the titles would be measured
    // as a fixed width.
    header->addLayout(titles, 1);
    auto* close = iconButton("close", accent, 20, l10n.tooltipDismissHint(), _body);
    close->setObjectName("hintDismiss");
    connect(close, &QToolButton::clicked, this, [this] {
        if (onDismiss) guarded(onDismiss);
    });
    header->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(header);

    auto* prose = new QLabel(_prose, _body);
    prose->setObjectName("hintProse");
    prose->setWordWrap(true);
    // Plain text keeps characters such as "<" from being read as markup.
    prose->setTextFormat(Qt::PlainText);
    prose->setStyleSheet(QStringLiteral("color:%1").arg(rgba(alpha(text, 0.85))));
    _proseLabel = prose;
    auto* scroll = new QScrollArea(_body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea{background:transparent}");
    scroll->viewport()->setStyleSheet("background:transparent");
    prose->setAttribute(Qt::WA_TranslucentBackground);
    scroll->setWidget(prose);
    col->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (_showMe) {
        auto* show = new QPushButton(AppIcons::icon("play_arrow", accent, 18), l10n.hintShowMe(), _body);
        show->setObjectName("hintShowMe");
        show->setFlat(true);
        show->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;padding:6px 10px}").arg(css(accent)));
        connect(show, &QPushButton::clicked, this, [this] { guarded([this] { startShowMe(); }); });
        buttons->addWidget(show);
    }
    auto* apply = new QPushButton(_apply, _body);
    apply->setObjectName("hintApply");
    const QColor fill = mistake ? kMistakeFill : alpha(AppTheme::winGold(), 0.18);
    apply->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:none;border-radius:16px;"
                                        "padding:6px 16px;font-weight:600}")
                             .arg(css(accent), rgba(fill)));
    connect(apply, &QPushButton::clicked, this, [this] {
        if (onApply) guarded(onApply);
    });
    buttons->addWidget(apply);
    col->addLayout(buttons);
}

void HintOverlay::buildWalkThrough() {
    const AppLocalizations& l10n = texts();
    const auto& steps = explanation().steps;
    const int beats = static_cast<int>(steps.size());
    // Kept within the beats, and at 0 when there are none, so that the title and the lookup below
    // work from a valid number.
    const int i = std::clamp(*_index, 0, std::max(0, beats - 1));
    const QColor accent = AppTheme::groupBorder();
    auto* col = new QVBoxLayout(_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* header = new QHBoxLayout;
    _title = l10n.hintStepOf(i + 1, beats);
    auto* title = new QLabel(_title, _body);
    title->setObjectName("hintTitle");
    QFont tf = title->font();
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color:%1").arg(css(accent)));
    header->addWidget(title, 1);
    auto* close = iconButton("close", accent, 20, l10n.tooltipBackToHint(), _body);
    close->setObjectName("hintBackToHint");
    connect(close, &QToolButton::clicked, this, [this] { stop(); });
    header->addWidget(close);
    col->addLayout(header);

    auto* beat = new QLabel(_body);
    beat->setObjectName("hintBeat");
    beat->setWordWrap(true);
    beat->setTextFormat(Qt::RichText);
    // A missing step leaves the label and proseText() empty.
    if (i < beats && steps[static_cast<size_t>(i)]) {
        beat->setText(beatRichText(*steps[static_cast<size_t>(i)]));
        _prose = steps[static_cast<size_t>(i)]->text;
    }
    _proseLabel = beat;
    beat->setAttribute(Qt::WA_TranslucentBackground);
    auto* scroll = new QScrollArea(_body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // contentHeight() reads this minimum back, so a short beat still gets 48 pixels.
    scroll->setMinimumHeight(48);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea{background:transparent}");
    scroll->viewport()->setStyleSheet("background:transparent");
    scroll->setWidget(beat);
    col->addWidget(scroll, 1);

    auto* controls = new QHBoxLayout;
    controls->addStretch(1);
    auto* back = iconButton("chevron_left", accent, 24, l10n.tooltipBack(), _body);
    back->setObjectName("hintPrev");
    back->setEnabled(i > 0);
    connect(back, &QToolButton::clicked, this, [this] { prev(); });
    auto* play = iconButton(_playing ? "pause" : "play_arrow", accent, 32,
                            _playing ? l10n.tooltipPause() : l10n.tooltipPlay(), _body);
    play->setObjectName("hintPlay");
    connect(play, &QToolButton::clicked, this, [this] { togglePlay(); });
    // The forward button stays enabled on the last beat, where next() ends the walk-through; the
    // tooltip says so.
    const bool last = i >= beats - 1;
    auto* fwd = iconButton("chevron_right", accent, 24, last ? l10n.tooltipDone() : l10n.tooltipForward(), _body);
    fwd->setObjectName("hintNext");
    connect(fwd, &QToolButton::clicked, this, [this] { next(false); });
    controls->addWidget(back);
    controls->addWidget(play);
    controls->addWidget(fwd);
    controls->addStretch(1);
    col->addLayout(controls);
}

namespace {

// The height of a row whose fixed items keep their widths and whose
// stretching items (the titles) wrap in what is left.
int rowHeight(QHBoxLayout* row, int width) {
    int fixed = 0, stretching = 0;
    for (int i = 0; i < row->count(); ++i) {
        if (row->stretch(i) > 0) ++stretching;
        else fixed += row->itemAt(i)->sizeHint().width();
    }
    // In a width of 300, a title beside one 24-pixel button with a spacing of 6 gets 300 - 24 - 6
    // = 270. The lower bound of 1 keeps a very narrow card from asking for the height at a zero or
    // negative width.
    const int rest = std::max(1, width - fixed - row->spacing() * std::max(0, row->count() - 1));
    int h = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        // Stretching items share the rest equally. The bare stretches around the buttons count as
        // stretching too, but have no height for width and so use their hint.
        const int itemH = row->stretch(i) > 0 && item->hasHeightForWidth() ? item->heightForWidth(rest / std::max(1, stretching))
                                                                           : item->sizeHint().height();
        h = std::max(h, itemH);
    }
    return h;
}

}  // namespace

// Adds up the height the card needs at a given width: the outer margins, each item of the body and
// the spacing between them. It depends on how the two build methods nest their items, a scroll
// area for the text and horizontal rows for the rest, and returns 0 when there is no body.
int HintOverlay::contentHeight(int width) const {
    if (!_body || !_body->layout()) return 0;
    // A card built a moment ago has not had the style sheet's fonts yet; its
    // texts would measure short.
    _body->ensurePolished();
    const QMargins m = _outer->contentsMargins();
    const int inner = std::max(1, width - m.left() - m.right());
    // The scrolled text counts at its full height; the rest at its hint.
    int h = m.top() + m.bottom();
    auto* col = _body->layout();
    for (int k = 0; k < col->count(); ++k) {
        QLayoutItem* item = col->itemAt(k);
        if (auto* scroll = qobject_cast<QScrollArea*>(item->widget())) {
            // Measured beside a scroll bar: should the card still come out
            // short, the bar takes that width and the text would wrap again.
            const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
            // A card 320 wide has 320 - 12 - 8 = 300 inside; a bar of 14 would leave 286 for the
            // text.
            const int textH = _proseLabel ? _proseLabel->heightForWidth(std::max(1, inner - bar)) : 0;
            // In the walk-through, a text of 30 gives max(48, 34) = 48 and one of 100 gives 104.
            h += std::max(scroll->minimumHeight(), textH + 4);
        } else if (auto* row = qobject_cast<QHBoxLayout*>(item->layout())) {
            h += rowHeight(row, inner);
        } else if (item->layout() && item->layout()->hasHeightForWidth()) {
            h += item->layout()->heightForWidth(inner);
        } else {
            h += item->sizeHint().height();
        }
        if (k > 0) h += col->spacing();
    }
    return h;
}

void HintOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool mistake = isMistake();
    const QColor bg = mistake ? kMistakeBg : AppTheme::bg();
    const QColor border = mistake ? kMistakeBorder : AppTheme::groupBorder();
    const double bw = mistake ? 2.0 : 1.5;
    QPainterPath path;
    // The outline is drawn centred on the path, so the path is inset by half the pen width; a
    // border of 2 moves it in by 1 and nothing is cut off at the edge.
    path.addRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 10, 10);
    p.fillPath(path, bg);
    p.setPen(QPen(border, bw));
    p.drawPath(path);
}

/*
 * Builds a page from rows that pair a getter and a setter on AppSettings with a control. A user's
 * change goes through the row's setter into the settings, and the settings' changed signal brings
 * refresh(), which reads every row back through its getter. The _refreshing flag keeps that
 * read-back from being written again. Texts and colours come in separately: retranslate() fills
 * labels and segments, restyle() sets the palette and style sheet. The string key given to
 * addSwitch() or addChoice() ties a row to its texts, its lookup functions and its visibility
 * rules, so all rows must exist before the first retranslate() or refresh().
 */
#include "screens/settings/SettingsScreen.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QPointer>
#include <cstdlib>
#include <QWheelEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/LocalizationHolder.h"
#include "l10n/LocalizationLookup.h"
#include "screens/help/HelpScreen.h"
#include "screens/settings/SettingsControls.h"
#include "screens/shell/AlbumPages.h"
#include "services/AppContext.h"
#include "services/AppLocales.h"
#include "services/AppVersion.h"
#include "storage/AppSettings.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/PageStack.h"

namespace {

// Holds the 36 pixel minimum height of the language buttons plus the row's margins of 2 above and
// 2 below: 36 + 2 + 2 = 40.
constexpr int kLanguageBarHeight = 40;
// These two keys are used when the rows are added and again when they are looked up or compared.
// The text table in retranslate() spells them out as literals, so a changed value must be changed
// there too.
constexpr const char* kSplitView = "splitView";
constexpr const char* kSlideshow = "albumSlideshow";

// The app bar's foreground: the bar draws white on the scheme's colour.
QColor barForeground() { return Qt::white; }

// Works on its own copy of the colour; alpha runs from 0 (transparent) to 1 (opaque).
QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

QColor textColour() { return AppTheme::isDark() ? QColor(0xE8, 0xE8, 0xE8) : QColor(0x21, 0x21, 0x21); }
QColor subtleColour() { return AppTheme::isDark() ? QColor(0xA8, 0xA8, 0xA8) : QColor(0x60, 0x60, 0x60); }

// A phone outline for the "device language" button.
QIcon phoneIcon(const QColor& colour) {
    // 40 device pixels at a ratio of 2 give a 20 by 20 drawing area, the icon size set on the
    // device button. The outline is centred in it: 5.5 + 9 + 5.5 = 20 across and 1.5 + 17 + 1.5 =
    // 20 down.
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.8));
    p.drawRoundedRect(QRectF(5.5, 1.5, 9, 17), 2, 2);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8.5, 16), QPointF(11.5, 16));
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}

// The language's own name, from that language's catalogue.
QString ownLanguageName(const QString& code) {
    // Without a catalogue for the code, the bare code becomes the button's text. The name does not
    // depend on the current language, so retranslate() leaves these buttons alone.
    auto catalogue = lookupAppLocalizations(QLocale(code));
    return catalogue ? catalogue->languageName() : code;
}

}  // namespace

// Creates the widgets first, then connects the change signals, and fills in texts, colours and
// values last, because those three steps reach through members and row lookups that must already
// be set.
SettingsScreen::SettingsScreen(AppContext& context, bool fromHelp, QWidget* parent)
    : QWidget(parent), _context(context), _fromHelp(fromHelp) {
    setObjectName(QStringLiteral("settingsScreen"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new AppBar(this);
    // A way back for the pointer and the finger; Esc, Alt+Left and the mouse's back button do the same.
    _back = AppBar::iconButton(QStringLiteral("arrow_back"), QString(), bar);
    _back->setObjectName(QStringLiteral("settingsBack"));
    _back->setFocusPolicy(Qt::NoFocus);
    bar->setLeading(_back);
    connect(_back, &QToolButton::clicked, this, [this] {
        auto* stack = qobject_cast<PageStack*>(_context.rootStack());
        // Acts only while this page is on top, so a click that arrives when another page covers
        // it, or when there is no PageStack, does nothing.
        if (stack && stack->top() == this) stack->back();
    });
    _title = new QLabel(bar);
    _title->setObjectName(QStringLiteral("appBarTitle"));
    QFont titleFont = _title->font();
    titleFont.setPixelSize(20);
    _title->setFont(titleFont);
    bar->setTitleWidget(_title);
    _help = AppBar::iconButton(QStringLiteral("help_outline"), QString(), bar);
    _help->setObjectName(QStringLiteral("settingsHelp"));
    bar->addAction(_help);
    layout->addWidget(bar);
    connect(_help, &QToolButton::clicked, this, [this] {
        auto* stack = qobject_cast<PageStack*>(_context.rootStack());
        if (_fromHelp) {
            // Back to the help screen below instead of a second one.
            if (stack && stack->top() == this) stack->pop();
        } else {
            pushHelpScreen(_context);
        }
    });

    _languageBar = new QWidget(this);
    _languageBar->setObjectName(QStringLiteral("languageBar"));
    _languageBar->setFixedHeight(kLanguageBarHeight);
    _languageBar->setAutoFillBackground(true);
    // Also sets the arrow members, which restyle() and placeLanguageArrows() use without a null
    // check of their own.
    buildLanguageBar(_languageBar);
    layout->addWidget(_languageBar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list = new QWidget;
    _list->setObjectName(QStringLiteral("settingsList"));
    auto* list = new QVBoxLayout(_list);
    list->setContentsMargins(0, 8, 0, 8);
    list->setSpacing(0);
    scroll->setWidget(_list);
    layout->addWidget(scroll, 1);

    using S = AppSettings;
    // Rows appear in the order of these calls. Each key needs an entry in the text table of
    // retranslate(), otherwise the row stays without texts.
    addSwitch(QStringLiteral("soundEffects"), &S::soundEffects, &S::setSoundEffects);
    addSwitch(QStringLiteral("winAnimation"), &S::winAnimation, &S::setWinAnimation);
    addSwitch(QStringLiteral("leftHandedKeypad"), &S::leftHandedKeypad, &S::setLeftHandedKeypad);
    addSwitch(QStringLiteral("showTimer"), &S::showTimer, &S::setShowTimer);
    addSwitch(QStringLiteral("showProgress"), &S::showProgress, &S::setShowProgress);
    addSwitch(QStringLiteral("enableHints"), &S::enableHints, &S::setEnableHints);
    addSwitch(QStringLiteral("hintArrows"), &S::hintArrows, &S::setHintArrows);
    addSwitch(QStringLiteral("cellHighlighting"), &S::cellHighlighting, &S::setCellHighlighting);
    // The segment index is the enum's numeric value, cast both ways. The labels passed to
    // setSegments() in retranslate() must therefore stand in the order of the enum's values; the
    // same holds for the two other choices.
    addChoice(
        QStringLiteral("autoAnswer"), [](const S& s) { return static_cast<int>(s.autoAnswer()); },
        [](S& s, int i) { s.setAutoAnswer(static_cast<AutoAnswerMode>(i)); });
    addSwitch(QStringLiteral("bugReporting"), &S::bugReporting, &S::setBugReporting);
    addChoice(
        QStringLiteral("colorScheme"), [](const S& s) { return static_cast<int>(s.colorScheme()); },
        [](S& s, int i) { s.setColorScheme(static_cast<ColorSchemeChoice>(i)); });
    addChoice(
        QStringLiteral("animationSpeed"), [](const S& s) { return static_cast<int>(s.animationSpeed()); },
        [](S& s, int i) { s.setAnimationSpeed(static_cast<AnimationSpeed>(i)); });
    // Kept in a member because it is shown and hidden together with the two rows after it; the
    // next divider stays visible.
    _tabletDivider = divider();
    addSwitch(QString::fromLatin1(kSplitView), &S::splitView, &S::setSplitView);
    addSwitch(QString::fromLatin1(kSlideshow), &S::albumSlideshow, &S::setAlbumSlideshow);
    divider();
    addSwitch(QStringLiteral("manualGeneration"), &S::manualGeneration, &S::setManualGeneration);

    _footer = new QLabel(_list);
    _footer->setObjectName(QStringLiteral("versionFooter"));
    _footer->setAlignment(Qt::AlignCenter);
    _footer->setWordWrap(true);
    _footer->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont small = _footer->font();
    small.setPixelSize(10);
    _footer->setFont(small);
    list->addSpacing(16);
    list->addWidget(_footer);
    list->addStretch(1);

    connect(&context.settings(), &AppSettings::changed, this, &SettingsScreen::refresh);
    // Texts come first: refresh() marks the language button by comparing it with the locale of the
    // texts now in use.
    connect(&context.localization(), &LocalizationHolder::changed, this, [this] {
        retranslate();
        refresh();
    });
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &SettingsScreen::restyle);
    // retranslate() must run before the first refresh(), since it creates the segments and
    // setCurrent() ignores an index that has no segment yet. It also sets the "first" and "last"
    // properties that the style sheet of restyle() selects on.
    retranslate();
    restyle();
    refresh();
}

// Appends a row with title and subtitle on the left and the switch on the right. The labels stay
// empty until retranslate() finds the key in its table, and the switch shows its real state only
// after refresh().
void SettingsScreen::addSwitch(const QString& key, std::function<bool(const AppSettings&)> get,
                               std::function<void(AppSettings&, bool)> set) {
    auto* row = new QWidget(_list);
    row->setObjectName(key);
    auto* grid = new QHBoxLayout(row);
    grid->setContentsMargins(16, 8, 12, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(row);
    title->setObjectName(QStringLiteral("rowTitle"));
    auto* subtitle = new QLabel(row);
    subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    subtitle->setWordWrap(true);
    title->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // The stretch gives the texts all spare width, which keeps the switch at the right edge.
    grid->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(row);
    toggle->setObjectName(key + QStringLiteral("Switch"));
    grid->addWidget(toggle, 0, Qt::AlignVCenter);
    _list->layout()->addWidget(row);
    // toggled() is also emitted when refresh() calls setChecked(), so the flag is what separates a
    // user's change from a read-back. The lambda copies the setter, which has to happen before the
    // setter is moved into the row below.
    connect(toggle, &QAbstractButton::toggled, this, [this, set](bool on) {
        if (!_refreshing) set(_context.settings(), on);
    });
    _switches.push_back({key, row, title, subtitle, toggle, std::move(get), std::move(set)});
}

// Appends a row with the segmented control below its texts. The control has no segments until
// retranslate() supplies the labels, and the index it reports goes to the setter unchanged.
void SettingsScreen::addChoice(const QString& key, std::function<int(const AppSettings&)> get,
                               std::function<void(AppSettings&, int)> set) {
    auto* row = new QWidget(_list);
    row->setObjectName(key);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(2);
    auto* title = new QLabel(row);
    title->setObjectName(QStringLiteral("rowTitle"));
    title->setWordWrap(true);
    auto* subtitle = new QLabel(row);
    subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    subtitle->setWordWrap(true);
    auto* choice = new SegmentedChoice(row);
    choice->setObjectName(key + QStringLiteral("Choice"));
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addSpacing(6);
    column->addWidget(choice);
    _list->layout()->addWidget(row);
    // chosen() follows the button group's idClicked, which a setChecked() from refresh() does not
    // emit; the flag applies the same rule here as for the switches. As there, the setter is
    // copied before it is moved.
    connect(choice, &SegmentedChoice::chosen, this, [this, set](int index) {
        if (!_refreshing) set(_context.settings(), index);
    });
    _choices.push_back({key, row, title, subtitle, choice, std::move(get), std::move(set)});
}

// Adds a one pixel line at the current end of the list and returns it so that the caller can hide
// it later. The cast relies on the constructor having given _list a QVBoxLayout.
QWidget* SettingsScreen::divider() {
    auto* line = new QWidget(_list);
    line->setObjectName(QStringLiteral("divider"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    auto* box = static_cast<QVBoxLayout*>(_list->layout());
    box->addSpacing(0);
    box->addWidget(line);
    return line;
}

namespace {

// The language bar scrolls sideways only; a plain mouse wheel turns it too,
// so every language is reachable on a narrow window without touch.
class SidewaysWheel : public QObject {
public:
    // Being a child of the scroll area, the filter lives exactly as long as the area it moves.
    SidewaysWheel(QScrollArea* area) : QObject(area), _area(area) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Everything but the wheel passes through, so clicks and hovering on the buttons work as
        // usual.
        if (event->type() != QEvent::Wheel) return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // The axis with the larger movement wins, so a sideways wheel or touchpad works as well as
        // a plain wheel; on a tie the horizontal value is taken.
        const int steps = std::abs(delta.y()) > std::abs(delta.x()) ? delta.y() : delta.x();
        QScrollBar* bar = _area->horizontalScrollBar();
        // A usual wheel notch is 120, so with a single step of 20 the row moves 120 * 20 / 40 = 60
        // pixels. Turning the wheel up gives a positive delta and moves towards the start;
        // setValue() clamps at both ends.
        bar->setValue(bar->value() - steps * bar->singleStep() / 40);
        // Consumes the event, so neither the button nor the scroll area handles the same turn a
        // second time.
        return true;
    }

private:
    QScrollArea* _area;
};

}  // namespace

// Fills the bar with one button for the device language and one per supported locale, inside a
// scroll area, and then lays two arrows over its ends. It runs once, from the constructor, and
// appends to _languageButtons.
void SettingsScreen::buildLanguageBar(QWidget* bar) {
    auto* scroll = new QScrollArea(bar);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden, but still in charge: the bar's value and range are what the wheel filter, the arrows
    // and ensureWidgetVisible() work with.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("languageRow"));
    row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(2);
    auto* device = new QToolButton(row);
    device->setObjectName(QStringLiteral("languageDevice"));
    device->setAutoRaise(true);
    device->setIconSize(QSize(20, 20));
    device->setMinimumSize(36, 36);
    layout->addWidget(device);
    // The device button must stay at index 0: retranslate(), languageMarked() and refresh() all
    // treat the first entry as the one without a language code.
    _languageButtons.push_back(device);
    // An empty optional means that no language is chosen and the device's own is followed.
    connect(device, &QToolButton::clicked, this, [this] { _context.settings().setLanguage(std::nullopt); });
    for (const QString& code : appSupportedLocales()) {
        auto* button = new QToolButton(row);
        button->setObjectName(QStringLiteral("language_") + code);
        button->setAutoRaise(true);
        button->setMinimumHeight(36);
        button->setText(ownLanguageName(code));
        // languageMarked() and refresh() identify the button by this property, not by its text.
        button->setProperty("languageCode", code);
        layout->addWidget(button);
        _languageButtons.push_back(button);
        connect(button, &QToolButton::clicked, this, [this, code] { _context.settings().setLanguage(code); });
    }
    layout->addStretch(1);
    scroll->setWidget(row);
    // The wheel reaches the button under the pointer first.
    auto* sideways = new SidewaysWheel(scroll);
    scroll->viewport()->installEventFilter(sideways);
    for (QWidget* button : _languageButtons) button->installEventFilter(sideways);
    auto* outer = new QHBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Where the row runs past the window, an arrow at that edge says so and moves it
    // along: on a phone the chosen language may stand out of view.
    QScrollBar* along = scroll->horizontalScrollBar();
    for (int side = 0; side < 2; ++side) {
        auto* arrow = AppBar::iconButton(side == 0 ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                                         QString(), bar);
        arrow->setObjectName(side == 0 ? QStringLiteral("languageMoreLeft") : QStringLiteral("languageMoreRight"));
        arrow->setFocusPolicy(Qt::NoFocus);
        // The arrows lie over the scrolling buttons and outside the layout, so they need a filled
        // background to keep the text below from showing through.
        arrow->setAutoFillBackground(true);
        arrow->setFixedSize(32, kLanguageBarHeight);
        arrow->hide();
        // The scroll area is the context object, so the connection ends with it and the captured
        // pointers are not used after it is gone.
        connect(arrow, &QToolButton::clicked, scroll, [along, scroll, side] {
            // Moves by two thirds of the visible width, so part of the old view stays in sight:
            // 360 pixels give a step of 240. Below 60 pixels the minimum of 40 applies.
            const int step = std::max(40, scroll->viewport()->width() * 2 / 3);
            along->setValue(along->value() + (side == 0 ? -step : step));
        });
        (side == 0 ? _languageLeft : _languageRight) = arrow;
    }
    // Set only after both arrows exist, because placeLanguageArrows() takes a non-null
    // _languageAlong as the sign that it may use them.
    _languageAlong = along;
    // The value changes with scrolling, the range when the window or the buttons change width;
    // either can bring an arrow in or make it needless.
    connect(along, &QScrollBar::valueChanged, this, &SettingsScreen::placeLanguageArrows);
    connect(along, &QScrollBar::rangeChanged, this, &SettingsScreen::placeLanguageArrows);
}

// Puts the arrows at the two ends of the bar by hand, as no layout holds them, and shows each only
// while there is something to scroll to on its side. When the whole row fits, minimum and maximum
// are equal and both stay hidden.
void SettingsScreen::placeLanguageArrows() {
    if (!_languageAlong) return;
    const int h = _languageBar->height();
    _languageLeft->setGeometry(0, 0, 32, h);
    _languageRight->setGeometry(_languageBar->width() - 32, 0, 32, h);
    _languageLeft->setVisible(_languageAlong->value() > _languageAlong->minimum());
    _languageRight->setVisible(_languageAlong->value() < _languageAlong->maximum());
    // Keeps the arrows above the scroll area, which covers the whole bar.
    _languageLeft->raise();
    _languageRight->raise();
}

// While no language is chosen two buttons can be marked: the device button, and the one whose code
// equals the locale the texts really use. With a chosen language the device button is unmarked. An
// index out of range counts as unmarked.
bool SettingsScreen::languageMarked(int index) const {
    if (index < 0 || index >= static_cast<int>(_languageButtons.size())) return false;
    if (index == 0) return !_context.settings().language().has_value();
    return _languageButtons[static_cast<size_t>(index)]->property("languageCode").toString() ==
           _context.texts().localeName();
}

// Returns null for an unknown key and also for the key of a choice row.
ToggleSwitch* SettingsScreen::toggle(const QString& key) const {
    for (const auto& row : _switches)
        if (row.key == key) return row.toggle;
    return nullptr;
}

// Returns null for an unknown key or that of a switch; retranslate() uses the result unchecked, so
// its three keys must match those given to addChoice().
SegmentedChoice* SettingsScreen::choice(const QString& key) const {
    for (const auto& row : _choices)
        if (row.key == key) return row.choice;
    return nullptr;
}

// Finds the whole row widget of either kind, switches first, so a key must not be used for both.
QWidget* SettingsScreen::row(const QString& key) const {
    for (const auto& row : _switches)
        if (row.key == key) return row.row;
    for (const auto& row : _choices)
        if (row.key == key) return row.row;
    return nullptr;
}

// Sets every text that depends on the language, without touching the stored values. It can run
// repeatedly: setSegments() relabels the segments already there, and so their checked state
// survives.
void SettingsScreen::retranslate() {
    const AppLocalizations& t = _context.texts();
    _title->setText(t.settingsTitle());
    _back->setToolTip(t.tooltipBack());
    _back->setAccessibleName(t.tooltipBack());
    _help->setToolTip(t.tooltipHelp());
    _help->setAccessibleName(t.tooltipHelp());
    _languageButtons.front()->setToolTip(t.settingsLanguageDevice());
    _languageButtons.front()->setAccessibleName(t.settingsLanguageDevice());
    // Looked up by row key below. A key missing here yields a pair of empty strings, not an error.
    const QHash<QString, std::pair<QString, QString>> texts{
        {QStringLiteral("soundEffects"), {t.settingsSoundEffects(), t.settingsSoundEffectsSubtitle()}},
        {QStringLiteral("winAnimation"), {t.settingsWinAnimation(), t.settingsWinAnimationSubtitle()}},
        {QStringLiteral("leftHandedKeypad"), {t.settingsLeftHanded(), t.settingsLeftHandedSubtitle()}},
        {QStringLiteral("showTimer"), {t.settingsShowTimer(), t.settingsShowTimerSubtitle()}},
        {QStringLiteral("showProgress"), {t.settingsShowProgress(), t.settingsShowProgressSubtitle()}},
        {QStringLiteral("enableHints"), {t.settingsEnableHints(), t.settingsEnableHintsSubtitle()}},
        {QStringLiteral("hintArrows"), {t.settingsHintArrows(), t.settingsHintArrowsSubtitle()}},
        {QStringLiteral("cellHighlighting"), {t.settingsCellHighlighting(), t.settingsCellHighlightingSubtitle()}},
        {QStringLiteral("autoAnswer"), {t.settingsAutoAnswer(), t.settingsAutoAnswerSubtitle()}},
        {QStringLiteral("bugReporting"), {t.settingsBugReporting(), t.settingsBugReportingSubtitle()}},
        {QStringLiteral("colorScheme"), {t.settingsColorScheme(), t.settingsColorSchemeSubtitle()}},
        {QStringLiteral("animationSpeed"), {t.settingsAnimationSpeed(), t.settingsAnimationSpeedSubtitle()}},
        {QStringLiteral("splitView"), {t.settingsSplitView(), t.settingsSplitViewSubtitle()}},
        {QStringLiteral("albumSlideshow"), {t.settingsAlbumSlideshow(), t.settingsAlbumSlideshowSubtitle()}},
        {QStringLiteral("manualGeneration"), {t.settingsManualGeneration(), t.settingsManualGenerationSubtitle()}},
    };
    for (auto& row : _switches) {
        row.title->setText(texts[row.key].first);
        row.subtitle->setText(texts[row.key].second);
        // The switch paints no text of its own, so a screen reader needs the row's title as its
        // name.
        row.toggle->setAccessibleName(texts[row.key].first);
    }
    for (auto& row : _choices) {
        row.title->setText(texts[row.key].first);
        row.subtitle->setText(texts[row.key].second);
    }
    // Here the position of a label is the value that gets stored, so reordering labels changes
    // what a click means.
    choice(QStringLiteral("autoAnswer"))
        ->setSegments({t.settingsAutoAnswerOff(), t.settingsAutoAnswerTouch(), t.settingsAutoAnswerAuto()});
    choice(QStringLiteral("colorScheme"))
        ->setSegments({t.settingsSchemeEarthy(), t.settingsSchemeMarine(), t.settingsSchemeClassic(),
                       t.settingsSchemeMidnight()});
    choice(QStringLiteral("animationSpeed"))
        ->setSegments({t.settingsSpeedTeleport(), t.settingsSpeedFast(), t.settingsSpeedMed(), t.settingsSpeedSlow(),
                       t.settingsSpeedCrawl()});
    _footer->setText(appversion::versionFooter(t));
}

// Applies the theme's colours through both the palette and the style sheet, and runs again on each
// palette change. The new sheet sends style changes to the segmented controls, which then measure
// themselves afresh.
void SettingsScreen::restyle() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppTheme::bg());
    palette.setColor(QPalette::Base, AppTheme::bg());
    palette.setColor(QPalette::WindowText, textColour());
    palette.setColor(QPalette::Text, textColour());
    setPalette(palette);
    QPalette barPalette = _languageBar->palette();
    barPalette.setColor(QPalette::Window, AppTheme::appBarBg());
    _languageBar->setPalette(barPalette);
    for (QToolButton* arrow : {_languageLeft, _languageRight}) arrow->setPalette(barPalette);
    // The same rule gives ToggleSwitch its "on" colour, so switches and segments match.
    const QColor accent = AppTheme::isDark() ? AppTheme::progressBright() : AppTheme::appBarBg();
    // Names for translucent colours need the HexArgb form, as plain name() drops the alpha. In the
    // dark theme this line becomes #59a8a8a8, since 0.35 of 255 is about 89, or 59 in hex. In the
    // sheet, segments drop their left border so that neighbours share one line, and the first gets
    // it back; the 18 pixel radius is half of a segment's 36 pixel minimum height.
    const QColor line = withAlpha(subtleColour(), 0.35);
    // A style sheet stops palette inheritance, so the list's own colours are set here too.
    setStyleSheet(QStringLiteral(
                      "QWidget#settingsList { background: %7; }"
                      "QLabel#appBarTitle { color: white; }"
                      "QWidget#languageBar { background: %8; }"
                      "QToolButton#languageMoreLeft, QToolButton#languageMoreRight { background: %8; border: none; }"
                      "QWidget#languageRow, QWidget#languageBar QScrollArea { background: transparent; }"
                      "QLabel#rowTitle { font-size: 15px; color: %1; }"
                      "QLabel#rowSubtitle { font-size: 12px; color: %2; }"
                      "QLabel#versionFooter { color: %2; }"
                      "QWidget#divider { background: %3; }"
                      "QToolButton#segment { padding: 6px 14px; border: 1px solid %4; border-left-width: 0px;"
                      " color: %1; background: transparent; }"
                      "QToolButton#segment[first=\"true\"] { border-left-width: 1px; border-top-left-radius: 18px;"
                      " border-bottom-left-radius: 18px; }"
                      "QToolButton#segment[last=\"true\"] { border-top-right-radius: 18px;"
                      " border-bottom-right-radius: 18px; }"
                      "QToolButton#segment[tight=\"true\"] { padding-left: 2px; padding-right: 2px; }"
                      "QToolButton#segment:checked { background: %5; color: %6; }")
                      .arg(textColour().name(), subtleColour().name(), line.name(QColor::HexArgb), accent.name(),
                           withAlpha(accent, 0.22).name(QColor::HexArgb), textColour().name(), AppTheme::bg().name(), AppTheme::appBarBg().name()));
    refresh();
}

// Brings every control in line with the settings and can be called at any time, as it writes
// nothing back to them.
void SettingsScreen::refresh() {
    // Must be set before the first setChecked() and cleared only at the end; an early return in
    // between would leave the controls unable to store anything.
    _refreshing = true;
    const AppSettings& settings = _context.settings();
    for (auto& row : _switches) row.toggle->setChecked(row.get(settings));
    for (auto& row : _choices) row.choice->setCurrent(row.get(settings));

    // The slideshow only matters in split view: dimmed and fixed while it is off.
    const bool split = settings.splitView();
    for (auto& row : _switches) {
        if (row.key != QLatin1String(kSlideshow)) continue;
        row.toggle->setEnabled(split);
        // The effect is created on the first pass and reused afterwards; the row widget owns it.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row.row->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(row.row);
            row.row->setGraphicsEffect(effect);
        }
        effect->setOpacity(split ? 1.0 : 0.4);
        // With split view on, the effect is switched off altogether and the row is painted
        // directly.
        effect->setEnabled(!split);
    }

    // The language bar: marked buttons bold and underlined in the full colour.
    const QColor fg = barForeground();
    for (size_t i = 0; i < _languageButtons.size(); ++i) {
        QToolButton* button = _languageButtons[i];
        const bool marked = languageMarked(static_cast<int>(i));
        // The device button has an icon instead of text, so its mark is the icon's opacity, and
        // the font and style below do not apply to it.
        if (i == 0) {
            button->setIcon(phoneIcon(marked ? fg : withAlpha(fg, 0.55)));
            continue;
        }
        QFont font = button->font();
        font.setWeight(marked ? QFont::Bold : QFont::Normal);
        font.setUnderline(marked);
        button->setFont(font);
        button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 0 8px; }")
                                  .arg(marked ? fg.name(QColor::HexArgb) : withAlpha(fg, 0.7).name(QColor::HexArgb)));
    }
    // The chosen language stays in view on a narrow window, once laid out.
    if (const auto chosen = _context.settings().language()) {
        // The delayed call runs after this function has returned, so it holds a guarded pointer to
        // the bar and its own copy of the code.
        QPointer<QWidget> bar = _languageBar;
        // A zero timer waits for the event loop, because the bold font set above changes button
        // widths and the positions are right only after the new layout. While the device language
        // is followed, nothing is scrolled.
        QTimer::singleShot(0, this, [this, bar, code = *chosen] {
            auto* area = bar ? bar->findChild<QScrollArea*>() : nullptr;
            if (!area) return;
            // The margin of 40 exceeds the 32 pixel width of an arrow, which leaves 8 pixels
            // between the button and the arrow.
            for (QToolButton* b : _languageButtons)
                if (b->property("languageCode").toString() == code) area->ensureWidgetVisible(b, 40, 0);  // clear of the edge arrows
        });
    }
    updateTabletRows();
    _refreshing = false;
}

// Judges the size of the top-level window, not of this page, and shows or hides the divider and
// both rows together. The rows are used without a null check, so they must have been added before
// the first call. Hiding them leaves their stored values as they are.
void SettingsScreen::updateTabletRows() {
    const bool tablet = isTabletSize(window()->size());
    _tabletDivider->setVisible(tablet);
    row(QString::fromLatin1(kSplitView))->setVisible(tablet);
    row(QString::fromLatin1(kSlideshow))->setVisible(tablet);
}

void SettingsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The right arrow's position depends on the bar's width, and a resize need not change the
    // scroll value or range that would otherwise trigger this.
    placeLanguageArrows();
    updateTabletRows();
}

void SettingsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new parent can mean a different top-level window, and with it a different answer on the
    // tablet size, even if this page keeps its own size.
    if (event->type() == QEvent::ParentChange) updateTabletRows();
}

/*
 * Builds the page from an app bar, a hidden storage banner and four variant rows, then keeps them
 * in step with what they show. Language and palette changes run retranslate, which ends in
 * refreshRows, while a store change goes to refreshRows directly, so row contents are worked out
 * in one place. The first paint queues startUp, which takes hold of the shared run and leads to
 * report, at once or on the run's finished signal. The chosen row is remembered here and passed on
 * to the album session when there is one.
 */
#include "screens/home/HomeScreen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/LocalizationHolder.h"
#include "services/AppContext.h"
#include "services/PuzzleLabels.h"
#include "services/StartupRun.h"
#include "storage/AppSettings.h"
#include "storage/SavedGameStore.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/AppTitle.h"
#include "widgets/MessageHost.h"
#include "widgets/PageStack.h"
#include "widgets/SettingsAction.h"

namespace {

constexpr int kStartupMessageMs = 8000;

// Writes the colour with its alpha, so a translucent scheme colour stays translucent in the style
// sheet. Opaque black with bold set gives "color: #ff000000; font-weight: bold;"; a pixelSize of 0
// or less leaves the font size out.
QString colourRule(const QColor& c, bool bold = false, int pixelSize = 0) {
    QString rule = QStringLiteral("color: %1;").arg(c.name(QColor::HexArgb));
    if (bold) rule += QStringLiteral(" font-weight: bold;");
    if (pixelSize > 0) rule += QStringLiteral(" font-size: %1px;").arg(pixelSize);
    return rule;
}


// A plain area in a colour of the scheme in force (dividers, the banner).
class SchemeFill : public QWidget {
public:
    // Takes a function rather than a colour: each paint asks for the colour in force, so a palette
    // change needs nothing more than a repaint. qOverload picks the update() without arguments
    // among its overloads.
    SchemeFill(QColor (*colour)(), QWidget* parent) : QWidget(parent), _colour(colour) {
        connect(&AppTheme::changes(), &PaletteChanges::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), _colour());
    }

private:
    QColor (*_colour)();
};

// A plain function without captures, so that its address can be handed to SchemeFill.
QColor dividerColour() { return AppTheme::isDark() ? AppTheme::gridLine() : AppTheme::keypadBg(); }

}  // namespace

// The position in this list is the row's position on the page: refreshRows and select both use the
// row index to look up the variant, so a new order here reorders the rows.
const std::array<HomeScreen::Variant, 4>& HomeScreen::variants() {
    static const std::array<Variant, 4> list{{
        {SudokuMapType::square, SudokuAdjType::normal},
        {SudokuMapType::square, SudokuAdjType::xSudoku},
        {SudokuMapType::irregular, SudokuAdjType::normal},
        {SudokuMapType::irregular, SudokuAdjType::xSudoku},
    }};
    return list;
}

HomeScreen::HomeScreen(AppContext& context, bool inAlbumPane, QWidget* parent)
    : QWidget(parent), _context(context), _bar(new AppBar(this)) {
    setObjectName(QStringLiteral("homeScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The title gets a function that fetches the texts, not one fixed set of them. The lambda
    // holds the context by reference, so the context must outlive the title.
    _title = new AppTitle([&context]() -> const AppLocalizations& { return context.texts(); });
    _bar->setTitleWidget(_title);
    _import = AppBar::iconButton(QStringLiteral("content_paste"), QString());
    // Without an import screen in this build the button cannot lead anywhere.
    _import->setEnabled(static_cast<bool>(context.parts().importScreen));
    connect(_import, &QToolButton::clicked, this, [this] {
        auto* root = qobject_cast<PageStack*>(_context.rootStack());
        // The root stack is looked up at each click. The cast gives null when it is no PageStack,
        // and then no screen is built, so none is left without an owner.
        if (!root || !_context.parts().importScreen) return;
        if (QWidget* screen = _context.parts().importScreen(QString())) root->push(screen, QStringLiteral("import"));
    });
    _bar->addAction(_import);
    if (!inAlbumPane) _bar->addAction(new SettingsAction(context, false));
    column->addWidget(_bar);

    _banner = new SchemeFill(&AppTheme::keypadBg, this);
    auto* bannerColumn = new QVBoxLayout(_banner);
    bannerColumn->setContentsMargins(16, 12, 16, 4);
    bannerColumn->setSpacing(4);
    _bannerTitle = new QLabel(_banner);
    _bannerTitle->setWordWrap(true);
    _bannerBody = new QLabel(_banner);
    _bannerBody->setWordWrap(true);
    bannerColumn->addWidget(_bannerTitle);
    bannerColumn->addWidget(_bannerBody);
    auto* bannerButtons = new QHBoxLayout;
    bannerButtons->addStretch(1);
    _bannerDismiss = new QPushButton(_banner);
    _bannerAction = new QPushButton(_banner);
    for (QPushButton* b : {_bannerDismiss, _bannerAction}) {
        b->setProperty("flat", true);
        bannerButtons->addWidget(b);
        // Both only put the banner away.
        connect(b, &QPushButton::clicked, _banner, &QWidget::hide);
    }
    bannerColumn->addLayout(bannerButtons);
    _banner->hide();
    column->addWidget(_banner);

    column->addSpacing(8);
    for (size_t i = 0; i < _rows.size(); ++i) {
        if (i > 0) {
            auto* divider = new SchemeFill(&dividerColour, this);
            divider->setFixedHeight(1);
            column->addWidget(divider);
        }
        _rows[i] = new VariantRow(this);
        // The index is captured by value, since the loop variable is gone by the time a row is
        // activated.
        connect(_rows[i], &VariantRow::activated, this, [this, i] { select(static_cast<int>(i)); });
        column->addWidget(_rows[i]);
    }
    column->addSpacing(8);
    column->addStretch(1);

    connect(&context.savedGameStore(), &SavedGameStore::changed, this, &HomeScreen::refreshRows);
    connect(&context.localization(), &LocalizationHolder::changed, this, &HomeScreen::retranslate);
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, [this] {
        retranslate();  // colours live in the labels' rules
        update();
    });
    // The first fill takes the same path as later changes. It has to come after the rows, the
    // banner and the title exist, because it writes to them.
    retranslate();
}

HomeScreen::~HomeScreen() = default;

// isVisibleTo asks whether the banner would show if this page did, so the answer also holds while
// the page itself is not on screen.
bool HomeScreen::storageNoteShown() const { return _banner->isVisibleTo(this); }

// Serves language and palette changes alike, so texts and style rules are set together. The rows
// come last through refreshRows, as their names and counts are translated too.
void HomeScreen::retranslate() {
    const AppLocalizations& l10n = _context.texts();
    _title->refresh();
    _import->setToolTip(l10n.tooltipImportPuzzle());
    _import->setAccessibleName(l10n.tooltipImportPuzzle());
    _bannerTitle->setText(l10n.storageNoteTitle());
    _bannerBody->setText(l10n.storageNoteBody());
    _bannerDismiss->setText(l10n.storageNoteDismiss());
    _bannerAction->setText(l10n.storageNoteAction());
    _bannerTitle->setStyleSheet(colourRule(AppTheme::clueText(), true));
    _bannerBody->setStyleSheet(colourRule(AppTheme::clueText()));
    refreshRows();
}

void HomeScreen::refreshRows() {
    const AppLocalizations& l10n = _context.texts();
    const SavedGameStore& store = _context.savedGameStore();
    for (size_t i = 0; i < _rows.size(); ++i) {
        const auto [mapType, adjType] = variants()[i];
        qint64 count = 0;
        // One pass over the saved games for each row. A game counts only when both its types
        // match, and a variant without games shows a count of 0.
        for (const SavedGame& g : store.games())
            if (g.mapType == mapType && g.adjType == adjType) ++count;
        _rows[i]->setTexts(localizedVariant(l10n, mapType, adjType), l10n.gameListSavedGamesCount(count));
        const SavedGame* cover = store.typeExemplarFor(mapType, adjType);
        // Without a cover game, or without a registered thumbnail maker, the row gets null.
        // Otherwise a new thumbnail is made at each refresh, so this is the costly part of the
        // loop.
        _rows[i]->setCover(cover && _context.parts().liveThumbnail ? _context.parts().liveThumbnail(*cover) : nullptr);
        _rows[i]->setSelected(_selected && *_selected == variants()[i]);
    }
}

// The index must lie in the range of variants(). The marks are set directly instead of through
// refreshRows, which would count the games again and make new thumbnails. The last two parts of
// the path stay empty, as only the variant has been chosen.
void HomeScreen::select(int index) {
    _selected = variants()[static_cast<size_t>(index)];
    for (size_t i = 0; i < _rows.size(); ++i) _rows[i]->setSelected(static_cast<int>(i) == index);
    if (AlbumNavigation* session = _context.albumSession())
        session->goTo(AlbumPath{_selected->first, _selected->second, std::nullopt, std::nullopt});
}

void HomeScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::bg());
    if (!_firstFrameSeen) {
        // Set before the timer is queued, so further paints do not queue a second start. With this
        // page as the timer's context, startUp does not run if the page is destroyed first.
        _firstFrameSeen = true;
        // After the first drawn frame, not inside it.
        QTimer::singleShot(0, this, &HomeScreen::startUp);
    }
}

// The run is looked up by the context's serial and held by a shared pointer, so it stays alive at
// least as long as this page. The steps capture the context and not the page, so they do not
// depend on the page's life.
void HomeScreen::startUp() {
    AppContext* context = &_context;
    _run = StartupRun::of(context->serial(), [context] { return context->startupSteps(); });
    // A run that is already done may have sent its signal before this page could connect, so its
    // outcome is read at once.
    if (_run->isDone()) {
        report();
        return;
    }
    connect(_run.get(), &StartupRun::finished, this, &HomeScreen::report);
}

// Goes on only when takeReport grants it, so a page that is refused shows neither banner nor
// message. What there is to tell is gathered into one list and shown as one message with a line
// for each entry.
void HomeScreen::report() {
    if (!_run || !_run->takeReport()) return;
    if (_run->result().showStorageNote) _banner->show();
    QStringList messages = startupMessages(_run->result().failed, _context.texts());
    // Files that did not read are left on disk; the player hears which, once.
    const AppLocalizations& t = _context.texts();
    // The damaged case leaves the switch and shares the last return, which also catches a value
    // outside the list. Without a default label the compiler can warn when a new Skip value is not
    // handled.
    const auto named = [&t](const QString& name, fileread::Skip skip) {
        switch (skip) {
            case fileread::Skip::tooLarge: return t.fileSkippedTooLarge(name);
            case fileread::Skip::notAFile: return t.fileSkippedNotAFile(name);
            case fileread::Skip::badName: return t.fileSkippedBadName(name);
            case fileread::Skip::damaged: break;
        }
        return t.fileSkippedDamaged(name);
    };
    QStringList names;
    // The settings problem carries no file name, so the name is given here. Settings come first,
    // then the skipped games, and all names share one line: two files read as "first, second".
    if (const auto& settings = _context.settings().fileProblem()) names << named(QStringLiteral("settings.json"), *settings);
    for (const SkippedFile& file : _context.savedGameStore().skippedFiles()) names << named(file.name, file.skip);
    if (!names.isEmpty()) messages << t.gameFilesSkipped(names.join(QStringLiteral(", ")));
    // Put at the front, so the notice stands above failed steps and skipped files.
    if (const auto& notice = _context.startupNotice()) messages.prepend(notice(t));
    if (messages.isEmpty()) return;
    if (MessageHost* host = MessageHost::of(this))
        host->show(messages.join(u'\n'), kStartupMessageMs, MessageHost::Style::info);
}


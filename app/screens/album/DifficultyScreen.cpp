/*
 * Lists the ten levels of one variant, which is fixed when the screen is built. The constructor
 * makes the rows once, and refresh() then fills in their names, counts, covers and selection again
 * after a change of the saved games or the language. A tap runs through select(), which marks the
 * row and hands the section's path to the album session. The enum value of a level, 0 to 9, is
 * also its row's index in _rows, and the loops and row() rely on that.
 */
#include "screens/album/DifficultyScreen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "l10n/AppLocalizations.h"
#include "l10n/LocalizationHolder.h"
#include "screens/album/AlbumChrome.h"
#include "screens/shell/Shells.h"
#include "services/AppContext.h"
#include "services/PuzzleLabels.h"
#include "storage/SavedGameStore.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/SettingsAction.h"

namespace {

// A line one pixel high between rows. It reads the palette while painting, so a theme change needs
// a repaint and no stored colour.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::isDark() ? AppTheme::gridLine() : AppTheme::keypadBg());
    }
};
}  // namespace


DifficultyScreen::DifficultyScreen(AppContext& context, SudokuMapType mapType, SudokuAdjType adjType, QWidget* parent)
    : QWidget(parent), _context(context), _mapType(mapType), _adjType(adjType), _bar(new AppBar(this)) {
    setObjectName(QStringLiteral("difficultyScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar->setLeading(albumchrome::backButton(this));
    _title = albumchrome::titleLabel();
    _bar->setTitleWidget(_title);
    _settings = new SettingsAction(context, false);
    _bar->addAction(_settings);
    column->addWidget(_bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // The screen paints the scheme's background behind the list.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setSpacing(0);
    // The cast needs the levels to be numbered 0 to 9 without gaps. The divider goes before every
    // row but the first, so ten rows get nine lines.
    for (int i = 0; i < 10; ++i) {
        if (i > 0) rows->addWidget(new Divider(list));
        auto* row = new DifficultyRow(list);
        const auto d = static_cast<SudokuDifficulty>(i);
        row->setObjectName(QStringLiteral("difficulty_") + name(d));
        connect(row, &DifficultyRow::activated, this, [this, d] { select(d); });
        rows->addWidget(row);
        _rows[static_cast<size_t>(i)] = row;
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    connect(&context.savedGameStore(), &SavedGameStore::changed, this, &DifficultyScreen::refresh);
    connect(&context.localization(), &LocalizationHolder::changed, this, &DifficultyScreen::refresh);
    // A palette change alters no text or count, so a repaint is enough here. qOverload picks the
    // update() that takes no arguments.
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

QString DifficultyScreen::titleText() const { return _title->text(); }

void DifficultyScreen::refresh() {
    const AppLocalizations& l10n = _context.texts();
    _title->setText(l10n.difficultyScreenTitle(localizedVariant(l10n, _mapType, _adjType)));
    const SavedGameStore& store = _context.savedGameStore();
    // One pass over the store tallies all levels, starting from zeros. With two saved games at
    // code 4 and one at code 7, counts[4] is 2, counts[7] is 1 and the other rows show zero.
    std::array<qint64, 10> counts{};
    for (const SavedGame& g : store.games())
        if (g.mapType == _mapType && g.adjType == _adjType) ++counts[static_cast<size_t>(code(g.difficulty))];
    const auto& thumbnail = _context.parts().liveThumbnail;
    for (int i = 0; i < 10; ++i) {
        const auto d = static_cast<SudokuDifficulty>(i);
        DifficultyRow* row = _rows[static_cast<size_t>(i)];
        row->setTexts(difficultyLabel(l10n, d), l10n.savedCountLabel(counts[static_cast<size_t>(i)]));
        const SavedGame* cover = store.exemplarFor(_mapType, _adjType, d);
        // A row gets no cover when the section has no exemplar or when the context supplies no
        // thumbnail function.
        row->setCover(cover && thumbnail ? thumbnail(*cover) : nullptr);
        // An empty optional equals no level, so before the first tap no row is selected.
        row->setSelected(_selected == d);
    }
}

void DifficultyScreen::select(SudokuDifficulty d) {
    _selected = d;
    // Setting all ten rows clears the earlier mark along with setting the new one.
    for (int i = 0; i < 10; ++i) _rows[static_cast<size_t>(i)]->setSelected(code(d) == i);
    // Without a session the row is still marked but nothing opens. The empty last field means the
    // section itself, with no game chosen.
    if (AlbumNavigation* session = _context.albumSession())
        session->goTo(AlbumPath{_mapType, _adjType, d, std::nullopt});
}

void DifficultyScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::bg());
}

void DifficultyScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The split view's album pane has no settings button: the game pane has one.
    _settings->setVisible(!SplitViewShell::inAlbumPane(this));
}

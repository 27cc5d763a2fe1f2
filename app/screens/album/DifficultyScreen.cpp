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
class Placeholder : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(clip, AppTheme::keypadBg());
        AppIcons::paint(p, QRectF(rect()), QStringLiteral("grid_4x4"), AppTheme::gridLine(), 24);
    }
};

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

DifficultyRow::DifficultyRow(QWidget* parent)
    : QWidget(parent), _thumb(new Placeholder(this)), _title(new QLabel(this)), _subtitle(new QLabel(this)),
      _chevron(new QLabel(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(16);
    _thumb->setFixedSize(kThumbSize, kThumbSize);
    row->addWidget(_thumb);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    row->addWidget(_chevron);
    setMinimumHeight(kThumbSize + 12);
    applyColours();
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &DifficultyRow::applyColours);
}

void DifficultyRow::setTexts(const QString& title, const QString& subtitle) {
    _title->setText(title);
    _subtitle->setText(subtitle);
    setAccessibleName(title + QStringLiteral(", ") + subtitle);
}

QString DifficultyRow::titleText() const { return _title->text(); }
QString DifficultyRow::subtitleText() const { return _subtitle->text(); }

void DifficultyRow::setSelected(bool on) {
    if (_selected == on) return;
    _selected = on;
    update();
}

void DifficultyRow::setCover(QWidget* cover) {
    if (_cover) _cover->deleteLater();
    _cover = cover;
    if (!cover) return;
    cover->setParent(_thumb);
    cover->setGeometry(_thumb->rect());
    // Clipped to the thumbnail's rounded corners.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(_thumb->rect()), 4, 4);
    cover->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->show();
}

void DifficultyRow::applyColours() {
    _title->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; font-size: 16px;").arg(AppTheme::clueText().name()));
    QColor secondary = AppTheme::clueText();
    secondary.setAlphaF(0.7f);
    _subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(secondary.name(QColor::HexArgb)));
    _chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), AppTheme::gridLine(), 24, devicePixelRatioF()));
    update();
}

void DifficultyRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (_selected) p.fillRect(rect(), AppTheme::keypadBg());
    if (hasFocus()) {
        QColor ring = AppTheme::gridLine();
        ring.setAlphaF(0.6f);
        p.setPen(QPen(ring, 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void DifficultyRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DifficultyRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit activated();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DifficultyRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: emit activated(); return;
        case Qt::Key_Down: focusNextChild(); return;
        case Qt::Key_Up: focusPreviousChild(); return;
        default: QWidget::keyPressEvent(event);
    }
}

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
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

QString DifficultyScreen::titleText() const { return _title->text(); }

void DifficultyScreen::refresh() {
    const AppLocalizations& l10n = _context.texts();
    _title->setText(l10n.difficultyScreenTitle(localizedVariant(l10n, _mapType, _adjType)));
    const SavedGameStore& store = _context.savedGameStore();
    std::array<qint64, 10> counts{};
    for (const SavedGame& g : store.games())
        if (g.mapType == _mapType && g.adjType == _adjType) ++counts[static_cast<size_t>(code(g.difficulty))];
    const auto& thumbnail = _context.parts().liveThumbnail;
    for (int i = 0; i < 10; ++i) {
        const auto d = static_cast<SudokuDifficulty>(i);
        DifficultyRow* row = _rows[static_cast<size_t>(i)];
        row->setTexts(difficultyLabel(l10n, d), l10n.savedCountLabel(counts[static_cast<size_t>(i)]));
        const SavedGame* cover = store.exemplarFor(_mapType, _adjType, d);
        row->setCover(cover && thumbnail ? thumbnail(*cover) : nullptr);
        row->setSelected(_selected == d);
    }
}

void DifficultyScreen::select(SudokuDifficulty d) {
    _selected = d;
    for (int i = 0; i < 10; ++i) _rows[static_cast<size_t>(i)]->setSelected(code(d) == i);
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

/*
 * Builds the phone and split-view layouts and swaps them as settings and window size change.
 * LayoutHost::choose() reduces both inputs to a key and replaces the shell only when the key
 * differs. Both shells wrap an AlbumNavigator over the same album session, so the position
 * outlives a swap while the widgets do not. The phone shell shows the open game as a page of that
 * navigator; the split view gives it a separate pane, rebuilt when the session's generation
 * changes. Back requests pass from the host through the shell to the navigator.
 */
#include "screens/shell/Shells.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "l10n/LocalizationHolder.h"
#include "screens/shell/AlbumNavigator.h"
#include "screens/shell/AlbumPages.h"
#include "services/AppContext.h"
#include "storage/AppSettings.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/EmptyHint.h"
#include "widgets/SettingsAction.h"

namespace {
void fillLayout(QWidget* host, QWidget* child) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}
}  // namespace

// ---- PhoneShell

PhoneShell::PhoneShell(AppContext& context, QWidget* parent) : QWidget(parent), _context(context) {
    // The position is settled before the navigator exists, since its constructor builds the pages
    // from it straight away.
    if (AlbumNavigation* session = context.albumSession()) {
        if (!session->openGameUuid()) {
            // A slide left by the split view becomes its section, scrolled to the game.
            if (!context.settings().albumSlideshow()) session->dropSlide();
        } else {
            // The open game stands on top of its section's pages.
            session->alignToGame();
        }
        // Recorded with or without an open game, so followGame() acts only on a generation that
        // comes after this one.
        _aligned = session->generation();
        // Connected before the navigator, so the position is aligned before it
        // rebuilds for the same notification.
        connect(session, &AlbumNavigation::changed, this, &PhoneShell::followGame);
    }
    _navigator = new AlbumNavigator(context, false, this);
    fillLayout(this, _navigator);
}

// The session's signal also arrives when the generation is unchanged; those calls end at the
// check, leaving the user's own moves in the album alone.
void PhoneShell::followGame() {
    AlbumNavigation* session = _context.albumSession();
    if (!session || session->generation() == _aligned) return;
    // Stored before alignToGame(), so a change signal raised during that call finds the generation
    // already handled and does not recurse.
    _aligned = session->generation();
    session->alignToGame();
}

bool PhoneShell::handleBack() { return _navigator->handleBack(); }

// ---- SplitViewShell

SplitViewShell::SplitViewShell(AppContext& context, QWidget* parent)
    : QWidget(parent), _context(context), _pane(new QWidget(this)), _divider(new QWidget(this)) {
    _navigator = new AlbumNavigator(context, true, _pane);
    fillLayout(_pane, _navigator);
    // The album's pages stay inside their pane.
    _pane->setAttribute(Qt::WA_NoSystemBackground);
    // Must follow the creation of the navigator, because its stack is both what the handle exposes
    // and what detach() later compares.
    context.albumHandle().attach(context.albumSession(), _navigator->stack());
    if (AlbumNavigation* session = context.albumSession())
        connect(session, &AlbumNavigation::changed, this, &SplitViewShell::rebuildGamePane);
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, qOverload<>(&QWidget::update));
    rebuildGamePane();
}

// Walks up the parent chain, starting with the widget itself. The answer depends on the widget
// already being parented: one not yet placed under a shell gets null, even if it is about to go
// into a split view.
AlbumNavigation* SplitViewShell::sessionOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* shell = qobject_cast<const SplitViewShell*>(w)) return shell->_context.albumSession();
    return nullptr;
}

// Looks for an ancestor, or the widget itself, that is the _pane of its parent shell. The pane
// itself therefore counts, while a widget in the game pane reaches the shell through another child
// and gives false.
bool SplitViewShell::inAlbumPane(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* shell = qobject_cast<const SplitViewShell*>(w->parentWidget()); shell && w == shell->_pane)
            return true;
    return false;
}

// The child widgets are still alive here, as QWidget's destructor deletes them after this body, so
// the navigator can still be asked for its stack.
SplitViewShell::~SplitViewShell() { _context.albumHandle().detach(_navigator->stack()); }

bool SplitViewShell::handleBack() { return _navigator->handleBack(); }

void SplitViewShell::rebuildGamePane() {
    const AlbumNavigation* session = _context.albumSession();
    const bool open = session && session->openGameUuid();
    // The play screen is keyed by the game's generation: every switch builds it afresh.
    const std::optional<int> wanted = open ? std::optional<int>(session->generation()) : std::nullopt;
    // On the first call both generations are empty and equal, so the pointer test is what lets the
    // first pane be built. Later, a change within generation 4 keeps the pane, and a move to 5
    // replaces it.
    if (_gamePane && wanted == _paneGeneration) return;
    QWidget* pane = nullptr;
    if (open && _context.parts().gameScreen) pane = _context.parts().gameScreen(QString(), true);
    // Covers three cases: no open game, no game screen installed, and a factory that returned
    // null.
    if (!pane) pane = new EmptyPane(_context);
    // Deletion waits for the event loop, so code of the old pane that is still on the call stack
    // can finish.
    if (_gamePane) _gamePane->deleteLater();
    _gamePane = pane;
    _paneGeneration = wanted;
    pane->setParent(this);
    // setParent() hides a widget, so it has to be shown again explicitly.
    pane->show();
    // The shell's size has not changed, so no resize event would place the new pane; the null
    // event asks for the geometry step alone.
    resizeEvent(nullptr);
}

// Shares out the width from left to right. At 1010 the album gets 383, the divider 1 and the game
// 626; at 200 the album takes everything and the other two get 0.
void SplitViewShell::resizeEvent(QResizeEvent* event) {
    if (event) QWidget::resizeEvent(event);
    const int w = std::max(0, width());
    const int h = std::max(0, height());
    const int paneWidth = albumPaneWidth(w);
    const int dividerWidth = std::min(1, w - paneWidth);
    _pane->setGeometry(0, 0, paneWidth, h);
    _divider->setGeometry(paneWidth, 0, dividerWidth, h);
    if (_gamePane) _gamePane->setGeometry(paneWidth + dividerWidth, 0, std::max(0, w - paneWidth - dividerWidth), h);
}

void SplitViewShell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The divider line is translucent, so the background has to be painted first. The divider
    // widget only supplies the rectangle; the line is drawn here, on the shell beneath it.
    p.fillRect(rect(), AppTheme::bg());
    QColor line = AppTheme::gridLine();
    line.setAlphaF(0.35f);
    p.fillRect(_divider->geometry(), line);
}

// ---- EmptyPane

EmptyPane::EmptyPane(AppContext& context, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emptyPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(this);
    bar->setTitleWidget(new QWidget);
    bar->addAction(new SettingsAction(context, false));
    column->addWidget(bar);
    auto* hint = new EmptyHint(context.texts().emptyPanePickAPuzzle(), {}, nullptr, this);
    column->addWidget(hint, 1);
    // The hint is the connection's context object, so the connection ends with it and the lambda
    // cannot run on a deleted hint.
    connect(&context.localization(), &LocalizationHolder::changed, hint,
            [hint, &context] { hint->setTitle(context.texts().emptyPanePickAPuzzle()); });
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, qOverload<>(&QWidget::update));
}

void EmptyPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::bg());
}

// ---- LayoutHost

LayoutHost::LayoutHost(AppContext& context, QWidget* parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("layoutHost"));
    connect(&context.settings(), &AppSettings::changed, this, &LayoutHost::choose);
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, qOverload<>(&QWidget::update));
    choose();
}

bool LayoutHost::handleBack() {
    // The shell is held as a QWidget, and BackHandler is a separate base class, so a dynamic cast
    // is needed to cross over. With no shell the cast gives null and the answer is false.
    auto* handler = dynamic_cast<BackHandler*>(_shell.data());
    return handler && handler->handleBack();
}

void LayoutHost::choose() {
    const AppSettings& settings = _context.settings();
    QString key;
    // With the split setting on, 900 by 700 gives "split" and 900 by 500 gives "phone". Until the
    // settings are loaded the key stays empty and no shell is built.
    if (settings.loaded()) key = settings.splitView() && isTabletSize(size()) ? QStringLiteral("split") : QStringLiteral("phone");
    // This runs on every resize and settings change; an equal key keeps the current shell along
    // with its widgets.
    if (key == _shellKey) return;
    _shellKey = key;
    if (_shell) {
        _shell->hide();
        // The old shell's destructor runs later, from the event loop. If another split view has
        // attached its stack by then, AlbumHandle::detach() sees a different pointer and leaves it
        // in place.
        _shell->deleteLater();
    }
    _shell = nullptr;
    if (key.isEmpty()) return;
    // The old shell goes first, so a split view's handle is free for the new one.
    QWidget* shell = key == u"split" ? static_cast<QWidget*>(new SplitViewShell(_context, this))
                                     : static_cast<QWidget*>(new PhoneShell(_context, this));
    // No layout manages the shell, so it is sized here and again in resizeEvent(). A child added
    // to a visible parent also stays hidden until show().
    shell->setGeometry(rect());
    shell->show();
    _shell = shell;
}

void LayoutHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    choose();
    if (_shell) _shell->setGeometry(rect());
}

void LayoutHost::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::bg());
}

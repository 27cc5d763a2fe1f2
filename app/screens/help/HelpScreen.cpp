/*
 * Shows the help pages in a text browser under an app bar, with a history of the pages visited.
 * Loading runs through loadPage, which reads and filters a page, records it in _history and stores
 * either the HTML or the failed page's name; refresh then puts that state on screen. A change of
 * language or root reloads the current page, while a change of palette only renders it again.
 * pushHelpScreen and close add the page-turn animation around the push and pop on the root stack.
 */
#include "screens/help/HelpScreen.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "l10n/LocalizationHolder.h"
#include "screens/help/HelpFlip.h"
#include "screens/help/HelpPages.h"
#include "services/AppContext.h"
#include "theme/AppTheme.h"
#include "widgets/AppBar.h"
#include "widgets/SettingsAction.h"

namespace {

// Colours of the pages come from the scheme, so the pages themselves name none.
QString pageStyle() {
    // The returned sheet takes effect only on HTML set after it, so refresh installs it before
    // each setHtml. The four-argument arg() fills both uses of %4 at once.
    const QColor text = AppTheme::isDark() ? QColor(0xE8, 0xE8, 0xE8) : QColor(0x21, 0x21, 0x21);
    const QColor link = AppTheme::isDark() ? QColor(0x90, 0xCA, 0xF9) : AppTheme::appBarBg();
    return QStringLiteral("body { color: %1; } a { color: %2; } h1, h2, h3 { color: %3; } "
                          "code { background-color: %4; } .note { background-color: %4; }")
        .arg(text.name(), link.name(), AppTheme::isDark() ? text.name() : AppTheme::appBarBg().name(),
             AppTheme::isDark() ? QColor(0x33, 0x33, 0x33).name() : QColor(0xEE, 0xEE, 0xEE).name());
}

}  // namespace

HelpScreen::HelpScreen(AppContext& context, std::optional<SudokuMapType> mapType, QWidget* parent)
    : QWidget(parent), _context(context), _mapType(mapType), _wantedRoot(QString::fromLatin1(help::kDefaultRoot)) {
    setObjectName(QStringLiteral("helpScreen"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _bar = new AppBar(this);
    _back = AppBar::iconButton(QStringLiteral("arrow_back"), QString(), _bar);
    _back->setObjectName(QStringLiteral("helpBack"));
    _bar->setLeading(_back);
    _title = new QLabel(_bar);
    _title->setObjectName(QStringLiteral("appBarTitle"));
    QFont titleFont = _title->font();
    titleFont.setPixelSize(20);
    _title->setFont(titleFont);
    _title->setStyleSheet(QStringLiteral("color: white;"));
    _bar->setTitleWidget(_title);
    _bar->addAction(new SettingsAction(context, true, _bar));
    _close = AppBar::iconButton(QStringLiteral("close"), QString(), _bar);
    _close->setObjectName(QStringLiteral("helpClose"));
    _bar->addAction(_close);
    layout->addWidget(_bar);

    _body = new QStackedWidget(this);
    auto* spinnerBox = new QWidget(_body);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    _spinner = new QProgressBar(spinnerBox);
    _spinner->setRange(0, 0);
    _spinner->setMaximumWidth(120);
    spinnerLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    _body->addWidget(spinnerBox);
    _browser = new QTextBrowser(_body);
    _browser->setObjectName(QStringLiteral("helpBrowser"));
    // The browser must not navigate by itself: pages are loaded and filtered by loadPage, so a
    // click only emits anchorClicked and followLink decides what happens.
    _browser->setOpenLinks(false);
    _browser->setOpenExternalLinks(false);
    _browser->setFrameShape(QFrame::NoFrame);
    _browser->document()->setDocumentMargin(16);
    _body->addWidget(_browser);
    layout->addWidget(_body, 1);
    // Keys scroll the page; the bar's buttons are reached with Tab.
    setFocusProxy(_browser);

    connect(_browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { followLink(url.toString(QUrl::FullyEncoded)); });
    connect(_back, &QToolButton::clicked, this, &HelpScreen::goBack);
    connect(_close, &QToolButton::clicked, this, &HelpScreen::close);
    // The bar's texts are renewed on every change signal, but the page is reloaded only if
    // dependenciesChanged finds a different locale name.
    connect(&context.localization(), &LocalizationHolder::changed, this, [this] {
        retranslate();
        dependenciesChanged();
    });
    // The colours are baked into the rendered document through the style sheet, so a palette
    // change has to set the HTML again.
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, &HelpScreen::refresh);
    retranslate();
    dependenciesChanged();
}

void HelpScreen::setRoot(const QString& root) {
    _wantedRoot = root;
    dependenciesChanged();
}

void HelpScreen::retranslate() {
    const AppLocalizations& t = _context.texts();
    _title->setText(t.helpTitle());
    _back->setToolTip(t.tooltipBack());
    _back->setAccessibleName(t.tooltipBack());
    _close->setToolTip(t.tooltipCloseHelp());
    _close->setAccessibleName(t.tooltipCloseHelp());
}

void HelpScreen::dependenciesChanged() {
    const QString lang = _context.texts().localeName();
    // _lang and _root describe what was last loaded; when both still match there is nothing to do.
    // Otherwise the page at the end of the history is loaded again, or index.html while the
    // history is empty.
    if (_lang == lang && _root == _wantedRoot) return;
    _lang = lang;
    _root = _wantedRoot;
    loadPage(_history.isEmpty() ? QStringLiteral("index.html") : _history.last());
}

void HelpScreen::loadPage(const QString& page) {
    _loading = true;
    refresh();
    const std::optional<QString> text = help::loadHelpPage(page, _lang.value_or(QStringLiteral("en")), *_root);
    // A failed page is not added to the history, so a later reload for a new language returns to
    // the last page that loaded.
    if (!text) {
        _failedPage = page;
        _loading = false;
        refresh();
        return;
    }
    const QString filtered = help::selectMapBlocks(*text, _mapType);
    // Reloading the current page must not add a second entry, or Back would lead to the same page
    // again.
    if (_history.isEmpty() || _history.last() != page) _history.append(page);
    _html = filtered;
    _failedPage.reset();
    _loading = false;
    refresh();
}

// Renders the current state and may be called at any time. While _loading is set it stops after
// switching to the spinner, leaving the browser's content alone.
void HelpScreen::refresh() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppTheme::bg());
    palette.setColor(QPalette::Base, AppTheme::bg());
    setPalette(palette);
    _browser->setPalette(palette);
    _back->setVisible(_history.size() >= 2);
    _body->setCurrentIndex(_loading ? 0 : 1);
    if (_loading) return;
    _browser->document()->setDefaultStyleSheet(pageStyle());
    // The error message is set as HTML, so it is escaped first; a page name or translation
    // containing < or & would otherwise be read as markup.
    if (_failedPage)
        _browser->setHtml(QStringLiteral("<p>") + _context.texts().helpErrorCouldNotLoad(*_failedPage).toHtmlEscaped() +
                          QStringLiteral("</p>"));
    else
        _browser->setHtml(_html);
}

// Help pages are loaded here and outside links are handed to the desktop; a link that passes
// neither check is ignored.
void HelpScreen::followLink(const QString& link) {
    if (link.isEmpty()) return;
    if (help::isHelpPageLink(link)) {
        loadPage(link);
    } else if (help::isExternalHelpLink(link)) {
        help::openExternalLink(QUrl(link, QUrl::StrictMode));
    }
}

void HelpScreen::goBack() {
    if (_history.size() <= 1) return;
    _history.removeLast();
    // The target is taken out as well because loadPage appends it again: from [A, B, C] the
    // history shrinks to [A], then B loads and it becomes [A, B].
    const QString page = _history.takeLast();
    loadPage(page);
}

void HelpScreen::close() {
    auto* stack = qobject_cast<PageStack*>(_context.rootStack());
    if (!stack || stack->top() != this) return;
    QWidget* over = stack;
    // The picture has to be grabbed before pop(), while help is still showing. It stays null when
    // animations are off or the stack is hidden, and the flip is then skipped.
    const QPixmap before = PageStack::animationsEnabled() && over->isVisible() ? over->grab() : QPixmap();
    stack->pop();
    if (!before.isNull()) HelpFlip::start(over, before, false);
}

// Back steps through the history first and closes help from its first page. The event counts as
// handled in both cases.
bool HelpScreen::handleBack() {
    if (_history.size() > 1) {
        goBack();
        return true;
    }
    close();
    return true;
}

HelpScreen* pushHelpScreen(AppContext& context, std::optional<SudokuMapType> mapType) {
    auto* stack = qobject_cast<PageStack*>(context.rootStack());
    if (!stack) return nullptr;
    auto* screen = new HelpScreen(context, mapType);
    stack->push(screen, QStringLiteral("help"));
    // Here the grab comes after the push, so the picture shows the help page that the forward turn
    // ends on. It is taken before the overlay exists and so does not include it.
    if (PageStack::animationsEnabled() && stack->isVisible()) HelpFlip::start(stack, stack->grab(), true);
    return screen;
}

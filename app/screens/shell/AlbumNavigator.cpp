/*
 * Keeps a page stack in step with the album position. rebuild() copies the session into an
 * AlbumState, albumPages() turns that into a list of pages, and the stack receives one keyed,
 * tagged builder per page. News also travels the other way: when the stack reports a popped page,
 * its tag tells the session which album level was left. Without a session the state stays empty
 * and the list holds home alone.
 */
#include "screens/shell/AlbumNavigator.h"

#include <QVBoxLayout>

#include "screens/home/HomeScreen.h"
#include "services/AppContext.h"
#include "storage/AppSettings.h"

AlbumNavigator::AlbumNavigator(AppContext& context, bool inSplitView, QWidget* parent)
    : QWidget(parent), _context(context), _inSplitView(inSplitView), _stack(new PageStack(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
    // Set before the first rebuild() below, and kept as the value the settings handler compares
    // with, so that changes to other settings do not reset the pages.
    _slideshow = context.settings().albumSlideshow();
    if (AlbumNavigation* session = context.albumSession())
        connect(session, &AlbumNavigation::changed, this, &AlbumNavigator::rebuild);
    // Only the slideshow setting changes the album's pages.
    connect(&context.settings(), &AppSettings::changed, this, [this] {
        if (_context.settings().albumSlideshow() == _slideshow) return;
        _slideshow = _context.settings().albumSlideshow();
        rebuild();
    });
    connect(_stack, &PageStack::pagePopped, this, [this](const QString&, const QVariant& tag) {
        AlbumNavigation* session = _context.albumSession();
        // The game page has no level, so its tag is an invalid QVariant and its pop is not passed
        // to the session here.
        if (session && tag.isValid()) session->removed(static_cast<AlbumLevel>(tag.toInt()));
    });
    rebuild();
}

bool AlbumNavigator::handleBack() {
    return _stack->back();
}

void AlbumNavigator::rebuild() {
    AlbumState state;
    if (const AlbumNavigation* session = _context.albumSession()) {
        state.path = session->path();
        state.scrollTo = session->scrollTo();
        state.openGameUuid = session->openGameUuid();
        state.generation = session->generation();
    }
    std::vector<PageStack::PageSpec> specs;
    for (const AlbumPageInfo& page : albumPages(state, _slideshow, _inSplitView)) {
        const QVariant tag = page.level ? QVariant(static_cast<int>(*page.level)) : QVariant();
        // The page is captured by copy, because the list it comes from is gone once this method
        // returns.
        specs.push_back({page.key, tag, [this, page] { return build(page); }});
    }
    _stack->setPages(specs);
}

QWidget* AlbumNavigator::build(const AlbumPageInfo& page) {
    const AppParts& parts = _context.parts();
    // The path is read when the page is built, not when the specs were made; scrollTo and heroTag
    // come from the captured page instead.
    const AlbumPath path = _context.albumSession() ? _context.albumSession()->path() : AlbumPath{};
    switch (page.kind) {
        case AlbumPageInfo::Kind::home: return new HomeScreen(_context, _inSplitView);
        // Calling an empty std::function would throw, so a part that is not installed gives a null
        // page.
        case AlbumPageInfo::Kind::difficulty: return parts.difficultyScreen ? parts.difficultyScreen(path) : nullptr;
        case AlbumPageInfo::Kind::gameList:
            return parts.gameListScreen ? parts.gameListScreen(path, page.scrollTo) : nullptr;
        case AlbumPageInfo::Kind::slideshow: return parts.slideshowScreen ? parts.slideshowScreen(path) : nullptr;
        case AlbumPageInfo::Kind::game: return parts.gameScreen ? parts.gameScreen(page.heroTag, false) : nullptr;
    }
    return nullptr;
}

#include "screens/InstallParts.h"

#include "game/PuzzleEngine.h"
#include "screens/album/AlbumAddFlow.h"
#include "screens/album/DifficultyScreen.h"
#include "screens/album/GameListScreen.h"
#include "screens/album/NewGameDialog.h"
#include "screens/album/SlideshowScreen.h"
#include "services/AppContext.h"
#include "storage/AlbumSession.h"
#include "storage/AlbumSessionNavigation.h"
#include "storage/ThumbnailCache.h"
#include "widgets/CachedThumbnail.h"
#include "widgets/LiveGame.h"

namespace {

void installAlbum(AppContext& context) {
    // The app-wide objects in their order: the live game, the album store and
    // the settings, the thumbnails, the album session.
    context.engine();
    context.savedGameStore();
    context.settings();
    context.thumbnails();
    AlbumSession& session = context.album();
    context.setAlbumSession(new AlbumSessionNavigation(session, &context));

    AppParts& parts = context.parts();
    AppContext* app = &context;
    parts.clearThumbnails = [app] { app->thumbnails().clearAll(); };
    parts.liveThumbnail = [app](const SavedGame& game) -> QWidget* {
        auto* view = new LiveGame(&app->engine(), game, [app](QWidget* parent, const SavedGame& g) -> QWidget* {
            return new CachedThumbnail(app->thumbnails(), g, parent);
        });
        // Follows the live game while this game is the open one.
        const auto follow = [view, app] {
            const auto& open = app->album().openGame();
            view->setOpenGameUuid(open ? std::optional<QString>(open->uuid) : std::nullopt);
        };
        QObject::connect(&app->album(), &AlbumSession::changed, view, follow);
        follow();
        return view;
    };
    parts.difficultyScreen = [app](const AlbumPath& path) -> QWidget* {
        if (!path.mapType || !path.adjType) return nullptr;
        return new DifficultyScreen(*app, *path.mapType, *path.adjType);
    };
    parts.gameListScreen = [app](const AlbumPath& path, const std::optional<QString>& scrollTo) -> QWidget* {
        if (!path.mapType || !path.adjType || !path.difficulty) return nullptr;
        return new GameListScreen(*app, *path.mapType, *path.adjType, *path.difficulty, scrollTo);
    };
    parts.slideshowScreen = [app](const AlbumPath& path) -> QWidget* {
        if (!path.mapType || !path.adjType || !path.difficulty) return nullptr;
        return new SlideshowScreen(*app, *path.mapType, *path.adjType, *path.difficulty, path.slide);
    };
    AlbumAddFlow::showDialog() = [](QWidget* host, AppContext& ctx, PuzzleEngine& engine) -> QFuture<bool> {
        return NewGameDialog::ask(host, ctx, engine).then([](const std::optional<bool>& ok) { return ok.value_or(false); });
    };
}

}  // namespace

void installAppParts(AppContext& context) {
    installAlbum(context);
    // Not yet in this build: the queue store and its start-up steps, the play
    // screen, and the settings, import, QR share and bug-report screens.
}

/*
 * Connects the app's frame to its screens and stores by filling the function slots of AppParts,
 * the import hooks and the static hooks of AlbumAddFlow. The album step runs first and asks for
 * the shared objects in a fixed order; the queue, the play screen and the remaining screens
 * follow. The slots do their work only when called, so a screen is built when it is needed.
 * Lambdas that hold the context hold it by pointer or reference, so the context must outlive them.
 */
#include "screens/InstallParts.h"

#include "game/PuzzleEngine.h"
#include "screens/album/AlbumAddFlow.h"
#include "screens/album/DifficultyScreen.h"
#include "screens/album/GameListScreen.h"
#include "screens/album/NewGameDialog.h"
#include "screens/album/SlideshowScreen.h"
#include "screens/report/BugReportOverlay.h"
#include "screens/settings/SettingsScreen.h"
#include "import/ImportFormats.h"
#include "screens/editor/EditorScreen.h"
#include "screens/import/ImportHooks.h"
#include "screens/import/ImportScreen.h"
#include "screens/import/QrShareScreen.h"
#include "screens/photo/GridCropScreen.h"
#include "services/AppContext.h"
#include "storage/AlbumSession.h"
#include "storage/AlbumSessionNavigation.h"
#include "storage/DuplicateRepair.h"
#include "storage/PuzzleQueueStore.h"
#include "storage/QueueGames.h"
#include "screens/play/GameScreen.h"
#include "storage/ThumbnailCache.h"
#include "widgets/CachedThumbnail.h"
#include "widgets/LiveGame.h"
#include "widgets/PageStack.h"
#include "screens/help/HelpScreen.h"

#include <QUuid>

namespace {

// The play screen's hold on the album session: its settle step and leaving.
class AlbumPlaySession : public QObject, public PlaySession {
public:
    AlbumPlaySession(AlbumSession& session, QObject* parent) : QObject(parent), _session(&session) {}
    void setSettle(std::function<void()> settle, const void* owner) override {
        if (!_session) return;
        _session->settle = std::move(settle);
        // Tests the stored function because settle has been moved from by now. Installing an empty
        // function therefore clears the owner as well.
        _owner = _session->settle ? owner : nullptr;
    }
    const void* settleOwner() const override { return _owner; }
    void leave() override {
        if (_session) _session->leave();
    }

private:
    // Guarded, since the session may be destroyed before this object; setSettle and leave then do
    // nothing.
    QPointer<AlbumSession> _session;
    // Kept only as an identity to hand back; it is not dereferenced here.
    const void* _owner = nullptr;
};

// Runs a store call that answers at once as a start-up step.
StartupRun::Action stepOf(std::function<StoreResult()> call) {
    // The store call runs when the step is run, not when it is built, and done is called before
    // the step returns. Success is passed on as no error, failure as the store's text.
    return [call = std::move(call)](StartupRun::Done done) {
        const StoreResult r = call();
        done(r.ok() ? std::nullopt : std::optional<QString>(r.error));
    };
}

void installQueues(AppContext& context) {
    AppParts& parts = context.parts();
    AppContext* app = &context;
    parts.loadQueues = [app](StartupRun::Done done) {
        // The queue store is the context of the continuation, so done runs in the store's thread
        // and is not called if the store is destroyed first.
        app->queueStore().load().then(&app->queueStore(), [done](const StoreResult& r) {
            done(r.ok() ? std::nullopt : std::optional<QString>(r.error));
        });
    };
    // Logs its own failures; never fails the run.
    parts.repairDuplicates = [app](StartupRun::Done done) {
        runDuplicateRepairOnce(app->queueStore(), app->savedGameStore())
            .then(&app->queueStore(), [done](const DuplicateRepairOutcome&) { done(std::nullopt); });
    };
    parts.startGenerators = stepOf([app] { return app->queueStore().startWorkers(); });
    parts.seedAlbum = stepOf([app] { return app->queueStore().seedAlbum(app->savedGameStore()); });

    // This slot is a static of AlbumAddFlow rather than a part of one context, so a second
    // installation replaces it and the context arrives with each call.
    AlbumAddFlow::queueSource() = [](AppContext& ctx, SudokuMapType mapType, SudokuAdjType adjType,
                                     SudokuDifficulty difficulty, std::function<bool()> keepWaiting,
                                     std::function<void(bool)> setWaiting) -> QFuture<AddedGame> {
        return dequeueWithWait(ctx.queueStore(), mapType, adjType, difficulty, std::move(keepWaiting),
                               std::move(setWaiting))
            .then([](const std::optional<PuzzleQueueEntry>& entry) -> AddedGame {
                if (!entry) return {};  // the host left while waiting: nothing to add or tell
                QString error;
                std::optional<SavedGame> game =
                    savedGameFromEntry(*entry, QUuid::createUuid().toString(QUuid::WithoutBraces), &error);
                // The text must not be empty here: an AddedGame with neither game nor error means
                // there is nothing to tell, and the failure would pass unnoticed.
                if (!game) return {std::nullopt, error.isEmpty() ? QStringLiteral("the queued puzzle did not load") : error};
                return {game, {}};
            });
    };
    AlbumAddFlow::generateFromDialog() = [](const AlbumAddFlow::GenerateInto& generate, SudokuMapType mapType,
                                            SudokuAdjType adjType, SudokuDifficulty difficulty, const QString& uuid) {
        return savedGameFromDialog(generate, mapType, adjType, difficulty, uuid);
    };
}

void installPlay(AppContext& context) {
    AppContext* app = &context;
    // One object serves every game screen built below. It is a child of the context, so it stays
    // valid when a single screen closes.
    auto* play = new AlbumPlaySession(app->album(), &context);
    context.parts().gameScreen = [app, play](const QString& heroTag, bool inSplitView) -> QWidget* {
        AlbumSession& session = app->album();
        // The play session goes into one of the last two arguments, depending on the split view,
        // and the other gets null. An empty hero tag is passed as none.
        auto* screen = new GameScreen(
            *app, app->engine(), heroTag.isEmpty() ? std::nullopt : std::optional<QString>(heroTag), session.openGame(),
            [app](const SavedGame& g) { app->album().adopt(g); }, inSplitView ? nullptr : play,
            inSplitView ? play : nullptr);
        screen->newGameDialog = [app](QWidget* over) { NewGameDialog::ask(over, *app, app->engine()); };
        // Tested each time a game screen is built, not during installation. That is why
        // installAppParts can fill qrShareScreen after installPlay has run.
        if (app->parts().qrShareScreen)
            screen->shareGame = [app](const SavedGame& g) {
                // The root stack is looked up at the moment of sharing. If it is not a PageStack,
                // or the factory gives no widget, nothing happens.
                auto* root = qobject_cast<PageStack*>(app->rootStack());
                if (!root) return;
                if (QWidget* share = app->parts().qrShareScreen(g)) root->push(share, QStringLiteral("qrShare"));
            };
        // Help opens filtered to the game's map type.
        screen->helpScreen = [app](int mapType) { pushHelpScreen(*app, static_cast<SudokuMapType>(mapType)); };
        // Has to come after the hooks above are assigned, so that the screen finds them in place.
        screen->hooksSet();
        return screen;
    };
}

void installAlbum(AppContext& context) {
    // The app-wide objects in their order: the live game, the album store and
    // the settings, the thumbnails, the album session.
    context.engine();
    context.savedGameStore();
    context.settings();
    context.queueStore();
    context.thumbnails();
    AlbumSession& session = context.album();
    // The context is the parent of the navigation object and so deletes it.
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
        // With the view as context object the connection ends when the view is destroyed, so
        // follow cannot run on a dead pointer.
        QObject::connect(&app->album(), &AlbumSession::changed, view, follow);
        // The signal reports only later changes, so the game that is open now has to be applied
        // once by hand.
        follow();
        return view;
    };
    parts.difficultyScreen = [app](const AlbumPath& path) -> QWidget* {
        // A path may be partial. Each of these factories requires the parts its screen is built
        // from and returns null when one is missing, here the map type or the adjacency type.
        if (!path.mapType || !path.adjType) return nullptr;
        return new DifficultyScreen(*app, *path.mapType, *path.adjType);
    };
    parts.gameListScreen = [app](const AlbumPath& path, const std::optional<QString>& scrollTo) -> QWidget* {
        if (!path.mapType || !path.adjType || !path.difficulty) return nullptr;
        return new GameListScreen(*app, *path.mapType, *path.adjType, *path.difficulty, scrollTo);
    };
    parts.slideshowScreen = [app](const AlbumPath& path) -> QWidget* {
        if (!path.mapType || !path.adjType || !path.difficulty) return nullptr;
        // The slide is handed on as the path has it and, unlike the other three parts, is not
        // required.
        return new SlideshowScreen(*app, *path.mapType, *path.adjType, *path.difficulty, path.slide);
    };
    AlbumAddFlow::showDialog() = [](QWidget* host, AppContext& ctx, PuzzleEngine& engine) -> QFuture<bool> {
        // A dialog that ends without an answer counts as false, the same as no generation.
        return NewGameDialog::ask(host, ctx, engine).then([](const std::optional<bool>& ok) { return ok.value_or(false); });
    };
}

}  // namespace

// installPlay asks for the album session straight away, so installAlbum must run before it to keep
// the order of the app-wide objects.
void installAppParts(AppContext& context) {
    installAlbum(context);
    installQueues(context);
    installPlay(context);
    AppContext* ctx = &context;
    context.parts().settingsScreen = [ctx](bool fromHelp) -> QWidget* { return new SettingsScreen(*ctx, fromHelp); };
    // Reports carry the live game's grid text and repro line.
    context.parts().bugReportOverlay = [ctx](QWidget* rootStack) -> QWidget* {
        // The overlay gets a function instead of a pointer, so the engine is looked up when it is
        // asked for.
        return new BugReportOverlay(*ctx, rootStack, [ctx]() -> PuzzleEngine* { return &ctx->engine(); });
    };
    AppParts& parts = context.parts();
    // Capturing the reference parameter by reference binds to the caller's context itself, so the
    // lambda stays valid after this function returns.
    parts.importScreen = [&context](const QString& initialText) -> QWidget* {
        return new ImportScreen(context, initialText);
    };
    // Accepting a text takes a full parse, whose result is dropped.
    parts.acceptsImportText = [](const QString& text) { return TextFormatDetector::parse(text).has_value(); };
    parts.qrShareScreen = [&context](const SavedGame& game) -> QWidget* { return new QrShareScreen(context, game); };
    importHooks().openGame = [](AppContext& ctx, const SavedGame& game) { return ctx.album().open(game); };
    importHooks().thumbnail = [](AppContext& ctx, const SavedGame& game) -> QWidget* {
        auto* view = new CachedThumbnail(ctx.thumbnails(), game);
        // A fixed size keeps layouts from stretching or squeezing the picture.
        view->setFixedSize(140, 140);
        return view;
    };

    // The photo crop screen and the grid editor, opened from the import screen;
    // they hand the scan picture and the editor's grid text to the live game
    // for bug reports.
    ImportHooks& hooks = importHooks();
    hooks.gridCropScreen = [](AppContext& c, const QByteArray& bytes) -> QWidget* {
        return new GridCropScreen(c, bytes, &c.engine());
    };
    hooks.editorScreen = [](AppContext& c, const EditorRequest& request) -> QWidget* {
        // The request is only borrowed, so its fields are copied into inputs of their own, which
        // are then moved into the editor.
        EditorInputs in;
        in.clues = request.clues;
        in.adjType = request.adjType;
        in.origin = request.origin;
        in.sourceText = request.sourceText;
        // Without groups in the request, in.groups keeps its default, so the editor can tell
        // missing groups from given ones.
        if (request.groups) in.groups = std::vector<int>(request.groups->begin(), request.groups->end());
        return new EditorScreen(c, std::move(in), &c.engine());
    };
}

/*
 * Runs one add at a time: addToAlbum picks the queue or the dialog by the manual generation
 * setting and waits for a game or an error. The outcome goes to finish, which saves the game, sets
 * the cover and then scrolls or shows a message. The sources are static slots filled elsewhere,
 * and an empty one yields an error result. Callbacks hold guarded pointers because the flow and
 * its host may be destroyed while a future is pending.
 */
#include "screens/album/AlbumAddFlow.h"

#include <QCoreApplication>
#include <QPromise>
#include <QUuid>
#include <QWidget>

#include "game/PuzzleEngine.h"
#include "l10n/AppLocalizations.h"
#include "services/AppContext.h"
#include "util/ErrorLog.h"
#include "services/FailureMessage.h"
#include "services/PuzzleLabels.h"
#include "storage/AppSettings.h"
#include "storage/SavedGameStore.h"
#include "widgets/MessageHost.h"

namespace {
constexpr int kTellMs = 6000;

// Runs fn with the future's value once it is there (at once when it is).
template <typename T, typename F>
void whenReady(QObject* context, QFuture<T> future, F fn) {
    if (future.isFinished()) {
        fn(future.result());
        return;
    }
    future.then(context, [fn](const T& value) { fn(value); });
}
}  // namespace

// Returns a reference so that assigning to the result installs the source. The static starts
// empty; the next two functions work the same way.
AlbumAddFlow::QueueSource& AlbumAddFlow::queueSource() {
    static QueueSource source;
    return source;
}

AlbumAddFlow::DialogSource& AlbumAddFlow::generateFromDialog() {
    static DialogSource source;
    return source;
}

std::function<QFuture<bool>(QWidget*, AppContext&, PuzzleEngine&)>& AlbumAddFlow::showDialog() {
    static std::function<QFuture<bool>(QWidget*, AppContext&, PuzzleEngine&)> show;
    return show;
}

AlbumAddFlow::AlbumAddFlow(AppContext& context, QWidget* host, SudokuMapType mapType, SudokuAdjType adjType,
                           SudokuDifficulty difficulty)
    : QObject(host), _context(context), _host(host), _mapType(mapType), _adjType(adjType), _difficulty(difficulty) {}

bool AlbumAddFlow::hostShown() const { return _host && _host->isVisible(); }

QFuture<void> AlbumAddFlow::addToAlbum() {
    if (_adding) return QtFuture::makeReadyFuture();
    _adding = true;
    emit changed();
    // Shared because the lambda below is copied, while a QPromise can only be moved.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> out = done->future();
    QFuture<AddedGame> source = _context.settings().manualGeneration() ? fromDialog() : fromQueue();
    // The flow may be gone by the time the game arrives: the store still gets it.
    QPointer<AlbumAddFlow> self(this);
    AppContext* context = &_context;
    // Ends the add. A live flow handles the outcome itself; without one the game is still saved
    // and made the cover. The promise is finished either way, so the caller's future completes.
    const auto land = [self, context, done](const AddedGame& added) {
        if (self) {
            self->finish(added);
        } else if (added.game) {
            const StoreResult saved = context->savedGameStore().save(*added.game);
            if (saved.ok())
                context->savedGameStore().setExemplar(added.game->mapType, added.game->adjType,
                                                      added.game->difficulty, added.game->uuid);
            else
                ErrorLog::instance().add(saved.error, {}, QStringLiteral("add game"));
        }
        done->finish();
    };
    // A result that is already there, such as the error for a missing queue source, is handled
    // before this function returns.
    if (source.isFinished()) {
        land(source.result());
    } else {
        // The application object is the context on purpose: tied to the flow, the continuation
        // would be dropped with it and the game lost.
        source.then(QCoreApplication::instance(), land);
    }
    return out;
}

void AlbumAddFlow::finish(const AddedGame& added) {
    const AppLocalizations& l10n = _context.texts();
    // An outcome with neither error nor game passes both branches, shows nothing and only resets
    // the state below.
    if (!added.error.isEmpty()) {
        ErrorLog::instance().add(added.error, {}, QStringLiteral("add game"));
        tell(l10n.gameListAddFailed(failureMessage(l10n, FailureKind::other)));
    } else if (added.game) {
        const SavedGame& game = *added.game;
        SavedGameStore& store = _context.savedGameStore();
        const StoreResult saved = store.save(game);
        if (!saved.ok()) {
            ErrorLog::instance().add(saved.error, {}, QStringLiteral("add game"));
            tell(l10n.gameListAddFailed(storageFailureMessage(l10n, saved.error)));
        } else {
            // Done only after a successful save, so the cover does not point to a game that was
            // not stored.
            store.setExemplar(game.mapType, game.adjType, game.difficulty, game.uuid);
            // One differing choice is enough: if this section is easy and the new game is hard,
            // the message names the other album and no scrolling happens.
            if (game.mapType != _mapType || game.adjType != _adjType || game.difficulty != _difficulty) {
                const QString album = l10n.albumSectionTitle(localizedVariant(l10n, game.mapType, game.adjType),
                                                             difficultyLabel(l10n, game.difficulty));
                tell(l10n.gameListAddedElsewhere(album));
            } else if (hostShown() && scrollTo) {
                scrollTo(game.uuid);
            }
        }
    }
    // The host is the flow's parent, so once it is gone the flow is ending too and there is no
    // state left to announce.
    if (_host) {
        _adding = false;
        emit changed();
    }
}

void AlbumAddFlow::tell(const QString& text) {
    // A hidden host shows no message; finish has logged any failure before it calls this.
    if (!hostShown()) return;
    if (MessageHost* host = MessageHost::of(_host)) host->show(text, kTellMs, MessageHost::Style::info);
}

QFuture<AddedGame> AlbumAddFlow::fromQueue() {
    const QueueSource& source = queueSource();
    if (!source) return QtFuture::makeReadyFuture(AddedGame{std::nullopt, QStringLiteral("no puzzle queue in this build")});
    QPointer<AlbumAddFlow> self(this);
    // The first callback ends the wait once the flow is gone or its host is no longer visible.
    return source(
        _context, _mapType, _adjType, _difficulty, [self] { return self && self->hostShown(); },
        [self](bool waiting) {
            // Repeated calls with the same value are dropped, so changed is emitted only when the
            // waiting state really switches.
            if (!self || !self->_host || self->_waiting == waiting) return;
            self->_waiting = waiting;
            emit self->changed();
        });
}

QFuture<AddedGame> AlbumAddFlow::fromDialog() {
    const DialogSource& source = generateFromDialog();
    if (!source || !showDialog())
        return QtFuture::makeReadyFuture(AddedGame{std::nullopt, QStringLiteral("no new-game dialog in this build")});
    QPointer<QWidget> host = _host;
    AppContext* context = &_context;
    // The dialog may be asked for after the host has closed; the guarded copy then makes this
    // answer false without showing anything.
    const GenerateInto generate = [host, context](PuzzleEngine& engine) -> QFuture<bool> {
        if (!host) return QtFuture::makeReadyFuture(false);
        return showDialog()(host, *context, engine);
    };
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QFuture<std::optional<SavedGame>> made = source(generate, _mapType, _adjType, _difficulty, uuid);
    auto promise = std::make_shared<QPromise<AddedGame>>();
    promise->start();
    QFuture<AddedGame> out = promise->future();
    whenReady(QCoreApplication::instance(), made, [promise](const std::optional<SavedGame>& game) {
        // If the source made no game, the error stays empty, which finish treats as nothing to
        // tell.
        promise->addResult(AddedGame{game, {}});
        promise->finish();
    });
    return out;
}

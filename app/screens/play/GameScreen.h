// The play screen: the app bar, and a body that is the generating view, the
// empty view or the game body. It runs the play clock, saves the game when
// the app goes to the background, hands the album session its settle step,
// leaves the game through the session, applies hints, and carries out the
// animated automatic-answer cascade and the win animation.
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <deque>
#include <functional>
#include <optional>

#include "storage/SavedGame.h"
#include "widgets/PageStack.h"

class AppBar;
class AppContext;
class GameBody;
class PuzzleEngine;
class PuzzleFFI;
class QTimer;
class QVariantAnimation;

// What the play screen needs of the album session: its settle slot (called
// before the open game is written back) and leaving the open game.
class PlaySession {
public:
    virtual ~PlaySession() = default;
    // The settle step and a token naming who installed it (none clears it).
    virtual void setSettle(std::function<void()> settle, const void* owner) = 0;
    virtual const void* settleOwner() const = 0;
    // Settles, writes the game back and closes it; the game page goes with it.
    virtual void leave() = 0;
};

// The win sound, replaceable (tests).
extern std::function<void(bool clean)> playWinSound;

class GameScreen : public QWidget, public BackHandler {
    Q_OBJECT
public:
    static constexpr int kWinMs = 3200;

    // session: on the phone, the album session; none in split view, where
    // splitViewSession gives it.
    GameScreen(AppContext& app, PuzzleEngine& engine, std::optional<QString> heroTag, std::optional<SavedGame> game,
               std::function<void(const SavedGame&)> onAdopt, PlaySession* session, PlaySession* splitViewSession = nullptr,
               QWidget* parent = nullptr);
    ~GameScreen() override;

    const std::optional<SavedGame>& currentGame() const { return _current; }
    bool settled() const { return _settled; }
    bool cascadeRunning() const { return _cascadeRunning; }
    bool winRunning() const;
    bool winShown() const { return _winShown; }
    GameBody* body() const { return _body; }
    AppBar* appBar() const { return _bar; }
    QString titleText() const;

    void settle();
    void leaveGame();
    // Saves the live game as the current game, on disk before it returns
    // (leaving, quitting, a signal). A record the store refuses is logged and
    // told once until a save succeeds again; a failed write the store keeps
    // and retries, and tells itself.
    void autosave();
    // How long after a move the game is saved while playing: a crash or a
    // kill costs at most this much play.
    static constexpr int kAutosaveMs = 2000;
    bool autosavePending() const;
    void applyHint();
    void cancelWinAnimation();
    // The user's back action: on the phone the screen is not popped directly
    // but leaves the game; in split view nothing stops the pop.
    bool handleBack() override;

    // Screens of other parts, reached from here when they exist.
    std::function<void(QWidget* over)> newGameDialog;
    std::function<void(const SavedGame& game)> shareGame;
    std::function<void(int mapType)> helpScreen;
    // Builds the app bar again from the hooks above: call after setting them.
    void hooksSet() { buildBar(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    void redraw();
    void buildBar();
    void buildBody();
    void tick();
    void startAutoAnswerCascade();
    void driveNextAutoAnswer(int ms);
    void finishAutoAnswerCascade();
    void cancelAutoAnswerCascade();
    void flushDeferredCell();
    void startWinAnimation();
    void onWinTick(double v);
    void endWinAnimation();
    void afterFrame(std::function<void()> fn);
    PlaySession* albumSession() const { return _splitSession ? _splitSession : _session; }

    AppContext& _app;
    QPointer<PuzzleEngine> _engine;
    std::optional<QString> _heroTag;
    std::function<void(const SavedGame&)> _onAdopt;
    PlaySession* _session;
    PlaySession* _splitSession;
    std::optional<SavedGame> _current;
    bool _saving = false;
    bool _saveFailureTold = false;
    QTimer* _autosaveTimer = nullptr;
    // What the last save wrote, so that a tick of the clock alone writes nothing.
    QByteArray _savedBytes;
    qsizetype _savedUndo = -1;
    qsizetype _savedRedo = -1;
    void autosaveIfChanged();
    // now: written before returning; else handed to the store's writer.
    void save(bool now);
    bool _settled = false;
    bool _disposing = false;
    QTimer* _clock;
    QVariantAnimation* _win;
    std::optional<std::array<int, 9>> _savedColors;
    bool _winShown = false;
    std::deque<int> _queue;
    QTimer* _cascadeTimer;
    bool _cascadeRunning = false;
    std::optional<int> _deferredCell;
    const PuzzleFFI* _deferredPuzzle = nullptr;
    AppBar* _bar = nullptr;
    QWidget* _bodyHolder = nullptr;
    GameBody* _body = nullptr;
    int _bodyKind = -1;
    QPointer<QWidget> _watchedWindow;
};

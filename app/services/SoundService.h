// The app's three short sounds: the win ("sounds/applause.wav" for a clean
// win, "sounds/tada.wav" otherwise) and the check key's tock. The audio probe
// runs once, when the first player is wanted; without audio every call does
// nothing and one "audio" entry goes to the error log.
#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The operations the service needs of an audio player; assets are paths
// below the app's assets ("sounds/tock.wav").
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void setVolume(double volume) = 0;
    virtual void setSource(const QString& asset) = 0;
    virtual void play(const QString& asset) = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
};

class SoundService : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<QFuture<bool>()>;
    using PlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

    static SoundService& instance();
    // Starts the service afresh with another probe and player (tests; CI has
    // no audio device). Empty functions restore the real ones.
    static void replaceForTests(Probe probe, PlayerFactory factory);

    static QString winAsset(bool clean);
    static inline const QString kTock = QStringLiteral("sounds/tock.wav");

    void preloadWin(bool clean);
    void playWin(bool clean);
    void preloadTock();
    void playTock();

    const std::optional<QString>& preparedWinAsset() const { return _prepared; }

private:
    SoundService(Probe probe, PlayerFactory factory);
    enum class Kind { win, tock };
    // Runs fn with the player of that kind once the probe has answered; not
    // at all without audio.
    void withPlayer(Kind kind, std::function<void(SoundPlayer&)> fn);

    Probe _probe;
    PlayerFactory _factory;
    std::optional<QFuture<bool>> _audioOk;
    std::unique_ptr<SoundPlayer> _win;
    std::unique_ptr<SoundPlayer> _tock;
    std::optional<QString> _prepared;
    bool _tockPreloaded = false;
};

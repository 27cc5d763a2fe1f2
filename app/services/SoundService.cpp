/*
 * Plays short sounds through two players, one for wins and one for the tock, each created when
 * first needed. Public calls hand their work to withPlayer, which starts the probe once and
 * applies the work only if audio is available. Preloading a win records its asset, and playWin
 * uses that record to decide between starting the loaded source and loading afresh. The service
 * lives in one slot that is emptied when the application ends or when tests replace it.
 */
#include "services/SoundService.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDebug>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <exception>

#include "platform/AudioProbe.h"
#include "util/ErrorLog.h"

namespace {

class MediaSoundPlayer : public SoundPlayer {
public:
    MediaSoundPlayer() { _player.setAudioOutput(&_output); }
    // The media backend tears its pipeline down while the player still
    // exists: left to the destructor, the decoder's pads are removed from a
    // player half destroyed, and its handler crashes (seen at exit).
    ~MediaSoundPlayer() override {
        _player.stop();
        _player.setSource(QUrl());
    }
    void setVolume(double volume) override { _output.setVolume(static_cast<float>(volume)); }
    void setSource(const QString& asset) override {
        // "sounds/tock.wav" becomes "qrc:/assets/sounds/tock.wav".
        _player.setSource(QUrl(QStringLiteral("qrc:/assets/") + asset));
    }
    void play(const QString& asset) override {
        setSource(asset);
        _player.play();
    }
    void resume() override { _player.play(); }
    void stop() override { _player.stop(); }

private:
    // Declared before the player so that it is destroyed after it, since the player refers to this
    // output.
    QAudioOutput _output;
    QMediaPlayer _player;
};

std::unique_ptr<SoundService>& slot() {
    static std::unique_ptr<SoundService> s;
    return s;
}

// Overrides set by replaceForTests; instance() reads them only when it creates a service, and
// empty ones select the real probe and player.
SoundService::Probe g_probe;
SoundService::PlayerFactory g_factory;

// The players are media objects of the application: they go while it still
// exists, not among the process's last destructors, where the media backend
// has already been torn down (a crash at exit).
void releaseAtAppEnd() { slot().reset(); }

}  // namespace

SoundService::SoundService(Probe probe, PlayerFactory factory) : _probe(std::move(probe)), _factory(std::move(factory)) {}

SoundService& SoundService::instance() {
    auto& s = slot();
    if (!s) {
        Probe probe = g_probe ? g_probe : Probe([] { return audioOutputAvailable(); });
        PlayerFactory factory =
            g_factory ? g_factory : PlayerFactory([] { return std::make_unique<MediaSoundPlayer>(); });
        s.reset(new SoundService(std::move(probe), std::move(factory)));
        static bool releasedWithApp = false;
        // The routine is registered once, however often tests recreate the service. If no
        // application object exists yet, the next creation tries again.
        if (!releasedWithApp && QCoreApplication::instance()) {
            qAddPostRoutine(releaseAtAppEnd);
            releasedWithApp = true;
        }
    }
    return *s;
}

void SoundService::replaceForTests(Probe probe, PlayerFactory factory) {
    g_probe = std::move(probe);
    g_factory = std::move(factory);
    // Destroys the current service, so references taken from instance() earlier must not be used
    // after this.
    slot().reset();
}

QString SoundService::winAsset(bool clean) {
    return clean ? QStringLiteral("sounds/applause.wav") : QStringLiteral("sounds/tada.wav");
}

void SoundService::withPlayer(Kind kind, std::function<void(SoundPlayer&)> fn) {
    // The stored future keeps the probe's answer, so later calls reuse it and the log entry for
    // absent audio is written once per service.
    if (!_audioOk) {
        _audioOk = _probe().then(this, [](bool ok) {
            if (!ok)
                ErrorLog::instance().add(
                    QStringLiteral("GStreamer playbin not found (install gst-plugins-base); sounds off"), std::nullopt,
                    QStringLiteral("audio"));
            return ok;
        });
    }
    auto run = [this, kind, fn](bool ok) {
        if (!ok) return;
        auto& player = kind == Kind::win ? _win : _tock;
        // A factory that returns null leaves the slot empty; this request is dropped and the next
        // one asks the factory again.
        if (!player) player = _factory();
        if (!player) return;
        try {
            fn(*player);
        } catch (const std::exception& e) {
            ErrorLog::instance().add(e, std::nullopt, QStringLiteral("async"));
        }
    };
    // Once the answer is known, the work runs before withPlayer returns.
    if (_audioOk->isFinished()) {
        run(_audioOk->result());
        return;
    }
    _audioOk->then(this, run);
}

void SoundService::preloadWin(bool clean) {
    const QString asset = winAsset(clean);
    if (_prepared == asset) return;
    // Recorded before the player is reached, so asking for the same asset again meanwhile does
    // nothing.
    _prepared = asset;
    withPlayer(Kind::win, [this, asset](SoundPlayer& player) {
        try {
            player.setSource(asset);
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("SoundService.preloadWin: ") + QString::fromUtf8(e.what());
            // Another asset may have been requested since, and its record must survive. Caught
            // here, the error goes to the debug output and not to withPlayer's log entry.
            if (_prepared == asset) _prepared.reset();
        }
    });
}

void SoundService::playWin(bool clean) {
    const QString asset = winAsset(clean);
    withPlayer(Kind::win, [this, asset](SoundPlayer& player) {
        player.setVolume(1.0);
        // With applause prepared, a clean win only has to start the player; with tada prepared, it
        // has to stop and load applause. The record is cleared either way, so it serves one win.
        if (_prepared == asset) {
            _prepared.reset();
            player.resume();
        } else {
            _prepared.reset();
            player.stop();
            player.play(asset);
        }
    });
}

void SoundService::preloadTock() {
    if (_tockPreloaded) return;
    _tockPreloaded = true;
    withPlayer(Kind::tock, [this](SoundPlayer& player) {
        // The first tock is played silently to warm up the player; after 50 ms it is stopped and
        // full volume restored. The service is the timer's context, so destroying it cancels the
        // callback.
        player.setVolume(0.0);
        player.play(kTock);
        QTimer::singleShot(50, this, [this] {
            if (!_tock) return;
            _tock->stop();
            _tock->setVolume(1.0);
        });
    });
}

void SoundService::playTock() {
    withPlayer(Kind::tock, [](SoundPlayer& player) {
        // Stopping first makes a repeated press start the sound over.
        player.stop();
        player.play(kTock);
    });
}

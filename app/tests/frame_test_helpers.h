// Shared pieces of the frame tests: an album position that follows the album
// session's rules for the calls the frame makes, and waiting on the event loop.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>

#include "storage/AlbumNavigation.h"

// Runs the event loop until `done` holds or `ms` pass; returns `done()`.
inline bool spinUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A plain picture of this size, encoded as a file of that format would hold it.
inline QByteArray encodedPicture(QSize size, const char* format = "PNG", QColor fill = Qt::white) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

class TestAlbum : public AlbumNavigation {
public:
    AlbumPath path() const override { return _path; }
    std::optional<QString> scrollTo() const override { return _scrollTo; }
    std::optional<QString> openGameUuid() const override { return _open; }
    int generation() const override { return _generation; }
    void goTo(const AlbumPath& path, const std::optional<QString>& scrollTo = std::nullopt) override {
        calls << QStringLiteral("goTo ") + path.toString();
        if (path == _path && scrollTo == _scrollTo) return;
        _path = path;
        _scrollTo = scrollTo;
        emit changed();
    }
    void removed(AlbumLevel level) override {
        calls << QStringLiteral("removed ") + name(level);
        if (level == AlbumLevel::home || static_cast<int>(_path.level()) < static_cast<int>(level)) return;
        _path = _path.upTo(static_cast<AlbumLevel>(static_cast<int>(level) - 1));
        if (!_path.difficulty) _scrollTo.reset();
        emit changed();
    }
    void dropSlide() override {
        calls << QStringLiteral("dropSlide");
        if (!_path.slide) return;
        _scrollTo = _path.slide;
        _path = _path.upTo(AlbumLevel::difficulty);
    }
    void alignToGame() override {
        calls << QStringLiteral("alignToGame");
        if (_open) _path = openGamePath.withSlide(*_open);
    }
    void leave() override {
        calls << QStringLiteral("leave");
        if (!_open) return;
        _open.reset();
        ++_generation;
        emit changed();
    }

    // Test controls.
    void openGame(const QString& uuid, const AlbumPath& sectionOfGame) {
        _open = uuid;
        openGamePath = sectionOfGame;
        ++_generation;
        emit changed();
    }
    void setPathQuietly(const AlbumPath& path) { _path = path; }

    QStringList calls;
    AlbumPath openGamePath;

private:
    AlbumPath _path;
    std::optional<QString> _scrollTo;
    std::optional<QString> _open;
    int _generation = 0;
};

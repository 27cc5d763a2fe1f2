// Shared pieces of the storage tests: a temporary documents folder, games
// made in the app, and waiting for a store's future on the UI thread.
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QTemporaryDir>

#include "storage/DataPaths.h"
#include "storage/SavedGame.h"

// Runs the event loop until the future is done: a store's load finishes on
// the UI thread, so blocking on it would never return.
template <typename T>
T waitFor(QFuture<T> future) {
    while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.result();
}

// Points the documents folder at a fresh temporary folder for its lifetime.
class TempDocuments {
public:
    TempDocuments() { DataPaths::setDocumentsDirOverride(_dir.path()); }
    ~TempDocuments() { DataPaths::setDocumentsDirOverride({}); }
    QString documents() const { return _dir.path(); }
    QString data() const { return _dir.path() + QStringLiteral("/MorvikGames"); }
    QString file(const QString& name) const { return data() + u'/' + name; }
    void write(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(data());
        QFile f(file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // A file written by an earlier run: its time an hour back.
    void writeOld(const QString& name, const QByteArray& bytes) const {
        write(name, bytes);
        QFile f(file(name));
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    QByteArray read(const QString& name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir _dir;
};

inline SavedGame makeGame(const QString& uuid, const QString& created = QStringLiteral("2026-01-01T10:00:00"),
                          SudokuMapType mapType = SudokuMapType::square,
                          SudokuAdjType adjType = SudokuAdjType::normal,
                          SudokuDifficulty difficulty = SudokuDifficulty::moderate) {
    SavedGame g;
    g.uuid = uuid;
    g.created = *Timestamp::parseIso(created);
    g.mapType = mapType;
    g.adjType = adjType;
    g.difficulty = difficulty;
    g.puzzleBytes = QByteArray(5184, '\x01');
    g.colorMap = {0, 1, 2, 3, 0, 1, 2, 3, 0};
    return g;
}

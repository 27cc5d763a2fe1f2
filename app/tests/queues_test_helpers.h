// Shared pieces of the queue tests: debug-line capture, ready puzzles from
// the shipped asset, and running the event loop until something holds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QtEndian>

#include <atomic>
#include <functional>
#include <mutex>

#include "puzzle/QueueData.h"
#include "storage/QueueEntry.h"

// Collects debug lines (from any thread) while it lives.
class QueueLogCapture {
public:
    QueueLogCapture() {
        current() = this;
        _previous = qInstallMessageHandler(&QueueLogCapture::handler);
    }
    ~QueueLogCapture() {
        qInstallMessageHandler(_previous);
        current() = nullptr;
    }
    QStringList lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    int count(const QString& line) const { return static_cast<int>(lines().count(line)); }
    bool contains(const QString& line) const { return lines().contains(line); }
    QStringList matching(const QString& prefix) const {
        QStringList out;
        for (const QString& l : lines())
            if (l.startsWith(prefix)) out.append(l);
        return out;
    }

private:
    static std::atomic<QueueLogCapture*>& current() {
        static std::atomic<QueueLogCapture*> c{nullptr};
        return c;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text) {
        if (QueueLogCapture* c = current()) {
            std::lock_guard lock(c->_mutex);
            c->_lines.append(text);
        }
    }
    mutable std::mutex _mutex;
    QStringList _lines;
    QtMessageHandler _previous = nullptr;
};

// Runs the event loop until pred holds or the time is up.
inline bool spinUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void spinFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The shipped asset's games as queue entries, in asset order.
inline QList<PuzzleQueueEntry> assetEntries() {
    QFile f(QStringLiteral(":/assets/queues/queues.z"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray framed(4, '\0');
    qToBigEndian<quint32>(8u << 20, framed.data());
    const QByteArray data = qUncompress(framed + f.readAll());
    QList<PuzzleQueueEntry> out;
    SudokuQueueHandle q = sudokuQueueLoad(data);
    if (!q) return out;
    const int n = sudokuQueueGameCount(q).value_or(0);
    for (int i = 0; i < n; ++i) {
        const auto g = sudokuQueueGetGame(q, i);
        if (!g) continue;
        PuzzleQueueEntry e;
        e.puzzleBytes = g->puzzleBytes;
        for (int c : g->colorMap) e.colorMap.append(c);
        e.mapType = static_cast<SudokuMapType>(g->mapType);
        e.adjType = static_cast<SudokuAdjType>(g->adjType);
        e.difficulty = static_cast<SudokuDifficulty>(g->difficulty);
        out.append(e);
    }
    sudokuQueueFree(q);
    return out;
}

// The first asset entry of a kind.
inline PuzzleQueueEntry assetEntryOf(const PuzzleKind& kind) {
    for (const PuzzleQueueEntry& e : assetEntries())
        if (e.kind() == kind) return e;
    return {};
}

// Shared pieces of the play-screen tests: a temporary documents folder, a
// live game loaded from the 17-clue fixture, jigsaw regions, hand-made hints
// and the screenshot folder.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

#include "game_test_helpers.h"
#include "hints/Hint.h"
#include "storage/DataPaths.h"

namespace playtest {

// The folder sits beside the executable's own directory, so the working directory doesn't matter;
// mkpath also succeeds when it already exists.
inline QString screenshotDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Renders the widget without needing it on screen and returns the same image for pixel checks. A
// repeated name overwrites the earlier PNG.
inline QImage shoot(QWidget& w, const QString& name) {
    QImage img = w.grab().toImage();
    img.save(screenshotDir() + u'/' + name + QStringLiteral(".png"));
    return img;
}

// Runs the event loop so timers and animations advance while polling; done is called repeatedly,
// so it must tolerate that.
inline bool spin(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more, so a condition met during the last round of events counts even when the
    // time is up.
    return done();
}

// Keeps delivering events, unlike a sleep, which would freeze a running flip.
inline void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Box regions with cells traded across box edges: a jigsaw-looking map.
inline std::array<int, 81> jigsawRegions() {
    auto g = boxRegions();
    auto swap = [&](int a, int b) { std::swap(g[static_cast<size_t>(a)], g[static_cast<size_t>(b)]); };
    swap(20, 21);  // r3c3 <-> r3c4
    swap(2, 30);   // r1c3 <-> r4c4... keeps nine per region
    swap(50, 51);
    swap(60, 33);
    swap(70, 43);
    swap(8, 27);
    return g;
}

// Sets the kind before loading; the result is the engine's load result, so callers can assert it.
// Empty colors means the default nine-entry list.
inline bool loadKind(PuzzleEngine& engine, SudokuMapType map, SudokuAdjType adj, const std::vector<int>& colors = {}) {
    engine.setMapType(map);
    engine.setAdjType(adj);
    engine.setDifficulty(SudokuDifficulty::easy);
    const auto regions = map == SudokuMapType::irregular ? jigsawRegions() : boxRegions();
    return engine.loadFromBytes(makePuzzleBytes(kSeventeenClues, &regions, kSeventeenSolution),
                                colors.empty() ? std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0} : colors);
}

// Cells count from 0 along the rows, so erase(10, 4) is digit 4 at r2c2.
inline HintStepPtr erase(int cell, int digit, std::vector<HintCandidate> causes = {}) {
    auto s = std::make_shared<HintStep>();
    s->target = {cell, digit};
    s->causes = std::move(causes);
    return s;
}

// Digit 0 gives the wrong-digit hint; 4 gives the erased-candidate hint for 4.
inline HintPtr mistakeHint(int cell, int digit) {
    auto m = std::make_shared<HintMistake>();
    m->cell = cell;
    m->digit = digit;
    auto h = std::make_shared<Hint>();
    h->mistake = m;
    return h;
}

// Takes its own copy, so one technique can build several hints.
inline HintPtr techniqueHint(HintTechnique t) {
    auto h = std::make_shared<Hint>();
    h->technique = std::make_shared<HintTechnique>(std::move(t));
    return h;
}

}  // namespace playtest

// The play grid at tablet size (1280 x 800 landscape: a 704 px board): one
// full repaint of all layers and cells, and a rebuild on an engine
// notification (the selection moves, all 81 cells take new fields and the
// changed ones repaint). Prints median, p95 and max in milliseconds.
//
//   bench_play_grid [rounds (default 300)]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "../../app/tests/puzzle_bytes_fixture.h"
#include "game/PuzzleEngine.h"
#include "hints/Hint.h"
#include "services/GroupMapInstaller.h"
#include "storage/AppSettings.h"
#include "widgets/PuzzleGrid.h"

namespace {

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * double(ms.size())))]; };
    std::printf("%-52s n=%4zu  median %7.3f ms  p95 %7.3f ms  max %7.3f ms\n", what, ms.size(), at(0.5), at(0.95),
                ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
    if (!groupmaps::setGroupMapsDir(QStringLiteral(GROUP_MAPS_ASSET_DIR))) {
        std::fprintf(stderr, "the engine library could not be loaded\n");
        return 1;
    }
    PuzzleEngine engine;
    engine.setMapType(SudokuMapType::square);
    engine.setAdjType(SudokuAdjType::xSudoku);
    if (!engine.loadFromBytes(makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution), {0, 1, 2, 3, 0, 1, 2, 3, 0})) {
        std::fprintf(stderr, "the fixture did not load\n");
        return 1;
    }
    engine.toggleDigitAssistant();
    AppSettings settings;
    settings.markLoaded();
    PuzzleGrid grid(&engine, nullptr);
    grid.resize(704, 704);
    grid.show();
    QImage target(grid.size(), QImage::Format_ARGB32_Premultiplied);

    std::vector<double> full, rebuild;
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        QPainter p(&target);
        grid.render(&p);
        p.end();
        full.push_back(t.nsecsElapsed() / 1e6);
    }
    // A rebuild: a new selection notifies, the grid hands out new fields, and
    // the repaint that follows draws what changed.
    for (int i = 0; i < rounds; ++i) {
        const int cell = (i * 7) % 81;
        t.start();
        engine.selectCell(cell);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        rebuild.push_back(t.nsecsElapsed() / 1e6);
    }
    report("full repaint (704 px board, X bands, pencil marks)", full);
    report("rebuild on notification + repaint of changed cells", rebuild);
    return 0;
}

// Latency of the live game's hint request and of cancelling a generation.
// Prints median, 95th percentile and maximum in milliseconds.
//
//   bench_game_latency [max harvests per kind (default 6)] [cancel runs (default 8)]
//
// Puzzles come from generation batches of each kind; batches are made until
// every level has a puzzle of that kind or the harvest limit is reached.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "game/PuzzleEngine.h"
#include "hints/Hint.h"
#include "puzzle/PuzzleFFI.h"
#include "services/GroupMapInstaller.h"

namespace {

// Polls in event loop turns of up to about 1 ms, so results delivered through this thread can
// still arrive. False means the time ran out: the work goes on, and result() would then block.
template <typename T>
bool wait(const QFuture<T>& future, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!future.isFinished() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return future.isFinished();
}

void report(const char* what, std::vector<double> ms) {
    // Without this exit, size() - 1 below would wrap around and back() would read an element that
    // does not exist.
    if (ms.empty()) {
        std::printf("%-44s no samples\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    // The index is q times the count, rounded down and capped at the last element. Ten samples
    // give index 5 for the median and 9 for p95, which is then also the maximum.
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * double(ms.size())))]; };
    std::printf("%-44s n=%5zu  median %7.3f ms  p95 %7.3f ms  max %8.3f ms\n", what, ms.size(), at(0.5), at(0.95),
                ms.back());
}

struct Kind {
    SudokuMapType map;
    SudokuAdjType adj;
    const char* name;
};
const Kind kKinds[] = {{SudokuMapType::square, SudokuAdjType::normal, "square"},
                       {SudokuMapType::square, SudokuAdjType::xSudoku, "square X"},
                       {SudokuMapType::irregular, SudokuAdjType::normal, "irregular"},
                       {SudokuMapType::irregular, SudokuAdjType::xSudoku, "irregular X"}};

// Plays one puzzle through by its hints, timing every request.
void playByHints(PuzzleEngine& engine, bool assistant, std::vector<double>& samples) {
    // This is a toggle, not a setter, so each call needs a newly made engine, as main supplies.
    if (assistant) engine.toggleDigitAssistant();
    // Finished before the first request, so that this preparation stays out of the samples.
    if (!wait(engine.prepareClassification(), 60000)) return;
    // The cap bounds a play-through in which hints keep coming without solving the board;
    // elimination hints use up moves too.
    for (int move = 0; move < 120 && !engine.solved(); ++move) {
        QElapsedTimer t;
        t.start();
        auto future = engine.requestHint();
        if (!wait(future, 60000)) return;
        // Taken before the hint is read and applied, so a sample covers the request and the
        // polling until it finished.
        samples.push_back(double(t.nsecsElapsed()) / 1e6);
        const auto hint = future.result();
        if (!hint || !hint->technique) return;  // no hint, or a mistake (none are made here)
        const HintTechnique& t2 = *hint->technique;
        // A hint with a target places a digit; one without only rules out candidates.
        if (t2.target) {
            const auto c = engine.cell(t2.target->cell);
            if (c && c->small) engine.toggleSmallMode(t2.target->cell);
            engine.setUserAnswer(t2.target->cell, t2.target->digit);
        } else {
            std::vector<int> codes;
            for (const auto& step : t2.steps) {
                const auto c = engine.cell(step->target.cell);
                // The call flips a bit, so it is made only where the mark is present. For digit 3
                // the mask is 8.
                if (assistant && c && c->small && (c->marks & (1 << step->target.digit)))
                    engine.toggleElimBit(step->target.cell, step->target.digit);
                // Cell and digit share one number: cell 5 with digit 7 gives 87. Digits stay below
                // 16, so pairs cannot collide.
                codes.push_back(step->target.cell * 16 + step->target.digit);
            }
            engine.commitEliminations(codes);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1.
    const int harvests = argc > 1 ? std::max(1, atoi(argv[1])) : 6;
    const int cancelRuns = argc > 2 ? std::max(1, atoi(argv[2])) : 8;
    if (!groupmaps::setGroupMapsDir(QStringLiteral(GROUP_MAPS_ASSET_DIR))) {
        std::fprintf(stderr, "the engine library could not be loaded\n");
        return 1;
    }

    // requestHint over play-throughs of harvested puzzles of every kind.
    std::vector<double> off, on;
    int puzzles = 0;
    for (const Kind& kind : kKinds) {
        std::array<int, 10> perLevel{};
        // Stops early once no level is left at zero, even if some hold just one puzzle.
        for (int h = 0; h < harvests && std::count(perLevel.begin(), perLevel.end(), 0) > 0; ++h) {
            PuzzleFFI scratch;
            // Rounds pass 1000, 1017, 1034 and so on, the same values for each kind and on every
            // run.
            const auto batch = scratch.harvestInto(kind.map, kind.adj, 1000u + 17u * h);
            for (const HarvestedPuzzle& p : batch) {
                // The range test must come first, as bucket then indexes the ten counters. Two
                // puzzles per level are enough.
                if (p.bucket < 0 || p.bucket > 9 || perLevel[static_cast<size_t>(p.bucket)] >= 2) continue;
                ++perLevel[static_cast<size_t>(p.bucket)];
                // Both settings play the same puzzle, each on its own engine, so no answers or
                // marks carry over.
                for (bool assistant : {false, true}) {
                    PuzzleEngine engine;
                    engine.setMapType(kind.map);
                    engine.setAdjType(kind.adj);
                    engine.setDifficulty(static_cast<SudokuDifficulty>(p.bucket));
                    if (!engine.loadFromBytes(p.puzzleBytes, {p.colorMap.begin(), p.colorMap.end()})) continue;
                    playByHints(engine, assistant, assistant ? on : off);
                }
                ++puzzles;
            }
        }
        std::printf("%-12s puzzles per level 0..9:", kind.name);
        for (int n : perLevel) std::printf(" %d", n);
        std::printf("\n");
    }
    std::printf("requestHint over %d puzzles of all four kinds (levels as harvested)\n", puzzles);
    report("requestHint, digit assistant off", off);
    report("requestHint, digit assistant on", on);

    // Cancel of a beyond-hell generation at several moments of the run.
    std::vector<double> cancel;
    int finishedFirst = 0;
    for (int run = 0; run < cancelRuns; ++run) {
        PuzzleEngine engine;
        auto future =
            engine.generateNewPuzzle(SudokuMapType::square, SudokuAdjType::normal, SudokuDifficulty::beyondHell);
        // Spreads the cancels over the run: 0, 137, 274, 411, 548, 685, then 822 wraps to 122 ms.
        const int delayMs = (run * 137) % 700;
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < delayMs && !future.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Nothing is left to cancel here, so the run is counted apart instead of adding a
        // near-zero sample.
        if (future.isFinished()) {
            ++finishedFirst;
            continue;
        }
        QElapsedTimer t;
        t.start();
        engine.cancelGeneration();
        // The sample lasts until the future ends, not just until the cancel call returns; a
        // timeout adds none.
        if (!wait(future, 120000)) {
            std::printf("cancel run %d did not end within 120 s\n", run);
            continue;
        }
        cancel.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report("cancel of a beyond-hell generation", cancel);
    if (finishedFirst) std::printf("(%d runs finished before their cancel)\n", finishedFirst);
    return 0;
}

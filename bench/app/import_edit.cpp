// One edit in the import screen's field: the whole text read again and the
// puzzle judged, as each keystroke asks. Above one frame (16 ms) the screen
// must not do it on the UI thread.
#include <benchmark/benchmark.h>

#include <QString>

#include "config.h"
#include "import/ImportFormats.h"
#include "import/PuzzleImporter.h"

namespace {
constexpr int kSize = 64 * 1024;
// A puzzle known for needing deep search.
const QString kHard = QStringLiteral("8..........36......7..9.2...5...7.......457.....1...3...1....68..85...1..9....4..");
const QString kLink = QStringLiteral(MORVIK_WEB_ENDPOINT "/p?m=0&a=0&c=") + kHard;

QString pastedProse() {
    static const char* words[] = {"the", "grid", "sudoku", "puzzle", "row", "is", "a", "hard", "one,", "try", "it."};
    QString t;
    unsigned n = 7;
    while (t.size() < kSize - kLink.size() - 1) {
        n = n * 1103515245u + 12345u;
        t += QString::fromLatin1(words[(n >> 8) % 11]);
        t += (n >> 4) % 12 == 0 ? u'\n' : u' ';
    }
    return t + kLink;
}

void edit(benchmark::State& state, QString text) {
    int i = 0;
    for (auto _ : state) {
        // One keystroke: a blank typed at the front, then taken away again.
        const QString edited = (i++ % 2) ? text : QStringLiteral(" ") + text;
        auto parsed = TextFormatDetector::parse(edited);
        if (!parsed) {
            state.SkipWithError("no puzzle read");
            return;
        }
        benchmark::DoNotOptimize(classifyParsed(*parsed));
    }
}

void BM_EditIn64KbPaste(benchmark::State& s) { edit(s, pastedProse()); }
void BM_EditOfHardPuzzle(benchmark::State& s) { edit(s, kHard); }
// A well-known very hard puzzle of the trial-and-error kind.
void BM_EditOfTrialPuzzle(benchmark::State& s) {
    edit(s, QStringLiteral("..53.....8......2..7..1.5..4....53...1..7...6..32...8..6.5....9..4....3......97.."));
}
void BM_ParseOnlyIn64KbPaste(benchmark::State& s) {
    const QString text = pastedProse();
    for (auto _ : s) benchmark::DoNotOptimize(TextFormatDetector::parse(text));
}
}  // namespace

BENCHMARK(BM_EditIn64KbPaste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditOfHardPuzzle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditOfTrialPuzzle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnlyIn64KbPaste)->Unit(benchmark::kMillisecond);

// Parsing and judging 64 KB of pasted text, as the import screen does on every
// edit: the detector over all formats, then the engine's verdict when a
// puzzle was found.
#include <benchmark/benchmark.h>

#include <QString>

#include <random>

#include "config.h"
#include "import/ImportFormats.h"
#include "import/PuzzleImporter.h"
#include "puzzle/PuzzleBytes.h"
#include "storage/SavedGame.h"

namespace {
constexpr int kSize = 64 * 1024;
const QString kLink = QStringLiteral(
    MORVIK_WEB_ENDPOINT "/p?m=0&a=0&c="
    "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79");

// A 17-clue puzzle: the engine's verdict takes longer than on an easy one.
const QString kSparseLink = QStringLiteral(
    MORVIK_WEB_ENDPOINT "/p?m=0&a=0&c="
    ".......1.4.........2...........5.4.7..8...3....1.9....3..4..2...5.1........8.6...");

QString prose(bool withLink, const QString& link = kLink) {
    static const char* words[] = {"the", "grid", "sudoku", "puzzle", "row", "is", "a", "hard", "one,", "try", "it."};
    std::mt19937 rng(7);
    QString t;
    while (t.size() < kSize - (withLink ? link.size() + 1 : 0)) {
        t += QString::fromLatin1(words[rng() % 11]);
        t += rng() % 12 == 0 ? u'\n' : u' ';
    }
    if (withLink) t += link;
    return t;
}

// One word without blanks, full of "?" and "c=" that lead nowhere.
QString noBlanks() {
    QString t;
    while (t.size() < kSize) t += QStringLiteral("a?b=c&c=12345.678#x?c=");
    return t;
}

// Many "?" and one key at the end: the form that makes a backtracking
// search of the share-link pattern quadratic (seconds on 64 KB).
QString questionMarks() {
    QString t;
    while (t.size() < kSize - 2) t += QStringLiteral("a?");
    return t + QStringLiteral("c=");
}

// A game file with a long undo history.
QString gameFile() {
    const char* cells = "530070000600195000098000060800060003400803001700020006060000280000419005000080079";
    auto parsed = importformat::_squareFrom81(QString::fromLatin1(cells), QStringLiteral("81-string"));
    auto game = buildImportedGame(classifyParsed(*parsed), PuzzleOrigin::paste, QString());
    if (!game) return {};
    while (game->toJsonText().size() < kSize) game->undoStack.append(UndoEntry{game->puzzleBytes, 1, {}, false, false});
    return QString::fromUtf8(game->toJsonText());
}

void parseAndClassify(benchmark::State& state, const QString& text, bool expectPuzzle) {
    if (text.isEmpty()) {
        state.SkipWithError("no input");
        return;
    }
    for (auto _ : state) {
        auto parsed = TextFormatDetector::parse(text);
        if (parsed.has_value() != expectPuzzle) {
            state.SkipWithError("unexpected parse result");
            return;
        }
        if (parsed) benchmark::DoNotOptimize(classifyParsed(*parsed));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

void BM_ProseWithoutPuzzle(benchmark::State& s) { parseAndClassify(s, prose(false), false); }
void BM_ProseWithLinkAtEnd(benchmark::State& s) { parseAndClassify(s, prose(true), true); }
void BM_ProseWithSparseLinkAtEnd(benchmark::State& s) { parseAndClassify(s, prose(true, kSparseLink), true); }
void BM_OneWordWithoutBlanks(benchmark::State& s) { parseAndClassify(s, noBlanks(), false); }
void BM_QuestionMarksThenKey(benchmark::State& s) { parseAndClassify(s, questionMarks(), false); }
void BM_GameFile(benchmark::State& s) { parseAndClassify(s, gameFile(), true); }
}  // namespace

BENCHMARK(BM_ProseWithoutPuzzle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProseWithLinkAtEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProseWithSparseLinkAtEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneWordWithoutBlanks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuestionMarksThenKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFile)->Unit(benchmark::kMillisecond);

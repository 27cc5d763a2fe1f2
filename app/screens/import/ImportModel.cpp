/*
 * Turns a text into a stored result and derives from it the offers, the origin, the editor's
 * request and the facts to show. Both ways of reading use readText and end in changed; the
 * background one sends it twice, first with the result cleared and again when the reading is in. A
 * run counter ties them together, so only the newest request may store its result. The queries
 * look at stored state alone and cope with an empty result.
 */
#include "screens/import/ImportModel.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "util/WorkPools.h"

#include "l10n/AppLocalizations.h"
#include "import/ImportFormats.h"
#include "services/PuzzleLabels.h"

namespace {
// Uses no member, so it can run on the UI thread or on a worker. Only a normal puzzle is
// converted; one that is already an X passes through as it is.
std::optional<ImportResult> readText(const QString& text, bool asX) {
    std::optional<ParsedPuzzle> parsed = TextFormatDetector::parse(text);
    if (!parsed) return std::nullopt;
    if (asX && parsed->adjType == SudokuAdjType::normal) parsed = parsed->asXSudoku();
    return classifyParsed(*parsed);
}
}  // namespace

ImportModel::ImportModel(QObject* parent) : QObject(parent) {}

void ImportModel::reparse(const QString& text, bool asX, bool fromScan) {
    // Raising the counter makes a background run still under way stale, so its late result cannot
    // replace this one. That run then returns without touching the parsing flag, which is why it
    // is cleared here.
    ++_run;
    _parsing = false;
    _result = readText(text, asX);
    _asX = asX;
    // An X re-read keeps the scan flag of the text it re-reads.
    if (!asX) _fromScan = fromScan;
    emit changed();
}

void ImportModel::reparseInBackground(const QString& text, bool asX, bool fromScan) {
    const quint64 run = ++_run;
    _parsing = true;
    // The old result goes at once, so nothing can be imported from a text that has already been
    // replaced.
    _result.reset();
    _asX = asX;
    if (!asX) _fromScan = fromScan;
    emit changed();
    QPointer<ImportModel> self(this);
    // The worker gets its own copy of the text and does not touch the model. Passing this to then
    // brings the result back to the model's thread, so no lock is needed. If run 2 starts before
    // run 1 is in, run 1 finds the counter at 2 and is dropped.
    QtConcurrent::run(workpools::background(), [text, asX] { return readText(text, asX); })
        .then(this, [self, run](std::optional<ImportResult> result) {
            if (!self || self->_run != run) return;
            self->_parsing = false;
            self->_result = std::move(result);
            emit self->changed();
        });
}

// Not offered for a game file, nor once the puzzle has been read as an X.
bool ImportModel::offersTryAsX() const {
    return _result && !_result->parsed.savedGame && _result->parsed.adjType == SudokuAdjType::normal;
}

// Needs both the request and the outcome: a puzzle that its own text makes an X, read without asX,
// gets no offer to undo.
bool ImportModel::offersNotAnX() const { return _result && _asX && _result->parsed.adjType == SudokuAdjType::xSudoku; }

bool ImportModel::showsInterpretedAsX() const { return _result && _asX && !_result->refusal && _result->difficulty; }

// The scan flag is asked first, so a scanned text counts as qrCode whatever its format.
PuzzleOrigin ImportModel::origin() const {
    if (_fromScan) return PuzzleOrigin::qrCode;
    if (_result && _result->parsed.format == QStringLiteral("mvkjson")) return PuzzleOrigin::imported;
    return PuzzleOrigin::paste;
}

// Without a result the request keeps its defaults, 81 zeros and the normal type. The origin is
// fixed here and does not follow origin(). Groups are set only for an irregular map, so their
// absence tells the editor's side that the map is square.
EditorRequest ImportModel::editorRequest(const QString& fieldText) const {
    EditorRequest request;
    if (_result) {
        request.clues = _result->parsed.clues;
        request.adjType = _result->parsed.adjType;
        if (_result->parsed.mapType == SudokuMapType::irregular) request.groups = _result->parsed.groupMap;
    }
    request.origin = PuzzleOrigin::imported;
    if (!fieldText.isEmpty()) request.sourceText = fieldText;
    return request;
}

std::vector<std::pair<QString, QString>> importFacts(const AppLocalizations& l10n, const ImportResult& result) {
    const ParsedPuzzle& parsed = result.parsed;
    std::vector<std::pair<QString, QString>> facts;
    facts.emplace_back(l10n.importFactFormat(), importFormatLabel(l10n, parsed.format));
    facts.emplace_back(l10n.importFactVariant(), localizedVariant(l10n, parsed.mapType, parsed.adjType));
    if (parsed.savedGame) {
        facts.emplace_back(l10n.importFactDifficulty(), difficultyLabel(l10n, parsed.savedGame->difficulty));
    } else {
        if (result.difficulty) {
            // With a classification the label also takes the solve level into account; without one
            // the difficulty stands alone.
            facts.emplace_back(l10n.importFactDifficulty(),
                               result.classification
                                   ? importDifficultyLabel(l10n, *result.difficulty, result.classification->solveLevel)
                                   : difficultyLabel(l10n, *result.difficulty));
        }
        facts.emplace_back(l10n.importFactClues(), QString::number(parsed.nClues()));
    }
    if (parsed.progress) {
        QString digits = l10n.importProgressDigits(parsed.progress->digitsPlaced());
        bool anyFlag = false;
        // A single flagged cell among the 81 is enough to mention the marks.
        for (bool flag : parsed.progress->markFlags) anyFlag = anyFlag || flag;
        facts.emplace_back(l10n.importFactProgress(), anyFlag ? l10n.importProgressWithMarks(digits) : digits);
    }
    if (result.classification) {
        const bool unique = result.classification->unique;
        facts.emplace_back(l10n.importFactUniqueSolution(), unique ? l10n.importValueYes() : l10n.importValueNo());
        // Whether guessing is needed is told only for a puzzle with one solution, so a puzzle
        // without one gets a single line here.
        if (unique) {
            facts.emplace_back(l10n.importFactSolvableNoGuessing(), result.classification->solvableWithoutGuessing()
                                                                        ? l10n.importValueYes()
                                                                        : l10n.importValueNo());
        }
    }
    return facts;
}

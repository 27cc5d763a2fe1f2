// The import screen's verdict on its text, read again on every change: parsing
// and the engine's verdict take a few milliseconds even for a 64 KB paste or a
// hard puzzle (bench_import_edit), so they run at once on the UI thread. A
// longer text (a game file with a long history, a paste of anything) is read
// on a worker thread instead, and parsing() tells while it runs.
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "import/PuzzleImporter.h"
#include "screens/import/ImportHooks.h"

class AppLocalizations;

class ImportModel : public QObject {
    Q_OBJECT
public:
    explicit ImportModel(QObject* parent = nullptr);

    // Reads `text` again. `asX` reads a normal puzzle as X-Sudoku; `fromScan`
    // marks the text as the scanner's (kept as it was on an X re-read).
    void reparse(const QString& text, bool asX = false, bool fromScan = false);
    // As reparse, on a worker thread; the result arrives through the event
    // loop, and a later reparse of either kind wins over it.
    void reparseInBackground(const QString& text, bool asX = false, bool fromScan = false);
    bool parsing() const { return _parsing; }

    // The verdict of the last finished run; none for blank text or text no
    // format reads.
    const std::optional<ImportResult>& result() const { return _result; }
    bool asX() const { return _asX; }
    bool fromScan() const { return _fromScan; }
    bool importable() const { return _result && _result->importable(); }
    // Offers: "Try as X-Sudoku", "Not an X — undo", the X note.
    bool offersTryAsX() const;
    bool offersNotAnX() const;
    bool showsInterpretedAsX() const;

    // Where a game made now would say it came from.
    PuzzleOrigin origin() const;
    // What the grid editor gets: the parse (even a refused one) or an empty grid.
    EditorRequest editorRequest(const QString& fieldText) const;

signals:
    void changed();

private:
    std::optional<ImportResult> _result;
    quint64 _run = 0;  // the newest reparse; older background runs are dropped
    bool _parsing = false;
    bool _asX = false;
    bool _fromScan = false;
};

// The facts of the preview card, label then value, in the order shown.
std::vector<std::pair<QString, QString>> importFacts(const AppLocalizations& l10n, const ImportResult& result);

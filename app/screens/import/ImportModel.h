// The import screen's verdict on its text. Parsing and the engine's verdict run
// off the UI thread, one at a time; the latest text wins and a finished run for
// an older text is dropped, so typing in a long paste stays smooth.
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

    // The verdict of the last finished run; none for blank text or text no
    // format reads.
    const std::optional<ImportResult>& result() const { return _result; }
    bool asX() const { return _asX; }
    bool fromScan() const { return _fromScan; }
    // A newer text than the result's is being read.
    bool pending() const { return _running || _queued.has_value(); }

    bool importable() const { return _result && _result->importable() && !pending(); }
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
    struct Request {
        QString text;
        bool asX = false;
        bool fromScan = false;
    };
    void start(Request request);
    void finished(const Request& request, std::optional<ImportResult> result);

    std::optional<ImportResult> _result;
    bool _asX = false;
    bool _fromScan = false;
    bool _running = false;
    std::optional<Request> _queued;
    bool _requestedFromScan = false;  // the scan flag of the newest request
};

// The facts of the preview card, label then value, in the order shown.
std::vector<std::pair<QString, QString>> importFacts(const AppLocalizations& l10n, const ImportResult& result);

// The two texts a bug report carries from the live game: a picture of the
// grid in play and a record to rebuild the puzzle and the hint on screen.
#include <QStringList>

#include <nlohmann/json.hpp>

#include "game/PuzzleEngine.h"
#include "hints/Hint.h"

namespace {

// An empty text stays empty even when there is a note, so an empty result still means there is no
// grid to show.
QString withScanNote(QString text, const std::optional<QString>& note) {
    if (note && !note->isEmpty() && !text.isEmpty()) text += u'\n' + *note;
    return text;
}

// The first case that fits wins: a mistake hides the technique, and a technique with a target is
// told as one placement. Without a target, each non-null step adds one erased digit, written
// digit@cell.
QString hintText(const Hint* hint, SudokuMapType mapType) {
    if (!hint) return QStringLiteral("none");
    if (hint->mistake) return QStringLiteral("mistake at ") + cellLabel(hint->mistake->cell);
    if (!hint->technique) return QStringLiteral("none");
    const HintTechnique& t = *hint->technique;
    QString text = QStringLiteral("%1 (atom %2): ").arg(techniqueDisplayName(t.atom, mapType)).arg(t.atom);
    if (t.target) return text + QStringLiteral("place %1 at %2").arg(t.target->digit).arg(cellLabel(t.target->cell));
    QStringList erased;
    for (const auto& step : t.steps)
        if (step) erased << QStringLiteral("%1@%2").arg(step->target.digit).arg(cellLabel(step->target.cell));
    return text + QStringLiteral("erase ") + erased.join(QStringLiteral(", "));
}

}  // namespace

QString PuzzleEngine::gridText() const {
    // The override replaces the puzzle in play entirely; when it throws or has no text, the result
    // is empty, with no fallback to the cells below.
    if (_gridTextOverride) {
        std::optional<QString> text;
        try {
            text = _gridTextOverride();
        } catch (...) {
            return {};
        }
        return text ? withScanNote(*text, _scanNote) : QString();
    }
    if (!_ffi) return {};
    QString clues, map, state;
    for (const auto& c : _cells) {
        // One unread cell voids the whole text, so a printed row never has a gap that would shift
        // later cells.
        if (!c) return {};
        const bool given = c->given == 1;
        clues += given ? QChar(u'0' + c->digit) : QChar(u'.');
        map += QChar(u'0' + c->group);
        // A clue shows in both rows. A player's 7 is a dot under clues and 7 under state; pencil
        // marks appear in neither.
        state += given ? QChar(u'0' + c->digit) : c->answer > 0 ? QChar(u'0' + c->answer) : QChar(u'.');
    }
    const QString text = QStringLiteral("clues ") + clues + QStringLiteral("\nmap   ") + map +
                         QStringLiteral("\nstate ") + state + QStringLiteral("\nin play: ") + name(_mapType) +
                         QStringLiteral(", ") + name(_adjType);
    return withScanNote(text, _scanNote);
}

std::optional<QString> PuzzleEngine::bugRepro() const {
    const auto bytes = snapshotBytes();
    if (!bytes) return std::nullopt;
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["mapType"] = code(_mapType);
    j["adjType"] = code(_adjType);
    // requestHint passes the negation of this flag to computeHint, so it is part of a hint's
    // input.
    j["digitAssistant"] = _digitAssistant;
    j["hint"] = hintText(_currentHint.get(), _mapType).toStdString();
    j["puzzleBytes_b64"] = bytes->toBase64().toStdString();
    return QString::fromStdString(j.dump());
}

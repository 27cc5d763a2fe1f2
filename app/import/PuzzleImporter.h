// Judges a parsed puzzle through the engine and turns an importable one into
// a new album game. The callers save the game themselves.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <span>

#include "import/ParsedPuzzle.h"
#include "puzzle/PuzzleClassification.h"
#include "storage/PuzzleOrigin.h"
#include "storage/SavedGame.h"
#include "util/EnumNames.h"

// The index is the value; the screens map each to a message.
enum class ImportRefusal : int { classifierFailed, noSolution, multipleSolutions, solverIncomplete };

template <>
struct EnumNames<ImportRefusal> {
    static constexpr std::string_view typeName = "ImportRefusal";
    static constexpr std::array<std::string_view, 4> names{"classifierFailed", "noSolution", "multipleSolutions",
                                                           "solverIncomplete"};
};

struct ImportResult {
    ParsedPuzzle parsed;
    std::optional<PuzzleClassification> classification;  // none for a game file and when the engine gave none
    std::optional<SudokuDifficulty> difficulty;          // the level the game will have
    std::optional<ImportRefusal> refusal;                // none when it can be imported

    bool importable() const { return !refusal && difficulty.has_value(); }

    bool operator==(const ImportResult&) const = default;
};

// A game file keeps its own level without asking the engine; clues are
// classified once, and must have exactly one solution that logic finds.
ImportResult classifyParsed(const ParsedPuzzle& parsed);

// A new game (new uuid, created now, an origin record) from an importable
// result: a copy of a game file's record, or a puzzle the engine builds from
// the clues with any progress the link carried. `colorMap`, when given, is 9
// region colours 0..3; without it the regions are coloured here. None for a
// result that is not importable, colours that are not usable, a region map
// that cannot be coloured with four colours, or an engine that fails.
std::optional<SavedGame> buildImportedGame(const ImportResult& result, PuzzleOrigin origin, const QString& rawPayload,
                                           const std::optional<std::array<int, 9>>& colorMap = std::nullopt);

// Colours 0..3 per region id, neighbouring regions (sharing a cell edge)
// differing: greedy in region order, and a full search only when greedy runs
// out of colours. None when the list is not 81 ids 0..8 or no four-colouring
// exists (possible only for scattered regions).
std::optional<std::array<int, 9>> colorMapFromGroupMap(std::span<const int> groupMap);

namespace importer {
constexpr qsizetype kRawPayloadLimit = 512;  // UTF-16 code units

// The first 512 units, one less when a surrogate pair would be cut in two.
QString _truncatedPayload(const QString& text);
}  // namespace importer

/*
 * Judges a ParsedPuzzle and turns an accepted one into a new SavedGame. classifyParsed comes first
 * and fills an ImportResult with a refusal or with the data that buildImportedGame needs. From
 * there two routes lead on: a game file's record is copied under a new identity, while bare clues
 * are given region colours and built through PuzzleFFI from the classifier's solution. A failed
 * build comes back as an empty optional.
 */
#include "import/PuzzleImporter.h"

#include <QUuid>

#include <algorithm>

#include "import/SharePayload.h"
#include "puzzle/PuzzleBytes.h"
#include "puzzle/PuzzleFFI.h"

ImportResult classifyParsed(const ParsedPuzzle& parsed) {
    ImportResult result{parsed, std::nullopt, std::nullopt, std::nullopt};
    // A game file's record brings its own difficulty, so the classifier is not run and
    // classification stays empty.
    if (parsed.savedGame) {
        result.difficulty = parsed.savedGame->difficulty;
        return result;
    }
    result.classification = classifyClues(parsed.clues, parsed.groupMap, parsed.mapType, parsed.adjType);
    // The order matters: the classification must exist before its fields are read, and uniqueness
    // means something only once there is a solution.
    if (!result.classification) {
        result.refusal = ImportRefusal::classifierFailed;
    } else if (!result.classification->hasSolution) {
        result.refusal = ImportRefusal::noSolution;
    } else if (!result.classification->unique) {
        result.refusal = ImportRefusal::multipleSolutions;
    } else if (!result.classification->difficulty || !result.classification->complete) {
        result.refusal = ImportRefusal::solverIncomplete;
    } else {
        result.difficulty = result.classification->difficulty;
    }
    return result;
}

namespace {
using Neighbours = std::array<std::array<bool, 9>, 9>;

// Backtracks over the regions in order. Those below this one already have colours, so only they
// are compared; the first call must start at region 0. On success the finished colouring is left
// in colours.
bool searchColouring(const Neighbours& near, std::array<int, 9>& colours, int region) {
    if (region == 9) return true;
    for (int colour = 0; colour < 4; ++colour) {
        bool free = true;
        for (int other = 0; other < region && free; ++other) free = !(near[region][other] && colours[other] == colour);
        if (!free) continue;
        colours[region] = colour;
        if (searchColouring(near, colours, region + 1)) return true;
    }
    colours[region] = -1;
    return false;
}
}  // namespace

std::optional<std::array<int, 9>> colorMapFromGroupMap(std::span<const int> groupMap) {
    if (groupMap.size() != 81) return std::nullopt;
    if (std::any_of(groupMap.begin(), groupMap.end(), [](int g) { return g < 0 || g > 8; })) return std::nullopt;
    Neighbours near{};
    for (int i = 0; i < 81; ++i) {
        const int a = groupMap[size_t(i)];
        // Looking right and down meets each shared edge once, as near is written both ways. The -1
        // marks the grid's edge: cell 8 yields only 17, cell 80 yields nothing.
        for (int j : {i % 9 < 8 ? i + 1 : -1, i < 72 ? i + 9 : -1}) {
            if (j < 0) continue;
            const int b = groupMap[size_t(j)];
            if (a != b) near[a][b] = near[b][a] = true;
        }
    }
    std::array<int, 9> colours;
    colours.fill(-1);
    bool greedyDone = true;
    for (int r = 0; r < 9 && greedyDone; ++r) {
        // The region takes the lowest colour that no coloured neighbour has: with 0 and 2 around
        // it, it gets 1.
        std::array<bool, 4> taken{};
        for (int other = 0; other < 9; ++other)
            if (near[r][other] && colours[other] >= 0) taken[size_t(colours[other])] = true;
        const auto freeColour = std::find(taken.begin(), taken.end(), false);
        if (freeColour == taken.end()) greedyDone = false;
        else colours[r] = int(freeColour - taken.begin());
    }
    if (greedyDone) return colours;
    // Greedy in fixed order can paint itself into a corner on a valid map.
    colours.fill(-1);
    // Regions in one piece form a planar map, for which four colours suffice. An empty result is
    // left for maps with split regions that need more.
    if (searchColouring(near, colours, 0)) return colours;
    return std::nullopt;
}

namespace importer {
QString _truncatedPayload(const QString& text) {
    if (text.size() <= kRawPayloadLimit) return text;
    qsizetype cut = kRawPayloadLimit;
    // A cut between the halves of a surrogate pair would leave a broken character, so it moves
    // back and the result is one unit shorter than the limit.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut);
}
}  // namespace importer

namespace {
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

PuzzleOriginInfo originRecord(const ParsedPuzzle& parsed, PuzzleOrigin origin, const QString& rawPayload) {
    PuzzleOriginInfo info;
    info.kind = origin;
    info.format = parsed.format;
    info.sourceUri = parsed.sourceUri;
    info.importedAt = Timestamp::now();
    info.rawPayload = importer::_truncatedPayload(rawPayload);
    return info;
}

std::optional<SavedGame> gameFromFile(const SavedGame& file, PuzzleOriginInfo origin) {
    if (file.shapeError()) return std::nullopt;
    const auto progress = PuzzleProgress::fromBytes(file.puzzleBytes);
    SavedGame game = file;
    // The new id and creation time make each import a separate game, even when the same file is
    // read twice.
    game.uuid = newUuid();
    game.created = Timestamp::now();
    game.origin = std::move(origin);
    // A flag set in the file stays set; otherwise it depends on whether the bytes hold progress.
    game.receivedProgress = file.receivedProgress || (progress && !progress->isEmpty());
    return game;
}
}  // namespace

std::optional<SavedGame> buildImportedGame(const ImportResult& result, PuzzleOrigin origin, const QString& rawPayload,
                                           const std::optional<std::array<int, 9>>& colorMap) {
    if (!result.importable()) return std::nullopt;
    const ParsedPuzzle& parsed = result.parsed;
    PuzzleOriginInfo originInfo = originRecord(parsed, origin, rawPayload);
    // This must come before the classification test below, because classifyParsed leaves that
    // field empty for a game file.
    if (parsed.savedGame) return gameFromFile(*parsed.savedGame, std::move(originInfo));

    if (!result.classification) return std::nullopt;
    std::optional<std::array<int, 9>> colours = colorMap;
    if (colours) {
        if (std::any_of(colours->begin(), colours->end(), [](int c) { return c < 0 || c > 3; })) return std::nullopt;
    } else {
        colours = colorMapFromGroupMap(parsed.groupMap);
        if (!colours) return std::nullopt;
    }

    // The engine's own object: its bytes and distance are what a live game
    // would report after adopting it, and it is freed on every path.
    PuzzleFFI puzzle;
    if (!puzzle.buildFromClues(parsed.mapType, parsed.adjType, *result.difficulty, parsed.clues,
                               result.classification->solution, parsed.groupMap, *colours))
        return std::nullopt;
    const auto coloursBack = puzzle.getColorMap();
    const auto built = puzzle.snapshotBytes();
    const auto engineDistance = puzzle.distance();
    if (!coloursBack || !built || !engineDistance) return std::nullopt;

    SavedGame game;
    if (parsed.progress) {
        const auto withProgress = parsed.progress->applyTo(*built);
        if (!withProgress) return std::nullopt;
        game.puzzleBytes = *withProgress;
        // Applying the progress gives new bytes, so the distance is worked out from them; the
        // engine's figure belongs to the puzzle as built.
        game.distance = distanceFromBytes(game.puzzleBytes);
    } else {
        game.puzzleBytes = *built;
        game.distance = *engineDistance;
    }
    game.uuid = newUuid();
    game.created = Timestamp::now();
    game.difficulty = *result.difficulty;
    game.mapType = parsed.mapType;
    game.adjType = parsed.adjType;
    game.userHasWon = false;
    game.colorMap = QList<qint64>(coloursBack->begin(), coloursBack->end());
    game.receivedProgress = parsed.progress.has_value();
    game.origin = std::move(originInfo);
    return game;
}

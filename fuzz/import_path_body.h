// One pass of outside text through the whole import path: the share-query
// reader and every text format, the engine's verdict, and the game built from
// an importable verdict. What a reader accepts must also go back out as a
// share link that reads the same. Shared by the fuzz target and the test that
// replays its corpus.
#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "import/ImportFormats.h"
#include "import/PuzzleImporter.h"
#include "import/SharePayload.h"

namespace fuzzimport {

inline void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "import path: %s\n", what);
    std::abort();
}

inline void reencodes(const ParsedPuzzle& parsed) {
    // A square map over other regions does not write them, so only the
    // regions a link carries are compared.
    const bool regionsTravel = parsed.mapType == SudokuMapType::irregular || parsed.groupMap == boxGroupMap();
    const auto link = encodeSharePayload(parsed.adjType, parsed.clues, parsed.groupMap, parsed.mapType, parsed.progress);
    check(link.has_value(), "a read puzzle cannot be written as a link");
    const auto back = TextFormatDetector::parse(*link);
    check(back.has_value(), "a written link does not read back");
    check(back->clues == parsed.clues, "clues changed on the way out and back");
    check(back->mapType == parsed.mapType && back->adjType == parsed.adjType, "kind changed on the way out and back");
    check(!regionsTravel || back->groupMap == parsed.groupMap, "regions changed on the way out and back");
    check(back->progress == parsed.progress, "progress changed on the way out and back");
}

inline void runImportPath(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<ParsedPuzzle> readings[] = {
        parseImportQuery(text, QStringLiteral("morvik-web"), std::nullopt),
        TextFormatDetector::parse(text),
    };
    for (const auto& parsed : readings) {
        if (!parsed) continue;
        check(parsed->nClues() <= 81, "more clues than cells");
        if (!parsed->savedGame) reencodes(*parsed);
        const ImportResult result = classifyParsed(*parsed);
        check(!result.importable() || result.difficulty.has_value(), "importable without a level");
        const auto game = buildImportedGame(result, PuzzleOrigin::paste, text);
        if (!game) continue;
        check(game->puzzleBytes.size() == 5184 && game->colorMap.size() == 9, "an imported game that cannot be played");
        check(game->origin && game->origin->rawPayload && game->origin->rawPayload->size() <= 512,
              "raw payload longer than the limit");
    }
}

}  // namespace fuzzimport

/*
 * Has the engine classify a puzzle and copies its fixed-layout record into a PuzzleClassification.
 * classifyClues sends plain lists and classifyHandle an existing engine object. Both let the
 * export fill a zeroed record, treat a zero return as failure and pass the record to
 * classificationFromNative.
 */
#include "puzzle/PuzzleClassification.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

#include "puzzle/EngineLibrary.h"

bool PuzzleClassification::solvableWithoutGuessing() const {
    // A single cell placed by the brute force technique is enough to answer false, even when the
    // level name says otherwise.
    return complete && unique && levelName != QLatin1String("bruteforce") &&
           std::find(cellTechniques.begin(), cellTechniques.end(), kBruteForceTechnique) == cellTechniques.end();
}

std::optional<PuzzleClassification> classificationFromNative(const SudokuClassifyResultNative& record) {
    PuzzleClassification c;
    c.difficulty = fromCode<SudokuDifficulty>(record.bucket);
    c.solveLevel = record.solveLevel;
    c.hasSolution = record.hasSolution != 0;
    c.unique = record.unique != 0;
    c.complete = record.complete != 0;
    std::copy(std::begin(record.cellTechniques), std::end(record.cellTechniques), c.cellTechniques.begin());
    std::copy(std::begin(record.solution), std::end(record.solution), c.solution.begin());

    const char* name = record.levelName;
    // The length is capped at the 16-byte field because a name that fills it has no terminator.
    // Stateless makes a character cut off at the end count as an error instead of being held back
    // for a next call.
    const size_t length = strnlen(name, sizeof record.levelName);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs during this assignment, so hasError means something only after it.
    c.levelName = utf8(QByteArrayView(name, static_cast<qsizetype>(length)));
    if (utf8.hasError()) return std::nullopt;
    return c;
}

std::optional<PuzzleClassification> classifyClues(std::span<const int> clues, std::span<const int> groups,
                                                  SudokuMapType mapType, SudokuAdjType adjType) {
    if (clues.size() < 81 || groups.size() < 81) return std::nullopt;
    const auto fn = EngineLibrary::current()._sudokuClassifyClues();
    if (!fn) return std::nullopt;
    // The export takes bare pointers without lengths, so it gets buffers of exactly 81
    // engine-sized integers. Entries past the first 81 are ignored.
    std::array<int32_t, 81> clueBuffer{};
    std::array<int32_t, 81> regionBuffer{};
    for (size_t i = 0; i < 81; ++i) {
        clueBuffer[i] = clues[i];
        regionBuffer[i] = groups[i];
    }
    SudokuClassifyResultNative record{};
    if (fn(clueBuffer.data(), regionBuffer.data(), code(mapType), code(adjType), &record) == 0) return std::nullopt;
    return classificationFromNative(record);
}

std::optional<PuzzleClassification> classifyHandle(quintptr address, SudokuMapType mapType, SudokuAdjType adjType) {
    if (address == 0) return std::nullopt;
    const auto fn = EngineLibrary::current()._sudokuClassifyHandle();
    if (!fn) return std::nullopt;
    SudokuClassifyResultNative record{};
    if (fn(reinterpret_cast<Puzzle*>(address), code(mapType), code(adjType), &record) == 0) return std::nullopt;
    return classificationFromNative(record);
}

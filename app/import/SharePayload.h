// The share link that carries a puzzle (and, when asked, the player's
// progress) to another device; the same text is the QR code's payload.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

#include "puzzle/PuzzleTypes.h"

// What a player has done on a puzzle: placed digits and pencil marks, one
// entry per cell. Clue cells always hold 0, false, 0.
struct PuzzleProgress {
    static constexpr int kMarksBytes = 102;  // 81 cells of 10 bits, padded to whole bytes
    static constexpr int kMarksTextLength = 136;

    std::array<int, 81> digits{};        // the digit placed, 0 for none
    std::array<bool, 81> markFlags{};    // the cell shows its pencil marks
    std::array<int, 81> marks{};         // candidate mask, bit d for digit d (bits 1..9)

    int digitsPlaced() const;
    bool hasPencilMarks() const;
    bool isEmpty() const;

    // None unless the bytes are one whole puzzle image.
    static std::optional<PuzzleProgress> fromBytes(QByteArrayView puzzleBytes);
    // A copy of the image with this progress in every non-clue cell; none
    // unless the input is one whole puzzle image (nothing is read past it).
    std::optional<QByteArray> applyTo(QByteArrayView puzzleBytes) const;

    // "&p=..." when a digit is placed, then "&k=..." when a flag or mark is
    // set; empty when there is nothing to tell.
    QString toQuery() const;
    // None when both values are missing, either is unreadable, or nothing is
    // recorded. Digits on clue cells are ignored.
    static std::optional<PuzzleProgress> fromQuery(std::span<const int, 81> clues, const std::optional<QString>& k,
                                                   const std::optional<QString>& p);

    // The marks value: 10 bits per cell (flag, then digits 9..1), most
    // significant bit first, as unpadded URL-safe base64.
    static QString _encodeMarks(const PuzzleProgress& progress);
    // The 81 ten-bit values; none unless the text is base64 (either
    // alphabet, padding optional) of exactly 102 bytes.
    static std::optional<std::array<int, 81>> _decodeMarks(QStringView k);

    bool operator==(const PuzzleProgress&) const = default;
};

// One character per cell: "." for a blank, else the digit.
QString cluesToString(std::span<const int> clues);
// The region ids written one after the other.
QString groupMapToString(std::span<const int> groupMap);

// The share link: <web endpoint>/p?m=&a=&c=[&g=][&p=][&k=]. The regions are
// written for an irregular map only. None when the clues are not 81 values
// 0..9 with 1 to 80 clues, or the map is irregular and the regions are not 81
// ids 0..8 on nine cells each, since no reader could take such a link back.
std::optional<QString> encodeSharePayload(SudokuAdjType adjType, std::span<const int> clues,
                                          std::span<const int> groupMap, SudokuMapType mapType,
                                          const std::optional<PuzzleProgress>& progress = std::nullopt);

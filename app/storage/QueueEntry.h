// The pieces the puzzle queues are made of: one ready puzzle waiting in a bin
// (PuzzleQueueEntry), the record of how much of the shipped queue asset has
// gone into the bins and how many album games were seeded (AssetPrefill), the
// 40 puzzle kinds in their fixed order, and the disguise a puzzle gets when it
// leaves its bin (reskinned).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "puzzle/PuzzleTypes.h"
#include "util/StrictJson.h"

// One kind of puzzle: map type, variant and difficulty.
struct PuzzleKind {
    SudokuMapType mapType = SudokuMapType::square;
    SudokuAdjType adjType = SudokuAdjType::normal;
    SudokuDifficulty difficulty = SudokuDifficulty::quickie;

    QString key() const;  // "<map>_<variant>_<difficulty>" codes
    bool operator==(const PuzzleKind&) const = default;
};

// The 40 kinds: map type outermost, then variant, difficulty innermost. Every
// loop over all kinds runs in this order.
inline constexpr int kKindCount = 40;
const std::array<PuzzleKind, kKindCount>& allPuzzleKinds();
// Index of the kind in allPuzzleKinds().
int puzzleKindIndex(const PuzzleKind& kind);

// An entry never changes once built; a reskinned copy is a new entry.
struct PuzzleQueueEntry {
    QByteArray puzzleBytes;   // 5184 bytes when well formed
    QList<qint64> colorMap;   // colour of each region number, as the engine reported it
    SudokuMapType mapType = SudokuMapType::square;
    SudokuAdjType adjType = SudokuAdjType::normal;
    SudokuDifficulty difficulty = SudokuDifficulty::quickie;

    PuzzleKind kind() const { return {mapType, adjType, difficulty}; }

    // {"puzzleBytes", "colorMap", "mapType", "adjType", "difficulty", "schemaVersion": 2}.
    strictjson::Json toJson() const;
    // None on a missing or mistyped key or text that is not base64; *error
    // says which. Map type and variant are clamped to 0..1; the difficulty
    // follows the schema rule. Lengths of bytes and colours are not checked.
    static std::optional<PuzzleQueueEntry> fromJson(const strictjson::Json& value, QString* error = nullptr);
};

// Kind key -> count, in insertion order.
class KindCounts {
public:
    std::optional<qint64> value(const QString& key) const;
    void set(const QString& key, qint64 count);  // in place, or appended
    const std::vector<std::pair<QString, qint64>>& items() const { return _items; }
    bool isEmpty() const { return _items.empty(); }
    bool operator==(const KindCounts&) const = default;

private:
    std::vector<std::pair<QString, qint64>> _items;
};

// What "asset_prefill.json" records. Both maps are the record's own copies.
struct AssetPrefill {
    KindCounts taken;   // per kind: the asset's first `taken` entries of the kind are in the bins
    KindCounts seeded;  // per kind: album games seeded from the bins (absent: not counted yet)

    AssetPrefill() = default;
    explicit AssetPrefill(KindCounts takenCounts, KindCounts seededCounts = {})
        : taken(std::move(takenCounts)), seeded(std::move(seededCounts)) {}

    static AssetPrefill fresh() { return AssetPrefill(); }
    // Every asset entry counts as delivered: for installations whose bins
    // were filled before the prefill file existed.
    static AssetPrefill alreadyDelivered(const KindCounts& counts) { return AssetPrefill(counts); }

    // None for text that is not a JSON object with a "taken" object, or with
    // a count that is not a number; counts are truncated toward zero.
    static std::optional<AssetPrefill> fromJson(const QByteArray& text);
    // {"taken": {...}, "seeded": {...}}, compact.
    QByteArray toJson() const;

    bool operator==(const AssetPrefill&) const = default;
};

// A fresh-looking copy: digits relabelled by a random permutation and the
// board moved by one of the 8 symmetries of the square, drawn from a new
// platform-seeded generator. Colours are shared, the kind is kept; bytes that
// are not one puzzle image come back unchanged.
PuzzleQueueEntry reskinned(const PuzzleQueueEntry& entry);
// The same with a given symmetry (0..7) and relabelling (perm[d - 1] is the
// new label of digit d).
PuzzleQueueEntry reskinnedWith(const PuzzleQueueEntry& entry, int symmetry, const std::array<int, 9>& perm);

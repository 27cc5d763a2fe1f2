// One album game: the puzzle with the player's progress, its kind, clock,
// flags, undo and redo history and, for imported games, where it came from.
// Stored as one JSON object per file ("schemaVersion" 2). Records are values
// that are never changed after they are built; a change of the game is a new
// record with the same uuid. Code that asks whether two records are the same
// game compares `uuid`.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

#include "puzzle/PuzzleTypes.h"
#include "storage/PuzzleOrigin.h"
#include "util/StrictJson.h"
#include "storage/Timestamp.h"
#include "puzzle/UndoEntry.h"

struct SavedGame {
    QString uuid;  // as stored; the store checks it before it becomes a file name
    Timestamp created;
    SudokuDifficulty difficulty = SudokuDifficulty::moderate;
    SudokuMapType mapType = SudokuMapType::square;
    SudokuAdjType adjType = SudokuAdjType::normal;
    bool userHasWon = false;
    qint64 distance = 81;
    QByteArray puzzleBytes;  // any length when read: check with shapeError() before indexing
    QList<qint64> colorMap;  // colour 0..3 per region; any length when read
    // The map-type and variant numbers exactly as a file stored them (the
    // enumerations above hold them clamped); none for records made in the app.
    std::optional<qint64> storedMapTypeCode;
    std::optional<qint64> storedAdjTypeCode;
    qint64 elapsedSeconds = 0;
    bool digitAssistant = false;
    bool checkAnswer = false;
    bool hintsUsed = false;
    bool hadCheckError = false;
    bool receivedProgress = false;
    QList<UndoEntry> undoStack;  // oldest first
    QList<UndoEntry> redoStack;  // oldest first
    std::optional<PuzzleOriginInfo> origin;
    // A file of a newer schema than this app writes: its version, and the
    // keys this app does not know, written back as they were so that saving
    // such a game never drops what a newer app stored.
    qint64 newerSchemaVersion = 0;
    strictjson::Json unknownFields;  // an object, or null

    // Set on a record the album holds (see compactForAlbum): how many entries
    // its file's stacks hold. The stacks above are then empty; the store
    // reads the whole game when it is opened, and never writes such a record.
    struct UnreadHistory {
        qsizetype undo = 0;
        qsizetype redo = 0;
        bool operator==(const UnreadHistory&) const = default;
    };
    std::optional<UnreadHistory> unreadHistory;
    // The album's records also hold, in place of puzzleBytes (then empty),
    // only what a card, its picture and the album's checks read of each
    // cell: region, digit, clue flag, marks, answer and pencil flag, in
    // kCardCellBytes bytes (see compactForAlbum). Empty in a whole record.
    static constexpr int kCardCellBytes = 7;
    QByteArray cardCells;
    // The puzzle bytes; for an album record those its card fields make, every
    // other byte 0.
    QByteArray boardBytes() const;
    // Makes this record the album's: the stacks counted in unreadHistory and
    // dropped, the puzzle bytes cut down to cardCells when every card field
    // fits its bytes (else they stay whole).
    void compactForAlbum();
    // The card fields of 5184 puzzle bytes; none for bytes of another size or
    // with a field too large to cut down.
    static std::optional<QByteArray> cardCellsOf(const QByteArray& puzzleBytes);
    // An album record's cells as its card fields give them (row and column
    // from each cell's place, the fields unchecked); none for a whole record.
    std::optional<std::array<CellData, 81>> cardCellData() const;
    // Set by the album on a record whose file stopped reading after it was
    // listed: why. Never stored; shapeError() reports it.
    std::optional<QString> unreadableFile;
    qsizetype undoCount() const { return unreadHistory ? unreadHistory->undo : undoStack.size(); }
    qsizetype redoCount() const { return unreadHistory ? unreadHistory->redo : redoStack.size(); }

    qint64 mapTypeCode() const { return storedMapTypeCode.value_or(code(mapType)); }
    qint64 adjTypeCode() const { return storedAdjTypeCode.value_or(code(adjType)); }
    qint64 difficultyCode() const { return code(difficulty); }

    // Freshness key of the game's thumbnail: covers every card field of the
    // puzzle bytes (all of them when they cannot be cut down) and the
    // check-answer flag, so a whole record and its album record agree.
    // Computed on first use and kept.
    quint64 thumbSig() const;

    // None when the record can be played and drawn: 5184 puzzle bytes and 9
    // region colours. Otherwise the reason, for the caller to log before it
    // refuses the record.
    std::optional<QString> shapeError() const;

    strictjson::Json toJson() const;
    QByteArray toJsonText() const;  // compact UTF-8, the file's content

    // None on a missing or mistyped key, unparsable "created", malformed
    // base64 or a bad undo entry; *error (when given) says which.
    static std::optional<SavedGame> fromJson(const strictjson::Json& value, QString* error = nullptr);
    static std::optional<SavedGame> fromJsonText(const QByteArray& text, QString* error = nullptr);

    // Not part of the record: a copy starts without it, so that a copy whose
    // bytes or flag are then changed never carries a stale signature.
    struct SigCache {
        mutable std::optional<quint64> value;
        SigCache() = default;
        SigCache(const SigCache&) noexcept {}
        SigCache& operator=(const SigCache&) noexcept {
            value.reset();
            return *this;
        }
    };
    SigCache thumbSigCache;
};

// FNV-1a 64 over the bytes, the check-answer flag folded in, then the
// splitmix64 finaliser so that neighbouring inputs spread over all 64 bits.
quint64 thumbSignature(const QByteArray& puzzleBytes, bool checkAnswer);

// The kind key of queues and exemplars: "<map>_<variant>_<difficulty>" codes.
QString puzzleKindKey(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty);

/*
 * Converts a game between JSON text, a whole record and the album's compact record. Reading runs
 * from fromJsonText() to fromJson(), where a shared reader gathers failures that are checked once,
 * after the stacks; toJson() is the way back. compactForAlbum() packs the board through
 * cardCellsOf(), and boardBytes() and cardCellData() unpack it. Packing and both unpackings walk
 * the same field table, so its order and widths are the packed layout.
 */
#include "storage/SavedGame.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "puzzle/PuzzleBytes.h"

using strictjson::Json;

namespace {
// The schema this app writes.
constexpr qint64 kSchemaVersion = 2;
}  // namespace

quint64 thumbSignature(const QByteArray& puzzleBytes, bool checkAnswer) {
    quint64 h = 0xcbf29ce484222325ULL;
    for (const char c : puzzleBytes) {
        // The cast stops bytes from 0x80 up being sign-extended where char is signed, which would
        // flip the upper bits of h too.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    // Folded in before the final mixing. Each later step (xor with a right shift, multiplication
    // by an odd number) is reversible in 64 bits, so the same bytes with the flag on and off
    // always give different results.
    h ^= checkAnswer ? 0x9e3779b97f4a7c15ULL : 0;
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

QString puzzleKindKey(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty) {
    return QStringLiteral("%1_%2_%3").arg(code(mapType)).arg(code(adjType)).arg(code(difficulty));
}

namespace {

// A card cell's fields: where each sits in a cell's puzzle bytes and how many
// bytes it keeps in cardCells (little-endian like the puzzle bytes), in the
// order region, digit, clue flag, marks, answer, pencil flag.
struct CardField {
    int offset;
    int width;
};
// The widths add up to 1+1+1+2+1+1 = 7, which must equal kCardCellBytes. cardCellData() picks
// fields by their position here, so a reordering must be made there as well.
constexpr CardField kCardFields[] = {{PuzzleBytes::kRegionOffset, 1}, {PuzzleBytes::kDigitOffset, 1},
                                     {PuzzleBytes::kClueFlagOffset, 1}, {PuzzleBytes::kMarksOffset, 2},
                                     {PuzzleBytes::kAnswerOffset, 1},   {PuzzleBytes::kSmallOffset, 1}};

}  // namespace

std::optional<QByteArray> SavedGame::cardCellsOf(const QByteArray& bytes) {
    if (bytes.size() != PuzzleBytes::kSize) return std::nullopt;
    // Left uninitialised because the loops fill all 81 * 7 = 567 bytes, which holds only while the
    // table's widths add up to kCardCellBytes.
    QByteArray out(81 * kCardCellBytes, Qt::Uninitialized);
    char* to = out.data();
    for (int cell = 0; cell < 81; ++cell) {
        const char* from = bytes.constData() + cell * PuzzleBytes::kCellStride;
        for (const CardField& f : kCardFields) {
            const char* field = from + f.offset;
            // Each field is treated as four little-endian bytes, and those beyond its width must
            // be 0. A digit of 300 is 2C 01 00 00: with width 1 the 01 would be lost, so the whole
            // board is refused. A negative value fails in the same way.
            for (int k = f.width; k < 4; ++k)
                if (field[k] != 0) return std::nullopt;  // larger than the card keeps
            for (int k = 0; k < f.width; ++k) *to++ = field[k];
        }
    }
    return out;
}

QByteArray SavedGame::boardBytes() const {
    // Without packed cells of the exact size the puzzle bytes go back as they are, whatever their
    // length.
    if (cardCells.size() != 81 * kCardCellBytes) return puzzleBytes;
    // The zero fill restores the upper bytes of each field, which cardCellsOf() found to be 0
    // before it dropped them.
    QByteArray out(PuzzleBytes::kSize, '\0');
    const char* from = cardCells.constData();
    for (int cell = 0; cell < 81; ++cell) {
        char* to = out.data() + cell * PuzzleBytes::kCellStride;
        for (const CardField& f : kCardFields)
            for (int k = 0; k < f.width; ++k) to[f.offset + k] = *from++;
    }
    return out;
}

std::optional<std::array<CellData, 81>> SavedGame::cardCellData() const {
    if (cardCells.size() != 81 * kCardCellBytes) return std::nullopt;
    std::array<CellData, 81> cells{};
    const auto* from = reinterpret_cast<const uint8_t*>(cardCells.constData());
    for (int i = 0; i < 81; ++i) {
        // Collects the fields in table order, low byte first: marks stored as 05 01 become 5 + (1
        // << 8) = 261 in value[3].
        uint32_t value[std::size(kCardFields)] = {};
        for (size_t f = 0; f < std::size(kCardFields); ++f)
            for (int k = 0; k < kCardFields[f].width; ++k) value[f] |= uint32_t{*from++} << (8 * k);
        CellData& cell = cells[static_cast<size_t>(i)];
        cell.group = static_cast<int>(value[0]);
        cell.digit = static_cast<int>(value[1]);
        cell.given = static_cast<int>(value[2]);
        cell.marks = static_cast<int>(value[3]);
        cell.answer = static_cast<int>(value[4]);
        cell.small = value[5] != 0;
        // Cells run row by row, so cell 47 is row 5, column 2, both counted from 0.
        cell.row = i / 9;
        cell.col = i % 9;
    }
    return cells;
}

void SavedGame::compactForAlbum() {
    // Must come before the stacks are cleared. On a record that already has unreadHistory the
    // counts return unchanged, so a second call does not reset them to 0.
    unreadHistory = UnreadHistory{undoCount(), redoCount()};  // the counts of the stacks or of the file
    undoStack.clear();
    redoStack.clear();
    // When a field does not fit, cardCells stays empty and puzzleBytes stays whole; an empty
    // cardCells is how the other methods recognise that form.
    if (cardCells.isEmpty())
        if (std::optional<QByteArray> cards = cardCellsOf(puzzleBytes)) {
            cardCells = std::move(*cards);
            puzzleBytes.clear();
        }
}

// A whole record is packed for the moment and hashed in that form, so compacting it later leaves a
// kept value correct. Changing the board or checkAnswer on this same object after the first call
// does not renew the value.
quint64 SavedGame::thumbSig() const {
    if (!thumbSigCache.value) {
        if (!cardCells.isEmpty()) thumbSigCache.value = thumbSignature(cardCells, checkAnswer);
        else if (const std::optional<QByteArray> cards = cardCellsOf(puzzleBytes))
            thumbSigCache.value = thumbSignature(*cards, checkAnswer);
        else thumbSigCache.value = thumbSignature(puzzleBytes, checkAnswer);
    }
    return *thumbSigCache.value;
}

std::optional<QString> SavedGame::shapeError() const {
    if (unreadableFile) return QStringLiteral("game %1: %2").arg(uuid, *unreadableFile);
    // Packed cells count as a full board, since boardBytes() expands them to that size.
    const qsizetype bytes = cardCells.isEmpty() ? puzzleBytes.size() : PuzzleBytes::kSize;
    if (bytes != PuzzleBytes::kSize)
        return QStringLiteral("game %1: puzzle bytes hold %2 bytes, not %3")
            .arg(uuid)
            .arg(bytes)
            .arg(PuzzleBytes::kSize);
    if (colorMap.size() != 9)
        return QStringLiteral("game %1: colour map holds %2 entries, not 9").arg(uuid).arg(colorMap.size());
    return std::nullopt;
}

namespace {

Json stackJson(const QList<UndoEntry>& stack) {
    Json a = Json::array();
    for (const UndoEntry& e : stack) a.push_back(e.toJson());
    return a;
}

// Reads an optional stack; a failure goes into the reader.
QList<UndoEntry> readStack(strictjson::Reader& r, std::string_view key) {
    QList<UndoEntry> stack;
    const Json* a = r.optionalArray(key);
    if (!a) return stack;
    stack.reserve(static_cast<qsizetype>(a->size()));
    for (const Json& element : *a) {
        QString why;
        auto e = UndoEntry::fromJson(element, &why);
        if (!e) {
            // The length is passed along because a string_view need not end in a null character.
            r.fail(QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())) + QStringLiteral(": ") + why);
            return {};
        }
        stack.push_back(std::move(*e));
    }
    return stack;
}

}  // namespace

// Expects a whole record: a compacted one has empty stacks, and they would be written as empty.
Json SavedGame::toJson() const {
    Json j = Json::object();
    j["uuid"] = strictjson::toStd(uuid);
    j["created"] = strictjson::toStd(created.toIso());
    j["difficulty"] = difficultyCode();
    // Writes the number the file held, not the clamped one: a stored 5 is used as 1 in memory but
    // goes back as 5.
    j["mapType"] = mapTypeCode();
    j["adjType"] = adjTypeCode();
    j["userHasWon"] = userHasWon;
    j["distance"] = distance;
    Json colors = Json::array();
    for (const qint64 c : colorMap) colors.push_back(c);
    j["colorMap"] = std::move(colors);
    j["puzzleBytes"] = std::string(puzzleBytes.toBase64().constData());
    j["elapsedSeconds"] = elapsedSeconds;
    j["digitAssistant"] = digitAssistant;
    j["checkAnswer"] = checkAnswer;
    j["hintsUsed"] = hintsUsed;
    j["hadCheckError"] = hadCheckError;
    j["receivedProgress"] = receivedProgress;
    j["undoStack"] = stackJson(undoStack);
    j["redoStack"] = stackJson(redoStack);
    if (origin) j["origin"] = origin->toJson();
    if (unknownFields.is_object())
        for (const auto& item : unknownFields.items()) j[item.key()] = item.value();
    // Set last, after the unknown keys. A record made here has newerSchemaVersion 0 and gets 2,
    // while one read from version 5 stays 5.
    j["schemaVersion"] = std::max<qint64>(kSchemaVersion, newerSchemaVersion);
    return j;
}

QByteArray SavedGame::toJsonText() const { return strictjson::dump(toJson()); }

std::optional<SavedGame> SavedGame::fromJson(const Json& value, QString* error) {
    if (!value.is_object()) {
        if (error) *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    strictjson::Reader r(value);
    SavedGame g;
    const auto difficulty = r.requiredInt("difficulty");
    const auto mapType = r.requiredInt("mapType");
    const auto adjType = r.requiredInt("adjType");
    // A file without this key counts as version 1. It is read ahead of the difficulty, whose codes
    // are interpreted by version.
    const qint64 schemaVersion = r.optionalInt("schemaVersion", 1);
    if (difficulty) {
        // Clamp before narrowing: the reading of old codes only looks at 0..5.
        const int d = static_cast<int>(std::clamp<qint64>(*difficulty, -1, 10));
        // Later versions are read by the rules of version 2, so 7 becomes 2 here; the true number
        // is kept further down.
        const int v = static_cast<int>(std::clamp<qint64>(schemaVersion, 0, 2));
        g.difficulty = difficultyFromJson(d, v);
    }
    if (auto uuid = r.requiredText("uuid")) g.uuid = *uuid;
    if (auto created = r.requiredText("created")) {
        if (auto t = Timestamp::parseIso(*created)) g.created = *t;
        else r.fail(QStringLiteral("\"created\" is not a date-time"));
    }
    if (mapType) g.mapType = static_cast<SudokuMapType>(std::clamp<qint64>(*mapType, 0, 1));
    if (adjType) g.adjType = static_cast<SudokuAdjType>(std::clamp<qint64>(*adjType, 0, 1));
    if (auto won = r.requiredBool("userHasWon")) g.userHasWon = *won;
    if (auto distance = r.requiredInt("distance")) g.distance = *distance;
    if (const Json* colors = r.requiredArray("colorMap")) {
        g.colorMap.reserve(static_cast<qsizetype>(colors->size()));
        for (const Json& c : *colors) {
            // Only the type of each entry is checked; the number of colours, like the length of
            // the puzzle bytes, is left to shapeError().
            if (!strictjson::isInteger(c)) {
                r.fail(QStringLiteral("\"colorMap\" holds a value that is not an integer"));
                break;
            }
            g.colorMap.push_back(strictjson::toInteger(c));
        }
    }
    if (auto bytes = r.requiredText("puzzleBytes")) {
        if (auto decoded = decodeBase64Strict(*bytes)) g.puzzleBytes = *decoded;
        else r.fail(QStringLiteral("\"puzzleBytes\" is not base64"));
    }
    g.elapsedSeconds = r.optionalInt("elapsedSeconds", 0);
    g.digitAssistant = r.optionalBool("digitAssistant", false);
    g.checkAnswer = r.optionalBool("checkAnswer", false);
    g.hintsUsed = r.optionalBool("hintsUsed", false);
    g.hadCheckError = r.optionalBool("hadCheckError", false);
    g.receivedProgress = r.optionalBool("receivedProgress", false);
    g.undoStack = readStack(r, "undoStack");
    g.redoStack = readStack(r, "redoStack");
    // Past this point the required values are known to be present, which the unconditional
    // *mapType and *adjType at the end rely on.
    if (!r.ok()) {
        if (error) *error = r.error();
        return std::nullopt;
    }
    // Read after the check, so a game is not refused because of its origin.
    if (const Json* origin = r.find("origin")) g.origin = PuzzleOriginInfo::fromJson(*origin);
    if (schemaVersion > kSchemaVersion) {
        g.newerSchemaVersion = schemaVersion;
        // Must list every key toJson() writes. A key left out would be held as unknown too, and
        // since toJson() copies unknown keys over its own, the old value would replace the current
        // one. Unlisted keys in files of version 2 or lower are not kept.
        static const std::set<std::string> known{
            "uuid", "created", "difficulty", "mapType", "adjType", "userHasWon", "distance", "colorMap",
            "puzzleBytes", "elapsedSeconds", "digitAssistant", "checkAnswer", "hintsUsed", "hadCheckError",
            "receivedProgress", "undoStack", "redoStack", "origin", "schemaVersion"};
        for (const auto& item : value.items())
            if (!known.count(item.key())) {
                if (!g.unknownFields.is_object()) g.unknownFields = Json::object();
                g.unknownFields[item.key()] = item.value();
            }
    }
    g.storedMapTypeCode = *mapType;
    g.storedAdjTypeCode = *adjType;
    return g;
}

std::optional<SavedGame> SavedGame::fromJsonText(const QByteArray& text, QString* error) {
    const auto value = strictjson::parse(text);
    if (!value) {
        if (error) *error = QStringLiteral("not JSON");
        return std::nullopt;
    }
    return fromJson(*value, error);
}

/*
 * Checks how a saved game travels between JSON text and memory: which texts are read, which are
 * refused, and the exact bytes written back. Tests start from one complete record, fullRecordText,
 * and withKey changes a single key of it, so a failure points at that key. readText is the full
 * reading; the header tests put texts through the album's reading as well and expect the same
 * fields, refusals and messages, with the two stacks counted instead of kept. Further tests cover
 * compacting a record for the album, the thumbnail signature and timestamp texts. No test leaves
 * state behind for another.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "storage/SavedGame.h"
#include "storage/SavedGameHeader.h"
#include "import/SharePayload.h"
#include "puzzle/PuzzleBytes.h"
#include "puzzle_bytes_fixture.h"
#include "storage_test_helpers.h"

namespace {

using strictjson::Json;

// The step of 7 is odd, so all 256 byte values turn up within the first 256 bytes, zero included;
// with fill 'x' (120) the bytes begin 120, 127, 134. The length has to be one that shapeError
// accepts, because AcceptedShapes expects no error for the full record.
QByteArray sampleBytes(char fill = 'x') {
    QByteArray b(5184, '\0');
    for (int i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 7 + fill) & 0xFF);
    return b;
}

// Every key toJson writes, with values that are not defaults.
QByteArray fullRecordText() {
    // 5184 divides by 3, so this is 6912 base64 characters without any = padding.
    const QByteArray bytes = sampleBytes().toBase64();
    return QByteArray(R"({"uuid":"0f8fad5b-d9cb-469f-a165-70867728950e","created":"2026-03-04T05:06:07.123456",)"
                      R"("difficulty":7,"mapType":1,"adjType":1,"userHasWon":true,"distance":12,)"
                      R"("colorMap":[0,1,2,3,0,1,2,3,0],"puzzleBytes":")") +
           bytes +
           QByteArray(R"(","elapsedSeconds":345,"digitAssistant":true,"checkAnswer":true,"hintsUsed":true,)"
                      R"("hadCheckError":true,"receivedProgress":true,)"
                      R"("undoStack":[{"b":"AAEC","s":40,"m":3,"d":true,"c":false},{"b":"","s":-1,"m":0,"d":false,"c":true}],)"
                      R"("redoStack":[{"b":"AQ==","s":2,"m":1,"d":false,"c":false}],)"
                      R"("origin":{"kind":2,"importedAt":"2026-03-04T05:06:07.000Z","format":"csv",)"
                      R"("sourceUri":"https://x.example/p?q=1","rawPayload":"1,2,3 é \u00e9"},"schemaVersion":2})");
}

// The full reading. An empty result means the record was refused, and why then holds the reason if
// a pointer was given.
std::optional<SavedGame> readText(const QByteArray& text, QString* why = nullptr) {
    return SavedGame::fromJsonText(text, why);
}

// A record's JSON with one key replaced (or removed when value is discarded).
QByteArray withKey(const char* key, const Json& value) {
    // The dereference relies on fullRecordText being valid JSON. Replacing a key here leaves all
    // the others at values that are accepted.
    Json j = *strictjson::parse(fullRecordText());
    if (value.is_discarded()) j.erase(key);
    else j[key] = value;
    // Goes back to text so that the tests pass through the parser too, not only through the checks
    // on an already parsed value.
    return strictjson::dump(j);
}

// Stands for "key absent". JSON null cannot play that part, since null is itself a value under
// test: difficulty is refused both when it is null and when it is missing.
const Json kRemove = Json(Json::value_t::discarded);

}  // namespace

TEST(StorageSavedGame, FullRecordRoundTripsToTheSameText) {
    QString why;
    const auto g = readText(fullRecordText(), &why);
    ASSERT_TRUE(g) << why.toStdString();
    EXPECT_EQ(g->uuid, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // Code 7 means fiendish only because the record says schemaVersion 2; without a version the
    // same 7 is read as moderate, see OldAndNewDifficultyCodes.
    EXPECT_EQ(g->difficulty, SudokuDifficulty::fiendish);
    EXPECT_EQ(g->mapType, SudokuMapType::irregular);
    EXPECT_EQ(g->adjType, SudokuAdjType::xSudoku);
    EXPECT_EQ(g->puzzleBytes, sampleBytes());
    ASSERT_EQ(g->undoStack.size(), 2);
    EXPECT_EQ(g->undoStack[0].marker, SudokuMarker::pencil);
    // The length is given because the data starts with a zero byte; taken as a plain C string it
    // would be empty.
    EXPECT_EQ(g->undoStack[0].puzzleBytes, QByteArray("\x00\x01\x02", 3));
    ASSERT_TRUE(g->origin);
    EXPECT_EQ(g->origin->kind, PuzzleOrigin::qrCode);
    // The payload holds é twice, once as UTF-8 and once as an escape, and both must read as the
    // same character.
    EXPECT_EQ(g->origin->rawPayload, QStringLiteral("1,2,3 \u00e9 \u00e9"));
    // The escaped é is written back as UTF-8; everything else byte for byte.
    QByteArray expected = fullRecordText();
    expected.replace("\\u00e9", "\xc3\xa9");
    EXPECT_EQ(g->toJsonText(), expected);
    // Reading the written text and writing it once more must change nothing, so repeated saves do
    // not drift.
    EXPECT_EQ(readText(g->toJsonText())->toJsonText(), expected);
}

// Sets only a few fields and compares the names in sequence, so a moved, added or dropped key
// fails. No origin is set, hence no "origin" between "redoStack" and "schemaVersion".
TEST(StorageSavedGame, WrittenKeysStandInTheFileOrder) {
    SavedGame g;
    g.uuid = QStringLiteral("u");
    g.created = *Timestamp::parseIso(u"2026-01-02T03:04:05Z");
    g.puzzleBytes = QByteArray("ab");
    g.colorMap = {1, 2};
    std::vector<std::string> keys;
    // Kept in a variable because items() refers to the object it is called on; a temporary would
    // be gone before the loop body runs.
    const Json json = g.toJson();
    for (const auto& item : json.items()) keys.push_back(item.key());
    const std::vector<std::string> expected{"uuid",          "created",        "difficulty",      "mapType",
                                            "adjType",       "userHasWon",     "distance",        "colorMap",
                                            "puzzleBytes",   "elapsedSeconds", "digitAssistant",  "checkAnswer",
                                            "hintsUsed",     "hadCheckError",  "receivedProgress", "undoStack",
                                            "redoStack",     "schemaVersion"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(g.toJson()["created"], "2026-01-02T03:04:05.000Z");
    EXPECT_EQ(g.toJson()["difficulty"], 3);  // moderate, the default
}

// The schema version decides which table a difficulty code is looked up in. Without a version, or
// with null, 4 is fiendish and 5 is hell; with version 2, 6 is vicious and fiendish has moved to
// 7. Codes that do not fit differ as well: without a version 7 and -1 fall back to moderate, while
// with version 2 a -3 becomes quickie.
TEST(StorageSavedGame, OldAndNewDifficultyCodes) {
    struct Case {
        Json schema;
        int stored;
        SudokuDifficulty expected;
    };
    const Case cases[] = {
        {kRemove, 2, SudokuDifficulty::moderate},  {kRemove, 5, SudokuDifficulty::hell},
        {kRemove, 7, SudokuDifficulty::moderate},  {kRemove, -1, SudokuDifficulty::moderate},
        {kRemove, 0, SudokuDifficulty::quickie},   {kRemove, 4, SudokuDifficulty::fiendish},
        {Json(1), 3, SudokuDifficulty::hard},      {Json(2), 12, SudokuDifficulty::beyondHell},
        {Json(2), -3, SudokuDifficulty::quickie},  {Json(2), 6, SudokuDifficulty::vicious},
        {Json(nullptr), 5, SudokuDifficulty::hell},
    };
    for (const Case& c : cases) {
        // withKey sets the version first and the code is changed afterwards, because withKey
        // handles one key at a time.
        Json j = *strictjson::parse(withKey("schemaVersion", c.schema));
        j["difficulty"] = c.stored;
        const auto g = SavedGame::fromJson(j);
        ASSERT_TRUE(g) << c.stored;
        EXPECT_EQ(g->difficulty, c.expected) << c.stored;
        const Json out = g->toJson();
        // Writing uses the new codes whatever was read: a 4 stored without a version comes back as
        // 7 with version 2. Code and version must change together, or the next reading would use
        // the wrong table.
        EXPECT_EQ(out["difficulty"], code(c.expected));
        EXPECT_EQ(out["schemaVersion"], 2);
    }
}

// The record holds the stored number next to the enumeration value made from it. A 7 plays as
// irregular and a -2 as normal, yet both numbers are written back unchanged, so opening and saving
// a game does not rewrite a code this app does not know.
TEST(StorageSavedGame, MapAndVariantCodesKeptAsStored) {
    Json j = *strictjson::parse(fullRecordText());
    j["mapType"] = 7;
    j["adjType"] = -2;
    const auto g = SavedGame::fromJson(j);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->mapType, SudokuMapType::irregular);
    EXPECT_EQ(g->adjType, SudokuAdjType::normal);
    EXPECT_EQ(g->mapTypeCode(), 7);
    EXPECT_EQ(g->adjTypeCode(), -2);
    EXPECT_EQ(g->toJson()["mapType"], 7);
    EXPECT_EQ(g->toJson()["adjType"], -2);
    // A record made in the app carries the enumeration codes.
    SavedGame made;
    made.mapType = SudokuMapType::irregular;
    EXPECT_EQ(made.mapTypeCode(), 1);
}

TEST(StorageSavedGame, MissingOptionalKeysGiveDefaults) {
    Json j = *strictjson::parse(fullRecordText());
    for (const char* k : {"elapsedSeconds", "digitAssistant", "checkAnswer", "hintsUsed", "hadCheckError",
                          "receivedProgress", "undoStack", "redoStack", "origin"})
        j.erase(k);
    // The loop has just removed this key; putting it back as null shows that null counts as
    // missing for an optional flag.
    j["hintsUsed"] = nullptr;
    const auto g = SavedGame::fromJson(j);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->elapsedSeconds, 0);
    EXPECT_FALSE(g->digitAssistant || g->checkAnswer || g->hintsUsed || g->hadCheckError || g->receivedProgress);
    EXPECT_TRUE(g->undoStack.isEmpty());
    EXPECT_TRUE(g->redoStack.isEmpty());
    EXPECT_FALSE(g->origin);
    // A missing origin is left out of the written record, not written as null.
    EXPECT_FALSE(g->toJson().contains("origin"));
}

// One wrong key refuses the whole record. No conversions are made: 3.0 and 1e3 are whole numbers
// but floating-point values, 1 is not a boolean, true is not an integer and "3" is not a number. A
// well-formed date that does not exist, such as 30 February, is refused too. Removed keys in the
// table show which ones are required.
TEST(StorageSavedGame, StrictTypesRefuseTheRecord) {
    struct Case {
        const char* key;
        Json value;
    };
    const Case refused[] = {
        {"schemaVersion", "2"},
        {"schemaVersion", 2.0},
        {"difficulty", 3.0},
        {"difficulty", kRemove},
        {"difficulty", nullptr},
        {"mapType", true},
        {"adjType", kRemove},
        {"uuid", 5},
        {"uuid", kRemove},
        {"created", "yesterday"},
        {"created", "2026-02-30T00:00:00"},
        {"created", kRemove},
        {"userHasWon", 1},
        {"distance", "3"},
        {"distance", 1e3},
        {"colorMap", Json::parse("[0, 1.5, 2]")},
        {"colorMap", "0123"},
        {"colorMap", kRemove},
        {"puzzleBytes", "not base64!"},
        {"puzzleBytes", Json::array()},
        {"elapsedSeconds", 1.5},
        {"checkAnswer", "false"},
        {"undoStack", Json::object()},
        {"undoStack", Json::parse(R"([{"b":"AA==","s":1,"m":0}])")},          // no "d"
        {"redoStack", Json::parse(R"([{"b":"A*A=","s":1,"m":0,"d":true}])")},  // bad base64
        {"redoStack", Json::parse(R"([{"b":"AA==","s":1.0,"m":0,"d":true}])")},
        {"redoStack", Json::parse(R"([7])")},
    };
    for (const Case& c : refused) {
        QString why;
        // The value is printed with dump so that cases sharing a key can be told apart in the
        // failure message.
        EXPECT_FALSE(readText(withKey(c.key, c.value), &why)) << c.key << " " << c.value.dump();
        EXPECT_FALSE(why.isEmpty());
    }
    // Integers beyond 64 bits signed are refused, the largest one is taken.
    QByteArray big = fullRecordText();
    // This is 2^63, one more than a signed 64-bit integer holds, though an unsigned one could. The
    // digits are replaced in the text itself, so the reader meets exactly this number.
    big.replace("\"distance\":12", "\"distance\":9223372036854775808");
    EXPECT_FALSE(readText(big));
    big = fullRecordText();
    big.replace("\"distance\":12", "\"distance\":9223372036854775807");
    ASSERT_TRUE(readText(big));
    EXPECT_EQ(readText(big)->distance, std::numeric_limits<qint64>::max());
    // The comma is part of the search, so the number must end right there, with no digit or
    // exponent added.
    EXPECT_TRUE(readText(big)->toJsonText().contains("\"distance\":9223372036854775807,"));
    EXPECT_FALSE(readText("[]"));
    EXPECT_FALSE(readText("{\"uuid\":"));
    // The byte 0xFF cannot occur in UTF-8, so the text is refused although its JSON structure is
    // intact.
    EXPECT_FALSE(readText(fullRecordText().replace("\"csv\"", "\"\xff\"")));  // bad UTF-8
}

// Reading and usability are separate questions: a record with a two-entry colour map or three
// puzzle bytes is read with its values intact, and shapeError reports the problem. Code that uses
// the board has to ask shapeError first.
TEST(StorageSavedGame, AcceptedShapes) {
    // Any colour map and byte length is read; the use checks it.
    const auto shortMap = readText(withKey("colorMap", Json::parse("[0, 1]")));
    ASSERT_TRUE(shortMap);
    EXPECT_EQ(shortMap->colorMap, (QList<qint64>{0, 1}));
    ASSERT_TRUE(shortMap->shapeError());
    const auto shortBytes = readText(withKey("puzzleBytes", "AAEC"));
    ASSERT_TRUE(shortBytes);
    EXPECT_EQ(shortBytes->puzzleBytes.size(), 3);
    EXPECT_TRUE(shortBytes->shapeError());
    EXPECT_FALSE(readText(fullRecordText())->shapeError());
    // An undo entry without "c" has check-answer off; "m" is clamped; unknown keys are ignored.
    const auto g = readText(withKey("undoStack", Json::parse(R"([{"b":"AA==","s":1,"m":9,"d":true,"x":1}])")));
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->undoStack[0].checkAnswer);
    // Marker 9 ends at the same value as code 3 in the full record.
    EXPECT_EQ(g->undoStack[0].marker, SudokuMarker::pencil);
    EXPECT_TRUE(readText(withKey("extra", Json::parse("{\"a\":[1,2]}"))));
}

// Origin is the lenient field: a wrong type inside it, or a value that is not an object, drops the
// origin and still reads the game. Numbers out of range are clamped, so 9 gives imported and -4
// gives generated.
TEST(StorageSavedGame, OriginReading) {
    // The dereference requires the record itself to be read, even when the origin is bad. The
    // origin is returned by value because the record is a temporary.
    const auto originOf = [](const Json& v) { return readText(withKey("origin", v))->origin; };
    EXPECT_FALSE(originOf(Json::parse(R"({"kind":"x"})")));
    EXPECT_FALSE(originOf(Json::parse(R"({"kind":1,"format":3})")));
    EXPECT_FALSE(originOf(Json::array()));
    EXPECT_FALSE(originOf("paste"));
    // An empty object is still an origin, unlike a missing key. It gets the kind generated, a time
    // of zero that is local and not UTC, and no texts.
    const auto empty = originOf(Json::object());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->kind, PuzzleOrigin::generated);
    EXPECT_EQ(empty->importedAt.microsSinceEpoch(), 0);
    EXPECT_FALSE(empty->importedAt.isUtc());
    EXPECT_FALSE(empty->format || empty->sourceUri || empty->rawPayload);
    EXPECT_EQ(originOf(Json::parse(R"({"kind":9})"))->kind, PuzzleOrigin::imported);
    EXPECT_EQ(originOf(Json::parse(R"({"kind":-4})"))->kind, PuzzleOrigin::generated);
    // An unreadable time inside the origin becomes zero and the origin stays, whereas an
    // unreadable "created" refuses the whole record.
    EXPECT_EQ(originOf(Json::parse(R"({"kind":1,"importedAt":"garbage"})"))->importedAt.microsSinceEpoch(), 0);
    EXPECT_EQ(textForm(PuzzleOrigin::qrCode), QStringLiteral("PuzzleOrigin.qrCode"));

    PuzzleOriginInfo o;
    o.kind = PuzzleOrigin::camera;
    o.importedAt = *Timestamp::parseIso(u"2026-05-06T07:08:09.5+02:00");
    // 07:08:09.5 at +02:00 is 05:08:09.500 in UTC; the offset itself is not kept. The three
    // optional texts are unset and therefore not written.
    EXPECT_EQ(strictjson::dump(o.toJson()), QByteArray(R"({"kind":3,"importedAt":"2026-05-06T05:08:09.500Z"})"));
    o.rawPayload = QStringLiteral("p");
    EXPECT_EQ(PuzzleOriginInfo::fromJson(o.toJson()), o);
}

// The signature may depend on the puzzle bytes and the check-answer flag only as far as these
// cases go: playing time leaves it alone, while one flipped bit or the flag changes it.
TEST(StorageSavedGame, ThumbSigFollowsBytesAndCheckAnswer) {
    const SavedGame a = *readText(fullRecordText());
    // Asked for before any copy exists, so a value remembered inside the record would be copied
    // along. Each changed copy must still answer for its own contents.
    const quint64 sig = a.thumbSig();
    SavedGame b = a;
    b.elapsedSeconds += 100;
    EXPECT_EQ(sig, b.thumbSig());
    // Copies made after the first use are changed and asked again.
    SavedGame c = a;
    // QByteArray shares its data between copies until one is written to; this write gives c its
    // own bytes and leaves those of a as they were.
    c.puzzleBytes[4000] = static_cast<char>(c.puzzleBytes[4000] ^ 1);
    EXPECT_NE(sig, c.thumbSig());
    SavedGame d;
    // Assignment to an existing record, where c was made by copy construction; both ways of
    // copying have to give the right signature.
    d = a;
    d.checkAnswer = !d.checkAnswer;
    EXPECT_NE(a.thumbSig(), d.thumbSig());
    EXPECT_EQ(a.thumbSig(), thumbSignature(a.puzzleBytes, a.checkAnswer));
}

// The album's record keeps only the card fields of the puzzle bytes; every
// reader of those fields sees the whole game's values, and a record whose
// fields do not fit stays whole.
TEST(StorageSavedGame, AlbumRecordsKeepWhatTheCardsRead) {
    QByteArray bytes = makePuzzleBytes(kSeventeenClues, nullptr, kSeventeenSolution);
    putField(bytes, 2, PuzzleBytes::kAnswerOffset, 3);
    putField(bytes, 5, PuzzleBytes::kSmallOffset, 1);
    // Bits 1 and 9 make 2 + 512 = 514, a value that needs more than one byte. With the answer and
    // the small field set above, each kind of card field has something to lose.
    putField(bytes, 5, PuzzleBytes::kMarksOffset, (1u << 1) | (1u << 9));
    SavedGame whole = makeGame(QStringLiteral("a"));
    whole.puzzleBytes = bytes;
    whole.checkAnswer = true;
    // One undo entry and no redo entry, which compacting must turn into the counts 1 and 0.
    whole.undoStack.push_back(UndoEntry{bytes, 1, SudokuMarker::pen, false, false});

    SavedGame card = whole;
    card.compactForAlbum();
    EXPECT_TRUE(card.puzzleBytes.isEmpty());
    EXPECT_EQ(card.cardCells.size(), 81 * SavedGame::kCardCellBytes);
    EXPECT_TRUE(card.undoStack.isEmpty());
    EXPECT_EQ(card.unreadHistory, (SavedGame::UnreadHistory{1, 0}));
    EXPECT_FALSE(card.shapeError());
    // Both forms of one game have to give the same signature, or a picture made from one would not
    // be recognised for the other.
    EXPECT_EQ(card.thumbSig(), whole.thumbSig());
    // The rebuilt bytes need not equal the originals, as fields outside the card are gone. The
    // comparison therefore goes through the functions that read the board.
    const QByteArray rebuilt = card.boardBytes();
    EXPECT_EQ(cluesAndRegions(rebuilt), cluesAndRegions(bytes));
    EXPECT_EQ(PuzzleProgress::fromBytes(rebuilt), PuzzleProgress::fromBytes(bytes));
    EXPECT_EQ(puzzleIdentity(rebuilt), puzzleIdentity(bytes));
    EXPECT_EQ(distanceFromBytes(rebuilt), distanceFromBytes(bytes));
    SavedGame again = card;
    // By now the puzzle bytes and stacks are empty. A second run must not pack them again, which
    // would wipe the cells, nor count the history as zero.
    again.compactForAlbum();  // a second time changes nothing
    EXPECT_EQ(again.cardCells, card.cardCells);
    EXPECT_EQ(again.unreadHistory, card.unreadHistory);

    // A change to a card field is a new picture; the answer's sig follows the flag.
    SavedGame moved = whole;
    putField(moved.puzzleBytes, 40, PuzzleBytes::kAnswerOffset, 5);
    moved.compactForAlbum();
    EXPECT_NE(moved.thumbSig(), card.thumbSig());

    // Fields too large for the card, and bytes of another size, stay whole.
    SavedGame wide = whole;
    // 1 << 20 needs 21 bits, more than the card has room for. The record keeps its full bytes
    // instead of a cut-off value, but its undo history is still dropped.
    putField(wide.puzzleBytes, 7, PuzzleBytes::kMarksOffset, 1u << 20);
    wide.compactForAlbum();
    EXPECT_EQ(wide.puzzleBytes.size(), PuzzleBytes::kSize);
    EXPECT_TRUE(wide.cardCells.isEmpty());
    EXPECT_TRUE(wide.undoStack.isEmpty());
    SavedGame cut = whole;
    // 5184 - 84 = 5100 bytes. The odd size must survive compacting so that shapeError can still
    // name it.
    cut.puzzleBytes.chop(84);
    cut.compactForAlbum();
    EXPECT_EQ(cut.puzzleBytes.size(), 5100);
    ASSERT_TRUE(cut.shapeError());
    EXPECT_TRUE(cut.shapeError()->contains(QStringLiteral("5100 bytes")));
}

TEST(StorageTimestamp, IsoTextsReadAndWrite) {
    struct Case {
        const char16_t* in;
        const char* out;  // nullptr: refused
    };
    // Without an offset the time stays local and is written without Z; with one it is moved to
    // UTC, so 01:00 at -05:30 becomes 06:30Z and 00:30 on 1 January at +01 falls in the year
    // before. Fractions are cut after six digits, not rounded: .1234567 gives .123456. Three
    // digits are written when the last three of the six are zero, as .120000 gives .120.
    const Case cases[] = {
        {u"2026-03-04T05:06:07.123456", "2026-03-04T05:06:07.123456"},
        {u"2026-03-04T05:06:07.120000", "2026-03-04T05:06:07.120"},
        {u"2026-03-04T05:06:07.1234567", "2026-03-04T05:06:07.123456"},
        {u"2026-03-04T05:06:07", "2026-03-04T05:06:07.000"},
        {u"2026-03-04", "2026-03-04T00:00:00.000"},
        {u"2026-03-04 05:06", "2026-03-04T05:06:00.000"},
        {u"20260304T050607", "2026-03-04T05:06:07.000"},
        {u"2026-03-04T05:06:07Z", "2026-03-04T05:06:07.000Z"},
        {u"2026-03-04T05:06:07.000001z", "2026-03-04T05:06:07.000001Z"},
        {u"2026-03-04T01:00:00-05:30", "2026-03-04T06:30:00.000Z"},
        {u"2026-03-04T01:00:00+0100", "2026-03-04T00:00:00.000Z"},
        {u"2026-01-01T00:30:00+01", "2025-12-31T23:30:00.000Z"},
        {u"+012026-03-04T05:06:07Z", "+012026-03-04T05:06:07.000Z"},
        {u"", nullptr},
        {u"2026-13-01", nullptr},
        {u"2026-03-04T25:00:00", nullptr},
        {u"2026-03-04T05:06:07.", nullptr},
        {u"2026-03-04T05:06:07 UTC", nullptr},
        {u"2026-03-04T05:06:07+", nullptr},
        {u"2026/03/04", nullptr},
        {u"2026-03-04T05:06:07.5Zjunk", nullptr},
    };
    for (const Case& c : cases) {
        const auto t = Timestamp::parseIso(QStringView(c.in));
        if (!c.out) {
            EXPECT_FALSE(t) << QString::fromUtf16(c.in).toStdString();
            continue;
        }
        ASSERT_TRUE(t) << QString::fromUtf16(c.in).toStdString();
        EXPECT_EQ(t->toIso().toStdString(), c.out);
    }
    // Comparison goes by the instant named.
    EXPECT_EQ(*Timestamp::parseIso(u"2026-03-04T05:00:00Z"), *Timestamp::parseIso(u"2026-03-04T07:00:00+02:00"));
    // The two differ by one microsecond, which a comparison in milliseconds would miss.
    EXPECT_LT(*Timestamp::parseIso(u"2026-03-04T05:00:00.000001Z"), *Timestamp::parseIso(u"2026-03-04T05:00:00.000002Z"));
    const Timestamp local = *Timestamp::parseIso(u"2026-03-04T05:06:07.250");
    // The instant of a local time depends on the machine's time zone, so the expected value is
    // computed in that zone rather than written as a number.
    EXPECT_EQ(local.microsSinceEpoch(),
              QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 250), Qt::LocalTime).toMSecsSinceEpoch() * 1000);
    const Timestamp now = Timestamp::now();
    EXPECT_FALSE(now.isUtc());
    // Holds only if now() carries nothing finer than the microseconds that toIso writes.
    EXPECT_EQ(Timestamp::parseIso(now.toIso()), now);
}

TEST(StorageSavedGame, ANewerSchemaKeepsItsVersionAndUnknownKeysWhenWrittenBack) {
    Json j = *strictjson::parse(fullRecordText());
    // One above the version the app writes for its own records. Saving such a game must neither
    // lower the number nor lose the key below.
    j["schemaVersion"] = 3;
    j["future"] = Json::parse(R"({"x":[1,2]})");
    const auto game = readText(strictjson::dump(j));
    ASSERT_TRUE(game);
    const Json written = *strictjson::parse(game->toJsonText());
    EXPECT_EQ(written["schemaVersion"], 3);
    EXPECT_EQ(written["future"], j["future"]);
    // The album's reading keeps them too, and a current file gains nothing.
    EXPECT_EQ(savedGameHeaderFromJsonText(strictjson::dump(j))->unknownFields, Json::object({{"future", j["future"]}}));
    const Json current = *strictjson::parse(readText(fullRecordText())->toJsonText());
    EXPECT_EQ(current["schemaVersion"], 2);
    EXPECT_FALSE(current.contains("future"));
}

// The album's reading: every field but the stacks, whose entries are counted.
TEST(StorageSavedGameHeader, ReadsAllButTheStacksAndCountsThem) {
    const auto full = readText(fullRecordText());
    ASSERT_TRUE(full);
    QString why;
    const auto header = savedGameHeaderFromJsonText(fullRecordText(), &why);
    ASSERT_TRUE(header) << why.toStdString();
    EXPECT_TRUE(header->undoStack.isEmpty());
    EXPECT_TRUE(header->redoStack.isEmpty());
    // Tells "stacks not loaded" from "no history": the stacks are empty here, and undoCount and
    // redoCount still give the numbers from the file.
    ASSERT_TRUE(header->unreadHistory);
    EXPECT_EQ(header->undoCount(), 2);
    EXPECT_EQ(header->redoCount(), 1);
    // The full reading with its stacks emptied must write the same text as the header, which
    // compares all the other written fields at once.
    SavedGame bare = *full;
    bare.undoStack.clear();
    bare.redoStack.clear();
    EXPECT_EQ(header->toJsonText(), bare.toJsonText());

    // No history: nothing is left to read.
    bare.undoStack.clear();
    const auto none = savedGameHeaderFromJsonText(bare.toJsonText());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->unreadHistory);
}

// Runs the scanner directly on short texts. Giving up is not a refusal of the game: whatever the
// scanner does not understand goes to the full reading, which decides and names the reason.
TEST(StorageSavedGameHeader, ScanCases) {
    struct Case {
        const char* text;
        const char* trimmed;  // nullptr: not understood, read the full way
        qsizetype undo, redo;
    };
// A valid stack entry. It is a macro because only literals can be joined with the raw strings
// around it at compile time.
#define E R"({"b":"AAAA","s":1,"m":0,"d":false})"
    // The trimmed text also loses the spaces outside strings. In the second case a "]" stands
    // inside a string within an entry, so counting brackets without following strings would end
    // the stack too early and miscount.
    const Case cases[] = {
        {R"({"a":1,"undoStack":[)" E "," E R"(],"redoStack":[]})", R"({"a":1,"undoStack":[],"redoStack":[]})", 2, 0},
        // Spaces, escaped quotes and brackets inside strings, keys in another
        // order, an unknown key, nesting.
        {R"( { "u" : "q\"]\\" , "undoStack" : [ )" E R"( , {"d":false, "b":"AAAA" ,"s":-1,"m":0,"c":true,"x":[1,{"y":"]"}]} ] , "redoStack" : [ )" E R"( ] } )",
         R"({"u":"q\"]\\","undoStack":[],"redoStack":[]})", 2, 1},
        // Only the top-level keys are stacks; null stays as it is.
        {R"({"origin":{"undoStack":[1,2]},"redoStack":null})", R"({"origin":{"undoStack":[1,2]},"redoStack":null})", 0, 0},
        {R"({})", R"({})", 0, 0},
        {R"({"undoStack":[1,}})", nullptr, 0, 0},
        {R"({"a":1} x)", nullptr, 0, 0},
        {R"([1])", nullptr, 0, 0},
        {R"({"a":"open)", nullptr, 0, 0},
        {R"({"a" 1})", nullptr, 0, 0},
        {"", nullptr, 0, 0},
        // Entries the full reading refuses, and a stack given twice, are left to it.
        {R"({"undoStack":[{"b":"AAAA","s":1,"m":0}]})", nullptr, 0, 0},
        {R"({"undoStack":[{"b":"%%%%","s":1,"m":0,"d":true}]})", nullptr, 0, 0},
        {R"({"undoStack":[3]})", nullptr, 0, 0},
        {R"({"redoStack":[{"b":"AAAA","s":1.5,"m":0,"d":true}]})", nullptr, 0, 0},
        {R"({"undoStack":[],"undoStack":[)" E "]}", nullptr, 0, 0},
    };
#undef E
    for (const Case& c : cases) {
        const auto t = trimGameHistory(QByteArray(c.text));
        if (!c.trimmed) {
            EXPECT_FALSE(t) << c.text;
            continue;
        }
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(t->text, QByteArray(c.trimmed)) << c.text;
        EXPECT_EQ(t->undoEntries, c.undo) << c.text;
        EXPECT_EQ(t->redoEntries, c.redo) << c.text;
    }
    // Nesting too deep to scan safely is left to the full reading.
    EXPECT_FALSE(trimGameHistory("{\"undoStack\":" + QByteArray(200, '[') + QByteArray(200, ']') + "}"));
}

TEST(StorageSavedGameHeader, RefusesWhatTheFullReadingRefuses) {
    // withKey replaces a whole stack, so a single entry is wrapped in an array first.
    const auto entry = [](const char* json) { return strictjson::Json::array({strictjson::Json::parse(json)}); };
    for (const QByteArray& text :
         {QByteArray("{not json"), withKey("uuid", kRemove), withKey("puzzleBytes", "%%"), withKey("undoStack", 3),
          QByteArray("[1]"), withKey("undoStack", entry(R"({"b":"AAAA","s":1,"m":0})")),
          withKey("undoStack", entry(R"({"b":"AA=A","s":1,"m":0,"d":true})")), withKey("redoStack", entry("3")),
          withKey("undoStack", entry(R"({"b":"AAAA","s":"1","m":0,"d":true})"))}) {
        QString full, header;
        EXPECT_FALSE(readText(text, &full));
        EXPECT_FALSE(savedGameHeaderFromJsonText(text, &header)) << text.left(80).constData();
        // The messages must match too, so a caller sees the same reason whichever reading it used.
        EXPECT_EQ(header, full);
    }
}

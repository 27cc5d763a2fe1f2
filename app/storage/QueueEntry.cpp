/*
 * Packs puzzles and their bookkeeping to and from JSON, numbers the puzzle kinds, and makes
 * disguised copies of a queued puzzle. Reading is all or nothing: a bad field yields no object
 * rather than a half-filled one, and the object is built only after the required fields have been
 * checked. The prefill record goes through two shared helpers, one for each direction, so both of
 * its maps follow the same number rules. A disguise changes only the puzzle bytes, so a copy stays
 * in the same kind as its source.
 */
#include "storage/QueueEntry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "puzzle/QueueData.h"
#include "puzzle/UndoEntry.h"

namespace sj = strictjson;

QString PuzzleKind::key() const {
    return QStringLiteral("%1_%2_%3").arg(code(mapType)).arg(code(adjType)).arg(code(difficulty));
}

// Built once on first use and then shared, so the returned reference stays valid for the rest of
// the program.
const std::array<PuzzleKind, kKindCount>& allPuzzleKinds() {
    static const std::array<PuzzleKind, kKindCount> kinds = [] {
        std::array<PuzzleKind, kKindCount> k{};
        // The index is split like mixed-radix digits. For i = 37: 37 / 20 = 1 for the map type,
        // (37 / 10) % 2 = 1 for the variant, 37 % 10 = 7 for the difficulty.
        for (int i = 0; i < kKindCount; ++i)
            k[static_cast<size_t>(i)] = {static_cast<SudokuMapType>(i / 20), static_cast<SudokuAdjType>((i / 10) % 2),
                                         static_cast<SudokuDifficulty>(i % 10)};
        return k;
    }();
    return kinds;
}

// Inverse of the split in allPuzzleKinds(): codes 1, 1, 7 give 20 + 10 + 7 = 37. It holds for map
// type and variant codes 0..1 and difficulty codes 0..9, and checks none of them.
int puzzleKindIndex(const PuzzleKind& kind) {
    return code(kind.mapType) * 20 + code(kind.adjType) * 10 + code(kind.difficulty);
}

// ---- entries ----

sj::Json PuzzleQueueEntry::toJson() const {
    sj::Json j = sj::Json::object();
    j["puzzleBytes"] = std::string(puzzleBytes.toBase64().constData());
    sj::Json colors = sj::Json::array();
    for (const qint64 c : colorMap) colors.push_back(c);
    j["colorMap"] = std::move(colors);
    j["mapType"] = code(mapType);
    j["adjType"] = code(adjType);
    j["difficulty"] = code(difficulty);
    j["schemaVersion"] = 2;
    return j;
}

std::optional<PuzzleQueueEntry> PuzzleQueueEntry::fromJson(const sj::Json& value, QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<PuzzleQueueEntry> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!value.is_object()) return fail(QStringLiteral("not an object"));
    sj::Reader r(value);
    const auto mapCode = r.requiredInt("mapType");
    const auto adjCode = r.requiredInt("adjType");
    const auto difficultyCode = r.requiredInt("difficulty");
    // Entries without the key count as schema 1, while toJson() writes 2. The number matters only
    // for how the difficulty code is read below.
    const qint64 schema = r.optionalInt("schemaVersion", 1);
    const auto bytesText = r.requiredText("puzzleBytes");
    const sj::Json* colors = r.requiredArray("colorMap");
    // Must come before any of the values above is dereferenced, since a failed read leaves nothing
    // to point to.
    if (!r.ok()) return fail(r.error());

    PuzzleQueueEntry e;
    if (auto decoded = decodeBase64Strict(*bytesText)) e.puzzleBytes = *decoded;
    else return fail(QStringLiteral("\"puzzleBytes\" is not base64"));
    for (const sj::Json& c : *colors) {
        if (!sj::isInteger(c)) return fail(QStringLiteral("\"colorMap\" holds a value that is not an integer"));
        e.colorMap.append(sj::toInteger(c));
    }
    // An out-of-range code is pulled to the nearest end instead of failing the entry: 7 becomes 1,
    // -3 becomes 0.
    e.mapType = static_cast<SudokuMapType>(std::clamp<qint64>(*mapCode, 0, 1));
    e.adjType = static_cast<SudokuAdjType>(std::clamp<qint64>(*adjCode, 0, 1));
    // Clamps while still 64 bits wide. A bare cast would wrap, turning 4294967297 into a plausible
    // 1.
    const auto narrow = [](qint64 v) {
        return static_cast<int>(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    e.difficulty = difficultyFromJson(narrow(*difficultyCode), narrow(schema));
    return e;
}

// ---- prefill record ----

std::optional<qint64> KindCounts::value(const QString& key) const {
    for (const auto& [k, v] : _items)
        if (k == key) return v;
    return std::nullopt;
}

// Setting a key again keeps its position. Order matters because the defaulted comparison goes pair
// by pair: equal counts stored in a different order compare as unequal.
void KindCounts::set(const QString& key, qint64 count) {
    for (auto& [k, v] : _items)
        if (k == key) {
            v = count;
            return;
        }
    _items.emplace_back(key, count);
}

namespace {
// Counts as numbers of any form; a fraction is cut toward zero.
std::optional<KindCounts> readCounts(const sj::Json& object) {
    KindCounts counts;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const sj::Json& v = it.value();
        qint64 n = 0;
        if (v.is_number_integer() || v.is_number_unsigned()) {
            if (!sj::isInteger(v)) return std::nullopt;  // beyond 64 bits
            n = sj::toInteger(v);
        } else if (v.is_number_float()) {
            const double d = std::trunc(v.get<double>());
            // The limit lies just inside the 64-bit range, which ends near 9.22e18, because
            // casting a double outside that range is undefined. NaN and infinities are stopped by
            // the first test. Within the limit, 2.9 has become 2 and -2.9 has become -2.
            if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return std::nullopt;
            n = static_cast<qint64>(d);
        } else {
            return std::nullopt;
        }
        counts.set(QString::fromStdString(it.key()), n);
    }
    return counts;
}

sj::Json countsJson(const KindCounts& counts) {
    sj::Json j = sj::Json::object();
    for (const auto& [k, v] : counts.items()) j[sj::toStd(k)] = v;
    return j;
}
}  // namespace

std::optional<AssetPrefill> AssetPrefill::fromJson(const QByteArray& text) {
    const auto root = sj::parse(text);
    if (!root || !root->is_object()) return std::nullopt;
    const auto taken = root->find("taken");
    if (taken == root->end() || !taken->is_object()) return std::nullopt;
    auto takenCounts = readCounts(*taken);
    if (!takenCounts) return std::nullopt;
    KindCounts seededCounts;
    const auto seeded = root->find("seeded");
    // A "seeded" that is absent or not an object reads as no counts, but one bad count inside it
    // rejects the whole record, just as in "taken".
    if (seeded != root->end() && seeded->is_object()) {
        auto read = readCounts(*seeded);
        if (!read) return std::nullopt;
        seededCounts = std::move(*read);
    }
    return AssetPrefill(std::move(*takenCounts), std::move(seededCounts));
}

QByteArray AssetPrefill::toJson() const {
    sj::Json j = sj::Json::object();
    j["taken"] = countsJson(taken);
    j["seeded"] = countsJson(seeded);
    return sj::dump(j);
}

// ---- reskinning ----

PuzzleQueueEntry reskinnedWith(const PuzzleQueueEntry& entry, int symmetry, const std::array<int, 9>& perm) {
    PuzzleQueueEntry out = entry;  // colours shared: regions keep their numbers
    out.puzzleBytes = sudokuTransformPuzzle(entry.puzzleBytes, symmetry, perm);
    return out;
}

PuzzleQueueEntry reskinned(const PuzzleQueueEntry& entry) {
    std::mt19937 rng(std::random_device{}());
    // Must hold each digit 1 to 9 exactly once. Shuffling keeps that true, so different digits
    // never end up with the same label.
    std::array<int, 9> perm{1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::shuffle(perm.begin(), perm.end(), rng);
    const int symmetry = static_cast<int>(std::uniform_int_distribution<int>(0, 7)(rng));
    return reskinnedWith(entry, symmetry, perm);
}

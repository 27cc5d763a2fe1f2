#include "storage/SavedGameStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>
#include <sys/stat.h>
#include <tuple>

#include "storage/DataPaths.h"
#include "storage/FileRead.h"
#include "storage/FileWrite.h"
#include "storage/SavedGameHeader.h"
#include "util/WorkPools.h"

namespace {

const QString kGameSuffix = QStringLiteral(".mvkjson");
const QString kExemplarsFile = QStringLiteral("exemplars.json");
const QString kAsideFolder = QLatin1String(filewrite::kAsideFolder);
// The exemplar map is a few hundred bytes; a megabyte is no map of ours.
constexpr qint64 kMaxExemplarsBytes = 1024 * 1024;

QString gamePath(const QString& dir, const QString& uuid) { return dir + u'/' + uuid + kGameSuffix; }

void skipped(const QString& path, const QString& why) {
    qWarning().noquote() << QStringLiteral("SavedGameStore: skipped %1: %2").arg(QFileInfo(path).fileName(), why);
}

size_t contentHash(const QByteArray& bytes) { return qHash(bytes, 0x6d6f72); }

// A game file's text; none, with the reason, for a file that does not read.
// Only a regular file of a sane size is read, and a pipe never blocks.
std::optional<QByteArray> readGameText(const QString& path, QString* why, fileread::Skip* skip = nullptr) {
    fileread::Result read = fileread::readRegularFile(path, SavedGameStore::kMaxGameFileBytes);
    if (read.ok()) return std::move(read.bytes);
    *why = read.outcome == fileread::Outcome::missing ? QStringLiteral("the file is gone") : read.why;
    if (skip) *skip = read.skip;
    return std::nullopt;
}

// The album index's key of a game file: its name in the data folder.
QString indexKeyOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// The game of a file the album index knows unchanged: read without its
// stacks, which the index counted when the file was read whole. None when
// the file no longer matches its entry or does not read this way.
std::optional<SavedGame> indexedGame(const QString& path, const AlbumIndexEntry& entry) {
    const auto text = fileread::readRegularFileExcept(path, entry.size, entry.modifiedNs, entry.stackSpans, "[]");
    if (!text) return std::nullopt;
    std::optional<SavedGame> game = savedGameHeaderFromJsonText(*text);
    if (!game || !DataPaths::isSafeFileName(game->uuid)) return std::nullopt;
    game->unreadHistory = SavedGame::UnreadHistory{entry.undoEntries, entry.redoEntries};
    return game;
}

// Reads one game file as the album lists it (without its stacks, see
// AlbumIndex); no game, with a line in the debug log, for a file that does
// not read.
ReadGame readGameFile(const QString& path, const AlbumIndex& index) {
    ReadGame read;
    read.path = path;
    read.known.stamp = FileStamp::of(path);
    const auto entry = index.constFind(indexKeyOf(path));
    if (entry != index.cend() && read.known.stamp.exists && entry->size == read.known.stamp.size &&
        entry->modifiedNs == read.known.stamp.modifiedNs)
        if (std::optional<SavedGame> game = indexedGame(path, *entry)) {
            game->compactForAlbum();
            read.known.contentHash = entry->contentHash;
            read.indexEntry = *entry;
            read.game = std::move(game);
            return read;
        }
    QString why;
    if (const auto text = readGameText(path, &why, &read.skip)) {
        read.known.contentHash = contentHash(*text);
        std::optional<QList<std::pair<qint64, qint64>>> spans;
        if (auto game = savedGameHeaderFromJsonText(*text, &why, &spans)) {
            if (DataPaths::isSafeFileName(game->uuid)) {
                if (spans && read.known.stamp.exists)
                    read.indexEntry = AlbumIndexEntry{read.known.stamp.size, read.known.stamp.modifiedNs,
                                                      read.known.contentHash, game->undoCount(), game->redoCount(),
                                                      *spans};
                game->compactForAlbum();
                read.game = std::move(game);
                return read;
            }
            why = QStringLiteral("its uuid cannot name a file");
        }
    }
    skipped(path, why);
    read.why = why;
    return read;
}

// Of two files holding one game (a copy left by a sync tool, say), the one
// with more play in it wins, then the newer file; never the directory order.
bool moreProgress(const ReadGame& a, const ReadGame& b) {
    const SavedGame& x = *a.game;
    const SavedGame& y = *b.game;
    const auto rank = [](const SavedGame& g) {
        return std::tuple(g.userHasWon, g.undoCount() + g.redoCount(), g.elapsedSeconds, -g.distance);
    };
    if (rank(x) != rank(y)) return rank(x) > rank(y);
    if (a.known.stamp.modifiedNs != b.known.stamp.modifiedNs) return a.known.stamp.modifiedNs > b.known.stamp.modifiedNs;
    return a.path < b.path;
}

// A game file with its stacks, as the game with this uuid; none with the
// reason when it no longer reads as that game.
std::optional<SavedGame> readWholeGame(const QString& path, const QString& uuid, QString* why) {
    if (const auto text = readGameText(path, why)) {
        if (auto game = SavedGame::fromJsonText(*text, why)) {
            // Another program may have replaced the file since the album read it.
            if (game->uuid == uuid) return game;
            *why = QStringLiteral("%1 now holds another game").arg(QFileInfo(path).fileName());
        }
        return std::nullopt;
    }
    *why = QStringLiteral("cannot read %1: %2").arg(QFileInfo(path).fileName(), *why);
    return std::nullopt;
}

// A file that looks like a thumbnail this app once wrote: "<uuid>.png".
bool isOwnThumbnail(const QString& name) {
    if (!name.endsWith(QStringLiteral(".png"))) return false;
    const QString stem = name.chopped(4);
    return stem.size() == 36 && !QUuid::fromString(stem).isNull();
}

}  // namespace

FileStamp FileStamp::of(const QFileInfo& info) {
    struct stat st {};
    if (::lstat(QFile::encodeName(info.filePath()).constData(), &st) != 0) return {};
    return {true, static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + static_cast<qint64>(st.st_mtim.tv_nsec)};
}

FileStamp FileStamp::of(const QString& path) { return of(QFileInfo(path)); }

SavedGameStore::SavedGameStore(QObject* parent) : QObject(parent), _retry(new QTimer(this)) {
    // One writer thread: writes keep their order and never overlap.
    _writer.setMaxThreadCount(1);
    _retry->setSingleShot(true);
    _retry->setInterval(kRetryMs);
    connect(_retry, &QTimer::timeout, this, [this] { kick(); });
}

SavedGameStore::~SavedGameStore() {
    // What is still held gets one last try; nothing is left running.
    flush();
}

QFuture<StoreResult> SavedGameStore::load() {
    if (_load) return *_load;
    QString error;
    const auto dir = DataPaths::dataDir(&error);
    if (!dir) {
        _load = QtFuture::makeReadyFuture(StoreResult::failure(error));
        return *_load;
    }
    // Listing and clean-up happen here, once per run; the reading does not.
    // Only files this app wrote are removed: old thumbnails and its own
    // temporary files of interrupted writes; every other name is the user's.
    _skipped.clear();
    QStringList gameFiles;
    for (const fileread::Entry& entry : fileread::listFolder(*dir)) {
        if (entry.isFolder) continue;
        if (!entry.isText) {
            // A name that is not valid text cannot be opened by name: told,
            // not silently left out.
            if (entry.name.endsWith(kGameSuffix)) {
                skipped(entry.name, QStringLiteral("its name is not valid text"));
                _skipped.push_back({entry.name, fileread::Skip::badName, QStringLiteral("its name is not valid text")});
            }
            continue;
        }
        const QString path = *dir + u'/' + entry.name;
        if (entry.name.endsWith(kGameSuffix)) gameFiles << path;
        else if (isOwnThumbnail(entry.name) && entry.isRegular) QFile::remove(path);
        else if (filewrite::isOwnTemporaryName(entry.name) && entry.isRegular) filewrite::removeIfStale(path);
    }
    _games.clear();
    _paths.clear();
    _known.clear();
    _reading = true;
    _changedWhileReading.clear();
    // Each file is read on the store's own pool; nothing there waits on
    // another task of the pool, so a single thread is enough to finish. Each
    // read lands in its own slot, so the records are moved, never copied, on
    // their way into the album.
    struct Slot {
        QString path;
        ReadGame read;
    };
    auto reads = std::make_shared<std::vector<Slot>>(static_cast<size_t>(gameFiles.size()));
    for (qsizetype i = 0; i < gameFiles.size(); ++i) (*reads)[static_cast<size_t>(i)].path = gameFiles[i];
    auto index = std::make_shared<const AlbumIndex>(albumindex::read(*dir));
    _load = QtConcurrent::map(workpools::storage(), *reads,
                              [index](Slot& slot) { slot.read = readGameFile(slot.path, *index); })
                .then(workpools::storage(),
                      [reads, index, dir = *dir] {
                          // The index anew, from every file read, written before the
                          // load ends when it changed (so no write of the load is
                          // still going on once it has).
                          AlbumIndex next;
                          next.reserve(static_cast<qsizetype>(reads->size()));
                          for (const Slot& slot : *reads)
                              if (slot.read.game && slot.read.indexEntry)
                                  next.insert(indexKeyOf(slot.path), *slot.read.indexEntry);
                          QString error;
                          if (next != *index && !albumindex::write(dir, next, &error))
                              qWarning().noquote()
                                  << QStringLiteral("SavedGameStore: the album index was not written: ") + error;
                      })
                .then(this, [this, reads] {
                    std::vector<ReadGame> read;
                    read.reserve(reads->size());
                    for (Slot& slot : *reads) read.push_back(std::move(slot.read));
                    reads->clear();
                    mergeLoaded(std::move(read));
                    return StoreResult::success();
                });
    return *_load;
}

void SavedGameStore::mergeLoaded(std::vector<ReadGame> read) {
    _reading = false;
    // One record per uuid: the best copy stays, the others move aside.
    QHash<QString, size_t> best;
    best.reserve(static_cast<qsizetype>(read.size()));
    std::vector<ReadGame> kept;
    kept.reserve(read.size());
    for (ReadGame& r : read) {
        if (!r.game) {
            _skipped.push_back({QFileInfo(r.path).fileName(), r.skip, r.why});
            continue;
        }
        const auto it = best.find(r.game->uuid);
        if (it == best.end()) {
            best.insert(r.game->uuid, kept.size());
            kept.push_back(std::move(r));
        } else if (moreProgress(r, kept[*it])) {
            setAsideFile(kept[*it].path);
            kept[*it] = std::move(r);
        } else {
            setAsideFile(r.path);
        }
    }
    // Newest first; the records are moved once, in that order (a record is
    // large, so sorting them in place costs more than the rest of the merge).
    const auto newerFirst = [](const SavedGame& a, const SavedGame& b) { return a.created > b.created; };
    std::vector<size_t> order(kept.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return newerFirst(*kept[a].game, *kept[b].game); });
    const bool savedMeanwhile = !_games.isEmpty();
    _games.reserve(_games.size() + static_cast<qsizetype>(kept.size()));
    _paths.reserve(static_cast<qsizetype>(kept.size()));
    _known.reserve(static_cast<qsizetype>(kept.size()));
    for (const size_t i : order) {
        ReadGame& r = kept[i];
        if (_changedWhileReading.contains(r.game->uuid)) continue;
        _paths.insert(r.game->uuid, r.path);
        _known.insert(r.game->uuid, r.known);
        _games.push_back(std::move(*r.game));
    }
    _changedWhileReading.clear();
    if (savedMeanwhile) std::stable_sort(_games.begin(), _games.end(), newerFirst);
    loadExemplars();
    _loaded = true;
    emit changed();
}

bool SavedGameStore::setAsideFile(const QString& path) {
    const QString target = filewrite::setAside(path);
    if (target.isEmpty()) {
        qWarning().noquote() << QStringLiteral("SavedGameStore: cannot move %1 aside").arg(QFileInfo(path).fileName());
        return false;
    }
    qInfo().noquote() << QStringLiteral("SavedGameStore: moved %1 to %2/").arg(QFileInfo(path).fileName(), kAsideFolder);
    return true;
}

QString SavedGameStore::filePathOf(const QString& dir, const QString& uuid) const {
    return _paths.value(uuid, gamePath(dir, uuid));
}

std::optional<QString> SavedGameStore::refusal(const SavedGame& game) {
    if (!DataPaths::isSafeFileName(game.uuid))
        return QStringLiteral("the game id \"%1\" cannot name a file").arg(game.uuid);
    // Written as it is, such a record would drop the game's history.
    if (game.unreadHistory) return QStringLiteral("game %1: its undo history was not read").arg(game.uuid);
    return std::nullopt;
}

std::optional<SavedGameStore::WriteJob> SavedGameStore::makeJob(const SavedGame& game, QString* error) const {
    if (const auto why = refusal(game)) {
        *error = *why;
        return std::nullopt;
    }
    const auto dir = DataPaths::dataDir(error);
    if (!dir) return std::nullopt;
    WriteJob job;
    job.path = filePathOf(*dir, game.uuid);
    job.game = game;
    if (const auto it = _known.constFind(game.uuid); it != _known.cend()) job.known = *it;
    return job;
}

SavedGameStore::WriteOutcome SavedGameStore::runWrite(const WriteJob& job) {
    WriteOutcome out;
    // Another program (a sync tool, another copy of the app) wrote the file
    // since this store read or wrote it: its version is kept beside ours.
    // A file only touched (same content) is no other version.
    if (job.known) {
        const FileStamp now = FileStamp::of(job.path);
        if (now.exists && !(now == job.known->stamp)) {
            QString why;
            const auto text = readGameText(job.path, &why);
            if (!text || contentHash(*text) != job.known->contentHash) {
                qWarning().noquote() << QStringLiteral("SavedGameStore: %1 changed on disk; the other version is kept")
                                            .arg(QFileInfo(job.path).fileName());
                setAsideFile(job.path);
            }
        }
    }
    const QByteArray text = job.game.toJsonText();
    if (!writeFileAtomically(job.path, text, &out.error)) {
        if (out.error.isEmpty()) out.error = QStringLiteral("cannot write %1").arg(job.path);
        return out;
    }
    out.known.stamp = FileStamp::of(job.path);
    out.known.contentHash = contentHash(text);
    return out;
}

void SavedGameStore::putInAlbum(const SavedGame& game) {
    // The album keeps what its cards show: the whole game is read again when
    // it is opened.
    SavedGame kept = game;
    kept.compactForAlbum();
    const auto it =
        std::find_if(_games.begin(), _games.end(), [&](const SavedGame& g) { return g.uuid == game.uuid; });
    if (it != _games.end()) *it = std::move(kept);
    else _games.push_back(std::move(kept));
    if (_reading) _changedWhileReading.insert(game.uuid);
    _prefetched.remove(game.uuid);
}

bool SavedGameStore::finishWrite(const WriteJob& job, const WriteOutcome& outcome) {
    if (!outcome.error.isEmpty()) {
        noteFailure(outcome.error);
        return false;
    }
    const QString& uuid = job.game.uuid;
    _paths.insert(uuid, job.path);
    _known.insert(uuid, outcome.known);
    if (const auto held = _unsaved.constFind(uuid); held != _unsaved.cend() && held->serial == job.serial)
        _unsaved.erase(held);
    noteProgress();
    return true;
}

void SavedGameStore::dropHeld(const QString& uuid) {
    if (_unsaved.remove(uuid)) noteProgress();
}

StoreResult SavedGameStore::save(const SavedGame& game) {
    settleInFlight();
    QString error;
    std::optional<WriteJob> job = makeJob(game, &error);
    if (!job) return StoreResult::failure(error);
    const WriteOutcome outcome = runWrite(*job);
    if (!outcome.error.isEmpty()) return StoreResult::failure(outcome.error);
    finishWrite(*job, outcome);
    // This record is newer than any the writer still holds for the game.
    dropHeld(game.uuid);
    putInAlbum(game);
    emit changed();
    kick();
    return StoreResult::success();
}

StoreResult SavedGameStore::saveLater(const SavedGame& game) {
    if (const auto why = refusal(game)) return StoreResult::failure(*why);
    _unsaved.insert(game.uuid, Held{game, ++_nextSerial});
    putInAlbum(game);
    emit changed();
    kick();
    return StoreResult::success();
}

std::optional<SavedGameStore::WriteJob> SavedGameStore::heldJob(const QString& uuid) {
    QString error;
    const Held& held = _unsaved[uuid];
    std::optional<WriteJob> job = makeJob(held.game, &error);
    if (!job) {
        noteFailure(error);
        return std::nullopt;
    }
    job->serial = held.serial;
    return job;
}

void SavedGameStore::kick() {
    if (_inFlight || _unsaved.isEmpty()) return;
    const QString uuid = _unsaved.cbegin().key();
    const std::optional<WriteJob> job = heldJob(uuid);
    if (!job) return;
    QFuture<WriteOutcome> future = QtConcurrent::run(&_writer, [job = *job] { return runWrite(job); });
    _inFlight = InFlight{*job, future};
    const quint64 serial = job->serial;
    future.then(this, [this, uuid, serial](const WriteOutcome&) {
        // settleInFlight may have taken this write already.
        if (!_inFlight || _inFlight->job.game.uuid != uuid || _inFlight->job.serial != serial) return;
        // After a failure the retry timer tries again, not a busy loop.
        if (settleInFlight()) kick();
    });
}

bool SavedGameStore::settleInFlight() {
    if (!_inFlight) return true;
    InFlight flight = std::move(*_inFlight);
    _inFlight.reset();
    flight.future.waitForFinished();
    return finishWrite(flight.job, flight.future.result());
}

void SavedGameStore::noteFailure(const QString& error) {
    qWarning().noquote() << QStringLiteral("SavedGameStore: a save failed and is kept to try again: ") + error;
    _retry->start();
    if (_failing) return;
    _failing = true;
    emit savingFailed(error);
}

void SavedGameStore::noteProgress() {
    if (!_failing || !_unsaved.isEmpty()) return;
    _failing = false;
    _retry->stop();
    emit savingResumed();
}

bool SavedGameStore::flush() {
    settleInFlight();
    const QStringList uuids = _unsaved.keys();
    for (const QString& uuid : uuids) {
        if (const std::optional<WriteJob> job = heldJob(uuid)) finishWrite(*job, runWrite(*job));
    }
    return _unsaved.isEmpty();
}

StoreResult SavedGameStore::deleteGame(const QString& uuid) { return removeGame(uuid, false); }

StoreResult SavedGameStore::setAside(const QString& uuid) { return removeGame(uuid, true); }

StoreResult SavedGameStore::removeGame(const QString& uuid, bool keepFile) {
    // A write of this game in progress ends first, so that it cannot bring
    // the file back after it is gone.
    settleInFlight();
    if (!DataPaths::isSafeFileName(uuid))
        return StoreResult::failure(QStringLiteral("the game id \"%1\" cannot name a file").arg(uuid));
    QString error;
    const auto dir = DataPaths::dataDir(&error);
    if (!dir) return StoreResult::failure(error);
    QFile file(filePathOf(*dir, uuid));
    if (file.exists()) {
        if (keepFile ? !setAsideFile(file.fileName()) : !file.remove())
            return StoreResult::failure(
                QStringLiteral("cannot remove %1: %2").arg(QFileInfo(file).fileName(), file.errorString()));
    }
    _paths.remove(uuid);
    _known.remove(uuid);
    _prefetched.remove(uuid);
    dropHeld(uuid);
    kick();
    _games.removeIf([&](const SavedGame& g) { return g.uuid == uuid; });
    if (_reading) _changedWhileReading.insert(uuid);
    _exemplars.removeIf([&](const std::pair<QString, QString>& e) { return e.second == uuid; });
    saveExemplars();
    emit changed();
    return StoreResult::success();
}

std::optional<QString> SavedGameStore::exemplarUuid(const QString& kindKey) const {
    for (const auto& [key, uuid] : _exemplars)
        if (key == kindKey) return uuid;
    return std::nullopt;
}

void SavedGameStore::setExemplar(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty,
                                 const QString& uuid) {
    const QString key = puzzleKindKey(mapType, adjType, difficulty);
    const auto it = std::find_if(_exemplars.begin(), _exemplars.end(), [&](const auto& e) { return e.first == key; });
    if (it != _exemplars.end()) {
        if (it->second == uuid) return;
        it->second = uuid;
    } else {
        _exemplars.push_back({key, uuid});
    }
    emit changed();
    saveExemplars();
}

std::optional<SavedGame> SavedGameStore::gameWithHistory(const QString& uuid, QString* error) const {
    const SavedGame* known = findGame(uuid);
    if (!known) {
        if (error) *error = QStringLiteral("game %1 is not in the album").arg(uuid);
        return std::nullopt;
    }
    if (!known->unreadHistory) return *known;
    // Newer than the file: a record still waiting for its write.
    if (const auto held = _unsaved.constFind(uuid); held != _unsaved.cend()) return held->game;
    QString why;
    if (const auto read = _prefetched.find(uuid); read != _prefetched.end()) {
        Prefetched taken = std::move(*read);
        _prefetched.erase(read);
        if (taken.game) return std::move(taken.game);
        why = taken.why;
    } else if (const auto dir = DataPaths::dataDir(&why)) {
        const auto record = readWholeGame(filePathOf(*dir, uuid), uuid, &why);
        if (record) return record;
    }
    if (error) *error = QStringLiteral("game %1: %2").arg(uuid, why);
    return std::nullopt;
}

void SavedGameStore::markUnreadable(const QString& uuid, const QString& why) {
    for (SavedGame& g : _games) {
        if (g.uuid != uuid) continue;
        g.unreadableFile = why;
        emit changed();
        return;
    }
}

QFuture<void> SavedGameStore::readHistoryInBackground(const QString& uuid) {
    const SavedGame* known = findGame(uuid);
    QString why;
    const auto dir = DataPaths::dataDir(&why);
    if (!known || !known->unreadHistory || _unsaved.contains(uuid) || !dir) return QtFuture::makeReadyFuture();
    const QString path = filePathOf(*dir, uuid);
    return QtConcurrent::run(workpools::storage(),
                             [path, uuid] {
                                 Prefetched read;
                                 read.game = readWholeGame(path, uuid, &read.why);
                                 return read;
                             })
        .then(this, [this, uuid](Prefetched read) {
            // A save or delete since the read began made it stale.
            if (const SavedGame* now = findGame(uuid); now && now->unreadHistory && !_unsaved.contains(uuid))
                _prefetched.insert(uuid, std::move(read));
        });
}

const SavedGame* SavedGameStore::findGame(const QString& uuid) const {
    for (const SavedGame& g : _games)
        if (g.uuid == uuid) return &g;
    return nullptr;
}

const SavedGame* SavedGameStore::exemplarFor(SudokuMapType mapType, SudokuAdjType adjType,
                                             SudokuDifficulty difficulty) const {
    if (const auto uuid = exemplarUuid(puzzleKindKey(mapType, adjType, difficulty)))
        if (const SavedGame* g = findGame(*uuid)) return g;
    for (const SavedGame& g : _games)
        if (g.mapType == mapType && g.adjType == adjType && g.difficulty == difficulty) return &g;
    return nullptr;
}

const SavedGame* SavedGameStore::typeExemplarFor(SudokuMapType mapType, SudokuAdjType adjType) const {
    for (int d = 0; d < enumCount<SudokuDifficulty>(); ++d)
        if (const auto uuid = exemplarUuid(puzzleKindKey(mapType, adjType, static_cast<SudokuDifficulty>(d))))
            if (const SavedGame* g = findGame(*uuid)) return g;
    for (const SavedGame& g : _games)
        if (g.mapType == mapType && g.adjType == adjType) return &g;
    return nullptr;
}

void SavedGameStore::loadExemplars() {
    const auto dir = DataPaths::dataDir();
    if (!dir) return;
    const fileread::Result read = fileread::readRegularFile(*dir + u'/' + kExemplarsFile, kMaxExemplarsBytes);
    if (read.outcome == fileread::Outcome::refused) {
        skipped(kExemplarsFile, read.why);
        _skipped.push_back({kExemplarsFile, read.skip, read.why});
    }
    if (!read.ok()) return;
    if (auto parsed = parseExemplars(read.bytes)) _exemplars = std::move(*parsed);
}

std::optional<ExemplarMap> SavedGameStore::parseExemplars(const QByteArray& text) {
    const auto json = strictjson::parse(text);
    if (!json || !json->is_object()) return std::nullopt;
    ExemplarMap exemplars;
    // A value that is not text ends the copy: the entries before it stay.
    for (const auto& item : json->items()) {
        if (!item.value().is_string()) break;
        exemplars.push_back({QString::fromStdString(item.key()), strictjson::toQString(item.value())});
    }
    return exemplars;
}

QByteArray SavedGameStore::exemplarsText(const ExemplarMap& exemplars) {
    strictjson::Json j = strictjson::Json::object();
    for (const auto& [key, uuid] : exemplars) j[strictjson::toStd(key)] = strictjson::toStd(uuid);
    return strictjson::dump(j);
}

void SavedGameStore::saveExemplars() {
    QString error;
    const auto dir = DataPaths::dataDir(&error);
    bool written = false;
    if (dir) {
        written = writeFileAtomically(*dir + u'/' + kExemplarsFile, exemplarsText(_exemplars), &error);
    }
    // The exemplar map is a convenience: without it the album falls back to
    // each kind's first game, so a failed write is only noted.
    if (!written) qWarning().noquote() << QStringLiteral("SavedGameStore: exemplars not written: ") + error;
}

QFuture<bool> StorageNote::shouldShow() { return QtFuture::makeReadyFuture(false); }

QFuture<void> StorageNote::recordVisit() { return QtFuture::makeReadyFuture(); }

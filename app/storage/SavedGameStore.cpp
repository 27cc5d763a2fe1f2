#include "storage/SavedGameStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <sys/stat.h>
#include <tuple>

#include "storage/DataPaths.h"
#include "storage/FileWrite.h"
#include "storage/SavedGameHeader.h"
#include "util/WorkPools.h"

namespace {

const QString kGameSuffix = QStringLiteral(".mvkjson");
const QString kExemplarsFile = QStringLiteral("exemplars.json");
const QString kAsideFolder = QStringLiteral("repaired");

QString gamePath(const QString& dir, const QString& uuid) { return dir + u'/' + uuid + kGameSuffix; }

void skipped(const QString& path, const QString& why) {
    qWarning().noquote() << QStringLiteral("SavedGameStore: skipped %1: %2").arg(QFileInfo(path).fileName(), why);
}

// A game file's text; none, with the reason, for a file that does not read.
// Only a regular file of a sane size is opened: a link to a device or a pipe
// would block or never end.
std::optional<QByteArray> readGameText(const QString& path, QString* why) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        *why = QStringLiteral("not a regular file");
        return std::nullopt;
    }
    if (info.size() > SavedGameStore::kMaxGameFileBytes) {
        *why = QStringLiteral("%1 bytes, larger than any game").arg(info.size());
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.read(SavedGameStore::kMaxGameFileBytes + 1);
    if (bytes.size() > SavedGameStore::kMaxGameFileBytes) {
        *why = QStringLiteral("larger than any game");
        return std::nullopt;
    }
    return bytes;
}

// Reads one game file as the album lists it (without its stacks); no game,
// with a line in the debug log, for a file that does not read.
ReadGame readGameFile(const QString& path) {
    ReadGame read;
    read.path = path;
    read.stamp = FileStamp::of(path);
    QString why;
    if (const auto text = readGameText(path, &why)) {
        if (auto game = savedGameHeaderFromJsonText(*text, &why)) {
            if (DataPaths::isSafeFileName(game->uuid)) {
                read.game = std::move(game);
                return read;
            }
            why = QStringLiteral("its uuid cannot name a file");
        }
    }
    skipped(path, why);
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
    if (a.stamp.modifiedNs != b.stamp.modifiedNs) return a.stamp.modifiedNs > b.stamp.modifiedNs;
    return a.path < b.path;
}

// A file that looks like a thumbnail this app once wrote: "<uuid>.png".
bool isOwnThumbnail(const QString& name) {
    if (!name.endsWith(QStringLiteral(".png"))) return false;
    const QString stem = name.chopped(4);
    return stem.size() == 36 && !QUuid::fromString(stem).isNull();
}

// A temporary file an interrupted whole-file write of ours left behind: one
// of our file names followed by a dot and six random characters.
bool isOwnLeftover(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(.+\.mvkjson|exemplars\.json|settings\.json|repairs\.json)\.[A-Za-z0-9]{6}$)"));
    return pattern.match(name).hasMatch();
}

}  // namespace

FileStamp FileStamp::of(const QFileInfo& info) {
    struct stat st {};
    if (::stat(QFile::encodeName(info.filePath()).constData(), &st) != 0) return {};
    return {true, static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + static_cast<qint64>(st.st_mtim.tv_nsec)};
}

FileStamp FileStamp::of(const QString& path) { return of(QFileInfo(path)); }

SavedGameStore::SavedGameStore(QObject* parent) : QObject(parent) {}

QFuture<StoreResult> SavedGameStore::load() {
    if (_load) return *_load;
    QString error;
    const auto dir = DataPaths::dataDir(&error);
    if (!dir) {
        _load = QtFuture::makeReadyFuture(StoreResult::failure(error));
        return *_load;
    }
    // Listing and clean-up happen here, once per run; the reading does not.
    // Only files this app wrote are removed: old thumbnails and temporary
    // files of interrupted writes.
    const QFileInfoList entries = QDir(*dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    QStringList gameFiles;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (entry.isFile() && !entry.isSymLink() && (isOwnThumbnail(name) || isOwnLeftover(name)))
            QFile::remove(entry.filePath());
        else if (name.endsWith(kGameSuffix)) gameFiles << entry.filePath();
    }
    _games.clear();
    _paths.clear();
    _stamps.clear();
    _reading = true;
    _changedWhileReading.clear();
    // Each file is read on the store's own pool; nothing there waits on
    // another task of the pool, so a single thread is enough to finish.
    _load = QtConcurrent::mapped(workpools::storage(), gameFiles, readGameFile)
                .then(this, [this](QFuture<ReadGame> done) {
                    QList<ReadGame> read = done.results();
                    mergeLoaded(std::move(read));
                    return StoreResult::success();
                });
    return *_load;
}

void SavedGameStore::mergeLoaded(QList<ReadGame> read) {
    _reading = false;
    // One record per uuid: the best copy stays, the others move aside.
    QHash<QString, qsizetype> best;
    QList<ReadGame> kept;
    for (ReadGame& r : read) {
        if (!r.game) continue;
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
    for (ReadGame& r : kept) {
        if (_changedWhileReading.contains(r.game->uuid)) continue;
        _paths.insert(r.game->uuid, r.path);
        _stamps.insert(r.game->uuid, r.stamp);
        _games.push_back(std::move(*r.game));
    }
    _changedWhileReading.clear();
    std::stable_sort(_games.begin(), _games.end(),
                     [](const SavedGame& a, const SavedGame& b) { return a.created > b.created; });
    loadExemplars();
    _loaded = true;
    emit changed();
}

bool SavedGameStore::setAsideFile(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + u'/' + kAsideFolder;
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << QStringLiteral("SavedGameStore: cannot make %1").arg(folder);
        return false;
    }
    QString target = folder + u'/' + info.fileName();
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder + u'/' + info.completeBaseName() + QStringLiteral(" (%1).").arg(n) + info.suffix();
    if (!QFile::rename(path, target)) {
        qWarning().noquote() << QStringLiteral("SavedGameStore: cannot move %1 aside").arg(info.fileName());
        return false;
    }
    qInfo().noquote() << QStringLiteral("SavedGameStore: moved %1 to %2/").arg(info.fileName(), kAsideFolder);
    return true;
}

QString SavedGameStore::filePathOf(const QString& dir, const QString& uuid) const {
    return _paths.value(uuid, gamePath(dir, uuid));
}

StoreResult SavedGameStore::save(const SavedGame& game) {
    if (!DataPaths::isSafeFileName(game.uuid))
        return StoreResult::failure(QStringLiteral("the game id \"%1\" cannot name a file").arg(game.uuid));
    // Written as it is, such a record would drop the game's history.
    if (game.unreadHistory)
        return StoreResult::failure(QStringLiteral("game %1: its undo history was not read").arg(game.uuid));
    QString error;
    const auto dir = DataPaths::dataDir(&error);
    if (!dir) return StoreResult::failure(error);
    const QString path = filePathOf(*dir, game.uuid);
    // Another program (a sync tool, another copy of the app) wrote the file
    // since this store read or wrote it: its version is kept beside ours.
    if (const auto known = _stamps.constFind(game.uuid); known != _stamps.cend()) {
        const FileStamp now = FileStamp::of(path);
        if (now.exists && !(now == *known)) {
            qWarning().noquote() << QStringLiteral("SavedGameStore: %1 changed on disk; the other version is kept")
                                        .arg(QFileInfo(path).fileName());
            setAsideFile(path);
        }
    }
    if (!writeFileAtomically(path, game.toJsonText(), &error)) return StoreResult::failure(error);
    _paths.insert(game.uuid, path);
    _stamps.insert(game.uuid, FileStamp::of(path));
    // The album keeps no stacks: they are read again when the game is opened.
    SavedGame kept = game;
    if (!kept.undoStack.isEmpty() || !kept.redoStack.isEmpty()) {
        kept.unreadHistory = SavedGame::UnreadHistory{kept.undoStack.size(), kept.redoStack.size()};
        kept.undoStack.clear();
        kept.redoStack.clear();
    }
    const auto it =
        std::find_if(_games.begin(), _games.end(), [&](const SavedGame& g) { return g.uuid == game.uuid; });
    if (it != _games.end()) *it = std::move(kept);
    else _games.push_back(std::move(kept));
    if (_reading) _changedWhileReading.insert(game.uuid);
    emit changed();
    return StoreResult::success();
}

StoreResult SavedGameStore::deleteGame(const QString& uuid) { return removeGame(uuid, false); }

StoreResult SavedGameStore::setAside(const QString& uuid) { return removeGame(uuid, true); }

StoreResult SavedGameStore::removeGame(const QString& uuid, bool keepFile) {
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
    _stamps.remove(uuid);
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
    QString why;
    const auto dir = DataPaths::dataDir(&why);
    if (dir) {
        const QString path = filePathOf(*dir, uuid);
        if (const auto text = readGameText(path, &why)) {
            if (auto game = SavedGame::fromJsonText(*text, &why)) {
                // Another program may have replaced the file since the album read it.
                if (game->uuid == uuid) return game;
                why = QStringLiteral("%1 now holds another game").arg(QFileInfo(path).fileName());
            }
        } else {
            why = QStringLiteral("cannot read %1: %2").arg(QFileInfo(path).fileName(), why);
        }
    }
    if (error) *error = QStringLiteral("game %1: %2").arg(uuid, why);
    return std::nullopt;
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
    QFile file(*dir + u'/' + kExemplarsFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
    if (auto parsed = parseExemplars(file.read(kMaxGameFileBytes))) _exemplars = std::move(*parsed);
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

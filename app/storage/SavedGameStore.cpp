#include "storage/SavedGameStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "storage/DataPaths.h"
#include "storage/FileWrite.h"

namespace {

const QString kGameSuffix = QStringLiteral(".mvkjson");
const QString kExemplarsFile = QStringLiteral("exemplars.json");

QString gamePath(const QString& dir, const QString& uuid) { return dir + u'/' + uuid + kGameSuffix; }

// Reads and decodes one game file; none, with a line in the debug log, for a
// file that does not read.
std::optional<SavedGame> readGameFile(const QString& path) {
    QFile file(path);
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else if (auto game = SavedGame::fromJsonText(file.readAll(), &why)) {
        if (DataPaths::isSafeFileName(game->uuid)) return game;
        why = QStringLiteral("its uuid cannot name a file");
    }
    qWarning().noquote() << QStringLiteral("SavedGameStore: skipped %1: %2").arg(QFileInfo(path).fileName(), why);
    return std::nullopt;
}

// Runs off the UI thread. Decoding dominates and the files are independent,
// so they are decoded side by side; the listing order is kept.
QList<SavedGame> readGameFiles(const QStringList& paths) {
    const QList<std::optional<SavedGame>> decoded = QtConcurrent::blockingMapped(paths, readGameFile);
    QList<SavedGame> games;
    games.reserve(decoded.size());
    for (const auto& game : decoded)
        if (game) games.push_back(*game);
    return games;
}

}  // namespace

SavedGameStore::SavedGameStore(QObject* parent) : QObject(parent) {}

QFuture<StoreResult> SavedGameStore::load() {
    if (_load) return *_load;
    QString error;
    const auto dir = DataPaths::dataDir(&error);
    if (!dir) {
        _load = QtFuture::makeReadyFuture(StoreResult::failure(error));
        return *_load;
    }
    // Listing and .png clean-up happen here, once per run; the reading does not.
    const QFileInfoList entries = QDir(*dir).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    QStringList gameFiles;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.endsWith(QStringLiteral(".png"))) QFile::remove(entry.filePath());
        else if (name.endsWith(kGameSuffix)) gameFiles << entry.filePath();
    }
    _games.clear();
    _reading = true;
    _changedWhileReading.clear();
    _load = QtConcurrent::run(readGameFiles, gameFiles).then(this, [this](QList<SavedGame> read) {
        mergeLoaded(std::move(read));
        return StoreResult::success();
    });
    return *_load;
}

void SavedGameStore::mergeLoaded(QList<SavedGame> read) {
    _reading = false;
    for (SavedGame& game : read) {
        if (_changedWhileReading.contains(game.uuid)) continue;
        _games.push_back(std::move(game));
    }
    _changedWhileReading.clear();
    std::stable_sort(_games.begin(), _games.end(),
                     [](const SavedGame& a, const SavedGame& b) { return a.created > b.created; });
    loadExemplars();
    _loaded = true;
    emit changed();
}

StoreResult SavedGameStore::save(const SavedGame& game) {
    if (!DataPaths::isSafeFileName(game.uuid))
        return StoreResult::failure(QStringLiteral("the game id \"%1\" cannot name a file").arg(game.uuid));
    QString error;
    const auto dir = DataPaths::dataDir(&error);
    if (!dir) return StoreResult::failure(error);
    if (!writeFileAtomically(gamePath(*dir, game.uuid), game.toJsonText(), &error))
        return StoreResult::failure(error);
    const auto it =
        std::find_if(_games.begin(), _games.end(), [&](const SavedGame& g) { return g.uuid == game.uuid; });
    if (it != _games.end()) *it = game;
    else _games.push_back(game);
    if (_reading) _changedWhileReading.insert(game.uuid);
    emit changed();
    return StoreResult::success();
}

StoreResult SavedGameStore::deleteGame(const QString& uuid) {
    if (!DataPaths::isSafeFileName(uuid))
        return StoreResult::failure(QStringLiteral("the game id \"%1\" cannot name a file").arg(uuid));
    QString error;
    const auto dir = DataPaths::dataDir(&error);
    if (!dir) return StoreResult::failure(error);
    QFile file(gamePath(*dir, uuid));
    if (file.exists() && !file.remove())
        return StoreResult::failure(QStringLiteral("cannot delete %1: %2").arg(file.fileName(), file.errorString()));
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
    const auto json = strictjson::parse(file.readAll());
    if (!json || !json->is_object()) return;
    _exemplars.clear();
    // A value that is not text ends the copy: the entries before it stay.
    for (const auto& item : json->items()) {
        if (!item.value().is_string()) break;
        _exemplars.push_back({QString::fromStdString(item.key()), strictjson::toQString(item.value())});
    }
}

void SavedGameStore::saveExemplars() {
    QString error;
    const auto dir = DataPaths::dataDir(&error);
    bool written = false;
    if (dir) {
        strictjson::Json j = strictjson::Json::object();
        for (const auto& [key, uuid] : _exemplars) j[strictjson::toStd(key)] = strictjson::toStd(uuid);
        written = writeFileAtomically(*dir + u'/' + kExemplarsFile, strictjson::dump(j), &error);
    }
    // The exemplar map is a convenience: without it the album falls back to
    // each kind's first game, so a failed write is only noted.
    if (!written) qWarning().noquote() << QStringLiteral("SavedGameStore: exemplars not written: ") + error;
}

QFuture<bool> StorageNote::shouldShow() { return QtFuture::makeReadyFuture(false); }

QFuture<void> StorageNote::recordVisit() { return QtFuture::makeReadyFuture(); }

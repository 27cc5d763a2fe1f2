/*
 * Runs one puzzle generator driven by messages: it announces itself with a handshake, then answers
 * each accepted "generate" with one result message until "stop" ends its thread. Every run moves
 * to a new seed. Commands and the harvest run on the worker's own thread, while cancellation may
 * come from another; the mutex keeps the puzzle object from vanishing during such a call.
 */
#include "storage/QueueWorker.h"

#include <QThread>
#include <QTimer>
#include <QVariantList>

#include <exception>

HarvestFunction engineHarvest() {
    return [](PuzzleFFI& puzzle, SudokuMapType mapType, SudokuAdjType adjType, uint32_t seed) {
        return puzzle.harvestInto(mapType, adjType, seed);
    };
}

// The mask keeps 31 bits, so the seed is never negative when read as a signed int. Worker 2 with
// salt 0 starts at 2 * 100003 + 1 = 200007.
uint32_t initialWorkerSeed(int workerId, uint32_t salt) {
    const uint32_t base = static_cast<uint32_t>(workerId) * 100003u + 1u;
    return (base ^ salt) & 0x7FFFFFFFu;
}

// The step is odd, so the seeds run through all 2^31 values before one repeats. From 1 the next is
// 0x1E3779BA.
uint32_t nextWorkerSeed(uint32_t seed) {
    return (seed + 0x9E3779B9u) & 0x7FFFFFFFu;  // unsigned: the sum wraps modulo 2^32
}

QueueWorker::QueueWorker(QueueWorkerConfig config) : _config(std::move(config)) {
    _seed = initialWorkerSeed(_config.workerId, _config.salt);
    if (!_config.harvest) _config.harvest = engineHarvest();
}

QueueWorker::~QueueWorker() {
    freePuzzle();
}

void QueueWorker::begin() {
    if (_config.startDelayMs > 0) QTimer::singleShot(_config.startDelayMs, this, &QueueWorker::ready);
    else ready();
}

void QueueWorker::ready() {
    // A stop can arrive during the start delay; then no puzzle is made and no handshake is sent.
    if (_stopped) return;
    {
        std::lock_guard lock(_puzzleMutex);
        _puzzle = std::make_unique<PuzzleFFI>();
    }
    QVariantMap handshake = kindFields("handshake");
    // The worker's address, which the main side checks against its record.
    handshake.insert(QStringLiteral("sendPort"), QVariant::fromValue(static_cast<QObject*>(this)));
    emit message(handshake);
}

QVariantMap QueueWorker::kindFields(const char* type) const {
    QVariantMap m;
    m.insert(QStringLiteral("type"), QString::fromLatin1(type));
    m.insert(QStringLiteral("workerId"), _config.workerId);
    m.insert(QStringLiteral("mapType"), _config.mapType);
    m.insert(QStringLiteral("adjType"), _config.adjType);
    m.insert(QStringLiteral("difficulty"), _config.difficulty);
    return m;
}

void QueueWorker::command(const QVariantMap& message) {
    const QVariant cmd = message.value(QStringLiteral("cmd"));
    if (cmd.typeId() != QMetaType::QString) return;
    const QString text = cmd.toString();
    if (text == u"stop") {
        // Set before the puzzle is freed, so later "generate" commands are ignored and a pending
        // delayed start does nothing.
        _stopped = true;
        freePuzzle();
        QThread::currentThread()->quit();
    } else if (text == u"generate" && !_stopped) {
        generate();
    }
}

void QueueWorker::generate() {
    // Advanced before the run, so a failed run is not repeated with the same seed, and the initial
    // seed itself is never used for a harvest.
    _seed = nextWorkerSeed(_seed);
    QVariantMap result = kindFields("harvest_result");
    QVariantList puzzles;
    QString error;
    try {
        // The object is only freed on this thread, so it needs no lock here.
        if (!_puzzle || !_puzzle->isLive()) {
            error = QStringLiteral("the worker has no engine puzzle object");
        } else {
            const auto mapType = static_cast<SudokuMapType>(_config.mapType);
            const auto adjType = static_cast<SudokuAdjType>(_config.adjType);
            for (const HarvestedPuzzle& h : _config.harvest(*_puzzle, mapType, adjType, _seed)) {
                QVariantMap p;
                p.insert(QStringLiteral("bucket"), h.bucket);
                p.insert(QStringLiteral("puzzleBytes"), h.puzzleBytes);
                QVariantList colors;
                for (const int c : h.colorMap) colors.append(c);
                p.insert(QStringLiteral("colorMap"), colors);
                puzzles.append(p);
            }
        }
    } catch (const std::exception& e) {
        // Drops what was already converted, so a result carrying an error has an empty puzzle
        // list.
        puzzles.clear();
        error = QString::fromUtf8(e.what());
    } catch (...) {
        puzzles.clear();
        error = QStringLiteral("unknown failure");
    }
    result.insert(QStringLiteral("puzzles"), puzzles);
    // A failed run still answers, so that its generating slot is given back.
    if (!error.isEmpty()) result.insert(QStringLiteral("error"), error);
    emit message(result);
}

// The harvest does not hold the mutex, so this call can get through while one is running. Holding
// it here stops freePuzzle() from destroying the object between the test and the cancel.
void QueueWorker::cancelFromOutside() {
    std::lock_guard lock(_puzzleMutex);
    if (_puzzle && _puzzle->isLive()) _puzzle->cancel();
}

// May run twice, on "stop" and again in the destructor; the second time there is nothing left to
// dispose of.
void QueueWorker::freePuzzle() {
    std::lock_guard lock(_puzzleMutex);
    if (_puzzle) _puzzle->dispose();
    _puzzle.reset();
}

// One background queue worker: its own thread, its own engine puzzle object,
// and nothing shared with the UI thread but the messages it sends and
// receives, maps of plain values carried by queued signals. The main side
// (PuzzleQueueStore) moves it to a fresh QThread and starts the thread; the
// worker waits its start delay, makes its puzzle object and sends its
// handshake, then answers each "generate" with one harvest run until "stop",
// which frees the object and ends the thread. It is never terminated.
#pragma once

#include <QObject>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "puzzle/PuzzleFFI.h"
#include "puzzle/PuzzleTypes.h"

// One harvest run on the worker's own puzzle object, on the worker's thread.
// May throw; the worker turns that into a failed result.
using HarvestFunction = std::function<std::vector<HarvestedPuzzle>(PuzzleFFI& puzzle, SudokuMapType mapType,
                                                                   SudokuAdjType adjType, uint32_t seed)>;

// The engine's harvest.
HarvestFunction engineHarvest();

// The argument a worker starts with; copied into it.
struct QueueWorkerConfig {
    int mapType = 0;
    int adjType = 0;
    int difficulty = 0;
    int workerId = 0;
    uint32_t salt = 0;  // per run, so that runs do not repeat each other's seeds
    int startDelayMs = 100;
    HarvestFunction harvest;
};

// Seeds: worker w starts at w * 100003 + 1 (with the run's salt mixed in) and
// steps before every harvest.
uint32_t initialWorkerSeed(int workerId, uint32_t salt);
uint32_t nextWorkerSeed(uint32_t seed);

class QueueWorker : public QObject {
    Q_OBJECT
public:
    explicit QueueWorker(QueueWorkerConfig config);
    ~QueueWorker() override;

    // Any thread: asks a harvest in progress to end early (the engine's
    // cancel on the worker's puzzle object). Does nothing before the object
    // exists or after it was freed.
    void cancelFromOutside();

public slots:
    // On the worker's thread when it starts.
    void begin();
    // One command map: {"cmd": "generate"} or {"cmd": "stop"}; others are ignored.
    void command(const QVariantMap& message);

signals:
    // "handshake" or "harvest_result" maps, to the main side.
    void message(const QVariantMap& message);

private:
    void ready();
    void generate();
    void freePuzzle();
    QVariantMap kindFields(const char* type) const;

    QueueWorkerConfig _config;
    uint32_t _seed = 0;
    bool _stopped = false;
    std::mutex _puzzleMutex;  // guards _puzzle between its own thread and cancelFromOutside
    std::unique_ptr<PuzzleFFI> _puzzle;
};

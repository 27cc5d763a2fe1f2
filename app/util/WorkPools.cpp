#include "util/WorkPools.h"

#include <QThread>

#include <algorithm>

namespace workpools {

namespace {

QThreadPool* makePool(int threads) {
    auto* pool = new QThreadPool;  // lives for the process, like the global pool
    pool->setMaxThreadCount(threads);
    pool->setExpiryTimeout(30000);
    return pool;
}

}  // namespace

QThreadPool* background() {
    static QThreadPool* pool = makePool(std::max(2, QThread::idealThreadCount()));
    return pool;
}

QThreadPool* storage() {
    static QThreadPool* pool = makePool(std::clamp(QThread::idealThreadCount(), 2, 4));
    return pool;
}

}  // namespace workpools

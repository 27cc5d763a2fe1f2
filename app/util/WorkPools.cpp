#include "util/WorkPools.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace workpools {

namespace {

// Owned by the application object, whose end waits for the pool's tasks, as
// it does for Qt's global pool: no task runs on while the process tears down.
QThreadPool* pool(QPointer<QThreadPool>& slot, int threads) {
    if (!slot) {
        slot = new QThreadPool(QCoreApplication::instance());
        slot->setMaxThreadCount(threads);
        slot->setExpiryTimeout(30000);
    }
    return slot;
}

}  // namespace

QThreadPool* background() {
    static QPointer<QThreadPool> slot;
    return pool(slot, std::max(2, QThread::idealThreadCount()));
}

QThreadPool* storage() {
    static QPointer<QThreadPool> slot;
    return pool(slot, std::clamp(QThread::idealThreadCount(), 2, 4));
}

}  // namespace workpools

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

QPointer<QThreadPool>& backgroundSlot() {
    static QPointer<QThreadPool> slot;
    return slot;
}

QPointer<QThreadPool>& storageSlot() {
    static QPointer<QThreadPool> slot;
    return slot;
}

}  // namespace

QThreadPool* background() { return pool(backgroundSlot(), std::max(2, QThread::idealThreadCount())); }

QThreadPool* storage() { return pool(storageSlot(), std::clamp(QThread::idealThreadCount(), 2, 4)); }

void finishAll() {
    for (QPointer<QThreadPool>* slot : {&backgroundSlot(), &storageSlot()})
        if (*slot) (*slot)->waitForDone();
}

}  // namespace workpools

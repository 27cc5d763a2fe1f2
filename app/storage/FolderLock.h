// One app per data folder: a kernel lock (flock) on ".morvik.lock" in it,
// held for the whole run. The kernel drops it when the holder ends however
// it ends, so a lock file left by a crash, copied in by a sync tool from
// another machine, empty or damaged is simply taken over; only a live
// process holding the lock counts as another app. The file's content (pid
// and host) is for people only.
#pragma once

#include <QString>

class FolderLock {
public:
    enum class Outcome {
        taken,     // this run holds the folder
        held,      // a live process holds it
        readOnly,  // the folder cannot be written: the lock could not be made
        diskFull,  // no space for the lock file
        failed,    // any other reason: detail says
    };

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    static constexpr const char* kFileName = ".morvik.lock";

    // Never blocks: a pipe or other special file in the lock's place is
    // moved into "repaired/" and a regular file made.
    Outcome take(const QString& dir, QString* detail = nullptr);
    void release();
    bool holds() const { return _fd >= 0; }

private:
    int _fd = -1;
};

/*
 * Opens the engine's shared library on first need and keeps the address of each function it looks
 * up. _bindSlow does the lookup under the lock and has _openLocked load the library first.
 * Failures are remembered instead of retried: the first error text stays for lastError, and each
 * one recorded goes to the error log. A Scope swaps in another library for its lifetime.
 */
#include "puzzle/EngineLibrary.h"

#include <dlfcn.h>

#include "util/ErrorLog.h"

namespace {

// Indexed by the Export value, so the names have to stand in the order of that enum.
constexpr const char* kExportNames[] = {
#define MORVIK_EXPORT_NAME(member, exportName) #exportName,
    MORVIK_ENGINE_EXPORTS(MORVIK_EXPORT_NAME)
#undef MORVIK_EXPORT_NAME
};
static_assert(std::size(kExportNames) == 43);

std::atomic<EngineLibrary*> currentOverride{nullptr};

// Nothing up the call chain sees the platform's error, so it goes to the
// error log the way an uncaught error would.
void reportUncaught(const QString& error) {
    ErrorLog::addFromAnyThread(error, std::nullopt, QStringLiteral("async"));
}

QString dlErrorText(const char* fallback) {
    // dlerror clears its text as it returns it, so it is called once. A second call would give
    // null and lose the cause.
    const char* e = dlerror();
    return QString::fromLocal8Bit(e ? e : fallback);
}

}  // namespace

const char* EngineLibrary::exportName(Export e) {
    return kExportNames[static_cast<size_t>(e)];
}

EngineLibrary::EngineLibrary(QByteArray fileName) : _fileName(std::move(fileName)) {}

EngineLibrary::~EngineLibrary() {
    // Only test libraries are ever destroyed; the process-wide one lives to
    // the end. dlclose just drops this object's reference.
    if (void* h = _handle.load()) dlclose(h);
}

EngineLibrary& EngineLibrary::current() {
    if (EngineLibrary* lib = currentOverride.load(std::memory_order_acquire)) return *lib;
    static EngineLibrary* process = new EngineLibrary();  // never freed: the engine outlives every caller
    return *process;
}

// The override holds for all threads. Nested scopes restore the one before them, so they must end
// in reverse order.
EngineLibrary::Scope::Scope(EngineLibrary& library) : _previous(currentOverride.exchange(&library)) {}

EngineLibrary::Scope::~Scope() {
    currentOverride.store(_previous);
}

QString EngineLibrary::lastError() const {
    std::lock_guard lock(_mutex);
    return _firstError;
}

void EngineLibrary::overrideExport(Export e, void* fn) {
    std::lock_guard lock(_mutex);
    // _bindSlow checks the slot before it opens anything, so an overridden export works without
    // the library. A null address empties the slot and brings the normal lookup back.
    _slots[static_cast<size_t>(e)].store(fn, std::memory_order_release);
    _failed[static_cast<size_t>(e)] = false;
}

// The caller holds _mutex. After one failed open, later calls give up here without logging again.
bool EngineLibrary::_openLocked() {
    if (_handle.load(std::memory_order_relaxed)) return true;
    if (_openFailed) return false;
    dlerror();
    // RTLD_NOW resolves the library's symbols here, so a missing dependency fails the open and not
    // some later call.
    void* h = dlopen(_fileName.constData(), RTLD_NOW);
    if (!h) {
        _openFailed = true;
        _fail(dlErrorText("cannot open the engine library"));
        return false;
    }
    _handle.store(h, std::memory_order_release);
    return true;
}

void* EngineLibrary::_bindSlow(Export e) {
    QString error;
    void* fn = nullptr;
    {
        std::lock_guard lock(_mutex);
        const size_t i = static_cast<size_t>(e);
        // Another thread may have bound this export while this one waited for the lock.
        if ((fn = _slots[i].load(std::memory_order_acquire))) return fn;
        if (_failed[i] || !_openLocked()) return nullptr;
        dlerror();
        fn = dlsym(_handle.load(), kExportNames[i]);
        if (!fn) {
            _failed[i] = true;
            _fail(dlErrorText(kExportNames[i]));
            return nullptr;
        }
        _slots[i].store(fn, std::memory_order_release);
    }
    return fn;
}

void EngineLibrary::_fail(const QString& error) {
    if (_firstError.isEmpty()) _firstError = error;
    reportUncaught(error);
}

std::optional<int> EngineLibrary::puzzleByteSize() {
    int size = _byteSize.load(std::memory_order_acquire);
    if (size == 0) {
        const auto fn = _sudokuByteSize();
        if (!fn) return std::nullopt;
        size = fn();
        // Zero means not asked yet, so a size of 0 or less is kept as -1 and the engine is not
        // asked again. Threads that race here each ask and store their answer.
        if (size <= 0) size = -1;
        _byteSize.store(size, std::memory_order_release);
    }
    if (size < 0) return std::nullopt;
    return size;
}

// The hand-offs of Debian's Qt, told to ThreadSanitizer (preloaded in the
// thread-sanitizer run by scripts/sanitize; never part of the app).
//
// Qt is not built with the sanitizer: its event queues, thread pool and
// future states synchronise through futex-based mutexes the sanitizer cannot
// see, so a value written on one thread and read on another after a queued
// signal, a thread-pool task or a future's result looks like a race. Calls
// from our code into those entry points are interposed here: the handing-off
// side releases one sync object, the receiving side (every event delivery,
// a task's start, a wait on a future, thread or semaphore) acquires it.
//
// The model is coarse on purpose: any hand-off happens before any later
// receipt, so a race between two threads that both pass through Qt's queues
// at unrelated moments can be hidden. Races without a Qt hand-off between
// them (our own threads, atomics, mutexes, the engine) are seen as before.
#include <QDeadlineTimer>
#include <QtCore/qnamespace.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);

namespace {

char g_handoff;

void handOff() { __tsan_release(&g_handoff); }
void receive() { __tsan_acquire(&g_handoff); }

template <typename Fn>
Fn next(const char* symbol) {
    void* f = dlsym(RTLD_NEXT, symbol);
    if (!f) {
        std::fprintf(stderr, "qt_handoffs: %s not found\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Fn>(f);
}

bool onEvent(void**) {
    receive();
    return false;  // deliver the event as usual
}

__attribute__((constructor)) void install() { QInternal::registerCallback(QInternal::EventNotifyCallback, onEvent); }

}  // namespace

// Each hook keeps the exported symbol's name and its arguments (the object
// first for members); BEFORE runs ahead of Qt's own function, AFTER once it
// has returned.
#define HOOK(ret, symbol, params, args, BEFORE, AFTER)         \
    extern "C" ret symbol params {                             \
        static const auto real = next<ret(*) params>(#symbol); \
        BEFORE;                                                \
        const ret result = real args;                          \
        AFTER;                                                 \
        return result;                                         \
    }
#define HOOK_VOID(symbol, params, args, BEFORE, AFTER)          \
    extern "C" void symbol params {                            \
        static const auto real = next<void(*) params>(#symbol); \
        BEFORE;                                                \
        real args;                                             \
        AFTER;                                                 \
    }

// Signals (queued to another thread), posted events, queued calls, timers.
HOOK_VOID(_ZN11QMetaObject8activateEP7QObjectPKS_iPPv, (void* o, const void* m, int i, void** a), (o, m, i, a),
     handOff(), )
HOOK_VOID(_ZN11QMetaObject8activateEP7QObjectiPPv, (void* o, int i, void** a), (o, i, a), handOff(), )
HOOK_VOID(_ZN11QMetaObject8activateEP7QObjectiiPPv, (void* o, int s, int i, void** a), (o, s, i, a), handOff(), )
HOOK(bool, _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv,
     (void* o, void* slot, int type, void* ret), (o, slot, type, ret), handOff(), receive())
HOOK_VOID(_ZN16QCoreApplication9postEventEP7QObjectP6QEventi, (void* o, void* e, int p), (o, e, p), handOff(), )
HOOK_VOID(_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE,
     (int ms, int type, const void* o, void* slot), (ms, type, o, slot), handOff(), )
HOOK_VOID(_ZN7QObject11deleteLaterEv, (void* o), (o), handOff(), )

// Thread-pool tasks.
HOOK_VOID(_ZN11QThreadPool5startEP9QRunnablei, (void* pool, void* r, int p), (pool, r, p), handOff(), )
HOOK(bool, _ZN11QThreadPool8tryStartEP9QRunnable, (void* pool, void* r), (pool, r), handOff(), )
HOOK_VOID(_ZN11QThreadPool21startOnReservedThreadEP9QRunnable, (void* pool, void* r), (pool, r), handOff(), )
HOOK(bool, _ZN11QThreadPool11waitForDoneEi, (void* pool, int ms), (pool, ms), , receive())

// Futures: a task reports (and may run a continuation right there), its
// caller sets a continuation, waits or looks; a task starts by asking
// whether it was cancelled.
HOOK_VOID(_ZN20QFutureInterfaceBase18reportResultsReadyEii, (void* f, int b, int e), (f, b, e), (handOff(), receive()), )
HOOK_VOID(_ZN20QFutureInterfaceBase14reportFinishedEv, (void* f), (f), (handOff(), receive()), )
HOOK_VOID(_ZN20QFutureInterfaceBase14reportCanceledEv, (void* f), (f), (handOff(), receive()), )
HOOK_VOID(_ZN20QFutureInterfaceBase13reportStartedEv, (void* f), (f), (handOff(), receive()), )
// std::function travels by address: it is not trivially copyable.
HOOK_VOID(_ZN20QFutureInterfaceBase15setContinuationESt8functionIFvRKS_EE, (void* f, void* fn), (f, fn), handOff(), )
HOOK_VOID(_ZN20QFutureInterfaceBase15setContinuationESt8functionIFvRKS_EEP27QFutureInterfaceBasePrivate,
          (void* f, void* fn, void* d), (f, fn, d), handOff(), )
HOOK_VOID(_ZNK20QFutureInterfaceBase15runContinuationEv, (const void* f), (f), receive(), )
HOOK(bool, _ZNK20QFutureInterfaceBase10isCanceledEv, (const void* f), (f), handOff(), receive())
HOOK(bool, _ZNK20QFutureInterfaceBase10isFinishedEv, (const void* f), (f), , receive())
HOOK_VOID(_ZN20QFutureInterfaceBase15waitForFinishedEv, (void* f), (f), , receive())
HOOK_VOID(_ZN20QFutureInterfaceBase13waitForResultEi, (void* f, int i), (f, i), , receive())
HOOK(bool, _ZN20QFutureInterfaceBase17waitForNextResultEv, (void* f), (f), , receive())

// Map-reduce engines check for cancellation between blocks.
HOOK(bool, _ZN12QtConcurrent16ThreadEngineBase10isCanceledEv, (void* e), (e), handOff(), receive())

// Threads and semaphores.
HOOK(bool, _ZN7QThread4waitE14QDeadlineTimer, (void* t, QDeadlineTimer d), (t, d), , receive())
HOOK(bool, _ZNK7QThread10isFinishedEv, (const void* t), (t), , receive())
HOOK_VOID(_ZN10QSemaphore7releaseEi, (void* s, int n), (s, n), handOff(), )
HOOK_VOID(_ZN10QSemaphore7acquireEi, (void* s, int n), (s, n), , receive())
HOOK(bool, _ZN10QSemaphore10tryAcquireEi, (void* s, int n), (s, n), , receive())
HOOK(bool, _ZN10QSemaphore10tryAcquireEii, (void* s, int n, int ms), (s, n, ms), , receive())

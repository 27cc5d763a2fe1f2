// A stand-in engine for the binding's tests: every export the test needs is
// a counting stub, and the library behind it does not exist, so anything a
// test forgot to stub (or any call that should not happen) shows up as a
// failed lookup in EngineLibrary::lastError().
#pragma once

#include <map>
#include <string>

#include "puzzle/EngineLibrary.h"

struct FakeEngine {
    EngineLibrary library{"libgridcore_absent_in_tests.so"};
    EngineLibrary::Scope scope{library};

    static inline std::map<std::string, int> calls;
    static inline int object = 0;  // the fake puzzle object's address

    FakeEngine() { calls.clear(); }

    template <typename F>
    void stub(EngineLibrary::Export e, F f) {
        library.overrideExport(e, reinterpret_cast<void*>(+f));
    }
    static int count(const char* name) {
        const auto it = calls.find(name);
        return it == calls.end() ? 0 : it->second;
    }
    // No export was looked up in the (absent) library.
    bool reachedNothingElse() const { return library.lastError().isEmpty() && !library.isOpen(); }

    void stubLifecycle() {
        stub(EngineLibrary::Export::sudoku_new, []() -> Puzzle* {
            ++calls["new"];
            return reinterpret_cast<Puzzle*>(&object);
        });
        stub(EngineLibrary::Export::sudoku_free, [](Puzzle*) { ++calls["free"]; });
        stub(EngineLibrary::Export::sudoku_puzzle_byte_size, []() -> int32_t { return 5184; });
    }
};

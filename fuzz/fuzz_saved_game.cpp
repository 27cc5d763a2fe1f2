// libFuzzer target: the saved-game reader (and the date-time reader).
#include <cstdlib>

#include "storage_reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!storage_fuzz::checkSavedGame(data, size)) std::abort();
    return 0;
}

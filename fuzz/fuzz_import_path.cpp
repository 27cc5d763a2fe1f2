// libFuzzer target over the import path; see import_path_body.h.
#include "import_path_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzimport::runImportPath(data, size);
    return 0;
}

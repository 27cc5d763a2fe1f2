// libFuzzer target over one kind of outside input (app_input_checks.h); the
// build makes one program per kind, naming its check in APP_FUZZ_CHECK.
#include <QGuiApplication>

#include "app_input_checks.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Picture plugins (SVG among them) and the engine's objects want an
    // application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app_fuzz::APP_FUZZ_CHECK(data, size);
    return 0;
}

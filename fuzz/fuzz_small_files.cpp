// libFuzzer target; see app_input_checks.h.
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
    app_fuzz::smallFiles(data, size);
    return 0;
}

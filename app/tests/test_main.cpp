// Runs the app's GoogleTest cases inside the app's own application object,
// offscreen unless a platform is asked for (test discovery runs without the
// tests' environment).
#include <QByteArray>
#include <gtest/gtest.h>

#include "services/MorvikApplication.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    MorvikApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

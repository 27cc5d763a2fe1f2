// Runs the app's GoogleTest cases inside the app's own application object
// (offscreen in CI).
#include <gtest/gtest.h>

#include "services/MorvikApplication.h"

int main(int argc, char** argv) {
    MorvikApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

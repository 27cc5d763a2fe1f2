/*
 * Pins the version string from config.h, release and build number together.
 */
#include <gtest/gtest.h>

#include "config.h"

TEST(Config, VersionCarriesBuildNumber) {
    EXPECT_STREQ(MORVIK_VERSION, "2.16.1+6086");
}

// The WIN16_* environment as the platform reads it, with its defaults and its reaction to
// values that do not parse.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "kernel/kernel_internal.h"

namespace {

using win16::kernel::SettingsFromEnvironment;

class EnvironmentTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* v : {"WIN16_WINDIR", "WIN16_SYSDIR", "WIN16_SCREEN", "WIN16_MEMORY", "WIN16_DISPLAY"})
            unsetenv(v);
    }
};

TEST_F(EnvironmentTest, ReadsTheVariables) {
    setenv("WIN16_WINDIR", "/tmp/win", 1);
    setenv("WIN16_SCREEN", "800x600", 1);
    setenv("WIN16_MEMORY", "4M", 1);
    setenv("WIN16_DISPLAY", "headless", 1);
    auto s = SettingsFromEnvironment();
    EXPECT_EQ(s.windowsDir, "/tmp/win");
    EXPECT_EQ(s.systemDir, "/tmp/win/system");
    EXPECT_EQ(s.screenWidth, 800);
    EXPECT_EQ(s.screenHeight, 600);
    EXPECT_EQ(s.memoryLimit, 4u << 20);
    EXPECT_EQ(s.display, "headless");
}

TEST_F(EnvironmentTest, DefaultsAndBadValues) {
    auto s = SettingsFromEnvironment();
    EXPECT_FALSE(s.windowsDir.empty());
    EXPECT_EQ(s.screenWidth, 0);  // the display decides
    EXPECT_EQ(s.memoryLimit, uint64_t{1} << 30);
    for (const char* bad : {"800", "x600", "800x", "0x600", "800x600x", "-5x10", "99999x10", "big"}) {
        SCOPED_TRACE(bad);
        setenv("WIN16_SCREEN", bad, 1);
        testing::internal::CaptureStderr();
        s = SettingsFromEnvironment();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.screenWidth, 640);
        EXPECT_EQ(s.screenHeight, 480);
        EXPECT_NE(err.find("WIN16_SCREEN"), std::string::npos);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    }
    setenv("WIN16_MEMORY", "lots", 1);
    testing::internal::CaptureStderr();
    s = SettingsFromEnvironment();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.memoryLimit, uint64_t{1} << 30);
}

}  // namespace

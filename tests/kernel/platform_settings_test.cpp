// The WIN16_* environment as the platform reads it, with its defaults and its reaction to
// values that do not parse.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "kernel/kernel.h"
#include "support/temp_dir.h"
#include "win16.h"

namespace {

using namespace win16::test;

using win16::kernel::PlatformSettings;
using win16::kernel::SettingsFromEnvironment;

// The variables a test changes, put back as they were afterwards.
class EnvironmentTest : public ::testing::Test {
protected:
    static constexpr const char* kVariables[] = {"WIN16_WINDIR", "WIN16_SYSDIR", "WIN16_SCREEN", "WIN16_MEMORY",
                                                 "WIN16_DISPLAY", "WIN16_PLAIN_ROWS", "WIN16_PACE", "HOME", "XDG_CONFIG_HOME",
                                                 "WIN16_WINDOW", "XSCREENSAVER_WINDOW"};
    void SetUp() override {
        for (const char* v : kVariables) {
            const char* value = getenv(v);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        for (const char* v : kVariables) unsetenv(v);
    }
    void TearDown() override {
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
            else unsetenv(kVariables[i]);
        }
    }
    static void Set(const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    std::vector<std::optional<std::string>> saved_;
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
    EXPECT_EQ(s.screenBits, 24);
}

// A depth after the size picks the screen of 1994 to be: 8 a 256-colour palette, 4 the VGA.
TEST_F(EnvironmentTest, TheScreenSettingCarriesADepth) {
    struct Case {
        const char* value;
        int width, height, bits;
    } cases[] = {
        {"640x480x8", 640, 480, 8}, {"800X600X4", 800, 600, 4}, {"1024x768x24", 1024, 768, 24}, {"320x200", 320, 200, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        setenv("WIN16_SCREEN", c.value, 1);
        auto s = SettingsFromEnvironment();
        EXPECT_EQ(s.screenWidth, c.width);
        EXPECT_EQ(s.screenHeight, c.height);
        EXPECT_EQ(s.screenBits, c.bits);
    }
    for (const char* bad : {"640x480x16", "640x480x", "640x480x8x", "640x480x32", "640x480x-8"}) {
        SCOPED_TRACE(bad);
        setenv("WIN16_SCREEN", bad, 1);
        testing::internal::CaptureStderr();
        auto s = SettingsFromEnvironment();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("WIN16_SCREEN"), std::string::npos);
        EXPECT_EQ(s.screenWidth, 640);
        EXPECT_EQ(s.screenBits, 24);
    }
}

TEST_F(EnvironmentTest, DefaultsAndBadValues) {
    auto s = SettingsFromEnvironment();
    EXPECT_FALSE(s.windowsDir.empty());
    EXPECT_EQ(s.screenWidth, 0);  // the display decides
    EXPECT_EQ(s.memoryLimit, uint64_t{512} << 20);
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
    EXPECT_EQ(s.memoryLimit, uint64_t{512} << 20);
}

// WIN16_PLAIN_ROWS: 1 asks for the plain row converters; anything but 0 or 1 is reported in one
// line and leaves the fast paths on.
TEST_F(EnvironmentTest, ThePlainRowsSwitch) {
    struct Case {
        const char* value;  // nullptr: unset
        bool plain;
        bool complaint;
    } cases[] = {{nullptr, false, false}, {"0", false, false}, {"1", true, false},
                 {"yes", false, true},    {"2", false, true},  {"1 ", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        Set("WIN16_PLAIN_ROWS", c.value);
        testing::internal::CaptureStderr();
        PlatformSettings s = SettingsFromEnvironment();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.plainRows, c.plain);
        if (c.complaint) {
            EXPECT_NE(err.find("WIN16_PLAIN_ROWS"), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

// Pacing is on unless WIN16_PACE is exactly 0: any other value, or none, leaves the reveal its time.
TEST_F(EnvironmentTest, PacingIsOffOnlyForZero) {
    const struct {
        const char* value;  // nullptr: unset
        bool pace;
    } cases[] = {{nullptr, true}, {"0", false}, {"1", true}, {"", true}, {"00", true}, {"no", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        Set("WIN16_PACE", c.value);
        EXPECT_EQ(SettingsFromEnvironment().pace, c.pace);
    }
}

// The window to draw into is read with the other settings, each variable on its own and as it is
// given: the session chooses between them and names a value that is no window id.
TEST_F(EnvironmentTest, TheWindowVariablesAsGiven) {
    const struct {
        const char* what;
        const char* window;        // WIN16_WINDOW; nullptr: unset
        const char* xscreensaver;  // XSCREENSAVER_WINDOW
        const char* wantWindow;
        const char* wantXscreensaver;
    } cases[] = {
        {"neither", nullptr, nullptr, "", ""},
        {"ours", "0x42", nullptr, "0x42", ""},
        {"xscreensaver's", nullptr, "66", "", "66"},
        {"both, kept apart", "0x42", "0x43", "0x42", "0x43"},
        {"not a window id, kept for the message", "window", " 0x43", "window", " 0x43"},
        {"empty is as unset", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Set("WIN16_WINDOW", c.window);
        Set("XSCREENSAVER_WINDOW", c.xscreensaver);
        PlatformSettings s = SettingsFromEnvironment();
        EXPECT_EQ(s.window, c.wantWindow);
        EXPECT_EQ(s.xscreensaverWindow, c.wantXscreensaver);
    }
}

// The Windows directory when WIN16_WINDIR is not given: the user's settings folder.
TEST_F(EnvironmentTest, TheDefaultWindowsDirectoryIsTheUsersConfigFolder) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    std::string account = std::string(pw->pw_dir) + "/.config/orvanel";
    struct Case {
        const char* xdg;   // XDG_CONFIG_HOME, nullptr: unset
        const char* home;  // HOME, nullptr: unset
        std::string windowsDir;
    } cases[] = {
        {nullptr, "/home/ada", "/home/ada/.config/orvanel"},
        {nullptr, "/home/ada/", "/home/ada/.config/orvanel"},
        {"", "/home/ada", "/home/ada/.config/orvanel"},
        {"/srv/conf", "/home/ada", "/srv/conf/orvanel"},
        {"/srv/conf/", "/home/ada", "/srv/conf/orvanel"},
        {"relative/conf", "/home/ada", "/home/ada/.config/orvanel"},  // not absolute: ignored
        {nullptr, "/", "/.config/orvanel"},
        {nullptr, nullptr, account},  // no HOME: the account's home directory
        {nullptr, "", account},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" + (c.home ? c.home : "(unset)"));
        Set("XDG_CONFIG_HOME", c.xdg);
        Set("HOME", c.home);
        auto s = SettingsFromEnvironment();
        EXPECT_EQ(s.windowsDir, c.windowsDir);
        EXPECT_EQ(s.systemDir, c.windowsDir + "/system");
        EXPECT_TRUE(s.windowsDirIsDefault);
    }
    Set("HOME", "/home/ada");
    Set("WIN16_WINDIR", "/tmp/win");
    auto s = SettingsFromEnvironment();
    EXPECT_EQ(s.windowsDir, "/tmp/win");
    EXPECT_FALSE(s.windowsDirIsDefault);
}

// The first write makes the default directory, private to the user; a directory named by
// WIN16_WINDIR is never made, so a mistyped one fails the write as it always did.
TEST_F(EnvironmentTest, TheFirstWriteMakesTheDefaultDirectoryOnly) {
    TempDir home;
    PlatformSettings saved = win16::kernel::Settings();
    Set("HOME", home.Path().c_str());
    win16::kernel::SetSettings(SettingsFromEnvironment());
    char buf[16];
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver.ORVANEL", "Speed", "none", buf, sizeof buf, "control.ini"), 4);
    struct stat st;
    EXPECT_NE(stat((home / ".config").c_str(), &st), 0) << "a read makes nothing";
    EXPECT_TRUE(WritePrivateProfileString("ScreenSaver.ORVANEL", "Speed", "20", "control.ini"));
    for (const char* dir : {".config", ".config/orvanel"}) {
        ASSERT_EQ(stat((home / dir).c_str(), &st), 0) << dir;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << dir;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    EXPECT_EQ(ReadWholeFile(home / ".config/orvanel/control.ini"), "[ScreenSaver.ORVANEL]\r\nSpeed=20\r\n");
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.ORVANEL", "Speed", 0, "control.ini"), 20u);

    // An existing ~/.config keeps its mode.
    TempDir home2;
    ASSERT_EQ(mkdir((home2 / ".config").c_str(), 0755), 0);
    Set("HOME", home2.Path().c_str());
    win16::kernel::SetSettings(SettingsFromEnvironment());
    EXPECT_TRUE(WritePrivateProfileString("ScreenSaver.ORVANEL", "Speed", "20", "control.ini"));
    ASSERT_EQ(stat((home2 / ".config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(stat((home2 / ".config/orvanel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A file where the folder should be: the write fails and the file stays.
    TempDir home3;
    WriteWholeFile(home3 / ".config", "not a folder");
    Set("HOME", home3.Path().c_str());
    win16::kernel::SetSettings(SettingsFromEnvironment());
    EXPECT_FALSE(WritePrivateProfileString("ScreenSaver.ORVANEL", "Speed", "20", "control.ini"));
    EXPECT_EQ(ReadWholeFile(home3 / ".config"), "not a folder");

    Set("WIN16_WINDIR", (home / "missing").c_str());
    win16::kernel::SetSettings(SettingsFromEnvironment());
    EXPECT_FALSE(WritePrivateProfileString("ScreenSaver.ORVANEL", "Speed", "20", "control.ini"));
    EXPECT_NE(stat((home / "missing").c_str(), &st), 0);
    win16::kernel::SetSettings(saved);
}

}  // namespace

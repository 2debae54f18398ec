// Where a user's settings live when no Windows directory is given: the configuration dialog's
// OK makes ~/.config/orvanel and its control.ini, and the saver started afterwards, from another
// folder, reads that file and finds the picture kept beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program/config_scenario.h"
#include "support/images.h"
#include "support/run_orvanel.h"
#include "support/temp_dir.h"

namespace {

using namespace win16::test;

constexpr uint32_t kColour = 0x3366CC;

RunOptions InHome(const TempDir& home, const TempDir& cwd, const char* mode, std::vector<std::string> script) {
    RunOptions options;
    options.args = {mode};
    options.workingDir = cwd.Path();  // no WIN16_WINDIR: RunOrvanel removes the test's own
    options.env = {{"HOME", home.Path()}, {"XDG_CONFIG_HOME", ""}};
    options.script = std::move(script);
    return options;
}

TEST(SettingsFolder, TheDialogWritesTheUsersConfigFolderAndTheSaverReadsIt) {
    TempDir home, start, elsewhere;
    win16::test::BmpFile bmp;
    bmp.width = 64;
    bmp.height = 48;
    bmp.bitCount = 24;
    bmp.bits = win16::test::PackRows(64, 48, 24, std::vector<uint32_t>(64 * 48, kColour));
    ASSERT_TRUE(win16::test::WriteBmp(start / "pic.bmp", bmp));  // the dialog finds it here

    std::vector<std::string> steps = TypeDelay("10");
    Append(steps, AddName("pic.bmp"));
    steps.push_back(ClickConfigure(IDOK));
    RunResult r = RunOrvanel(InHome(home, start, "/c", steps));
    ASSERT_EQ(r.exitCode, 1) << r.err;

    struct stat st;
    for (const char* dir : {".config", ".config/orvanel"}) {
        ASSERT_EQ(stat((home / dir).c_str(), &st), 0) << dir << " was not made";
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    auto ini = ParseIni(home.Read(".config/orvanel/control.ini"));
    EXPECT_EQ(IniValue(ini["ScreenSaver.ORVANEL"], "Speed"), "10");
    EXPECT_EQ(IniValue(ini["ScreenSaver.ORVANEL"], "BITMAP1"), "pic.bmp");
    EXPECT_FALSE(start.Exists("control.ini")) << "nothing is written to the current directory";

    // The picture moves into the settings folder; the saver starts from a folder without it.
    ASSERT_EQ(std::rename((start / "pic.bmp").c_str(), (home / ".config/orvanel/pic.bmp").c_str()), 0);
    r = RunOrvanel(InHome(home, elsewhere, "/s",
                          {"wait 9999", "shot " + (elsewhere / "before.png"), "wait 1",
                           "shot " + (elsewhere / "after.png"), "key SPACE"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto before = win16::test::ReadPng(elsewhere / "before.png");
    auto after = win16::test::ReadPng(elsewhere / "after.png");
    ASSERT_TRUE(before && after);
    EXPECT_NE(before->Row(240)[320], kColour) << "the delay read from the file is 10 s";
    EXPECT_EQ(after->Row(240)[320], kColour) << "the picture is shown after 10 s";
    EXPECT_EQ(after->Row(240 - 24)[320 - 32], kColour);
    EXPECT_EQ(after->Row(240)[320 - 33], 0u) << "centred, black around it";
}

}  // namespace

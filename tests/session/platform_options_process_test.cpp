// The real executable with the platform's own options: --help and --version need no display, the
// window options come off the command line wherever they stand, and the program receives the rest
// (seen through which window it then opens).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_orvanel.h"
#include "support/temp_dir.h"

namespace win16::test {
namespace {

using test::RunOptions;
using test::RunOrvanel;
using test::RunResult;

// No desktop and no display asked for: a run that needed one would fail with 1.
RunResult RunWithoutDisplay(const std::vector<std::string>& args) {
    RunOptions options;
    options.args = args;
    options.scripted = false;
    options.timeoutSeconds = 20;
    options.env = {{"WIN16_DISPLAY", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    return RunOrvanel(options);
}

TEST(PlatformOptionsRun, HelpPrintsTheUsageAndNeedsNoDisplay) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"/s", "--help"}, {"--root", "--help", "/c"}}) {
        RunResult r = RunWithoutDisplay(args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << "\n" << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("Usage: orvanel", 0), 0u) << r.out;
        for (const char* part : {"/s ", "/c ", "--window-id ID", "-window-id", "--root", "-root", "--version", "WIN16_WINDIR",
                                 "WIN16_SCREEN", "WIN16_DISPLAY", "WIN16_SCRIPT", "XSCREENSAVER_WINDOW",
                                 "Settings live in control.ini in $WIN16_WINDIR, else $XDG_CONFIG_HOME/orvanel (~/.config/orvanel)."})
            EXPECT_NE(r.out.find(part), std::string::npos) << "the usage does not mention " << part << ":\n" << r.out;
    }
}

TEST(PlatformOptionsRun, VersionPrintsTheProjectVersionAndNeedsNoDisplay) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"}, {"/s", "--version"}}) {
        RunResult r = RunWithoutDisplay(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, std::string("orvanel ") + ORVANEL_VERSION + "\n");
        EXPECT_EQ(r.err, "");
    }
    EXPECT_STRNE(ORVANEL_VERSION, "") << "CMake's project has a version";
}

TEST(PlatformOptionsRun, WithoutThemTheProgramStillNeedsADisplay) {
    RunResult r = RunWithoutDisplay({"/s"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "orvanel: no display available; set WIN16_DISPLAY=headless to run without one\n");
}

TEST(PlatformOptionsRun, TheProgramReceivesTheRestOfTheLine) {
    struct Case {
        std::vector<std::string> args;
        bool saver;  // the program took its line for "/s"; otherwise it opened the dialog
    } cases[] = {
        {{"/s", "--root"}, true},
        {{"-root", "-s"}, true},
        {{"/s", "--window-id", "0x1a00007"}, true},  // xscreensaver's settings preview
        {{"-window-id", "12", "S"}, true},
        {{"--window-id=0x2c", "/s", "-root"}, true},
        {{"/c", "--root"}, false},
        {{"/s", "x"}, false},  // "/s x" is not the saver's form
        {{"--root"}, false},   // nothing left: the dialog on its own
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += " " + a;
        test::TempDir win;
        RunResult r = RunOrvanel(c.args, win.Path(), {"wait 100", "dump " + (win / "d.txt"), "key ESCAPE"});
        std::string dump = win.Read("d.txt");
        EXPECT_EQ(r.exitCode, c.saver ? 0 : 1) << shown << "\n" << r.err;
        EXPECT_EQ(dump.find("class=\"WindowsScreenSaverClass\"") != std::string::npos, c.saver) << shown << "\n" << dump;
        EXPECT_EQ(dump.find("class=\"#32770\"") != std::string::npos, !c.saver) << shown << "\n" << dump;
    }
}

TEST(PlatformOptionsRun, AMissingOrBadWindowIdEndsWith2BeforeTheProgramRuns) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"/s", "--window-id"}, "orvanel: --window-id needs a window id (0x... or decimal)\n"},
        {{"-window-id", "0xnope", "/s"}, "orvanel: -window-id: '0xnope' is not a window id (0x... or decimal)\n"},
    };
    for (const auto& [args, message] : cases) {
        test::TempDir win;
        RunResult r = RunOrvanel(args, win.Path(), {"dump " + (win / "d.txt"), "key ESCAPE"});
        EXPECT_EQ(r.exitCode, 2) << message;
        EXPECT_EQ(r.err, message);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(win.Exists("d.txt")) << "the program ran";
    }
}

// A window variable that names no window ends the run with 2 and says which, before any display
// is opened: the variables come through the platform settings to the session's choice of window.
TEST(PlatformOptionsRun, ABadWindowVariableEndsWith2BeforeTheProgramRuns) {
    const struct {
        std::vector<std::pair<std::string, std::string>> env;
        std::string message;
    } cases[] = {
        {{{"WIN16_WINDOW", "window"}}, "orvanel: WIN16_WINDOW='window' is not a window id (0x... or decimal)\n"},
        {{{"XSCREENSAVER_WINDOW", "0xnope"}}, "orvanel: XSCREENSAVER_WINDOW='0xnope' is not a window id (0x... or decimal)\n"},
        {{{"WIN16_WINDOW", "0"}, {"XSCREENSAVER_WINDOW", "0x43"}}, "orvanel: WIN16_WINDOW='0' is not a window id (0x... or decimal)\n"},
        {{{"WIN16_WINDOW", ""}, {"XSCREENSAVER_WINDOW", "x"}}, "orvanel: XSCREENSAVER_WINDOW='x' is not a window id (0x... or decimal)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        test::TempDir win;
        RunOptions options;
        options.args = {"/s"};
        options.windowsDir = win.Path();
        options.scripted = false;
        options.timeoutSeconds = 20;
        options.env = {{"WIN16_DISPLAY", "sdl"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
        options.env.insert(options.env.end(), c.env.begin(), c.env.end());
        RunResult r = RunOrvanel(options);
        if (r.err.find("this build has no SDL display") != std::string::npos) GTEST_SKIP() << "built without SDL";
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace win16::test

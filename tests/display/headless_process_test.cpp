// Headless runs from outside the process: the subprocess runner hands a child the platform
// settings and the script, and the executable's start-up refuses what it cannot run with the
// exit codes and one-line messages that callers rely on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "support/run_orvanel.h"
#include "support/temp_dir.h"

namespace win16::test {
namespace {

using test::RunOptions;
using test::RunOrvanel;
using test::RunResult;

// The runner itself, with a shell standing in for the program: what the child sees.
TEST(SubprocessRunner, GivesTheChildItsSettingsScriptAndDirectory) {
    test::TempDir win;
    setenv("WIN16_BLTLOG", "/tmp/should-not-leak", 1);
    RunOptions options;
    options.binary = "/bin/sh";
    options.args = {"-c",
                    "echo \"$WIN16_DISPLAY $WIN16_SCREEN $WIN16_WINDIR ${WIN16_BLTLOG:-none} $EXTRA\"; pwd; "
                    "cat \"$WIN16_SCRIPT\"; echo oops >&2; exit 3"};
    options.windowsDir = win.Path();
    options.script = {"wait 10", "key RETURN"};
    options.width = 800;
    options.height = 600;
    options.env = {{"EXTRA", "more"}};
    RunResult r = RunOrvanel(options);
    unsetenv("WIN16_BLTLOG");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, "headless 800x600 " + win.Path() + " none more\n" + win.Path() + "\nwait 10\nkey RETURN\n");
    EXPECT_EQ(r.err, "oops\n");
}

TEST(SubprocessRunner, ReportsASignalAndLeavesNoScriptFileBehind) {
    RunOptions options;
    options.binary = "/bin/sh";
    options.args = {"-c", "echo \"$WIN16_SCRIPT\"; kill -TERM $$"};
    options.script = {"end"};
    RunResult r = RunOrvanel(options);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(r.signal, SIGTERM);
    std::string script = r.out.substr(0, r.out.find('\n'));
    ASSERT_FALSE(script.empty());
    EXPECT_NE(access(script.c_str(), F_OK), 0) << script << " was not removed";
}

// The executable: start-up failures that come before the program runs.
TEST(ExecutableStart, AScriptLineThatDoesNotParseExitsWith2AndNamesTheLine) {
    test::TempDir win;
    RunResult r = RunOrvanel({"/s"}, win.Path(), {"wait 100", "mouse 10 10", "press RETURN"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err.rfind("script line 3: unknown step 'press'", 0), 0u) << r.err;
}

// How a scripted run of the executable ends, seen from outside: the whole message on stderr and
// the exit code, with the platform still up when the script runs out.
TEST(ExecutableStart, AScriptUsedUpWhileTheProgramWaitsExitsWith124) {
    test::TempDir win;
    RunResult r = RunOrvanel({"/c"}, win.Path(), {"wait 100", "# the dialog is still open"});
    EXPECT_EQ(r.exitCode, 124);
    EXPECT_EQ(r.err, "orvanel: script used up while the program waits (after line 1)\n");
}

TEST(ExecutableStart, AProgramThatEndsFirstReportsTheStepsNotRun) {
    test::TempDir win;
    RunResult r = RunOrvanel({"/c"}, win.Path(), {"wait 100", "key ESCAPE", "wait 5", "key RETURN", "end"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "orvanel: program ended with 1; 2 script steps not run\n");
}

TEST(ExecutableStart, WithoutADisplayItSaysHowToRunHeadless) {
    test::TempDir win;
    RunOptions options;
    options.args = {"/c"};
    options.windowsDir = win.Path();
    options.scripted = false;
    options.env = {{"WIN16_DISPLAY", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    RunResult r = RunOrvanel(options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "orvanel: no display available; set WIN16_DISPLAY=headless to run without one\n");
}

#ifdef WIN16_HAVE_SDL
// A desktop named but not answering (an X server between two sessions, a DISPLAY left over) is
// no display: SDL would go on to a driver that shows nothing, and the saver would run unseen.
TEST(ExecutableStart, ADesktopThatDoesNotAnswerIsNoDisplay) {
    test::TempDir win;
    const char* asan = std::getenv("ASAN_OPTIONS");
    RunOptions options;
    options.args = {"/s"};
    options.windowsDir = win.Path();
    options.scripted = false;
    options.timeoutSeconds = 30;
    // ":none" names no X server; a runtime directory of our own holds no Wayland compositor.
    options.env = {{"WIN16_DISPLAY", ""},        {"DISPLAY", ":none"},           {"WAYLAND_DISPLAY", ""},
                   {"XDG_RUNTIME_DIR", win.Path()}, {"SDL_VIDEODRIVER", ""},
                   {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}};  // D-Bus's, in SDL
    RunResult r = RunOrvanel(options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "orvanel: cannot open a display (no desktop answers at DISPLAY=:none)\n");
}
#endif

}  // namespace
}  // namespace win16::test

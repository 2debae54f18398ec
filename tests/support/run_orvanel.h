// Runs the real executable headless in a child process, as a user (or the control panel) would
// start it, with a script of input, and collects what it said and how it ended.
//
//   win16::test::TempDir win;
//   win.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=10\n");
//   auto r = win16::test::RunOrvanel({"/s"}, win.Path(), {"wait 10000", "shot " + (win / "a.png"), "key SPACE"});
//   EXPECT_EQ(r.exitCode, 0) << r.err;
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace win16::test {

struct RunResult {
    int exitCode = -1;      // the process's exit code; -1 when it did not exit normally
    int signal = 0;         // the signal that ended it, 0 when it exited
    bool timedOut = false;  // killed after the time limit (also reported as a test failure)
    std::string out;        // everything it wrote to stdout
    std::string err;        // and to stderr
    long peakResidentKb = 0;  // the process's peak resident memory (getrusage's ru_maxrss)
};

struct RunOptions {
    std::vector<std::string> args;    // the command line, without the program's name
    std::string windowsDir;           // WIN16_WINDIR
    std::vector<std::string> script;  // the steps, written to a temporary file for WIN16_SCRIPT
    bool scripted = true;             // false: no WIN16_SCRIPT (real clock; runs until stopped)
    int width = 640;                  // WIN16_SCREEN
    int height = 480;
    std::vector<std::pair<std::string, std::string>> env;  // more variables, or replacements
    std::string workingDir;           // the current directory; empty: the Windows directory
    int timeoutSeconds = 60;
    std::string binary;               // empty: the orvanel executable of this build
};

// Every WIN16_ variable of the test's own environment is removed before the run's are set.
RunResult RunOrvanel(const RunOptions& options);
RunResult RunOrvanel(const std::vector<std::string>& args, const std::string& windowsDir,
                     const std::vector<std::string>& script,
                     const std::vector<std::pair<std::string, std::string>>& extraEnv = {});

}  // namespace win16::test

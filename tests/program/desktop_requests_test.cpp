// What the desktop asks of the program, end to end with the real executable: a close request
// (a window manager's close button, another client's WM_DELETE_WINDOW) is the program's to
// answer, the key or click that wakes a protected saver types nothing into the prompt, and a
// click's release is where the cursor is after the press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvanel_ids.h"
#include "support/run_orvanel.h"
#include "support/temp_dir.h"
#include "support/window_dump.h"

using namespace win16::test;

namespace {

// "Password=kiC" is the stored form of "abc".
const char kProtected[] = "[ScreenSaver.ORVANEL]\nSpeed=10\nPWProtected=1\nBITMAP1=\n[ScreenSaver]\nPassword=kiC\n";
const char kOpen[] = "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=\n";

size_t Dialogs(const std::string& dump) { return ParseDump(dump).Dialogs().size(); }

TEST(DesktopClose, TheSaverRunsOnWithItsScreenAsItWas) {
    struct Case {
        const char* what;
        const char* ini;
        std::vector<std::string> before;  // steps before the request
        size_t dialogs;                   // top-level dialogs after it
    };
    const Case cases[] = {
        {"unprotected", kOpen, {"wait 500"}, 0},
        {"protected", kProtected, {"wait 500"}, 0},
        {"protected, with the prompt up", kProtected, {"key SPACE"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir win;
        win.Write("control.ini", c.ini);
        std::vector<std::string> script = c.before;
        for (const std::string& s : {"shot " + (win / "before.png"), std::string("close"), std::string("wait 200"),
                                     "shot " + (win / "after.png"), "dump " + (win / "d.txt")})
            script.push_back(s);
        RunResult r = RunOrvanel({"/s"}, win.Path(), script);
        EXPECT_EQ(r.exitCode, 124) << "still running when the script ran out: " << r.err;
        EXPECT_EQ(Dialogs(win.Read("d.txt")), c.dialogs);
        EXPECT_TRUE(win.Read("before.png") == win.Read("after.png")) << "the screen did not change";
    }
}

TEST(DesktopClose, TheConfigurationDialogClosesAsCancelWouldAndKeepsTheSettings) {
    TempDir win;
    const std::string ini = "[ScreenSaver.ORVANEL]\r\nSpeed=25\r\nBITMAP1=a.bmp\r\n";
    win.Write("control.ini", ini);
    RunResult r = RunOrvanel({"/c"}, win.Path(), {"wait 500", "type 40", "close"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "") << "no script steps were left";
    EXPECT_EQ(win.Read("control.ini"), ini);
}

TEST(WakingInput, OpensAnEmptyPromptAndThePasswordThenEndsTheSaver) {
    for (const char* wake : {"key A", "key SPACE", "key RETURN", "type x", "click 320 240"}) {
        SCOPED_TRACE(wake);
        TempDir win;
        win.Write("control.ini", kProtected);
        RunResult r =
            RunOrvanel({"/s"}, win.Path(), {"wait 500", wake, "dump " + (win / "d.txt"), "type abc", "key RETURN"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<DumpedWindow> edits = ParseDump(win.Read("d.txt")).FindAll("id", std::to_string(IDC_PASSWORD));
        ASSERT_EQ(edits.size(), 1u) << "the prompt is up";
        EXPECT_EQ(edits[0].Text(), "") << "the waking key typed nothing into it";
    }
}

TEST(HeadlessClick, ReleasesWhereTheCursorIsSoTheNudgeShows) {
    // Moving to the corner opens the prompt; Escape takes it away and the next move is measured
    // from there. The press in the corner then nudges the cursor up and to the left (it cannot
    // go right), and the prompt opens again.
    TempDir win;
    win.Write("control.ini", kProtected);
    RunResult r = RunOrvanel({"/s"}, win.Path(),
                             {"wait 500", "mouse 639 479", "key ESCAPE", "click 639 479", "dump " + (win / "d.txt")});
    EXPECT_EQ(r.exitCode, 124) << r.err;
    EXPECT_NE(win.Read("d.txt").find("\ncursor 638 478 "), std::string::npos) << win.Read("d.txt");
}

}  // namespace

// Start-up: the command line chooses the mode, the dialog's owner and the exit code; a second
// instance never makes a second saver; the F1 hook lives exactly as long as the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/window_dump.h"
#include "kernel/kernel_internal.h"
#include "startup/startup.h"
#include "support/headless_session.h"
#include "support/run_orvanel.h"
#include "support/temp_dir.h"

namespace {

using win16::test::Dump;
using win16::test::ParseDump;
using win16::test::HeadlessSession;
using win16::test::ReadWholeFile;
using win16::test::RunOrvanel;
using win16::test::TempDir;

const char kConfigureCaption[] = "Orvanel  -  Version 1.2  (Nov. 1994)";

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

Dump ReadDump(const std::string& path) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, text)) << "no dump at " << path;
    return ParseDump(text);
}

std::string HexHandle(HWND hwnd) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", HANDLE_WORD(hwnd));
    return buffer;
}

// Runs the entry procedure in this process with another window active, as the control panel
// would be; the script dumps the windows and presses Escape.
struct EntryRun {
    int result = -1;
    Dump dump;
    std::string ownerHandle;
    long hooksAfter = -1;
    bool saverWindowSet = false;
};

EntryRun RunEntry(const char* commandLine, const std::vector<std::string>& moreSteps) {
    EntryRun run;
    TempDir win;
    std::vector<std::string> script = {"dump " + (win / "dump.txt")};
    script.insert(script.end(), moreSteps.begin(), moreSteps.end());
    HeadlessSession session({.script = script, .windowsDir = win.Path()});

    WNDCLASS wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = win16::kernel::ModuleInstance();
    wc.lpszClassName = "ControlPanelStandIn";
    RegisterClass(&wc);
    HWND owner = CreateWindow("ControlPanelStandIn", "Control Panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, NULL, NULL, wc.hInstance, NULL);
    SetActiveWindow(owner);
    run.ownerHandle = HexHandle(owner);

    SaverWindow = NULL;
    char line[64];
    std::snprintf(line, sizeof line, "%s", commandLine);
    run.result = WinMain(win16::kernel::ModuleInstance(), NULL, line, SW_SHOWNORMAL);
    run.saverWindowSet = SaverWindow != NULL;
    run.hooksAfter = session.Counts().hooks;
    run.dump = ReadDump(win / "dump.txt");
    return run;
}

TEST(EntryProcedure, SaverFormsMakeTheSaverWindow) {
    for (const char* argument : {"/s", "/S", "-s", "-S", "s", "S"}) {
        SCOPED_TRACE(std::string("argument \"") + argument + "\"");
        EntryRun run = RunEntry(argument, {"key SPACE"});
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.saverWindowSet);
        EXPECT_FALSE(run.dump.Window(kConfigureCaption)) << run.dump.raw;
        bool found = false;
        for (const auto& w : run.dump.windows) {
            if (w.depth != 0 || w.Field("class") != "WindowsScreenSaverClass") continue;
            found = true;
            EXPECT_EQ(w.Field("rect"), "0,0,640,480");
            EXPECT_EQ(w.Style(), 0x90000000ul) << "WS_POPUP and WS_VISIBLE";
            EXPECT_EQ(w.Field("exstyle"), "0x00000008") << "WS_EX_TOPMOST";
            EXPECT_EQ(w.Field("text"), "");
        }
        EXPECT_TRUE(found) << run.dump.raw;
        EXPECT_EQ(run.hooksAfter, 0) << "the hook is removed at the end";
    }
}

TEST(EntryProcedure, ConfigurationFormsOpenTheDialogOwnedByTheActiveWindow) {
    for (const char* argument : {"/c", "/C", "-c", "-C", "c", "C"}) {
        SCOPED_TRACE(std::string("argument \"") + argument + "\"");
        EntryRun run = RunEntry(argument, {"key ESCAPE"});
        EXPECT_EQ(run.result, 1);
        EXPECT_FALSE(run.saverWindowSet);
        const auto* dialog = run.dump.Window(kConfigureCaption);
        ASSERT_TRUE(dialog) << run.dump.raw;
        EXPECT_EQ(dialog->Field("owner"), run.ownerHandle);
        EXPECT_NE(run.dump.raw.find("hooks=1"), std::string::npos) << "the F1 hook is in place during the dialog";
        EXPECT_EQ(run.hooksAfter, 0);
    }
}

TEST(EntryProcedure, AnyOtherArgumentOpensTheDialogWithoutOwner) {
    for (const char* argument : {"", "/s ", " /s", "/c:12", "/c 12", "x", "/sc", "//s", "/x", "saver"}) {
        SCOPED_TRACE(std::string("argument \"") + argument + "\"");
        EntryRun run = RunEntry(argument, {"key ESCAPE"});
        EXPECT_EQ(run.result, 1);
        EXPECT_FALSE(run.saverWindowSet);
        const auto* dialog = run.dump.Window(kConfigureCaption);
        ASSERT_TRUE(dialog) << run.dump.raw;
        EXPECT_EQ(dialog->Field("owner"), "0x0000");
    }
}

TEST(EntryProcedure, RunConfigureDialogUsesTheOwnerOnlyWhenAsked) {
    TempDir win;
    HeadlessSession session({.script = {"dump " + (win / "with.txt"), "key ESCAPE", "dump " + (win / "without.txt"),
                                        "key ESCAPE"},
                             .windowsDir = win.Path()});
    AppInstance = win16::kernel::ModuleInstance();
    LoadString(AppInstance, 1007, SaverSection, sizeof(SaverSection));
    WNDCLASS wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = AppInstance;
    wc.lpszClassName = "ControlPanelStandIn";
    RegisterClass(&wc);
    HWND owner = CreateWindow("ControlPanelStandIn", "Control Panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, NULL, NULL, AppInstance, NULL);
    SetActiveWindow(owner);
    EXPECT_EQ(RunConfigureDialog(AppInstance, TRUE), 1);
    SetActiveWindow(owner);
    EXPECT_EQ(RunConfigureDialog(AppInstance, FALSE), 1);
    EXPECT_EQ(ReadDump(win / "with.txt").Window(kConfigureCaption)->Field("owner"), HexHandle(owner));
    EXPECT_EQ(ReadDump(win / "without.txt").Window(kConfigureCaption)->Field("owner"), "0x0000");
    EXPECT_EQ(session.Counts().windows.live, 1) << "the dialogs are gone, the stand-in is left";
}

// The real executable, as the control panel starts it.
TEST(ProgramExitCode, ConfigurationEndsWithOneOnOkAndCancel) {
    for (const char* key : {"RETURN", "ESCAPE"}) {
        TempDir win;
        auto r = RunOrvanel({"/c"}, win.Path(), {"dump " + (win / "d.txt"), std::string("key ") + key});
        EXPECT_EQ(r.exitCode, 1) << key << "\n" << r.err;
        EXPECT_TRUE(ParseDump(win.Read("d.txt")).Window(kConfigureCaption)) << win.Read("d.txt");
    }
}

TEST(ProgramExitCode, SaverEndsWithZero) {
    TempDir win;
    auto r = RunOrvanel({"/s"}, win.Path(), {"wait 500", "dump " + (win / "d.txt"), "key SPACE"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(win.Read("d.txt").find("class=\"WindowsScreenSaverClass\""), std::string::npos) << win.Read("d.txt");
}

TEST(ProgramExitCode, NoArgumentOpensTheDialog) {
    TempDir win;
    auto r = RunOrvanel({}, win.Path(), {"dump " + (win / "d.txt"), "key ESCAPE"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(ParseDump(win.Read("d.txt")).Window(kConfigureCaption)) << win.Read("d.txt");
}

// While another instance holds the Windows directory, a saver start makes no window and ends
// with 0 before its script runs.
TEST(ProgramExitCode, SecondSaverEndsAtOnce) {
    win16::test::RunIsolated([] {
        TempDir win;
        HeadlessSession session({.windowsDir = win.Path()});
        ASSERT_TRUE(win16::kernel::ClaimModuleInstance()) << "this process stands for the first instance";
        auto r = RunOrvanel({"/s"}, win.Path(), {"dump " + (win / "d.txt"), "key SPACE"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_FALSE(win.Exists("d.txt")) << "the second saver must not wait for input: " << win.Read("d.txt");
    });
}

}  // namespace

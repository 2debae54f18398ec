// The headless driver running a script against code in the test process through the session
// API: the virtual clock delivering timers, input reaching windows as Windows messages, shots and
// dumps, and how a stopped script ends the run.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "support/headless_session.h"
#include "support/images.h"
#include "support/temp_dir.h"
#include "support/window_dump.h"
#include "win16.h"

namespace win16::test {
namespace {

using test::HeadlessSession;

// ---- With USER: a test window that records what reaches it ----

struct Logged {
    UINT message;
    WPARAM wParam;
    // Milliseconds on the session's clock. DWORD is unsigned, so subtracting a start time stays
    // right even if the counter wraps in between.
    DWORD time;
    bool shiftDown;  // GetKeyState(VK_SHIFT) while the message was handled
};
// RecordingProc appends here and the tests read it once their message loop has ended.
// MakeRecordingWindow empties it, so results have to be read before another window is made.
std::vector<Logged> logged;
UINT quitOnKey = VK_F12;

// WM_DESTROY posts no quit message, so the DestroyWindow at the end of a test leaves no WM_QUIT
// behind. From inside this procedure the one way to end the loop is the key in quitOnKey.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // Logging comes before the check for the quit key, so the key-down that ends a run is
        // itself in the log. GetKeyState sets the top bit of its signed result while a key is
        // down, hence the comparison with zero.
        logged.push_back({msg, wParam, static_cast<DWORD>(GetMessageTime()), GetKeyState(VK_SHIFT) < 0});
        if (msg == WM_KEYDOWN && wParam == quitOnKey) PostQuitMessage(7);
        return 0;  // the keys stop here: no system menu, no mnemonics
    case WM_DESTROY:
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Needs a live HeadlessSession. The class name is fixed and its registration is expected to
// succeed, so call this once per session. The checks are EXPECTs: a failure is reported but the
// test goes on.
HWND MakeRecordingWindow(int x, int y, int w, int h, COLORREF colour) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = kernel::ModuleInstance();
    wc.hbrBackground = CreateSolidBrush(colour);
    wc.lpszClassName = "DriverTestWindow";
    EXPECT_NE(RegisterClass(&wc), 0);
    HWND hwnd = CreateWindow("DriverTestWindow", "Recorder", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                             kernel::ModuleInstance(), nullptr);
    EXPECT_TRUE(hwnd);
    // Keyboard messages go to the window with the focus; without this the key steps might never
    // reach RecordingProc.
    SetFocus(hwnd);
    // Cleared last, so that neither an earlier test's entries nor messages caused by creating and
    // focusing the window count as results.
    logged.clear();
    return hwnd;
}

// Returns the wParam of WM_QUIT: 7 when RecordingProc saw quitOnKey, 0 when the script stopped the
// run. Script steps run while GetMessage waits, so timers and windows have to be set up before the
// call.
int RunMessageLoop() {
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        // Character messages are made here from key-downs; without this call the key test would
        // find no WM_CHAR or WM_SYSCHAR.
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}

// Copies the matching entries in the order they arrived, which is what lets the timer test compare
// them by index.
std::vector<Logged> Only(UINT message) {
    std::vector<Logged> out;
    for (const Logged& l : logged)
        if (l.message == message) out.push_back(l);
    return out;
}

// A single long wait has to be cut at each timer's due time. The 700 ms timer fires five times up
// to 3500 and the 1000 ms timer three times, which makes eight ticks; the next ones, at 4000 and
// 4200, lie beyond the script.
TEST(HeadlessSessionRun, WaitDeliversEveryTimerThatFallsDueInOrder) {
    HeadlessSession session({.script = {"wait 3500"}});
    HWND hwnd = MakeRecordingWindow(0, 0, 100, 100, RGB(0, 0, 0));
    // The virtual clock need not start at zero, so all times below are taken relative to this one.
    DWORD start = GetCurrentTime();
    ASSERT_NE(SetTimer(hwnd, 1, 1000, nullptr), 0);
    ASSERT_NE(SetTimer(hwnd, 2, 700, nullptr), 0);
    RunMessageLoop();  // ends when the script is used up

    // Expected: the two timers' ticks by due time; the one due at 3500 with the wait's end.
    const std::pair<WPARAM, DWORD> expected[] = {{2, 700},  {1, 1000}, {2, 1400}, {1, 2000},
                                                 {2, 2100}, {2, 2800}, {1, 3000}, {2, 3500}};
    std::vector<Logged> ticks = Only(WM_TIMER);
    // Has to be an ASSERT: the loop below indexes expected by the number of ticks received and
    // would run past its end if there were more.
    ASSERT_EQ(ticks.size(), std::size(expected));
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].wParam, expected[i].first) << "tick " << i;
        EXPECT_EQ(ticks[i].time - start, expected[i].second) << "tick " << i;
    }
    EXPECT_EQ(GetCurrentTime() - start, 3500u);
    EXPECT_EQ(session.ScriptStop(), 124);
    EXPECT_EQ(session.ScriptStopMessage(), "orvanel: script used up while the program waits (after line 1)");
    // The script's end does not remove the timers. Both still count until KillTimer, and the
    // second snapshot, taken after the cleanup, must be back at zero.
    EXPECT_EQ(session.Counts().timers, 2);
    KillTimer(hwnd, 1);
    KillTimer(hwnd, 2);
    DestroyWindow(hwnd);
    test::Accounting after = session.Counts();
    EXPECT_EQ(after.timers, 0);
    EXPECT_EQ(after.windows.live, 0);
}

struct KeyMessage {
    UINT message;
    WPARAM wParam;
};

// Comparing text rather than structs makes a failure print the message and key of each entry, one
// per line, so a missing or swapped message shows at once.
std::string Show(const std::vector<KeyMessage>& list) {
    std::string s;
    char buf[48];
    for (const KeyMessage& m : list) {
        std::snprintf(buf, sizeof buf, "0x%04X 0x%02X\n", m.message, m.wParam);
        s += buf;
    }
    return s;
}

TEST(HeadlessSessionRun, KeysAndTextBecomeKeyboardMessages) {
    HeadlessSession session({.script = {"key ALT+X", "type aB\xC3\xA9", "key SHIFT+TAB", "key F12", "key RETURN"}});
    HWND hwnd = MakeRecordingWindow(0, 0, 100, 100, RGB(0, 0, 0));
    EXPECT_EQ(RunMessageLoop(), 7);

    // Mouse moves are left out because the expected list covers keys alone. In that list the
    // character after Alt+X is a WM_SYSCHAR, yet Alt's own release is a plain WM_KEYUP, since by
    // then Alt is no longer held.
    std::vector<KeyMessage> got;
    for (const Logged& l : logged)
        if (l.message != WM_MOUSEMOVE) got.push_back({l.message, l.wParam});
    // key ALT+X; type aBé; key SHIFT+TAB; key F12 (which posts the quit message)
    const std::vector<KeyMessage> expected = {
        {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'}, {WM_SYSCHAR, 'x'},   {WM_SYSKEYUP, 'X'},
        {WM_KEYUP, VK_MENU},      {WM_KEYDOWN, 'A'},    {WM_CHAR, 'a'},      {WM_KEYUP, 'A'},
        {WM_KEYDOWN, VK_SHIFT},   {WM_KEYDOWN, 'B'},    {WM_CHAR, 'B'},      {WM_KEYUP, 'B'},
        {WM_KEYUP, VK_SHIFT},     {WM_KEYDOWN, 0xE7},   {WM_CHAR, 0xE9},     {WM_KEYUP, 0xE7},
        {WM_KEYDOWN, VK_SHIFT},   {WM_KEYDOWN, VK_TAB}, {WM_CHAR, '\t'},     {WM_KEYUP, VK_TAB},
        {WM_KEYUP, VK_SHIFT},     {WM_KEYDOWN, VK_F12},
    };
    EXPECT_EQ(Show(got), Show(expected));

    // Shift is down for the keys pressed under it and up again afterwards.
    for (const Logged& l : logged) {
        // Alt+X arrives as WM_SYSKEYDOWN and is skipped here. Shift's own key-down already counts
        // as under Shift, because the key state changes before the message is handled.
        if (l.message != WM_KEYDOWN) continue;
        bool underShift = l.wParam == 'B' || l.wParam == VK_TAB || l.wParam == VK_SHIFT;
        EXPECT_EQ(l.shiftDown, underShift) << "key 0x" << std::hex << l.wParam;
    }
    // The program quit on F12 before the script ran out, so there is no stop reason and the last
    // step is still counted.
    EXPECT_FALSE(session.ScriptStop().has_value());
    EXPECT_EQ(session.StepsLeft(), 1) << "key RETURN was never needed";
    DestroyWindow(hwnd);
}

TEST(HeadlessSessionRun, ClickMovesThereAndPressesTheButton) {
    HeadlessSession session({.script = {"click 30 40 right", "key F12"}});
    HWND hwnd = MakeRecordingWindow(20, 20, 100, 100, RGB(0, 0, 0));
    RunMessageLoop();
    std::vector<UINT> mouse;
    // The left button is collected too, so that a click sent with the wrong button would show up
    // in the comparison.
    for (const Logged& l : logged)
        if (l.message == WM_RBUTTONDOWN || l.message == WM_RBUTTONUP || l.message == WM_LBUTTONDOWN) mouse.push_back(l.message);
    EXPECT_EQ(mouse, (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
    POINT p;
    // The cursor is in screen coordinates: 30,40 as the script says, not the 10,20 it would be
    // inside the window placed at 20,20.
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    DestroyWindow(hwnd);
}

TEST(HeadlessSessionRun, ShotWritesTheScreenAsAPngOfItsSize) {
    test::TempDir out;
    std::string file = out / "screen.png";
    HeadlessSession session({.width = 320, .height = 200, .script = {"shot " + file, "key F12"}});
    HWND hwnd = MakeRecordingWindow(10, 20, 50, 30, RGB(255, 0, 0));
    RunMessageLoop();

    std::string error;
    std::optional<gdi::Surface> png = test::ReadPng(file, &error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width, 320);
    EXPECT_EQ(png->height, 200);
    // Valid only while nothing has been drawn since the shot, so the comparison comes before
    // DestroyWindow. The window covers columns 10 to 59 and rows 20 to 49, which makes pixel 59,49
    // its last and 60,50 the first one diagonally outside.
    EXPECT_EQ(png->pixels, session.Screen().pixels) << "the shot is the screen, pixel for pixel";
    EXPECT_EQ(png->Row(20)[10], 0xFF0000u) << "the window's red background";
    EXPECT_EQ(png->Row(49)[59], 0xFF0000u);
    EXPECT_NE(png->Row(50)[60], 0xFF0000u) << "outside the window";
    EXPECT_FALSE(out.Exists("screen.png.part" + std::to_string(getpid())));
    DestroyWindow(hwnd);
}

TEST(HeadlessSessionRun, DumpWritesTheWindowsAsText) {
    test::TempDir out;
    HeadlessSession session({.script = {"dump " + (out / "windows.txt"), "key F12"}});
    HWND hwnd = MakeRecordingWindow(10, 20, 50, 30, RGB(0, 0, 0));
    RunMessageLoop();
    std::string dump = out.Read("windows.txt");
    EXPECT_FALSE(dump.empty());
    EXPECT_EQ(dump, session.Dump()) << "nothing changed since the dump";
    test::Dump parsed = test::ParseDump(dump);
    const test::DumpedWindow* window = parsed.Find("class", "DriverTestWindow");
    ASSERT_TRUE(window) << dump;
    EXPECT_EQ(window->depth, 0) << "a top-level window";
    EXPECT_EQ(window->Text(), "Recorder");
    // Left, top, right, bottom, with the far edges exclusive: 10 + 50 = 60 and 20 + 30 = 50.
    EXPECT_EQ(window->Field("rect"), "10,20,60,50");
    EXPECT_EQ(window->Field("visible"), "1");
    DestroyWindow(hwnd);
}

TEST(HeadlessSessionRun, AStepThatCannotWriteItsFileStopsTheRun) {
    HeadlessSession session({.script = {"shot /nonexistent-dir/x.png", "key F12"}});
    HWND hwnd = MakeRecordingWindow(0, 0, 10, 10, RGB(0, 0, 0));
    // 0 rather than 7 shows that the F12 step after the failed shot never reached the window.
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_EQ(session.ScriptStop(), 2);
    EXPECT_EQ(session.ScriptStopMessage().rfind("script line 1: cannot write '/nonexistent-dir/x.png'", 0), 0u)
        << session.ScriptStopMessage();
    DestroyWindow(hwnd);
}

TEST(HeadlessSessionRun, AScriptUsedUpEndsTheRunWith124ThroughTheMessageLoop) {
    // Nothing exits from inside the wait: the loop ends as on WM_QUIT, then the run's end is the
    // script's, whatever the code under test returned.
    HeadlessSession session({.script = {"wait 10", "mouse 5 5"}});
    HWND hwnd = MakeRecordingWindow(0, 0, 10, 10, RGB(0, 0, 0));
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_TRUE(IsWindow(hwnd)) << "the code under test is still there to clean up";
    // The 1 stands for the program's own result; the script's 124 has to win over it.
    display::RunEnd end = session.End(1);
    EXPECT_EQ(end.exitCode, 124);
    EXPECT_EQ(end.message, "orvanel: script used up while the program waits (after line 2)");
    DestroyWindow(hwnd);
}

TEST(HeadlessSessionRun, AScriptLineThatDoesNotParseIsRefusedBeforeAnythingRuns) {
    try {
        HeadlessSession session({.script = {"wait 10", "type"}});
        // Reached only if the constructor did not throw. The faulty line is the second one, so the
        // valid wait before it must not start a session either.
        ADD_FAILURE() << "the session started";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "script line 2: type needs text: type TEXT");
    }
}

TEST(HeadlessSessionRun, IsolatedRunsReportTheirFailures) {
    // The child's failure is the parent's, at the child's line; a passing body adds nothing.
    test::RunIsolated([] {
        HeadlessSession session({.script = {"wait 10"}});
        EXPECT_EQ(session.Screen().width, 640);
    });
    // Passes only if the statement gives exactly one non-fatal failure containing this text, so a
    // child's failure that got lost, or was reported twice, fails here.
    EXPECT_NONFATAL_FAILURE(test::RunIsolated([] { EXPECT_EQ(1, 2) << "inside the child"; }), "inside the child");
}

}  // namespace
}  // namespace win16::test

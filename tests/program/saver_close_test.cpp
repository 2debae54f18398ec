// What ends the saver: keys, buttons and cursor travel of more than 3 pixels (measured from the
// origin the first movement test takes), the cursor nudge of a button press, the swallowed
// system commands, and the close sequence's flags. In-process against SaverDefaultProc, then
// end to end with the real executable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "password/password.h"
#include "program/saver_fixtures.h"
#include "support/program_start.h"
#include "support/run_orvanel.h"

using namespace win16::test;

namespace {

LRESULT CALLBACK DefaultOnlyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SaverDefaultProc(hwnd, msg, wParam, lParam);
}

class SaverCloseTest : public ::testing::Test {
protected:
    explicit SaverCloseTest(std::vector<std::string> script = {}) : session_({.script = std::move(script)}) {}

    void SetUp() override {
        win16::test::StartProgram(win16::test::ProgramStrings::All);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefaultOnlyProc;
        wc.hInstance = AppInstance;
        wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        wc.lpszClassName = "SaverCloseTest";
        RegisterClass(&wc);
        window_ = CreateWindowEx(WS_EX_TOPMOST, "SaverCloseTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                 nullptr, AppInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        SaverWindow = window_;
        DrainQueue();
        MouseOriginValid = 0;
        ClosingInProgress = 0;
    }
    void TearDown() override {
        SaverWindow = nullptr;
        MouseOriginValid = 0;
        ClosingInProgress = 0;
    }

    // Handles what is queued (the first paint, say), counting but not carrying out WM_CLOSE.
    void DrainQueue() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_CLOSE) {
                ++closesSeen_;
                continue;
            }
            DispatchMessage(&msg);
        }
    }
    // WM_CLOSE messages posted since the last call.
    int ClosesPosted() {
        closesSeen_ = 0;
        DrainQueue();
        return closesSeen_;
    }
    void MoveTo(int x, int y) {
        SetCursorPos(x, y);
        // lParam far from the cursor: the position must come from GetCursorPos.
        SendMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    }
    void Protect(const char* password) {
        std::string ini = "[ScreenSaver.ORVANEL]\nPWProtected=1\n[ScreenSaver]\nPassword=";
        ini += password;
        ini += "\n";
        ASSERT_TRUE(win16::test::WriteWholeFile(session_.PathInWindowsDir("control.ini"), ini));
    }

    win16::test::HeadlessSession session_;
    HWND window_ = nullptr;
    int closesSeen_ = 0;
};

TEST_F(SaverCloseTest, TravelIsMeasuredFromTheFirstPositionAndEndsTheSaverAboveThree) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> moves;  // the first only takes the origin
        int closesAtMove;                        // index of the move that closes, -1 for none
    };
    const Case cases[] = {
        {"first move far from everything", {{600, 400}}, -1},
        {"2 across and 1 down", {{100, 100}, {102, 101}}, -1},
        {"2 and 2", {{100, 100}, {102, 102}}, 1},
        {"4 and 0", {{100, 100}, {104, 100}}, 1},
        {"0 and 4 upwards", {{100, 100}, {100, 96}}, 1},
        {"3 to the left", {{100, 100}, {97, 100}}, -1},
        {"one pixel at a time", {{100, 100}, {101, 100}, {102, 100}, {103, 100}, {104, 100}}, 4},
        {"back and forth stays near", {{100, 100}, {103, 100}, {100, 100}, {97, 100}, {100, 103}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MouseOriginValid = 0;
        ClosingInProgress = 0;
        int closedAt = -1;
        for (size_t i = 0; i < c.moves.size(); ++i) {
            MoveTo(c.moves[i].first, c.moves[i].second);
            if (ClosesPosted() && closedAt < 0) closedAt = static_cast<int>(i);
        }
        EXPECT_EQ(closedAt, c.closesAtMove);
        EXPECT_EQ(MouseOrigin.x, c.moves[0].first);
        EXPECT_EQ(MouseOrigin.y, c.moves[0].second);
    }
}

TEST_F(SaverCloseTest, LosingActivationRunsTheSameTravelTest) {
    struct Case {
        UINT msg;
        WPARAM wParam;
    };
    for (Case c : {Case{WM_ACTIVATEAPP, 0}, Case{WM_ACTIVATE, 0}}) {
        SCOPED_TRACE(c.msg);
        MouseOriginValid = 0;
        ClosingInProgress = 0;
        SetCursorPos(200, 200);
        SendMessage(window_, c.msg, c.wParam, 0);  // the first test: takes the origin
        EXPECT_EQ(MouseOriginValid, 1);
        EXPECT_EQ(ClosesPosted(), 0);
        SetCursorPos(202, 201);
        SendMessage(window_, c.msg, c.wParam, 0);
        EXPECT_EQ(ClosesPosted(), 0) << "within 3 pixels";
        SetCursorPos(203, 201);
        SendMessage(window_, c.msg, c.wParam, 0);
        EXPECT_EQ(ClosesPosted(), 1) << "4 pixels away";
    }
    // Gaining activation tests nothing.
    MouseOriginValid = 0;
    ClosingInProgress = 0;
    SendMessage(window_, WM_ACTIVATEAPP, 1, 0);
    SendMessage(window_, WM_ACTIVATE, 1, 0);
    EXPECT_EQ(MouseOriginValid, 0);
}

TEST_F(SaverCloseTest, KeysAndButtonsCloseAtOnceAndOnlyOnce) {
    const UINT starters[] = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    for (UINT msg : starters) {
        SCOPED_TRACE(msg);
        ClosingInProgress = 0;
        SetCursorPos(300, 300);
        SendMessage(window_, msg, VK_SPACE, 0);
        EXPECT_EQ(ClosesPosted(), 1);
        EXPECT_EQ(ClosingInProgress, 1);
        // Everything after it returns 0 and posts nothing more.
        for (UINT again : starters) EXPECT_EQ(SendMessage(window_, again, VK_SPACE, 0), 0);
        MouseOriginValid = 1;
        MouseOrigin = {0, 0};
        SetCursorPos(300, 300);
        EXPECT_EQ(SendMessage(window_, WM_MOUSEMOVE, 0, 0), 0);
        EXPECT_EQ(ClosesPosted(), 0);
    }
}

TEST_F(SaverCloseTest, AButtonPressNudgesTheCursorUpAndRightOrLeftInTheCorner) {
    struct Case {
        int x, y;
        int expectedX, expectedY;
    };
    const Case cases[] = {
        {100, 100, 101, 99},
        {639, 479, 638, 478},  // the corner: the cursor could not move, so one to the left
        {639, 100, 639, 99},   // the right edge clamps x
        {100, 479, 101, 478},  // the bottom edge: x could move
        {0, 0, 1, 0},          // the top edge clamps y
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ClosingInProgress = 1;  // the nudge comes before the close sequence, which then does nothing
        SetCursorPos(c.x, c.y);
        SendMessage(window_, WM_LBUTTONDOWN, 0, 0);
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.expectedX);
        EXPECT_EQ(p.y, c.expectedY);
    }
}

TEST_F(SaverCloseTest, SystemCommandsThatCloseOrStartASaverAreSwallowed) {
    EXPECT_EQ(SendMessage(window_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(SendMessage(window_, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(ClosesPosted(), 0);
    // The whole wParam is compared: SC_CLOSE with a low bit set goes on to DefWindowProc, which
    // closes the window.
    SendMessage(window_, WM_SYSCOMMAND, SC_CLOSE | 1, 0);
    DrainQueue();
    EXPECT_FALSE(IsWindow(window_));
}

TEST_F(SaverCloseTest, NonClientDeactivationIsRefusedUnlessClosing) {
    EXPECT_EQ(SendMessage(window_, WM_NCACTIVATE, 0, 0), 0);
    EXPECT_NE(SendMessage(window_, WM_NCACTIVATE, 1, 0), 0);
    ClosingInProgress = 1;
    EXPECT_NE(SendMessage(window_, WM_NCACTIVATE, 0, 0), 0) << "DefWindowProc's answer during a close";
}

TEST_F(SaverCloseTest, TheCursorIsHiddenOverTheWindow) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    SendMessage(window_, WM_SETCURSOR, HANDLE_WPARAM(window_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_FALSE(session_.Display().CursorVisible());
}

TEST_F(SaverCloseTest, DestructionPostsQuitWithZero) {
    DestroyWindow(window_);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0);
}

// ---- A refused close (the prompt cancelled with Esc) -------------------------------------

class RefusedCloseTest : public SaverCloseTest {
protected:
    RefusedCloseTest() : SaverCloseTest({"key ESCAPE", "key ESCAPE", "key ESCAPE"}) {}
};

TEST_F(RefusedCloseTest, AMouseStartedRefusalTakesANewOriginAKeyStartedOneKeepsIt) {
    Protect("kiC");
    MoveTo(100, 100);  // the origin
    MoveTo(110, 100);  // opens the prompt; Esc cancels it
    EXPECT_EQ(ClosesPosted(), 0);
    EXPECT_EQ(ClosingInProgress, 0);
    EXPECT_EQ(MouseOriginValid, 0) << "the next move takes a new origin";
    EXPECT_EQ(GetFocus(), window_);
    MoveTo(200, 200);
    EXPECT_EQ(MouseOriginValid, 1);
    EXPECT_EQ(MouseOrigin.x, 200);

    SendMessage(window_, WM_KEYDOWN, VK_SPACE, 0);  // prompt, Esc
    EXPECT_EQ(MouseOriginValid, 1) << "a key keeps the old origin";
    EXPECT_EQ(MouseOrigin.x, 200);
    MoveTo(204, 200);  // more than 3 from it: the prompt again, Esc
    EXPECT_EQ(session_.StepsLeft(), 0) << "three prompts were opened";
    EXPECT_EQ(ClosesPosted(), 0);
}

// ---- End to end --------------------------------------------------------------------------

TEST(SaverCloseRun, InputEndsTheSaverWithZeroAndSmallTravelDoesNot) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        int exitCode;  // 124: still running when the script was used up
    };
    // The cursor starts at the centre, (320, 240); the window appearing under it is the first
    // mouse move, which takes the origin there.
    const Case cases[] = {
        {"a key", {"wait 500", "key SPACE"}, 0},
        {"a letter", {"key A"}, 0},
        {"Alt with a key", {"key ALT+X"}, 0},
        {"a left click", {"wait 500", "click 100 100"}, 0},
        {"a right click", {"click 320 240 right"}, 0},
        {"a middle click", {"click 320 240 middle"}, 0},
        {"travel of 4", {"mouse 322 242"}, 0},
        {"travel of 3", {"mouse 322 241", "wait 500"}, 124},
        {"four single steps", {"mouse 321 240", "mouse 322 240", "mouse 323 240", "mouse 324 240"}, 0},
        {"three single steps", {"mouse 321 240", "mouse 322 240", "mouse 323 240", "wait 500"}, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win16::test::TempDir win;
        win.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=\n");
        win16::test::RunResult r = win16::test::RunOrvanel({"/s"}, win.Path(), c.steps);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    }
}

}  // namespace

// Mouse input: the moves that SetCursorPos and windows appearing under the cursor make, where
// clicks go, activation by click and double clicks.
#include "support/message_log.h"

namespace win16::test {
namespace {

using InputMouseTest = UserFixture;

// Feeds mouse events into the test display, pumps the message queue and checks which windows were
// told what. The tests share a rhythm: make the windows, pump so that the creation messages and
// the move under the cursor are used up, clear the log, inject the events, pump again and compare.
// Only picks one message out of the log and returns copies, so they stay usable after the log is
// cleared.
std::vector<Entry> Only(UINT message) {
    std::vector<Entry> out;
    for (const Entry& e : Log())
        if (e.message == message) out.push_back(e);
    return out;
}

TEST_F(InputMouseTest, AWindowAppearingUnderTheCursorGetsAMouseMove) {
    POINT pt;
    // The cursor starts in the middle of the 640 by 480 screen.
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 320);
    EXPECT_EQ(pt.y, 240);
    // The window covers the whole screen and has no border, so its client coordinates equal the
    // screen's.
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND{}, WS_EX_TOPMOST);
    LogEverything() = true;
    Log().clear();
    Pump();
    std::vector<Entry> moves = Only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].hwnd, hwnd);
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(320, 240));
    ASSERT_EQ(Only(WM_SETCURSOR).size(), 1u);
    // The low word is the hit-test code and the high word the mouse message that led to the
    // WM_SETCURSOR.
    EXPECT_EQ(Only(WM_SETCURSOR)[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    Log().clear();
    Pump();
    EXPECT_TRUE(Only(WM_MOUSEMOVE).empty()) << "nothing changed under the cursor";
}

TEST_F(InputMouseTest, SetCursorPosClampsTellsTheDisplayAndMakesAMove) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    Pump();
    Log().clear();
    // Both coordinates are out of range: 700 is stopped at 639, the last column, and -5 at 0.
    SetCursorPos(700, -5);
    POINT pt;
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 639);
    EXPECT_EQ(pt.y, 0);
    // Guards the back() below, which needs a non-empty list.
    ASSERT_FALSE(display.moves.empty());
    EXPECT_EQ(display.moves.back(), std::make_pair(639, 0));
    Pump();
    std::vector<Entry> moves = Only(WM_MOUSEMOVE);
    // The window gets one move, with the clamped position and not the requested one.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].hwnd, hwnd);
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(639, 0));
}

// A pointer that reports its travel: USER adds it to the cursor it keeps, stops it at the
// screen's edges, makes a move only where the cursor moved, and presses a button where it is.
TEST_F(InputMouseTest, TravelMovesTheCursorUserKeeps) {
    // dx and dy are distances, not positions. The steps of a case build on each other, so x and y
    // are the running result: from 100, +3 gives 103 and then -10 gives 93.
    struct Step {
        display::EventKind kind;
        int dx, dy;
        int x, y;   // the cursor afterwards
        bool move;  // a WM_MOUSEMOVE came of it
    };
    struct Case {
        const char* what;
        int startX, startY;  // SetCursorPos
        std::vector<Step> steps;
    };
    using K = display::EventKind;
    // The edge case shows that travel beyond the edge is dropped, not saved up. From 630 a step of
    // 20 stops at 639, 5 more change nothing and send no move, and -9 goes straight back to 630.
    // Had the surplus been kept, the cursor would be at 646 and still stuck at the edge.
    const Case cases[] = {
        {"travel adds up from where the program put the cursor",
         100, 100, {{K::MouseMove, 3, -2, 103, 98, true}, {K::MouseMove, -10, 40, 93, 138, true}}},
        {"against the right and bottom edges the cursor stops, and comes straight back",
         630, 470, {{K::MouseMove, 20, 20, 639, 479, true}, {K::MouseMove, 5, 0, 639, 479, false},
                    {K::MouseMove, -9, -9, 630, 470, true}}},
        {"against the top-left corner", 2, 1, {{K::MouseMove, -50, -50, 0, 0, true}, {K::MouseMove, -1, 0, 0, 0, false}}},
        {"a button without travel is pressed where the cursor is",
         200, 150, {{K::ButtonDown, 0, 0, 200, 150, false}, {K::ButtonUp, 0, 0, 200, 150, false}}},
    };
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetCursorPos(c.startX, c.startY);
        // Uses up the move that SetCursorPos itself makes, so it is not counted for the first
        // step.
        Pump();
        for (const Step& step : c.steps) {
            Log().clear();
            display.Travel(step.kind, step.dx, step.dy);
            Pump();
            POINT pt;
            GetCursorPos(&pt);
            EXPECT_EQ(pt.x, step.x);
            EXPECT_EQ(pt.y, step.y);
            std::vector<Entry> moves = Only(WM_MOUSEMOVE);
            EXPECT_EQ(moves.size(), step.move ? 1u : 0u);
            // The size check above does not stop the test, so the entry is read only if there is
            // one.
            if (step.move && !moves.empty()) {
                EXPECT_EQ(moves[0].lParam, MAKELPARAM(step.x, step.y));
            }
            // 0 for a plain move, which skips the button check.
            UINT button = step.kind == K::ButtonDown ? WM_LBUTTONDOWN : step.kind == K::ButtonUp ? WM_LBUTTONUP : 0;
            if (button) {
                std::vector<Entry> presses = Only(button);
                ASSERT_EQ(presses.size(), 1u);
                EXPECT_EQ(presses[0].hwnd, hwnd);
                EXPECT_EQ(presses[0].lParam, MAKELPARAM(step.x, step.y));
            }
        }
    }
}

TEST_F(InputMouseTest, ClickOnInactiveWindowActivatesItBeforeTheButtonMessage) {
    HWND back = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND front = Make(WS_POPUP | WS_VISIBLE, 200, 200, 100, 100);
    Pump();
    // The test needs the window made last to be the active one; otherwise the click would have
    // nothing to activate.
    ASSERT_EQ(GetActiveWindow(), front);
    Log().clear();
    // (10, 20) lies in the first window only, as the second starts at (200, 200).
    display.Mouse(display::EventKind::ButtonDown, 10, 20);
    display.Mouse(display::EventKind::ButtonUp, 10, 20);
    Pump();
    // A click on the inactive window `back` at (10, 20)
    ExpectSequence({{WM_MOUSEACTIVATE, kSent | kWParam, HANDLE_WORD(back), 0, back},
                    {WM_NCACTIVATE, kSent | kWParam, FALSE, 0, front},
                    {WM_ACTIVATE, kSent | kWParam, WA_INACTIVE, 0, front},
                    {WM_NCACTIVATE, kSent | kWParam, TRUE, 0, back},
                    {WM_ACTIVATE, kSent | kWParam, WA_CLICKACTIVE, 0, back},
                    {WM_KILLFOCUS, kSent, 0, 0, front},
                    {WM_SETFOCUS, kSent, 0, 0, back},
                    {WM_LBUTTONDOWN, kPosted | kWParam | kLParam, MK_LBUTTON, MAKELPARAM(10, 20), back},
                    {WM_LBUTTONUP, kPosted | kWParam | kLParam, 0, MAKELPARAM(10, 20), back}},
                   "click activation");
}

// The child covers (20, 20) but is disabled, so the press goes to the parent, in the parent's
// coordinates; relative to the child it would be (10, 10).
TEST_F(InputMouseTest, DisabledWindowsGetNoClicksAndDisabledChildrenPassThemToTheParent) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 10, 50, 50, top, 0, 5);
    Pump();
    Log().clear();
    display.Mouse(display::EventKind::ButtonDown, 20, 20);
    Pump();
    std::vector<Entry> downs = Only(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, top);
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(20, 20));
    (void)child;

    // With the parent disabled as well nobody is left to take the input, so neither the release
    // nor the move is delivered.
    EnableWindow(top, FALSE);
    Log().clear();
    display.Mouse(display::EventKind::ButtonUp, 20, 20);
    display.Mouse(display::EventKind::MouseMove, 30, 30);
    Pump();
    EXPECT_TRUE(Only(WM_LBUTTONUP).empty());
    EXPECT_TRUE(Only(WM_MOUSEMOVE).empty());
}

TEST_F(InputMouseTest, DoubleClicksNeedTheClassStyleAndTheTime) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    Pump();
    Log().clear();
    display.Mouse(display::EventKind::ButtonDown, 50, 50);
    display.Mouse(display::EventKind::ButtonUp, 50, 50);
    // One pixel to the side still counts as the same place. The second press arrives as
    // WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN, hence one of each.
    display.Mouse(display::EventKind::ButtonDown, 51, 50);
    display.Mouse(display::EventKind::ButtonUp, 51, 50);
    Pump();
    EXPECT_EQ(Only(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Only(WM_LBUTTONDBLCLK).size(), 1u);
    Log().clear();
    // Follows the double click at once, yet arrives as a plain press: a completed double click
    // does not serve as the first half of another.
    display.Mouse(display::EventKind::ButtonDown, 50, 50);
    Pump();
    // Moves the test clock beyond the double-click time, so the next press at the same spot starts
    // afresh and is the second WM_LBUTTONDOWN.
    kernel::AdvanceClockTo(kernel::Now() + 600);
    display.Mouse(display::EventKind::ButtonDown, 50, 50);
    Pump();
    EXPECT_EQ(Only(WM_LBUTTONDOWN).size(), 2u) << "too slow for a double click";
    (void)hwnd;
}

TEST_F(InputMouseTest, SetCursorNullHidesTheCursor) {
    EXPECT_TRUE(display.cursorShown);
    HCURSOR arrow = LoadCursor(HINSTANCE{}, IDC_ARROW);
    ASSERT_TRUE(arrow);
    // SetCursor returns the previous cursor, which shows that the arrow was set from the start.
    EXPECT_EQ(SetCursor(HCURSOR{}), arrow);
    EXPECT_FALSE(display.cursorShown);
    SetCursor(arrow);
    EXPECT_TRUE(display.cursorShown);
    // ShowCursor keeps a count and returns the new value: it goes from 0 to -1, which hides the
    // cursor, and back to 0, which shows it. This works apart from SetCursor, as the arrow stays
    // set throughout.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(display.cursorShown);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(display.cursorShown);
}

}  // namespace
}  // namespace win16::test

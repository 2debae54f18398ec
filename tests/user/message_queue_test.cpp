// The queue: what GetMessage returns in which order, timers on the virtual clock, WM_QUIT,
// registered messages and character translation.
#include "support/message_log.h"

namespace win16::test {
namespace {

using MessageQueueTest = UserFixture;

TEST_F(MessageQueueTest, PostedBeforeInputBeforePaintBeforeTimer) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();  // the first paint
    SetTimer(hwnd, 5, 10, nullptr);
    kernel::AdvanceClockTo(kernel::Now() + 10);
    InvalidateRect(hwnd, nullptr, TRUE);
    display.Key(display::EventKind::KeyDown, 'A', 'a');
    PostMessage(hwnd, WM_USER, 0, 0);
    UINT order[4];
    for (UINT& m : order) {
        MSG msg;
        ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
        m = msg.message;
        if (m == WM_PAINT) DispatchMessage(&msg);  // validates
    }
    EXPECT_EQ(order[0], static_cast<UINT>(WM_USER));
    EXPECT_EQ(order[1], static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(order[2], static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(order[3], static_cast<UINT>(WM_TIMER));
}

TEST_F(MessageQueueTest, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10);
    PostQuitMessage(3);
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    MSG msg;
    EXPECT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_FALSE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3);
}

TEST_F(MessageQueueTest, FiltersAndNoRemove) {
    HWND a = Make(WS_POPUP, 0, 0, 10, 10);
    HWND b = Make(WS_POPUP, 0, 0, 10, 10);
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 2, 2, 0);
    PostMessage(HWND{}, WM_USER + 3, 3, 0);
    EXPECT_FALSE(PostMessage(WORD_HANDLE(HWND, 0x7FF0), WM_USER, 0, 0)) << "no such window";
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2);
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_FALSE(msg.hwnd) << "a thread message";
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    EXPECT_FALSE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, TimersTickOnThePlatformClockOnePendingTickEach) {
    HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10);
    uint32_t start = kernel::Now();
    EXPECT_EQ(SetTimer(hwnd, 200, 10000, nullptr), 200u);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 200);
    EXPECT_EQ(kernel::Now() - start, 10000u) << "the idle wait moved the clock to the deadline";
    // Long past several periods: still one tick, and the next one a period after it was taken.
    kernel::AdvanceClockTo(kernel::Now() + 35000);
    uint32_t taken = kernel::Now();
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_FALSE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
    ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(kernel::Now() - taken, 10000u);

    EXPECT_EQ(SetTimer(hwnd, 200, 500, nullptr), 200u) << "same window and id: replaced";
    EXPECT_EQ(user::LiveTimers(), 1);
    EXPECT_TRUE(KillTimer(hwnd, 200));
    EXPECT_FALSE(KillTimer(hwnd, 200));
    EXPECT_EQ(user::LiveTimers(), 0);
}

int procTicks = 0;
void CALLBACK CountTick(HWND, UINT, UINT, DWORD) { ++procTicks; }

TEST_F(MessageQueueTest, TimerProcIsCalledByDispatchMessage) {
    procTicks = 0;
    UINT id = SetTimer(HWND{}, 0, 100, CountTick);
    ASSERT_NE(id, 0u);
    UINT other = SetTimer(HWND{}, 0, 100, CountTick);
    EXPECT_NE(other, id) << "thread timers get their own ids";
    KillTimer(HWND{}, other);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    DispatchMessage(&msg);
    EXPECT_EQ(procTicks, 1);
}

TEST_F(MessageQueueTest, WaitStoppingTheRunEndsGetMessage) {
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, HWND{}, 0, 0)) << "nothing can ever come: the fake display stops";
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(MessageQueueTest, RegisteredMessagesShareNumbersByNameWithoutCase) {
    UINT a = RegisterWindowMessage("ScreenSaver.ORVANEL");
    UINT b = RegisterWindowMessage("screensaver.orvanel");
    UINT c = RegisterWindowMessage("Other");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(MessageQueueTest, TranslateMakesCharsAndKeysWithoutFocusBecomeSystemKeys) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    Pump();
    Log().clear();
    display.Key(display::EventKind::KeyDown, 'A', 'a');
    display.Key(display::EventKind::KeyUp, 'A');
    display.Key(display::EventKind::KeyDown, VK_F4, 0, true);
    Pump();
    // A key press with the focus, then Alt+F4 (DefWindowProc closes the window)
    ExpectSequence({{WM_KEYDOWN, kPosted | kWParam, 'A'},
                    {WM_CHAR, kPosted | kWParam, 'a'},
                    {WM_KEYUP, kPosted | kWParam, 'A'},
                    {WM_SYSKEYDOWN, kPosted | kWParam, VK_F4},
                    {WM_SYSCOMMAND, kSent | kWParam, SC_CLOSE},
                    {WM_CLOSE, kSent},
                    {WM_NCACTIVATE, kSent},
                    {WM_ACTIVATE, kSent},
                    {WM_ACTIVATEAPP, kSent},
                    {WM_KILLFOCUS, kSent},
                    {WM_DESTROY, kSent},
                    {WM_NCDESTROY, kSent}},
                   "typing and Alt+F4");
    EXPECT_FALSE(IsWindow(hwnd));

    HWND other = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    SetFocus(HWND{});
    Log().clear();
    display.Key(display::EventKind::KeyDown, VK_ESCAPE, 27);
    display.Key(display::EventKind::KeyDown, VK_CONTROL);
    display.Key(display::EventKind::KeyDown, VK_ESCAPE, 27);
    Pump();
    // Esc with no focus goes to the active window as a system key; Ctrl+Esc is the task list
    ExpectSequence({{WM_SYSKEYDOWN, kPosted | kWParam, VK_ESCAPE, 0, other},
                    {WM_SYSCHAR, kPosted | kWParam, 27, 0, other},
                    {WM_SYSKEYDOWN, kPosted | kWParam, VK_CONTROL, 0, other},
                    {WM_SYSCOMMAND, kPosted | kWParam, SC_TASKLIST, 0, other}},
                   "keys without focus");
    EXPECT_TRUE(GetKeyState(VK_CONTROL) < 0);
    EXPECT_TRUE(IsWindow(other));
}

// A dead key's composition completes where the dead key went: typed there, and not typed into a
// window the focus moved to meanwhile (a dead key that woke the saver, whose prompt then opened),
// whether its character comes with the completing key or as text right after it.
TEST_F(MessageQueueTest, ACompositionIsTypedWhereItsDeadKeyWent) {
    struct Case {
        const char* what;
        bool focusMoves;
        bool textAfterTheKey;
        bool typed;
    } cases[] = {
        {"in one window", false, false, true},
        {"in one window, the text after the key", false, true, true},
        {"the focus moved", true, false, false},
        {"the focus moved, the text after the key", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND first = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
        HWND second = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
        SetFocus(first);
        Pump();
        Log().clear();
        display.Key(display::EventKind::KeyDown, 0xDB);
        display.events.back().dead = true;
        display.Key(display::EventKind::KeyUp, 0xDB);
        Pump();
        if (c.focusMoves) SetFocus(second);
        HWND target = c.focusMoves ? second : first;
        if (c.textAfterTheKey) {
            display.Key(display::EventKind::KeyDown, 'E');
            display.Key(display::EventKind::KeyDown, 0xE7, 0xEA);  // VK_PACKET
        } else {
            display.Key(display::EventKind::KeyDown, 'E', 0xEA);
        }
        Pump();
        int chars = 0, keys = 0;
        for (const Entry& e : Log()) {
            if (e.message == WM_CHAR) {
                EXPECT_EQ(e.hwnd, target);
                EXPECT_EQ(e.wParam, 0xEAu);
                ++chars;
            }
            if (e.message == WM_KEYDOWN && e.wParam == 'E' && e.hwnd == target) ++keys;
        }
        EXPECT_EQ(chars, c.typed ? 1 : 0);
        EXPECT_EQ(keys, 1) << "the completing key is a key press all the same";
        // A later letter types as ever.
        Log().clear();
        display.Key(display::EventKind::KeyDown, 'A', 'a');
        Pump();
        int later = 0;
        for (const Entry& e : Log()) later += e.message == WM_CHAR && e.wParam == 'a';
        EXPECT_EQ(later, 1);
        DestroyWindow(first);
        DestroyWindow(second);
    }
}

}  // namespace
}  // namespace win16::test

// Creation, destruction, activation and focus as message sequences, and the window tree.
#include "support/message_log.h"

namespace win16::test {
namespace {

using WindowCreateTest = UserFixture;

TEST_F(WindowCreateTest, VisiblePopupCreationSendsCreateThenShowsAndActivates) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND{}, WS_EX_TOPMOST);
    ASSERT_TRUE(hwnd);
    // CreateWindowEx(WS_EX_TOPMOST, ..., WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, ...)
    ExpectSequence({{WM_NCCREATE, kSent},
                    {WM_NCCALCSIZE, kSent, FALSE, 0, }, 
                    {WM_CREATE, kSent},
                    {WM_SIZE, kSent | kWParam | kLParam, SIZE_RESTORED, MAKELPARAM(640, 480)},
                    {WM_MOVE, kSent | kLParam, 0, MAKELPARAM(0, 0)},
                    {WM_SHOWWINDOW, kSent | kWParam, TRUE},
                    {WM_ACTIVATEAPP, kSent | kWParam, TRUE},
                    {WM_NCACTIVATE, kSent | kWParam, TRUE},
                    {WM_ACTIVATE, kSent | kWParam, WA_ACTIVE},
                    {WM_SETFOCUS, kSent}},
                   "CreateWindowEx of a visible popup");
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

LRESULT CALLBACK FailCreateProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LoggingProc(hwnd, msg, wParam, lParam);
    return msg == WM_CREATE ? -1 : DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(WindowCreateTest, CreateReturningMinusOneFailsAndDestroys) {
    WNDCLASS wc{};
    wc.lpfnWndProc = FailCreateProc;
    wc.hInstance = kernel::ModuleInstance();
    wc.lpszClassName = "Refuses";
    ASSERT_TRUE(RegisterClass(&wc));
    long before = user::WindowCounts().live;
    HWND hwnd = CreateWindow("Refuses", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, HWND{}, HMENU{},
                             kernel::ModuleInstance(), nullptr);
    EXPECT_FALSE(hwnd);
    EXPECT_EQ(user::WindowCounts().live, before);
    ExpectSequence({{WM_NCCREATE, kSent}, {WM_NCCALCSIZE, kSent}, {WM_CREATE, kSent}, {WM_DESTROY, kSent}, {WM_NCDESTROY, kSent}},
                   "CreateWindow whose WM_CREATE returns -1");
}

TEST_F(WindowCreateTest, DestroyGoesParentFirstForDestroyChildrenFirstForNcDestroy) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, WS_EX_NOPARENTNOTIFY, 7);
    Log().clear();
    EXPECT_TRUE(DestroyWindow(top));
    // DestroyWindow(active top-level with one child)
    ExpectSequence({{WM_NCACTIVATE, kSent | kWParam, FALSE, 0, top},
                    {WM_ACTIVATE, kSent | kWParam, WA_INACTIVE, 0, top},
                    {WM_ACTIVATEAPP, kSent | kWParam, FALSE, 0, top},
                    {WM_KILLFOCUS, kSent, 0, 0, top},
                    {WM_DESTROY, kSent, 0, 0, top},
                    {WM_DESTROY, kSent, 0, 0, child},
                    {WM_NCDESTROY, kSent, 0, 0, child},
                    {WM_NCDESTROY, kSent, 0, 0, top}},
                   "DestroyWindow");
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(GetActiveWindow());
    EXPECT_FALSE(GetFocus());
    EXPECT_EQ(user::WindowCounts().live, 0);
}

TEST_F(WindowCreateTest, DestroyKillsTimersAndPostedMessagesOfTheWindow) {
    HWND a = Make(WS_POPUP, 0, 0, 10, 10);
    HWND b = Make(WS_POPUP, 0, 0, 10, 10);
    ASSERT_TRUE(SetTimer(a, 1, 100, nullptr));
    ASSERT_TRUE(SetTimer(b, 1, 100, nullptr));
    PostMessage(a, WM_USER, 1, 0);
    PostMessage(b, WM_USER, 2, 0);
    DestroyWindow(a);
    EXPECT_EQ(user::LiveTimers(), 1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    EXPECT_FALSE(PeekMessage(&msg, HWND{}, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(WindowCreateTest, VetoOfNcActivateKeepsTheActiveWindow) {
    HWND first = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND second = Make(WS_POPUP, 50, 50, 100, 100);
    VetoWindow() = first;
    Log().clear();
    ShowWindow(second, SW_SHOWNORMAL);
    // ShowWindow(second, SW_SHOWNORMAL) while the active window refuses to let go
    ExpectSequence({{WM_SHOWWINDOW, kSent | kWParam, TRUE, 0, second}, {WM_NCACTIVATE, kSent | kWParam, FALSE, 0, first}},
                   "refused activation");
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);
    EXPECT_FALSE(SetActiveWindow(second));
    EXPECT_EQ(GetActiveWindow(), first);

    VetoWindow() = HWND{};
    Log().clear();
    EXPECT_EQ(SetActiveWindow(second), first);
    // SetActiveWindow(second) when the active window lets go
    ExpectSequence({{WM_NCACTIVATE, kSent | kWParam, FALSE, 0, first},
                    {WM_ACTIVATE, kSent | kWParam | kLParam, WA_INACTIVE, MAKELPARAM(HANDLE_WORD(second), 0), first},
                    {WM_NCACTIVATE, kSent | kWParam, TRUE, 0, second},
                    {WM_ACTIVATE, kSent | kWParam | kLParam, WA_ACTIVE, MAKELPARAM(HANDLE_WORD(first), 0), second},
                    {WM_KILLFOCUS, kSent, 0, 0, first},
                    {WM_SETFOCUS, kSent, 0, 0, second}},
                   "SetActiveWindow");
}

TEST_F(WindowCreateTest, DestroyingAnOwnedWindowActivatesItsOwnerWhateverTheVeto) {
    HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, HWND{}, WS_EX_TOPMOST);
    HWND owned = Make(WS_POPUP | WS_VISIBLE | WS_CAPTION, 50, 50, 100, 100, owner);
    EXPECT_EQ(GetActiveWindow(), owned);
    EXPECT_TRUE(GetWindowLong(owned, GWL_EXSTYLE) & WS_EX_TOPMOST) << "owned by a topmost window";
    EXPECT_EQ(GetWindowWord(owned, GWW_HWNDPARENT), HANDLE_WORD(owner));
    EXPECT_EQ(GetParent(owned), owner);
    EXPECT_FALSE(IsChild(owner, owned));
    VetoWindow() = owned;
    DestroyWindow(owned);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
}

TEST_F(WindowCreateTest, SetFocusSendsKillThenSetAndReturnsThePrevious) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND a = Make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 0, 1);
    HWND b = Make(WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top, 0, 2);
    EXPECT_EQ(SetFocus(a), top);
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    // SetFocus(b) with the focus on a
    ExpectSequence({{WM_KILLFOCUS, kSent | kWParam, HANDLE_WORD(b), 0, a}, {WM_SETFOCUS, kSent | kWParam, HANDLE_WORD(a), 0, b}},
                   "SetFocus");
    EnableWindow(b, FALSE);
    EXPECT_FALSE(GetFocus()) << "a disabled window loses the focus";
    EXPECT_FALSE(IsWindowEnabled(b));
}

TEST_F(WindowCreateTest, TreeOrderWordsAndTexts) {
    HWND top = Make(WS_POPUP, 0, 0, 200, 100);
    HWND c1 = Make(WS_CHILD, 0, 0, 10, 10, top, 0, 101);
    HWND c2 = Make(WS_CHILD, 0, 0, 10, 10, top, 0, 102);
    HWND c3 = Make(WS_CHILD, 0, 0, 10, 10, top, 0, 103);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), c3);
    EXPECT_FALSE(GetWindow(c3, GW_HWNDNEXT));
    EXPECT_EQ(GetWindowWord(c2, GWW_ID), 102);
    EXPECT_EQ(GetWindowWord(c2, GWW_HWNDPARENT), HANDLE_WORD(top));
    EXPECT_EQ(GetParent(c2), top);
    EXPECT_TRUE(IsChild(top, c3));
    SetWindowText(c2, "hello");
    char buf[4];
    EXPECT_EQ(GetWindowText(c2, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "hel");
    EXPECT_EQ(GetWindowTextLength(c2), 5);
    char cls[32];
    EXPECT_EQ(GetClassName(c2, cls, sizeof cls), 6);
    EXPECT_STREQ(cls, "Logged");
    EXPECT_FALSE(UnregisterClass("Logged", kernel::ModuleInstance())) << "windows of the class exist";
}

TEST_F(WindowCreateTest, ExtraBytesAreBoundsChecked) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = kernel::ModuleInstance();
    wc.lpszClassName = "Extra";
    wc.cbWndExtra = 6;
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_FALSE(RegisterClass(&wc)) << "same name, same instance";
    HWND hwnd = CreateWindow("extra", "", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{}, kernel::ModuleInstance(), nullptr);
    ASSERT_TRUE(hwnd) << "class names compare without case";
    EXPECT_EQ(SetWindowLong(hwnd, 2, 0x12345678), 0);
    EXPECT_EQ(GetWindowLong(hwnd, 2), 0x12345678);
    EXPECT_EQ(GetWindowWord(hwnd, 4), 0x1234);
    EXPECT_EQ(GetWindowLong(hwnd, 3), 0) << "past the end";
    SetWindowLong(hwnd, 3, 1);
    EXPECT_EQ(GetWindowWord(hwnd, 4), 0x1234) << "a write past the end changes nothing";
    LONG proc = GetWindowLong(hwnd, GWL_WNDPROC);
    EXPECT_EQ(SetWindowLong(hwnd, GWL_WNDPROC, proc), proc);
    EXPECT_EQ(CallWindowProc(reinterpret_cast<WNDPROC>(static_cast<uintptr_t>(static_cast<uint32_t>(proc))), hwnd,
                             WM_GETTEXTLENGTH, 0, 0),
              0);
}

TEST_F(WindowCreateTest, ZOrderKeepsTopmostAndOwnedWindowsAbove) {
    HWND saver = Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND{}, WS_EX_TOPMOST);
    HWND plain = Make(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50);
    HWND owned = Make(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, saver);
    POINT pt{20, 20};
    EXPECT_EQ(WindowFromPoint(pt), owned);
    DestroyWindow(owned);
    EXPECT_EQ(WindowFromPoint(pt), saver) << "the plain window stays below the topmost one";
    ShowWindow(saver, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(pt), plain);
    EXPECT_EQ(GetActiveWindow(), plain);
}

}  // namespace
}  // namespace win16::test

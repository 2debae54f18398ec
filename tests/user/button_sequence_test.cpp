// The buttons' message sequences: a click or the space bar on a push button, a default push
// button, an automatic check box and an automatic radio button goes through the button's own
// messages (BM_SETSTATE, BM_SETCHECK) and ends with BN_CLICKED to the parent. Each table names
// the input that produces it.
#include "support/message_log.h"

namespace win16::test {
namespace {

constexpr int kButtonId = 7;
constexpr int kNoCheck = -1;

// The messages of a button's protocol; focus, capture and painting traffic is left out.
bool Watched(UINT msg) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case BM_SETSTATE:
    case BM_SETCHECK:
    case WM_COMMAND: return true;
    default: return false;
    }
}

WNDPROC buttonProc = nullptr;  // the system's button procedure, reached from the logging one

LRESULT CALLBACK LoggedButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (Watched(msg)) LogMessage(hwnd, msg, wParam, lParam);
    return CallWindowProc(buttonProc, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (Watched(msg)) LogMessage(hwnd, msg, wParam, lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ButtonSequenceTest : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        WNDCLASS wc{};
        ASSERT_TRUE(GetClassInfo(HINSTANCE{}, "Button", &wc));
        buttonProc = wc.lpfnWndProc;
        wc.lpfnWndProc = LoggedButtonProc;
        wc.hInstance = kernel::ModuleInstance();
        wc.lpszClassName = "LoggedButton";
        ASSERT_NE(RegisterClass(&wc), 0);
        WNDCLASS pc{};
        pc.lpfnWndProc = ParentProc;
        pc.hInstance = kernel::ModuleInstance();
        pc.lpszClassName = "ButtonParent";
        ASSERT_NE(RegisterClass(&pc), 0);
    }

    // A parent with one button of `style` at (10, 10) to (90, 30) in its client area, the focus
    // on the button, the log empty.
    HWND MakeButton(DWORD style, UINT check = BST_UNCHECKED) {
        parent_ = CreateWindow("ButtonParent", "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, HWND{}, HMENU{},
                               kernel::ModuleInstance(), nullptr);
        HWND button = CreateWindow("LoggedButton", "B", WS_CHILD | WS_VISIBLE | style, 10, 10, 80, 20, parent_,
                                   WORD_HANDLE(HMENU, kButtonId), kernel::ModuleInstance(), nullptr);
        SendMessage(button, BM_SETCHECK, check, 0);
        SetFocus(button);
        Pump();
        Log().clear();
        return button;
    }
    void Click(int x, int y) {
        display.Mouse(display::EventKind::ButtonDown, x, y);
        display.Mouse(display::EventKind::ButtonUp, x, y);
        Pump();
    }
    void Space() {
        display.Key(display::EventKind::KeyDown, VK_SPACE, ' ');
        display.Key(display::EventKind::KeyUp, VK_SPACE);
        Pump();
    }
    Entry Clicked(HWND button) const {
        return {WM_COMMAND, kSent | kWParam | kLParam, kButtonId, MAKELPARAM(HANDLE_WORD(button), BN_CLICKED), parent_};
    }

    HWND parent_{};
};

struct ButtonCase {
    const char* what;
    DWORD style;
    UINT checkBefore;
    int checkAfter;  // what BM_SETCHECK sets; kNoCheck when the button sends none
};

class ButtonKinds : public ButtonSequenceTest, public ::testing::WithParamInterface<ButtonCase> {
protected:
    // The sequence the input `down`/`up` (a mouse button or the space bar) produces on `b`.
    std::vector<Entry> Expected(HWND b, UINT down, UINT up) const {
        const ButtonCase& c = GetParam();
        std::vector<Entry> e = {{down, kPosted, 0, 0, b},
                                {BM_SETSTATE, kSent | kWParam, TRUE, 0, b},
                                {up, kPosted, 0, 0, b},
                                {BM_SETSTATE, kSent | kWParam, FALSE, 0, b}};
        if (c.checkAfter != kNoCheck) e.push_back({BM_SETCHECK, kSent | kWParam, static_cast<WPARAM>(c.checkAfter), 0, b});
        e.push_back(Clicked(b));
        return e;
    }
};

TEST_P(ButtonKinds, AClickPressesReleasesChecksAndTellsTheParent) {
    const ButtonCase& c = GetParam();
    HWND b = MakeButton(c.style, c.checkBefore);
    Click(30, 20);
    ExpectSequence(Expected(b, WM_LBUTTONDOWN, WM_LBUTTONUP), c.what);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checkAfter == kNoCheck ? 0 : c.checkAfter);
}

TEST_P(ButtonKinds, TheSpaceBarDoesWhatAClickDoes) {
    const ButtonCase& c = GetParam();
    HWND b = MakeButton(c.style, c.checkBefore);
    Space();
    ExpectSequence(Expected(b, WM_KEYDOWN, WM_KEYUP), c.what);
}

INSTANTIATE_TEST_SUITE_P(
    AsTheProgramUsesThem, ButtonKinds,
    ::testing::Values(ButtonCase{"push button (Add Bitmap, Cancel)", BS_PUSHBUTTON, BST_UNCHECKED, kNoCheck},
                      ButtonCase{"default push button (OK)", BS_DEFPUSHBUTTON, BST_UNCHECKED, kNoCheck},
                      ButtonCase{"automatic check box, checking (Password Protected)", BS_AUTOCHECKBOX, BST_UNCHECKED,
                                 BST_CHECKED},
                      ButtonCase{"automatic check box, unchecking", BS_AUTOCHECKBOX, BST_CHECKED, BST_UNCHECKED},
                      ButtonCase{"automatic radio button", BS_AUTORADIOBUTTON, BST_UNCHECKED, BST_CHECKED}));

TEST_F(ButtonSequenceTest, AReleaseOutsideTheButtonIsNoClick) {
    // Pressed inside, dragged out (the button looks released), let go outside: no BN_CLICKED.
    HWND b = MakeButton(BS_AUTOCHECKBOX);
    display.Mouse(display::EventKind::ButtonDown, 30, 20);
    display.Mouse(display::EventKind::MouseMove, 150, 60);
    display.Mouse(display::EventKind::ButtonUp, 150, 60);
    Pump();
    ExpectSequence({{WM_LBUTTONDOWN, kPosted, 0, 0, b},
                    {BM_SETSTATE, kSent | kWParam, TRUE, 0, b},
                    {BM_SETSTATE, kSent | kWParam, FALSE, 0, b},  // the drag out
                    {WM_LBUTTONUP, kPosted, 0, 0, b}},
                   "press, drag out, release");
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

}  // namespace
}  // namespace win16::test

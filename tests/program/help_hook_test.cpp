// The F1 message-filter hook: F1 in a dialog's control becomes a posted HelpMessage to the
// dialog; everything else goes on down the hook chain, or stops, as the filter code says.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/kernel.h"
#include "orvanel_ids.h"
#include "startup/startup.h"
#include "support/headless_session.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/window_dump.h"
#include "user/user.h"

namespace {

using win16::test::HeadlessSession;

// The hook below ours in the chain: records what DefHookProc passes on.
struct ChainCall {
    int code;
    UINT message;
};
std::vector<ChainCall> g_chainCalls;
const LRESULT kChainResult = 0x55;

LRESULT CALLBACK NextHook(int nCode, WPARAM wParam, LPARAM lParam) {
    MSG FAR* msg = HookMessage(lParam);
    g_chainCalls.push_back({nCode, msg ? msg->message : UINT(0)});
    return kChainResult;
}

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class HelpHook : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<HeadlessSession>();
        win16::test::StartProgram();
        HelpMessage = RegisterWindowMessage(SaverSection);
        ASSERT_NE(HelpMessage, 0u);
        g_chainCalls.clear();

        WNDCLASS wc = {};
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = AppInstance;
        wc.lpszClassName = "HookTestPopup";
        ASSERT_NE(RegisterClass(&wc), 0);
        popup_ = CreateWindow("HookTestPopup", "Popup", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 300, 200, NULL,
                              NULL, AppInstance, NULL);
        ASSERT_NE(popup_, nullptr);
        // A control inside a group inside the popup: two levels of children.
        group_ = CreateWindow("Button", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 5, 5, 200, 100, popup_,
                              WORD_HANDLE(HMENU, 300), AppInstance, NULL);
        edit_ = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 100, 20, group_,
                             WORD_HANDLE(HMENU, 301), AppInstance, NULL);
        ASSERT_NE(edit_, nullptr);

        // Our hook over the recorder, as the entry procedure installs it.
        SetWindowsHook(WH_MSGFILTER, NextHook);
        HelpHookInstance = MakeProcInstance(PROC_AS(FARPROC, HELPMESSAGEFILTERHOOKFUNCTION), AppInstance);
        PreviousHook = SetWindowsHook(WH_MSGFILTER, PROC_AS(HOOKPROC, HelpHookInstance));
        ASSERT_NE(PreviousHook, nullptr) << "SetWindowsHook returns the hook below";
    }
    void TearDown() override {
        UnhookWindowsHook(WH_MSGFILTER, PROC_AS(HOOKPROC, HelpHookInstance));
        FreeProcInstance(HelpHookInstance);
        UnhookWindowsHook(WH_MSGFILTER, NextHook);
        session_.reset();
    }

    LRESULT Call(int code, HWND hwnd, UINT message, WPARAM wParam) {
        MSG msg = {};
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = wParam;
        return HELPMESSAGEFILTERHOOKFUNCTION(code, 0, PTR_LPARAM(&msg));
    }

    // The HelpMessages waiting in the queue, taken out, by window.
    std::vector<HWND> TakeHelpMessages() {
        std::vector<HWND> targets;
        MSG msg;
        while (PeekMessage(&msg, NULL, HelpMessage, HelpMessage, PM_REMOVE)) targets.push_back(msg.hwnd);
        return targets;
    }

    std::unique_ptr<HeadlessSession> session_;
    HWND popup_ = nullptr;
    HWND group_ = nullptr;
    HWND edit_ = nullptr;
};

TEST_F(HelpHook, F1InANestedControlIsPostedToTheTopWindow) {
    EXPECT_EQ(Call(MSGF_DIALOGBOX, edit_, WM_KEYDOWN, VK_F1), 1);
    EXPECT_EQ(TakeHelpMessages(), std::vector<HWND>{popup_});
    EXPECT_TRUE(g_chainCalls.empty()) << "the F1 key-down is used up, not passed on";

    EXPECT_EQ(Call(MSGF_DIALOGBOX, popup_, WM_KEYDOWN, VK_F1), 1);
    EXPECT_EQ(TakeHelpMessages(), std::vector<HWND>{popup_});
}

TEST_F(HelpHook, F1WithoutAWindowPostsNothing) {
    EXPECT_EQ(Call(MSGF_DIALOGBOX, NULL, WM_KEYDOWN, VK_F1), 1);
    EXPECT_TRUE(TakeHelpMessages().empty());
    EXPECT_TRUE(g_chainCalls.empty());
}

TEST_F(HelpHook, OtherMessagesGoDownTheChain) {
    struct {
        UINT message;
        WPARAM key;
    } cases[] = {{WM_KEYDOWN, VK_F2}, {WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_F1}, {WM_CHAR, VK_F1},
                 {WM_SYSKEYDOWN, VK_F1}, {WM_LBUTTONDOWN, 0}};
    for (const auto& c : cases) {
        g_chainCalls.clear();
        EXPECT_EQ(Call(MSGF_DIALOGBOX, edit_, c.message, c.key), kChainResult)
            << "message 0x" << std::hex << c.message;
        ASSERT_EQ(g_chainCalls.size(), 1u) << "message 0x" << std::hex << c.message;
        EXPECT_EQ(g_chainCalls[0].code, MSGF_DIALOGBOX);
        EXPECT_EQ(g_chainCalls[0].message, c.message);
        EXPECT_TRUE(TakeHelpMessages().empty());
    }
}

TEST_F(HelpHook, FilterCodesAboveZeroStopAtOnce) {
    for (int code : {MSGF_MESSAGEBOX, MSGF_MENU, MSGF_SCROLLBAR, MSGF_NEXTWINDOW, 0x7FFF}) {
        g_chainCalls.clear();
        EXPECT_EQ(Call(code, edit_, WM_KEYDOWN, VK_F1), 0) << "code " << code;
        EXPECT_TRUE(g_chainCalls.empty()) << "code " << code;
        EXPECT_TRUE(TakeHelpMessages().empty()) << "code " << code;
    }
}

TEST_F(HelpHook, NegativeCodesGoDownTheChainAsSixteenBitValues) {
    // 0xFFFF and 0x8000 are -1 and -32768 as the 16-bit code Windows passes.
    for (int code : {-1, -2, 0xFFFF, 0x8000}) {
        g_chainCalls.clear();
        EXPECT_EQ(Call(code, edit_, WM_KEYDOWN, VK_F1), kChainResult) << "code " << code;
        EXPECT_EQ(g_chainCalls.size(), 1u) << "code " << code;
        EXPECT_TRUE(TakeHelpMessages().empty()) << "code " << code;
    }
}


// The whole path through the real dialogs: F1 anywhere in them, and the Help button, reach
// WinHelp through the hook, and help started from a dialog is closed with it.
TEST(HelpInDialogs, F1AndTheHelpButtonOpenHelp) {
    win16::test::TempDir win;
    win.Write("control.ini", "[ScreenSaver.ORVANEL]\nPWProtected=1\n");
    HeadlessSession session({.script = {"key ALT+S", "type ab", "key F1", "dump " + (win / "help.txt"),
                                        "key RETURN", "dump " + (win / "after.txt"), "key ALT+H", "key RETURN",
                                        "key ESCAPE", "key F1", "key RETURN", "key ESCAPE"},
                             .windowsDir = win.Path()});
    win16::user::ClearWinHelpCalls();
    char commandLine[] = "/c";
    EXPECT_EQ(WinMain(win16::kernel::ModuleInstance(), NULL, commandLine, SW_SHOWNORMAL), 1);
    EXPECT_FALSE(session.ScriptStop()) << session.ScriptStopMessage();

    struct Expected {
        const char* file;
        UINT command;
        DWORD data;
    } expected[] = {
        {"control.hlp", HELP_CONTEXT, 9000},  // F1 in the New field of the change-password dialog
        {"control.hlp", HELP_CONTEXT, 9000},  // its Help button, through Alt+H
        {"control.hlp", HELP_QUIT, 0},        // Cancel closes the help it started
        {"control.hlp", HELP_INDEX, 0},       // F1 in the configuration dialog
        {"control.hlp", HELP_QUIT, 0},        // and its Cancel
    };
    const auto& calls = win16::user::WinHelpCalls();
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].file, expected[i].file) << "call " << i;
        EXPECT_EQ(calls[i].command, expected[i].command) << "call " << i;
        EXPECT_EQ(calls[i].data, expected[i].data) << "call " << i;
    }

    // The F1 key-down never reached the New field: its text is what was typed, and the help
    // box was owned by the change-password dialog.
    win16::test::Dump after = win16::test::ParseDump(win.Read("after.txt"));
    const win16::test::DumpedWindow* newField = nullptr;
    for (const auto& w : after.windows)
        if (w.depth > 0 && w.Id() == IDC_NEWPASSWORD && w.Field("class") == "Edit") newField = &w;
    ASSERT_TRUE(newField) << after.raw;
    EXPECT_EQ(newField->Text(), "**");
    EXPECT_TRUE(newField->Focused());
    win16::test::Dump help = win16::test::ParseDump(win.Read("help.txt"));
    ASSERT_FALSE(help.windows.empty());
    EXPECT_EQ(help.windows[0].Text(), "Windows Help") << help.raw;
    auto dialog = help.TopLevel("Change Password");
    ASSERT_TRUE(dialog) << help.raw;
    EXPECT_EQ(help.windows[0].Field("owner"), help.windows[*dialog].Field("hwnd"));
}

}  // namespace

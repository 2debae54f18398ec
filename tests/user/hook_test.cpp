// The message-filter hook chain: SetWindowsHook hands back the displaced procedure, which the
// newer one reaches through DefHookProc.
#include "support/message_log.h"

namespace win16::test {
namespace {

using HookTest = UserFixture;

// Two filter procedures note their calls in the shared list while the test installs, runs and
// removes them. Each keeps the procedure it displaced in its own variable, because DefHookProc
// takes that variable's address to find the next one. The variables are filled from
// SetWindowsHook's return value before a message is filtered.
HOOKPROC previousOfFirst = nullptr, previousOfSecond = nullptr;
std::vector<std::string> calls;
MSG* seen = nullptr;

LRESULT CALLBACK FirstHook(int code, WPARAM wParam, LPARAM lParam) {
    calls.push_back("first");
    seen = HookMessage(lParam);
    // Answering 1 ends the chain here; other codes go on to previousOfFirst, which is null for the
    // oldest hook, and that gives 0.
    return code == 7 ? 1 : DefHookProc(code, wParam, lParam, &previousOfFirst);
}

LRESULT CALLBACK SecondHook(int code, WPARAM wParam, LPARAM lParam) {
    calls.push_back("second");
    MSG FAR* msg = HookMessage(lParam);
    // F1 in a dialog is swallowed, so FirstHook never sees it.
    if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) return 1;
    return DefHookProc(code, wParam, lParam, &previousOfSecond);
}

TEST_F(HookTest, NewestHookRunsFirstAndChainsThroughDefHookProc) {
    calls.clear();
    previousOfFirst = SetWindowsHook(WH_MSGFILTER, FirstHook);
    EXPECT_EQ(previousOfFirst, nullptr);
    previousOfSecond = SetWindowsHook(WH_MSGFILTER, SecondHook);
    EXPECT_EQ(previousOfSecond, FirstHook);
    EXPECT_EQ(user::LiveHooks(), 2);

    MSG f1{HWND{}, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
    EXPECT_TRUE(CallMsgFilter(&f1, MSGF_DIALOGBOX));
    EXPECT_EQ(calls, std::vector<std::string>{"second"});

    calls.clear();
    MSG other{HWND{}, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    EXPECT_TRUE(CallMsgFilter(&other, 7)) << "the first hook answers 1 to code 7";
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(seen, &other) << "the hook gets the caller's MSG";

    calls.clear();
    EXPECT_FALSE(CallMsgFilter(&other, MSGF_DIALOGBOX)) << "the end of the chain answers 0";

    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, SecondHook));
    // The hook has already left the chain, so a second removal answers FALSE.
    EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, SecondHook));
    calls.clear();
    CallMsgFilter(&other, MSGF_DIALOGBOX);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, FirstHook));
    EXPECT_EQ(user::LiveHooks(), 0);
    EXPECT_FALSE(CallMsgFilter(&other, MSGF_DIALOGBOX));
}

}  // namespace
}  // namespace win16::test

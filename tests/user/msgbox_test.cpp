// MessageBox: a modal box whose buttons answer Enter and Esc as Windows' do, filtered with
// MSGF_MESSAGEBOX, its text wrapped to a bounded width; and WinHelp's box on a system without
// Help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_session.h"
#include "user/user.h"

using win16::test::HeadlessSession;

namespace {

std::vector<int> filterCodes;
RECT boxRect{};
std::string boxCaption;

LRESULT CALLBACK FilterHook(int code, WPARAM, LPARAM lParam) {
    filterCodes.push_back(code);
    MSG* msg = HookMessage(lParam);
    HWND top = msg->hwnd;
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    if (top) {
        GetWindowRect(top, &boxRect);
        char caption[64] = {};
        GetWindowText(top, caption, sizeof caption);
        boxCaption = caption;
    }
    return 0;
}

struct BoxCase {
    UINT style;
    const char* key;
    int expected;
};

TEST(MessageBox, EnterAndEscapeAnswerAsWindowsDoes) {
    const BoxCase cases[] = {
        {MB_OK, "RETURN", IDOK},
        {MB_OK, "ESCAPE", IDOK},
        {MB_OKCANCEL, "ESCAPE", IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, "RETURN", IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, "RETURN", IDNO},
        {MB_YESNO, "ALT+Y", IDYES},
        {MB_YESNO, "ESCAPE", IDYES},  // Esc does nothing without Cancel: then Enter answers
    };
    for (const BoxCase& c : cases) {
        std::vector<std::string> script = {std::string("key ") + c.key};
        if (c.style == MB_YESNO && std::string(c.key) == "ESCAPE") script.push_back("key RETURN");
        HeadlessSession session({.script = script});
        EXPECT_EQ(MessageBox(nullptr, "Text", "Caption", c.style | MB_ICONEXCLAMATION), c.expected)
            << "style " << c.style << " key " << c.key;
        EXPECT_EQ(win16::user::WindowCounts().live, 0);
    }
}

TEST(MessageBox, FiltersWithMessageBoxCodeAndWrapsLongText) {
    HeadlessSession session({.width = 640, .height = 480, .script = {"key RETURN", "key RETURN"}});
    filterCodes.clear();
    HOOKPROC previous = SetWindowsHook(WH_MSGFILTER, FilterHook);
    (void)previous;
    MessageBox(nullptr, "Short.", nullptr, MB_OK);
    RECT shortBox = boxRect;
    EXPECT_EQ(boxCaption, "Error") << "no caption given";
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "word" + std::to_string(i) + " ";
    MessageBox(nullptr, longText.c_str(), "Long", MB_OK | MB_ICONHAND);
    RECT longBox = boxRect;
    UnhookWindowsHook(WH_MSGFILTER, FilterHook);
    ASSERT_FALSE(filterCodes.empty());
    for (int code : filterCodes) EXPECT_EQ(code, MSGF_MESSAGEBOX);
    int longWidth = longBox.right - longBox.left;
    EXPECT_GT(longWidth, shortBox.right - shortBox.left);
    EXPECT_LE(longWidth, 640 * 5 / 8 + 120) << "the text wraps instead of widening the box";
    EXPECT_GT(longBox.bottom - longBox.top, shortBox.bottom - shortBox.top) << "wrapped lines make it taller";
    EXPECT_NEAR((longBox.left + longBox.right) / 2, 320, 2) << "centred on the screen";
    EXPECT_NEAR((longBox.top + longBox.bottom) / 2, 240, 2);
}

TEST(WinHelp, ShowsItsOwnBoxRecordsTheCallAndQuitsSilently) {
    HeadlessSession session({.script = {"key RETURN"}});
    win16::user::ClearWinHelpCalls();
    filterCodes.clear();
    SetWindowsHook(WH_MSGFILTER, FilterHook);
    EXPECT_TRUE(WinHelp(nullptr, "control.hlp", HELP_CONTEXT, 9000));
    EXPECT_EQ(boxCaption, "Windows Help");
    size_t filtered = filterCodes.size();
    EXPECT_TRUE(WinHelp(nullptr, "control.hlp", HELP_QUIT, 0));
    EXPECT_EQ(filterCodes.size(), filtered) << "HELP_QUIT shows nothing";
    UnhookWindowsHook(WH_MSGFILTER, FilterHook);
    const auto& calls = win16::user::WinHelpCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file, "control.hlp");
    EXPECT_EQ(calls[0].command, HELP_CONTEXT);
    EXPECT_EQ(calls[0].data, 9000u);
    EXPECT_EQ(calls[1].command, HELP_QUIT);
}

}  // namespace

// The list box and the edit as the configuration dialog uses them: the sorted order and the
// error answers of the list messages, keyboard selection with LBN_SELCHANGE, and the delay field
// that takes only the digits that fit while the name field scrolls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "orvanel_ids.h"
#include "support/headless_session.h"
#include "user/dialog_harness.h"

using namespace win16::test;

namespace {

std::vector<std::string> items;
std::vector<LRESULT> answers;
int selChanges = 0;
std::string delay, name;

std::vector<std::string> ListItems(HWND list) {
    std::vector<std::string> out;
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char buf[64];
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), PTR_LPARAM(buf));
        out.push_back(buf);
    }
    return out;
}

BOOL CALLBACK ListProbe(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND list = GetDlgItem(dlg, IDC_BITMAPLIST);
    if (msg == WM_INITDIALOG) {
        for (const char* s : {"zebra.bmp", "Apple.bmp", "mango.BMP", "apple.bmp", "Banana.bmp"})
            answers.push_back(SendMessage(list, LB_ADDSTRING, 0, PTR_LPARAM(s)));
        char buf[64];
        answers.push_back(SendMessage(list, LB_GETTEXT, 9, PTR_LPARAM(buf)));
        answers.push_back(SendMessage(list, LB_DELETESTRING, 7, 0));
        answers.push_back(SendMessage(list, LB_GETCURSEL, 0, 0));
        answers.push_back(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), PTR_LPARAM("MAN")));
        answers.push_back(SendMessage(list, LB_GETTEXTLEN, 4, 0));
        SetFocus(GetDlgItem(dlg, IDC_DELAY));
        return FALSE;
    }
    if (msg == WM_COMMAND && wParam == IDC_BITMAPLIST && HIWORD(lParam) == LBN_SELCHANGE) ++selChanges;
    if (msg == WM_COMMAND && wParam == IDCANCEL) {
        items = ListItems(list);
        answers.push_back(SendMessage(list, LB_GETCURSEL, 0, 0));
        delay = ItemText(dlg, IDC_DELAY);
        name = ItemText(dlg, IDC_BITMAPNAME);
        EndDialog(dlg, 0);
        return TRUE;
    }
    return FALSE;
}

TEST(ListBox, SortsCaseInsensitivelyAndAnswersBadIndexesWithLbErr) {
    // The delay field (13 dialog units wide, no ES_AUTOHSCROLL) takes only the digits that fit;
    // the name field scrolls; Alt+C and Down select the first item with LBN_SELCHANGE.
    HeadlessSession session({.script = {"type 123456", "key ALT+B", "type abcdefghijklmnopqrstuvwxyz",
                                        "key ALT+C", "key DOWN", "key DOWN", "key UP", "key ESCAPE"}});
    items.clear();
    answers.clear();
    selChanges = 0;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(IDD_CONFIGURE), nullptr, ListProbe);
    EXPECT_EQ(items, (std::vector<std::string>{"Apple.bmp", "apple.bmp", "Banana.bmp", "mango.BMP", "zebra.bmp"}));
    const std::vector<LRESULT> expected = {
        0, 0, 1, 1, 2,  // where each LB_ADDSTRING went (an equal name goes after)
        LB_ERR,         // LB_GETTEXT 9
        LB_ERR,         // LB_DELETESTRING 7
        LB_ERR,         // LB_GETCURSEL with none selected
        3,              // LB_FINDSTRING "MAN": a prefix, without regard to case
        9,              // LB_GETTEXTLEN 4 ("zebra.bmp")
        0,              // LB_GETCURSEL after Down, Down, Up
    };
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(selChanges, 3);
    EXPECT_GE(delay.size(), 2u);
    EXPECT_LT(delay.size(), 6u) << "a field without ES_AUTOHSCROLL refuses what does not fit";
    EXPECT_EQ(delay, std::string("123456").substr(0, delay.size()));
    EXPECT_EQ(name, "abcdefghijklmnopqrstuvwxyz");
}

}  // namespace

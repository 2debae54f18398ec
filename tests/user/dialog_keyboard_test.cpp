// The dialog manager's keyboard interface on the program's dialogs: Tab order, mnemonics,
// Enter and Esc, the default-button look, disabled controls, and the notifications the
// change-password dialog's rules depend on (EN_SETFOCUS, EN_CHANGE from typing and from
// SetDlgItemText), checked as message tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include "support/headless_session.h"
#include "user/dialog_harness.h"

using namespace win16::test;
using win16::test::HeadlessSession;

namespace {

struct Snapshot {
    int focus = 0;
    bool okLook = false;
    int lookId = 0;  // the push button showing the default look
    std::string name;
    UINT protectedCheck = 0;
    std::vector<int> commands;  // ids of WM_COMMAND in order (not counting edit notifications)
};
Snapshot snap;

BOOL CALLBACK ConfigureProbe(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    UINT code = GET_WM_COMMAND_CMD(wParam, lParam);
    if (GET_WM_COMMAND_ID(wParam, lParam) == 1003 || GET_WM_COMMAND_ID(wParam, lParam) == 101) return FALSE;
    if (wParam == 1000 && code != LBN_SELCHANGE) return FALSE;
    snap.commands.push_back(wParam);
    snap.protectedCheck = IsDlgButtonChecked(dlg, 108);
    if (wParam == IDOK || wParam == IDCANCEL) {
        snap.focus = FocusId(dlg);
        snap.okLook = HasDefaultLook(dlg, IDOK);
        for (int id : {1001, 1002, 109, IDOK, IDCANCEL, 1008})
            if (HasDefaultLook(dlg, id)) snap.lookId = snap.lookId ? -1 : id;
        snap.name = ItemText(dlg, 1003);
        EndDialog(dlg, static_cast<int>(wParam));
    }
    return TRUE;
}

struct KeyCase {
    const char* what;
    std::vector<std::string> keys;
    int focus;
    int lookId;  // the one push button with the default look
};

class ConfigureKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(ConfigureKeys, MoveTheFocusAsWindowsDoes) {
    const KeyCase& c = GetParam();
    std::vector<std::string> script = c.keys;
    script.push_back("key ESCAPE");
    HeadlessSession session({.script = script});
    snap = {};
    int r = DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(2003), nullptr, ConfigureProbe);
    ASSERT_EQ(r, IDCANCEL) << c.what;
    EXPECT_EQ(snap.focus, c.focus) << c.what;
    EXPECT_EQ(snap.lookId, c.lookId) << c.what << " (-1: more than one button looks default)";
}

INSTANTIATE_TEST_SUITE_P(
    Dialog2003, ConfigureKeys,
    testing::Values(KeyCase{"initial focus", {}, 1003, IDOK}, KeyCase{"tab to a push button", {"key TAB"}, 1001, 1001},
                    KeyCase{"tab skips the labels", {"key TAB", "key TAB", "key TAB"}, 1000, IDOK},
                    KeyCase{"shift+tab wraps", {"key SHIFT+TAB"}, 1008, 1008},
                    KeyCase{"ten tab stops all the way round", std::vector<std::string>(10, "key TAB"), 1003, IDOK},
                    KeyCase{"label mnemonic goes to the list", {"key ALT+C"}, 1000, IDOK},
                    KeyCase{"label mnemonic from a button goes to the edit", {"key TAB", "key ALT+B"}, 1003, IDOK},
                    KeyCase{"check box mnemonic takes the focus", {"key ALT+P"}, 108, IDOK},
                    KeyCase{"push button mnemonic leaves the focus", {"key ALT+E"}, 1003, IDOK}));

TEST(DialogKeyboard, EnterPressesTheDefaultButtonFromTheEdit) {
    HeadlessSession session({.script = {"type abc", "key RETURN"}});
    snap = {};
    EXPECT_EQ(DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(2003), nullptr, ConfigureProbe), IDOK);
    EXPECT_EQ(snap.name, "abc");
    EXPECT_EQ(snap.commands, std::vector<int>{IDOK});
}

TEST(DialogKeyboard, EnterAndSpaceOnAPushButtonPressThatButton) {
    HeadlessSession session({.script = {"key TAB", "key RETURN", "key SPACE", "key ESCAPE"}});
    snap = {};
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(2003), nullptr, ConfigureProbe);
    EXPECT_EQ(snap.commands, (std::vector<int>{1001, 1001, IDCANCEL}));
}

TEST(DialogKeyboard, AutoCheckBoxTogglesItselfAndReports) {
    HeadlessSession session({.script = {"key ALT+P", "key SPACE", "key ESCAPE"}});
    snap = {};
    std::vector<UINT> checks;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(2003), nullptr, ConfigureProbe);
    EXPECT_EQ(snap.commands, (std::vector<int>{108, 108, IDCANCEL}));
    EXPECT_EQ(snap.protectedCheck, 0u) << "checked by Alt+P, unchecked by Space";
}

// ---- The change-password dialog's rules, driven by the edits' notifications ----------------

struct Note {
    int id;
    UINT code;
    bool operator==(const Note& o) const { return id == o.id && code == o.code; }
};
std::ostream& operator<<(std::ostream& os, const Note& n) { return os << "{" << n.id << ", 0x" << std::hex << n.code << std::dec << "}"; }

std::vector<Note> notes;
bool changeMode = false;
struct PasswordSeen {
    bool okEnabled = false;
    bool okLook = false;
    bool cancelLook = false;
    bool newEnabled = false;
    int focus = 0;
    std::string newText;
} pw;

void Observe(HWND dlg) {
    pw.okEnabled = IsWindowEnabled(GetDlgItem(dlg, IDOK));
    pw.okLook = HasDefaultLook(dlg, IDOK);
    pw.cancelLook = HasDefaultLook(dlg, IDCANCEL);
    pw.newEnabled = IsWindowEnabled(GetDlgItem(dlg, 105));
    pw.focus = FocusId(dlg);
    pw.newText = ItemText(dlg, 105);
}

// The rules of the change-password dialog, as the program has them.
BOOL CALLBACK PasswordProbe(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        for (int id : {104, 105, 106}) PostMessage(GetDlgItem(dlg, id), EM_LIMITTEXT, 20, 0);
        if (changeMode) {
            for (int id : {105, 101, 106, 102}) EnableWindow(GetDlgItem(dlg, id), FALSE);
            SetFocus(GetDlgItem(dlg, 104));
        } else {
            EnableWindow(GetDlgItem(dlg, 104), FALSE);
            EnableWindow(GetDlgItem(dlg, 100), FALSE);
            SendMessage(dlg, DM_SETDEFID, 2, 0);
            EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
            SetFocus(GetDlgItem(dlg, 105));
        }
        return FALSE;
    }
    if (msg != WM_COMMAND) return FALSE;
    int id = GET_WM_COMMAND_ID(wParam, lParam);
    if (id >= 104 && id <= 106) notes.push_back({id, GET_WM_COMMAND_CMD(wParam, lParam)});
    char text[21];
    switch (id) {
    case 104: {
        GetDlgItemText(dlg, 104, text, 21);
        for (int c : {105, 106, 101, 102}) EnableWindow(GetDlgItem(dlg, c), text[0] != 0);
        return FALSE;
    }
    case 105:
        GetDlgItemText(dlg, 105, text, 21);
        if (!changeMode) {
            SendMessage(dlg, DM_SETDEFID, text[0] ? 1 : 2, 0);
            EnableWindow(GetDlgItem(dlg, IDOK), text[0] != 0);
        }
        return FALSE;
    case IDOK:
        // A mismatch: the fields are cleared through SetDlgItemText, and the rules run again.
        Observe(dlg);
        notes.push_back({-1, 0});
        SetDlgItemText(dlg, 105, "");
        SetDlgItemText(dlg, 106, "");
        SetFocus(GetDlgItem(dlg, 105));
        return FALSE;
    case IDCANCEL:
        Observe(dlg);
        EndDialog(dlg, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

TEST(ChangePasswordRules, FirstPasswordModeFollowsTheNewField) {
    HeadlessSession session({.script = {"key ESCAPE"}});
    notes.clear();
    changeMode = false;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(2000), nullptr, PasswordProbe);
    // WM_INITDIALOG's SetFocus(105): the edit says so.
    EXPECT_EQ(notes, (std::vector<Note>{
                         {105, EN_SETFOCUS},   // SetFocus(105) in WM_INITDIALOG
                         {105, EN_KILLFOCUS},  // Esc: the dialog's end takes the focus away
                     }));
    EXPECT_EQ(pw.focus, 105);
    EXPECT_FALSE(pw.okEnabled);
    EXPECT_TRUE(pw.cancelLook);
    EXPECT_FALSE(pw.okLook);
}

TEST(ChangePasswordRules, TypingEnablesOkAndClearingDisablesItAgain) {
    HeadlessSession session({.script = {"type ab", "key RETURN", "key ESCAPE"}});
    notes.clear();
    changeMode = false;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(2000), nullptr, PasswordProbe);
    const std::vector<Note> expected = {
        {105, EN_SETFOCUS},                    // SetFocus(105) in WM_INITDIALOG
        {105, EN_UPDATE}, {105, EN_CHANGE},    // 'a'
        {105, EN_UPDATE}, {105, EN_CHANGE},    // 'b'
        {-1, 0},                               // Enter: OK is the default now, and enabled
        {105, EN_UPDATE}, {105, EN_CHANGE},    // SetDlgItemText(105, "")
        {106, EN_UPDATE}, {106, EN_CHANGE},    // SetDlgItemText(106, "")
        {105, EN_KILLFOCUS},                   // Esc: the dialog's end takes the focus away
    };
    EXPECT_EQ(notes, expected);
    // After the clearing the rule of 105 ran again: Cancel is the default, OK is disabled.
    EXPECT_FALSE(pw.okEnabled);
    EXPECT_TRUE(pw.cancelLook);
    EXPECT_EQ(pw.newText, "");
    EXPECT_EQ(pw.focus, 105);
}

TEST(ChangePasswordRules, LimitPostedAtInitTakesEffectBeforeTheFirstKey) {
    HeadlessSession session({.script = {"type abcdefghijklmnopqrstuvwxyz", "key ESCAPE"}});
    notes.clear();
    changeMode = false;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(2000), nullptr, PasswordProbe);
    EXPECT_EQ(pw.newText, "abcdefghijklmnopqrst");
    EXPECT_NE(std::find(notes.begin(), notes.end(), Note{105, EN_MAXTEXT}), notes.end());
}

TEST(ChangePasswordRules, DisabledFieldsTakeNoFocusInChangeMode) {
    // Tab from Old skips the disabled New and Retype; Alt+N names a disabled label: nothing.
    HeadlessSession session({.script = {"key ALT+N", "key TAB", "key ESCAPE"}});
    notes.clear();
    changeMode = true;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(2000), nullptr, PasswordProbe);
    EXPECT_EQ(pw.focus, IDOK);
    EXPECT_FALSE(pw.newEnabled);
    EXPECT_TRUE(pw.okLook);
}

TEST(ChangePasswordRules, TypingTheOldPasswordEnablesTheOthers) {
    HeadlessSession session({.script = {"type x", "key TAB", "key ESCAPE"}});
    notes.clear();
    changeMode = true;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(2000), nullptr, PasswordProbe);
    EXPECT_TRUE(pw.newEnabled);
    EXPECT_EQ(pw.focus, 105);
}

}  // namespace

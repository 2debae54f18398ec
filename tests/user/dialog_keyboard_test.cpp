// The dialog manager's keyboard interface on the program's dialogs: Tab order, mnemonics,
// Enter and Esc, the default-button look, disabled controls, and the notifications the
// change-password dialog's rules depend on (EN_SETFOCUS, EN_CHANGE from typing and from
// SetDlgItemText), checked as message tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "orvanel_ids.h"
#include "support/headless_session.h"
#include "user/dialog_harness.h"

using namespace win16::test;

namespace {

// Plays scripted keys into real modal dialogs and compares what two probing dialog procedures
// recorded. A dialog procedure cannot capture a test's locals, so the results travel through the
// file-level variables snap, notes and pw, and changeMode carries a setting the other way. A test
// resets its record, runs DialogBox until a scripted key ends the dialog, and only then checks.
// The final state has to be copied while the dialog still exists, so the probes do it on IDOK or
// IDCANCEL, before EndDialog.
struct Snapshot {
    int focus = 0;
    bool okLook = false;
    int lookId = 0;  // the push button showing the default look
    std::string name;
    UINT protectedCheck = 0;
    std::vector<int> commands;  // ids of WM_COMMAND in order (not counting edit notifications)
};
Snapshot snap;

// Returning TRUE from WM_INITDIALOG leaves the initial focus to the dialog manager, which the
// "initial focus" case relies on. Buttons other than OK and Cancel are only recorded, so the
// dialog stays open for the next key.
BOOL CALLBACK ConfigureProbe(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    UINT code = GET_WM_COMMAND_CMD(wParam, lParam);
    // Both edits notify about focus and text changes; leaving them out keeps snap.commands down to
    // what the keys pressed or selected.
    if (GET_WM_COMMAND_ID(wParam, lParam) == IDC_BITMAPNAME || GET_WM_COMMAND_ID(wParam, lParam) == IDC_DELAY) return FALSE;
    // Of the list box's notifications only a changed selection counts as a command.
    if (wParam == IDC_BITMAPLIST && code != LBN_SELCHANGE) return FALSE;
    snap.commands.push_back(wParam);
    // Read again at each recorded command, so after the dialog it holds the state at the last one,
    // the closing OK or Cancel.
    snap.protectedCheck = IsDlgButtonChecked(dlg, IDC_PROTECTED);
    if (wParam == IDOK || wParam == IDCANCEL) {
        snap.focus = FocusId(dlg);
        snap.okLook = HasDefaultLook(dlg, IDOK);
        // lookId starts at 0, takes the id of the first default-looking button and falls to -1 at
        // a second one. With Add and OK both marked it goes 0, IDC_ADDBITMAP, -1, and a third
        // would leave it at -1.
        for (int id : {IDC_ADDBITMAP, IDC_REMOVEBITMAP, IDC_SETPASSWORD, IDOK, IDCANCEL, IDC_NOTES})
            if (HasDefaultLook(dlg, id)) snap.lookId = snap.lookId ? -1 : id;
        snap.name = ItemText(dlg, IDC_BITMAPNAME);
        // The id as the result lets a test tell whether OK or Cancel closed the dialog.
        EndDialog(dlg, static_cast<int>(wParam));
    }
    return TRUE;
}

// One row of the key table: the keys without the closing Esc, and the focus and default look
// expected at the moment Esc arrives.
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
    // Esc comes as IDCANCEL without moving the focus, so the probe sees the state the case's keys
    // left behind.
    script.push_back("key ESCAPE");
    HeadlessSession session({.script = script});
    snap = {};
    int r = DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(IDD_CONFIGURE), nullptr, ConfigureProbe);
    // With any other result the snapshot does not describe the state at Esc, so the comparisons
    // below would mean nothing.
    ASSERT_EQ(r, IDCANCEL) << c.what;
    EXPECT_EQ(snap.focus, c.focus) << c.what;
    EXPECT_EQ(snap.lookId, c.lookId) << c.what << " (-1: more than one button looks default)";
}

// The second id in a row follows one rule: a push button with the focus takes the default look,
// and with the focus on an edit, the list or the check box it returns to OK. Ten Tabs ending where
// they began fix the number of tab stops, and Shift+Tab from the first one must land on the last,
// IDC_NOTES. A label cannot take the focus, so its mnemonic goes to the control after it.
INSTANTIATE_TEST_SUITE_P(
    Dialog2003, ConfigureKeys,
    testing::Values(KeyCase{"initial focus", {}, IDC_BITMAPNAME, IDOK}, KeyCase{"tab to a push button", {"key TAB"}, IDC_ADDBITMAP, IDC_ADDBITMAP},
                    KeyCase{"tab skips the labels", {"key TAB", "key TAB", "key TAB"}, IDC_BITMAPLIST, IDOK},
                    KeyCase{"shift+tab wraps", {"key SHIFT+TAB"}, IDC_NOTES, IDC_NOTES},
                    KeyCase{"ten tab stops all the way round", std::vector<std::string>(10, "key TAB"), IDC_BITMAPNAME, IDOK},
                    KeyCase{"label mnemonic goes to the list", {"key ALT+C"}, IDC_BITMAPLIST, IDOK},
                    KeyCase{"label mnemonic from a button goes to the edit", {"key TAB", "key ALT+B"}, IDC_BITMAPNAME, IDOK},
                    KeyCase{"check box mnemonic takes the focus", {"key ALT+P"}, IDC_PROTECTED, IDOK},
                    KeyCase{"push button mnemonic leaves the focus", {"key ALT+E"}, IDC_BITMAPNAME, IDOK}));

// The focus is in an edit, which leaves Enter to the dialog manager; that reports the default
// button as a WM_COMMAND.
TEST(DialogKeyboard, EnterPressesTheDefaultButtonFromTheEdit) {
    HeadlessSession session({.script = {"type abc", "key RETURN"}});
    snap = {};
    EXPECT_EQ(DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(IDD_CONFIGURE), nullptr, ConfigureProbe), IDOK);
    EXPECT_EQ(snap.name, "abc");
    // Exactly one entry: typing adds none, since the probe leaves the edits out, and Enter must
    // not be reported twice.
    EXPECT_EQ(snap.commands, std::vector<int>{IDOK});
}

// Enter goes to the button with the focus, not to OK. The probe leaves the dialog open after Add,
// so Space reaches the same button and gives the second IDC_ADDBITMAP.
TEST(DialogKeyboard, EnterAndSpaceOnAPushButtonPressThatButton) {
    HeadlessSession session({.script = {"key TAB", "key RETURN", "key SPACE", "key ESCAPE"}});
    snap = {};
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(IDD_CONFIGURE), nullptr, ConfigureProbe);
    EXPECT_EQ(snap.commands, (std::vector<int>{IDC_ADDBITMAP, IDC_ADDBITMAP, IDCANCEL}));
}

// Alt+P moves the focus to the check box and toggles it in one step, which is why the following
// Space reaches it. Two toggles bring it back to unchecked, and each one sends its own WM_COMMAND.
TEST(DialogKeyboard, AutoCheckBoxTogglesItselfAndReports) {
    HeadlessSession session({.script = {"key ALT+P", "key SPACE", "key ESCAPE"}});
    snap = {};
    std::vector<UINT> checks;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(IDD_CONFIGURE), nullptr, ConfigureProbe);
    EXPECT_EQ(snap.commands, (std::vector<int>{IDC_PROTECTED, IDC_PROTECTED, IDCANCEL}));
    EXPECT_EQ(snap.protectedCheck, 0u) << "checked by Alt+P, unchecked by Space";
}

// ---- The change-password dialog's rules, driven by the edits' notifications ----------------

struct Note {
    // A control id, or -1 for the marker that PasswordProbe adds when OK is pressed.
    int id;
    UINT code;
    bool operator==(const Note& o) const { return id == o.id && code == o.code; }
};
// Lets gtest print readable lists when notes differ. The stream is set back to decimal so that the
// next id is not printed in hex.
std::ostream& operator<<(std::ostream& os, const Note& n) { return os << "{" << n.id << ", 0x" << std::hex << n.code << std::dec << "}"; }

std::vector<Note> notes;
// Read in WM_INITDIALOG, so a test sets it before it calls DialogBox.
bool changeMode = false;
struct PasswordSeen {
    bool okEnabled = false;
    bool okLook = false;
    bool cancelLook = false;
    bool newEnabled = false;
    int focus = 0;
    std::string newText;
} pw;

// Overwrites the whole record, so the last call counts: in a run with both Enter and Esc the tests
// see the state at Esc.
void Observe(HWND dlg) {
    pw.okEnabled = IsWindowEnabled(GetDlgItem(dlg, IDOK));
    pw.okLook = HasDefaultLook(dlg, IDOK);
    pw.cancelLook = HasDefaultLook(dlg, IDCANCEL);
    pw.newEnabled = IsWindowEnabled(GetDlgItem(dlg, IDC_NEWPASSWORD));
    pw.focus = FocusId(dlg);
    pw.newText = ItemText(dlg, IDC_NEWPASSWORD);
}

// The rules of the change-password dialog, as the program has them.
BOOL CALLBACK PasswordProbe(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // Posted, not sent: the limit arrives only when the message loop runs. Twenty characters
        // and the terminator fill the text[21] used below.
        for (int id : {IDC_OLDPASSWORD, IDC_NEWPASSWORD, IDC_RETYPEPASSWORD}) PostMessage(GetDlgItem(dlg, id), EM_LIMITTEXT, 20, 0);
        if (changeMode) {
            for (int id : {IDC_NEWPASSWORD, IDC_NEWLABEL, IDC_RETYPEPASSWORD, IDC_RETYPELABEL}) EnableWindow(GetDlgItem(dlg, id), FALSE);
            SetFocus(GetDlgItem(dlg, IDC_OLDPASSWORD));
        } else {
            EnableWindow(GetDlgItem(dlg, IDC_OLDPASSWORD), FALSE);
            EnableWindow(GetDlgItem(dlg, IDC_OLDLABEL), FALSE);
            // Cancel becomes the default while OK is disabled, so Enter on the empty field does
            // not aim at a disabled button.
            SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
            EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
            SetFocus(GetDlgItem(dlg, IDC_NEWPASSWORD));
        }
        // FALSE keeps the focus set above; TRUE would let the dialog manager place it itself.
        return FALSE;
    }
    if (msg != WM_COMMAND) return FALSE;
    int id = GET_WM_COMMAND_ID(wParam, lParam);
    // The range test needs the three edit ids to be consecutive; labels and buttons fall outside
    // it.
    if (id >= IDC_OLDPASSWORD && id <= IDC_RETYPEPASSWORD) notes.push_back({id, GET_WM_COMMAND_CMD(wParam, lParam)});
    char text[21];
    switch (id) {
    // Runs on every notification from the old-password field, not just EN_CHANGE. It derives the
    // state from the text each time, so repeating it changes nothing.
    case IDC_OLDPASSWORD: {
        GetDlgItemText(dlg, IDC_OLDPASSWORD, text, 21);
        for (int c : {IDC_NEWPASSWORD, IDC_RETYPEPASSWORD, IDC_NEWLABEL, IDC_RETYPELABEL}) EnableWindow(GetDlgItem(dlg, c), text[0] != 0);
        return FALSE;
    }
    case IDC_NEWPASSWORD:
        GetDlgItemText(dlg, IDC_NEWPASSWORD, text, 21);
        // In change mode OK stays enabled and default whatever the new field holds.
        if (!changeMode) {
            SendMessage(dlg, DM_SETDEFID, text[0] ? IDOK : IDCANCEL, 0);
            EnableWindow(GetDlgItem(dlg, IDOK), text[0] != 0);
        }
        return FALSE;
    case IDOK:
        // A mismatch: the fields are cleared through SetDlgItemText, and the rules run again.
        Observe(dlg);
        // Separates the notifications before Enter from those the clearing causes.
        notes.push_back({-1, 0});
        // The edit notifies its parent before SetDlgItemText returns, so this procedure is entered
        // again from here and the IDC_NEWPASSWORD case disables OK and makes Cancel the default.
        SetDlgItemText(dlg, IDC_NEWPASSWORD, "");
        SetDlgItemText(dlg, IDC_RETYPEPASSWORD, "");
        SetFocus(GetDlgItem(dlg, IDC_NEWPASSWORD));
        return FALSE;
    case IDCANCEL:
        // Has to come before EndDialog, because closing the dialog takes the focus away.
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
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(IDD_CHANGEPASSWORD), nullptr, PasswordProbe);
    // WM_INITDIALOG's SetFocus(IDC_NEWPASSWORD): the edit says so.
    EXPECT_EQ(notes, (std::vector<Note>{
                         {IDC_NEWPASSWORD, EN_SETFOCUS},   // SetFocus(IDC_NEWPASSWORD) in WM_INITDIALOG
                         {IDC_NEWPASSWORD, EN_KILLFOCUS},  // Esc: the dialog's end takes the focus away
                     }));
    // The old-password field is disabled in this mode, and the focus set during WM_INITDIALOG has
    // held.
    EXPECT_EQ(pw.focus, IDC_NEWPASSWORD);
    EXPECT_FALSE(pw.okEnabled);
    EXPECT_TRUE(pw.cancelLook);
    EXPECT_FALSE(pw.okLook);
}

// The first letter makes OK the enabled default, so Enter arrives as IDOK; the probe then clears
// both fields and keeps the dialog open for Esc. The focus was already in the new field, so
// setting it there again adds no EN_SETFOCUS to the expected list.
TEST(ChangePasswordRules, TypingEnablesOkAndClearingDisablesItAgain) {
    HeadlessSession session({.script = {"type ab", "key RETURN", "key ESCAPE"}});
    notes.clear();
    changeMode = false;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(IDD_CHANGEPASSWORD), nullptr, PasswordProbe);
    const std::vector<Note> expected = {
        {IDC_NEWPASSWORD, EN_SETFOCUS},                    // SetFocus(IDC_NEWPASSWORD) in WM_INITDIALOG
        {IDC_NEWPASSWORD, EN_UPDATE}, {IDC_NEWPASSWORD, EN_CHANGE},    // 'a'
        {IDC_NEWPASSWORD, EN_UPDATE}, {IDC_NEWPASSWORD, EN_CHANGE},    // 'b'
        {-1, 0},                               // Enter: OK is the default now, and enabled
        {IDC_NEWPASSWORD, EN_UPDATE}, {IDC_NEWPASSWORD, EN_CHANGE},    // SetDlgItemText(IDC_NEWPASSWORD, "")
        {IDC_RETYPEPASSWORD, EN_UPDATE}, {IDC_RETYPEPASSWORD, EN_CHANGE},    // SetDlgItemText(IDC_RETYPEPASSWORD, "")
        {IDC_NEWPASSWORD, EN_KILLFOCUS},                   // Esc: the dialog's end takes the focus away
    };
    EXPECT_EQ(notes, expected);
    // After the clearing the rule of IDC_NEWPASSWORD ran again: Cancel is the default, OK is disabled.
    EXPECT_FALSE(pw.okEnabled);
    // These values come from the Observe at Esc, which replaced the one made at Enter.
    EXPECT_TRUE(pw.cancelLook);
    EXPECT_EQ(pw.newText, "");
    EXPECT_EQ(pw.focus, IDC_NEWPASSWORD);
}

// Of the 26 letters the first 20, a to t, remain. If the posted EM_LIMITTEXT were handled after
// the keys, all 26 would be there.
TEST(ChangePasswordRules, LimitPostedAtInitTakesEffectBeforeTheFirstKey) {
    HeadlessSession session({.script = {"type abcdefghijklmnopqrstuvwxyz", "key ESCAPE"}});
    notes.clear();
    changeMode = false;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(IDD_CHANGEPASSWORD), nullptr, PasswordProbe);
    EXPECT_EQ(pw.newText, "abcdefghijklmnopqrst");
    // Only the presence of EN_MAXTEXT is checked, not how often the edit sends it.
    EXPECT_NE(std::find(notes.begin(), notes.end(), Note{IDC_NEWPASSWORD, EN_MAXTEXT}), notes.end());
}

TEST(ChangePasswordRules, DisabledFieldsTakeNoFocusInChangeMode) {
    // Tab from Old skips the disabled New and Retype; Alt+N names a disabled label: nothing.
    HeadlessSession session({.script = {"key ALT+N", "key TAB", "key ESCAPE"}});
    notes.clear();
    changeMode = true;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(IDD_CHANGEPASSWORD), nullptr, PasswordProbe);
    // OK is the next enabled tab stop after the old-password field.
    EXPECT_EQ(pw.focus, IDOK);
    EXPECT_FALSE(pw.newEnabled);
    EXPECT_TRUE(pw.okLook);
}

// Typing x makes the probe enable the new field before Tab is handled, so Tab stops there; with
// the old field empty, as in the test above, it goes on to OK.
TEST(ChangePasswordRules, TypingTheOldPasswordEnablesTheOthers) {
    HeadlessSession session({.script = {"type x", "key TAB", "key ESCAPE"}});
    notes.clear();
    changeMode = true;
    DialogBox(win16::kernel::ModuleInstance(), MAKEINTRESOURCE(IDD_CHANGEPASSWORD), nullptr, PasswordProbe);
    EXPECT_TRUE(pw.newEnabled);
    EXPECT_EQ(pw.focus, IDC_NEWPASSWORD);
}

}  // namespace

// The change-password dialog, opened from the configuration dialog's Set Password button and
// driven by typing and keys; the password reaches "control.ini" encoded, at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_scenario.h"

namespace {

using namespace win16::test;

// The whole text of the message box, compared with == against one control's text, so the blank
// line inside it counts as much as the words.
const char kMismatch[] = "The values for New Password and Retype New Password do not match.\n\nTry again.";
const char kWrongOld[] =
    "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then try again.";

// Each test writes "control.ini", passes one complete script to Run, and only then reads the
// dumps. Nothing can be checked while the program runs, so a state that matters needs its own
// DumpStep at that point in the script.
class ChangePassword : public ConfigureRun {
protected:
    // The first call runs the program twice to find the controls, and later calls reuse the
    // result. A fatal failure here skips the test body, which would otherwise get "wait 0" in
    // place of its clicks on the change-password dialog.
    void SetUp() override { ASSERT_FALSE(ControlLayout().change.empty()); }
    // Reads the file afresh. A missing key gives "<missing>" and a key without a value gives "",
    // so a test can tell a password never set from one that was cleared.
    std::string StoredPassword() {
        return IniValue(ParseIni(win_.Read("control.ini"))["ScreenSaver"], "Password");
    }
    // The change-password dialog itself: the "Change Password" window that holds the Old field
    // (its message boxes have the same caption).
    const DumpedWindow* Field(const Dump& d, int id) {
        // The dump is a flat list: a window of depth 0 is followed by its descendants, up to the
        // next window of depth 0. The result points into `d`, so the Dump has to outlive it.
        for (size_t i = 0; i < d.windows.size(); ++i) {
            if (d.windows[i].depth != 0 || d.windows[i].Text() != kChangeCaption) continue;
            // The control and the proof that this is the right window are gathered in the same
            // pass, because the wanted id may stand before or after the Old field. The answer is
            // given only once the whole window has been seen.
            const DumpedWindow* found = nullptr;
            bool isDialog = false;
            for (size_t j = i + 1; j < d.windows.size() && d.windows[j].depth > 0; ++j) {
                if (d.windows[j].Id() == IDC_OLDPASSWORD) isDialog = true;
                if (d.windows[j].Id() == id) found = &d.windows[j];
            }
            if (isDialog) return found;
        }
        // The failure is recorded without ending the test, and an empty static window is returned
        // so that the caller's `->` still has an object to work on.
        ADD_FAILURE() << "no control " << id << " of the change-password dialog in\n" << d.raw;
        static DumpedWindow none;
        return &none;
    }
    // Unlike Field, this records no failure when the dialog is absent, so tests use it to check
    // that the dialog has closed. It expects the Old field exactly two entries after the dialog:
    // with the dialog at index 3, the field must be at index 5. Reordering the controls would
    // break this while Field still worked.
    const DumpedWindow* Dialog(const Dump& d) {
        for (size_t i = 0; i < d.windows.size(); ++i)
            if (d.windows[i].depth == 0 && d.windows[i].Text() == kChangeCaption && i + 2 < d.windows.size() &&
                d.windows[i + 2].Id() == IDC_OLDPASSWORD)
                return &d.windows[i];
        return nullptr;
    }
};

TEST_F(ChangePassword, FirstPasswordNeedsNewTypedTwice) {
    // There is no [ScreenSaver] section, so no password is set yet. PWProtected=1 is needed for
    // Set Password to be enabled when ALT+S is pressed.
    const std::string before = "[ScreenSaver.ORVANEL]\r\nPWProtected=1\r\n";
    win_.Write("control.ini", before);
    // Old is disabled, so the first typing lands in New. Three BACKs undo the three letters. After
    // the abc/abd attempt one RETURN presses OK and the next closes the message, and the last
    // attempt types straight into the emptied fields.
    RunResult r = Run({"key ALT+S", DumpStep("open.txt"), "shot " + (win_ / "change.png"),
                       "type abc", DumpStep("typed.txt"), "key BACK", "key BACK", "key BACK", DumpStep("emptied.txt"),
                       "type abc", "key TAB", "type abd", "key RETURN", DumpStep("mismatch.txt"), "key RETURN",
                       DumpStep("cleared.txt"), "type abc", "key TAB", "type ABC", "key RETURN",
                       DumpStep("closed.txt"), ClickConfigure(IDCANCEL)});
    EXPECT_EQ(r.exitCode, 1) << r.err;

    Dump open = DumpOf("open.txt");
    ASSERT_TRUE(Dialog(open)) << open.raw;
    EXPECT_FALSE(Field(open, IDC_OLDPASSWORD)->Enabled());
    EXPECT_FALSE(Field(open, IDC_OLDLABEL)->Enabled());
    EXPECT_TRUE(Field(open, IDC_NEWPASSWORD)->Enabled());
    EXPECT_TRUE(Field(open, IDC_NEWPASSWORD)->Focused());
    EXPECT_FALSE(Field(open, IDOK)->Enabled());
    // "defid" is the id of the dialog's default button as text: "1" is IDOK and "2" is IDCANCEL.
    EXPECT_EQ(Dialog(open)->Field("defid"), "2") << "Cancel is the default while New is empty";

    Dump typed = DumpOf("typed.txt");
    EXPECT_EQ(Field(typed, IDC_NEWPASSWORD)->Text(), "***") << "masked";
    EXPECT_TRUE(Field(typed, IDOK)->Enabled());
    EXPECT_EQ(Dialog(typed)->Field("defid"), "1");

    Dump emptied = DumpOf("emptied.txt");
    EXPECT_FALSE(Field(emptied, IDOK)->Enabled());
    EXPECT_EQ(Dialog(emptied)->Field("defid"), "2");

    std::string caption;
    EXPECT_TRUE(WindowHoldingText(DumpOf("mismatch.txt"), kMismatch, &caption)) << DumpOf("mismatch.txt").raw;
    EXPECT_EQ(caption, kChangeCaption);

    Dump cleared = DumpOf("cleared.txt");
    EXPECT_EQ(Field(cleared, IDC_NEWPASSWORD)->Text(), "");
    EXPECT_EQ(Field(cleared, IDC_RETYPEPASSWORD)->Text(), "");
    EXPECT_TRUE(Field(cleared, IDC_NEWPASSWORD)->Focused());
    EXPECT_FALSE(Field(cleared, IDOK)->Enabled()) << "the emptied New field disables OK again";
    EXPECT_EQ(Dialog(cleared)->Field("defid"), "2");

    Dump closed = DumpOf("closed.txt");
    EXPECT_FALSE(Dialog(closed)) << "New and Retype differing only in case are accepted";
    ASSERT_TRUE(closed.Control(kConfigureCaption, IDOK));
    EXPECT_TRUE(closed.Control(kConfigureCaption, IDOK)->Focused()) << "the focus goes to OK afterwards";

    // Cancel in the configuration dialog keeps the password and writes nothing else.
    EXPECT_EQ(StoredPassword(), "kiC") << win_.Read("control.ini");
    // The whole section is compared, so a Speed or BITMAP key written by the cancelled dialog
    // would show up as an extra entry.
    IniSection own = ParseIni(win_.Read("control.ini"))["ScreenSaver.ORVANEL"];
    EXPECT_EQ(own, (IniSection{{"PWProtected", "1"}}));

    // The saver reads the same file: a key brings its prompt, and the password set here ends it.
    RunResult saver = RunOrvanel({"/s"}, win_.Path(), {"key SPACE", DumpStep("prompt.txt"), "type aBc", "key RETURN"});
    EXPECT_EQ(saver.exitCode, 0) << saver.err;
    // Exit code 0 alone would not show that a password was asked for, since the key itself might
    // have ended the saver.
    EXPECT_NE(win_.Read("prompt.txt").find("text=\"Orvanel\""), std::string::npos) << "the prompt was up";
}

TEST_F(ChangePassword, CancelWritesNothing) {
    const std::string before = "[ScreenSaver.ORVANEL]\r\nPWProtected=1\r\n";
    win_.Write("control.ini", before);
    // New and Retype agree, so OK would have accepted them, and only Cancel keeps the file
    // unchanged.
    RunResult r = Run({"key ALT+S", "type abc", "key TAB", "type abc",
                       ClickChange(IDCANCEL), DumpStep("back.txt"), ClickConfigure(IDCANCEL)});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_FALSE(Dialog(DumpOf("back.txt")));
    EXPECT_EQ(win_.Read("control.ini"), before);
}

TEST_F(ChangePassword, WrongOldPasswordClearsAllThree) {
    win_.Write("control.ini", "[ScreenSaver]\r\nPassword=kiC\r\n[ScreenSaver.ORVANEL]\r\nPWProtected=1\r\n");
    // Text in Old is what enables New, so "type xyz" has to come before the TAB that moves there.
    RunResult r = Run({"key ALT+S", DumpStep("open.txt"), "type xyz", DumpStep("typed.txt"),
                       "key TAB", "type new", "key TAB", "type new", "key RETURN", DumpStep("wrong.txt"),
                       "key RETURN", DumpStep("cleared.txt"), ClickChange(IDCANCEL), ClickConfigure(IDOK)});
    EXPECT_EQ(r.exitCode, 1) << r.err;

    Dump open = DumpOf("open.txt");
    EXPECT_TRUE(Field(open, IDC_OLDPASSWORD)->Enabled());
    EXPECT_TRUE(Field(open, IDC_OLDPASSWORD)->Focused());
    for (int id : {IDC_NEWPASSWORD, IDC_RETYPEPASSWORD, IDC_NEWLABEL, IDC_RETYPELABEL})
        EXPECT_FALSE(Field(open, id)->Enabled()) << "control " << id;
    EXPECT_TRUE(Field(open, IDOK)->Enabled()) << "OK is never disabled when changing a password";
    EXPECT_EQ(Dialog(open)->Field("defid"), "1");

    Dump typed = DumpOf("typed.txt");
    for (int id : {IDC_NEWPASSWORD, IDC_RETYPEPASSWORD, IDC_NEWLABEL, IDC_RETYPELABEL})
        EXPECT_TRUE(Field(typed, id)->Enabled()) << "control " << id;

    std::string caption;
    Dump wrong = DumpOf("wrong.txt");
    EXPECT_TRUE(WindowHoldingText(wrong, kWrongOld, &caption)) << wrong.raw;
    EXPECT_EQ(caption, kChangeCaption);
    EXPECT_FALSE(WindowHoldingText(wrong, kMismatch)) << "the old password is checked first";

    Dump cleared = DumpOf("cleared.txt");
    for (int id : {IDC_OLDPASSWORD, IDC_NEWPASSWORD, IDC_RETYPEPASSWORD}) EXPECT_EQ(Field(cleared, id)->Text(), "") << "control " << id;
    EXPECT_TRUE(Field(cleared, IDC_OLDPASSWORD)->Focused());
    EXPECT_FALSE(Field(cleared, IDC_NEWPASSWORD)->Enabled()) << "the emptied Old field disables New again";
    EXPECT_EQ(StoredPassword(), "kiC");
}

TEST_F(ChangePassword, RightOldPasswordWithEmptyNewClearsThePassword) {
    win_.Write("control.ini", "[ScreenSaver]\r\nPassword=kiC\r\n[ScreenSaver.ORVANEL]\r\nPWProtected=1\r\n");
    // New and Retype stay empty. With the right old password that is a valid change, and it
    // removes the password.
    RunResult r = Run({"key ALT+S", "type ABC", "key RETURN", DumpStep("closed.txt"),
                       ClickConfigure(IDCANCEL)});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_FALSE(Dialog(DumpOf("closed.txt"))) << DumpOf("closed.txt").raw;
    auto section = ParseIni(win_.Read("control.ini"))["ScreenSaver"];
    EXPECT_EQ(IniValue(section, "Password"), "") << "present with an empty value: " << win_.Read("control.ini");
}

TEST_F(ChangePassword, EmptyOldPasswordIsWrong) {
    win_.Write("control.ini", "[ScreenSaver]\r\nPassword=kiC\r\n[ScreenSaver.ORVANEL]\r\nPWProtected=1\r\n");
    // OK is enabled although Old is empty, so the first RETURN reaches the password check. The
    // second closes only the message, and the dialog under it still has to be cancelled before the
    // configuration dialog can be clicked.
    RunResult r = Run({"key ALT+S", "key RETURN", DumpStep("wrong.txt"), "key RETURN",
                       ClickChange(IDCANCEL), ClickConfigure(IDCANCEL)});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(WindowHoldingText(DumpOf("wrong.txt"), kWrongOld)) << DumpOf("wrong.txt").raw;
    EXPECT_EQ(StoredPassword(), "kiC");
}

TEST_F(ChangePassword, FieldsTakeTwentyCharacters) {
    win_.Write("control.ini", "[ScreenSaver.ORVANEL]\r\nPWProtected=1\r\n");
    // 25 letters go into New and the first 20 of them into Retype. If New kept a 21st letter, the
    // two would differ and no password would be stored.
    RunResult r = Run({"key ALT+S", "type abcdefghijklmnopqrstuvwxy", "key TAB",
                       "type abcdefghijklmnopqrst", DumpStep("long.txt"), "key RETURN", ClickConfigure(IDCANCEL)});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(Field(DumpOf("long.txt"), IDC_NEWPASSWORD)->Text(), std::string(20, '*'));
    // Both fields hold the same 20 characters, so the change succeeds with a 20-character password.
    EXPECT_EQ(StoredPassword().size(), 20u) << win_.Read("control.ini");
}

}  // namespace

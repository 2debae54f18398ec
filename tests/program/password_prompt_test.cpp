// The password prompt before the saver closes: right and wrong passwords, the notice, Cancel, the
// commands it swallows, its place on the screen and the slideshow going on behind it; end to end
// with the real executable, and the dialog procedures' answers in-process.
#include <gtest/gtest.h>

#include <cstdio>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "orvanel_ids.h"
#include "password/password.h"
#include "program/saver_fixtures.h"
#include "support/program_start.h"
#include "support/run_orvanel.h"
#include "support/window_dump.h"

using namespace win16::test;

namespace {

// The settings that most runs here start from. Stored kiC is what a typed abc matches, so tests
// that need a refusal type something else, such as abd.
const char kPrompted[] = "[ScreenSaver.ORVANEL]\nSpeed=10\nPWProtected=1\nBITMAP1=\n[ScreenSaver]\nPassword=kiC\n";

TEST(PasswordPromptRun, TheRightPasswordInAnyLetterCaseEndsTheSaver) {
    for (const char* typed : {"abc", "ABC", "aBc"}) {
        SCOPED_TRACE(typed);
        TempDir win;
        win.Write("control.ini", kPrompted);
        // The dump comes between the key that opens the prompt and the typing. Without it, a saver
        // that closed on the key alone would also exit with 0 and pass.
        RunResult r = RunOrvanel({"/s"}, win.Path(),
                                 {"wait 100", "key SPACE", "dump " + (win / "d.txt"), std::string("type ") + typed,
                                  "key RETURN"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<DumpedWindow> d = ParseDump(win.Read("d.txt")).Dialogs();
        ASSERT_EQ(d.size(), 1u) << "the prompt was up";
        EXPECT_EQ(d[0].Text(), "Orvanel");
    }
}

TEST(PasswordPromptRun, OpensCentredOnTheScreenWithAnEmptyFieldAndTheExclamationIcon) {
    // The odd size 1023 x 767 checks that the halves are rounded down: the centre is then (511,
    // 383).
    for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1023, 767}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TempDir win;
        win.Write("control.ini", kPrompted);
        win16::test::RunOptions o;
        o.args = {"/s"};
        o.windowsDir = win.Path();
        o.width = w;
        o.height = h;
        o.script = {"key SPACE", "dump " + (win / "d.txt"), "shot " + (win / "s.png"), "key ESCAPE"};
        RunResult r = RunOrvanel(o);
        // 124 is the exit code when the script is used up with the saver still running; 0 would
        // mean that Escape had ended it.
        EXPECT_EQ(r.exitCode, 124) << "Cancel leaves the saver running";
        Dump all = ParseDump(win.Read("d.txt"));
        std::vector<DumpedWindow> d = all.Dialogs();
        ASSERT_EQ(d.size(), 1u);
        DumpedWindow::Rect box = d[0].Bounds();
        int width = box.right - box.left, height = box.bottom - box.top;
        // Screen and box are halved separately, and each half drops its remainder. On a 640 screen
        // a box 301 wide would start at 320 - 150 = 170, where (640 - 301) / 2 would give 169.
        EXPECT_EQ(box.left, w / 2 - width / 2);
        EXPECT_EQ(box.top, h / 2 - height / 2);
        const DumpedWindow* edit = all.Control(d[0], IDC_PASSWORD);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->Text(), "");
        // The icon control shows something: the system's exclamation icon.
        const DumpedWindow* icon = all.Control(d[0], IDC_NOTICEICON);
        ASSERT_NE(icon, nullptr);
        std::optional<win16::gdi::Surface> shot = win16::test::ReadPng(win / "s.png");
        ASSERT_TRUE(shot.has_value());
        // A control with nothing but its background would give one colour, so two or more mean
        // that something is drawn. Which icon it is gets checked in-process, by its handle.
        std::set<uint32_t> colours;
        DumpedWindow::Rect iconBox = icon->Bounds();
        for (int y = iconBox.top; y < iconBox.bottom; ++y)
            for (int x = iconBox.left; x < iconBox.right; ++x) colours.insert(shot->Row(y)[x]);
        EXPECT_GT(colours.size(), 1u) << "an icon is drawn in the icon control";
    }
}

TEST(PasswordPromptRun, AWrongPasswordShowsTheNoticeThenBothCloseAndTheSaverRunsOn) {
    TempDir win;
    win.Write("control.ini", kPrompted);
    // The first RETURN submits abd and brings the notice, the second dismisses it. The later SPACE
    // has to open a new prompt, because only abc typed there can end the run with 0.
    RunResult r = RunOrvanel({"/s"}, win.Path(),
                             {"key SPACE", "type abd", "key RETURN", "dump " + (win / "notice.txt"), "key RETURN",
                              "dump " + (win / "after.txt"), "wait 1000", "key SPACE", "dump " + (win / "again.txt"),
                              "type abc", "key RETURN"});
    EXPECT_EQ(r.exitCode, 0) << "the second prompt took the right password: " << r.err;

    Dump notice = ParseDump(win.Read("notice.txt"));
    std::vector<DumpedWindow> d = notice.Dialogs();
    ASSERT_EQ(d.size(), 2u) << "the notice over the prompt";
    EXPECT_EQ(d[0].Text(), "Orvanel");
    // The dump lists the notice before the prompt, so d[0] is the notice and its owner must be
    // d[1].
    EXPECT_EQ(d[0].Owner(), d[1].Hwnd()) << "owned by the prompt";
    const DumpedWindow* text = notice.Control(d[0], IDC_STATIC);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "Incorrect password;\n\nCheck your screen saver password and try again.");

    EXPECT_TRUE(ParseDump(win.Read("after.txt")).Dialogs().empty()) << "both closed";
    EXPECT_NE(win.Read("notice.txt").find(" staleGdi=0 "), std::string::npos) << "no dead GDI handle used";

    Dump again = ParseDump(win.Read("again.txt"));
    ASSERT_EQ(again.Dialogs().size(), 1u);
    const DumpedWindow* edit = again.Control(again.Dialogs()[0], IDC_PASSWORD);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), "") << "a fresh, empty prompt";
}

TEST(PasswordPromptRun, CancelAndTheSwallowedCommands) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;  // run with the prompt up
        bool promptStays;
    };
    // In the Cancel button case, two Tabs move the focus from the field to the button and Space
    // presses it.
    const Case cases[] = {
        {"Escape cancels", {"key ESCAPE"}, false},
        {"the Cancel button", {"key TAB", "key TAB", "key SPACE"}, false},
        {"Alt+F4 does nothing", {"key ALT+F4"}, true},
        {"Ctrl+Esc does nothing", {"key CTRL+ESCAPE"}, true},
        {"Alt+Tab does nothing", {"key ALT+TAB"}, true},
        {"F1 does nothing", {"key F1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir win;
        win.Write("control.ini", kPrompted);
        // The first key opens the prompt and the dump comes last, so it shows what the case's own
        // steps left on the screen.
        std::vector<std::string> script = {"key SPACE"};
        script.insert(script.end(), c.steps.begin(), c.steps.end());
        script.push_back("dump " + (win / "d.txt"));
        RunResult r = RunOrvanel({"/s"}, win.Path(), script);
        // A cancelled prompt and an ignored command both leave the saver running, so the exit code
        // is the same for all cases. Only the number of dialogs in the dump tells them apart.
        EXPECT_EQ(r.exitCode, 124) << "the saver still runs: " << r.err;
        EXPECT_EQ(ParseDump(win.Read("d.txt")).Dialogs().size(), c.promptStays ? 1u : 0u);
    }
}

TEST(PasswordPromptRun, TheFieldTakesTwentyCharactersMasked) {
    TempDir win;
    win.Write("control.ini", kPrompted);
    // The typed text has 25 letters, five more than the field takes, so the last five must be
    // dropped.
    RunResult r = RunOrvanel({"/s"}, win.Path(),
                             {"key SPACE", "type abcdefghijklmnopqrstuvwxy", "dump " + (win / "d.txt"), "key ESCAPE"});
    EXPECT_EQ(r.exitCode, 124);
    Dump all = ParseDump(win.Read("d.txt"));
    ASSERT_EQ(all.Dialogs().size(), 1u);
    const DumpedWindow* edit = all.Control(all.Dialogs()[0], IDC_PASSWORD);
    ASSERT_NE(edit, nullptr);
    // The dump gives the field's text as it is shown, so the mask and the limit are checked
    // together: 20 asterisks and no letters.
    EXPECT_EQ(edit->Text(), std::string(20, '*'));
}

TEST(PasswordPromptRun, TheProtectionSwitchAndAMissingPassword) {
    struct Case {
        const char* what;
        const char* ini;
        std::vector<std::string> steps;
        int exitCode;
    };
    // The steps are chosen so that a misread switch changes the exit code. With PWProtected=2,
    // SPACE opens the prompt, RETURN on the empty field brings the notice and the next RETURN
    // dismisses it, which gives 124. Were 2 taken as off, SPACE alone would end the saver with 0.
    const Case cases[] = {
        {"off: a key closes at once", "[ScreenSaver.ORVANEL]\nPWProtected=0\n[ScreenSaver]\nPassword=kiC\n",
         {"key SPACE"}, 0},
        {"missing: a key closes at once", "[ScreenSaver]\nPassword=kiC\n", {"key SPACE"}, 0},
        {"2 counts as on", "[ScreenSaver.ORVANEL]\nPWProtected=2\n[ScreenSaver]\nPassword=kiC\n",
         {"key SPACE", "key RETURN", "key RETURN"}, 124},
        {"no password: OK on an empty field closes", "[ScreenSaver.ORVANEL]\nPWProtected=1\n",
         {"key SPACE", "key RETURN"}, 0},
        {"empty password: any text brings the notice", "[ScreenSaver.ORVANEL]\nPWProtected=1\n[ScreenSaver]\nPassword=\n",
         {"key SPACE", "type x", "key RETURN", "key RETURN"}, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir win;
        win.Write("control.ini", c.ini);
        RunResult r = RunOrvanel({"/s"}, win.Path(), c.steps);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    }
}

TEST(PasswordPromptRun, TheSlideshowGoesOnBehindThePrompt) {
    TempDir win;
    // The picture is exactly as large as the screen, so every pixel outside the prompt has a known
    // value and no placement needs working out.
    win16::test::BmpFile bmp = HonestBmp(640, 480, 24, 5);
    ASSERT_TRUE(win16::test::WriteBmp(win / "full.bmp", bmp));
    win.Write("control.ini",
              "[ScreenSaver.ORVANEL]\nSpeed=10\nPWProtected=1\nBITMAP1=full.bmp\nBITMAP2=\n[ScreenSaver]\nPassword=kiC\n");
    // The two waits add up to 10000 and the prompt opens after the first 100, so the slideshow's
    // tick comes while the prompt is up. The shot must be taken before abc closes the saver.
    RunResult r = RunOrvanel({"/s"}, win.Path(),
                             {"wait 100", "key SPACE", "dump " + (win / "d.txt"), "wait 9900", "shot " + (win / "s.png"),
                              "type abc", "key RETURN"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<DumpedWindow> d = ParseDump(win.Read("d.txt")).Dialogs();
    ASSERT_EQ(d.size(), 1u);
    std::optional<win16::gdi::Surface> shot = win16::test::ReadPng(win / "s.png");
    ASSERT_TRUE(shot.has_value());
    // Outside the prompt, the picture the tick drew behind it.
    long differ = 0, compared = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The prompt covers the picture here, so these pixels can't be compared.
            if (d[0].Bounds().Contains(x, y)) continue;
            // The bitmap's rows are stored bottom first, so screen row 0 is stored row 479. A row
            // takes 640 * 3 = 1920 bytes, and each pixel is three bytes in the order blue, green,
            // red.
            size_t at = static_cast<size_t>(479 - y) * win16::test::DibStride(640, 24) + 3 * x;
            uint32_t expected = bmp.bits[at + 2] << 16 | bmp.bits[at + 1] << 8 | bmp.bits[at];
            ++compared;
            // Differences are counted, not asserted one by one, so a wrong picture gives one
            // failure with a total instead of thousands.
            differ += shot->Row(y)[x] != expected;
        }
    // Guards the next check against passing on too few pixels. Of the 640 * 480 = 307200 on the
    // screen, more than 200000 must have been compared.
    EXPECT_GT(compared, 200000);
    EXPECT_EQ(differ, 0);
}

// ---- The dialog procedures' answers, in-process ------------------------------------------

class PromptProcedureTest : public ::testing::Test {
protected:
    // The two notice flags are globals of the program and outlive a test, so they are cleared both
    // before and after each one.
    void SetUp() override {
        win16::test::StartProgram(win16::test::ProgramStrings::All);
        owner_ = MakePlainWindow();
        NoticeShowing = 0;
        NoticeDismissed = 0;
    }
    void TearDown() override {
        NoticeShowing = 0;
        NoticeDismissed = 0;
    }
    // As a member, the session exists before SetUp starts the program and makes the window, and
    // lasts until after TearDown.
    win16::test::HeadlessSession session_;
    HWND owner_ = nullptr;
};

TEST_F(PromptProcedureTest, OpeningStepsGreyCloseLimitTheFieldAndSetTheIcon) {
    // CreateDialog makes the dialog modeless, so it returns at once and the test can send messages
    // itself instead of waiting in a modal loop.
    HWND dlg = CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_GETPASSWORD), owner_, DLGGETPASSWORD);
    ASSERT_NE(dlg, nullptr);
    // The queue must be emptied before the typing below, since the field's limit is not in force
    // until its posted message is dispatched.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);  // the posted EM_LIMITTEXT
    EXPECT_TRUE(IsWindowVisible(dlg));
    UINT state = GetMenuState(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND);
    // Both bits must be set, so the masked state is compared with the full pair; testing for
    // non-zero would accept either one alone.
    EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED), static_cast<UINT>(MF_GRAYED | MF_DISABLED));
    EXPECT_EQ(SendDlgItemMessage(dlg, IDC_NOTICEICON, STM_GETICON, 0, 0), HANDLE_WORD(LoadIcon(nullptr, IDI_EXCLAMATION)));
    HWND edit = GetDlgItem(dlg, IDC_PASSWORD);
    SetWindowText(edit, "");
    // The characters are sent straight to the field and handled at once, so no message loop is
    // needed before the length is read.
    for (int i = 0; i < 25; ++i) SendMessage(edit, WM_CHAR, 'a', 0);
    EXPECT_EQ(GetWindowTextLength(edit), 20);
    DestroyWindow(dlg);
}

TEST_F(PromptProcedureTest, ThePromptsAnswersByMessage) {
    HWND dlg = CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_GETPASSWORD), owner_, DLGGETPASSWORD);
    ASSERT_NE(dlg, nullptr);
    struct Case {
        UINT msg;
        WPARAM wParam;
        int16_t noticeShowing;
        BOOL expected;  // -1: the dialog's own handle
    };
    // Deactivation (wParam 0) is answered TRUE while no notice is showing, and FALSE, which leaves
    // it to the default handling, while one is. System commands are compared whole, so SC_CLOSE |
    // 1 is not taken for SC_CLOSE. The last row uses the help message if there is one, and
    // otherwise a number that stands for any unhandled message.
    const Case cases[] = {
        {WM_ACTIVATE, 0, 0, TRUE},        {WM_ACTIVATE, 1, 0, FALSE},       {WM_ACTIVATE, 0, 1, FALSE},
        {WM_ACTIVATEAPP, 0, 0, TRUE},     {WM_ACTIVATEAPP, 0, 1, FALSE},    {WM_ACTIVATEAPP, 1, 0, FALSE},
        {WM_NCACTIVATE, 0, 0, TRUE},      {WM_NCACTIVATE, 0, 1, FALSE},     {WM_NCACTIVATE, 2, 0, FALSE},
        {WM_SYSCOMMAND, SC_NEXTWINDOW, 0, -1}, {WM_SYSCOMMAND, SC_PREVWINDOW, 0, -1},
        {WM_SYSCOMMAND, SC_NEXTWINDOW, 1, FALSE},
        {WM_SYSCOMMAND, SC_CLOSE, 0, TRUE},    {WM_SYSCOMMAND, SC_TASKLIST, 0, TRUE},
        {WM_SYSCOMMAND, SC_HOTKEY, 1, TRUE},   {WM_SYSCOMMAND, SC_MOVE, 0, FALSE},
        {WM_SYSCOMMAND, SC_CLOSE | 1, 0, FALSE},
        {WM_COMMAND, 3, 0, FALSE},             {static_cast<UINT>(HelpMessage ? HelpMessage : WM_USER + 77), 0, 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.msg) + " " + std::to_string(c.wParam) + " notice " + std::to_string(c.noticeShowing));
        NoticeShowing = c.noticeShowing;
        // -1 marks the rows where the answer is the dialog's handle; it can't be confused with
        // TRUE or FALSE.
        BOOL expected = c.expected == -1 ? static_cast<BOOL>(HANDLE_WORD(dlg)) : c.expected;
        // The procedure is called directly, because SendMessage would return the dialog manager's
        // result and not always the procedure's own.
        EXPECT_EQ(DLGGETPASSWORD(dlg, c.msg, c.wParam, 0), expected);
    }
    NoticeShowing = 0;
    DestroyWindow(dlg);
}

TEST_F(PromptProcedureTest, TheNoticesAnswersByMessage) {
    HWND dlg = CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_INVALIDPASSWORD), owner_, DLGINVALIDPASSWORD);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(NoticeDismissed, 0);
    EXPECT_EQ(SendDlgItemMessage(dlg, IDC_NOTICEICON, STM_GETICON, 0, 0), HANDLE_WORD(LoadIcon(nullptr, IDI_HAND)));
    char caption[32] = "";
    GetWindowText(dlg, caption, sizeof caption);
    EXPECT_STREQ(caption, "Orvanel");
    // This must come before the command below: the same call is made again afterwards and then has
    // to answer FALSE.
    EXPECT_EQ(DLGINVALIDPASSWORD(dlg, WM_NCACTIVATE, 0, 0), TRUE);
    EXPECT_EQ(DLGINVALIDPASSWORD(dlg, WM_NCACTIVATE, 1, 0), FALSE);
    EXPECT_EQ(DLGINVALIDPASSWORD(dlg, WM_SYSCOMMAND, SC_NEXTWINDOW, 0), static_cast<BOOL>(HANDLE_WORD(dlg)));
    EXPECT_EQ(DLGINVALIDPASSWORD(dlg, WM_SYSCOMMAND, SC_TASKLIST, 0), TRUE);
    EXPECT_EQ(DLGINVALIDPASSWORD(dlg, WM_SYSCOMMAND, SC_HOTKEY, 0), TRUE);
    // The prompt answers TRUE to the same command and so swallows it; the notice lets it through.
    EXPECT_EQ(DLGINVALIDPASSWORD(dlg, WM_SYSCOMMAND, SC_CLOSE, 0), FALSE) << "the default handling";
    EXPECT_EQ(DLGINVALIDPASSWORD(dlg, WM_ACTIVATE, 0, 0), FALSE);
    // 1234 is an arbitrary command number, which shows that the notice does not look at which
    // control sent it. The window must still exist afterwards, since the next call uses its
    // handle.
    EXPECT_EQ(DLGINVALIDPASSWORD(dlg, WM_COMMAND, 1234, 0), TRUE) << "any command ends it";
    EXPECT_EQ(NoticeDismissed, 1);
    EXPECT_EQ(DLGINVALIDPASSWORD(dlg, WM_NCACTIVATE, 0, 0), FALSE) << "after the command";
    DestroyWindow(dlg);
}

TEST(PromptGate, StoredPasswordIsReadAtEachOkAndTheSwitchAtEachClose) {
    // The file changes between two closes: each reads it afresh.
    win16::test::HeadlessSession session({.script = {"type abc", "key RETURN", "type xyz", "key RETURN", "key RETURN"}});
    win16::test::StartProgram(win16::test::ProgramStrings::All);
    HWND owner = MakePlainWindow();
    std::string ini = session.PathInWindowsDir("control.ini");
    ASSERT_TRUE(win16::test::WriteWholeFile(ini, "[ScreenSaver.ORVANEL]\nPWProtected=0\n"));
    EXPECT_EQ(ConfirmCloseWithPassword(owner), 1) << "off: no prompt";
    // All five steps are still there, so the unprotected close did not open a prompt that would
    // have used them.
    EXPECT_EQ(session.StepsLeft(), 5);
    // Only the file changes here; the program is not started again, so the next close can ask for
    // a password only by reading the switch anew.
    ASSERT_TRUE(win16::test::WriteWholeFile(ini, "[ScreenSaver.ORVANEL]\nPWProtected=1\n[ScreenSaver]\nPassword=kiC\n"));
    EXPECT_EQ(ConfirmCloseWithPassword(owner), 1) << "abc matches";
    EXPECT_EQ(ConfirmCloseWithPassword(owner), 0) << "xyz does not: notice, then refused";
    // Nothing left over means that the last RETURN went to the notice, and that the refusal did
    // not open another prompt.
    EXPECT_EQ(session.StepsLeft(), 0);
    // The flag must be back at 0 after a refusal, or the next prompt would answer deactivation as
    // if a notice were still up.
    EXPECT_EQ(NoticeShowing, 0);
}

}  // namespace

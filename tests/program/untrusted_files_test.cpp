// Settings and bitmap files as an attacker or a careless user leaves them, with the real
// executable: names that are not files, a byte-order mark, and two configuration dialogs saving
// at the same moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config_scenario.h"
#include "password/password.h"
#include "program/saver_fixtures.h"
#include "support/non_regular_files.h"

namespace {

using namespace win16::test;

const char kPromptCaption[] = "Orvanel";
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// A run that must not hang: a blocking open would wait for ever, so any bound tells; this one
// leaves room for a loaded machine and the sanitizers.
RunResult RunBounded(const std::vector<std::string>& args, const TempDir& win, const std::vector<std::string>& script) {
    RunOptions options;
    options.args = args;
    options.windowsDir = win.Path();
    options.script = script;
    options.timeoutSeconds = 5;
    return RunOrvanel(options);
}

// control.ini a FIFO, a directory, /dev/zero or a socket: both modes come up with the defaults,
// the dialog's OK writes nothing through it, and the name is what it was.
TEST(UntrustedFiles, SettingsThatAreNotAFileGiveTheDefaults) {
    for (NonRegularKind kind : win16::test::kNonRegularKinds) {
        SCOPED_TRACE(win16::test::NonRegularName(kind));
        TempDir win;
        NonRegularFile notAFile(kind, win / "control.ini");
        RunResult saver = RunBounded({"/s"}, win, {"dump " + (win / "s.txt"), "key SPACE"});
        EXPECT_EQ(saver.exitCode, 0) << saver.err;
        EXPECT_NE(win.Read("s.txt").find("class=\"WindowsScreenSaverClass\""), std::string::npos)
            << "no saver window\n" << saver.err;

        RunResult dialog = RunBounded({"/c"}, win, {"dump " + (win / "c.txt"), "key RETURN"});
        EXPECT_EQ(dialog.exitCode, 1) << dialog.err;
        Dump d = ParseDump(win.Read("c.txt"));
        const DumpedWindow* delay = d.Control(kConfigureCaption, IDC_DELAY);
        const DumpedWindow* box = d.Control(kConfigureCaption, IDC_PROTECTED);
        const DumpedWindow* list = d.Control(kConfigureCaption, IDC_BITMAPLIST);
        ASSERT_TRUE(delay && box && list) << d.raw;
        EXPECT_EQ(delay->Text(), "30");
        EXPECT_EQ(box->Check(), 0);
        EXPECT_TRUE(list->items.empty());
        EXPECT_EQ(std::filesystem::status(win / "control.ini").type(), win16::test::NonRegularType(kind));
    }
}

// The same names as a bitmap: the open-failure text, and the show stops there.
TEST(UntrustedFiles, BitmapsThatAreNotAFileGiveTheOpenFailureText) {
    const std::string text = "Can't open file - check name and path for 'pic.bmp'";
    win16::gdi::Surface expected(1, 1, 0);
    {
        win16::test::HeadlessSession session;
        HWND window = MakePlainWindow();
        expected = ExpectedText(session, window, text);
    }
    for (NonRegularKind kind : win16::test::kNonRegularKinds) {
        SCOPED_TRACE(win16::test::NonRegularName(kind));
        TempDir win;
        NonRegularFile notAFile(kind, win / "pic.bmp");
        win.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=pic.bmp\nBITMAP2=\n");
        RunResult r = RunBounded({"/s"}, win, {"wait 10000", "shot " + (win / "a.png"), "dump " + (win / "d.txt"), "key SPACE"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::optional<win16::gdi::Surface> a = win16::test::ReadPng(win / "a.png");
        ASSERT_TRUE(a);
        long differ = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 640; ++x) differ += a->Row(y)[x] != expected.Row(y)[x];
        EXPECT_EQ(differ, 0) << "the top of the screen is not the open-failure text";
        EXPECT_NE(win.Read("d.txt").find(" timers=0 "), std::string::npos) << "the show goes on";
    }
}

// An editor's byte-order mark before the program's section: protection is still on, so a key
// brings up the password prompt; and a save writes that section again, not a second one.
TEST(UntrustedFiles, ByteOrderMarkHidesNoSection) {
    char stored[PASSWORD_SIZE] = "abc";
    EncodePassword(stored);
    const std::string ini = std::string(kByteOrderMark) + "[ScreenSaver.ORVANEL]\r\nPWProtected=1\r\nSpeed=20\r\n\r\n" +
                            "[ScreenSaver]\r\nPassword=" + stored + "\r\n";
    TempDir win;
    win.Write("control.ini", ini);
    RunResult saver = RunBounded({"/s"}, win, {"wait 100", "key SPACE", "dump " + (win / "p.txt"), "type abc", "key RETURN"});
    EXPECT_EQ(saver.exitCode, 0) << saver.err;
    Dump prompt = ParseDump(win.Read("p.txt"));
    EXPECT_TRUE(prompt.Window(kPromptCaption)) << "a key ended the saver without asking for the password\n" << prompt.raw;

    RunResult dialog = RunBounded({"/c"}, win, {"dump " + (win / "c.txt"), "key RETURN"});
    EXPECT_EQ(dialog.exitCode, 1) << dialog.err;
    EXPECT_EQ(ParseDump(win.Read("c.txt")).Control(kConfigureCaption, IDC_DELAY)->Text(), "20");
    std::string after = win.Read("control.ini");
    EXPECT_EQ(after.compare(0, 3, kByteOrderMark), 0) << "the mark was dropped";
    size_t headers = 0;
    for (size_t at = after.find("[ScreenSaver.ORVANEL]"); at != std::string::npos;
         at = after.find("[ScreenSaver.ORVANEL]", at + 1))
        ++headers;
    EXPECT_EQ(headers, 1u) << after;
    EXPECT_EQ(IniValue(ParseIni(after.substr(3))["ScreenSaver.ORVANEL"], "PWProtected"), "1");
    EXPECT_EQ(IniValue(ParseIni(after.substr(3))["ScreenSaver"], "Password"), stored);
}

// Two configuration dialogs on one Windows directory press OK at the same moment; one of them
// has just set a password. The password is kept, and every key of the program's section holds
// what one of the two OKs wrote for it (the one that wrote it last): none is lost, none doubled.
TEST(UntrustedFiles, TwoDialogsSavingAtOnceLoseNothing) {
    const Layout& layout = ControlLayout();
    ASSERT_FALSE(layout.configure.empty());
    char stored[PASSWORD_SIZE] = "abc";
    EncodePassword(stored);
    // A sets the password and keeps the list; B adds a name and changes the delay.
    std::vector<std::string> a = {"key ALT+S", "type abc", "key TAB", "type abc", "key RETURN", "key RETURN"};
    std::vector<std::string> b = AddName("b.bmp");
    Append(b, TypeDelay("45"));
    b.push_back(ClickConfigure(IDOK));
    const std::string keys[] = {"Speed", "PWProtected", "BITMAP1", "BITMAP2", "BITMAP3", "BITMAP15"};
    const std::array<std::string, 6> fromA = {"20", "1", "a.bmp", "", "", ""};
    const std::array<std::string, 6> fromB = {"45", "1", "a.bmp", "b.bmp", "", ""};
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        TempDir win;
        win.Write("control.ini", "[Desktop]\r\nPattern=(None)\r\n\r\n[ScreenSaver.ORVANEL]\r\nSpeed=20\r\n"
                                 "PWProtected=1\r\nBITMAP1=a.bmp\r\n");
        win.Write("a.bmp", "x");
        win.Write("b.bmp", "x");
        RunResult ra, rb;
        std::thread first([&] { ra = RunOrvanel({"/c"}, win.Path(), a); });
        std::thread second([&] { rb = RunOrvanel({"/c"}, win.Path(), b); });
        first.join();
        second.join();
        EXPECT_EQ(ra.exitCode, 1) << ra.err;
        EXPECT_EQ(rb.exitCode, 1) << rb.err;
        std::string text = win.Read("control.ini");
        auto ini = ParseIni(text);
        EXPECT_EQ(IniValue(ini["ScreenSaver"], "Password"), stored) << text;
        EXPECT_EQ(IniValue(ini["Desktop"], "Pattern"), "(None)");
        EXPECT_EQ(ini["ScreenSaver.ORVANEL"].size(), 17u) << text;
        for (size_t k = 0; k < std::size(keys); ++k) {
            std::string value = IniValue(ini["ScreenSaver.ORVANEL"], keys[k]);
            EXPECT_TRUE(value == fromA[k] || value == fromB[k]) << keys[k] << "=" << value << "\n" << text;
        }
        EXPECT_EQ(std::count(text.begin(), text.end(), '['), 3) << text;
    }
}

}  // namespace

// The configuration dialog driven as a user drives it: clicks, typing and keys on the real
// executable, checked through the window dump, the exit code and the bytes of "control.ini".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "config_scenario.h"
#include "support/headless_session.h"
#include "win16.h"

namespace {

using namespace win16::test;

// The section that holds this saver's own settings. The password is kept apart from it, in
// [ScreenSaver].
const char kSection[] = "ScreenSaver.ORVANEL";
const char kNotFound[] = "This bitmap does not exist in your Windows directory or your path.";
const char kListFull[] =
    "You have the maximum of 15 bitmaps currently included.  To add a new bitmap, remove at least one from the "
    "included list box.";

// The tests share one pattern: prepare "control.ini" and the bitmap files in win_, build the list
// of steps, run it once, then compare the dumps and the file. Run blocks until the program has
// ended, so Section sees what OK or Cancel left behind, while the dumps hold the states in
// between.
class ConfigureDialog : public ConfigureRun {
protected:
    void SetUp() override { ASSERT_FALSE(ControlLayout().configure.empty()); }
    // Parses the file again on each call, so the result is never older than the last run. A
    // section that is not there comes back empty, and IniValue then answers "<missing>" for its
    // keys.
    IniSection Section(const std::string& name = kSection) { return ParseIni(win_.Read("control.ini"))[name]; }
    const DumpedWindow* Control(const Dump& d, int id) { return d.Control(kConfigureCaption, id); }
    // A missing list box gives one made-up item instead of an empty list, so a test that expects
    // no items fails when the control itself is gone.
    std::vector<std::string> ListItems(const Dump& d) {
        const DumpedWindow* list = Control(d, IDC_BITMAPLIST);
        return list ? list->items : std::vector<std::string>{"<no list>"};
    }
    std::string CountLabel(const Dump& d) {
        const DumpedWindow* label = Control(d, IDC_BITMAPCOUNT);
        return label ? label->Text() : "<no label>";
    }
    // Fifteen names in the file; the files themselves need not exist to be listed.
    void WriteFullList(int names) {
        std::string ini = "[ScreenSaver.ORVANEL]\n";
        for (int i = 1; i <= names; ++i) {
            char line[40];
            // The two-digit number makes the sorted order equal the file order: without the zero,
            // n10.bmp would come before n2.bmp. The longest line, "BITMAP15=n15.bmp" with its
            // newline, is 17 characters and fits the buffer.
            std::snprintf(line, sizeof line, "BITMAP%d=n%02d.bmp\n", i, i);
            ini += line;
        }
        win_.Write("control.ini", ini);
    }
};

TEST_F(ConfigureDialog, OpensWithDefaultsAndSavesWhatWasEntered) {
    // No "control.ini" is written, so the dialog has to open with its defaults. The bitmap files
    // hold just two bytes, which is enough for their names to be accepted.
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) win_.Write(name, "BM");
    std::vector<std::string> steps = {DumpStep("open.txt")};
    // The names are added in reverse order, so a list that kept the order of entry would read c,
    // b, a and fail the check below.
    Append(steps, AddName("c.bmp"));
    Append(steps, AddName("b.bmp"));
    Append(steps, AddName("a.bmp"));
    Append(steps, TypeDelay("45"));
    steps.push_back("key ALT+P");
    steps.push_back(DumpStep("filled.txt"));
    steps.push_back("shot " + (win_ / "configure.png"));
    steps.push_back(ClickConfigure(IDOK));
    RunResult r = Run(steps);
    EXPECT_EQ(r.exitCode, 1) << r.err;

    Dump open = DumpOf("open.txt");
    // Fatal, because the lines below use the returned pointers without checking them.
    ASSERT_TRUE(Control(open, IDC_DELAY)) << open.raw;
    EXPECT_EQ(Control(open, IDC_DELAY)->Text(), "30");
    EXPECT_TRUE(ListItems(open).empty());
    EXPECT_EQ(CountLabel(open), "0");
    EXPECT_EQ(Control(open, IDC_PROTECTED)->Check(), 0);
    EXPECT_FALSE(Control(open, IDC_SETPASSWORD)->Enabled());
    EXPECT_TRUE(Control(open, IDC_BITMAPNAME)->Focused()) << "the focus starts in the name field";
    EXPECT_TRUE(Control(open, IDOK)->Default());

    Dump filled = DumpOf("filled.txt");
    EXPECT_EQ(ListItems(filled), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"})) << "kept sorted";
    EXPECT_EQ(CountLabel(filled), "3");
    EXPECT_EQ(Control(filled, IDC_BITMAPNAME)->Text(), "") << "each added name leaves the field empty";
    EXPECT_EQ(Control(filled, IDC_PROTECTED)->Check(), 1);
    EXPECT_TRUE(Control(filled, IDC_SETPASSWORD)->Enabled()) << "checking the box enables Set Password";
    EXPECT_NE(filled.raw.find(" staleGdi=0 "), std::string::npos) << "the controls use no dead GDI handle\n" << filled.raw;

    IniSection expected = {{"Speed", "45"}, {"PWProtected", "1"}, {"BITMAP1", "a.bmp"}, {"BITMAP2", "b.bmp"},
                           {"BITMAP3", "c.bmp"}};
    // All fifteen BITMAP keys are written, the unused ones with an empty value: after three names,
    // BITMAP4 to BITMAP15 make twelve empty entries. The comparison covers the order of the keys
    // too.
    for (int i = 4; i <= 15; ++i) expected.push_back({"BITMAP" + std::to_string(i), ""});
    EXPECT_EQ(Section(), expected) << win_.Read("control.ini");
}

TEST_F(ConfigureDialog, NameTheSearchCannotFindIsRefused) {
    // No file of this name is created, so Add Bitmap brings up the message. The script must close
    // it with RETURN before the configuration dialog can be clicked again.
    std::vector<std::string> steps = AddName("nothere.bmp");
    steps.push_back(DumpStep("message.txt"));
    steps.push_back("shot " + (win_ / "notfound.png"));
    steps.push_back("key RETURN");
    steps.push_back(DumpStep("after.txt"));
    steps.push_back(ClickConfigure(IDOK));
    RunResult r = Run(steps);
    EXPECT_EQ(r.exitCode, 1) << r.err;

    Dump message = DumpOf("message.txt");
    std::string caption;
    EXPECT_TRUE(WindowHoldingText(message, kNotFound, &caption)) << message.raw;
    EXPECT_EQ(caption, "nothere.bmp") << "the looked-up name is the caption";

    Dump after = DumpOf("after.txt");
    EXPECT_FALSE(WindowHoldingText(after, kNotFound)) << "Enter closes the message";
    EXPECT_TRUE(ListItems(after).empty());
    EXPECT_EQ(CountLabel(after), "0");
    EXPECT_EQ(Control(after, IDC_BITMAPNAME)->Text(), "nothere.bmp") << "the field keeps its text";
    // An empty value, not "<missing>": OK wrote the key, but the refused name left in the field
    // did not go into it.
    EXPECT_EQ(IniValue(Section(), "BITMAP1"), "");
}

TEST_F(ConfigureDialog, FullListShowsTheMaximumMessage) {
    WriteFullList(15);
    // The file exists, so a refusal can only come from the full list and not from the search.
    win_.Write("a.bmp", "BM");
    // Add Bitmap is pressed once with an empty name field and once with a name that can be found.
    // Both bring the same message, so the count is tested before the name is looked at.
    std::vector<std::string> steps = {DumpStep("open.txt"), ClickConfigure(IDC_ADDBITMAP), DumpStep("empty_field.txt"),
                                      "key RETURN"};
    Append(steps, AddName("a.bmp"));
    steps.push_back(DumpStep("named.txt"));
    steps.push_back("key RETURN");
    steps.push_back(DumpStep("after.txt"));
    steps.push_back(ClickConfigure(IDCANCEL));
    RunResult r = Run(steps);
    EXPECT_EQ(r.exitCode, 1) << r.err;

    EXPECT_EQ(ListItems(DumpOf("open.txt")).size(), 15u);
    EXPECT_EQ(CountLabel(DumpOf("open.txt")), "15");
    for (const char* name : {"empty_field.txt", "named.txt"}) {
        std::string caption;
        EXPECT_TRUE(WindowHoldingText(DumpOf(name), kListFull, &caption)) << name << "\n" << DumpOf(name).raw;
        // This message carries the program's name as its caption, while the one for a bitmap that
        // was not found carries the looked-up name.
        EXPECT_EQ(caption, "Orvanel") << name;
    }
    Dump after = DumpOf("after.txt");
    EXPECT_EQ(ListItems(after).size(), 15u);
    EXPECT_EQ(CountLabel(after), "15");
    EXPECT_EQ(Control(after, IDC_BITMAPNAME)->Text(), "a.bmp") << "the field stays as it was";
}

TEST_F(ConfigureDialog, FourteenthAndFifteenthName) {
    // One below the limit, so exactly one more name fits.
    WriteFullList(14);
    win_.Write("a.bmp", "BM");
    std::vector<std::string> steps = AddName("a.bmp");
    steps.push_back(DumpStep("after.txt"));
    steps.push_back(ClickConfigure(IDOK));
    RunResult r = Run(steps);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    Dump after = DumpOf("after.txt");
    EXPECT_EQ(ListItems(after).size(), 15u);
    EXPECT_EQ(CountLabel(after), "15");
    // a.bmp sorts before n01.bmp and takes the first place, which moves the fourteen others up by
    // one: n01.bmp becomes BITMAP2 and n14.bmp becomes BITMAP15.
    EXPECT_EQ(IniValue(Section(), "BITMAP1"), "a.bmp");
    EXPECT_EQ(IniValue(Section(), "BITMAP15"), "n14.bmp");
}

TEST_F(ConfigureDialog, RemoveNeedsASelection) {
    // The names are out of order and have gaps between them, so the one file covers skipping,
    // sorting and renumbering.
    win_.Write("control.ini", "[ScreenSaver.ORVANEL]\nBITMAP1=b.bmp\nBITMAP2=\nBITMAP3=a.bmp\nBITMAP4=none\n");
    // The first Remove comes before anything is selected and must change nothing. After the click
    // on the first item, which is a.bmp in the sorted list, the same button removes it.
    std::vector<std::string> steps = {DumpStep("open.txt"), ClickConfigure(IDC_REMOVEBITMAP), DumpStep("nothing.txt"),
                                      ClickFirstItem(), ClickConfigure(IDC_REMOVEBITMAP), DumpStep("removed.txt"),
                                      ClickConfigure(IDOK)};
    RunResult r = Run(steps);
    EXPECT_EQ(r.exitCode, 1) << r.err;

    Dump open = DumpOf("open.txt");
    EXPECT_EQ(ListItems(open), (std::vector<std::string>{"a.bmp", "b.bmp"}))
        << "an empty entry and \"none\" are skipped, the entry after them is listed";
    EXPECT_EQ(CountLabel(open), "2");
    Dump nothing = DumpOf("nothing.txt");
    EXPECT_EQ(ListItems(nothing), ListItems(open));
    EXPECT_EQ(CountLabel(nothing), "2");
    // A message box would count as a second top-level window.
    EXPECT_EQ(nothing.TopLevelCount(), 1) << "no message: " << nothing.raw;
    Dump removed = DumpOf("removed.txt");
    EXPECT_EQ(ListItems(removed), std::vector<std::string>{"b.bmp"});
    EXPECT_EQ(CountLabel(removed), "1");

    IniSection s = Section();
    EXPECT_EQ(IniValue(s, "BITMAP1"), "b.bmp") << "stored from BITMAP1 without gaps";
    EXPECT_EQ(IniValue(s, "BITMAP2"), "");
    EXPECT_EQ(IniValue(s, "BITMAP3"), "");
    EXPECT_EQ(IniValue(s, "BITMAP4"), "") << "\"none\" is written as an empty value";
}

TEST_F(ConfigureDialog, CancelLeavesTheFileByteForByte) {
    // The comment, the blank line, the foreign sections and the CR LF line ends are there because
    // the file is compared as raw text at the end. Rewriting it with equal values but another
    // layout would also fail.
    const std::string original =
        "; settings kept by hand\r\n[Desktop]\r\nWallpaper=(None)\r\n\r\n[ScreenSaver.ORVANEL]\r\nSpeed=20\r\n"
        "PWProtected=0\r\nBITMAP1=x.bmp\r\nBITMAP2=\r\n[ScreenSaver]\r\nPassword=kiC\r\n";
    win_.Write("control.ini", original);
    win_.Write("a.bmp", "BM");
    std::vector<std::string> steps = AddName("a.bmp");
    Append(steps, TypeDelay("15"));
    steps.push_back("key ALT+P");
    // a.bmp sorts ahead of x.bmp, so the first item is the name just added. Removing it takes the
    // list back to x.bmp, while the delay and the check box stay changed when Cancel is pressed.
    steps.push_back(ClickFirstItem());
    steps.push_back(ClickConfigure(IDC_REMOVEBITMAP));
    steps.push_back(DumpStep("changed.txt"));
    steps.push_back(ClickConfigure(IDCANCEL));
    RunResult r = Run(steps);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(ListItems(DumpOf("changed.txt")), std::vector<std::string>{"x.bmp"}) << "a.bmp was added, then removed first";
    EXPECT_EQ(win_.Read("control.ini"), original);
}

TEST_F(ConfigureDialog, EnterInTheNameFieldPressesOk) {
    win_.Write("a.bmp", "BM");
    // Add Bitmap is not pressed. Enter goes to the default button, OK, which closes the dialog, so
    // the script needs no further click.
    RunResult r = Run({ClickConfigure(IDC_BITMAPNAME), "type a.bmp", "key RETURN"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    IniSection s = Section();
    // There was no settings file before the run, so these are the defaults the dialog opened with,
    // now written out.
    EXPECT_EQ(IniValue(s, "Speed"), "30");
    EXPECT_EQ(IniValue(s, "PWProtected"), "0");
    EXPECT_EQ(IniValue(s, "BITMAP1"), "") << "a typed name that was not added is not saved";
}

TEST_F(ConfigureDialog, DelayFieldIsStoredAsTyped) {
    struct {
        const char* typed;
        // The field is stored without a range check, so 5 stays 5. Text that is not wholly a
        // number becomes 0: "4x" gives 0, not 4.
        const char* stored;
    } cases[] = {{"5", "5"}, {"60", "60"}, {"", "0"}, {"ab", "0"}, {"4x", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        // Emptied for each case, so that the Speed stored by the previous case cannot pass for
        // this one's result.
        win_.Write("control.ini", "");
        // For the empty case TypeDelay only rubs out what is there and types nothing.
        std::vector<std::string> steps = TypeDelay(c.typed);
        steps.push_back(DumpStep("delay.txt"));
        steps.push_back(ClickConfigure(IDOK));
        RunResult r = Run(steps);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(Control(DumpOf("delay.txt"), IDC_DELAY)->Text(), c.typed);
        EXPECT_EQ(IniValue(Section(), "Speed"), c.stored) << win_.Read("control.ini");
    }
    // A stored 5 shows as 10 the next time.
    win_.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=5\n");
    // The lower limit of 10 is applied when the setting is loaded, not when it is saved. Cancel is
    // enough here, as only the displayed value matters.
    RunResult r = Run({DumpStep("reopen.txt"), ClickConfigure(IDCANCEL)});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(Control(DumpOf("reopen.txt"), IDC_DELAY)->Text(), "10");
}

// Any nonzero "PWProtected" counts as on, and the box's toggle turns it off (a 2 put in by hand
// too); a second toggle turns it on again.
TEST_F(ConfigureDialog, UncheckingProtectionDisablesSetPassword) {
    // One stored value, the number of times the box is toggled, and what must then be shown and
    // saved.
    struct Case {
        const char* stored;
        int toggles;
        int check;  // the box after the toggles
        // Only 0 or 1 is saved, whatever number was read: a stored 2 toggled twice goes off and on
        // again and is written as 1.
        const char* written;
    } cases[] = {
        {"1", 1, 0, "0"}, {"2", 1, 0, "0"}, {"3", 1, 0, "0"}, {"65535", 1, 0, "0"},
        {"2", 2, 1, "1"}, {"0", 1, 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("PWProtected=") + c.stored + ", toggled " + std::to_string(c.toggles));
        win_.Write("control.ini", std::string("[ScreenSaver.ORVANEL]\nPWProtected=") + c.stored + "\n");
        std::vector<std::string> steps = {DumpStep("on.txt")};
        // ALT+P is the check box's mnemonic, so each press is one toggle wherever the focus is.
        for (int i = 0; i < c.toggles; ++i) steps.push_back("key ALT+P");
        steps.push_back(DumpStep("after.txt"));
        steps.push_back(ClickConfigure(IDOK));
        RunResult r = Run(steps);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        // Set Password has to follow the box both when the dialog opens and after the toggles. At
        // opening, any stored value but "0" enables it.
        EXPECT_EQ(Control(DumpOf("on.txt"), IDC_SETPASSWORD)->Enabled(), std::string(c.stored) != "0");
        EXPECT_EQ(Control(DumpOf("after.txt"), IDC_SETPASSWORD)->Enabled(), c.check != 0);
        EXPECT_EQ(Control(DumpOf("after.txt"), IDC_PROTECTED)->Check(), c.check);
        EXPECT_EQ(IniValue(Section(), "PWProtected"), c.written);
    }
}

TEST_F(ConfigureDialog, NotesShowTheWholeText) {
    const std::string notes =
        "Enter the bitmap name for display in the Bitmap Name edit box and press the Add Bitmap button (bitmaps have "
        "a file extension of .bmp). Bitmaps must be in your Windows directory (c:\\windows) or in your path. If the "
        "program can't find the bitmap, you will get a message.  Check your spelling and path and try again. Select "
        "a bitmap in the list box and press the Remove Bitmap button to remove. The delay between displaying each "
        "bitmap may be set between 10 and 60 seconds. \n\nThis program displays 16 and 256 color bitmaps. It is not "
        "designed to read .bmp files pre-dating Windows 3.0. This program comes with no guarantees, and may not "
        "operate under some system architectures.";
    // Checks the copy of the text above before the program is run. A slip in typing it then shows
    // as a wrong length and not as a missing message box.
    ASSERT_EQ(notes.size(), 674u);
    RunResult r = Run({ClickConfigure(IDC_NOTES), DumpStep("notes.txt"), "shot " + (win_ / "notes.png"), "key RETURN",
                       DumpStep("after.txt"), ClickConfigure(IDCANCEL)});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    std::string caption;
    // The box must hold the complete text in one control, since a shortened text would not compare
    // equal.
    EXPECT_TRUE(WindowHoldingText(DumpOf("notes.txt"), notes, &caption)) << DumpOf("notes.txt").raw;
    EXPECT_EQ(caption, "Orvanel");
    EXPECT_EQ(DumpOf("after.txt").TopLevelCount(), 1);
}

// Names that are not plain 8.3 names go through the file search as they are read.
TEST_F(ConfigureDialog, LongNamesAreCutToTwelveCharacters) {
    win_.Write("longfilename", "BM");      // the first 12 characters of longfilename.bmp
    win_.Write("verylongname.bmp", "BM");  // only the full name exists
    // The typed name has 16 characters. Its first 12 are "longfilename", which exists as a file,
    // so the cut name is found and listed.
    std::vector<std::string> steps = AddName("longfilename.bmp");
    steps.push_back(DumpStep("first.txt"));
    Append(steps, {ClickConfigure(IDC_BITMAPNAME), "key HOME"});
    // Sixteen presses are enough to empty the field even if the whole of longfilename.bmp were
    // still in it. On a field already empty they do nothing.
    for (int i = 0; i < 16; ++i) steps.push_back("key DELETE");
    steps.push_back("type verylongname.bmp");
    steps.push_back(ClickConfigure(IDC_ADDBITMAP));
    steps.push_back(DumpStep("second.txt"));
    steps.push_back("key RETURN");
    steps.push_back(ClickConfigure(IDOK));
    RunResult r = Run(steps);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(ListItems(DumpOf("first.txt")), std::vector<std::string>{"longfilename"});
    std::string caption;
    EXPECT_TRUE(WindowHoldingText(DumpOf("second.txt"), kNotFound, &caption)) << DumpOf("second.txt").raw;
    // The caption shows what was searched for: verylongname.bmp exists, but the name was cut to 12
    // characters before the search, and no file is called that.
    EXPECT_EQ(caption, "verylongname");
    EXPECT_EQ(IniValue(Section(), "BITMAP1"), "longfilename");
    EXPECT_EQ(IniValue(Section(), "BITMAP2"), "");
}

TEST_F(ConfigureDialog, NamesWithDirectoriesAreLookedUpAsTyped) {
    win_.Write("sub/x.bmp", "BM");
    // The name is typed with a backslash, while the file was created with a slash in its path.
    std::vector<std::string> steps = AddName("sub\\x.bmp");
    steps.push_back(DumpStep("added.txt"));
    // A file x.bmp does exist, but in another directory. Finding it here would mean that the
    // directory part had been ignored.
    Append(steps, AddName("no\\x.bmp"));
    steps.push_back(DumpStep("refused.txt"));
    steps.push_back("key RETURN");
    steps.push_back(ClickConfigure(IDOK));
    RunResult r = Run(steps);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(ListItems(DumpOf("added.txt")), std::vector<std::string>{"sub\\x.bmp"});
    std::string caption;
    EXPECT_TRUE(WindowHoldingText(DumpOf("refused.txt"), kNotFound, &caption)) << DumpOf("refused.txt").raw;
    EXPECT_EQ(caption, "no\\x.bmp");
    EXPECT_EQ(IniValue(Section(), "BITMAP1"), "sub\\x.bmp");
}

// The name goes to the file search as the ANSI text the field holds; whatever the search
// answers, the dialog follows it and stores the name as read.
TEST_F(ConfigureDialog, NonAsciiNameIsLookedUpAndStoredAsRead) {
    // A hex escape in C++ runs on for as long as hex digits follow. Here "t" and "." end it, but a
    // name with a letter from a to f after the escape would need a split literal.
    const std::string ansiName = "\xE9t\xE9.bmp";  // "été.bmp" in Windows ANSI
    win_.Write("\xC3\xA9t\xC3\xA9.bmp", "BM");       // and as the host names it
    bool searchFinds;
    {
        // The test asks the same file search in its own process, on the same directory, and takes
        // the answer as the expected result. The block ends this session before the program is
        // started.
        win16::test::HeadlessSession session({.windowsDir = win_.Path()});
        OFSTRUCT of;
        // OF_EXIST only tests for the file and leaves no handle open to be closed.
        searchFinds = OpenFile(ansiName.c_str(), &of, OF_EXIST) != HFILE_ERROR;
    }
    // The script takes the name in the host's encoding, while the list, the caption and the
    // settings file are compared with the ANSI bytes.
    std::vector<std::string> steps = AddName("\xC3\xA9t\xC3\xA9.bmp");
    steps.push_back(DumpStep("added.txt"));
    // Only a refused name opens a message to close. Without one, the key would go to the
    // configuration dialog itself.
    if (!searchFinds) steps.push_back("key RETURN");
    steps.push_back(ClickConfigure(IDOK));
    RunResult r = Run(steps);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    Dump added = DumpOf("added.txt");
    if (searchFinds) {
        EXPECT_EQ(ListItems(added), std::vector<std::string>{ansiName}) << added.raw;
        EXPECT_EQ(IniValue(Section(), "BITMAP1"), ansiName);
    } else {
        std::string caption;
        EXPECT_TRUE(WindowHoldingText(added, kNotFound, &caption)) << added.raw;
        EXPECT_EQ(caption, ansiName);
        EXPECT_TRUE(ListItems(added).empty());
        EXPECT_EQ(IniValue(Section(), "BITMAP1"), "");
    }
}

// A click on a control inside the group box goes to the control: the group box lets clicks
// through to the windows under it.
TEST_F(ConfigureDialog, ClicksInsideTheGroupBoxReachItsControls) {
    // The protection is off by default, so Set Password is disabled until the first click has
    // checked the box. The second click therefore depends on the first. ESCAPE closes the dialog
    // it opens.
    RunResult r = Run({ClickConfigure(IDC_PROTECTED), DumpStep("checked.txt"), ClickConfigure(IDC_SETPASSWORD),
                       DumpStep("change.txt"), "key ESCAPE", ClickConfigure(IDCANCEL)});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(Control(DumpOf("checked.txt"), IDC_PROTECTED)->Check(), 1) << DumpOf("checked.txt").raw;
    EXPECT_TRUE(DumpOf("change.txt").Window("Change Password")) << DumpOf("change.txt").raw;
}

TEST_F(ConfigureDialog, ReadOnlySettingsFileLosesNothing) {
    const std::string original = "[ScreenSaver.ORVANEL]\r\nSpeed=20\r\nBITMAP1=x.bmp\r\n[ScreenSaver]\r\nPassword=kiC\r\n";
    win_.Write("control.ini", original);
    // The mode is changed only after the file has been written. If that fails the test stops,
    // because the run would then save as usual and the comparison at the end would mean nothing.
    ASSERT_EQ(chmod((win_ / "control.ini").c_str(), 0444), 0);
    win_.Write("a.bmp", "BM");
    // The added name and the new delay give OK something to save, so an unchanged file shows that
    // the write was refused and not that there was nothing to write.
    std::vector<std::string> steps = AddName("a.bmp");
    Append(steps, TypeDelay("45"));
    steps.push_back(ClickConfigure(IDOK));
    RunResult r = Run(steps);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // The failed save must not bring the program down: it ends with the usual exit code and not by
    // a signal.
    EXPECT_EQ(r.signal, 0);
    chmod((win_ / "control.ini").c_str(), 0644);
    EXPECT_EQ(win_.Read("control.ini"), original) << "a read-only file is not written";
}

}  // namespace

// The private-profile functions on real files in a temporary Windows directory: what reads give,
// and that a write changes only what it was asked to and never loses the rest of the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kernel/file_search.h"
#include "kernel/kernel.h"
#include "kernel/profile_overlay.h"
#include "support/temp_dir.h"
#include "support/non_regular_files.h"
#include "win16.h"

namespace {

using namespace win16::test;

using win16::kernel::PlatformSettings;

// Points the platform's Windows directory at a temporary directory for the length of one test, so
// that the bare name "control.ini" resolves there and never to a real settings file. Tests lay
// down exact bytes with Put(), call the profile functions, then check the result through Get() or
// by reading the raw file. The settings belong to the whole process, so they are saved before a
// test and put back after it. googletest builds a new fixture for each test, so no file is carried
// from one test to the next.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = win16::kernel::Settings();
        // Start from a copy, so that only the two directories differ and the other settings stay
        // as they were.
        PlatformSettings s = saved_;
        s.windowsDir = windir_.Path();
        // Only the name is set. The directory is not created, so Names() can expect "control.ini"
        // alone.
        s.systemDir = windir_ / "system";
        win16::kernel::SetSettings(s);
    }
    // Runs even after a failed ASSERT, and before windir_ is destroyed, so the settings do not go
    // on naming this test's directory.
    void TearDown() override { win16::kernel::SetSettings(saved_); }

    // The full path, for touching the file directly; the functions under test are mostly given the
    // bare name and have to find it themselves.
    std::string Ini() const { return windir_ / "control.ini"; }
    void Put(const std::string& bytes) const { WriteWholeFile(Ini(), bytes); }
    // Reads through the platform with guard bytes around the result. The buffer is 16 bytes longer
    // than the size passed in and filled with '#': with size 50, indexes 0 to 49 may be written
    // and index 50 must still be '#'. The returned count excludes the final NUL, so buf[n] must be
    // that NUL. The default "DEF" lets a caller tell a missing key from one that is present and
    // empty.
    std::string Get(const char* section, const char* key, const char* def = "DEF", int size = 256) const {
        std::string buf(static_cast<size_t>(size) + 16, '#');
        int n = GetPrivateProfileString(section, key, def, buf.data(), size, "control.ini");
        EXPECT_EQ(buf[static_cast<size_t>(n)], '\0');
        EXPECT_EQ(buf[static_cast<size_t>(size)], '#') << "wrote past the buffer";
        return buf.substr(0, static_cast<size_t>(n));
    }
    // The directory holds exactly these names: no temporary file left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(windir_.Path())) names.push_back(e.path().filename());
        // directory_iterator gives names in no set order; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir windir_;
    PlatformSettings saved_;
};

// One read from one file text. The text is a C string and so ends at its first NUL; files with NUL
// bytes inside have a test of their own.
struct ReadCase {
    const char* name;
    const char* file;  // nullptr: no file at all
    const char* section;
    const char* key;
    const char* expected;
};

TEST_F(ProfileTest, ReadsValuesAndDefaults) {
    // Each row starts from its own file. The lookup settles on the first section whose name
    // matches: a key found only in a second [S] gives "DEF". In the accented row, \xC9 and \xE9
    // are the capital and small form of one letter in the Windows Latin character set, so folding
    // ASCII letters alone would fail it, while the value \xE9 must come back unchanged. A
    // byte-order mark is skipped only at the very start of the file; further on it becomes part of
    // the key's name, and "k" is not found.
    const ReadCase cases[] = {
        {"no file", nullptr, "ScreenSaver.ORVANEL", "Speed", "DEF"},
        {"no section", "[Other]\r\nSpeed=5\r\n", "ScreenSaver.ORVANEL", "Speed", "DEF"},
        {"no key", "[ScreenSaver.ORVANEL]\r\nDelay=5\r\n", "ScreenSaver.ORVANEL", "Speed", "DEF"},
        {"plain value", "[ScreenSaver.ORVANEL]\r\nSpeed=45\r\n", "ScreenSaver.ORVANEL", "Speed", "45"},
        {"empty value is not missing", "[S]\r\nBITMAP4=\r\n", "S", "BITMAP4", ""},
        {"blank value is empty", "[S]\r\nBITMAP4=   \t\r\n", "S", "BITMAP4", ""},
        {"section without case", "[screensaver.orvanel]\nSpeed=7\n", "SCREENSAVER.Orvanel", "Speed", "7"},
        {"key without case", "[S]\nPWPROTECTED=1\n", "S", "pwProtected", "1"},
        {"accented names without case", "[\xC9T\xC9]\nCL\xC9=\xE9\n", "\xE9t\xE9", "cl\xE9", "\xE9"},
        {"blanks around", "  [ S ]  \n  key  =  a b  \n", "S", "key", "a b"},
        {"LF only and CR LF mixed", "[A]\nx=1\r\n[S]\r\nk=v\n", "S", "k", "v"},
        {"comment is no key", "[S]\n;k=commented\nk=real\n", "S", "k", "real"},
        {"first duplicate key", "[S]\nk=first\nk=second\n", "S", "k", "first"},
        {"first duplicate section", "[S]\nk=first\n[T]\n[s]\nk=second\n", "S", "k", "first"},
        {"key only in a later duplicate section", "[S]\na=1\n[S]\nk=later\n", "S", "k", "DEF"},
        {"equals inside value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"key before any section", "k=loose\n[S]\n", "S", "k", "DEF"},
        {"no final newline", "[S]\nk=last", "S", "k", "last"},
        {"line without equals ignored", "[S]\nk\nk=2\n", "S", "k", "2"},
        {"byte-order mark before the first section", "\xEF\xBB\xBF[ScreenSaver.ORVANEL]\r\nPWProtected=1\r\n",
         "ScreenSaver.ORVANEL", "PWProtected", "1"},
        {"byte-order mark before a key line", "\xEF\xBB\xBFk=loose\r\n[S]\r\nk=in\r\n", "S", "k", "in"},
        {"a mark later on is text", "[S]\r\n\xEF\xBB\xBFk=1\r\n", "S", "k", "DEF"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the row with no file would read what an earlier row left behind.
        std::filesystem::remove(Ini());
        if (c.file) Put(c.file);
        EXPECT_EQ(Get(c.section, c.key), c.expected);
    }
}

TEST_F(ProfileTest, NulBytesInTheFileAreKept) {
    // The length is given because the literal holds NULs and would otherwise stop at the first
    // one: 14 bytes up to the end of the junk line, 4 for "[T]\n" and 5 for "k=ok\n" make 23.
    std::string bytes("[S]\n\0\0junk\0=\0\n[T]\nk=ok\n", 23);
    Put(bytes);
    EXPECT_EQ(Get("T", "k"), "ok");
    Put(std::string("[S]\nk=ab\0cd\n", 12));
    EXPECT_EQ(Get("S", "k"), "ab");  // a NUL ends the value
    // The read case above replaced the file, so the junk is laid down again before the write.
    Put(bytes);
    ASSERT_TRUE(WritePrivateProfileString("T", "k", "new", "control.ini"));
    // One byte longer than before, 24 against 23, because "new" replaces "ok"; the NULs in the
    // other section stay where they were.
    EXPECT_EQ(ReadWholeFile(Ini()), std::string("[S]\n\0\0junk\0=\0\n[T]\nk=new\n", 24));
}

TEST_F(ProfileTest, ReadCopiesAtMostSizeMinusOneCharacters) {
    std::string value(60, 'x');
    // Cycling through the alphabet makes a shifted copy visible, which a run of equal letters
    // would hide.
    for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>('A' + i % 26);
    Put("[ScreenSaver.ORVANEL]\r\nBITMAP1=" + value + "\r\n");
    // A size of 50 leaves room for 49 characters and the NUL; a size of 1, on the next line,
    // leaves room for the NUL alone.
    EXPECT_EQ(Get("ScreenSaver.ORVANEL", "BITMAP1", "none", 50), value.substr(0, 49));
    EXPECT_EQ(Get("ScreenSaver.ORVANEL", "BITMAP1", "none", 1), "");
    // The default is cut the same way.
    EXPECT_EQ(Get("ScreenSaver.ORVANEL", "BITMAP2", "none", 3), "no");
}

// A line far longer than a typical line buffer must still count as one line. With a size of 50 the
// value is cut to 49 characters, with 20000 it comes back whole, and the key on the following line
// is found as usual.
TEST_F(ProfileTest, VeryLongLinesAreReadAndCut) {
    std::string longValue(10000, 'q');
    Put("[S]\nbig=" + longValue + "\nafter=1\n");
    EXPECT_EQ(Get("S", "big", "", 50), std::string(49, 'q'));
    EXPECT_EQ(Get("S", "big", "", 20000), longValue);
    EXPECT_EQ(Get("S", "after"), "1");
}

TEST_F(ProfileTest, NullKeyListsKeysAndNullSectionListsSections) {
    Put("[One]\na=1\nB=2\nempty=\n;c=3\nb=dup\n[Two]\nx=1\n[one]\nz=9\n");
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    // The count includes the NUL after each name but not the one that closes the list: "a", "B"
    // and "empty" with their NULs make 10, and comparing n + 1 bytes takes in the closing NUL. The
    // commented-out c is skipped, b is dropped as a repeat of B, whose first spelling stands, and
    // z is absent because it sits in a later section of the same name.
    int n = GetPrivateProfileString("ONE", nullptr, "", buf, sizeof buf, "control.ini");
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n) + 1), std::string("a\0B\0empty\0\0", 11));
    std::memset(buf, '#', sizeof buf);
    n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "control.ini");
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n) + 1), std::string("One\0Two\0\0", 9));
    // Too small: the last name is cut and the list still ends with two NULs.
    std::memset(buf, '#', sizeof buf);
    // With 6 bytes the count stops at 4, the size less two, leaving room for both NULs. "a" and
    // "B" with their NULs use those 4, so nothing of "empty" fits, and the seventh byte must still
    // be '#'.
    n = GetPrivateProfileString("One", nullptr, "", buf, 6, "control.ini");
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(buf, 7), std::string("a\0B\0\0\0#", 7));
}

// Digits are read up to the first other character and the result is kept modulo 65536: 70000 -
// 65536 gives 4464. A sign is not a digit, so "-5" gives 0. An empty value counts as missing and
// gives the default 30, whereas "abc" is present without digits and gives 0.
TEST_F(ProfileTest, IntReadsLeadingDigitsAsUnsigned16Bit) {
    struct IntCase {
        const char* value;  // nullptr: the key is missing
        UINT expected;
    } cases[] = {
        {nullptr, 30},  {"", 30},      {"5", 5},          {"0", 0},       {"60", 60},
        {"65535", 65535}, {"65536", 0}, {"70000", 4464}, {" 42 ", 42},   {"12abc", 12},
        {"abc", 0},     {"-5", 0},     {"+5", 0},         {"007", 7},     {"99999999999", 59391},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        Put(c.value ? std::string("[S]\nSpeed=") + c.value + "\n" : std::string("[S]\n"));
        EXPECT_EQ(GetPrivateProfileInt("S", "Speed", 30, "control.ini"), c.expected);
    }
    std::filesystem::remove(Ini());
    // The default is reduced to 16 bits as well, so -1 comes back as 65535.
    EXPECT_EQ(GetPrivateProfileInt("S", "Speed", -1, "control.ini"), 65535u);
}

TEST_F(ProfileTest, WriteCreatesFileAndSectionWithWindowsLineEndings) {
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.ORVANEL", "Speed", "30", "control.ini"));
    EXPECT_EQ(ReadWholeFile(Ini()), "[ScreenSaver.ORVANEL]\r\nSpeed=30\r\n");
    // The section already exists, so the key goes straight under its last line. The next write
    // needs a new section, which is set off by a blank line.
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.ORVANEL", "BITMAP1", "", "control.ini"));
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", "kiC", "control.ini"));
    EXPECT_EQ(ReadWholeFile(Ini()),
              "[ScreenSaver.ORVANEL]\r\nSpeed=30\r\nBITMAP1=\r\n\r\n[ScreenSaver]\r\nPassword=kiC\r\n");
    // "none" as the default proves that the empty value was stored and is not taken for a missing
    // key.
    EXPECT_EQ(Get("ScreenSaver.ORVANEL", "BITMAP1", "none"), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"control.ini"});
}

// One write with the whole file before and after it. The texts are std::string because some rows
// contain NUL bytes. A null value deletes the key; a null key deletes the section.
struct EditCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST_F(ProfileTest, WriteChangesOnlyItsOwnLine) {
    static const char kJunk[] = "\x01\xFF\xFE garbage \x80\x81 no equals\r\n\0\0\0\r\n";
    // Built with sizeof less one so that the NULs in the array are kept and only the literal's own
    // terminator is dropped.
    const std::string junk(kJunk, sizeof kJunk - 1);
    const std::string longLine = "; " + std::string(10000, 'L');
    // A replaced line keeps everything up to its '=' and its own line ending, while all text after
    // the '=' goes, leading blank included: "SPEED = 5" becomes "SPEED =30". Added lines end in CR
    // LF even in a file that uses LF. If the last line has no ending, it gets one first, so "k=1"
    // plus n gives "k=1\r\nn=2\r\n" and not two keys run together. Deleting a section also takes
    // the comments inside it.
    const EditCase cases[] = {
        {"replace keeps key spelling and the line's LF", "[S]\nSPEED = 5\nx=1\n", "s", "Speed", "30",
         "[S]\nSPEED =30\nx=1\n"},
        {"junk, comments and other sections survive", "; top\r\n" + junk + "[A]\r\nk=1\r\n[S]\r\nk=old\r\n" + junk,
         "S", "k", "new", "; top\r\n" + junk + "[A]\r\nk=1\r\n[S]\r\nk=new\r\n" + junk},
        {"new key after the section's last line, before blank lines", "[S]\na=1\n\n[T]\nb=2\n", "S", "c", "3",
         "[S]\na=1\nc=3\r\n\n[T]\nb=2\n"},
        {"duplicate sections: the first is written", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "9", "[S]\nk=9\n[S]\nk=2\n"},
        {"no final newline, other section written", "[S]\nk=1\n[T]\nz=0", "S", "k", "2", "[S]\nk=2\n[T]\nz=0"},
        {"no final newline, new key at the end", "[S]\nk=1", "S", "n", "2", "[S]\nk=1\r\nn=2\r\n"},
        {"10 000-character line kept", longLine + "\n[S]\nk=1\n" + longLine, "S", "k", "2",
         longLine + "\n[S]\nk=2\n" + longLine},
        {"empty value writes key=", "[S]\nBITMAP2=a.bmp\n", "S", "BITMAP2", "", "[S]\nBITMAP2=\n"},
        {"NULL value deletes the key", "[S]\na=1\nb=2\n[T]\nb=3\n", "S", "b", nullptr, "[S]\na=1\n[T]\nb=3\n"},
        {"NULL key deletes the section", "[S]\na=1\n; note\n[T]\nb=3\n", "S", nullptr, nullptr, "[T]\nb=3\n"},
        {"deleting a missing key changes nothing", "[S]\na=1", "S", "zz", nullptr, "[S]\na=1"},
        {"new section after a blank line", "[S]\na=1\n", "New", "k", "v", "[S]\na=1\n\r\n[New]\r\nk=v\r\n"},
        {"byte-order mark kept, its section written, no second one", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "s", "k", "2",
         "\xEF\xBB\xBF[S]\r\nk=2\r\n"},
        {"byte-order mark kept when a key is added", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "n", "2",
         "\xEF\xBB\xBF[S]\r\nk=1\r\nn=2\r\n"},
        {"a file that is only a byte-order mark", "\xEF\xBB\xBF", "S", "k", "v", "\xEF\xBB\xBF[S]\r\nk=v\r\n"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.before);
        // Every row expects success, including the one that deletes a key that is not there.
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "control.ini"));
        EXPECT_EQ(ReadWholeFile(Ini()), c.after);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"control.ini"});
}

TEST_F(ProfileTest, FailedWriteReturnsFalseAndKeepsTheFile) {
    const std::string before = "[S]\r\nk=1\r\n";
    Put(before);
    // Read-only file.
    chmod(Ini().c_str(), 0444);
    // The directory is still writable here, and replacing a file by rename needs only that. The
    // refusal therefore has to come from the file's own mode.
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    EXPECT_EQ(ReadWholeFile(Ini()), before);
    // Writable again, so that the refusals further down come from their own causes and not from
    // this one.
    chmod(Ini().c_str(), 0644);
    // A read-only Windows directory takes no new file.
    chmod(windir_.Path().c_str(), 0555);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "other.ini"));
    // Restored before the checks, so that a failure among them does not leave a directory whose
    // entries cannot be removed.
    chmod(windir_.Path().c_str(), 0755);
    EXPECT_EQ(ReadWholeFile(Ini()), before);
    EXPECT_EQ(Names(), std::vector<std::string>{"control.ini"});
    // Missing directory: nothing is created.
    std::string missing = windir_ / "no/such/dir/x.ini";
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", missing.c_str()));
    // Checks the topmost missing directory, which would show up if the write had created even part
    // of the path.
    EXPECT_FALSE(FileExists(windir_ / "no"));
    // A value that would add lines is refused.
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2\r\n[Evil]", "control.ini"));
    EXPECT_EQ(ReadWholeFile(Ini()), before);
}

TEST_F(ProfileTest, FileNameMatchesWithoutCaseAndPathsAreHonoured) {
    // Stored in capitals but asked for in small letters. On a file system that tells the two
    // apart, the write must find this file and not create a second one beside it, which the
    // Names() check would show.
    WriteWholeFile(windir_ / "CONTROL.INI", "[S]\nk=upper\n");
    EXPECT_EQ(Get("S", "k"), "upper");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "changed", "control.ini"));
    EXPECT_EQ(ReadWholeFile(windir_ / "CONTROL.INI"), "[S]\nk=changed\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"CONTROL.INI"});

    std::string sub = windir_ / "sub";
    std::filesystem::create_directory(sub);
    // Mixes '/' from the real path with a DOS '\\'. If the backslash were not taken as a
    // separator, the write would make a file with a backslash in its name instead of one inside
    // sub.
    std::string dosName = sub + "\\other.ini";
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "1", dosName.c_str()));
    EXPECT_EQ(ReadWholeFile(sub + "/other.ini"), "[S]\r\nk=1\r\n");
}

TEST_F(ProfileTest, ProfileFunctionsReadWinIni) {
    WriteWholeFile(windir_ / "win.ini", "[windows]\nScreenSaveActive=1\nDevice=X\n");
    char buf[16];
    EXPECT_EQ(GetProfileString("Windows", "device", "", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "X");
    // The default 7 differs from the stored 1, so a section or key that was not found would show.
    EXPECT_EQ(GetProfileInt("windows", "ScreenSaveActive", 7), 1u);
    EXPECT_EQ(GetProfileInt("windows", "Missing", 7), 7u);
}

// A new file may come to hold the password: only its owner may read it, whatever the umask.
// An existing file keeps its own bits, also through a symbolic link.
TEST_F(ProfileTest, NewFileIsTheOwnersAloneAndAnExistingOneKeepsItsMode) {
    // One write under a given umask. The umask matters in both directions: with 0 a new file must
    // still come out as 0600, and with 077 an existing 0604 must not shrink to 0600, as it would
    // if a replacement were simply created with the old mode.
    struct Case {
        const char* name;
        int existing;  // -1: no file yet
        bool throughLink;
        mode_t umaskValue;
        mode_t expected;
    } cases[] = {
        {"new file", -1, false, 022, 0600},
        {"new file, umask 0", -1, false, 0, 0600},
        {"existing 0640", 0640, false, 022, 0640},
        {"existing 0604", 0604, false, 077, 0604},
        {"existing 0664 through a link", 0664, true, 022, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(windir_ / "real");
        // Removes the link itself, not the file it names, so each case begins with nothing at this
        // path.
        std::filesystem::remove(Ini());
        std::string target = Ini();
        if (c.throughLink) {
            std::filesystem::create_directory(windir_ / "real");
            target = windir_ / "real/settings.ini";
            std::filesystem::create_symlink(target, Ini());
        }
        if (c.existing >= 0) {
            WriteWholeFile(target, "[S]\nk=1\n");
            // Set explicitly, because the mode of a newly written file depends on the umask the
            // test was started with.
            chmod(target.c_str(), static_cast<mode_t>(c.existing));
        }
        // The umask belongs to the whole process, so it is changed for this one call and put back
        // before an ASSERT can leave the test.
        mode_t old = umask(c.umaskValue);
        bool ok = WritePrivateProfileString("S", "k", "2", "control.ini");
        umask(old);
        ASSERT_TRUE(ok);
        struct stat st;
        // Looks at the real file without following links; in the link case that is settings.ini,
        // not the link.
        ASSERT_EQ(lstat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(Get("S", "k"), "2");
        if (c.throughLink) {
            // Renaming a new file over the link's own name would leave a regular file here and the
            // real settings unchanged.
            EXPECT_TRUE(std::filesystem::is_symlink(Ini())) << "the link was written over";
        }
    }
}

// Names that are not regular files: a FIFO (an open for reading would wait for a writer for
// ever), a directory, a device and a socket. Each reads as a missing file, at once, and is never
// written through; it is still what it was afterwards.
TEST_F(ProfileTest, AnythingButARegularFileReadsAsMissingAndIsNeverWritten) {
    // A blocking open would hang the test: end it instead.
    alarm(30);
    // Each kind goes through a text read, a number read, a list of sections, a write and a
    // deletion, because each of these calls has to open the name and could hang or write through
    // it.
    for (NonRegularKind kind : win16::test::kNonRegularKinds) {
        SCOPED_TRACE(win16::test::NonRegularName(kind));
        // remove_all, since the name may be a directory.
        std::filesystem::remove_all(Ini());
        win16::test::NonRegularFile notAFile(kind, Ini());
        EXPECT_EQ(Get("ScreenSaver.ORVANEL", "Speed", "DEF"), "DEF");
        EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.ORVANEL", "PWProtected", 0, "control.ini"), 0u);
        char list[16] = "x";
        EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, "control.ini"), 0);
        EXPECT_FALSE(WritePrivateProfileString("ScreenSaver.ORVANEL", "Speed", "20", "control.ini"));
        // Deleting a section is a write too, and is refused even though it has no text to add.
        EXPECT_FALSE(WritePrivateProfileString("ScreenSaver.ORVANEL", nullptr, nullptr, "control.ini"));
        EXPECT_EQ(std::filesystem::status(Ini()).type(), win16::test::NonRegularType(kind));
        EXPECT_EQ(Names(), std::vector<std::string>{"control.ini"});
    }
    // Cancels the timer; left running, its signal would end the process during a later test.
    alarm(0);
}

// Three processes add 100 keys each to one section at the same moment. Every key arrives, and
// the rest of the file is byte for byte what it was.
TEST_F(ProfileTest, ConcurrentWritersLoseNoKey) {
    // Each write reads the file, changes it and stores it again. If two processes started from the
    // same old text, the later one would drop the other's key, so the keys are counted at the end.
    // The new lines belong after Speed=17 and before the blank line, which is why the text on both
    // sides can be compared byte for byte.
    const std::string before = "[Desktop]\r\nPattern=(None)\r\n\r\n";
    const std::string section = "[ScreenSaver.ORVANEL]\r\nSpeed=17\r\n";
    const std::string after = "\r\n[ScreenSaver]\r\nPassword=XYZ\r\n";
    Put(before + section + after);
    constexpr int kWriters = 3, kKeys = 100;
    // The starting gate. No byte is ever sent: a child's read returns only at end of file, once
    // every copy of the write end is closed.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child inherits the write end too; if it kept it open, its own read would never
            // see the end of file.
            close(start[1]);
            char go;
            (void)!read(start[0], &go, 1);  // all start together when the pipe closes
            bool ok = true;
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "W" + std::to_string(w) + "K" + std::to_string(k);
                // The write stands to the left of &&, so the remaining keys are still written
                // after one has failed.
                ok = WritePrivateProfileString("ScreenSaver.ORVANEL", key.c_str(), ("v" + key).c_str(), "control.ini") && ok;
            }
            // Leaves without running the fixture's destructors or the test runner's exit code,
            // which belong to the parent.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(start[0]);
    // Closes the last write end, after all the forks, and lets the children go.
    close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write reported failure";
    }
    // Counted rather than checked one by one, so a failure gives a single line and not up to 300.
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k) {
            std::string key = "W" + std::to_string(w) + "K" + std::to_string(k);
            if (Get("ScreenSaver.ORVANEL", key.c_str(), "") != "v" + key) ++missing;
        }
    EXPECT_EQ(missing, 0) << "of " << kWriters * kKeys << " keys";
    std::string now = ReadWholeFile(Ini());
    EXPECT_EQ(now.substr(0, before.size() + section.size()), before + section);
    // Guards the subtraction below, which is unsigned and would wrap if the file were shorter than
    // the tail.
    ASSERT_GE(now.size(), after.size());
    EXPECT_EQ(now.substr(now.size() - after.size()), after);
    EXPECT_EQ(Names(), std::vector<std::string>{"control.ini"});
}

// A writable file in a directory that takes no new file (no write bit: read-only even for root)
// is written in place: the same inode, its mode kept, nothing left beside it; the rest of the
// file is byte for byte what it was. Reached through a link in such a directory, the file it
// names is written.
TEST_F(ProfileTest, WritableFileInReadOnlyDirectoryIsWrittenInPlace) {
    const std::string head = "[Desktop]\r\nPattern=(None)\r\n\r\n[ScreenSaver.ORVANEL]\r\n";
    const std::string tail = "\r\n[ScreenSaver]\r\nPassword=XYZ\r\n";
    struct Case {
        const char* name;
        const char* value;  // Speed's new value
        bool throughLink;
    };
    // The old value "17" has two digits. "60000" makes the file grow, and "1" makes it shorter, so
    // writing in place has to cut the end off or old bytes would remain there.
    const Case cases[] = {
        {"longer value", "Speed=60000", false},
        {"shorter value: the file is cut", "Speed=1", false},
        {"through a link", "Speed=45", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir other;
        // In the link case the real file lives in the second directory, and "control.ini" is only
        // a link to it.
        const std::string target = c.throughLink ? other / "real.ini" : Ini();
        std::filesystem::remove(Ini());
        WriteWholeFile(target, head + "Speed=17\r\n" + tail);
        chmod(target.c_str(), 0640);
        if (c.throughLink) std::filesystem::create_symlink(target, Ini());
        struct stat before;
        ASSERT_EQ(stat(target.c_str(), &before), 0);
        // Both directories are closed to new files, so neither the link's directory nor the
        // target's can take a temporary copy.
        chmod(windir_.Path().c_str(), 0555);
        chmod(other.Path().c_str(), 0555);
        // Drops the six characters of "Speed=", leaving the bare value for the call; the whole
        // line is used again in the comparison below.
        std::string value = std::string(c.value).substr(6);
        EXPECT_TRUE(WritePrivateProfileString("ScreenSaver.ORVANEL", "Speed", value.c_str(), "control.ini"));
        EXPECT_EQ(Get("ScreenSaver.ORVANEL", "Speed"), value);
        chmod(windir_.Path().c_str(), 0755);
        chmod(other.Path().c_str(), 0755);
        EXPECT_EQ(ReadWholeFile(target), head + c.value + "\r\n" + tail);
        struct stat after;
        ASSERT_EQ(stat(target.c_str(), &after), 0);
        // A file put in place by rename would have another inode number; the same number shows
        // that the existing file was written.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not written";
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(Names(), std::vector<std::string>{"control.ini"});
        if (c.throughLink) {
            EXPECT_TRUE(std::filesystem::is_symlink(Ini()));
            // The file written after the loop must be a plain one in the Windows directory, and
            // writing to this name would otherwise follow the link.
            std::filesystem::remove(Ini());
        }
    }
    // A read-only file in such a directory stays as it is.
    WriteWholeFile(Ini(), head + tail);
    chmod(Ini().c_str(), 0444);
    chmod(windir_.Path().c_str(), 0555);
    // Neither way is open here: the directory takes no copy and the file itself may not be
    // written.
    EXPECT_FALSE(WritePrivateProfileString("ScreenSaver.ORVANEL", "Speed", "20", "control.ini"));
    chmod(windir_.Path().c_str(), 0755);
    EXPECT_EQ(ReadWholeFile(Ini()), head + tail);
}

// A settings file larger than 16 MiB reads as missing (the defaults), is never written, and says
// so in one line however often it is read; one of exactly 16 MiB is an ordinary file.
TEST_F(ProfileTest, FileLargerThanTheBoundReadsAsMissingAndIsNeverWritten) {
    const std::string head = "[ScreenSaver.ORVANEL]\r\nSpeed=17\r\n";
    struct Case {
        const char* name;
        size_t size;
        bool tooLarge;
    };
    const Case cases[] = {
        {"at the bound", size_t{16} << 20, false},
        {"one byte past it", (size_t{16} << 20) + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = head;
        // The padding follows the last line ending, so it forms one long comment line; Speed stays
        // readable and the size is exact.
        bytes.resize(c.size, ';');
        Put(bytes);
        ::testing::internal::CaptureStderr();
        std::string speed = Get("ScreenSaver.ORVANEL", "Speed");
        UINT speedInt = GetPrivateProfileInt("ScreenSaver.ORVANEL", "Speed", 30, "control.ini");
        // The third call on the same file inside the capture. Together the three may print only
        // one line when the file is too large.
        BOOL wrote = WritePrivateProfileString("ScreenSaver.ORVANEL", "Speed", "20", "control.ini");
        std::string said = ::testing::internal::GetCapturedStderr();
        if (c.tooLarge) {
            EXPECT_EQ(speed, "DEF");
            EXPECT_EQ(speedInt, 30u);
            EXPECT_FALSE(wrote);
            EXPECT_EQ(ReadWholeFile(Ini()), bytes);
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find("control.ini"), std::string::npos) << said;
        } else {
            EXPECT_EQ(speed, "17");
            EXPECT_EQ(speedInt, 17u);
            EXPECT_TRUE(wrote);
            // "20" is as long as "17", so the file is still exactly 16 MiB after the write and
            // must still be readable.
            EXPECT_EQ(Get("ScreenSaver.ORVANEL", "Speed"), "20");
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(Names(), std::vector<std::string>{"control.ini"});
    }
}

// A run's overlay answers reads of its own keys of its own file and section, whatever the file
// says; every other read, and every write, is the file's. Bare names are looked for in the
// overlay's directory first.
TEST_F(ProfileTest, AnOverlayAnswersItsKeysAndLeavesTheFileAlone) {
    const std::string bytes = "[ScreenSaver.ORVANEL]\r\nSpeed=45\r\nBITMAP1=mine.bmp\r\nPWProtected=1\r\n"
                              "[ScreenSaver]\r\nPassword=kiC\r\n";
    Put(bytes);
    WriteWholeFile(windir_ / "other.ini", "[ScreenSaver.ORVANEL]\r\nSpeed=45\r\n");
    // Set for the whole process, not for this fixture, so the test has to clear it itself before
    // it ends.
    win16::kernel::SetProfileOverlay("control.ini", "ScreenSaver.ORVANEL", {{"Speed", "10"}, {"BITMAP1", "A.BMP"}, {"BITMAP2", ""}});
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* expected;
    };
    // The first two rows differ from the file's values, and the second also varies the case of the
    // file, section and key. BITMAP3 is in neither place and gives the default. PWProtected and
    // Password are only in the file and are read from there, and the same section and key in
    // other.ini are untouched by the overlay.
    const Case cases[] = {
        {"control.ini", "ScreenSaver.ORVANEL", "Speed", "10"},
        {"CONTROL.INI", "screensaver.orvanel", "bitmap1", "A.BMP"},
        {"control.ini", "ScreenSaver.ORVANEL", "BITMAP2", ""},  // present and empty: the list ends
        {"control.ini", "ScreenSaver.ORVANEL", "BITMAP3", "DEF"},
        {"control.ini", "ScreenSaver.ORVANEL", "PWProtected", "1"},
        {"control.ini", "ScreenSaver", "Password", "kiC"},
        {"other.ini", "ScreenSaver.ORVANEL", "Speed", "45"},
    };
    for (const Case& c : cases) {
        std::string buf(64, '#');
        int n = GetPrivateProfileString(c.section, c.key, "DEF", buf.data(), 64, c.file);
        EXPECT_EQ(buf.substr(0, static_cast<size_t>(n)), c.expected) << c.file << " " << c.section << " " << c.key;
    }
    // Number reads consult the overlay as well: 10, not the file's 45.
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.ORVANEL", "Speed", 30, "control.ini"), 10u);
    EXPECT_TRUE(WritePrivateProfileString("ScreenSaver.ORVANEL", "Speed", "20", "control.ini"));
    EXPECT_EQ(Get("ScreenSaver.ORVANEL", "Speed"), "10");  // the overlay still answers
    win16::kernel::ClearProfileOverlay();
    // Only now does the value written above show, which proves that the write reached the file
    // while the overlay was hiding it.
    EXPECT_EQ(Get("ScreenSaver.ORVANEL", "Speed"), "20");

    TempDir pictures;
    WriteWholeFile(pictures / "A.BMP", "ours");
    // The same name in both directories, so the path returned tells which one was searched first.
    WriteWholeFile(windir_ / "A.BMP", "theirs");
    win16::kernel::SetFirstSearchDirectory(pictures.Path());
    // Asked for in small letters, found with the spelling on disk.
    EXPECT_EQ(win16::kernel::SearchFile("a.bmp"), pictures / "A.BMP");
    win16::kernel::SetFirstSearchDirectory("");
    // The same request now ends in the Windows directory, so the pictures directory no longer
    // takes part in the search.
    EXPECT_EQ(win16::kernel::SearchFile("a.bmp"), windir_ / "A.BMP");
}

}  // namespace
